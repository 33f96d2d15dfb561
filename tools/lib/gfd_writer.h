// Writes bitmap font descriptions (".gfd"): a text file of whitespace-separated tokens
// that the game's font loader reads. First the character set as one token, then the
// texture file name, then one line "x y w h" per character: the glyph's rectangle in
// pixels of a texture addressed as 256 x 256.
#pragma once

#include <string>
#include <vector>

struct GfdGlyph {
    int x, y, w, h;
};

struct GfdFont {
    std::string characters;  // no blanks, at most 255; glyph order
    std::string texture;     // one token, e.g. "main_font.dds"
    std::vector<GfdGlyph> glyphs;  // one per character
};

// Empty result when the font cannot be described: an empty, blank-containing or
// over-long character set or texture name, or a glyph count that differs from it.
std::string EncodeGfd(const GfdFont& font);
// Encodes and writes to a real file path; false on any failure.
bool WriteGfdFile(const std::string& path, const GfdFont& font);

// Reads a description back (the content tools measure captions with the fonts they
// wrote). False for a missing token or fewer glyph lines than characters.
bool ParseGfd(const std::string& text, GfdFont* out);
// The width the game lays a line of text out to at `scale`: each glyph its width times
// the scale less 0.2 (glyphs overlap a little), any character without a glyph (the
// blank) 3.2 units whatever the scale.
float GfdTextWidth(const GfdFont& font, const std::string& text, float scale);
