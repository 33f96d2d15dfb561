/*
 * Turns SDL's stream of events into state that can be polled. PlatformInputEvent writes each key,
 * button, motion and wheel event into the one global `devices`, whether or not a device is open,
 * and the read functions copy that state out once the device has been opened and then acquired. A
 * read also has a side effect: it lets through the releases that were held back so that a short
 * tap could be seen. Losing focus drops both acquisitions, so the caller has to acquire again
 * after focus returns. The pointer position, warps and relative mode share the same global but
 * work without an open device.
 */
#include "platform/input_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/window_sdl.h"

namespace {

// One device's progress from closed to open to acquired. `acquired` becomes true only in
// AcquireInputDevice, which first checks `open`, and closing clears both together.
struct DeviceFlags {
    bool open = false;
    bool acquired = false;
};

// The state the devices report, built from SDL events. Lives for the whole run; the key
// state is cleared when focus is lost, since no key-up arrives for keys released outside.
struct InputDevices {
    // Checked only when a device is opened; one that is already open keeps working after this
    // turns false.
    bool available = true;
    bool focused = true;  // a new window starts in front; focus events update this
    PlatformWindow* window = nullptr;
    // Indexed by InputDeviceKind: 0 is the keyboard, 1 the mouse.
    DeviceFlags devices[2];
    // Entry 0 stays zero, because key code 0 means "no key" in the scancode lookup.
    uint8_t keys[256] = {};
    MouseDeviceState mouse = {};
    // A key or button pressed since the last read whose release has already come: it
    // reads as down once, then up. Some keys (Pause on most keyboards) send their press
    // and release together, and a quick tap can fall between two frames.
    bool keyUnread[256] = {};
    // Set only while the matching unread flag is set: a release is held back only for a press that
    // no read has seen.
    bool keyReleaseDue[256] = {};
    bool buttonUnread[8] = {};
    bool buttonReleaseDue[8] = {};
    // The pointer in window coordinates, once a motion event or a warp has told it.
    bool cursorKnown = false;
    int cursorX = 0, cursorY = 0;
    // A warp's own motion event, still to come: its jump is not mouse movement.
    bool warpPending = false;
    // The target of the last warp, meaningful only while warpPending is set.
    int warpX = 0, warpY = 0;
    bool relative = false;  // relative mouse motion asked for (the driver may lack it)
};

// Used by all functions below without a lock, so events and reads belong on the same thread.
InputDevices devices;

// Several scancodes may lead to one key code. They then share one state entry: with both backslash
// scancodes held, releasing either one marks kKeyBackslash as up.
struct ScancodeKey {
    SDL_Scancode scancode;
    uint8_t key;
};

// Every SDL scancode that has a place in the key-code table.
const ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, kKeyEscape},
    {SDL_SCANCODE_1, kKey1}, {SDL_SCANCODE_2, kKey2}, {SDL_SCANCODE_3, kKey3},
    {SDL_SCANCODE_4, kKey4}, {SDL_SCANCODE_5, kKey5}, {SDL_SCANCODE_6, kKey6},
    {SDL_SCANCODE_7, kKey7}, {SDL_SCANCODE_8, kKey8}, {SDL_SCANCODE_9, kKey9},
    {SDL_SCANCODE_0, kKey0},
    {SDL_SCANCODE_MINUS, kKeyMinus}, {SDL_SCANCODE_EQUALS, kKeyEquals},
    {SDL_SCANCODE_BACKSPACE, kKeyBackspace}, {SDL_SCANCODE_TAB, kKeyTab},
    {SDL_SCANCODE_Q, kKeyQ}, {SDL_SCANCODE_W, kKeyW}, {SDL_SCANCODE_E, kKeyE},
    {SDL_SCANCODE_R, kKeyR}, {SDL_SCANCODE_T, kKeyT}, {SDL_SCANCODE_Y, kKeyY},
    {SDL_SCANCODE_U, kKeyU}, {SDL_SCANCODE_I, kKeyI}, {SDL_SCANCODE_O, kKeyO},
    {SDL_SCANCODE_P, kKeyP},
    {SDL_SCANCODE_LEFTBRACKET, kKeyLeftBracket}, {SDL_SCANCODE_RIGHTBRACKET, kKeyRightBracket},
    {SDL_SCANCODE_RETURN, kKeyEnter}, {SDL_SCANCODE_LCTRL, kKeyLeftCtrl},
    {SDL_SCANCODE_A, kKeyA}, {SDL_SCANCODE_S, kKeyS}, {SDL_SCANCODE_D, kKeyD},
    {SDL_SCANCODE_F, kKeyF}, {SDL_SCANCODE_G, kKeyG}, {SDL_SCANCODE_H, kKeyH},
    {SDL_SCANCODE_J, kKeyJ}, {SDL_SCANCODE_K, kKeyK}, {SDL_SCANCODE_L, kKeyL},
    {SDL_SCANCODE_SEMICOLON, kKeySemicolon}, {SDL_SCANCODE_APOSTROPHE, kKeyApostrophe},
    {SDL_SCANCODE_GRAVE, kKeyGrave}, {SDL_SCANCODE_LSHIFT, kKeyLeftShift},
    {SDL_SCANCODE_BACKSLASH, kKeyBackslash},
    {SDL_SCANCODE_NONUSHASH, kKeyBackslash},  // the same key position on ISO keyboards
    {SDL_SCANCODE_Z, kKeyZ}, {SDL_SCANCODE_X, kKeyX}, {SDL_SCANCODE_C, kKeyC},
    {SDL_SCANCODE_V, kKeyV}, {SDL_SCANCODE_B, kKeyB}, {SDL_SCANCODE_N, kKeyN},
    {SDL_SCANCODE_M, kKeyM},
    {SDL_SCANCODE_COMMA, kKeyComma}, {SDL_SCANCODE_PERIOD, kKeyPeriod},
    {SDL_SCANCODE_SLASH, kKeySlash}, {SDL_SCANCODE_RSHIFT, kKeyRightShift},
    {SDL_SCANCODE_KP_MULTIPLY, kKeyPadMultiply}, {SDL_SCANCODE_LALT, kKeyLeftAlt},
    {SDL_SCANCODE_SPACE, kKeySpace}, {SDL_SCANCODE_CAPSLOCK, kKeyCapsLock},
    {SDL_SCANCODE_F1, kKeyF1}, {SDL_SCANCODE_F2, kKeyF2}, {SDL_SCANCODE_F3, kKeyF3},
    {SDL_SCANCODE_F4, kKeyF4}, {SDL_SCANCODE_F5, kKeyF5}, {SDL_SCANCODE_F6, kKeyF6},
    {SDL_SCANCODE_F7, kKeyF7}, {SDL_SCANCODE_F8, kKeyF8}, {SDL_SCANCODE_F9, kKeyF9},
    {SDL_SCANCODE_F10, kKeyF10},
    {SDL_SCANCODE_NUMLOCKCLEAR, kKeyNumLock}, {SDL_SCANCODE_SCROLLLOCK, kKeyScrollLock},
    {SDL_SCANCODE_KP_7, kKeyPad7}, {SDL_SCANCODE_KP_8, kKeyPad8}, {SDL_SCANCODE_KP_9, kKeyPad9},
    {SDL_SCANCODE_KP_MINUS, kKeyPadMinus},
    {SDL_SCANCODE_KP_4, kKeyPad4}, {SDL_SCANCODE_KP_5, kKeyPad5}, {SDL_SCANCODE_KP_6, kKeyPad6},
    {SDL_SCANCODE_KP_PLUS, kKeyPadPlus},
    {SDL_SCANCODE_KP_1, kKeyPad1}, {SDL_SCANCODE_KP_2, kKeyPad2}, {SDL_SCANCODE_KP_3, kKeyPad3},
    {SDL_SCANCODE_KP_0, kKeyPad0}, {SDL_SCANCODE_KP_PERIOD, kKeyPadPeriod},
    {SDL_SCANCODE_NONUSBACKSLASH, kKeyIsoBackslash},
    {SDL_SCANCODE_F11, kKeyF11}, {SDL_SCANCODE_F12, kKeyF12},
    {SDL_SCANCODE_F13, kKeyF13}, {SDL_SCANCODE_F14, kKeyF14}, {SDL_SCANCODE_F15, kKeyF15},
    {SDL_SCANCODE_INTERNATIONAL2, kKeyKana}, {SDL_SCANCODE_INTERNATIONAL1, kKeyRo},
    {SDL_SCANCODE_INTERNATIONAL4, kKeyConvert}, {SDL_SCANCODE_INTERNATIONAL5, kKeyNoConvert},
    {SDL_SCANCODE_INTERNATIONAL3, kKeyYen},
    {SDL_SCANCODE_KP_EQUALS, kKeyPadEquals},
    {SDL_SCANCODE_AUDIOPREV, kKeyPrevTrack}, {SDL_SCANCODE_STOP, kKeyMediaStopJp},
    {SDL_SCANCODE_AUDIONEXT, kKeyNextTrack},
    {SDL_SCANCODE_KP_ENTER, kKeyPadEnter}, {SDL_SCANCODE_RCTRL, kKeyRightCtrl},
    {SDL_SCANCODE_MUTE, kKeyMute}, {SDL_SCANCODE_AUDIOMUTE, kKeyMute},
    {SDL_SCANCODE_CALCULATOR, kKeyCalculator}, {SDL_SCANCODE_AUDIOPLAY, kKeyPlayPause},
    {SDL_SCANCODE_AUDIOSTOP, kKeyMediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, kKeyVolumeDown}, {SDL_SCANCODE_VOLUMEUP, kKeyVolumeUp},
    {SDL_SCANCODE_AC_HOME, kKeyWebHome}, {SDL_SCANCODE_KP_COMMA, kKeyPadComma},
    {SDL_SCANCODE_KP_DIVIDE, kKeyPadDivide},
    {SDL_SCANCODE_PRINTSCREEN, kKeyPrintScreen}, {SDL_SCANCODE_SYSREQ, kKeyPrintScreen},
    {SDL_SCANCODE_RALT, kKeyRightAlt}, {SDL_SCANCODE_PAUSE, kKeyPause},
    {SDL_SCANCODE_HOME, kKeyHome}, {SDL_SCANCODE_UP, kKeyUp}, {SDL_SCANCODE_PAGEUP, kKeyPageUp},
    {SDL_SCANCODE_LEFT, kKeyLeft}, {SDL_SCANCODE_RIGHT, kKeyRight}, {SDL_SCANCODE_END, kKeyEnd},
    {SDL_SCANCODE_DOWN, kKeyDown}, {SDL_SCANCODE_PAGEDOWN, kKeyPageDown},
    {SDL_SCANCODE_INSERT, kKeyInsert}, {SDL_SCANCODE_DELETE, kKeyDelete},
    {SDL_SCANCODE_LGUI, kKeyLeftSuper}, {SDL_SCANCODE_RGUI, kKeyRightSuper},
    {SDL_SCANCODE_APPLICATION, kKeyMenu}, {SDL_SCANCODE_POWER, kKeyPower},
    {SDL_SCANCODE_SLEEP, kKeySleep},
    {SDL_SCANCODE_AC_SEARCH, kKeyWebSearch}, {SDL_SCANCODE_AC_BOOKMARKS, kKeyWebFavorites},
    {SDL_SCANCODE_AC_REFRESH, kKeyWebRefresh}, {SDL_SCANCODE_AC_STOP, kKeyWebStop},
    {SDL_SCANCODE_AC_FORWARD, kKeyWebForward}, {SDL_SCANCODE_AC_BACK, kKeyWebBack},
    {SDL_SCANCODE_COMPUTER, kKeyMyComputer}, {SDL_SCANCODE_MAIL, kKeyMail},
    {SDL_SCANCODE_MEDIASELECT, kKeyMediaSelect},
};

// Scancode -> key code, 0 where the table has no key. Built on first use.
uint8_t keyOfScancode[SDL_NUM_SCANCODES];
bool keyTableBuilt = false;

// Fills the reverse table on the first call, then answers by plain indexing. A result of 0 tells
// the caller to ignore the key.
uint8_t KeyOfScancode(SDL_Scancode scancode)
{
    if (!keyTableBuilt) {
        // Slots not named in the list keep the zero that static storage starts with.
        for (const ScancodeKey& entry : kScancodeKeys) keyOfScancode[entry.scancode] = entry.key;
        keyTableBuilt = true;
    }
    // The scancode comes from the event, so its range is checked before it is used as an index.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return keyOfScancode[scancode];
}

// Maps an SDL button to its place in MouseDeviceState::buttons, which differs from SDL's own
// order, where middle comes before right. Other buttons give -1 and are dropped; entries 5 to 7
// are never set.
int MouseButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// Releases everything held and unacquires both devices, but leaves them open. The mouse axes and
// wheel keep their counts, so a caller that works with differences sees no jump when it reads
// again.
void LoseFocus()
{
    devices.focused = false;
    // The pointer must be free for whatever the player turns to.
    if (devices.relative && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    // Without this, a later SetRelativeMouse(true) would look like no change and return early.
    // Relative mode does not come back with focus; it has to be asked for again.
    devices.relative = false;
    devices.devices[InputKeyboard].acquired = false;
    devices.devices[InputMouse].acquired = false;
    std::memset(devices.keys, 0, sizeof devices.keys);
    std::memset(devices.mouse.buttons, 0, sizeof devices.mouse.buttons);
    std::memset(devices.keyUnread, 0, sizeof devices.keyUnread);
    std::memset(devices.keyReleaseDue, 0, sizeof devices.keyReleaseDue);
    std::memset(devices.buttonUnread, 0, sizeof devices.buttonUnread);
    std::memset(devices.buttonReleaseDue, 0, sizeof devices.buttonReleaseDue);
}

// Sets one entry of a state array from a press or release event.
void SetPressed(uint8_t* state, bool* unread, bool* releaseDue, bool down)
{
    // Example: down then up between two reads leaves the state at 0x80 with the release due; the
    // next read copies 0x80 and FinishRead sets it to 0, so the read after that sees the key up.
    // Down, up, down cancels the held release, and the key stays down after the read. SDL's
    // repeated key-down events mark the key unread again too, so a release following one also
    // waits for a read.
    if (down) {
        *state = 0x80;
        *unread = true;
        *releaseDue = false;
    } else if (*unread) {
        *releaseDue = true;
    } else {
        *state = 0;
    }
}

// After a read every press has been seen; releases held back for it take effect.
void FinishRead(uint8_t* state, bool* unread, bool* releaseDue, int count)
{
    // Must run after the state has been copied out; run earlier, it would erase the very taps that
    // were held for this read.
    for (int i = 0; i < count; ++i) {
        unread[i] = false;
        if (releaseDue[i]) {
            state[i] = 0;
            releaseDue[i] = false;
        }
    }
}

}  // namespace

// Updates state even while the devices are unacquired, so a key already held when the keyboard is
// acquired shows as down in the first read.
void PlatformInputEvent(const SDL_Event* event)
{
    if (!event) return;
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (uint8_t key = KeyOfScancode(event->key.keysym.scancode))
            SetPressed(&devices.keys[key], &devices.keyUnread[key], &devices.keyReleaseDue[key],
                       event->type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // The position is taken from every motion event, a warp's own included; only the axes
        // below leave that one out.
        devices.cursorKnown = true;
        devices.cursorX = event->motion.x;
        devices.cursorY = event->motion.y;
        // Example: with the pointer at (100, 100), a warp to (400, 300) brings an event at (400,
        // 300) with relative motion (300, 200), which must not reach the axes. An older motion
        // event still in the queue has a different position, so it counts as movement and the warp
        // stays pending.
        if (devices.warpPending && event->motion.x == devices.warpX && event->motion.y == devices.warpY) {
            devices.warpPending = false;
            break;
        }
        // Sums the relative motion rather than differences of position, since in relative mode the
        // position stops at the window's edge while the motion goes on.
        devices.mouse.x += event->motion.xrel;
        devices.mouse.y += event->motion.yrel;
        break;
    case SDL_MOUSEWHEEL:
        // Two notches one way add 240, one notch back takes off 120.
        devices.mouse.wheel += event->wheel.y * 120;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int index = MouseButtonIndex(event->button.button);
        if (index >= 0)
            SetPressed(&devices.mouse.buttons[index], &devices.buttonUnread[index],
                       &devices.buttonReleaseDue[index], event->type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_WINDOWEVENT:
        // Gaining focus only permits acquiring again; it does not acquire anything itself.
        if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
        else if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) devices.focused = true;
        break;
    default:
        break;
    }
}

// Opening a device that is already open drops its acquisition. The key state and mouse counts are
// not cleared, so a caller should take its first mouse read as the starting point. Both devices
// share one remembered window, the one from the latest call.
int OpenInputDevice(InputDeviceKind kind, PlatformWindow* window)
{
    if (!devices.available) return kInputErrNoDevice;
    devices.window = window;
    devices.devices[kind].open = true;
    devices.devices[kind].acquired = false;
    return kInputOk;
}

// Leaves the other device, the collected state and relative mode as they are. Closing a device
// that is not open changes nothing.
void CloseInputDevice(InputDeviceKind kind)
{
    devices.devices[kind] = DeviceFlags{};
}

// The open check comes first, so a closed device reports kInputErrNoDevice even without focus.
// Acquiring twice is harmless.
int AcquireInputDevice(InputDeviceKind kind)
{
    if (!devices.devices[kind].open) return kInputErrNoDevice;
    if (!devices.focused) return kInputErrNoForeground;
    devices.devices[kind].acquired = true;
    return kInputOk;
}

// Reading uses up held taps: a second read in the same frame may already show a tapped key as up,
// so one caller should read and share the result.
int ReadKeyboardDevice(uint8_t keys[256])
{
    if (!devices.devices[InputKeyboard].open) return kInputErrNoDevice;
    if (!devices.devices[InputKeyboard].acquired) return kInputErrNotAcquired;
    // The size is taken from the member array, because the parameter `keys` is really a pointer
    // and its sizeof would be the pointer's.
    std::memcpy(keys, devices.keys, sizeof devices.keys);
    FinishRead(devices.keys, devices.keyUnread, devices.keyReleaseDue, 256);
    return kInputOk;
}

// The axes and wheel are running totals that a read does not reset; the caller subtracts the
// previous read. With x at 10 and then 25, the mouse moved 15 counts.
int ReadMouseDevice(MouseDeviceState* state)
{
    if (!devices.devices[InputMouse].open) return kInputErrNoDevice;
    if (!devices.devices[InputMouse].acquired) return kInputErrNotAcquired;
    *state = devices.mouse;
    FinishRead(devices.mouse.buttons, devices.buttonUnread, devices.buttonReleaseDue, 8);
    return kInputOk;
}

bool GetCursorPosition(PlatformWindow* window, int* x, int* y)
{
    // SDL_GetMouseState reports coordinates relative to the window that has mouse focus, so its
    // answer counts only when that is this window. Once a position is known, SDL is not asked
    // again.
    if (!devices.cursorKnown && window && SDL_WasInit(SDL_INIT_VIDEO) &&
        SDL_GetMouseFocus() == PlatformWindowSdl(window)) {
        SDL_GetMouseState(&devices.cursorX, &devices.cursorY);
        devices.cursorKnown = true;
    }
    if (!devices.cursorKnown) return false;
    *x = devices.cursorX;
    *y = devices.cursorY;
    return true;
}

// Records the target at once, so GetCursorPosition gives the new place before the warp's motion
// event has come through the message loop. This holds even when there is no window to warp in.
void WarpCursor(PlatformWindow* window, int x, int y)
{
    devices.cursorKnown = true;
    devices.cursorX = x;
    devices.cursorY = y;
    devices.warpPending = true;
    devices.warpX = x;
    devices.warpY = y;
    if (window && SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseInWindow(PlatformWindowSdl(window), x, y);
}

void SetRelativeMouse(PlatformWindow* window, bool on)
{
    if (on == devices.relative) return;
    // A refused request leaves the flag false, so a caller that repeats it gets through once the
    // window has focus. Turning the mode off needs neither window nor focus.
    if (on && (!window || !devices.focused)) return;
    // A driver without relative motion (offscreen) keeps the plain pointer; asked once.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    // Set whatever SDL answered; otherwise a driver that lacks the mode would be asked on each
    // call.
    devices.relative = on;
}

bool IsRelativeMouse()
{
    return devices.relative;
}

void SetInputDevicesAvailable(bool available)
{
    devices.available = available;
}

// The scancode table lies outside the struct and stays built.
void ResetInputDevices()
{
    // SDL's mode has to be switched off while the flag still tells that it was on; the assignment
    // below forgets it.
    if (devices.relative && SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
    devices = InputDevices{};
}

bool PlatformWindowHasFocus()
{
    return devices.focused;
}
