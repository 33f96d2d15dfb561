/*
 * Checks textures loaded from DDS and JPEG data, or created and updated in place, by drawing them
 * into a 32 x 32 picture and reading pixels back. Source images are generated and encoded by the
 * tests, so the expected colours are known exactly or within a small tolerance. Render and stage
 * states stay set on the device from one draw to the next: a test chooses its own filters and
 * blending, and the shared draw helper sets only the camera, lighting, colour stage and texture.
 * Malformed input must give a null texture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "lib/dds_writer.h"
#include "lib/jpeg_writer.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"

namespace {

// Four quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
std::vector<uint32_t> Quadrants(int size)
{
    std::vector<uint32_t> p((size_t)size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // In an 8 x 8 image the split falls between texels 3 and 4, so each 4 x 4 DXT block
            // holds a single colour. Channels are either 0x00 or 0xFF, which RGB565 also
            // represents exactly, so tests can compare without a tolerance.
            bool right = x >= size / 2, bottom = y >= size / 2;
            p[(size_t)y * size + x] = !bottom ? (right ? 0xFF00FF00 : 0xFFFF0000)
                                              : (right ? 0xFFFFFFFF : 0xFF0000FF);
        }
    return p;
}

// Black and white texels in turn: one mip level down it is an even grey.
std::vector<uint32_t> Checker(int size)
{
    std::vector<uint32_t> p((size_t)size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p[(size_t)y * size + x] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    return p;
}

// Shows the texture alone, unlit, over the whole picture.
void DrawTextureFullScreen(GfxFixture& gfx, GfxTexture* t)
{
    GfxDevice* d = gfx.device;
    // This dark grey matches no quadrant colour, so a pixel the quad fails to cover cannot pass
    // for a texel.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF101010, 1.0f);
    SetTestCamera(d, gfx.width, gfx.height);
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    // SELECTARG1 takes the texture colour as it is, with no vertex colour mixed in. Filters and
    // the alpha stage are left as the caller set them.
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetTexture(d, 0, t);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
}

// GoogleTest builds a new fixture object for each test, and a failed ASSERT in SetUp keeps the
// test body from running without a device.
struct GfxTextureTest : ::testing::Test {
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
        GfxApplyFrameDefaults(gfx.device);
    }
};

}  // namespace

TEST_F(GfxTextureTest, EveryDdsFormatLoadsTopRowFirst)
{
    struct Case {
        DdsWriteFormat write;
        GfxFormat format;
    } cases[] = {{DDS_WRITE_ARGB8888, GFX_FMT_A8R8G8B8}, {DDS_WRITE_XRGB8888, GFX_FMT_X8R8G8B8},
                 {DDS_WRITE_RGB565, GFX_FMT_R5G6B5},     {DDS_WRITE_DXT1, GFX_FMT_DXT1},
                 {DDS_WRITE_DXT3, GFX_FMT_DXT3},         {DDS_WRITE_DXT5, GFX_FMT_DXT5}};
    // With point sampling each of the 8 x 8 texels becomes a flat 4 x 4 block in the 32 x 32
    // picture.
    GfxSetStageState(gfx.device, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    GfxSetStageState(gfx.device, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        std::vector<uint8_t> file = EncodeDds(Quadrants(8), 8, 8, c.write, true);
        GfxTexture* t = GfxLoadTextureFromMemory(gfx.device, file.data(), file.size(), 0);
        ASSERT_NE(t, nullptr);
        GfxTextureInfo info = GfxGetTextureInfo(t);
        EXPECT_EQ(info.width, 8);
        // A full chain for 8 x 8 is 8, 4, 2, 1: four levels.
        EXPECT_EQ(info.levels, 4);
        EXPECT_EQ(info.format, c.format);
        DrawTextureFullScreen(gfx, t);
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, ("gfx_dds_format_" + std::to_string(c.write)).c_str());
        // Pixels 4 and 28 fall on texels 1 and 7, well inside a quadrant. Four different corners
        // expose a flipped picture as well as swapped colour channels.
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 4, 4)), ColourText(0xFFFF0000));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 4)), ColourText(0xFF00FF00));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 4, 28)), ColourText(0xFF0000FF));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 28)), ColourText(0xFFFFFFFF));
        GfxReleaseTexture(t);
    }
}

TEST_F(GfxTextureTest, MissingMipChainIsGeneratedAndMipFilterNoneSamplesTheTop)
{
    // A 64 x 64 checker shown 8 pixels wide: the mip chain makes it grey, the top level
    // alone keeps it black and white.
    for (DdsWriteFormat f : {DDS_WRITE_ARGB8888, DDS_WRITE_DXT1}) {
        SCOPED_TRACE(f);
        std::vector<uint8_t> file = EncodeDds(Checker(64), 64, 64, f, false);
        GfxTexture* t = GfxLoadTextureFromMemory(gfx.device, file.data(), file.size(), 0);
        ASSERT_NE(t, nullptr);
        // The file holds the top level alone, yet asking for 0 levels gives the full chain 64, 32,
        // 16, 8, 4, 2, 1.
        EXPECT_EQ(GfxGetTextureInfo(t).levels, 7);
        GfxDevice* d = gfx.device;
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFF00FF, 1.0f);
        SetTestCamera(d, gfx.width, gfx.height);
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetTexture(d, 0, t);
        // Going from 64 texels to 8 pixels is a reduction by 8, and log2(8) = 3, so sampling lands
        // around level 3, where the checker has long since averaged out.
        GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
        DrawMeshQuad(d, -10, 5, -5, 10, 0);  // 8 x 8 pixels in the top-left corner
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
        uint32_t mipped = PixelAt(gfx, pic, 4, 4);
        EXPECT_TRUE(ColoursNear(mipped, 0xFF808080, 24)) << ColourText(mipped);

        GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
        // There is no clear in between, so this quad has to replace the grey one at the same
        // depth. If the grey stayed, no pixel would count as an extreme.
        DrawMeshQuad(d, -10, 5, -5, 10, 0);
        pic = ReadGfxPicture(gfx, nullptr);
        int extremes = 0;
        // The border pixels of the 8 x 8 quad are left out, which leaves 6 x 6 = 36 to count.
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x) {
                uint32_t p = PixelAt(gfx, pic, x, y) & 0xFFFFFF;
                extremes += p == 0 || p == 0xFFFFFF;
            }
        EXPECT_EQ(extremes, 36);
        // The next format runs on the same device, so its mipped draw must not inherit point
        // minification.
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
        GfxReleaseTexture(t);
    }
}

TEST_F(GfxTextureTest, JpegLoadsOpaqueAndFromGamePaths)
{
    std::vector<uint8_t> jpeg = EncodeJpeg(MakeImage(16, 16, 0xFFC86432), 95);
    TempDir dir;
    // The name on disk differs from the requested one in letter case and separator, so the load
    // succeeds only if the path is matched loosely.
    WriteBinaryFile(dir.File("Textures/Splash1.JPG"), jpeg);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    GfxTexture* t = GfxLoadTextureFromFile(gfx.device, "Textures\\splash1.jpg", 1);
    EXPECT_EQ(GfxLoadTextureFromFile(gfx.device, "Textures\\splash2.jpg", 1), nullptr);
    // The working directory belongs to the whole process. It is restored before the texture is
    // asserted, because a fatal failure returns at once and would leave later tests in the
    // temporary directory.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(t, nullptr);
    GfxTextureInfo info = GfxGetTextureInfo(t);
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.levels, 1);
    EXPECT_EQ(info.format, GFX_FMT_X8R8G8B8);
    DrawTextureFullScreen(gfx, t);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_jpeg");
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, pic, 16, 16), 0xFFC86432, 4))
        << ColourText(PixelAt(gfx, pic, 16, 16));
    GfxReleaseTexture(t);
}

TEST_F(GfxTextureTest, CorruptImagesGiveNoTexture)
{
    std::vector<uint8_t> dds = EncodeDds(Quadrants(8), 8, 8, DDS_WRITE_ARGB8888, true);
    std::vector<uint8_t> shortDds(dds.begin(), dds.end() - 1);
    const uint8_t junk[] = {'J', 'U', 'N', 'K', 0, 1, 2, 3};
    // The segment after the start marker declares 16 bytes, but only 7 of them are present.
    const uint8_t jpegHead[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, shortDds.data(), shortDds.size(), 0), nullptr);
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, junk, sizeof junk, 0), nullptr);
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, jpegHead, sizeof jpegHead, 0), nullptr);
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, dds.data(), 2, 0), nullptr);

    // A JPEG whose frame header claims 65535 x 65535 pixels is refused before decoding.
    std::vector<uint8_t> jpeg = EncodeJpeg(MakeImage(8, 8, 0xFF808080), 95);
    // The untouched file must load first; otherwise the refusals below could have some cause other
    // than the patched bytes.
    GfxTexture* good = GfxLoadTextureFromMemory(gfx.device, jpeg.data(), jpeg.size(), 1);
    ASSERT_NE(good, nullptr);
    GfxReleaseTexture(good);
    size_t sof = 0;
    // The bound keeps all patched offsets, up to sof + 8, inside the file. Zero can mean "not
    // found" because a JPEG begins with its start marker.
    for (size_t i = 0; i + 9 < jpeg.size() && !sof; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) sof = i;
    ASSERT_NE(sof, 0u);
    // Copied before the size is patched, so the Huffman case carries only its own damage.
    std::vector<uint8_t> huffman = jpeg;
    // Marker, length and precision take 5 bytes; height and width follow as two bytes each, at
    // offsets 5 to 8.
    for (size_t i = sof + 5; i < sof + 9; ++i) jpeg[i] = 0xFF;
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, jpeg.data(), jpeg.size(), 1), nullptr);

    // A Huffman table whose code lengths claim 16 x 255 codes for 256 symbols.
    size_t dht = 0;
    for (size_t i = 0; i + 21 < huffman.size() && !dht; ++i)
        if (huffman[i] == 0xFF && huffman[i + 1] == 0xC4) dht = i;
    ASSERT_NE(dht, 0u);
    // Marker, length and table id take 5 bytes, then come the 16 counts, one for each code length.
    for (size_t i = dht + 5; i < dht + 21; ++i) huffman[i] = 0xFF;
    EXPECT_EQ(GfxLoadTextureFromMemory(gfx.device, huffman.data(), huffman.size(), 1), nullptr);
}

TEST_F(GfxTextureTest, UpdateReplacesThePixels)
{
    GfxTexture* t = GfxCreateTexture(gfx.device, 8, 8, 1, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> q = Quadrants(8);
    // The buffer has enough texels for 4 x 4, so what is refused is a size that differs from the
    // texture's.
    EXPECT_FALSE(GfxUpdateTexture(t, q.data(), 4, 4));
    ASSERT_TRUE(GfxUpdateTexture(t, q.data(), 8, 8));
    GfxSetStageState(gfx.device, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    GfxSetStageState(gfx.device, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    DrawTextureFullScreen(gfx, t);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 4)), ColourText(0xFF00FF00));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 4, 28)), ColourText(0xFF0000FF));
    GfxReleaseTexture(t);
}

TEST_F(GfxTextureTest, DdsAlphaReachesTheBlendOnlyWhereTheFormatHasIt)
{
    // White at alpha 0x80 blended over black shows the alpha the texture gives as grey.
    // The unused byte of XRGB pixels is set to 0x40 in the file: it must not show.
    struct Case {
        DdsWriteFormat write;
        // DXT3 keeps 4 bits of alpha: 0x80 rounds to 8 of 15, which expands to 8 x 17 = 0x88.
        // Formats without stored alpha read as opaque, 0xFF.
        int grey;
    } cases[] = {{DDS_WRITE_ARGB8888, 0x80}, {DDS_WRITE_XRGB8888, 0xFF}, {DDS_WRITE_RGB565, 0xFF},
                 {DDS_WRITE_DXT1, 0xFF},     {DDS_WRITE_DXT3, 0x88},     {DDS_WRITE_DXT5, 0x80}};
    GfxDevice* d = gfx.device;
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        std::vector<uint8_t> file = EncodeDds(std::vector<uint32_t>(16, 0x80FFFFFF), 4, 4, c.write, false);
        ASSERT_FALSE(file.empty());
        if (c.write == DDS_WRITE_XRGB8888)
            for (size_t i = 128 + 3; i < file.size(); i += 4) file[i] = 0x40;
        GfxTexture* t = GfxLoadTextureFromMemory(d, file.data(), file.size(), 1);
        ASSERT_NE(t, nullptr);
        DrawTextureFullScreen(gfx, t);  // for its states; the picture is drawn again over black
        // Over the helper's 0x10 background, alpha 0x80 would give about 0x88, outside the
        // tolerance of 6 and easily taken for the DXT3 result.
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
        DrawMeshQuad(d, -10, -10, 10, 10, 0);
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
        // Multiplying by 0x010101 copies the grey into all three channels: 0x80 becomes 0x808080.
        uint32_t want = 0xFF000000u | (uint32_t)c.grey * 0x010101u;
        EXPECT_TRUE(ColoursNear(PixelAt(gfx, pic, 16, 16), want, 6))
            << ColourText(PixelAt(gfx, pic, 16, 16)) << " want " << ColourText(want);
        GfxReleaseTexture(t);
    }
}
