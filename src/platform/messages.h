// Window messages: desktop events turned into the messages the game's window procedures
// handle, a queue with peek / get / dispatch, the quit message, and window classes that
// give windows their procedure, icon and cursor.
#pragma once

#include <cstdint>

#include "platform/window.h"

// Message ids. The numbers are the ones the game's window procedures were written for.
enum WindowMessageId : uint32_t {
    MsgDestroy = 2,       // the window is going away; sent, not posted
    MsgActivate = 6,      // wParam low word: 0 deactivated, 1 activated; high word: minimised
    MsgClose = 16,        // the close button
    MsgQuit = 18,         // ends the loop; wParam is the exit code
    MsgEndSession = 22,   // the desktop (or a signal) ends the program; the window is destroyed
    MsgSetCursor = 32,    // the pointer entered the window
    MsgNcHitTest = 132,   // which part of the window is under the pointer
    MsgKeyDown = 256,     // wParam: virtual-key code; lParam: repeat, scan code, bit 29 Alt, bit 30 repeat
    MsgSysKeyDown = 260,  // a key with Alt held, Alt itself (bit 29 set) or F10
};

// Results of MsgNcHitTest.
enum : intptr_t { HitNowhere = 0, HitClient = 1 };

// Virtual-key codes carried by the key messages: letters and digits are their upper-case
// characters ('A', '7').
enum VirtualKey : uint32_t {
    VkBack = 8, VkTab = 9, VkReturn = 13, VkShift = 16, VkControl = 17, VkMenu = 18,
    VkPause = 19, VkCapital = 20, VkEscape = 27, VkSpace = 32, VkPrior = 33, VkNext = 34,
    VkEnd = 35, VkHome = 36, VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40,
    VkSnapshot = 44, VkInsert = 45, VkDelete = 46,
    VkNumpad0 = 96, VkMultiply = 106, VkAdd = 107, VkSubtract = 109, VkDecimal = 110,
    VkDivide = 111, VkF1 = 112, VkF10 = 121, VkF12 = 123, VkNumLock = 144, VkScroll = 145,
    VkOemSemicolon = 186, VkOemPlus = 187, VkOemComma = 188, VkOemMinus = 189,
    VkOemPeriod = 190, VkOemSlash = 191, VkOemTilde = 192, VkOemOpenBracket = 219,
    VkOemBackslash = 220, VkOemCloseBracket = 221, VkOemQuote = 222,
};

struct WindowMessage {
    PlatformWindow* window;  // null for the quit message
    uint32_t id;
    uintptr_t wParam;
    intptr_t lParam;
};

using WindowProcedure = intptr_t (*)(PlatformWindow* window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

// A class names a procedure, an icon and a cursor (game paths; null for none). False
// when the name is taken, the class table is full or there is no video driver.
bool RegisterWindowClass(const char* name, WindowProcedure procedure, const char* iconPath,
                         const char* cursorPath);
bool UnregisterWindowClass(const char* name);
// A window of a registered class; null when the class is unknown or no window can be made.
PlatformWindow* CreateClassWindow(const char* className, const PlatformWindowDesc& desc);
// Sends MsgDestroy to the window's procedure, then destroys it.
void DestroyWindowWithMessage(PlatformWindow* window);

// True when a message is waiting (the quit message included); it stays queued.
bool PeekWindowMessage(WindowMessage* out);
// Takes the next message, waiting for one. Returns false for the quit message.
bool GetWindowMessage(WindowMessage* out);
// Hands the message to its window's procedure and returns the procedure's result.
intptr_t DispatchWindowMessage(const WindowMessage* message);
// Calls the window's procedure at once.
intptr_t SendWindowMessage(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam);
// Queues a message; false when the queue is full (the message is dropped).
bool PostWindowMessage(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam);
// The quit message is delivered once every message queued before it has been taken.
void PostQuit(int exitCode);
// What a window does with a message its procedure passes on: closing destroys the
// window, the hit test finds the client area, everything else is ignored.
intptr_t DefaultWindowProcedure(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam);
