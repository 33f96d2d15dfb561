// Private to src/platform: the SDL window behind a PlatformWindow.
#pragma once

#include <SDL.h>

struct PlatformWindow;

SDL_Window* PlatformWindowSdl(PlatformWindow* window);
