#include "platform/plain_text.h"

#include <cstring>

namespace {

// ASCII only: the game's names are plain ASCII, and the comparison must not change with
// the user's locale.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

bool CopyText(char* out, size_t outSize, const char* text)
{
    if (outSize == 0) return !text || !*text;
    if (!text) text = "";
    size_t length = strnlen(text, outSize);
    bool fits = length < outSize;
    size_t n = fits ? length : outSize - 1;
    std::memmove(out, text, n);
    out[n] = 0;
    return fits;
}

bool CopyTextIfItFits(char* out, size_t outSize, const char* text)
{
    if (!text || strnlen(text, outSize) >= outSize) return false;
    std::memmove(out, text, std::strlen(text) + 1);
    return true;
}

bool SameTextIgnoringCase(const char* a, const char* b)
{
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
        if (!*a) return true;
    }
}
