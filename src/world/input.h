// The mouse and keyboard, polled once per frame, with click and key tests that can block
// repeats for a while (the ship fires at most every 0.4 s while the button is held).
#pragma once

#include <cstdint>

struct PlatformWindow;

struct InputState {
    float time = 0;              // seconds: the time given to the last completed poll
    float dx = 0, dy = 0;        // mouse movement of the last poll, times the sensitivity
    float sensitivity = 1;       // start-up sets 0.83
    PlatformWindow* window = nullptr;
    bool inputOpen = false;      // the devices were created
    bool mouseOpen = false;
    bool keyboardOpen = false;
    uint8_t mouseReady = 0;      // the mouse is set up (acquired or to be re-acquired)
    uint8_t keyboardReady = 0;
    uint8_t zeroNextMovement = 1;  // the next successful mouse read reports no movement
    int32_t lastX = 0, lastY = 0;  // absolute axes of the last read
    uint8_t buttonDown[2] = {};    // 0 left, 1 right; bit 7 set while down
    float pendingDelay[2] = {};    // repeat delay asked for, applied at the next poll
    float nextAllowed[2] = {};     // seconds: a button counts only when time is later
    uint8_t keyDown[256] = {};     // bit 7 set while down, indexed by key code
    float keyNextAllowed[256] = {};
};

extern InputState input;  // lives for the whole run

// Opens the keyboard and mouse for the window; they are acquired by the first polls.
// Returns 0 or the negative error of the first step that failed.
int CreateInputDevices(PlatformWindow* window);
// Reads the devices once per frame; time in seconds. A read that fails re-acquires its
// device and returns at once, leaving time, movement and buttons as they were.
int PollInput(float time);
// Click tests: true while the button is down and not blocked. A delay above 0.001 s
// blocks further presses from the next poll on for that long; 0 tests without blocking.
bool LeftButtonPressed(float delay);
bool RightButtonPressed(float delay);
// The same for a key code of platform/input_device.h.
bool KeyPressed(unsigned key, float delay);
// Closes the devices and empties the record: times, movement, buttons and keys as at the
// start of the run.
void ReleaseInputDevices();
