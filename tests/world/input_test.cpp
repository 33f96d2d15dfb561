// Polling, click and key tests with their repeat delays, and the foreground rule, driven
// by synthetic SDL events.
#include "world/input.h"

#include "platform/input_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/input_events.h"

#include <vector>

namespace {

// Creates the devices and runs the two polls that acquire keyboard and mouse.
void StartInput()
{
    ASSERT_EQ(CreateInputDevices(nullptr), 0);
    ASSERT_EQ(PollInput(0.0f), 0);
    ASSERT_EQ(PollInput(0.0f), 0);
}

// Frame times in steps of 1/64 s, exact in float.
float FrameTime(int frame)
{
    return 1.0f + frame / 64.0f;
}

// Each case leaves the record and the devices as the run started with them.
struct Input : ::testing::Test {
    void TearDown() override
    {
        ReleaseInputDevices();
        ResetInputDevices();
    }
};

}  // namespace

TEST_F(Input, HeldButtonRepeatsAfterItsDelayStartingAtThePollAfterThePress)
{
    StartInput();
    struct Case {
        uint8_t button;
        bool (*pressed)(float);
        float delay;
    } cases[] = {{SDL_BUTTON_LEFT, LeftButtonPressed, 0.4f},
                 {SDL_BUTTON_RIGHT, RightButtonPressed, 0.3f},
                 // Exactly 16 frames: the press 16 frames on is still blocked.
                 {SDL_BUTTON_LEFT, LeftButtonPressed, 0.25f}};
    int frame = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        ASSERT_EQ(PollInput(FrameTime(frame++)), 0);
        SendButton(c.button, true);
        std::vector<float> fired;
        int firstFrame = frame;
        for (int i = 0; i < 120; ++i) {
            ASSERT_EQ(PollInput(FrameTime(frame++)), 0);
            if (c.pressed(c.delay)) {
                fired.push_back(input.time);
                // Within the same poll the block has not started yet.
                EXPECT_TRUE(c.pressed(c.delay));
            }
        }
        ASSERT_GE(fired.size(), 4u);
        EXPECT_EQ(fired[0], FrameTime(firstFrame)) << "the first poll with the button down fires";
        for (size_t i = 1; i < fired.size(); ++i) {
            float gap = fired[i] - fired[i - 1];
            EXPECT_GT(gap, c.delay);
            EXPECT_LE(gap, c.delay + 1 / 64.0f);
        }
        SendButton(c.button, false);
        frame += 64;  // let the last block run out
        ASSERT_EQ(PollInput(FrameTime(frame++)), 0);
        EXPECT_FALSE(c.pressed(0));
    }
}

TEST_F(Input, DelayZeroNeverBlocksAndReleasedButtonsAreNotPressed)
{
    StartInput();
    SendButton(SDL_BUTTON_LEFT, true);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_EQ(PollInput(FrameTime(frame)), 0);
        EXPECT_TRUE(LeftButtonPressed(0));
        EXPECT_FALSE(RightButtonPressed(0));
    }
    // A zero-delay test after a blocking one in the same frame still sees the press:
    // the frame's click test and the ship's fire do not steal from each other.
    EXPECT_TRUE(LeftButtonPressed(0.4f));
    EXPECT_TRUE(LeftButtonPressed(0));
    ASSERT_EQ(PollInput(FrameTime(5)), 0);
    EXPECT_FALSE(LeftButtonPressed(0));
    // Releasing and pressing again does not lift the block early.
    SendButton(SDL_BUTTON_LEFT, false);
    ASSERT_EQ(PollInput(FrameTime(6)), 0);
    SendButton(SDL_BUTTON_LEFT, true);
    ASSERT_EQ(PollInput(FrameTime(7)), 0);
    EXPECT_FALSE(LeftButtonPressed(0));
}

TEST_F(Input, KeyBlockStartsAtOnce)
{
    StartInput();
    SendKey(SDL_SCANCODE_F7, true);
    ASSERT_EQ(PollInput(FrameTime(0)), 0);
    EXPECT_FALSE(KeyPressed(kKeyF8, 0));
    EXPECT_TRUE(KeyPressed(kKeyF7, 0.2f));
    EXPECT_FALSE(KeyPressed(kKeyF7, 0.2f));
    int frame = 1;
    while (!KeyPressed(kKeyF7, 0.2f) && frame < 100) ASSERT_EQ(PollInput(FrameTime(frame++)), 0);
    EXPECT_GT(input.time - FrameTime(0), 0.2f);
    EXPECT_LE(input.time - FrameTime(0), 0.2f + 1 / 64.0f);
    // A block of exactly 16 frames still holds on the 16th frame; the 17th comes through.
    SendKey(SDL_SCANCODE_F6, true);
    ASSERT_EQ(PollInput(FrameTime(frame)), 0);
    ASSERT_TRUE(KeyPressed(kKeyF6, 0.25f));
    int start = frame;
    while (!KeyPressed(kKeyF6, 0) && frame < start + 100) ASSERT_EQ(PollInput(FrameTime(++frame)), 0);
    EXPECT_EQ(frame - start, 17);
    EXPECT_FALSE(KeyPressed(300, 0)) << "codes beyond the table are never down";
}

TEST_F(Input, MovementIsScaledAndTheFirstReadAfterRefocusReportsNone)
{
    StartInput();
    input.sensitivity = 0.5f;
    ASSERT_EQ(PollInput(FrameTime(0)), 0);
    SendMotion(10, -4);
    ASSERT_EQ(PollInput(FrameTime(1)), 0);
    EXPECT_FLOAT_EQ(input.dx, 5.0f);
    EXPECT_FLOAT_EQ(input.dy, -2.0f);

    SendButton(SDL_BUTTON_LEFT, true);
    SendFocus(false);
    SendMotion(5000, 7000);
    float timeBefore = input.time;
    EXPECT_LT(PollInput(FrameTime(2)), 0);
    EXPECT_LT(PollInput(FrameTime(3)), 0);
    EXPECT_EQ(input.time, timeBefore) << "failed polls leave the time";
    EXPECT_FLOAT_EQ(input.dx, 5.0f) << "and the movement of the last good poll";

    SendFocus(true);
    SendMotion(3000, 3000);
    EXPECT_EQ(PollInput(FrameTime(4)), 0);  // re-acquires the keyboard
    EXPECT_EQ(input.time, timeBefore);
    EXPECT_EQ(PollInput(FrameTime(5)), 0);  // re-acquires the mouse
    EXPECT_EQ(input.time, timeBefore);
    EXPECT_EQ(PollInput(FrameTime(6)), 0);
    EXPECT_EQ(input.time, FrameTime(6));
    EXPECT_EQ(input.dx, 0.0f);
    EXPECT_EQ(input.dy, 0.0f);
    EXPECT_FALSE(LeftButtonPressed(0)) << "the button held when focus left was let go outside";
    SendMotion(-2, 6);
    ASSERT_EQ(PollInput(FrameTime(7)), 0);
    EXPECT_FLOAT_EQ(input.dx, -1.0f);
    EXPECT_FLOAT_EQ(input.dy, 3.0f);
}

TEST_F(Input, WithoutDevicesNothingIsPressedOrMoves)
{
    SetInputDevicesAvailable(false);
    EXPECT_LT(CreateInputDevices(nullptr), 0);
    SendButton(SDL_BUTTON_LEFT, true);
    SendKey(SDL_SCANCODE_SPACE, true);
    SendMotion(40, 40);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(PollInput(FrameTime(frame)), 0);
        EXPECT_FALSE(LeftButtonPressed(0));
        EXPECT_FALSE(KeyPressed(kKeySpace, 0));
        EXPECT_EQ(input.dx, 0.0f);
    }
}

TEST_F(Input, ReleasedDevicesReportNothing)
{
    StartInput();
    SendKey(SDL_SCANCODE_SPACE, true);
    ASSERT_EQ(PollInput(FrameTime(0)), 0);
    ASSERT_TRUE(KeyPressed(kKeySpace, 0));
    ReleaseInputDevices();
    ASSERT_EQ(PollInput(FrameTime(1)), 0);
    EXPECT_FALSE(KeyPressed(kKeySpace, 0));
}
