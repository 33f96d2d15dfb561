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

// Null when no window can be made (no video driver, no OpenGL).
PlatformWindow* CreatePlatformWindow(const PlatformWindowDesc& desc);
void DestroyPlatformWindow(PlatformWindow* window);
// Samples the window's OpenGL framebuffer really has (0 when none).
int PlatformWindowSamples(PlatformWindow* window);
void GetPlatformWindowClientSize(PlatformWindow* window, int* width, int* height);
