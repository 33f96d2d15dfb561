/*
 * Wraps each SDL window in a heap-allocated PlatformWindow, made by CreatePlatformWindow and freed
 * by DestroyPlatformWindow. Creation first brings up SDL video, then asks for an OpenGL
 * framebuffer. Two links lead back to the wrapper: a pointer stored on the SDL window, for finding
 * it from SDL's side, and the liveWindows list, for reaching all windows at once. Icon and cursor
 * pictures share one decoder; a loaded cursor stays with its window, and ApplyPlatformWindowCursor
 * makes it current.
 */
#include "platform/window.h"

#include <stb/stb_image.h>

#include <cstring>
#include <vector>

#include "platform/game_path.h"
#include "platform/window_sdl.h"

static const char WindowDataKey[] = "PlatformWindow";
// Live windows, for messages that go to all of them. A window beyond the 16th still works
// but is not reached by those messages.
static PlatformWindow* liveWindows[16] = {};

bool EnsurePlatformVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a reachable display SDL falls back to drivers that show nothing, and the
    // game would run unseen until killed. Those are for whoever names them (the tests).
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((!asked || !*asked) && driver &&
        (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
        // Shutting video down again makes the next call start afresh; otherwise the SDL_WasInit
        // test above would report success for the unseen driver. The error text is set after the
        // shutdown, so that it is the one PlatformWindowError finds.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("no display to show the game on (DISPLAY and WAYLAND_DISPLAY name none that answers)");
        return false;
    }
    return true;
}

const char* PlatformWindowError()
{
    const char* error = SDL_GetError();
    return error && *error ? error : "unknown error";
}

static SDL_Window* TryCreate(const PlatformWindowDesc& desc, int samples)
{
    // SDL reads these attributes when it creates an OpenGL window, so they must be set first. The
    // reset clears what an earlier attempt left behind.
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
    if (!EnsurePlatformVideo()) return nullptr;
    int samples = desc.multisampleSamples;
    SDL_Window* sdl = TryCreate(desc, samples);
    // Multisampling may be what the driver refused, so a second attempt goes without it. A request
    // for 4 samples that succeeds only here is recorded as 0, which PlatformWindowSamples then
    // returns.
    if (!sdl && samples > 0) {
        samples = 0;
        sdl = TryCreate(desc, 0);
    }
    if (!sdl) return nullptr;
    PlatformWindow* window = new PlatformWindow{sdl, samples};
    // PlatformWindowFromSdl reads this pointer back. SDL does not own it, so it is cleared before
    // the wrapper is deleted.
    SDL_SetWindowData(sdl, WindowDataKey, window);
    for (PlatformWindow*& slot : liveWindows) {
        if (!slot) {
            slot = window;
            break;
        }
    }
    return window;
}

void DestroyPlatformWindow(PlatformWindow* window)
{
    if (!window) return;
    // The window leaves the list and the message queue before anything is freed, so neither still
    // refers to it afterwards.
    for (PlatformWindow*& slot : liveWindows)
        if (slot == window) slot = nullptr;
    ForgetWindowMessages(window);
    if (window->cursor) {
        // The system cursor is put back first, so the window's own cursor is not the current one
        // when it is freed.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(window->cursor);
    }
    SDL_SetWindowData(window->sdl, WindowDataKey, nullptr);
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

void GetPlatformWindowPosition(PlatformWindow* window, int* x, int* y)
{
    SDL_GetWindowPosition(window->sdl, x, y);
}

const char* GetPlatformWindowCaption(PlatformWindow* window)
{
    return window ? SDL_GetWindowTitle(window->sdl) : "";
}

void SetPlatformWindowPlacement(PlatformWindow* window, int x, int y, int width, int height)
{
    if (!window) return;
    // A width or height of zero or less means move only: the present size is kept.
    if (width > 0 && height > 0) SDL_SetWindowSize(window->sdl, width, height);
    SDL_SetWindowPosition(window->sdl, x, y);
}

void ShowPlatformWindow(PlatformWindow* window)
{
    if (!window) return;
    // Cleared even if SDL never minimised the window, since IsPlatformWindowMinimized would
    // otherwise go on answering true from the flag alone.
    window->minimizeRequested = false;
    SDL_ShowWindow(window->sdl);
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window->sdl);
}

void MinimizePlatformWindow(PlatformWindow* window)
{
    if (!window) return;
    window->minimizeRequested = true;
    SDL_MinimizeWindow(window->sdl);
}

bool IsPlatformWindowMinimized(PlatformWindow* window)
{
    if (!window) return false;
    return window->minimizeRequested || (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED);
}

void RequestPlatformWindowClose(PlatformWindow* window)
{
    if (!window) return;
    // Nothing is destroyed here. The event joins SDL's queue like one from the desktop, and the
    // window ID tells its reader which window is meant.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(window->sdl);
    SDL_PushEvent(&event);
}

// Decodes a PNG (or any picture stb reads) from the install folder into an RGBA surface.
static SDL_Surface* LoadPicture(const char* gamePath, int maxSize, std::vector<uint8_t>* pixels)
{
    std::vector<uint8_t> file;
    // Files are limited to 4 MiB (4 << 20 bytes).
    if (!gamePath || !ReadGameFile(gamePath, &file, 4u << 20)) return nullptr;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb for four channels whatever the file holds, so a row is w * 4 bytes: 128
    // for a picture 32 pixels wide.
    stbi_uc* decoded = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
    if (!decoded) return nullptr;
    if (w <= 0 || h <= 0 || w > maxSize || h > maxSize) {
        stbi_image_free(decoded);
        return nullptr;
    }
    pixels->assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    // The surface borrows the pixels instead of copying them, so the caller's vector must outlive
    // it and stay unresized. That is why both callers declare the vector before the surface.
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels->data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
}

bool SetPlatformWindowIcon(PlatformWindow* window, const char* gamePath)
{
    if (!window) return false;
    std::vector<uint8_t> pixels;
    SDL_Surface* surface = LoadPicture(gamePath, 512, &pixels);
    if (!surface) return false;
    SDL_SetWindowIcon(window->sdl, surface);
    // SDL keeps its own copy of the icon, so the surface and its pixels can go.
    SDL_FreeSurface(surface);
    return true;
}

bool SetPlatformWindowCursor(PlatformWindow* window, const char* gamePath)
{
    if (!window) return false;
    std::vector<uint8_t> pixels;
    SDL_Surface* surface = LoadPicture(gamePath, 256, &pixels);
    if (!surface) return false;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, 0, 0);
    SDL_FreeSurface(surface);
    if (!cursor) return false;
    // The old cursor is given up only once the new one exists, so a failed load leaves it in
    // place. The new one still has to be applied.
    if (window->cursor) SDL_FreeCursor(window->cursor);
    window->cursor = cursor;
    return true;
}

void ApplyPlatformWindowCursor(PlatformWindow* window)
{
    if (window && window->cursor) SDL_SetCursor(window->cursor);
}

bool PlatformWindowHasCursor(PlatformWindow* window)
{
    return window && window->cursor;
}

SDL_Window* PlatformWindowSdl(PlatformWindow* window)
{
    return window ? window->sdl : nullptr;
}

PlatformWindow* PlatformWindowFromSdl(SDL_Window* sdl)
{
    return sdl ? static_cast<PlatformWindow*>(SDL_GetWindowData(sdl, WindowDataKey)) : nullptr;
}

void ForEachPlatformWindow(void (*fn)(PlatformWindow* window))
{
    // The loop works on a copy of each slot, so fn may destroy the window it is given.
    for (PlatformWindow* w : liveWindows)
        if (w) fn(w);
}

bool IsPlatformWindowFullscreen(PlatformWindow* window)
{
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}
