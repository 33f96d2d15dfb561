// The frame of the real game: its time step, the music under the bonuses, the pause, the
// device's loss and resets, and the warning for a changed working folder.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/frame.h"
#include "app/level_flow.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game_fixture.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "profile/settings.h"
#include "support/fake_clock.h"
#include "world/game_state.h"

namespace {

struct GameFrameTest : GameTest {
    void SetUp() override
    {
        REQUIRE_LEVEL_SCENES();
        HarnessOptions options;
        StartGame(options, "ANNA");
        ASSERT_TRUE(WaitForForm("MainMenu"));
        ASSERT_TRUE(EnterLevel(1));
    }
    // A click on the middle of the field, held for the frames.
    void ClickField(int holdFrames) { HarnessClickAt(400, 330, holdFrames); }
};

bool ShotInFlight()
{
    return playField.shots.next != nullptr;
}

}  // namespace

TEST_F(GameFrameTest, AStallMovesTheGameByATwentiethOfASecondAtMost)
{
    ClickField(1);
    ASSERT_FALSE(Paused);
    RunHarnessFrames(3);
    EXPECT_FLOAT_EQ(frameStep, 0.02f);
    const float before = levelTimeAccumulator;
    HarnessClock()->Advance(2000);
    HarnessFrame();
    EXPECT_FLOAT_EQ(frameStep, MaxFrameStep);
    EXPECT_NEAR(levelTimeAccumulator - before, MaxFrameStep, 1e-5f);
    // The next frame counts from the stalled one, not from before the stall.
    HarnessFrame();
    EXPECT_FLOAT_EQ(frameStep, 0.02f);
}

TEST_F(GameFrameTest, AClickWhilePausedUnpausesWithoutFiring)
{
    ASSERT_TRUE(Paused);
    const int held = CurrentBall;
    // A slow click: fifteen frames, 0.3 s, with the button down.
    ClickField(15);
    EXPECT_FALSE(Paused);
    EXPECT_FALSE(ShotInFlight());
    EXPECT_EQ(CurrentBall, held);
    // The next click is a shot.
    RunHarnessFrames(25);
    ClickField(2);
    EXPECT_TRUE(ShotInFlight());
    // Space pauses again, and the countdown of a level's start no longer unpauses.
    HarnessPressKey(SDL_SCANCODE_SPACE);
    EXPECT_TRUE(Paused);
    SetHarnessFrameMs(50);
    RunHarnessFrames(180);
    EXPECT_TRUE(Paused);
}

TEST_F(GameFrameTest, TheGameMusicBendsUnderASlowDownAndFallsSilentUnderAStop)
{
    struct Case {
        float slow, pitch;
    } cases[] = {{0, 1}, {-2, 1}, {2.25f, 0.75f}, {4.49f, 0.5011f}, {4.5f, 0}, {4.75f, 0.25f}, {5, 0.5f}};
    for (const Case& c : cases) EXPECT_NEAR(GameMusicPitch(c.slow), c.pitch, 1e-3f) << c.slow;

    ClickField(1);
    ASSERT_NE(gameMusic.source, 0u);
    SetHarnessFrameMs(50);
    SlowTimer = 5;
    bool sawFall = false, sawRise = false;
    float previous = 1;
    for (int frame = 0; frame < 300 && SlowTimer > 0.01f; ++frame) {
        const float timer = SlowTimer;
        HarnessFrame();
        float pitch = -1;
        alGetSourcef(gameMusic.source, AL_PITCH, &pitch);
        ASSERT_NEAR(pitch, GameMusicPitch(timer), 1e-4f) << timer;
        ASSERT_GE(pitch, 0.0f);
        if (timer > 4.5f && pitch < previous) sawFall = true;
        if (timer < 4.5f && pitch > previous) sawRise = true;
        previous = pitch;
    }
    EXPECT_TRUE(sawFall);
    EXPECT_TRUE(sawRise);
    EXPECT_LE(SlowTimer, 0.01f);

    auto gain = [] {
        float g = -1;
        alGetSourcef(gameMusic.source, AL_GAIN, &g);
        return g;
    };
    StopTimer = 3;
    HarnessFrame();
    EXPECT_EQ(gain(), 0.0f);
    StopTimer = 0;
    HarnessFrame();
    EXPECT_FLOAT_EQ(gain(), float(MusicVol) * 0.2f / 100);
    EXPECT_TRUE(IsSoundPlaying(&gameMusic));
}

TEST_F(GameFrameTest, ALostDeviceAndAHundredResetsLeaveADrawableDeviceAndNothingLeaked)
{
    ClickField(1);
    RunHarnessFrames(20);
    ClickField(2);  // a shot with its trail
    GfxDevice* device = theApp.device;
    const int deviceObjects = GfxCountResetSensitiveObjects(device);
    ASSERT_GT(deviceObjects, 0);

    // Lost: the frames wait and the game stands still.
    const float clock = levelTimeAccumulator;
    const uint64_t slept = HarnessClock()->sleptMs;
    GfxForceDeviceState(device, GFX_DEVICE_LOST);
    RunHarnessFrames(3);
    EXPECT_EQ(levelTimeAccumulator, clock);
    EXPECT_EQ(HarnessClock()->sleptMs - slept, 900u);

    // Back but not reset, and the first reset fails: everything the reset needs gone is
    // gone while the device waits.
    GfxForceDeviceState(device, GFX_DEVICE_NOT_RESET);
    GfxForceResetFailures(device, 1);
    HarnessFrame();
    EXPECT_EQ(theApp.resetFailures, 1);
    EXPECT_TRUE(deviceObjectsReleased);
    EXPECT_EQ(GfxCountResetSensitiveObjects(device), 0);
    HarnessFrame();
    EXPECT_EQ(theApp.resetFailures, 0);
    EXPECT_FALSE(deviceObjectsReleased);
    EXPECT_EQ(GfxCountResetSensitiveObjects(device), deviceObjects);
    // The reset saved the profile.
    EXPECT_NE(ReadTextFile(SettingsFile()).find("ANNA"), std::string::npos);

    for (int i = 0; i < 100; ++i) {
        GfxForceDeviceState(device, GFX_DEVICE_NOT_RESET);
        ASSERT_TRUE(HarnessFrame());
        ASSERT_EQ(theApp.resetFailures, 0) << i;
        ASSERT_EQ(GfxCountResetSensitiveObjects(device), deviceObjects) << i;
    }
    EXPECT_EQ(gameState, Playing);
    RunHarnessFrames(5);
    int w = 0, h = 0;
    std::vector<uint32_t> picture = HarnessPicture(&w, &h);
    SavePicture("game_after_resets");
    EXPECT_EQ(w, 800);
    EXPECT_GT(CountColours(picture), 2000);
    EXPECT_EQ(GfxCountResetSensitiveObjects(device), deviceObjects);
}

namespace {

std::vector<std::pair<uint32_t, uint32_t>> beeps;

// The energy of one frequency in a run of stereo samples (Goertzel), on the left channel.
double ToneLevel(const std::vector<int16_t>& stereo, double frequency, int rate)
{
    const double w = 2 * M_PI * frequency / rate;
    double s1 = 0, s2 = 0;
    const size_t n = stereo.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const double s = stereo[2 * i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / double(n ? n : 1);
}

}  // namespace

TEST_F(GameFrameTest, AChangedWorkingFolderSoundsATonePerChange)
{
    TakeHarnessAudio();
    RunHarnessFrames(25);
    const double quiet = ToneLevel(TakeHarnessAudio(), 1000, 22050);

    // The game's own beep: a 1000 Hz tone through its sound device, without a wait.
    char folder[4096];
    ASSERT_TRUE(getcwd(folder, sizeof folder));
    TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.path.c_str()), 0);
    const uint64_t slept = HarnessClock()->sleptMs;
    HarnessFrame();
    EXPECT_EQ(HarnessClock()->sleptMs, slept);
    RunHarnessFrames(24);
    const double beeping = ToneLevel(TakeHarnessAudio(), 1000, 22050);
    EXPECT_GT(beeping, 20 * quiet + 50) << quiet;

    // Once per change: caught here from the second change on.
    SetBeepHook([](uint32_t frequency, uint32_t milliseconds) { beeps.push_back({frequency, milliseconds}); });
    RunHarnessFrames(3);
    EXPECT_TRUE(beeps.empty());
    ASSERT_EQ(chdir(folder), 0);
    RunHarnessFrames(3);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0], std::make_pair(1000u, 1000u));
    beeps.clear();
}
