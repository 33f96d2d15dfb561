// The application object: the window, the drawing device and the camera, and the busy
// message loop that runs one frame whenever no message waits and the window is active.
// CApplication is the game-independent base; CDemoApp is the game; theApp the one object.
#pragma once

#include <cstdint>

#include "world/camera.h"

struct GfxDevice;
struct PlatformWindow;

// Opaque handle of the running program, passed to Run and kept with the window class.
using AppInstance = void*;

// What one turn of the message loop did.
enum class LoopTurn { Quit, Message, Frame, Idle };

// The failure result of the application's operations.
constexpr int32_t AppFail = int32_t(0x80004005u);

class CApplication {
public:
    CApplication();
    virtual ~CApplication();

    // Window class, window, Init, message loop. 1 when the window or Init fails, else 0.
    virtual int Run(AppInstance instance);
    // Run in three parts, for a caller that turns the loop itself: Open makes the window
    // class and the window and runs Init (0, or 1 as Run); RunTurn is one turn of the
    // loop (one message, or one frame while active, or a short rest while inactive);
    // Close gives the window class back.
    int Open(AppInstance instance);
    LoopTurn RunTurn();
    void Close();
    virtual intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    virtual int32_t Init();
    virtual void ProcessHotkeys();
    virtual int32_t Frame();
    virtual void Shutdown();

    bool active = false;         // frames run only while set
    int32_t resetFailures = 0;   // failed device resets in a row; the loop quits after 5
    int32_t height = 600;        // window size in pixels, set before Run
    int32_t width = 800;
    GfxDevice* device = nullptr; // the drawing device; made by Init
    PlatformWindow* hwnd = nullptr;
    AppInstance instance = nullptr;
    Camera camera;

private:
    CApplication* previousTarget;  // the message target before this object was made
};

class CDemoApp : public CApplication {
public:
    intptr_t WindowProc(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    int32_t Init() override;
    void ProcessHotkeys() override;
    int32_t Frame() override;
    void Shutdown() override;
};

extern CDemoApp theApp;

// The procedure of the window class: hands every message to the application object
// constructed last (theApp in the game).
intptr_t ForwardWindowMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The window's place: centred on the screen, but x at most 400 and y at most 300, and
// never negative. Halves are rounded toward zero.
void ComputeWindowPosition(int screenWidth, int screenHeight, int width, int height, int* x, int* y);

// Set when start-up finds the installation broken, just before it says so; activation
// messages are ignored from then on.
extern bool startupErrorFlag;

// Game paths of the window class's icon and cursor pictures.
extern const char WindowIconPath[];
extern const char WindowCursorPath[];
