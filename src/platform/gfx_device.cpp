// Device life, presentation, emulated device loss and read-back.
#include <cstring>

#include "platform/gfx_internal.h"
#include "platform/window.h"
#include "platform/window_sdl.h"

namespace {

// Runs the life of a drawing device over an SDL window and its OpenGL context: creation,
// presentation, reset, clearing and read-back. Drawing goes into an offscreen frame of the
// presentation size, or straight into the window when the window is itself multisampled;
// GfxPresent resolves that frame if needed, copies it to the window and swaps. Creation and reset
// both apply the presentation first, then build the frame, then reset the states. Device loss is a
// matter of flags that GfxReset changes and GfxTestCooperativeLevel reports. Most calls accept a
// null device and answer with a failure or an empty value.
void ApplyPresentation(GfxDevice* d, const GfxPresentParams& p)
{
    if (!p.windowed) {
        SDL_DisplayMode mode;
        // Starting from the window's present mode keeps its pixel format and refresh rate; just
        // the size is replaced. The mode must be set before the switch to full screen, which is
        // what uses it.
        if (SDL_GetWindowDisplayMode(d->sdl, &mode) == 0) {
            mode.w = p.width;
            mode.h = p.height;
            SDL_SetWindowDisplayMode(d->sdl, &mode);
        }
        SDL_SetWindowSize(d->sdl, p.width, p.height);
        SDL_SetWindowFullscreen(d->sdl, SDL_WINDOW_FULLSCREEN);
    } else {
        // Full screen is left before the size is read, so that the comparison below sees the
        // windowed size.
        if (SDL_GetWindowFlags(d->sdl) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(d->sdl, 0);
        int w = 0, h = 0;
        SDL_GetWindowSize(d->sdl, &w, &h);
        if (w != p.width || h != p.height) SDL_SetWindowSize(d->sdl, p.width, p.height);
    }
    // Immediate in full screen, synchronised in a window; drivers that cannot do
    // either simply keep what they have.
    SDL_GL_SetSwapInterval(p.vsync ? 1 : 0);
    // ResolveFrame, GfxPresent and the size comparison in GfxReset all read this copy, so it has
    // to match the frame that is built next.
    d->params = p;
}

// Needs the device's context to be current. Zeroing the names makes a second call harmless and
// tells GfxBindBackBuffer and GfxPresent that there is no offscreen frame.
void DeleteFrame(GfxDevice* d)
{
    if (d->frameFbo) glDeleteFramebuffers(1, &d->frameFbo);
    if (d->frameColour) glDeleteRenderbuffers(1, &d->frameColour);
    if (d->frameDepth) glDeleteRenderbuffers(1, &d->frameDepth);
    if (d->resolveFbo) glDeleteFramebuffers(1, &d->resolveFbo);
    if (d->resolveColour) glDeleteRenderbuffers(1, &d->resolveColour);
    d->frameFbo = d->frameColour = d->frameDepth = d->resolveFbo = d->resolveColour = 0;
}

// Returns false as soon as a framebuffer is incomplete and leaves the names made so far in the
// device; the caller has to run DeleteFrame on them.
bool BuildFrame(GfxDevice* d, int width, int height, int samples)
{
    glGenRenderbuffers(1, &d->frameColour);
    glBindRenderbuffer(GL_RENDERBUFFER, d->frameColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGB8, width, height);
    glGenRenderbuffers(1, &d->frameDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, d->frameDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &d->frameFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, d->frameFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, d->frameColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->frameDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    // The driver may allocate more samples than were asked for, so the real count is read back: a
    // request for 2 that yields 4 stores 4, while 0 or 1 stores 0 and needs no resolve buffer.
    GLint got = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, d->frameColour);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    d->samples = got > 1 ? got : 0;
    if (d->samples) {
        glGenRenderbuffers(1, &d->resolveColour);
        glBindRenderbuffer(GL_RENDERBUFFER, d->resolveColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        glGenFramebuffers(1, &d->resolveFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, d->resolveFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  d->resolveColour);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    }
    return true;
}

// The back buffer at the presentation size. Multisampling is used when the driver
// offers the count asked for, and dropped otherwise.
bool CreateFrame(GfxDevice* d, const GfxPresentParams& p)
{
    DeleteFrame(d);
    // All frame names stay 0 here, which sends drawing to the window's own back buffer.
    if (d->windowMultisampled) return true;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    int samples = p.multisampleSamples;
    // With a driver limit of 8, a request for 4 is kept, while 1 or 16 becomes 0, meaning a plain
    // single-sample frame.
    if (samples < 2 || samples > maxSamples) samples = 0;
    if (!BuildFrame(d, p.width, p.height, samples)) {
        DeleteFrame(d);
        // A failed multisampled build gets one more try without samples; a failed plain build
        // would just fail the same way again, so it is not repeated.
        if (samples == 0 || !BuildFrame(d, p.width, p.height, 0)) {
            DeleteFrame(d);
            return false;
        }
    }
    return true;
}

// Copies the multisampled frame into its single-sample twin.
void ResolveFrame(GfxDevice* d)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d->resolveFbo);
    glBlitFramebuffer(0, 0, d->params.width, d->params.height, 0, 0, d->params.width,
                      d->params.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// The largest anisotropy the current context's driver offers; 1 when it has none.
int QueryMaxAnisotropy()
{
    GLint aniso = 1;
    if (SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic"))
        glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
    return aniso > 1 ? aniso : 1;
}

// Whether the current context draws on the processor: Mesa's llvmpipe and softpipe, and
// its old software rasteriser.
bool QuerySoftwareRasterizer()
{
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString gives null when no context is current, and strstr must not be handed that.
    if (!renderer) return false;
    return std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
           std::strstr(renderer, "Software Rasterizer");
}

bool offerSoftwareAnisotropy = false;  // for the whole run; tests of the filter set it

// A software renderer is offered 1 whatever its driver reports, unless the flag is set: a reported
// 16 becomes 1 with the flag off and stays 16 with it on.
int OfferedAnisotropy(int driverAnisotropy, bool softwareRasterizer)
{
    return softwareRasterizer && !offerSoftwareAnisotropy ? 1 : driverAnisotropy;
}

}  // namespace

void GfxBindBackBuffer(GfxDevice* device)
{
    // Name 0 is the window's own framebuffer. GL_BACK is valid for that one alone; a framebuffer
    // object draws to its colour attachment and would raise an error on it.
    glBindFramebuffer(GL_FRAMEBUFFER, device->frameFbo);
    if (!device->frameFbo) {
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
}

// Gathers everything in a local record and writes it to out at the end, so a failed query leaves
// the caller's record untouched.
bool GfxQueryAdapter(PlatformWindow* window, GfxAdapterInfo* out)
{
    SDL_Window* sdl = PlatformWindowSdl(window);
    if (!sdl || !out) return false;
    GfxAdapterInfo info = {};
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(sdl);
    // SDL reports a negative index when it cannot tell the window's display; the first display is
    // used then.
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
    info.desktopWidth = mode.w;
    info.desktopHeight = mode.h;
    // The driver's limits need a context; borrow the current one or make a short-lived
    // one on the window.
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext temp = nullptr;
    if (!previous) {
        temp = SDL_GL_CreateContext(sdl);
        if (!temp) return false;
    }
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    const bool software = QuerySoftwareRasterizer();
    int aniso = OfferedAnisotropy(QueryMaxAnisotropy(), software);
    // The limits are already in local variables, so the temporary context is no longer needed.
    if (temp) {
        SDL_GL_DeleteContext(temp);
        if (previousWindow) SDL_GL_MakeCurrent(previousWindow, previous);
    }
    info.maxMultisampleSamples = samples > 1 ? samples : 0;
    info.maxAnisotropy = aniso;
    info.softwareRasterizer = software;
    *out = info;
    return true;
}

// Returns null on any failure, after undoing what was made so far. The caller owns the device and
// ends it with GfxReleaseDevice, which destroys the context but not the window.
GfxDevice* GfxCreateDevice(PlatformWindow* window, const GfxPresentParams& params)
{
    SDL_Window* sdl = PlatformWindowSdl(window);
    if (!sdl || params.width <= 0 || params.height <= 0) return nullptr;
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) return nullptr;
    if (SDL_GL_MakeCurrent(sdl, context) != 0) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    // The parentheses zero every field. CreateFrame relies on that, because it starts by deleting
    // whatever frame names the device holds.
    GfxDevice* d = new GfxDevice();
    d->window = window;
    d->sdl = sdl;
    d->context = context;
    // A multisampled window cannot take the copy of the back buffer: draw into it.
    GLint windowSamples = 0;
    glGetIntegerv(GL_SAMPLES, &windowSamples);
    d->windowMultisampled = windowSamples > 1;
    d->samples = d->windowMultisampled ? windowSamples : 0;
    d->driverAnisotropy = QueryMaxAnisotropy();
    d->softwareRasterizer = QuerySoftwareRasterizer();
    d->forcedState = GFX_OK;

    glGenTextures(1, &d->whiteTexture);
    glBindTexture(GL_TEXTURE_2D, d->whiteTexture);
    const uint32_t white = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 &white);
    // The default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    ApplyPresentation(d, params);
    if (!CreateFrame(d, params)) {
        glDeleteTextures(1, &d->whiteTexture);
        SDL_GL_MakeCurrent(sdl, nullptr);
        SDL_GL_DeleteContext(context);
        delete d;
        return nullptr;
    }
    GfxResetStates(d);
    return d;
}

void GfxReleaseDevice(GfxDevice* device)
{
    if (!device) return;
    // The deletions act on the current context, so this device's own must be made current first.
    SDL_GL_MakeCurrent(device->sdl, device->context);
    glDeleteTextures(1, &device->whiteTexture);
    DeleteFrame(device);
    SDL_GL_MakeCurrent(device->sdl, nullptr);
    SDL_GL_DeleteContext(device->context);
    delete device;
}

// A forced state hides needsReset until it is cleared, so tests can hold the device in a chosen
// state.
GfxResult GfxTestCooperativeLevel(GfxDevice* device)
{
    if (!device) return GFX_FAIL;
    if (device->forcedState != GFX_OK) return device->forcedState;
    return device->needsReset ? GFX_DEVICE_NOT_RESET : GFX_OK;
}

// OpenGL contexts are not lost when the display mode changes, so the loss is
// emulated: a reset of a working device is a mode change that leaves the device
// needing one more reset, which is when the frame loop re-creates what it released.
GfxResult GfxReset(GfxDevice* device, const GfxPresentParams& params)
{
    if (!device) return GFX_FAIL;
    if (params.width <= 0 || params.height <= 0) {
        device->needsReset = true;
        return GFX_FAIL;
    }
    // Each simulated failure uses up one count and leaves the device asking for a reset: with a
    // count of 2, two resets fail and the third goes through.
    if (device->failingResets > 0) {
        --device->failingResets;
        device->needsReset = true;
        return GFX_FAIL;
    }
    // Must be read before the flags change below. On a working device it is false, so the first
    // reset ends with needsReset true; the second finds it true and ends with needsReset false.
    bool completing = device->needsReset || device->forcedState == GFX_DEVICE_NOT_RESET;
    // Copied because ApplyPresentation overwrites the device's parameters, and the failure path
    // needs the old ones.
    GfxPresentParams old = device->params;
    ApplyPresentation(device, params);
    // A change of just windowed mode or vsync keeps the existing frame.
    if (old.width != params.width || old.height != params.height ||
        old.multisampleSamples != params.multisampleSamples) {
        if (!CreateFrame(device, params)) {
            // Keep a usable device in the old size; the caller may try again.
            ApplyPresentation(device, old);
            CreateFrame(device, old);
            GfxResetStates(device);
            device->needsReset = true;
            return GFX_FAIL;
        }
    }
    GfxResetStates(device);
    // A successful reset answers a forced GFX_DEVICE_NOT_RESET. Any other forced state, such as
    // GFX_DEVICE_LOST, stays until GfxForceDeviceState changes it.
    if (device->forcedState == GFX_DEVICE_NOT_RESET) device->forcedState = GFX_OK;
    device->needsReset = !completing;
    return GFX_OK;
}

void GfxOfferSoftwareAnisotropy(bool offer) { offerSoftwareAnisotropy = offer; }

// Worked out on every call, so a change made by GfxOfferSoftwareAnisotropy shows without a new
// device.
int GfxMaxAnisotropy(const GfxDevice* device)
{
    return OfferedAnisotropy(device->driverAnisotropy, device->softwareRasterizer);
}

void GfxForceDeviceState(GfxDevice* device, GfxResult state)
{
    if (device) device->forcedState = state;
}

void GfxForceResetFailures(GfxDevice* device, int failingResets)
{
    if (device) device->failingResets = failingResets > 0 ? failingResets : 0;
}

void GfxSkipDrawing(GfxDevice* device, bool skip)
{
    if (device) device->skipDrawing = skip;
}

int GfxGetMultisampleSamples(GfxDevice* device) { return device ? device->samples : 0; }

int GfxCountResetSensitiveObjects(GfxDevice* device)
{
    return device ? device->resetSensitiveObjects : 0;
}

GfxStats GfxGetStats(GfxDevice* device) { return device ? device->stats : GfxStats{}; }

void GfxResetStats(GfxDevice* device)
{
    if (device) device->stats = {};
}

void GfxCountStateChange(GfxDevice* device) { ++device->stats.stateChanges; }

// Covers the whole target from its origin. The stored sizes bound what GfxReadPixels accepts and
// drive its row flip, so this must run whenever the target changes size.
void GfxApplyViewport(GfxDevice* device, int width, int height)
{
    glViewport(0, 0, width, height);
    device->viewport = {0, 0, width, height, 0.0f, 1.0f};
    device->targetHeight = height;
}

GfxResult GfxClear(GfxDevice* device, uint32_t flags, uint32_t argb, float z)
{
    if (!device) return GFX_FAIL;
    if (device->skipDrawing) return GFX_OK;
    GLbitfield mask = 0;
    if (flags & GFX_CLEAR_TARGET) {
        GLfloat c[4];
        GfxColourOf(argb, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & GFX_CLEAR_ZBUFFER) {
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (!mask) return GFX_OK;
    // The game's clear ignores the depth write switch; OpenGL's obeys it.
    bool zWrite = device->renderState[GFX_RS_ZWRITEENABLE] != 0;
    // The mask is opened for the clear and closed again after it, because the cached render state
    // still says writes are off and OpenGL has to agree with it.
    if ((mask & GL_DEPTH_BUFFER_BIT) && !zWrite) glDepthMask(GL_TRUE);
    glClear(mask);
    if ((mask & GL_DEPTH_BUFFER_BIT) && !zWrite) glDepthMask(GL_FALSE);
    return GFX_OK;
}

GfxResult GfxBeginScene(GfxDevice* device) { return device ? GFX_OK : GFX_FAIL; }
GfxResult GfxEndScene(GfxDevice* device) { return device ? GFX_OK : GFX_FAIL; }

GfxResult GfxPresent(GfxDevice* device)
{
    if (!device) return GFX_FAIL;
    GfxResult state = GfxTestCooperativeLevel(device);
    // A device that merely awaits a reset is reported as lost here too; GfxTestCooperativeLevel
    // tells the two apart. This check precedes skipDrawing, so loss is noticed even when nothing
    // is drawn.
    if (state == GFX_DEVICE_LOST || state == GFX_DEVICE_NOT_RESET) return GFX_DEVICE_LOST;
    if (device->skipDrawing) return GFX_OK;
    if (device->frameFbo) {
        if (device->samples) ResolveFrame(device);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(device->sdl, &w, &h);
        int fw = device->params.width, fh = device->params.height;
        // After a resolve the single-sample copy is the source, since a multisampled one could not
        // be stretched to a drawable of another size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, device->samples ? device->resolveFbo : device->frameFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glBlitFramebuffer(0, 0, fw, fh, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                          w == fw && h == fh ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(device->sdl);
    // The copy left the window bound for drawing; without this the next frame would bypass the
    // offscreen one.
    if (device->frameFbo) GfxBindBackBuffer(device);
    return GFX_OK;
}

Viewport GfxGetViewport(GfxDevice* device)
{
    return device ? device->viewport : Viewport{0, 0, 0, 0, 0.0f, 1.0f};
}

// Fills argbOut with width times height tightly packed ARGB words, top row first; the caller
// provides the room. The rectangle must lie inside the current viewport.
bool GfxReadPixels(GfxDevice* device, int x, int y, int width, int height, uint32_t* argbOut)
{
    if (!device || !argbOut || width <= 0 || height <= 0 || x < 0 || y < 0) return false;
    if (x + width > device->viewport.width || y + height > device->viewport.height) return false;
    glFinish();
    // Drains older errors, so that the check at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The back buffer's rows run bottom-up; a render target is drawn top row first.
    int glY = device->inSurface ? y : device->targetHeight - y - height;
    // glReadPixels cannot read a multisampled framebuffer object, so the frame is resolved first
    // and the back buffer bound again afterwards.
    bool resolved = !device->inSurface && device->samples && device->frameFbo;
    if (resolved) {
        ResolveFrame(device);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, device->resolveFbo);
    }
    glReadPixels(x, glY, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argbOut);
    if (resolved) GfxBindBackBuffer(device);
    if (!device->inSurface) {
        // The back buffer has no alpha of its own (the game's is X8R8G8B8).
        for (size_t i = 0, n = (size_t)width * height; i < n; ++i) argbOut[i] |= 0xFF000000u;
        // Swaps rows from both ends towards the middle; with an odd height the middle row stays in
        // place.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint32_t* a = argbOut + (size_t)top * width;
            uint32_t* b = argbOut + (size_t)bottom * width;
            for (int i = 0; i < width; ++i) {
                uint32_t t = a[i];
                a[i] = b[i];
                b[i] = t;
            }
        }
    }
    return glGetError() == GL_NO_ERROR;
}
