// The game's one window on SDL2, created with OpenGL support so that the drawing
// device (gfx.h) can attach to it.
#pragma once

struct PlatformWindow;

struct PlatformWindowDesc {
    const char* caption;
    int x, y;            // outer position in screen pixels
    int width, height;   // size in pixels
    bool fullscreen;
    bool hidden;         // tests draw into hidden windows
    int multisampleSamples;  // asked for; 0 when none. Creation falls back to none.
};

// Null when no window can be made (no video driver, no display, no OpenGL). A driver
// that shows nothing (offscreen, dummy) counts as no display unless SDL_VIDEODRIVER asks
// for it by name.
PlatformWindow* CreatePlatformWindow(const PlatformWindowDesc& desc);
// Why the last attempt to start video or make a window failed, for a person to read.
const char* PlatformWindowError();
void DestroyPlatformWindow(PlatformWindow* window);
// Samples the window's OpenGL framebuffer really has (0 when none).
int PlatformWindowSamples(PlatformWindow* window);
void GetPlatformWindowClientSize(PlatformWindow* window, int* width, int* height);
// Position of the window's client area on the screen, in pixels.
void GetPlatformWindowPosition(PlatformWindow* window, int* x, int* y);
const char* GetPlatformWindowCaption(PlatformWindow* window);

// Moves the window's outer frame to (x, y) of the screen and gives it the size; a window
// in full screen keeps its mode until the drawing device changes it.
void SetPlatformWindowPlacement(PlatformWindow* window, int x, int y, int width, int height);
// Shows the window normally (restoring it when minimised).
void ShowPlatformWindow(PlatformWindow* window);
void MinimizePlatformWindow(PlatformWindow* window);
// Minimised by the desktop, or asked to be and not shown again since (a desktop without
// a window manager cannot minimise anything).
bool IsPlatformWindowMinimized(PlatformWindow* window);
// Full screen on its display (the drawing device switches it at reset).
bool IsPlatformWindowFullscreen(PlatformWindow* window);
// Asks the window to close as its close button would: a close message follows.
void RequestPlatformWindowClose(PlatformWindow* window);

// Icon and cursor pictures from the install folder (game paths). False, leaving the
// system default, when the file is missing or not a picture.
bool SetPlatformWindowIcon(PlatformWindow* window, const char* gamePath);
bool SetPlatformWindowCursor(PlatformWindow* window, const char* gamePath);
// Makes the window's own cursor current; nothing when it has none.
void ApplyPlatformWindowCursor(PlatformWindow* window);
bool PlatformWindowHasCursor(PlatformWindow* window);
