// C strings in the game's fixed-size name and path fields: bounded copies, and the
// letter-case-blind comparison that lookups by a name from a data file use.
#pragma once

#include <cstddef>

// Copies as much of text as fits in out with its terminator, cutting the rest; null
// copies an empty text. out and text may overlap. True when the whole text fitted.
bool CopyText(char* out, size_t outSize, const char* text);
// Copies text only when all of it fits with its terminator; otherwise (and for null)
// out is left as it was and the result is false.
bool CopyTextIfItFits(char* out, size_t outSize, const char* text);

// Equal when they differ at most in the case of ASCII letters; null equals nothing.
bool SameTextIgnoringCase(const char* a, const char* b);
