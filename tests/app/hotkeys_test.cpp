// The pause keys and the developer keys, driven by synthetic key events through the
// input devices.
#include "app/hotkeys.h"

#include "world/camera.h"
#include "world/game_state.h"
#include "world/input.h"
#include "app/level_flow.h"
#include "game/bonuses.h"
#include "game/ship.h"
#include "platform/input_device.h"
#include "ui/gui.h"
#include "ui/map_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/input_events.h"

namespace {

// Each test gets a fresh fixture, so time and camera start over, but the key state, Paused and the
// values the hotkeys change are globals that SetUp and TearDown must bring back between tests.
class HotkeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateInputDevices(nullptr), 0);
        ASSERT_EQ(PollInput(0), 0);
        ASSERT_EQ(PollInput(0), 0);
        gui.visible = false;
        Paused = false;
    }
    void TearDown() override
    {
        ReleaseInputDevices();
        ResetInputDevices();
        ResetFrameState();
        ResetLevelState();
        unlockedWaypoint = 0;
    }
    // One turn of the loop: the frame's poll, then the hotkeys.
    void Frame()
    {
        // A step of 1/64 is exact in binary, so time grows without rounding: 1, 1.015625, 1.03125.
        time += 1 / 64.0f;
        ASSERT_EQ(PollInput(time), 0);
        RunHotkeys(nullptr, &camera);
    }
    float time = 1;
    Camera camera;
};

}  // namespace

TEST_F(HotkeysTest, HoldingPKeepsPausingAndReleasingDoesNotUnpause)
{
    SendKey(SDL_SCANCODE_P, true);
    // The key-down is sent once, before the loop, so frames after the first can pause again only
    // because the key is still held.
    for (int i = 0; i < 5; ++i) {
        Paused = false;  // a click unpauses
        Frame();
        EXPECT_TRUE(Paused) << "frame " << i;
    }
    SendKey(SDL_SCANCODE_P, false);
    Frame();
    EXPECT_TRUE(Paused);
    // The release left the pause standing, so it is cleared by hand; a key still taken as held
    // would set it again in the next frame.
    Paused = false;
    Frame();
    EXPECT_FALSE(Paused);
}

TEST_F(HotkeysTest, PauseAndSpacePause)
{
    for (SDL_Scancode key : {SDL_SCANCODE_PAUSE, SDL_SCANCODE_SPACE}) {
        SCOPED_TRACE(SDL_GetScancodeName(key));
        Paused = false;
        SendKey(key, true);
        Frame();
        EXPECT_TRUE(Paused);
        SendKey(key, false);
        Paused = false;
        Frame();
        EXPECT_FALSE(Paused);
    }
}

TEST_F(HotkeysTest, DeveloperKeysNeedRightShift)
{
    // Each check reads globals and holds only for values that reset() does not leave, so it cannot
    // pass before its key has acted.
    struct Case {
        SDL_Scancode key;
        bool (*applied)();
    } cases[] = {
        {SDL_SCANCODE_F1, [] { return AimTimer == 15; }},
        {SDL_SCANCODE_F2, [] { return BombLoaded == 1 && CurrentBall == 13; }},
        {SDL_SCANCODE_F3, [] { return SlowTimer == 5; }},
        {SDL_SCANCODE_F4, [] { return StopTimer == 5 && StopSecond == 5; }},
        {SDL_SCANCODE_F5, [] { return CurrentBall == 666; }},
        {SDL_SCANCODE_F6, [] { return WhirlpoolShots == 3; }},
        {SDL_SCANCODE_F9, [] { return unlockedWaypoint == 60; }},
        {SDL_SCANCODE_F7, [] { return developerWinFlag; }},
    };
    // F2 and F5 both write CurrentBall (13 and 666), so without this one case's result could leak
    // into the next.
    auto reset = [] {
        AimTimer = SlowTimer = StopTimer = StopSecond = 0;
        BombLoaded = CurrentBall = 0;
        WhirlpoolShots = 0;
        unlockedWaypoint = 0;
        developerWinFlag = false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        reset();
        // The key stays down through all four frames below; only the Shift keys and the form
        // change, so each result is down to them.
        SendKey(c.key, true);
        Frame();
        EXPECT_FALSE(c.applied()) << "without right Shift";
        SendKey(SDL_SCANCODE_LSHIFT, true);
        Frame();
        EXPECT_FALSE(c.applied()) << "left Shift is not the developer's";
        SendKey(SDL_SCANCODE_LSHIFT, false);

        SendKey(SDL_SCANCODE_RSHIFT, true);
        gui.visible = true;
        Frame();
        EXPECT_FALSE(c.applied()) << "never while a form is shown";
        gui.visible = false;
        Frame();
        EXPECT_TRUE(c.applied());
        EXPECT_FALSE(Paused);
        // A right Shift still held would make the next case's first check fail.
        SendKey(SDL_SCANCODE_RSHIFT, false);
        SendKey(c.key, false);
    }
}

TEST_F(HotkeysTest, AVisibleFormStopsThePauseKeysAndTheViewUpdate)
{
    camera.eye = {0, 282, -520};
    camera.lookAt = {0, 0, 145};
    // Both keys stay down across the two frames, so hiding the form is enough to pause, with no
    // new key event.
    SendKey(SDL_SCANCODE_P, true);
    SendKey(SDL_SCANCODE_SPACE, true);
    gui.visible = true;
    Frame();
    EXPECT_FALSE(Paused);
    EXPECT_TRUE(MatIsIdentity(camera.view)) << "not even the view is updated";
    gui.visible = false;
    Frame();
    EXPECT_TRUE(Paused);
    Vec3 ahead = Vec3TransformCoord(camera.lookAt, camera.view);
    EXPECT_NEAR(ahead.x, 0, 1e-3);
    EXPECT_GT(ahead.z, 0);
}
