/*
 * Opens the game window and turns its message loop: each turn handles one waiting message, or runs
 * a frame when none waits and the window is active. Messages return through ForwardWindowMessage
 * to the object in messageTarget, so CDemoApp's WindowProc sees them before the base class does.
 * Run is Open, then RunTurn until it reports Quit, then Close. Destroying the window calls
 * Shutdown, which in the game releases the game's objects, the audio and the device in that order,
 * and then posts the quit that ends the loop.
 */
#include "app/application.h"

#include <algorithm>
#include <cstdio>

#include "world/game_state.h"
#include "app/frame.h"
#include "app/game_init.h"
#include "app/hotkeys.h"
#include "audio/audio_device.h"
#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/messages.h"
#include "platform/shell_open.h"
#include "platform/system.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/menu_commands.h"

CDemoApp theApp;
bool startupErrorFlag = false;  // set once by a failed installation check, never cleared
const char WindowIconPath[] = "Data\\icon.png";
const char WindowCursorPath[] = "Data\\cursor.png";

static const char WindowClassName[] = "Quillcore";
// The object whose WindowProc receives the window's messages: the one constructed last
// that still exists.
static CApplication* messageTarget = nullptr;

// The initialiser reads the old target before the body replaces it, so objects made one inside
// another's lifetime form a chain back to the first.
CApplication::CApplication() : previousTarget(messageTarget)
{
    messageTarget = this;
}

CApplication::~CApplication()
{
    // Messages must never reach an object that is gone.
    if (messageTarget == this) messageTarget = previousTarget;
}

intptr_t ForwardWindowMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return messageTarget ? messageTarget->WindowProc(window, message, wParam, lParam)
                         : DefaultWindowProcedure(window, message, wParam, lParam);
}

// For an 800x600 window, a 1920x1080 screen gives x = 960 - 400 = 560, cut to 400, and y = 540 -
// 300 = 240. A 640x480 screen gives -80 and -60, both raised to 0.
void ComputeWindowPosition(int screenWidth, int screenHeight, int width, int height, int* x, int* y)
{
    *x = std::clamp(screenWidth / 2 - width / 2, 0, 400);
    *y = std::clamp(screenHeight / 2 - height / 2, 0, 300);
}

int CApplication::Open(AppInstance runInstance)
{
    instance = runInstance;
    if (!RegisterWindowClass(WindowClassName, ForwardWindowMessage, WindowIconPath, WindowCursorPath)) {
        fprintf(stderr, "Abyssara: cannot open the game window: %s\n", PlatformWindowError());
        return 1;
    }
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    PlatformWindowDesc desc{};
    desc.caption = "Abyssara";
    ComputeWindowPosition(screenWidth, screenHeight, width, height, &desc.x, &desc.y);
    desc.width = width;
    desc.height = height;
    hwnd = CreateClassWindow(WindowClassName, desc);
    if (!hwnd) {
        fprintf(stderr, "Abyssara: cannot open the game window: %s\n", PlatformWindowError());
        UnregisterWindowClass(WindowClassName);
        return 1;
    }
    // Init runs with hwnd already set, and the window is shown only after Init has succeeded.
    if (Init() < 0) return 1;
    ShowPlatformWindow(hwnd);
    return 0;
}

LoopTurn CApplication::RunTurn()
{
    WindowMessage message;
    // Peeking only tells whether a message waits; GetWindowMessage takes it, and a false result
    // there is the quit. Frames wait until the queue is empty.
    if (PeekWindowMessage(&message)) {
        if (!GetWindowMessage(&message)) return LoopTurn::Quit;
        DispatchWindowMessage(&message);
        return LoopTurn::Message;
    }
    if (!active) {
        PlatformSleep(1);
        return LoopTurn::Idle;
    }
    // After a failed reset the hotkeys and the view are left alone, but Frame still runs, because
    // that is where the next reset is tried.
    if (resetFailures == 0) {
        ProcessHotkeys();
        UpdateView(device, &camera);
    }
    Frame();
    // The loop does not stop here but on a later turn, when the posted quit is taken from the
    // queue.
    if (resetFailures > 4) PostQuit(2);
    return LoopTurn::Frame;
}

void CApplication::Close()
{
    UnregisterWindowClass(WindowClassName);
}

int CApplication::Run(AppInstance runInstance)
{
    const int opened = Open(runInstance);
    if (opened != 0) return opened;
    while (RunTurn() != LoopTurn::Quit) {
    }
    Close();
    return 0;
}

intptr_t CApplication::WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == MsgDestroy) {
        Shutdown();
        PostQuit(0);
        if (window == hwnd) hwnd = nullptr;  // the platform frees it once this returns
        return 0;
    }
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

int32_t CApplication::Init()
{
    return 0;
}

void CApplication::ProcessHotkeys() {}

int32_t CApplication::Frame()
{
    return 0;
}

void CApplication::Shutdown()
{
    // The device is released while its window still exists: it draws into the window.
    if (device) {
        GfxReleaseDevice(device);
        // Cleared so that a second Shutdown does not release the device twice.
        device = nullptr;
    }
}

intptr_t CDemoApp::WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case MsgActivate:
        // Only a wParam with a zero upper half counts: 1 activates, 0 pauses and minimises,
        // 0x10000 changes nothing. Activation does not clear Paused, so the game comes back still
        // paused.
        if (!startupErrorFlag && (wParam >> 16) == 0) {
            if (wParam != 0) {
                active = true;
            } else {
                Paused = true;
                active = false;
                MinimizePlatformWindow(window);
            }
        }
        break;
    case MsgClose:
        // Breaks instead of returning, so the close still goes on to the default procedure.
        if (GameFileExists("play.url")) OpenUrlShortcut("play.url");
        break;
    case MsgSetCursor:
        ApplyPlatformWindowCursor(window);
        return 1;
    case MsgNcHitTest:
        if (VideoSettings.Fullscreen) return HitNowhere;
        break;
    case MsgKeyDown:
        HandleMenuKey(int(wParam));
        break;
    case MsgSysKeyDown:
        // Alt alone must not reach the desktop's window menu.
        if (((lParam >> 29) & 1) && wParam == VkMenu) return 0;
        break;
    default:
        break;
    }
    return CApplication::WindowProc(window, message, wParam, lParam);
}

int32_t CDemoApp::Init()
{
    return InitGame(this);
}

void CDemoApp::ProcessHotkeys()
{
    RunHotkeys(device, &camera);
}

int32_t CDemoApp::Frame()
{
    return RunFrame(this);
}

void CDemoApp::Shutdown()
{
    // Everything the game made on the device goes first: the device's release would
    // leave those objects pointing into it.
    ReleaseGame(this);
    ShutdownAudio();
    CApplication::Shutdown();
}
