// The keyboard and mouse devices built from SDL events, read like polled devices.
#include "platform/input_device.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "platform/messages.h"
#include "platform/window.h"
#include "support/input_events.h"

namespace {

void OpenAndAcquireBoth()
{
    ASSERT_EQ(OpenInputDevice(InputKeyboard, nullptr), kInputOk);
    ASSERT_EQ(OpenInputDevice(InputMouse, nullptr), kInputOk);
    ASSERT_EQ(AcquireInputDevice(InputKeyboard), kInputOk);
    ASSERT_EQ(AcquireInputDevice(InputMouse), kInputOk);
}

// Each case leaves the devices as the run started with them.
struct InputDevice : ::testing::Test {
    void TearDown() override { ResetInputDevices(); }
};

}  // namespace

TEST_F(InputDevice, ScancodesLandOnTheirKeyCodes)
{
    OpenAndAcquireBoth();
    struct Case {
        SDL_Scancode scancode;
        int key;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02},     {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},      {SDL_SCANCODE_P, 0x19},     {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},      {SDL_SCANCODE_Z, 0x2C},     {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F7, 0x41},     {SDL_SCANCODE_F9, 0x43},    {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_KP_0, 0x52},   {SDL_SCANCODE_F11, 0x57},   {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_PAUSE, 0xC5},  {SDL_SCANCODE_HOME, 0xC7},  {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_DOWN, 0xD0},  {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},   {SDL_SCANCODE_APPLICATION, 0xDD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        uint8_t keys[256];
        SendKey(c.scancode, true);
        ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(keys[k], k == c.key ? 0x80 : 0) << "entry " << k;
        SendKey(c.scancode, false);
        ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
        EXPECT_EQ(keys[c.key], 0);
    }
}

TEST_F(InputDevice, EveryKeyCodeHasAtMostTheAliasesOfOneKeyPosition)
{
    // Pressing every scancode in turn must never light two entries at once, and a key
    // reached by two scancodes must be one of the known shared positions.
    OpenAndAcquireBoth();
    int scancodesOfKey[256] = {};
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        uint8_t keys[256];
        SendKey(static_cast<SDL_Scancode>(s), true);
        ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
        int lit = 0;
        for (int k = 0; k < 256; ++k)
            if (keys[k]) {
                ++lit;
                ++scancodesOfKey[k];
            }
        ASSERT_LE(lit, 1) << SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        SendKey(static_cast<SDL_Scancode>(s), false);
    }
    EXPECT_EQ(scancodesOfKey[0], 0);
    int mapped = 0;
    for (int k = 0; k < 256; ++k) {
        if (scancodesOfKey[k]) ++mapped;
        if (k != kKeyBackslash && k != kKeyMute && k != kKeyPrintScreen) {
            EXPECT_LE(scancodesOfKey[k], 1) << "key " << k;
        }
    }
    // The standard 104-key layout alone has this many distinct keys.
    EXPECT_GE(mapped, 104);
}

TEST_F(InputDevice, MouseAxesAccumulateRelativeMotionWithoutBound)
{
    OpenAndAcquireBoth();
    for (int i = 0; i < 100; ++i) SendMotion(30000, -20000);
    SendButton(SDL_BUTTON_RIGHT, true);
    MouseDeviceState state{};
    ASSERT_EQ(ReadMouseDevice(&state), kInputOk);
    EXPECT_EQ(state.x, 3000000);
    EXPECT_EQ(state.y, -2000000);
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 0x80);
    SendButton(SDL_BUTTON_RIGHT, false);
    SendButton(SDL_BUTTON_LEFT, true);
    ASSERT_EQ(ReadMouseDevice(&state), kInputOk);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
}

TEST_F(InputDevice, ReadsFailWithoutFocusUntilReacquired)
{
    OpenAndAcquireBoth();
    SendKey(SDL_SCANCODE_P, true);
    uint8_t keys[256] = {};
    MouseDeviceState mouse{};
    ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
    ASSERT_EQ(keys[kKeyP], 0x80);

    SendFocus(false);
    EXPECT_FALSE(PlatformWindowHasFocus());
    keys[kKeyP] = 0x55;
    EXPECT_LT(ReadKeyboardDevice(keys), 0);
    EXPECT_EQ(keys[kKeyP], 0x55) << "a failed read leaves the caller's state alone";
    EXPECT_LT(ReadMouseDevice(&mouse), 0);
    EXPECT_EQ(AcquireInputDevice(InputKeyboard), kInputErrNoForeground);
    EXPECT_EQ(AcquireInputDevice(InputMouse), kInputErrNoForeground);

    SendFocus(true);
    EXPECT_EQ(ReadKeyboardDevice(keys), kInputErrNotAcquired);
    EXPECT_EQ(AcquireInputDevice(InputKeyboard), kInputOk);
    ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
    EXPECT_EQ(keys[kKeyP], 0) << "a key held when focus left has no key-up coming";
    EXPECT_EQ(ReadMouseDevice(&mouse), kInputErrNotAcquired);
    EXPECT_EQ(AcquireInputDevice(InputMouse), kInputOk);
    EXPECT_EQ(ReadMouseDevice(&mouse), kInputOk);
}

TEST_F(InputDevice, MissingOrClosedDevicesFail)
{
    uint8_t keys[256];
    MouseDeviceState mouse;
    EXPECT_EQ(ReadKeyboardDevice(keys), kInputErrNoDevice);
    EXPECT_EQ(AcquireInputDevice(InputMouse), kInputErrNoDevice);
    SetInputDevicesAvailable(false);
    EXPECT_EQ(OpenInputDevice(InputKeyboard, nullptr), kInputErrNoDevice);
    EXPECT_EQ(AcquireInputDevice(InputKeyboard), kInputErrNoDevice);
    SetInputDevicesAvailable(true);
    OpenAndAcquireBoth();
    CloseInputDevice(InputMouse);
    EXPECT_EQ(ReadMouseDevice(&mouse), kInputErrNoDevice);
    EXPECT_EQ(ReadKeyboardDevice(keys), kInputOk);
}

// Pause sends its press and release together, and a quick tap can fall between two
// frames: either still counts once.
TEST_F(InputDevice, PressReleasedBeforeTheReadIsReportedOnce)
{
    OpenAndAcquireBoth();
    uint8_t keys[256] = {};
    MouseDeviceState mouse{};
    SendKey(SDL_SCANCODE_PAUSE, true);
    SendKey(SDL_SCANCODE_PAUSE, false);
    SendButton(SDL_BUTTON_LEFT, true);
    SendButton(SDL_BUTTON_LEFT, false);
    ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
    ASSERT_EQ(ReadMouseDevice(&mouse), kInputOk);
    EXPECT_EQ(keys[kKeyPause], 0x80);
    EXPECT_EQ(mouse.buttons[0], 0x80);
    ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
    ASSERT_EQ(ReadMouseDevice(&mouse), kInputOk);
    EXPECT_EQ(keys[kKeyPause], 0) << "seen once, then up";
    EXPECT_EQ(mouse.buttons[0], 0);

    // Pressed again before the read: down, and it stays down while held.
    SendKey(SDL_SCANCODE_SPACE, true);
    SendKey(SDL_SCANCODE_SPACE, false);
    SendKey(SDL_SCANCODE_SPACE, true);
    for (int read = 0; read < 2; ++read) {
        ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
        EXPECT_EQ(keys[kKeySpace], 0x80) << "read " << read;
    }
    // A release after the press was read takes effect at once.
    SendKey(SDL_SCANCODE_SPACE, false);
    ASSERT_EQ(ReadKeyboardDevice(keys), kInputOk);
    EXPECT_EQ(keys[kKeySpace], 0);
}

TEST_F(InputDevice, MotionPlacesTheCursorAndAWarpMovesItWithoutMovingTheMouse)
{
    OpenAndAcquireBoth();
    MouseDeviceState before, after;
    ASSERT_EQ(ReadMouseDevice(&before), kInputOk);
    int x = -1, y = -1;
    SendMotionTo(200, 150, 7, -2);
    ASSERT_TRUE(GetCursorPosition(nullptr, &x, &y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 150);
    ASSERT_EQ(ReadMouseDevice(&after), kInputOk);
    EXPECT_EQ(after.x - before.x, 7);
    EXPECT_EQ(after.y - before.y, -2);

    // The warp is where the cursor is at once. The desktop then reports the jump as a
    // motion to the warp's target: that is not the player moving the mouse.
    WarpCursor(nullptr, 400, 300);
    ASSERT_TRUE(GetCursorPosition(nullptr, &x, &y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    SendMotionTo(400, 300, 200, 150);
    ASSERT_EQ(ReadMouseDevice(&before), kInputOk);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.y, after.y);
    // Only that one event: the same motion again is the player's.
    SendMotionTo(400, 300, 3, 4);
    ASSERT_EQ(ReadMouseDevice(&after), kInputOk);
    EXPECT_EQ(after.x - before.x, 3);
    EXPECT_EQ(after.y - before.y, 4);
    // Motion that reaches the devices before the warp's event still counts; the warp's
    // event after it still does not.
    WarpCursor(nullptr, 10, 20);
    SendMotionTo(12, 20, 2, 0);
    SendMotionTo(10, 20, -390, -280);
    ASSERT_EQ(ReadMouseDevice(&before), kInputOk);
    EXPECT_EQ(before.x - after.x, 2);
    EXPECT_EQ(before.y - after.y, 0);
    ASSERT_TRUE(GetCursorPosition(nullptr, &x, &y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

// The warp moves the desktop's own pointer, and what the desktop reports about it is no
// mouse movement. (On the offscreen driver: a shared X server would let other test
// programs move the same pointer meanwhile.)
TEST_F(InputDevice, AWarpMovesTheSystemPointerOverTheWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformWindowDesc desc{};
    desc.caption = "cursor";
    desc.width = 320;
    desc.height = 240;
    PlatformWindow* window = CreatePlatformWindow(desc);
    ASSERT_NE(window, nullptr);
    ShowPlatformWindow(window);
    ASSERT_EQ(OpenInputDevice(InputMouse, window), kInputOk);
    ASSERT_EQ(AcquireInputDevice(InputMouse), kInputOk);
    MouseDeviceState before, after;
    ASSERT_EQ(ReadMouseDevice(&before), kInputOk);

    // Into the window, then across it.
    for (auto [wx, wy] : {std::pair{160, 120}, std::pair{40, 30}, std::pair{300, 200}}) {
        SCOPED_TRACE(wx);
        WarpCursor(window, wx, wy);
        // The message loop hands the desktop's events for the warp to the devices.
        WindowMessage message;
        while (PeekWindowMessage(&message) && GetWindowMessage(&message)) DispatchWindowMessage(&message);
        int x = -1, y = -1;
        ASSERT_TRUE(GetCursorPosition(window, &x, &y));
        EXPECT_EQ(x, wx);
        EXPECT_EQ(y, wy);
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, wx);
        EXPECT_EQ(y, wy);
        ASSERT_EQ(ReadMouseDevice(&after), kInputOk);
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
    }
    CloseInputDevice(InputMouse);
    DestroyPlatformWindow(window);
}
