// The frame's and the level flow's own arithmetic: the scene's light during a level
// change, the pause hints' pulse, the statistics' clock and time bonus.
#include <gtest/gtest.h>

#include <string>

#include "app/frame.h"
#include "app/level_flow.h"
#include "world/game_state.h"

TEST(SceneBrightness, DimsDuringALevelChangeAndComesBackAfterIt)
{
    transitionFlag = true;
    for (int i = 0; i < 10; ++i) StepSceneBrightness(0.05f);
    EXPECT_NEAR(sceneBrightnessPhase, 0.5f, 1e-4f);
    EXPECT_NEAR(sceneBrightness, 0.7f, 1e-4f);
    EXPECT_EQ(sceneBrightnessTarget, sceneBrightness);
    // At the bottom it rests at 0.4.
    for (int i = 0; i < 20; ++i) StepSceneBrightness(0.05f);
    EXPECT_EQ(sceneBrightnessPhase, 0.0f);
    EXPECT_EQ(sceneBrightness, 0.4f);

    // Play goes on: back up over two seconds of phase.
    transitionFlag = false;
    for (int i = 0; i < 20; ++i) StepSceneBrightness(0.05f);
    EXPECT_NEAR(sceneBrightnessPhase, 0.5f, 1e-4f);
    EXPECT_NEAR(sceneBrightness, 0.65f, 1e-4f);
    for (int i = 0; i < 30; ++i) StepSceneBrightness(0.05f);
    EXPECT_EQ(sceneBrightnessPhase, 1.0f);
    EXPECT_EQ(sceneBrightness, 1.0f);

    // At rest the value follows the target the trains set, at 0.3 a second.
    sceneBrightnessTarget = 0.5f;
    StepSceneBrightness(0.05f);
    EXPECT_NEAR(sceneBrightness, 0.985f, 1e-5f);
    StepSceneBrightness(0);
    EXPECT_NEAR(sceneBrightness, 0.985f, 1e-5f);
    ResetFrameState();
    transitionFlag = false;
}

TEST(PauseHints, PulseInAlphaOverTwoSecondsAndStayWhite)
{
    struct Case {
        uint32_t ticks, alpha;
    } cases[] = {{0, 102}, {2000, 102}, {667, 204}, {1333, 102}, {1999, 0}, {1900, 3}};
    for (const Case& c : cases) {
        const uint32_t colour = PauseHintColour(c.ticks + 3600000);
        EXPECT_EQ(colour & 0xFFFFFFu, 0xFFFFFFu) << c.ticks;
        EXPECT_NEAR(int(colour >> 24), int(c.alpha), 1) << c.ticks;
    }
}

TEST(Statistics, ClockAndTimeBonus)
{
    struct Case {
        int seconds;
        const char* clock;
    } clocks[] = {{0, "00:00"}, {95, "01:35"}, {120, "02:00"}, {599, "09:59"}, {5999, "99:59"}, {6000, "100:00"},
                  {-4, "00:00"}};
    char text[32];
    for (const Case& c : clocks) {
        FormatClock(c.seconds, text, sizeof text);
        EXPECT_EQ(std::string(text), c.clock) << c.seconds;
    }
    EXPECT_EQ(TimeBonusOf(120, 95), 2500);
    EXPECT_EQ(TimeBonusOf(120, 130), 0);
    EXPECT_EQ(TimeBonusOf(120, 120), 0);
    EXPECT_EQ(TimeBonusOf(0, 0), 0);
}
