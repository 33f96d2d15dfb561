// Text from Debian's DejaVu TrueType faces, rasterised with stb_truetype: lines of text
// painted into pictures (splash cards, labels) and the glyph atlases of the bitmap fonts.
#pragma once

#include <memory>
#include <string>

#include "lib/gfd_writer.h"
#include "lib/image.h"

struct FontFace;
struct FontFaceDeleter {
    void operator()(FontFace* face) const;
};
using FontFacePtr = std::unique_ptr<FontFace, FontFaceDeleter>;

// Null when the file cannot be read or is not a font.
FontFacePtr LoadFontFace(const std::string& ttfPath);
// The DejaVu folder of the system; faces are named like "DejaVuSans-Bold.ttf".
std::string DejaVuPath(const char* fileName);

// Width in pixels of `text` at a pixel height (ascent + descent) of `pixelHeight`.
float MeasureTextLine(const FontFace& face, const std::string& text, float pixelHeight);
// Paints `text` with its baseline at y and its left end at x, antialiased, in `colour`.
void DrawTextLine(Image& image, const FontFace& face, const std::string& text, float pixelHeight,
                  float x, float baselineY, const Rgba& colour);
// Coverage (0..1 per pixel) of `text` in a picture of the given size, for shadows and
// glows that the caller blurs and tints.
std::vector<float> TextCoverage(int width, int height, const FontFace& face,
                                const std::string& text, float pixelHeight, float x,
                                float baselineY);

struct FontAtlasLayout {
    std::string characters;   // glyph order, no blank
    std::string textureName;  // written into the description
    float lineHeight;         // glyph cell height in the 256 x 256 addressing
    int texelsPerUnit;        // the texture is 256 * texelsPerUnit pixels square
    float outline;            // soft dark outline width in units of the 256 addressing
};

struct FontAtlas {
    GfdFont font;
    Image texture;
};

// Packs every glyph into rows of the 256 x 256 addressing. Each rectangle spans the
// glyph's advance and the whole line (ascent to descent), so that glyphs placed pen to
// pen share a baseline. False when the glyphs do not fit.
bool BuildFontAtlas(const FontFace& face, const FontAtlasLayout& layout, FontAtlas* out);
