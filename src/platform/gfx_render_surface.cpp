// Drawing into a render-target texture (the shadow map) through a framebuffer object
// with the texture as its only colour attachment and no depth buffer.
#include "platform/gfx_internal.h"

GfxRenderSurface* GfxCreateRenderSurface(GfxDevice* device, int width, int height,
                                         GfxFormat format)
{
    if (!device || width <= 0 || height <= 0) return nullptr;
    GfxRenderSurface* s = new GfxRenderSurface();
    s->device = device;
    s->width = width;
    s->height = height;
    s->format = format;
    glGenFramebuffers(1, &s->framebuffer);
    return s;
}

GfxResult GfxBeginRenderSurface(GfxRenderSurface* surface, GfxTexture* target)
{
    if (!surface || !target || surface->target || !target->renderTarget) return GFX_FAIL;
    if (target->width != surface->width || target->height != surface->height) return GFX_FAIL;
    GfxDevice* d = surface->device;
    glBindFramebuffer(GL_FRAMEBUFFER, surface->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->id, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        GfxBindBackBuffer(d);
        return GFX_FAIL;
    }
    surface->target = target;
    d->inSurface = true;
    d->dirty |= GFX_DIRTY_PROJECTION | GFX_DIRTY_CULL;
    GfxApplyViewport(d, target->width, target->height);
    return GFX_OK;
}

GfxResult GfxEndRenderSurface(GfxRenderSurface* surface)
{
    if (!surface || !surface->target) return GFX_FAIL;
    GfxDevice* d = surface->device;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    GfxBindBackBuffer(d);
    surface->target = nullptr;
    d->inSurface = false;
    d->dirty |= GFX_DIRTY_PROJECTION | GFX_DIRTY_CULL;
    GfxApplyViewport(d, d->params.width, d->params.height);
    return GFX_OK;
}

// A framebuffer object survives anything the emulated loss does; these keep the
// frame loop's calls meaningful: a lost surface ends a drawing left open.
void GfxRenderSurfaceLost(GfxRenderSurface* surface)
{
    if (surface && surface->target) GfxEndRenderSurface(surface);
}

void GfxRenderSurfaceReset(GfxRenderSurface* surface) { (void)surface; }

void GfxReleaseRenderSurface(GfxRenderSurface* surface)
{
    if (!surface) return;
    if (surface->target) GfxEndRenderSurface(surface);
    glDeleteFramebuffers(1, &surface->framebuffer);
    delete surface;
}
