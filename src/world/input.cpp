/*
 * Polls the keyboard and mouse into one record and answers press tests from it. PollInput belongs
 * before the tests in a frame, since they read only the stored state and time. A test can also
 * write: it sets the block that holds back repeats, for buttons by way of the next poll, for keys
 * at once.
 */
#include "world/input.h"

#include "platform/input_device.h"

InputState input;  // for the whole run; opened once at start-up, emptied by ReleaseInputDevices

int CreateInputDevices(PlatformWindow* window)
{
    input.inputOpen = true;
    int result = OpenInputDevice(InputMouse, window);
    if (result < 0) return result;
    input.mouseOpen = true;
    input.mouseReady = 1;
    result = OpenInputDevice(InputKeyboard, window);
    if (result < 0) return result;
    input.keyboardOpen = true;
    input.keyboardReady = 1;
    input.window = window;
    return 0;
}

int PollInput(float time)
{
    if (input.keyboardReady) {
        if (ReadKeyboardDevice(input.keyDown) < 0) {
            int result = AcquireInputDevice(InputKeyboard);
            if (result < 0) return result;
            input.keyboardReady = 1;
            return 0;
        }
    }
    if (input.mouseReady) {
        MouseDeviceState mouse;
        if (ReadMouseDevice(&mouse) < 0) {
            // Whatever the mouse did while the device was lost is not movement.
            input.zeroNextMovement = 1;
            int result = AcquireInputDevice(InputMouse);
            if (result < 0) return result;
            input.mouseReady = 1;
            return 0;
        }
        // The axes are absolute, so movement is the difference from the last read; the first read
        // has nothing to compare with and is zeroed below.
        input.dx = static_cast<float>(mouse.x - input.lastX) * input.sensitivity;
        input.dy = static_cast<float>(mouse.y - input.lastY) * input.sensitivity;
        if (input.zeroNextMovement) {
            input.dx = input.dy = 0;
            input.zeroNextMovement = 0;
        }
        input.lastX = mouse.x;
        input.lastY = mouse.y;
        for (int i = 0; i < 2; ++i) input.buttonDown[i] = mouse.buttons[i] & 0x80;
    }
    for (int i = 0; i < 2; ++i) {
        if (input.pendingDelay[i] > 0.001f) {
            // input.time is still the time at which the press was tested: a press at 2.0 with
            // delay 0.4 blocks until 2.4. Storing the new time first would lengthen the block.
            input.nextAllowed[i] = input.time + input.pendingDelay[i];
            input.pendingDelay[i] = 0;
        }
    }
    input.time = time;
    return 0;
}

static bool ButtonPressed(int i, float delay)
{
    if (!(input.buttonDown[i] & 0x80) || !(input.time > input.nextAllowed[i]) || !input.mouseReady)
        return false;
    // Only noted here, so other callers still see the same press until the next poll.
    if (delay > 0.001f) input.pendingDelay[i] = delay;
    return true;
}

bool LeftButtonPressed(float delay)
{
    return ButtonPressed(0, delay);
}

bool RightButtonPressed(float delay)
{
    return ButtonPressed(1, delay);
}

bool KeyPressed(unsigned key, float delay)
{
    if (key > 255 || !input.keyboardReady || !(input.keyDown[key] & 0x80) ||
        !(input.time > input.keyNextAllowed[key]))
        return false;
    // Takes effect at once: even with delay 0, a second test of this key before the next poll
    // fails.
    input.keyNextAllowed[key] = input.time + delay;
    return true;
}

void ReleaseInputDevices()
{
    if (input.keyboardOpen) CloseInputDevice(InputKeyboard);
    if (input.mouseOpen) CloseInputDevice(InputMouse);
    input = InputState{};
}
