/*
 * Turns TrueType outlines into pixels through stb_truetype: single lines drawn into an image or a
 * coverage map, and a whole atlas with glyph cells and a soft outline. Line drawing and the atlas
 * both go through RasterGlyph, which reports covered pixels to a callback, and that callback does
 * the clipping or blending. Text is read byte by byte, each byte being taken as a code point, so
 * multi-byte UTF-8 is not decoded.
 */
#include "lib/font_raster.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// stb_truetype keeps a pointer into the font bytes, so data must outlive info and must not be
// resized or moved once the font is initialised.
struct FontFace {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

void FontFaceDeleter::operator()(FontFace* face) const { delete face; }

// Reads the whole file, then initialises the first font in it. Returns null when the file cannot
// be opened, is empty or is not accepted as a font.
FontFacePtr LoadFontFace(const std::string& ttfPath)
{
    FILE* f = std::fopen(ttfPath.c_str(), "rb");
    if (!f) return nullptr;
    FontFacePtr face(new FontFace);
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        face->data.insert(face->data.end(), buffer, buffer + got);
    std::fclose(f);
    if (face->data.empty() ||
        !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0)))
        return nullptr;
    return face;
}

std::string DejaVuPath(const char* fileName)
{
    return std::string("/usr/share/fonts/truetype/dejavu/") + fileName;
}

// Adds up advances and pair kerning exactly as RasterLine moves its pen, so the result can be used
// to align a line before drawing it.
float MeasureTextLine(const FontFace& face, const std::string& text, float pixelHeight)
{
    float scale = stbtt_ScaleForPixelHeight(&face.info, pixelHeight);
    float width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int advance, bearing;
        // Without the cast, bytes above 127 could turn into negative code points.
        stbtt_GetCodepointHMetrics(&face.info, (unsigned char)text[i], &advance, &bearing);
        width += float(advance) * scale;
        if (i + 1 < text.size())
            width += scale * float(stbtt_GetCodepointKernAdvance(&face.info, (unsigned char)text[i],
                                                                 (unsigned char)text[i + 1]));
    }
    return width;
}

// Rasterises one glyph at a sub-pixel position and hands each covered pixel to `put`.
template <typename Put>
static void RasterGlyph(const FontFace& face, int codepoint, float scale, float x, float baselineY,
                        Put put)
{
    // The whole pixel is split from the fraction: at x = 10.3 the glyph is rasterised with a shift
    // of 0.3, and its box is then offset by 10.
    float fx = std::floor(x), fy = std::floor(baselineY);
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBoxSubpixel(&face.info, codepoint, scale, scale, x - fx, baselineY - fy,
                                        &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // Spaces have an empty box and draw nothing; the caller still advances past them.
    if (w <= 0 || h <= 0) return;
    std::vector<unsigned char> bitmap(size_t(w) * h);
    stbtt_MakeCodepointBitmapSubpixel(&face.info, bitmap.data(), w, h, w, scale, scale, x - fx,
                                      baselineY - fy, codepoint);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (bitmap[size_t(j) * w + i]) put(int(fx) + x0 + i, int(fy) + y0 + j, bitmap[size_t(j) * w + i] / 255.0f);
}

// Draws each glyph at the pen, then advances by its width plus the kerning with the next byte.
template <typename Put>
static void RasterLine(const FontFace& face, const std::string& text, float pixelHeight, float x,
                       float baselineY, Put put)
{
    float scale = stbtt_ScaleForPixelHeight(&face.info, pixelHeight);
    for (size_t i = 0; i < text.size(); ++i) {
        int c = (unsigned char)text[i];
        RasterGlyph(face, c, scale, x, baselineY, put);
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&face.info, c, &advance, &bearing);
        x += float(advance) * scale;
        if (i + 1 < text.size())
            x += scale * float(stbtt_GetCodepointKernAdvance(&face.info, c, (unsigned char)text[i + 1]));
    }
}

void DrawTextLine(Image& image, const FontFace& face, const std::string& text, float pixelHeight,
                  float x, float baselineY, const Rgba& colour)
{
    RasterLine(face, text, pixelHeight, x, baselineY,
               [&](int px, int py, float k) { BlendPixel(image, px, py, colour, k); });
}

std::vector<float> TextCoverage(int width, int height, const FontFace& face, const std::string& text,
                                float pixelHeight, float x, float baselineY)
{
    std::vector<float> cover(size_t(width) * height, 0.0f);
    RasterLine(face, text, pixelHeight, x, baselineY, [&](int px, int py, float k) {
        if (px < 0 || py < 0 || px >= width || py >= height) return;
        float& c = cover[size_t(py) * width + px];
        // Neighbouring glyphs may touch the same pixel, so their coverage is added and capped at
        // 1.
        c = std::min(1.0f, c + k);
    });
    return cover;
}

// Packs glyphs left to right in rows on a page of 256 units, each unit being texelsPerUnit texels.
// Returns false when the rows run out; by then the font part of *out is already partly filled.
bool BuildFontAtlas(const FontFace& face, const FontAtlasLayout& layout, FontAtlas* out)
{
    const int k = layout.texelsPerUnit;
    const int size = 256 * k;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    // The cell holds ascent to descent plus the outline above and below.
    const int cellH = int(std::ceil(layout.lineHeight));
    const float pad = layout.outline;
    // Line height 20, outline 2 and 2 texels per unit leave (20 - 4) * 2 = 32 texels for the
    // glyph.
    const float pixelHeight = (float(cellH) - 2 * pad) * float(k);
    const float scale = stbtt_ScaleForPixelHeight(&face.info, pixelHeight);
    const float baseline = pad * float(k) + float(ascent) * scale;

    out->font = GfdFont{};
    out->font.characters = layout.characters;
    out->font.texture = layout.textureName;
    std::vector<float> glyph(size_t(size) * size, 0.0f);

    // Cells are the glyph's advance plus a little room for the outline at the sides: the
    // layout places cells edge to edge less a fifth of a unit, so wider cells would
    // spread the letters.
    const float side = 0.5f;
    int penX = 1, penY = 1;
    for (char ch : layout.characters) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&face.info, (unsigned char)ch, &advance, &bearing);
        // Width in whole units: an advance of 18.4 texels at 2 per unit gives 9.2 + 0.2 + 1 =
        // 10.4, so 10.
        int w = int(std::lround(float(advance) * scale / float(k) + 0.2f + 2 * side));
        // One unit stays free around cells and at the page's border.
        if (penX + w + 1 > 256) {
            penX = 1;
            penY += cellH + 1;
        }
        if (penY + cellH + 1 > 256) return false;
        out->font.glyphs.push_back({penX, penY, w, cellH});
        const int cx0 = penX * k, cy0 = penY * k, cx1 = (penX + w) * k, cy1 = (penY + cellH) * k;
        // The pen starts half a unit inside the cell, which leaves room for the outline on the
        // left.
        float originX = float(penX * k) + side * float(k);
        RasterGlyph(face, (unsigned char)ch, scale, originX, float(penY * k) + baseline,
                    [&](int px, int py, float c) {
                        // Ink beyond the cell (a long tail) would show in a neighbour.
                        if (px < cx0 || py < cy0 || px >= cx1 || py >= cy1) return;
                        float& g = glyph[size_t(py) * size + px];
                        g = std::min(1.0f, g + c);
                    });
        penX += w + 1;
    }

    // A soft outline: the glyph coverage widened and blurred, baked into alpha in black
    // under white glyphs, so text reads over light and dark backgrounds alike. Each cell
    // is blurred on its own so that no outline reaches into a neighbour's cell.
    const int radius = std::max(1, int(std::lround(layout.outline * float(k))));
    // Blurring in a separate buffer keeps the sharp glyphs for the final mix.
    std::vector<float> halo(glyph.size(), 0.0f), cell;
    for (const GfdGlyph& g : out->font.glyphs) {
        const int cw = g.w * k, ch = g.h * k;
        cell.assign(size_t(cw) * ch, 0.0f);
        for (int y = 0; y < ch; ++y)
            std::copy_n(glyph.begin() + size_t(g.y * k + y) * size + g.x * k, cw, cell.begin() + size_t(y) * cw);
        BlurChannel(cell, cw, ch, radius, 2, false);
        for (int y = 0; y < ch; ++y)
            std::copy_n(cell.begin() + size_t(y) * cw, cw, halo.begin() + size_t(g.y * k + y) * size + g.x * k);
    }
    out->texture = MakeImage(size, size, 0);
    for (size_t i = 0; i < glyph.size(); ++i) {
        float g = glyph[i];
        // Tripling and capping widens the blur's solid part; the outline then stops at 80%
        // opacity.
        float o = std::min(1.0f, halo[i] * 3.0f) * 0.8f;
        float a = g + (1 - g) * o;
        // This is white ink over a black outline, with colour not premultiplied. Coverage 0.5 over
        // outline 0.8 gives alpha 0.9 and white 0.56, and blending brings back 0.9 * 0.56 = 0.5 of
        // white.
        float white = a > 0 ? g / a : 0;
        out->texture.argb[i] = PackArgb({white, white, white, a});
    }
    return true;
}
