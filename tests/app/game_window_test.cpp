// The real game in a real window on an X server of its own: full screen and back through
// the options, and the mouse held by the window only while a level is played.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "game_fixture.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "world/game_state.h"

namespace {

struct GameWindowTest : GameTest {
    PrivateXServer server;
    void SetUp() override
    {
        REQUIRE_LEVEL_SCENES();
        if (!server.Running()) GTEST_SKIP() << "no X server (Xvfb) to start";
        HarnessOptions options;
        options.videoDriver = "x11";
        StartGame(options, "ANNA");
        ASSERT_TRUE(WaitForForm("MainMenu"));
    }
    std::string Saved(const char* attribute)
    {
        const std::string file = ReadTextFile(SettingsFile());
        const size_t profile = file.find("<Profile>ANNA");
        const size_t at = file.find(std::string(attribute) + "=\"", profile);
        if (profile == std::string::npos || at == std::string::npos) return "";
        const size_t from = at + std::string(attribute).size() + 2;
        return file.substr(from, file.find('"', from) - from);
    }
    // Options, the full-screen arrow, OK, and the frames the change takes.
    void ToggleFullscreenInOptions()
    {
        ASSERT_TRUE(HarnessClickFormButton("Options"));
        ASSERT_TRUE(WaitForForm("Options"));
        ASSERT_TRUE(HarnessClickFormButton("FSRight"));
        ASSERT_TRUE(HarnessClickFormButton("OK"));
        ASSERT_TRUE(WaitForForm("MainMenu"));
        RunHarnessFrames(10);
    }
};

}  // namespace

TEST_F(GameWindowTest, FullScreenAndBackThroughTheOptionsRecentresTheWindowAndSavesTheProfile)
{
    ASSERT_EQ(Saved("Fullscreen"), "false");
    // Somewhere else on the screen before going to full screen; a window comes back
    // centred.
    SetPlatformWindowPlacement(theApp.hwnd, 5, 7, 800, 600);
    RunHarnessFrames(2);
    ToggleFullscreenInOptions();
    EXPECT_TRUE(VideoSettings.Fullscreen);
    EXPECT_TRUE(IsPlatformWindowFullscreen(theApp.hwnd));
    EXPECT_EQ(theApp.resetFailures, 0);
    EXPECT_EQ(Saved("Fullscreen"), "true");
    int w = 0, h = 0;
    EXPECT_GT(CountColours(HarnessPicture(&w, &h)), 2000);
    EXPECT_EQ(w, 800);

    SavePicture("game_full_screen");
    ToggleFullscreenInOptions();
    EXPECT_FALSE(VideoSettings.Fullscreen);
    EXPECT_FALSE(IsPlatformWindowFullscreen(theApp.hwnd));
    EXPECT_EQ(Saved("Fullscreen"), "false");
    int screenW = 0, screenH = 0, x = 0, y = 0, wantX = 0, wantY = 0;
    ASSERT_TRUE(GetScreenSize(&screenW, &screenH));
    ComputeWindowPosition(screenW, screenH, 800, 600, &wantX, &wantY);
    RunHarnessFrames(5);
    GetPlatformWindowPosition(theApp.hwnd, &x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    GetPlatformWindowClientSize(theApp.hwnd, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_GT(CountColours(HarnessPicture(&w, &h)), 2000);
}

TEST_F(GameWindowTest, TheMouseIsHeldOnlyWhileALevelIsPlayed)
{
    EXPECT_FALSE(IsRelativeMouse());
    ASSERT_TRUE(EnterLevel(1));
    // A level begins paused: the pointer stays free until play goes on.
    EXPECT_TRUE(Paused);
    EXPECT_FALSE(IsRelativeMouse());
    HarnessClickAt(400, 330);
    HarnessFrame();
    ASSERT_FALSE(Paused);
    EXPECT_TRUE(IsRelativeMouse());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);

    HarnessPressKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitForForm("IngameMenu"));
    EXPECT_FALSE(IsRelativeMouse());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    ASSERT_TRUE(HarnessClickFormButton("Continue"));
    ASSERT_TRUE(RunHarnessUntil([] { return gameState == Playing && IsRelativeMouse(); }, 400));

    // Another window in front: the pointer is given back at once.
    HarnessFocus(false);
    HarnessFrame();
    EXPECT_FALSE(IsRelativeMouse());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_TRUE(Paused);
}
