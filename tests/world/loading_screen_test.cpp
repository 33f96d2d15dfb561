#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "world/camera.h"
#include "world/loading_screen.h"
#include "platform/game_path.h"
#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"

namespace {

// Draws with the generated content of the build's install folder.
struct LoadingScreenTest : ::testing::Test {
    GfxFixture gfx;
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, 400, 300));
        GfxApplyFrameDefaults(gfx.device);
        Assets.device = gfx.device;
    }
    void TearDown() override
    {
        if (splashTexture) GfxReleaseTexture(splashTexture);
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    // The camera start-up draws the loading screen with.
    void StartUpCamera()
    {
        Camera camera;
        SetCameraEye(&camera, 0.1f, 0, -300);
        camera.lookAt = {0, 0, 0};
        SetProjection(gfx.device, 0.7853982f, 1, 1750);
        UpdateView(gfx.device, &camera);
    }
    // Skips the case when the generated content it draws is not built yet.
    std::string Missing(std::initializer_list<const char*> files)
    {
        std::string missing;
        for (const char* f : files)
            if (!GameFileExists(f)) missing += std::string(" ") + f;
        return missing;
    }
};

int CountDiffering(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from; i < to; i++) n += !ColoursNear(a[i], b[i], 4);
    return n;
}

TEST_F(LoadingScreenTest, StartUpFrameShowsTheSplashOnTheLogoAndTheBar)
{
    std::string missing = Missing({"Models\\Common\\ProgressBody.mdl", "Models\\Common\\ProgressBar.mdl",
                                   "Models\\Common\\LogoKv.mdl", "Fonts\\term2.gfd", "Textures\\splash1.jpg"});
    if (!missing.empty()) GTEST_SKIP() << "generated content not built:" << missing;

    StartUpCamera();
    logoModel = LoadModel("Models\\Common\\LogoKv");
    ASSERT_NE(logoModel, nullptr);
    LoadTexture("logo1.dds");
    splashTexture = GfxLoadTextureFromFile(gfx.device, "Textures\\splash1.jpg", 1);
    ASSERT_NE(splashTexture, nullptr);
    ASSERT_TRUE(InitLoadingBar(&loadingBar, 0, -115, 100));
    EXPECT_STREQ(loadingBar.caption.text, "Loading");

    // Each picture leaves the frame's default states as it found them.
    const GfxStateSnapshot defaults = TakeStateSnapshot(gfx.device);
    auto frame = [&](int progress, float fade, const char* name) {
        loadingBar.progress = progress;
        splashFade = fade;
        RenderLoadingFrame();
        EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(gfx.device)), "") << name;
        return ReadGfxPicture(gfx, name);
    };
    std::vector<uint32_t> shown = frame(60, 1, "loading_frame");
    std::vector<uint32_t> noSplash = frame(60, 0, nullptr);
    std::vector<uint32_t> done = frame(100, 1, nullptr);
    ASSERT_EQ(shown.size(), size_t(gfx.width) * gfx.height);
    size_t all = shown.size();
    size_t lowerThird = all * 2 / 3;

    // Without the splash the background is the start-up blue where the bar is not.
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, noSplash, gfx.width / 2, gfx.height / 4), 0xFF0078A0u, 1))
        << ColourText(PixelAt(gfx, noSplash, gfx.width / 2, gfx.height / 4));
    // The splash covers a large part of the picture.
    EXPECT_GT(CountDiffering(shown, noSplash, 0, all), int(all / 5));
    // The bar sits in the lower part and is gone at 100; above it nothing changes.
    EXPECT_GT(CountDiffering(shown, done, lowerThird, all), 300);
    EXPECT_EQ(CountDiffering(shown, done, 0, all / 2), 0);
    // 99, the most the bar ever shows, still draws it.
    EXPECT_GT(CountDiffering(frame(99, 1, nullptr), done, lowerThird, all), 300);
    // The caption stands out from the bright fill behind it: over a full bar its strokes
    // are dark where the fill is light.
    std::vector<uint32_t> full = frame(99, 0, "loading_frame_full");
    auto brightest = [](uint32_t p) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return r > g ? (r > b ? r : b) : (g > b ? g : b);
    };
    int dark = 0, light = 0;
    for (size_t i = lowerThird; i < all; i++) {
        if (ColoursNear(full[i], done[i], 4)) continue;  // not the bar
        dark += brightest(full[i]) < 90;
        light += brightest(full[i]) > 170;
    }
    EXPECT_GT(dark, 40);
    EXPECT_GT(light, 10 * dark);
}

TEST_F(LoadingScreenTest, LevelLoadFrameShowsOnlyTheBarAndNothingForTheMenuScene)
{
    std::string missing = Missing({"Models\\Common\\ProgressBody.mdl", "Models\\Common\\ProgressBar.mdl"});
    if (!missing.empty()) GTEST_SKIP() << "generated content not built:" << missing;
    // Without the models nothing is drawn and the start-up frame is only its blue.
    LoadingBar empty;
    GfxClear(gfx.device, GFX_CLEAR_TARGET, 0xFFFF00FFu, 1);
    EXPECT_FALSE(RenderLevelLoadFrame(&empty, 3));
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, ReadGfxPicture(gfx, nullptr), 5, 5), 0xFFFF00FFu, 0));
    loadingBar.progress = 50;
    RenderLoadingFrame();
    for (uint32_t p : ReadGfxPicture(gfx, nullptr)) ASSERT_TRUE(ColoursNear(p, 0xFF0078A0u, 1)) << ColourText(p);

    ASSERT_TRUE(InitLoadingBar(&loadingBar, 0, -115, 100));
    Camera camera;
    SetCameraEye(&camera, 0, 282, -520);
    camera.lookAt = {0, 0, 145};
    SetProjection(gfx.device, 0.7853982f, 10, 1650);
    UpdateView(gfx.device, &camera);

    loadingBar.progress = 40;
    GfxClear(gfx.device, GFX_CLEAR_TARGET, 0xFFFF00FFu, 1);
    EXPECT_FALSE(RenderLevelLoadFrame(&loadingBar, 81));
    std::vector<uint32_t> untouched = ReadGfxPicture(gfx, nullptr);
    for (uint32_t p : untouched) ASSERT_TRUE(ColoursNear(p, 0xFFFF00FFu, 0));
    EXPECT_EQ(loadingBar.position.y, -115.0f);

    const GfxStateSnapshot defaults = TakeStateSnapshot(gfx.device);
    loadingBar.progress = 150;
    EXPECT_TRUE(RenderLevelLoadFrame(&loadingBar, 23));
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(gfx.device)), "");
    EXPECT_EQ(loadingBar.progress, 99);
    EXPECT_EQ(loadingBar.position.y, 200.0f);
    EXPECT_EQ(loadingBar.position.z, -200.0f);
    std::vector<uint32_t> level = ReadGfxPicture(gfx, "level_load_frame");
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, level, 2, 2), 0xFF3C5064u, 1)) << ColourText(PixelAt(gfx, level, 2, 2));
    int bar = 0;
    for (uint32_t p : level) bar += !ColoursNear(p, 0xFF3C5064u, 4);
    EXPECT_GT(bar, 200);

    // Without its caption the bar still leaves the states as it found them.
    FreeText(&loadingBar.caption);
    EXPECT_TRUE(RenderLevelLoadFrame(&loadingBar, 23));
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(gfx.device)), "");

    // 80 is the last level number that shows its loading picture.
    GfxClear(gfx.device, GFX_CLEAR_TARGET, 0xFFFF00FFu, 1);
    EXPECT_TRUE(RenderLevelLoadFrame(&loadingBar, 80));
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, ReadGfxPicture(gfx, nullptr), 2, 2), 0xFF3C5064u, 1));
}

}  // namespace
