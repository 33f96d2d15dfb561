#include <gtest/gtest.h>

#include "support/gfx_fixture.h"

namespace {

// An unlit, untextured set-up: what is drawn shows its vertex colour.
void PlainColours(GfxDevice* d)
{
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
}

}  // namespace

TEST(GfxDevice, ClearAndReadBackTopRowFirst)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 48));
    Viewport vp = GfxGetViewport(gfx.device);
    EXPECT_EQ(vp.width, 64);
    EXPECT_EQ(vp.height, 48);
    EXPECT_EQ(GfxTestCooperativeLevel(gfx.device), GFX_OK);
    ASSERT_EQ(GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3C5064, 1.0f), GFX_OK);
    ASSERT_EQ(GfxBeginScene(gfx.device), GFX_OK);
    // A quad over the top half only, in the world's upper half (y > 0).
    ApplyGameFixedStates(gfx.device);
    PlainColours(gfx.device);
    SetTestCamera(gfx.device, gfx.width, gfx.height);
    DrawColouredQuad(gfx.device, -20, 0, 20, 20, 0, 0xFFFF0000);
    ASSERT_EQ(GfxEndScene(gfx.device), GFX_OK);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_clear_and_read_back");
    ASSERT_EQ(pic.size(), 64u * 48u);
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 10, 5)), ColourText(0xFFFF0000));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 10, 40)), ColourText(0xFF3C5064));
    EXPECT_EQ(GfxPresent(gfx.device), GFX_OK);
}
