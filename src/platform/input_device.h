// Keyboard and mouse devices in place of the system's polled input devices. The message
// loop hands every SDL event to PlatformInputEvent; the game's input code opens the two
// devices, acquires them and reads their immediate state once per frame.
//
// The keyboard state has 256 entries indexed by the classic PC key codes below (the
// make codes of scan-code set 1, with 0x80 added for the extended keys); bit 7 of an
// entry is set while the key is down. The mouse reports absolute axes: counts summed
// from every relative motion since the device was opened, unbounded. A key or button
// pressed and released again between two reads is reported down by the next read.
//
// Foreground rule: while the window has no input focus the devices are unacquired, reads
// fail and acquiring fails. After focus returns, a read still fails until the device is
// acquired again.
#pragma once

#include <cstdint>

union SDL_Event;
struct PlatformWindow;

// Results of the device calls.
constexpr int kInputOk = 0;
constexpr int kInputErrNotAcquired = -1;   // read on a device that is not acquired
constexpr int kInputErrNoForeground = -2;  // acquire while the window has no focus
constexpr int kInputErrNoDevice = -3;      // the device is not open (or cannot be)

enum InputDeviceKind { InputKeyboard = 0, InputMouse = 1 };

// The mouse state of one read: 20 bytes, like the game expects.
struct MouseDeviceState {
    int32_t x, y;        // absolute counts
    int32_t wheel;       // absolute, 120 per notch
    uint8_t buttons[8];  // bit 7 set while down: 0 left, 1 right, 2 middle, 3-4 side
};
static_assert(sizeof(MouseDeviceState) == 20);

void PlatformInputEvent(const SDL_Event* event);

// Opening fails only when input devices are made unavailable (a test seam below). The
// window is remembered; a new device starts unacquired.
int OpenInputDevice(InputDeviceKind kind, PlatformWindow* window);
void CloseInputDevice(InputDeviceKind kind);
int AcquireInputDevice(InputDeviceKind kind);
// Copies the 256-entry key state; fails (leaving keys untouched) unless acquired.
int ReadKeyboardDevice(uint8_t keys[256]);
// Copies the mouse state; fails (leaving state untouched) unless acquired.
int ReadMouseDevice(MouseDeviceState* state);

// The pointer in the window's coordinates (pixels from the top-left of its client area),
// as the last motion event or warp put it. Before either, where the system has it while
// it is over the window; false when it is not known at all.
bool GetCursorPosition(PlatformWindow* window, int* x, int* y);
// Moves the pointer to (x, y) of the window. A warp is no mouse movement: the mouse
// device's axes stay where they are, also when the desktop reports the jump as motion.
void WarpCursor(PlatformWindow* window, int x, int y);

// Relative mouse motion: the pointer is hidden and held inside the window, and the
// mouse moves on without stopping at the screen's edges (the motion events keep telling
// a position clamped to the window). Off again when the window loses focus; the game
// turns it on for play and off for the menus.
void SetRelativeMouse(PlatformWindow* window, bool on);
// Whether it was asked for and still holds.
bool IsRelativeMouse();

// Test seam: a machine without input devices (opening fails while false).
void SetInputDevicesAvailable(bool available);
// Back to the state at the start of the run: both devices closed and available, the
// window in front, nothing pressed, the mouse at 0.
void ResetInputDevices();
// Whether the window has input focus, as the focus events told.
bool PlatformWindowHasFocus();

// Key codes of the keyboard state.
enum : uint8_t {
    kKeyEscape = 0x01,
    kKey1 = 0x02, kKey2 = 0x03, kKey3 = 0x04, kKey4 = 0x05, kKey5 = 0x06,
    kKey6 = 0x07, kKey7 = 0x08, kKey8 = 0x09, kKey9 = 0x0A, kKey0 = 0x0B,
    kKeyMinus = 0x0C, kKeyEquals = 0x0D, kKeyBackspace = 0x0E, kKeyTab = 0x0F,
    kKeyQ = 0x10, kKeyW = 0x11, kKeyE = 0x12, kKeyR = 0x13, kKeyT = 0x14,
    kKeyY = 0x15, kKeyU = 0x16, kKeyI = 0x17, kKeyO = 0x18, kKeyP = 0x19,
    kKeyLeftBracket = 0x1A, kKeyRightBracket = 0x1B, kKeyEnter = 0x1C, kKeyLeftCtrl = 0x1D,
    kKeyA = 0x1E, kKeyS = 0x1F, kKeyD = 0x20, kKeyF = 0x21, kKeyG = 0x22,
    kKeyH = 0x23, kKeyJ = 0x24, kKeyK = 0x25, kKeyL = 0x26,
    kKeySemicolon = 0x27, kKeyApostrophe = 0x28, kKeyGrave = 0x29, kKeyLeftShift = 0x2A,
    kKeyBackslash = 0x2B,
    kKeyZ = 0x2C, kKeyX = 0x2D, kKeyC = 0x2E, kKeyV = 0x2F, kKeyB = 0x30,
    kKeyN = 0x31, kKeyM = 0x32,
    kKeyComma = 0x33, kKeyPeriod = 0x34, kKeySlash = 0x35, kKeyRightShift = 0x36,
    kKeyPadMultiply = 0x37, kKeyLeftAlt = 0x38, kKeySpace = 0x39, kKeyCapsLock = 0x3A,
    kKeyF1 = 0x3B, kKeyF2 = 0x3C, kKeyF3 = 0x3D, kKeyF4 = 0x3E, kKeyF5 = 0x3F,
    kKeyF6 = 0x40, kKeyF7 = 0x41, kKeyF8 = 0x42, kKeyF9 = 0x43, kKeyF10 = 0x44,
    kKeyNumLock = 0x45, kKeyScrollLock = 0x46,
    kKeyPad7 = 0x47, kKeyPad8 = 0x48, kKeyPad9 = 0x49, kKeyPadMinus = 0x4A,
    kKeyPad4 = 0x4B, kKeyPad5 = 0x4C, kKeyPad6 = 0x4D, kKeyPadPlus = 0x4E,
    kKeyPad1 = 0x4F, kKeyPad2 = 0x50, kKeyPad3 = 0x51, kKeyPad0 = 0x52, kKeyPadPeriod = 0x53,
    kKeyIsoBackslash = 0x56,  // the extra key beside left Shift on ISO keyboards
    kKeyF11 = 0x57, kKeyF12 = 0x58,
    kKeyF13 = 0x64, kKeyF14 = 0x65, kKeyF15 = 0x66,
    kKeyKana = 0x70, kKeyRo = 0x73, kKeyConvert = 0x79, kKeyNoConvert = 0x7B, kKeyYen = 0x7D,
    kKeyPadEquals = 0x8D, kKeyPrevTrack = 0x90, kKeyMediaStopJp = 0x95, kKeyNextTrack = 0x99,
    kKeyPadEnter = 0x9C, kKeyRightCtrl = 0x9D,
    kKeyMute = 0xA0, kKeyCalculator = 0xA1, kKeyPlayPause = 0xA2, kKeyMediaStop = 0xA4,
    kKeyVolumeDown = 0xAE, kKeyVolumeUp = 0xB0, kKeyWebHome = 0xB2, kKeyPadComma = 0xB3,
    kKeyPadDivide = 0xB5, kKeyPrintScreen = 0xB7, kKeyRightAlt = 0xB8, kKeyPause = 0xC5,
    kKeyHome = 0xC7, kKeyUp = 0xC8, kKeyPageUp = 0xC9, kKeyLeft = 0xCB, kKeyRight = 0xCD,
    kKeyEnd = 0xCF, kKeyDown = 0xD0, kKeyPageDown = 0xD1, kKeyInsert = 0xD2, kKeyDelete = 0xD3,
    kKeyLeftSuper = 0xDB, kKeyRightSuper = 0xDC, kKeyMenu = 0xDD, kKeyPower = 0xDE,
    kKeySleep = 0xDF, kKeyWebSearch = 0xE5, kKeyWebFavorites = 0xE6, kKeyWebRefresh = 0xE7,
    kKeyWebStop = 0xE8, kKeyWebForward = 0xE9, kKeyWebBack = 0xEA, kKeyMyComputer = 0xEB,
    kKeyMail = 0xEC, kKeyMediaSelect = 0xED,
};
