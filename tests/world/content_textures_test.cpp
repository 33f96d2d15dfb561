// The generated textures, read back as the game reads them: every name that start-up,
// the loading screen, the ball colours, the particle presets and the generated models
// and fonts ask for is in the install folder, is a well-formed picture with a full mip
// chain, and loads on the real drawing device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/preload_lists.h"
#include "content/content.h"
#include "platform/dds_file.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"

namespace {

// The ball colour sets' decals; the other names come from start-up's preload lists.
const char* const kDecals[] = {"Decal01.dds", "Decal02.dds", "Decal03.dds", "Decal04.dds", "Decal05.dds"};

// Runs each case with GAME_DIR as the working directory, because the cases ask for files by
// relative names such as Textures\particle.dds. oldCwd keeps the folder the run started in, so
// that TearDown can return there before the next case.
struct InstallFolder : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case goes on to read
        // from some other folder.
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }
};

// Joins the fixed decal names, the three preload lists, the logo and the numbered caustic frames
// into one list of bare file names. The callers put the Textures folder in front, and a name that
// stands in two lists is kept twice.
std::vector<std::string> AllTextureNames()
{
    std::vector<std::string> names(std::begin(kDecals), std::end(kDecals));
    names.insert(names.end(), std::begin(PreloadParticleTextures), std::end(PreloadParticleTextures));
    names.insert(names.end(), std::begin(PreloadSharedTextures), std::end(PreloadSharedTextures));
    names.insert(names.end(), std::begin(PreloadBonusTextures), std::end(PreloadBonusTextures));
    names.push_back(PreloadLogoTexture);
    for (int i = 0; i < CausticFrameCount; ++i) {
        char name[32];
        // The format takes the tens and the units as separate numbers: frame 7 passes 0 and 7,
        // frame 12 passes 1 and 2.
        std::snprintf(name, sizeof name, CausticFrameFormat, i / 10, i % 10);
        names.push_back(name);
    }
    return names;
}

}  // namespace

TEST_F(InstallFolder, EveryListedTextureIsAFullMipChain)
{
    for (const std::string& name : AllTextureNames()) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        // A file that cannot be read or parsed ends the test here, since there is no picture to
        // examine. The size and level checks below are not fatal, so one run can report several
        // textures.
        ASSERT_TRUE(ReadGameFile(("Textures\\" + name).c_str(), &bytes));
        DdsImage image;
        ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), &image));
        EXPECT_EQ(image.levels, DdsFullChainLevels(image.width, image.height));
        EXPECT_GE(image.width, 32);
        EXPECT_GE(image.height, 32);
    }
}

TEST_F(InstallFolder, SoftSpritesFadeToNothingAtTheirEdge)
{
    const char* sprites[] = {"particle.dds", "particleGreen.dds", "particlePink.dds", "particleYellow.dds",
                             "particleRed.dds", "particle1.dds", "ParticleExplode.dds", "particlefire.dds",
                             "ParticleFlare.dds", "particlesand.dds", "Ripple.dds", "BallShadow.dds",
                             "Ray1.dds"};
    for (const char* name : sprites) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile((std::string("Textures\\") + name).c_str(), &bytes));
        DdsImage image;
        ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), &image));
        // alphaAt steps four bytes a pixel, so the format has to be settled before the first read.
        ASSERT_EQ(image.format, DDS_ARGB8888);
        // Rows lie one after another without padding, and alpha is the last of a pixel's four
        // bytes. In a picture 64 wide, pixel (2, 1) has its alpha at (64 + 2) * 4 + 3 = 267.
        auto alphaAt = [&](int x, int y) { return image.level[0].data[(size_t(y) * image.width + x) * 4 + 3]; };
        const int w = image.width, h = image.height;
        for (int i = 0; i < w; ++i) {
            ASSERT_LE(alphaAt(i, 0), 2);
            ASSERT_LE(alphaAt(i, h - 1), 2);
            // One loop over the width also walks down the left column: i * h / w scales the step
            // to the height. At 64 by 32 the last i, 63, gives row 31, so the row stays below h.
            ASSERT_LE(alphaAt(0, i * h / w), 2);
        }
        int strongest = 0;  // rings are clear in the middle: look along the middle row
        for (int x = 0; x < w; ++x) strongest = std::max(strongest, int(alphaAt(x, h / 2)));
        // Without this lower bound a completely transparent picture would pass the edge checks.
        EXPECT_GE(strongest, 100);
    }
}

TEST_F(InstallFolder, EveryPreloadedModelAndFontIsInstalled)
{
    std::vector<std::string> files;
    // The model lists hold bare names, so folder and extension are added here; the font names
    // already carry their extension and need just the folder.
    for (const char* name : PreloadStartupModels) files.push_back(std::string("Models\\Common\\") + name + ".mdl");
    for (const char* name : PreloadExplosionModels) files.push_back(std::string("Models\\Common\\") + name + ".mdl");
    for (const char* name : PreloadFieldModels) files.push_back(std::string("Models\\Common\\") + name + ".mdl");
    for (const char* name : PreloadFonts) files.push_back(std::string("Fonts\\") + name);
    for (const std::string& file : files) EXPECT_TRUE(GameFileExists(file.c_str())) << file;
}

TEST_F(InstallFolder, TexturesAndSplashCardsLoadOnTheDevice)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    for (const std::string& name : AllTextureNames()) {
        SCOPED_TRACE(name);
        GfxTexture* texture = GfxLoadTextureFromFile(gfx.device, ("Textures\\" + name).c_str(), 0);
        ASSERT_NE(texture, nullptr);
        GfxReleaseTexture(texture);
    }
    // The splash entries are passed as they stand, without the Textures prefix used above.
    for (const char* splash : SplashImages) {
        SCOPED_TRACE(splash);
        GfxTexture* texture = GfxLoadTextureFromFile(gfx.device, splash, 1);
        ASSERT_NE(texture, nullptr);
        GfxTextureInfo info = GfxGetTextureInfo(texture);
        // Cross-multiplying keeps the ratio test in whole numbers: 800 by 600 gives 2400 on both
        // sides.
        EXPECT_EQ(info.width * 3, info.height * 4);  // 4:3 cards
        EXPECT_GE(info.width, 800);
        GfxReleaseTexture(texture);
    }
}

TEST_F(InstallFolder, GenerationIsDeterministic)
{
    // The files on disk were written by the build; a second run into a fresh folder must
    // give the same bytes, file for file.
    TempDir again;
    ASSERT_TRUE(GenerateFonts(again.path));
    ASSERT_TRUE(GenerateTextures(again.path));
    ASSERT_TRUE(GenerateModels(again.path));
    ASSERT_TRUE(GenerateWindowPictures(again.path));
    ASSERT_TRUE(GenerateBalls(again.path));
    ASSERT_TRUE(GeneratePusher(again.path));
    ASSERT_TRUE(GenerateShip(again.path));
    ASSERT_TRUE(GenerateBonuses(again.path));
    int compared = 0;
    // The walk goes over the fresh folder, so each newly generated file needs a counterpart in the
    // install folder, while the install folder may hold further files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(again.path)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), again.path).string();
        SCOPED_TRACE(relative);
        std::vector<uint8_t> built, fresh;
        // The relative name resolves against the working directory, which the fixture set to the
        // install folder; the entry's own path below names the fresh copy.
        ASSERT_TRUE(ReadGameFile(relative.c_str(), &built));
        ASSERT_TRUE(ReadGameFile(entry.path().c_str(), &fresh));
        EXPECT_TRUE(built == fresh);
        ++compared;
    }
    // A walk that found no files would compare nothing and still pass, so the count needs a floor.
    EXPECT_GE(compared, int(AllTextureNames().size())) << "the fresh folder holds every listed texture and more";
}
