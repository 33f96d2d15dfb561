// The game closed through its window (the desktop's close, or a quit from the session):
// what it made on the device goes before the device does, so that nothing is left
// pointing into the released device for a later release to touch.
#include <gtest/gtest.h>

#include "app/application.h"
#include "game/play_field.h"
#include "game_fixture.h"
#include "platform/shell_open.h"
#include "world/game_state.h"

TEST_F(GameTest, ClosingTheWindowInPlayReleasesTheDevicesObjectsWithTheDevice)
{
    REQUIRE_LEVEL_SCENES();
    SetUrlOpenHook([](const char*) { return true; });  // the play page is not shown here
    StartGame(HarnessOptions{}, "ANNA");
    ASSERT_TRUE(WaitForForm("MainMenu"));
    ASSERT_TRUE(EnterLevel(1));
    ASSERT_NE(playField.shadowVertices, nullptr);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    RunHarnessFrames(3);
    EXPECT_TRUE(HarnessGameQuit());
    EXPECT_EQ(theApp.device, nullptr);
    EXPECT_EQ(playField.shadowVertices, nullptr);
    // The harness's own release after the game's: under the sanitizers this is where a
    // pointer into the released device would show.
    StopHarnessGame();
    SetUrlOpenHook(nullptr);
}
