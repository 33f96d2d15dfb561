#include "lib/gfd_writer.h"

#include <cstdio>

#include "lib/file_bytes.h"

namespace {

bool IsToken(const std::string& s, size_t maxLength)
{
    if (s.empty() || s.size() > maxLength) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace

std::string EncodeGfd(const GfdFont& font)
{
    if (!IsToken(font.characters, 255) || !IsToken(font.texture, 259)) return {};
    if (font.glyphs.size() != font.characters.size()) return {};
    std::string out = font.characters + "\n" + font.texture + "\n";
    char line[64];
    for (const GfdGlyph& g : font.glyphs) {
        std::snprintf(line, sizeof line, "%d %d %d %d\n", g.x, g.y, g.w, g.h);
        out += line;
    }
    return out;
}

bool WriteGfdFile(const std::string& path, const GfdFont& font)
{
    std::string text = EncodeGfd(font);
    if (text.empty()) return false;
    return WriteFileBytes(path, text.data(), text.size());
}
