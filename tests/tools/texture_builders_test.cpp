#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lib/font_raster.h"
#include "lib/texture_builders.h"

namespace {

int ChannelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return most;
}

float Brightness(uint32_t argb) { return float((argb >> 16) & 255) + float((argb >> 8) & 255) + float(argb & 255); }

// Mean brightness step between column x and column x + 1 (wrapping), over all rows.
double ColumnStep(const Image& image, int x)
{
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        sum += std::fabs(Brightness(PixelAt(image, x, y)) - Brightness(PixelAt(image, (x + 1) % image.width, y)));
    return sum / image.height;
}

double RowStep(const Image& image, int y)
{
    double sum = 0;
    for (int x = 0; x < image.width; ++x)
        sum += std::fabs(Brightness(PixelAt(image, x, y)) - Brightness(PixelAt(image, x, (y + 1) % image.height)));
    return sum / image.width;
}

}  // namespace

TEST(CausticLoop, WrapsInTimeAndTilesInBothDirections)
{
    const Image first = MakeCausticFrame(128, 0, 32, 1234);
    const Image wrapped = MakeCausticFrame(128, 32, 32, 1234);  // one whole loop later
    int worst = 0;
    for (size_t i = 0; i < first.argb.size(); ++i) worst = std::max(worst, ChannelDifference(first.argb[i], wrapped.argb[i]));
    EXPECT_LE(worst, 2);

    // The step across the tile edge is no larger than the steps inside the tile.
    double columns = 0, rows = 0;
    for (int i = 0; i < 127; ++i) {
        columns = std::max(columns, ColumnStep(first, i));
        rows = std::max(rows, RowStep(first, i));
    }
    EXPECT_LE(ColumnStep(first, 127), columns);
    EXPECT_LE(RowStep(first, 127), rows);

    // Neighbouring frames move a little; the loop really animates.
    const Image second = MakeCausticFrame(128, 1, 32, 1234), half = MakeCausticFrame(128, 16, 32, 1234);
    double stepNear = 0, stepFar = 0;
    for (size_t i = 0; i < first.argb.size(); ++i) {
        stepNear += std::fabs(Brightness(first.argb[i]) - Brightness(second.argb[i]));
        stepFar += std::fabs(Brightness(first.argb[i]) - Brightness(half.argb[i]));
    }
    EXPECT_GT(stepNear, 0);
    EXPECT_GT(stepFar, stepNear * 2);

    // Thin lines on black: most of the picture is dark, some of it lit, and nothing near
    // white, since the light is added onto lit floors and would wash them out.
    int dark = 0, lit = 0;
    float brightest = 0;
    for (uint32_t p : first.argb) {
        dark += Brightness(p) < 60;
        lit += Brightness(p) > 250;
        brightest = std::max(brightest, Brightness(p));
    }
    EXPECT_GT(dark, int(first.argb.size() * 0.4));
    EXPECT_GT(lit, int(first.argb.size() * 0.01));
    EXPECT_LT(brightest, 400);
}

TEST(SphereDecal, FiveSymbolsAreClearlyDifferentShapes)
{
    const Symbol symbols[] = {Symbol::Ring, Symbol::Triangle, Symbol::Square, Symbol::Star, Symbol::Wave};
    std::vector<std::vector<bool>> ink;
    for (Symbol s : symbols) {
        Image decal = MakeSphereDecal(256, 128, s, {1, 1, 1, 1}, {0, 0, 0, 1}, 0.55f);
        std::vector<bool> mask;
        for (uint32_t p : decal.argb) mask.push_back(Brightness(p) < 380);
        ink.push_back(mask);
        // The symbol faces the default camera: the texel at u = 0.25 on the equator.
        if (s != Symbol::Wave && s != Symbol::Ring) {
            EXPECT_TRUE(mask[64 * 256 + 64]) << int(s);
        }
    }
    for (size_t a = 0; a < ink.size(); ++a)
        for (size_t b = a + 1; b < ink.size(); ++b) {
            int differ = 0, either = 0;
            for (size_t i = 0; i < ink[a].size(); ++i) {
                differ += ink[a][i] != ink[b][i];
                either += ink[a][i] || ink[b][i];
            }
            EXPECT_GT(differ, either / 4) << "symbols " << a << " and " << b;
        }
}

TEST(FontAtlas, GlyphCellsShareABaselineAndHoldTheirOwnInk)
{
    FontFacePtr face = LoadFontFace(DejaVuPath("DejaVuSans.ttf"));
    ASSERT_TRUE(face);
    FontAtlasLayout layout{"AgW|.", "t.dds", 30, 2, 1.2f};
    FontAtlas atlas;
    ASSERT_TRUE(BuildFontAtlas(*face, layout, &atlas));
    ASSERT_EQ(atlas.texture.width, 512);
    ASSERT_EQ(atlas.font.glyphs.size(), 5u);
    std::vector<bool> owned(size_t(512) * 512, false);
    for (const GfdGlyph& g : atlas.font.glyphs) {
        EXPECT_EQ(g.h, 30);
        EXPECT_GE(g.x, 0);
        EXPECT_LE(g.x + g.w, 256);
        EXPECT_LE(g.y + g.h, 256);
        int inked = 0;
        for (int y = g.y * 2; y < (g.y + g.h) * 2; ++y)
            for (int x = g.x * 2; x < (g.x + g.w) * 2; ++x) {
                ASSERT_FALSE(owned[size_t(y) * 512 + x]) << "glyph cells overlap";
                owned[size_t(y) * 512 + x] = true;
                inked += (PixelAt(atlas.texture, x, y) >> 24) > 128;
            }
        EXPECT_GT(inked, 20);
    }
    // Nothing spills outside the cells, where neighbours or the mip chain would pick it up.
    for (size_t i = 0; i < owned.size(); ++i)
        if (!owned[i]) {
            ASSERT_LT(atlas.texture.argb[i] >> 24, 8u) << "ink outside the cells at " << i;
        }
    // A W is wider than a full stop; the descender of g lies below the base of A.
    EXPECT_GT(atlas.font.glyphs[2].w, atlas.font.glyphs[4].w * 2);
    auto lowestInk = [&](const GfdGlyph& g) {
        int lowest = 0;
        for (int y = g.y * 2; y < (g.y + g.h) * 2; ++y)
            for (int x = g.x * 2; x < (g.x + g.w) * 2; ++x)
                if ((PixelAt(atlas.texture, x, y) >> 24) > 200) lowest = y - g.y * 2;
        return lowest;
    };
    EXPECT_GT(lowestInk(atlas.font.glyphs[1]), lowestInk(atlas.font.glyphs[0]) + 6);
}

TEST(FontAtlas, EachCellIsTheSameWhateverItsNeighbours)
{
    // The outline of one glyph must not reach into the next cell of the atlas, or a
    // sliver of it shows beside an unrelated letter wherever that letter is drawn. A
    // glyph's cell is the same alone as beside wide, heavy neighbours.
    FontFacePtr face = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    ASSERT_TRUE(face);
    FontAtlas alone, crowded;
    ASSERT_TRUE(BuildFontAtlas(*face, {"l", "t.dds", 30, 2, 1.2f}, &alone));
    ASSERT_TRUE(BuildFontAtlas(*face, {"WlM", "t.dds", 30, 2, 1.2f}, &crowded));
    const GfdGlyph a = alone.font.glyphs[0], c = crowded.font.glyphs[1];
    ASSERT_EQ(a.w, c.w);
    int differing = 0;
    for (int y = 0; y < a.h * 2; ++y)
        for (int x = 0; x < a.w * 2; ++x)
            differing += ChannelDifference(PixelAt(alone.texture, a.x * 2 + x, a.y * 2 + y),
                                           PixelAt(crowded.texture, c.x * 2 + x, c.y * 2 + y)) > 2;
    EXPECT_EQ(differing, 0);
}

TEST(FontAtlas, RefusesGlyphsThatDoNotFit)
{
    FontFacePtr face = LoadFontFace(DejaVuPath("DejaVuSansMono.ttf"));
    ASSERT_TRUE(face);
    std::string many;
    for (char c = '!'; c <= '~'; ++c) many += c;
    FontAtlas atlas;
    EXPECT_FALSE(BuildFontAtlas(*face, {many, "t.dds", 60, 1, 1}, &atlas));
    EXPECT_TRUE(BuildFontAtlas(*face, {many, "t.dds", 24, 1, 1}, &atlas));
    EXPECT_FALSE(LoadFontFace("/nonexistent.ttf"));
}
