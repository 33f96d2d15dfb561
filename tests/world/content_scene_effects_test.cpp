// The renderer's own pictures, drawn the way the scene renderer uses them: a gem sphere
// with "ReflGem.dds" added signed and doubled keeps its colour and sparkles, an ice sphere
// with "ReflIce.dds" added catches the light from above, and the flare twinkles on black
// at positive and negative sizes alike. The pictures go to the test-output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/dds_file.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSize = 256;

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
int Luma(uint32_t argb) { return (Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0)) / 10; }

struct EffectPictures : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    GfxDevice* d = nullptr;
    Model* ball = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kSize, kSize));
        d = gfx.device;
        Assets.device = d;
        ApplyGameFixedStates(d);
        GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFAAAAAA);
        GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0, 0, -60}, {0, 0, 0}, {0, 1, 0}));
        GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1, 1, 500));
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        ball = LoadModel("Models\\Common\\Ball");
        ASSERT_NE(ball, nullptr);
    }
    void TearDown() override
    {
        ShutdownAssetStore();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    // A sphere with a one-colour texture on stage 0 and a reflection map on stage 1, the
    // two combined by `op` (the gem pass and the ice pass set their stages like this).
    std::vector<uint32_t> ReflectiveSphere(uint32_t colour, const char* map, uint32_t op, const char* picture)
    {
        GfxTexture* flat = GfxCreateTexture(d, 4, 4, 1, GFX_FMT_A8R8G8B8, false);
        std::vector<uint32_t> texels(16, colour);
        EXPECT_TRUE(GfxUpdateTexture(flat, texels.data(), 4, 4));
        GfxTexture* reflection = LoadTexture(map);
        EXPECT_NE(reflection, nullptr) << map;
        GfxMaterial m = {};
        m.diffuse = m.ambient = {1, 1, 1, 1};
        GfxSetMaterial(d, m);
        GfxSetTexture(d, 0, flat);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetTexture(d, 1, reflection);
        GfxSetStageState(d, 1, GFX_TSS_COLOROP, op);
        GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
        GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
        GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
        GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
        Mat4 bias = MatIdentity();
        bias.m[0][0] = bias.m[1][1] = bias.m[2][2] = 0.5f;
        bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5f;
        GfxSetTransform(d, GFX_TEXTURE1, bias);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1);
        GfxBeginScene(d);
        DrawModel(d, MatScaling(1.5f, 1.5f, 1.5f), ball, 0, false);
        GfxEndScene(d);
        std::vector<uint32_t> pixels = ReadGfxPicture(gfx, picture);
        GfxSetTexture(d, 1, nullptr);
        GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
        GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1);
        GfxReleaseTexture(flat);
        return pixels;
    }
};

}  // namespace

TEST_F(EffectPictures, GemsKeepTheirColourAndSparkle)
{
    std::vector<uint32_t> gem = ReflectiveSphere(0xFFD02020, "ReflGem.dds", GFX_TOP_ADDSIGNED2X, "content_gem_reflection");
    // Over the face of the sphere: mostly red, in facets of clearly different brightness,
    // a few of them flashing white.
    long red = 0, white = 0, n = 0;
    int darkest = 255, brightest = 0;
    for (int y = kSize / 2 - 50; y < kSize / 2 + 50; y += 2)
        for (int x = kSize / 2 - 50; x < kSize / 2 + 50; x += 2) {
            uint32_t p = PixelAt(gfx, gem, x, y);
            ++n;
            red += Channel(p, 16) > Channel(p, 8) + 60;
            white += Channel(p, 8) > 200 && Channel(p, 0) > 200;
            darkest = std::min(darkest, Channel(p, 16));
            brightest = std::max(brightest, Channel(p, 16));
        }
    EXPECT_GT(red, n * 7 / 10);
    EXPECT_GT(white, 0);
    EXPECT_LT(white, n / 8);
    EXPECT_GT(brightest - darkest, 80);
}

TEST_F(EffectPictures, IceCatchesTheLightFromAbove)
{
    std::vector<uint32_t> ice = ReflectiveSphere(0xFF6080A0, "ReflIce.dds", GFX_TOP_ADD, "content_ice_reflection");
    // The upper half of the sphere faces the bright water surface, the lower half the deep.
    long upper = 0, lower = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = kSize / 2 - 30; x < kSize / 2 + 30; ++x) {
            upper += Luma(PixelAt(gfx, ice, x, kSize / 2 - 20 - y));
            lower += Luma(PixelAt(gfx, ice, x, kSize / 2 + 20 + y));
        }
    EXPECT_GT(upper, lower * 6 / 5);
    // Added, not washed out: the sphere's middle keeps its blue.
    uint32_t middle = PixelAt(gfx, ice, kSize / 2, kSize / 2);
    EXPECT_LT(Channel(middle, 16), 230) << ColourText(middle);
    EXPECT_GT(Channel(middle, 0), Channel(middle, 16)) << ColourText(middle);
}

TEST_F(EffectPictures, FlaresTwinkleOnBlackAtEitherSign)
{
    Model* flare = LoadModel("Models\\Common\\Flare");
    ASSERT_NE(flare, nullptr);
    EXPECT_EQ(flare->type, ModelBitFlare) << "drawn by the flare pass";
    GfxTexture* texture = LoadTexture("Flare.dds");
    ASSERT_NE(texture, nullptr);
    {
        // On black: nothing at the edges, so adding it never shows its square.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile("Textures\\Flare.dds", &bytes));
        DdsImage image;
        ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), &image));
        ASSERT_EQ(image.format, DDS_ARGB8888);
        for (int i = 0; i < image.width; ++i)
            for (int y : {0, image.height - 1}) {
                const uint8_t* p = image.level[0].data + (size_t(y) * image.width + i) * 4;
                ASSERT_LE(std::max({p[0], p[1], p[2]}), 2) << i;
            }
    }
    // The flare pass: texture alone, added, alpha test at 16 left on by the pass before,
    // no depth test, the size 4 sin(phase) with a turn by the phase.
    GfxSetTexture(d, 0, texture);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ALPHAREF, 16);
    GfxSetRenderState(d, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
    const uint32_t water = 0xFF0B3A50;
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, water, 1);
    GfxBeginScene(d);
    const float phases[2] = {1.2f, 3.628f};
    for (int i = 0; i < 2; ++i) {
        const float size = 4 * std::sin(phases[i]) * (i == 0 ? 1 : 2.5f);
        DrawModel(d, MatMultiply(MatMultiply(MatScaling(size, size, size), MatRotationZ(phases[i])),
                                 MatTranslation(i == 0 ? -10.0f : 10.0f, 0, 0)),
                  flare, 0, false);
    }
    GfxEndScene(d);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_flares");
    GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
    // Both show a bright core; the water around them is untouched, with no square edge.
    for (float cx : {-10.0f, 10.0f}) {
        int x = int((0.5f + cx / (2 * 60 * std::tan(kPi / 8))) * kSize), y = kSize / 2;
        EXPECT_GT(Luma(PixelAt(gfx, picture, x, y)), 200) << cx;
    }
    long touched = 0;
    for (int x = 0; x < kSize; ++x)
        for (int y : {2, kSize - 3}) touched += !ColoursNear(PixelAt(gfx, picture, x, y), water, 2);
    EXPECT_EQ(touched, 0);
}
