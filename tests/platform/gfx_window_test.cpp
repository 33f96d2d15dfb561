/*
 * Takes one window and its device from 640 x 480 windowed to 800 x 600 full screen and back,
 * checking after each reset that the back buffer or client area has the requested size and that
 * presenting still works.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx.h"
#include "platform/window.h"
#include "support/test_support.h"

// Full screen needs a real window system: this runs under Xvfb (the suite's wrapper)
// and is skipped without a display.
TEST(GfxWindow, FullScreenAndBackKeepTheConfiguredBackBuffer)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    UseVideoDriver("x11");
    PlatformWindowDesc desc = {};
    desc.caption = "Abyssara";
    desc.width = 640;
    desc.height = 480;
    PlatformWindow* window = CreatePlatformWindow(desc);
    ASSERT_NE(window, nullptr);
    GfxDevice* d = GfxCreateDevice(window, {640, 480, true, 0, true});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GfxPresent(d), GFX_OK);

    GfxPresentParams full = {800, 600, false, 0, false};
    EXPECT_EQ(GfxReset(d, full), GFX_OK);
    // Resetting again with the same parameters must also succeed, now that the window is already
    // full screen.
    EXPECT_EQ(GfxReset(d, full), GFX_OK);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_OK);
    Viewport vp = GfxGetViewport(d);
    EXPECT_EQ(vp.width, 800);
    EXPECT_EQ(vp.height, 600);
    EXPECT_TRUE(IsPlatformWindowFullscreen(window));
    GfxClear(d, GFX_CLEAR_TARGET, 0xFF204060, 1.0f);
    uint32_t corner = 0;
    // (799, 599) is the last pixel of an 800 x 600 buffer and lies outside the old 640 x 480 one.
    ASSERT_TRUE(GfxReadPixels(d, 799, 599, 1, 1, &corner));
    EXPECT_EQ(corner, 0xFF204060u);
    EXPECT_EQ(GfxPresent(d), GFX_OK);

    GfxPresentParams windowed = {640, 480, true, 0, true};
    EXPECT_EQ(GfxReset(d, windowed), GFX_OK);
    EXPECT_EQ(GfxReset(d, windowed), GFX_OK);
    EXPECT_FALSE(IsPlatformWindowFullscreen(window));
    int w = 0, h = 0;
    GetPlatformWindowClientSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(GfxPresent(d), GFX_OK);
    // The device was created on this window, so it goes first.
    GfxReleaseDevice(d);
    DestroyPlatformWindow(window);
}
