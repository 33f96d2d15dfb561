/*
 * Turns SDL events into window messages and delivers them to the windows' procedures. PumpEvents
 * hands each event first to the input devices and then to the Translate functions, which post to a
 * ring buffer; GetWindowMessage takes the oldest entry, and DispatchWindowMessage passes it
 * through SendWindowMessage to the procedure. Window classes are a separate table, read when a
 * window is made. The tables and flags are static and unlocked, so calls must come from one
 * thread.
 */
#include "platform/messages.h"

#include <strings.h>

#include <cstring>

#include "platform/input_device.h"
#include "platform/plain_text.h"
#include "platform/window_sdl.h"

// used marks a live slot; an unregistered one keeps its old text until it is filled again. An
// empty path means no icon or cursor.
struct WindowClassRecord {
    char name[64];
    WindowProcedure procedure;
    char iconPath[260];
    char cursorPath[260];
    bool used;
};

// For the whole run. A ninth class is refused.
static WindowClassRecord windowClasses[8];

// Posted messages, oldest first. Up to 256 wait; further ones are dropped (the desktop
// sends a handful per turn of the loop, which takes one per turn).
constexpr int kMessageQueueSize = 256;
static WindowMessage messageQueue[kMessageQueueSize];
static int queueHead = 0, queueCount = 0;
// The quit message waits behind the queue; set by PostQuit, cleared when delivered.
static bool quitPosted = false;
static int quitCode = 0;

static WindowClassRecord* FindClass(const char* name)
{
    for (WindowClassRecord& c : windowClasses)
        if (c.used && strcmp(c.name, name) == 0) return &c;
    return nullptr;
}

bool RegisterWindowClass(const char* name, WindowProcedure procedure, const char* iconPath,
                         const char* cursorPath)
{
    // A name that would not fit is refused rather than cut, as FindClass compares whole names and
    // would not find a shortened one.
    if (!name || strlen(name) >= sizeof windowClasses[0].name || FindClass(name)) return false;
    if (!EnsurePlatformVideo()) return false;
    for (WindowClassRecord& c : windowClasses) {
        if (c.used) continue;
        CopyText(c.name, sizeof c.name, name);
        c.procedure = procedure;
        CopyText(c.iconPath, sizeof c.iconPath, iconPath);
        CopyText(c.cursorPath, sizeof c.cursorPath, cursorPath);
        c.used = true;
        return true;
    }
    return false;
}

bool UnregisterWindowClass(const char* name)
{
    WindowClassRecord* c = name ? FindClass(name) : nullptr;
    if (!c) return false;
    // Windows already made from the class go on working: CreateClassWindow copied the procedure
    // into them.
    c->used = false;
    return true;
}

PlatformWindow* CreateClassWindow(const char* className, const PlatformWindowDesc& desc)
{
    WindowClassRecord* c = className ? FindClass(className) : nullptr;
    if (!c) return nullptr;
    PlatformWindow* window = CreatePlatformWindow(desc);
    if (!window) return nullptr;
    window->procedure = c->procedure;
    // Failing to set a picture does not stop the window: the icon's result is ignored, and the
    // cursor is applied only when setting it worked.
    if (c->iconPath[0]) SetPlatformWindowIcon(window, c->iconPath);
    if (c->cursorPath[0] && SetPlatformWindowCursor(window, c->cursorPath)) ApplyPlatformWindowCursor(window);
    return window;
}

void DestroyWindowWithMessage(PlatformWindow* window)
{
    if (!window) return;
    // Sent, because the procedure must run while the window still exists; a posted message would
    // come too late.
    SendWindowMessage(window, MsgDestroy, 0, 0);
    DestroyPlatformWindow(window);
}

intptr_t DefaultWindowProcedure(PlatformWindow* window, uint32_t id, uintptr_t, intptr_t)
{
    switch (id) {
    case MsgClose:
    case MsgEndSession:
        // The window is gone after this, so a procedure that passes these messages on must not
        // touch it afterwards.
        DestroyWindowWithMessage(window);
        return 0;
    case MsgNcHitTest:
        return HitClient;
    default:
        return 0;
    }
}

intptr_t SendWindowMessage(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    if (!window) return 0;
    // Cleared before the procedure runs, since that may destroy the window. From here on the close
    // button can post again, should the procedure keep the window open.
    if (id == MsgClose) window->closePosted = false;
    WindowProcedure procedure = window->procedure ? window->procedure : DefaultWindowProcedure;
    return procedure(window, id, wParam, lParam);
}

bool PostWindowMessage(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    if (queueCount == kMessageQueueSize) return false;
    // With queueHead 250 and 10 messages waiting, the new one goes to slot 260 % 256 = 4.
    int tail = (queueHead + queueCount) % kMessageQueueSize;
    messageQueue[tail] = WindowMessage{window, id, wParam, lParam};
    ++queueCount;
    return true;
}

void PostQuit(int exitCode)
{
    // Kept outside the queue, so a full queue cannot drop it. A second call before delivery only
    // replaces the code.
    quitPosted = true;
    quitCode = exitCode;
}

void ForgetWindowMessages(PlatformWindow* window)
{
    // Queued messages hold bare window pointers, which must not be dispatched once the window is
    // gone. The survivors close up towards queueHead in their old order; kept never runs ahead of
    // i, so no entry is overwritten before it is read.
    int kept = 0;
    for (int i = 0; i < queueCount; ++i) {
        const WindowMessage& m = messageQueue[(queueHead + i) % kMessageQueueSize];
        if (m.window != window) messageQueue[(queueHead + kept++) % kMessageQueueSize] = m;
    }
    queueCount = kept;
}

// Virtual-key code of an SDL key; 0 for keys the game has no code for.
static uint32_t VirtualKeyOf(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return uint32_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint32_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return VkF1 + uint32_t(key - SDLK_F1);
    // SDL places keypad 0 after 9, so it has its own case below; keypad 7 becomes 96 + 1 + 6 =
    // 103.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VkNumpad0 + 1 + uint32_t(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return VkBack;
    case SDLK_TAB: return VkTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return VkControl;
    case SDLK_LALT: case SDLK_RALT: return VkMenu;
    case SDLK_PAUSE: return VkPause;
    case SDLK_CAPSLOCK: return VkCapital;
    case SDLK_ESCAPE: return VkEscape;
    case SDLK_SPACE: return VkSpace;
    case SDLK_PAGEUP: return VkPrior;
    case SDLK_PAGEDOWN: return VkNext;
    case SDLK_END: return VkEnd;
    case SDLK_HOME: return VkHome;
    case SDLK_LEFT: return VkLeft;
    case SDLK_UP: return VkUp;
    case SDLK_RIGHT: return VkRight;
    case SDLK_DOWN: return VkDown;
    case SDLK_PRINTSCREEN: return VkSnapshot;
    case SDLK_INSERT: return VkInsert;
    case SDLK_DELETE: return VkDelete;
    case SDLK_KP_0: return VkNumpad0;
    case SDLK_KP_MULTIPLY: return VkMultiply;
    case SDLK_KP_PLUS: return VkAdd;
    case SDLK_KP_MINUS: return VkSubtract;
    case SDLK_KP_PERIOD: return VkDecimal;
    case SDLK_KP_DIVIDE: return VkDivide;
    case SDLK_NUMLOCKCLEAR: return VkNumLock;
    case SDLK_SCROLLLOCK: return VkScroll;
    case SDLK_SEMICOLON: return VkOemSemicolon;
    case SDLK_EQUALS: return VkOemPlus;
    case SDLK_COMMA: return VkOemComma;
    case SDLK_MINUS: return VkOemMinus;
    case SDLK_PERIOD: return VkOemPeriod;
    case SDLK_SLASH: return VkOemSlash;
    case SDLK_BACKQUOTE: return VkOemTilde;
    case SDLK_LEFTBRACKET: return VkOemOpenBracket;
    case SDLK_BACKSLASH: return VkOemBackslash;
    case SDLK_RIGHTBRACKET: return VkOemCloseBracket;
    case SDLK_QUOTE: return VkOemQuote;
    default: return 0;
    }
}

static void PostClose(PlatformWindow* window)
{
    // Repeated clicks add no second close while one waits. The flag is set only if the message was
    // queued, so a close dropped by a full queue can be tried again.
    if (window->closePosted) return;
    if (PostWindowMessage(window, MsgClose, 0, 0)) window->closePosted = true;
}

static void PostEndSession(PlatformWindow* window)
{
    if (window->closePosted) return;
    PostWindowMessage(window, MsgEndSession, 1, 0);
}

static void TranslateWindowEvent(const SDL_WindowEvent& e)
{
    PlatformWindow* window = PlatformWindowFromSdl(SDL_GetWindowFromID(e.windowID));
    if (!window) return;
    // Bit 16 is the lowest bit of the high word: focus gained while minimised gives wParam
    // 0x10001.
    uintptr_t minimised = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) ? 1u << 16 : 0;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PostWindowMessage(window, MsgActivate, 1 | minimised, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostWindowMessage(window, MsgActivate, 0 | minimised, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostClose(window);
        break;
    case SDL_WINDOWEVENT_ENTER:
        PostWindowMessage(window, MsgSetCursor, 0, HitClient);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->minimizeRequested = false;
        break;
    default:
        break;
    }
}

static void TranslateKeyEvent(const SDL_KeyboardEvent& e)
{
    PlatformWindow* window = PlatformWindowFromSdl(SDL_GetWindowFromID(e.windowID));
    uint32_t vk = VirtualKeyOf(e.keysym.sym);
    if (!window || vk == 0) return;
    const bool alt = vk == VkMenu || (e.keysym.mod & KMOD_ALT);
    // The low word is a repeat count of 1, and bits 16 to 23 hold the low byte of SDL's scan code:
    // the A key, scan code 4, gives 0x40001.
    intptr_t lParam = 1 | (intptr_t(e.keysym.scancode & 0xFF) << 16);
    if (alt) lParam |= intptr_t(1) << 29;
    if (e.repeat) lParam |= intptr_t(1) << 30;
    PostWindowMessage(window, alt || vk == VkF10 ? MsgSysKeyDown : MsgKeyDown, vk, lParam);
}

static void TranslateEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
        TranslateKeyEvent(e.key);
        break;
    case SDL_QUIT:
        // SDL also sends this after the last window's close button: then the close on its
        // way does the work. Otherwise the desktop or a signal ends the program, which is
        // not the player closing the game, so the play page is not opened.
        ForEachPlatformWindow(PostEndSession);
        break;
    default:
        break;
    }
}

static void TakeEvent(SDL_Event* event)
{
    PlatformInputEvent(event);
    TranslateEvent(*event);
}

// Moves every waiting desktop event into the queue (and to the input devices).
static void PumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) TakeEvent(&event);
}

bool PeekWindowMessage(WindowMessage* out)
{
    // Nothing is taken off below, not even the quit flag, so a loop must follow up with
    // GetWindowMessage or it sees the same message again.
    PumpEvents();
    if (queueCount > 0) {
        *out = messageQueue[queueHead];
        return true;
    }
    if (quitPosted) {
        *out = WindowMessage{nullptr, MsgQuit, uintptr_t(quitCode), 0};
        return true;
    }
    return false;
}

bool GetWindowMessage(WindowMessage* out)
{
    for (;;) {
        PumpEvents();
        if (queueCount > 0) {
            *out = messageQueue[queueHead];
            queueHead = (queueHead + 1) % kMessageQueueSize;
            --queueCount;
            return true;
        }
        if (quitPosted) {
            quitPosted = false;
            *out = WindowMessage{nullptr, MsgQuit, uintptr_t(quitCode), 0};
            return false;
        }
        SDL_Event event;
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            // The wait takes the event off SDL's queue, so it must go through TakeEvent here or be
            // lost. After ten milliseconds at most the queue and the quit flag are looked at
            // again.
            if (SDL_WaitEventTimeout(&event, 10)) TakeEvent(&event);
        } else {
            // Without video there is no event to wait on; sleeping keeps the loop from spinning.
            SDL_Delay(10);
        }
    }
}

intptr_t DispatchWindowMessage(const WindowMessage* message)
{
    if (!message || !message->window) return 0;
    return SendWindowMessage(message->window, message->id, message->wParam, message->lParam);
}
