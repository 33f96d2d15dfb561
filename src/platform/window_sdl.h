// Private to src/platform: the SDL window behind a PlatformWindow.
#pragma once

#include <SDL.h>

#include "platform/messages.h"

struct PlatformWindow {
    SDL_Window* sdl;
    int samples;
    WindowProcedure procedure = nullptr;  // null: the default procedure
    SDL_Cursor* cursor = nullptr;         // the class cursor; null keeps the system one
    bool minimizeRequested = false;       // until the window is shown or restored again
    bool closePosted = false;             // a close message is waiting; no second one
};

// Starts SDL's video subsystem unless it runs already; false without a video driver or
// when only a driver that shows nothing was found and none was asked for by name.
bool EnsurePlatformVideo();
SDL_Window* PlatformWindowSdl(PlatformWindow* window);
// The PlatformWindow made for an SDL window, or null (not ours, or destroyed).
PlatformWindow* PlatformWindowFromSdl(SDL_Window* sdl);
// Calls fn for every live window.
void ForEachPlatformWindow(void (*fn)(PlatformWindow* window));
// The message queue drops what it holds for a window that is being destroyed.
void ForgetWindowMessages(PlatformWindow* window);
