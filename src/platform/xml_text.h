// Reading XML data files safely before they reach the XML parser, which has no limits
// of its own: it was seen to crash on files nested some 60 000 levels deep, and it stops
// silently part-way at a DOCTYPE with an internal subset.
#pragma once

#include <cstddef>
#include <string>

// Largest element nesting in XML text (comments, CDATA and quoted values skipped).
int MeasureXmlDepth(const char* text, size_t size);
// True when a DOCTYPE declaration carries an internal subset ("[ ... ]").
bool HasXmlInternalSubset(const char* text, size_t size);
// How many bytes the XML parser takes as one character when it meets this byte in UTF-8
// text: 2 to 4 for the first byte of a multi-byte character, otherwise 1.
int XmlCharacterLength(unsigned char first);
// The length of text cut so that no byte of it starts a multi-byte character that runs
// past its end.
size_t WholeXmlCharacters(const char* text, size_t length);
// Reads a game path into text with line ends made '\n' (as the parser does when it
// loads a file itself). False when the file is missing, larger than maxBytes, nested
// deeper than maxDepth, has an internal DOCTYPE subset, holds a NUL byte or has a UTF-8
// character cut short by an ASCII byte or by the end of the file (the parser would take
// markup or the terminator into the character and read on past it): such a file counts
// as corrupt. The game's XML files are UTF-8.
bool ReadXmlText(const char* gamePath, size_t maxBytes, int maxDepth, std::string* text);
