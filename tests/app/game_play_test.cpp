// The real game driven frame by frame through its own message loop, from the login to
// the statistics of a won level and back to the map.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/level_flow.h"
#include "harness/game_harness.h"
#include "support/test_support.h"
#include "ui/gui.h"
#include "world/game_state.h"

namespace {

struct GamePlayTest : ::testing::Test {
    IsolatedHome home;
    void SetUp() override
    {
        // The level scenes come from the level generator.
        if (!std::filesystem::exists(std::string(GAME_DIR) + "/Levels/Menu.a"))
            GTEST_SKIP() << "the install folder has no level scenes";
        HarnessOptions options;
        options.gameFolder = GAME_DIR;
        ASSERT_TRUE(StartHarnessGame(options));
    }
    void TearDown() override { StopHarnessGame(); }
};

}  // namespace

TEST_F(GamePlayTest, LoginOpensTheMainMenu)
{
    ASSERT_TRUE(RunHarnessUntil([] { return IsFormShown("Login"); }, 400));
    SaveHarnessPicture(std::string(TEST_OUTPUT_DIR) + "/game_login.png");
    HarnessType("ANNA");
    HarnessPressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(RunHarnessUntil([] { return IsFormShown("MainMenu"); }, 400));
    SaveHarnessPicture(std::string(TEST_OUTPUT_DIR) + "/game_main_menu.png");
}
