#include "platform/window.h"

#include "platform/window_sdl.h"

struct PlatformWindow {
    SDL_Window* sdl;
    int samples;
};

static bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

static SDL_Window* TryCreate(const PlatformWindowDesc& desc, int samples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    return SDL_CreateWindow(desc.caption ? desc.caption : "", desc.x, desc.y, desc.width,
                            desc.height, flags);
}

PlatformWindow* CreatePlatformWindow(const PlatformWindowDesc& desc)
{
    if (!EnsureVideo()) return nullptr;
    int samples = desc.multisampleSamples;
    SDL_Window* sdl = TryCreate(desc, samples);
    if (!sdl && samples > 0) {
        samples = 0;
        sdl = TryCreate(desc, 0);
    }
    if (!sdl) return nullptr;
    return new PlatformWindow{sdl, samples};
}

void DestroyPlatformWindow(PlatformWindow* window)
{
    if (!window) return;
    SDL_DestroyWindow(window->sdl);
    delete window;
}

int PlatformWindowSamples(PlatformWindow* window)
{
    return window ? window->samples : 0;
}

void GetPlatformWindowClientSize(PlatformWindow* window, int* width, int* height)
{
    SDL_GetWindowSize(window->sdl, width, height);
}

SDL_Window* PlatformWindowSdl(PlatformWindow* window)
{
    return window ? window->sdl : nullptr;
}
