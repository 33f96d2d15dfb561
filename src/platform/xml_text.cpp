#include "platform/xml_text.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/game_path.h"

// Skips from p to just past the first occurrence of token, or to end.
static const char* SkipPast(const char* p, const char* end, const char* token)
{
    size_t n = strlen(token);
    for (; p + n <= end; ++p)
        if (memcmp(p, token, n) == 0) return p + n;
    return end;
}

int MeasureXmlDepth(const char* text, size_t size)
{
    const char* p = text;
    const char* end = text + size;
    int depth = 0, deepest = 0;
    while (p < end) {
        if (*p != '<') {
            ++p;
            continue;
        }
        size_t left = size_t(end - p);
        if (left >= 4 && memcmp(p, "<!--", 4) == 0) {
            p = SkipPast(p + 4, end, "-->");
        } else if (left >= 9 && memcmp(p, "<![CDATA[", 9) == 0) {
            p = SkipPast(p + 9, end, "]]>");
        } else if (left >= 2 && (p[1] == '?' || p[1] == '!')) {
            p = SkipPast(p + 2, end, ">");
        } else if (left >= 2 && p[1] == '/') {
            if (depth > 0) --depth;
            p = SkipPast(p + 2, end, ">");
        } else {
            // An opening tag: find its end outside quoted values.
            const char* q = p + 1;
            char quote = 0;
            for (; q < end; ++q) {
                if (quote) {
                    if (*q == quote) quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                } else if (*q == '>') {
                    break;
                }
            }
            bool empty = q < end && q > p + 1 && q[-1] == '/';
            if (!empty && ++depth > deepest) deepest = depth;
            p = q < end ? q + 1 : end;
        }
    }
    return deepest;
}

// A DOCTYPE with an internal subset makes the parser stop silently part-way.
bool HasXmlInternalSubset(const char* text, size_t size)
{
    const char* end = text + size;
    for (const char* p = text; p + 9 <= end; ++p) {
        if (memcmp(p, "<!DOCTYPE", 9) != 0) continue;
        for (const char* q = p + 9; q < end && *q != '>'; ++q)
            if (*q == '[') return true;
    }
    return false;
}

int XmlCharacterLength(unsigned char first)
{
    // The parser's own table, so that the checks below follow exactly how it steps.
    return TiXmlBase::utf8ByteTable[first];
}

size_t WholeXmlCharacters(const char* text, size_t length)
{
    // Cut until no byte near the end starts a character that runs past it, whichever way
    // the parser steps: the checks below look at every byte that way too.
    size_t end = length;
    for (bool cut = true; cut;) {
        cut = false;
        for (size_t i = end > 3 ? end - 3 : 0; i < end; ++i) {
            size_t n = size_t(XmlCharacterLength(static_cast<unsigned char>(text[i])));
            if (n > 1 && i + n > end) {
                end = i;
                cut = true;
                break;
            }
        }
    }
    return end;
}

// The parser reads a multi-byte UTF-8 character whole, taking as many bytes as its first
// byte announces, whatever they are. One cut short by a plain ASCII byte swallows that
// byte: markup (a quote, a '<') that then prints back in a form that no longer parses,
// or the terminating NUL, past which the parser reads on out of the text. Every byte
// position is checked, whichever way the parser happens to step through the text.
static bool CutsACharacterShort(const char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        size_t length = size_t(XmlCharacterLength(static_cast<unsigned char>(text[i])));
        for (size_t k = 1; k < length; ++k)
            if (i + k >= size || static_cast<unsigned char>(text[i + k]) < 0x80) return true;
    }
    return false;
}

bool ReadXmlText(const char* gamePath, size_t maxBytes, int maxDepth, std::string* text)
{
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(gamePath, &bytes, maxBytes)) return false;
    // XML text holds no NUL; the parser would stop at one and keep only what came before.
    if (!bytes.empty() && memchr(bytes.data(), 0, bytes.size())) return false;
    text->clear();
    text->reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = char(bytes[i]);
        if (c == '\r') {
            *text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            *text += c;
        }
    }
    return MeasureXmlDepth(text->data(), text->size()) <= maxDepth &&
           !HasXmlInternalSubset(text->data(), text->size()) &&
           !CutsACharacterShort(text->data(), text->size());
}
