/*
 * Turns a bitmap font description into text and back, and measures text with it. Encoding checks
 * everything first and signals refusal with an empty string, which the file writer takes as
 * failure before it touches the disk. Parsing splits at blanks alone, so line breaks carry no
 * meaning to it.
 */
#include "lib/gfd_writer.h"

#include <cstdio>
#include <cstdlib>

#include "lib/file_bytes.h"

namespace {

bool IsToken(const std::string& s, size_t maxLength)
{
    if (s.empty() || s.size() > maxLength) return false;
    // The unsigned type matters: as signed chars, bytes from 0x80 up would compare below the blank
    // and be refused.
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
    // Four ints of at most 11 characters plus four separators make 48, so 64 bytes hold any glyph
    // line.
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

bool ParseGfd(const std::string& text, GfdFont* out)
{
    *out = GfdFont{};
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    if (tokens.size() < 2) return false;
    out->characters = tokens[0];
    out->texture = tokens[1];
    // Three characters need 2 + 12 = 14 tokens; surplus ones are ignored. On failure *out may be
    // left partly filled.
    if (tokens.size() < 2 + 4 * out->characters.size()) return false;
    for (size_t g = 0; g < out->characters.size(); ++g) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const std::string& t = tokens[2 + 4 * g + k];
            char* end = nullptr;
            long value = std::strtol(t.c_str(), &end, 10);
            if (*end != 0) return false;
            v[k] = int(value);
        }
        out->glyphs.push_back({v[0], v[1], v[2], v[3]});
    }
    return true;
}

float GfdTextWidth(const GfdFont& font, const std::string& text, float scale)
{
    float width = 0;
    for (char c : text) {
        // Two glyphs of width 10 around a blank at scale 1 give 9.8 + 3.2 + 9.8 = 22.8.
        size_t j = font.characters.find(c);
        width += j == std::string::npos ? 3.2f : float(font.glyphs[j].w) * scale - 0.2f;
    }
    return width;
}
