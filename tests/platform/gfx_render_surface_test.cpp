/*
 * Renders into a texture through a GfxRenderSurface, reads the result while the surface is active,
 * then draws that texture on the back buffer. Begin and end must come in pairs: between them the
 * viewport and the picture read back are the texture's, and afterwards the window's again.
 */
#include <gtest/gtest.h>

#include "support/gfx_fixture.h"

// The shadow map's way: a 1024 x 512 RGB565 target cleared white, a flat grey caster
// in its top-left quarter drawn with the game's culling, then the texture shown on
// screen with v = 0 at the top.
TEST(GfxRenderSurface, ShadowMapDrawsTopRowFirstAndRestoresTheBackBuffer)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    GfxDevice* d = gfx.device;
    GfxApplyFrameDefaults(d);
    GfxTexture* shadow = GfxCreateTexture(d, 1024, 512, 1, GFX_FMT_R5G6B5, true);
    GfxRenderSurface* surface = GfxCreateRenderSurface(d, 1024, 512, GFX_FMT_R5G6B5);
    ASSERT_TRUE(shadow && surface);
    // The render-target texture and its surface together add one to the count.
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), 1);
    GfxTexture* plain = GfxCreateTexture(d, 1024, 512, 1, GFX_FMT_R5G6B5, false);
    // This texture was created with false as its last argument, so the surface refuses it, and the
    // refusal must not block the next begin.
    EXPECT_EQ(GfxBeginRenderSurface(surface, plain), GFX_FAIL);
    GfxReleaseTexture(plain);

    ASSERT_EQ(GfxBeginRenderSurface(surface, shadow), GFX_OK);
    Viewport vp = GfxGetViewport(d);
    EXPECT_EQ(vp.width, 1024);
    EXPECT_EQ(vp.height, 512);
    GfxClear(d, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1.0f);
    SetTestCamera(d, 1024, 512);  // shows x -20..20, y -10..10
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFF404040);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    DrawMeshQuad(d, -20, 0, 0, 10, 0);
    std::vector<uint32_t> inside = ReadGfxPicture(gfx, "gfx_shadow_map");
    ASSERT_EQ(inside.size(), 1024u * 512u);
    // RGB565 keeps five bits of red, so 0x40 comes back as about 0x42, hence the tolerance of 4.
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, inside, 100, 100), 0xFF404040, 4))
        << ColourText(PixelAt(gfx, inside, 100, 100));
    EXPECT_EQ(PixelAt(gfx, inside, 900, 400) & 0xFFFFFF, 0xFFFFFFu);
    ASSERT_EQ(GfxEndRenderSurface(surface), GFX_OK);
    vp = GfxGetViewport(d);
    EXPECT_EQ(vp.width, 32);
    EXPECT_EQ(GfxEndRenderSurface(surface), GFX_FAIL);

    // On screen: the shadow texture over the whole picture.
    GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFF00FF, 1.0f);
    SetTestCamera(d, 32, 32);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetTexture(d, 0, shadow);
    // The grey quarter lands on columns and rows 0 to 15; shown upside down it would be at (6,
    // 26).
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_shadow_map_shown");
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, pic, 6, 6), 0xFF404040, 4)) << ColourText(PixelAt(gfx, pic, 6, 6));
    EXPECT_EQ(PixelAt(gfx, pic, 26, 6), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(gfx, pic, 6, 26), 0xFFFFFFFFu);

    GfxRenderSurfaceLost(surface);
    GfxReleaseTexture(shadow);
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), 0);
    GfxRenderSurfaceReset(surface);
    GfxReleaseRenderSurface(surface);
}
