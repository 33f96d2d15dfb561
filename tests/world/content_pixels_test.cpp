// The generated models and fonts drawn through the real device with the game's states:
// the ball is wound so that the fixed cull mode keeps its outside, the balls read in
// their colours with their symbols, and the loading screen shows the splash over the
// whole picture with the bar and its caption, and each font reads at its size over water
// and sand. The pictures go to the test-output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "world/loading_screen.h"
#include "world/text.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;

struct DevicePictures : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        GfxApplyFrameDefaults(gfx.device);
    }
    void TearDown() override
    {
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    void SetCamera(Vec3 eye, Vec3 at, float zNear, float zFar)
    {
        GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(eye, at, {0, 1, 0}));
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, zNear, zFar));
    }
    // Where a world point lands in the picture.
    void Project(Vec3 p, int* x, int* y)
    {
        Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        Vec4 clip = Vec3Transform(p, all);
        *x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *y = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    }
};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
int Luma(uint32_t argb) { return (Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0)) / 10; }

void SetBallMaterial(GfxDevice* d, const int ambient[3], const int diffuse[3], const int specular[3])
{
    GfxMaterial m = {};
    m.diffuse = {diffuse[0] / 255.0f, diffuse[1] / 255.0f, diffuse[2] / 255.0f, 1};
    m.ambient = {ambient[0] / 255.0f, ambient[1] / 255.0f, ambient[2] / 255.0f, 1};
    m.specular = {specular[0] / 255.0f, specular[1] / 255.0f, specular[2] / 255.0f, 1};
    m.power = 100;
    GfxSetMaterial(d, m);
}

}  // namespace

TEST_F(DevicePictures, BallOutsideIsWhatTheFixedCullModeKeeps)
{
    Model* ball = LoadModel("Models\\Common\\Ball");
    ASSERT_NE(ball, nullptr);
    // A texture whose left half (u < 0.5: the front of the ball) is red and whose right
    // half (the back) is green: the centre of the picture tells which side was kept.
    std::vector<uint32_t> halves(64 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) halves[y * 64 + x] = x < 32 ? 0xFFFF0000 : 0xFF00FF00;
    GfxTexture* texture = GfxCreateTexture(gfx.device, 64, 32, 1, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(GfxUpdateTexture(texture, halves.data(), 64, 32));
    GfxSetStageState(gfx.device, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    GfxSetStageState(gfx.device, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 0);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetTexture(gfx.device, 0, texture);
    GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
    SetCamera({0, 0, -60}, {0, 0, 0}, 1, 1750);

    struct Pass {
        uint32_t cull;
        const char* picture;
        uint32_t centre;
    } passes[] = {{GFX_CULL_CW, "content_ball_kept_outside", 0xFFFF0000},
                  {GFX_CULL_CCW, "content_ball_culled_outside", 0xFF00FF00}};
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.picture);
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1);
        GfxBeginScene(gfx.device);
        GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, pass.cull);
        DrawModel(gfx.device, MatIdentity(), ball, 0, false);
        GfxEndScene(gfx.device);
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, pass.picture);
        EXPECT_EQ(ColourText(PixelAt(gfx, picture, kWidth / 2, kHeight / 2)), ColourText(pass.centre));
        if (pass.cull == GFX_CULL_CW) {
            // The whole outline is there and round: the area of the projected sphere
            // (radius 13 seen from 60 units, 45 degrees high, aspect 1.3).
            const double t = 13 / std::sqrt(60.0 * 60 - 13 * 13) / std::tan(kPi / 8);
            const double expected = kPi * (t * kHeight / 2) * (t / 1.3 * kWidth / 2);
            long covered = std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
            EXPECT_NEAR(double(covered), expected, expected * 0.03);
            long front = std::count(picture.begin(), picture.end(), 0xFFFF0000u);
            EXPECT_GT(front, covered * 9 / 10) << "the front half of the texture faces the camera";
        }
    }
    GfxReleaseTexture(texture);
}

TEST_F(DevicePictures, BallsReadInTheirColoursWithTheirSymbols)
{
    Model* ball = LoadModel("Models\\Common\\Ball");
    ASSERT_NE(ball, nullptr);
    // The first colour set: ambient, diffuse, specular and decal of colours 0 to 3.
    const struct {
        int ambient[3], diffuse[3], specular[3];
        const char* decal;
    } colours[] = {
        {{190, 0, 0}, {250, 165, 140}, {250, 250, 240}, "Decal01.dds"},
        {{20, 100, 50}, {160, 230, 100}, {230, 150, 120}, "Decal02.dds"},
        {{20, 80, 170}, {80, 180, 220}, {250, 250, 240}, "Decal03.dds"},
        {{200, 135, 30}, {155, 150, 50}, {250, 250, 240}, "Decal04.dds"},
    };
    SetCamera({0, 0, -160}, {0, 0, 0}, 10, 1650);
    GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF06324A, 1);
    GfxBeginScene(gfx.device);
    GfxSetRenderState(gfx.device, GFX_RS_SPECULARENABLE, 1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
    for (int c = 0; c < 4; ++c) {
        SetBallMaterial(gfx.device, colours[c].ambient, colours[c].diffuse, colours[c].specular);
        GfxTexture* decal = LoadTexture(colours[c].decal);
        ASSERT_NE(decal, nullptr);
        GfxSetTexture(gfx.device, 0, decal);
        DrawModel(gfx.device, MatTranslation(-60 + 40 * float(c), 0, 0), ball, 0, false);
    }
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_balls_in_colour");
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(colours[c].decal);
        int cx, cy, ex, ey;
        Project({-60 + 40 * float(c), 0, -13}, &cx, &cy);
        Project({-60 + 40 * float(c) + 10, 0, -13}, &ex, &ey);
        const int r = ex - cx;  // ten units on the ball's face
        long sum[3] = {0, 0, 0};
        int darkest = 255, brightest = 0, n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
                uint32_t p = PixelAt(gfx, picture, x, y);
                for (int k = 0; k < 3; ++k) sum[k] += Channel(p, 16 - 8 * k);
                darkest = std::min(darkest, Luma(p));
                brightest = std::max(brightest, Luma(p));
                ++n;
            }
        // The symbol is clearly darker than the rest of the ball's face.
        EXPECT_LT(darkest * 2, brightest);
        const long red = sum[0] / n, green = sum[1] / n, blue = sum[2] / n;
        const long dominant[4] = {red - std::max(green, blue), green - std::max(red, blue), blue - red,
                                  std::min(red, green) - blue};
        EXPECT_GT(dominant[c], 20) << "red " << red << " green " << green << " blue " << blue;
    }
}

TEST_F(DevicePictures, LoadingScreenShowsTheSplashTheBarAndItsCaption)
{
    // Start-up's loading frame, drawn by the game with the generated logo surface, bar
    // models, term2 font and first splash card.
    const Vec3 at = {0, -115, 100};
    ASSERT_TRUE(InitLoadingBar(&loadingBar, at.x, at.y, at.z));
    logoModel = LoadModel("Models\\Common\\LogoKv");
    ASSERT_NE(logoModel, nullptr);
    GfxTexture* splash = GfxLoadTextureFromFile(gfx.device, "Textures\\splash1.jpg", 1);
    ASSERT_NE(splash, nullptr);
    loadingBar.progress = 50;
    SetCamera({0.1f, 0, -300}, {0, 0, 0}, 1, 1750);

    for (bool withSplash : {true, false}) {
        SCOPED_TRACE(withSplash ? "with the splash" : "bar only");
        splashTexture = withSplash ? splash : nullptr;
        splashFade = 1;
        RenderLoadingFrame();
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, withSplash ? "content_loading_screen" : "content_loading_bar");

        if (withSplash) {
            // The splash reaches every edge of the picture: no clear colour shows.
            for (int x : {1, kWidth / 2, kWidth - 2})
                for (int y : {1, kHeight / 2, kHeight - 2})
                    EXPECT_FALSE(ColoursNear(PixelAt(gfx, picture, x, y), 0xFF0078A0, 12)) << x << "," << y;
            continue;
        }
        // Filled on the left of the middle, clear glass on the right.
        int lx, ly, rx, ry;
        Project({at.x - 60, at.y + 5, at.z - 11}, &lx, &ly);
        Project({at.x + 60, at.y + 5, at.z - 11}, &rx, &ry);
        uint32_t filled = PixelAt(gfx, picture, lx, ly), glass = PixelAt(gfx, picture, rx, ry);
        EXPECT_GT(Channel(filled, 8), 150) << ColourText(filled);
        EXPECT_GT(Channel(filled, 8), Channel(filled, 16) + 60) << ColourText(filled);
        EXPECT_LT(std::abs(Channel(glass, 8) - 0x78), 70) << ColourText(glass);
        EXPECT_GT(Luma(filled), Luma(glass) + 40);
        // The caption: deep blue glyphs with gaps between them, on the unfilled half.
        int x0, y0, x1, y1;
        Project({at.x + 2, at.y + 6, at.z - 5}, &x0, &y0);
        Project({at.x + 30, at.y - 6, at.z - 5}, &x1, &y1);
        int dark = 0, transitions = 0;
        for (int y = y0; y <= y1; ++y) {
            bool previous = false;
            for (int x = x0; x <= x1; ++x) {
                uint32_t p = PixelAt(gfx, picture, x, y);
                bool ink = Channel(p, 16) < 60 && Channel(p, 8) < 100 && Channel(p, 0) < 130;
                dark += ink;
                transitions += ink != previous && y == (y0 + y1) / 2;
                previous = ink;
            }
        }
        EXPECT_GT(dark, 40);
        EXPECT_GE(transitions, 6) << "separate glyphs along the caption's middle row";
    }
    splashTexture = nullptr;
    FreeText(&loadingBar.caption);
    GfxReleaseTexture(splash);
}

TEST_F(DevicePictures, TextReadsOverDeepWaterAndOverSand)
{
    // Each font at a size and distance the game uses: the rank line on the panel, the
    // loading caption, a hint over the play field. White glyphs stay apart from one
    // another over deep water, and their dark outline keeps them apart over bright sand.
    const struct {
        const char* font;
        float scale, distance;
    } cases[] = {{"main_font.gfd", 0.17f, 215}, {"term2.gfd", 0.32f, 395}, {"text_font.gfd", 1.0f, 590}};
    const uint32_t floors[2] = {0xFF06324A, 0xFFE8D9B0};
    for (const auto& c : cases) {
        SetCamera({0, 0, -c.distance}, {0, 0, 0}, 1, 1750);
        for (uint32_t floor : floors) {
            SCOPED_TRACE(std::string(c.font) + (floor == floors[0] ? " over water" : " over sand"));
            TextObject text;
            ASSERT_TRUE(InitText("Plankton", &text, "", c.font, 0xFFFFFFFF, 0, 0, 0, 0, c.scale));
            GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, floor, 1);
            GfxBeginScene(gfx.device);
            DrawText(&text, 0, 0, 0, false, false);
            GfxEndScene(gfx.device);
            const std::string name = "content_text_" + std::string(c.font, std::strchr(c.font, '.')) +
                                     (floor == floors[0] ? "_water" : "_sand");
            std::vector<uint32_t> picture = ReadGfxPicture(gfx, name.c_str());
            // Low across the lower-case letters: P, l and t give one stroke each, a, n, k,
            // o and n two, thirteen in all; a legible line loses at most one to a merge.
            int x0, x1, y;
            Project({-text.width / 2, 0.38f * 30 * c.scale, 0}, &x0, &y);
            Project({text.width / 2, 0.38f * 30 * c.scale, 0}, &x1, &y);
            const int background = Luma(floor);
            int strokes = 0;
            bool previous = false;
            for (int x = x0; x <= x1; ++x) {
                const int luma = Luma(PixelAt(gfx, picture, x, y));
                const bool ink = floor == floors[0] ? luma > background + 120 : luma > background + 15;
                const bool rim = floor == floors[0] || [&] {
                    for (int dx = -3; dx <= 3; ++dx)
                        if (Luma(PixelAt(gfx, picture, x + dx, y)) < background - 60) return true;
                    return false;
                }();
                strokes += ink && rim && !previous;
                previous = ink && rim;
            }
            EXPECT_GE(strokes, 12) << "from x " << x0 << " to " << x1 << " on row " << y;
            FreeText(&text);
        }
    }
}
