/*
 * Drives the graphics device through clears, draws, resets and forced failures, and checks what it
 * reports against the pixels it draws and the OpenGL calls it makes. Each test opens a GfxFixture
 * of its own, so device states do not carry over from one test to the next. The wrappers add to
 * gGlStateCalls on the way to the library; a test that uses the count draws first to let pending
 * state out, zeroes the count, then sets states and draws again. The count is read only after that
 * draw, so it also catches states the device holds back until then.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "support/gfx_fixture.h"

// Every OpenGL call that changes state is counted on its way to the driver, so that
// the device's cache is judged by what really reaches OpenGL, not by its own count.
// The definitions below take the place of the library's for the device code linked
// into this program and hand each call on to the library unchanged.
namespace {
// Runs on through the whole program, and the wrappers never zero it. A test must zero it just
// before the calls it measures, or it also counts the fixture's set-up.
unsigned gGlStateCalls;
}

// RTLD_NEXT looks the name up after this program in the search order; an ordinary lookup could
// find the wrapper itself and recurse without end. The pointer is looked up once, on the first
// call. Both params and args carry their own parentheses: glDepthFunc becomes a function taking
// (unsigned func) that ends in real(func). The plain C types have to match the library's in size
// and kind, since the call goes through a cast pointer that the compiler cannot check.
#define COUNTED_GL(name, params, args)                                          \
    extern "C" void name params                                                 \
    {                                                                           \
        using Real = void(*) params;                                            \
        static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, #name));     \
        ++gGlStateCalls;                                                        \
        real args;                                                              \
    }
// Draws, clears and uploads are not in this list, so they leave the count alone. A state call that
// the device begins to use has to be added here, or the tests that expect a count of 0 or 1 will
// not notice it.
COUNTED_GL(glEnable, (unsigned cap), (cap))
COUNTED_GL(glDisable, (unsigned cap), (cap))
COUNTED_GL(glEnableClientState, (unsigned cap), (cap))
COUNTED_GL(glDisableClientState, (unsigned cap), (cap))
COUNTED_GL(glMatrixMode, (unsigned mode), (mode))
COUNTED_GL(glLoadMatrixf, (const float* m), (m))
COUNTED_GL(glLoadIdentity, (), ())
COUNTED_GL(glActiveTexture, (unsigned unit), (unit))
COUNTED_GL(glClientActiveTexture, (unsigned unit), (unit))
COUNTED_GL(glBindTexture, (unsigned target, unsigned id), (target, id))
COUNTED_GL(glBindBuffer, (unsigned target, unsigned id), (target, id))
COUNTED_GL(glTexParameteri, (unsigned target, unsigned name, int v), (target, name, v))
COUNTED_GL(glTexParameterf, (unsigned target, unsigned name, float v), (target, name, v))
COUNTED_GL(glTexEnvi, (unsigned target, unsigned name, int v), (target, name, v))
COUNTED_GL(glTexEnvfv, (unsigned target, unsigned name, const float* v), (target, name, v))
COUNTED_GL(glTexGeni, (unsigned coord, unsigned name, int v), (coord, name, v))
COUNTED_GL(glTexGenfv, (unsigned coord, unsigned name, const float* v), (coord, name, v))
COUNTED_GL(glMaterialf, (unsigned face, unsigned name, float v), (face, name, v))
COUNTED_GL(glMaterialfv, (unsigned face, unsigned name, const float* v), (face, name, v))
COUNTED_GL(glColorMaterial, (unsigned face, unsigned mode), (face, mode))
COUNTED_GL(glLightfv, (unsigned light, unsigned name, const float* v), (light, name, v))
COUNTED_GL(glLightModeli, (unsigned name, int v), (name, v))
COUNTED_GL(glLightModelfv, (unsigned name, const float* v), (name, v))
COUNTED_GL(glBlendFunc, (unsigned src, unsigned dst), (src, dst))
COUNTED_GL(glAlphaFunc, (unsigned func, float ref), (func, ref))
COUNTED_GL(glDepthMask, (unsigned char on), (on))
COUNTED_GL(glDepthFunc, (unsigned func), (func))
COUNTED_GL(glFrontFace, (unsigned mode), (mode))
COUNTED_GL(glCullFace, (unsigned mode), (mode))
COUNTED_GL(glVertexPointer, (int size, unsigned type, int stride, const void* p), (size, type, stride, p))
COUNTED_GL(glNormalPointer, (unsigned type, int stride, const void* p), (type, stride, p))
COUNTED_GL(glColorPointer, (int size, unsigned type, int stride, const void* p), (size, type, stride, p))
COUNTED_GL(glTexCoordPointer, (int size, unsigned type, int stride, const void* p), (size, type, stride, p))
COUNTED_GL(glNormal3f, (float x, float y, float z), (x, y, z))
COUNTED_GL(glColor4f, (float r, float g, float b, float a), (r, g, b, a))
COUNTED_GL(glMultiTexCoord4f, (unsigned unit, float s, float t, float r, float q), (unit, s, t, r, q))
COUNTED_GL(glBindFramebuffer, (unsigned target, unsigned id), (target, id))
COUNTED_GL(glViewport, (int x, int y, int w, int h), (x, y, w, h))
#undef COUNTED_GL

namespace {

// An unlit, untextured set-up: what is drawn shows its vertex colour.
void PlainColours(GfxDevice* d)
{
    // With lighting on, the colour would come from the material and the lights instead of the
    // vertices.
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    // SELECTARG1 passes the first argument through and ignores the second, so COLORARG2 and a
    // texture left on the stage have no influence.
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    // Alpha has an operation and arguments of its own; the colour settings above do not reach it.
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
}

}  // namespace

// Row 0 of the picture must be the top of the screen. The quad fills y = 0 and up, which is rows 0
// to 23 of 48, so row 5 is red and row 40 keeps the clear colour. A picture read bottom row first,
// as OpenGL delivers it, would swap the two.
TEST(GfxDevice, ClearAndReadBackTopRowFirst)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 48));
    Viewport vp = GfxGetViewport(gfx.device);
    // The viewport covers the whole back buffer from the start, without a call to set it.
    EXPECT_EQ(vp.width, 64);
    EXPECT_EQ(vp.height, 48);
    EXPECT_EQ(GfxTestCooperativeLevel(gfx.device), GFX_OK);
    // The clear comes before the scene begins and has to work there too. Its three colour bytes
    // all differ, so swapped channels would show in the lower half.
    ASSERT_EQ(GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3C5064, 1.0f), GFX_OK);
    ASSERT_EQ(GfxBeginScene(gfx.device), GFX_OK);
    // A quad over the top half only, in the world's upper half (y > 0).
    GfxApplyFrameDefaults(gfx.device);
    PlainColours(gfx.device);
    SetTestCamera(gfx.device, gfx.width, gfx.height);
    DrawColouredQuad(gfx.device, -20, 0, 20, 20, 0, 0xFFFF0000);
    ASSERT_EQ(GfxEndScene(gfx.device), GFX_OK);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_clear_and_read_back");
    // Stops the test on a short picture, before the pixel lookups below index into it.
    ASSERT_EQ(pic.size(), 64u * 48u);
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 10, 5)), ColourText(0xFFFF0000));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 10, 40)), ColourText(0xFF3C5064));
    EXPECT_EQ(GfxPresent(gfx.device), GFX_OK);
}

// Follows the device through a change of size: the first reset succeeds yet leaves it in
// GFX_DEVICE_NOT_RESET, where presenting reports GFX_DEVICE_LOST, and the second brings it back to
// GFX_OK. A caller that stopped after the first good result would never present again.
TEST(GfxDevice, ModeChangeResetAsksForOneMoreResetAndForgetsStates)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    GfxDevice* d = gfx.device;
    GfxApplyFrameDefaults(d);
    // Neither side equals the fixture's 32, and the two differ from each other, so an old size or
    // a swapped width and height is caught below.
    GfxPresentParams params = {48, 40, true, 0, false};
    EXPECT_EQ(GfxReset(d, params), GFX_OK);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_DEVICE_NOT_RESET);
    EXPECT_EQ(GfxPresent(d), GFX_DEVICE_LOST);
    // The frame's reset sequence: reset again, then set the fixed states.
    EXPECT_EQ(GfxReset(d, params), GFX_OK);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_OK);
    // These are the device's own starting values, not the frame defaults applied above, which cull
    // clockwise and set an ambient of 0xFFBBBBBB. Reading them back shows that the reset dropped
    // the earlier states.
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_CULLMODE), (uint32_t)GFX_CULL_CCW);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_AMBIENT), 0u);
    EXPECT_TRUE(MatIsIdentity(GfxGetTransform(d, GFX_VIEW)));
    Viewport vp = GfxGetViewport(d);
    EXPECT_EQ(vp.width, 48);
    EXPECT_EQ(vp.height, 40);
    // The new size is drawn into to its last pixel.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF00FF00, 1.0f);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
    // With 48 x 40 = 1920 pixels the last one is index 1919, column 47 of row 39. It lies outside
    // the old 32 x 32 area in both directions, so a viewport or buffer of the old size would leave
    // it without the clear colour.
    ASSERT_EQ(pic.size(), 48u * 40u);
    EXPECT_EQ(ColourText(pic.back()), ColourText(0xFF00FF00));
    EXPECT_EQ(GfxPresent(d), GFX_OK);
}

// Forced states come in two kinds. GFX_DEVICE_LOST and GFX_DRIVER_INTERNAL_ERROR stay until the
// test lifts them, while GFX_DEVICE_NOT_RESET ends with a successful reset. Forced reset failures
// are a separate counter that failing resets use up.
TEST(GfxDevice, TestSeamForcesEveryDeviceState)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 16, 16));
    GfxDevice* d = gfx.device;
    GfxPresentParams params = {16, 16, true, 0, false};
    for (GfxResult state : {GFX_DEVICE_LOST, GFX_DRIVER_INTERNAL_ERROR}) {
        GfxForceDeviceState(d, state);
        EXPECT_EQ(GfxTestCooperativeLevel(d), state);
        // Resets do not cure these; only the seam does.
        GfxReset(d, params);
        // Two resets are the full sequence that brings a working device through a mode change, so
        // a state that outlasts both is not merely waiting for the second.
        GfxReset(d, params);
        EXPECT_EQ(GfxTestCooperativeLevel(d), state);
        GfxForceDeviceState(d, GFX_OK);
        EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_OK);
    }
    EXPECT_EQ(GfxPresent(d), GFX_OK);

    // A forced "needs reset" ends with the next good reset, as a real one would.
    GfxForceDeviceState(d, GFX_DEVICE_NOT_RESET);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_DEVICE_NOT_RESET);
    // The next two resets fail and the third is a real one. A failed reset must not clear the
    // waiting state, or the caller would stop retrying too early.
    GfxForceResetFailures(d, 2);
    EXPECT_EQ(GfxReset(d, params), GFX_FAIL);
    EXPECT_EQ(GfxReset(d, params), GFX_FAIL);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_DEVICE_NOT_RESET);
    // One good reset is enough here because the device was already waiting for it; from GFX_OK the
    // first good reset would only lead to GFX_DEVICE_NOT_RESET.
    EXPECT_EQ(GfxReset(d, params), GFX_OK);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_OK);

    // A failing mode-change reset also leaves the device waiting for a reset.
    GfxForceResetFailures(d, 1);
    EXPECT_EQ(GfxReset(d, params), GFX_FAIL);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_DEVICE_NOT_RESET);
    EXPECT_EQ(GfxReset(d, params), GFX_OK);
    EXPECT_EQ(GfxTestCooperativeLevel(d), GFX_OK);
}

// Asks for no multisampling, for the smallest useful count and for one that a driver may well not
// have. The sample count is passed when the fixture is opened, so each pass opens a new one.
TEST(GfxDevice, MultisamplingWhenOfferedAndNoneOtherwise)
{
    // Whatever the driver gives, the count the device reports is what the edges show.
    for (int asked : {0, 2, 64}) {
        SCOPED_TRACE(asked);
        GfxFixture gfx;
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32, asked));
        GfxDevice* d = gfx.device;
        int samples = GfxGetMultisampleSamples(d);
        GfxAdapterInfo info;
        ASSERT_TRUE(GfxQueryAdapter(gfx.window, &info));
        EXPECT_GT(info.desktopWidth, 0);
        // Used when offered (the driver may round the count up), none otherwise.
        bool offered = asked >= 2 && asked <= info.maxMultisampleSamples;
        // With a maximum of 8, asking for 2 may give anything from 2 to 8, but asking for 64 must
        // give 0: a request above the maximum is dropped, not lowered to it.
        if (offered) {
            EXPECT_GE(samples, asked);
            EXPECT_LE(samples, info.maxMultisampleSamples);
        } else {
            EXPECT_EQ(samples, 0);
        }
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
        GfxApplyFrameDefaults(d);
        PlainColours(d);
        SetTestCamera(d, 32, 32);
        // The long edge runs from the top left to the bottom right corner and cuts the pixels
        // along the diagonal in two. The corners run counter-clockwise on screen, so the clockwise
        // culling of the frame defaults keeps the triangle.
        const GfxColouredVertex v[3] = {{-10, 10, 0, 0xFFFFFFFF, 0, 0},
                                        {10, -10, 0, 0xFFFFFFFF, 0, 0},
                                        {10, 10, 0, 0xFFFFFFFF, 0, 0}};
        DrawColouredTriangles(d, v, 3);
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, ("gfx_multisample_" + std::to_string(asked)).c_str());
        int partial = 0;
        // White on black has a blue byte of 0 or 255 only. A value between them, about 128 for a
        // half covered pixel, can come only from several samples averaged into one pixel.
        for (uint32_t p : pic) partial += (p & 0xFF) != 0 && (p & 0xFF) != 0xFF;
        // Compares two yes-or-no answers, so it fails both when samples are reported but the edge
        // is hard and when the edge is soft but none are reported.
        EXPECT_EQ(partial > 0, samples > 0) << partial << " partly covered pixels, " << samples
                                            << " samples";
    }
}

// Settles the states with one draw, sets them again to the values they have, and expects the
// second draw to send nothing.
TEST(GfxDevice, StatesSetToTheirValueCostNothing)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 16, 16));
    GfxDevice* d = gfx.device;
    GfxApplyFrameDefaults(d);
    PlainColours(d);
    SetTestCamera(d, 16, 16);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    const GfxMaterial material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    GfxSetMaterial(d, material);
    // Room for one triangle of 24-byte vertices. The contents are never filled in, because only
    // calls are counted here and no pixel is looked at.
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 3 * 24, GFX_USAGE_STATIC, GFX_FVF_COLOURED);
    ASSERT_NE(vb, nullptr);
    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    GfxSetStreamSource(d, vb, 24);
    // Whatever the set-up left waiting to be sent goes out by the end of this draw, so the counts
    // start from a settled device.
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);

    // Everything set again to the value it has: the next draw sends no state at all.
    GfxResetStats(d);
    // Both counters start at zero together: the device's own statistics and the calls the wrappers
    // see.
    gGlStateCalls = 0;
    const GfxRenderState states[] = {
        GFX_RS_ZENABLE,         GFX_RS_ZWRITEENABLE, GFX_RS_ALPHATESTENABLE, GFX_RS_SRCBLEND,
        GFX_RS_DESTBLEND,       GFX_RS_CULLMODE,     GFX_RS_ALPHAREF,        GFX_RS_ALPHAFUNC,
        GFX_RS_ALPHABLENDENABLE, GFX_RS_SPECULARENABLE, GFX_RS_TEXTUREFACTOR, GFX_RS_LIGHTING,
        GFX_RS_AMBIENT,         GFX_RS_NORMALIZENORMALS, GFX_RS_DIFFUSEMATERIALSOURCE};
    // Each value is read from the device and handed straight back, so the loop needs no list of
    // the values in force and stays right if the frame defaults change.
    for (GfxRenderState s : states) GfxSetRenderState(d, s, GfxGetRenderState(d, s));
    for (GfxTransformKind k : {GFX_WORLD, GFX_VIEW, GFX_PROJECTION, GFX_TEXTURE0, GFX_TEXTURE1})
        GfxSetTransform(d, k, GfxGetTransform(d, k));
    // Enabling is a repeat only because the frame defaults leave both lights on; with one of them
    // off, this loop would cause a real change and the zero below would fail.
    for (int i = 0; i < 2; ++i) {
        GfxLight light;
        ASSERT_TRUE(GfxGetLight(d, i, &light));
        GfxSetLight(d, i, light);
        GfxEnableLight(d, i, true);
    }
    PlainColours(d);
    GfxSetMaterial(d, material);
    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    GfxSetStreamSource(d, vb, 24);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    GfxStats stats = GfxGetStats(d);
    EXPECT_EQ(stats.draws, 1u);
    EXPECT_EQ(stats.triangles, 1u);
    EXPECT_EQ(stats.stateChanges, 0u);
    // The device's own count could stay at 0 while a call slipped past its cache. This second
    // count is taken at the library's door and would show it.
    EXPECT_EQ(gGlStateCalls, 0u);
    GfxResetStats(d);

    // Two real changes, SRCALPHA to ONE and SELECTARG1 to MODULATE, have to be counted. Without
    // this half, a counter that never moved would pass the zero check above. One device state may
    // take several OpenGL calls, hence at least 2 and not exactly 2.
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    EXPECT_GE(GfxGetStats(d).stateChanges, 2u);
    GfxReleaseVertexBuffer(vb);
}

TEST(GfxDevice, SwitchingTexturesSendsOnlyTheBinding)
{
    // The scene renderer changes the texture between most meshes: once both textures
    // have taken the stage's filters, a switch is one binding and nothing else.
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 16, 16));
    GfxDevice* d = gfx.device;
    GfxApplyFrameDefaults(d);
    SetTestCamera(d, 16, 16);
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFF808080);
    // Neither texture gets any contents; what matters is that they are two objects the device must
    // tell apart.
    GfxTexture* a = GfxCreateTexture(d, 4, 4, 0, GFX_FMT_A8R8G8B8, false);
    GfxTexture* b = GfxCreateTexture(d, 4, 4, 0, GFX_FMT_A8R8G8B8, false);
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 3 * 32, GFX_USAGE_STATIC, GFX_FVF_MESH);
    ASSERT_TRUE(a && b && vb);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetStreamSource(d, vb, 32);
    // OpenGL keeps filter and wrap modes with the texture object, so each texture has to be drawn
    // with once before it holds the stage's settings. The loop ends on a, which makes the switch
    // to b below a real change.
    for (GfxTexture* t : {a, b, a}) {
        GfxSetTexture(d, 0, t);
        ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    }
    gGlStateCalls = 0;
    GfxSetTexture(d, 0, b);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    // The one call is glBindTexture. A second would mean that the filters were sent again or that
    // a texture unit was selected without need.
    EXPECT_EQ(gGlStateCalls, 1u);
    // With the second stage in use too, the switch on the first is still one call.
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 0);
    // The second stage holds a throughout, so the same texture is bound on both stages at times
    // and the device has to remember the bindings per stage.
    GfxSetTexture(d, 1, a);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    // Stage 0 still holds b, so it has to go back to a before the switch to b can be measured.
    // This draw also takes the first unit's binding through a change once the second stage is set
    // up, leaving only the bind itself for the measured draw.
    GfxSetTexture(d, 0, a);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    gGlStateCalls = 0;
    GfxSetTexture(d, 0, b);
    ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 1), GFX_OK);
    EXPECT_EQ(gGlStateCalls, 1u);
    GfxReleaseVertexBuffer(vb);
    GfxReleaseTexture(a);
    GfxReleaseTexture(b);
}

TEST(GfxDevice, AfterTheResetSequenceTheSameStatesDrawTheSamePicture)
{
    // A lit, textured quad with a second stage adding a generated reflection: what the
    // device's caches remember of OpenGL must be forgotten with the reset, or states
    // set again afterwards would be taken as already there.
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    GfxDevice* d = gfx.device;
    // Texels run row by row from the top: red and green above, blue and white below.
    const uint32_t quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t grey[4] = {0xFF202020, 0xFF404040, 0xFF606060, 0xFF808080};
    // Both textures are filled once and drawn with again after the resets, so ordinary textures
    // must keep their contents through the sequence.
    GfxTexture* base = GfxCreateTexture(d, 2, 2, 1, GFX_FMT_A8R8G8B8, false);
    GfxTexture* shine = GfxCreateTexture(d, 2, 2, 1, GFX_FMT_A8R8G8B8, false);
    ASSERT_TRUE(GfxUpdateTexture(base, quadrants, 2, 2) && GfxUpdateTexture(shine, grey, 2, 2));
    // Sets up the picture from the frame defaults upwards on every call, so both runs ask the
    // device for the same states whatever was set between them.
    auto draw = [&](const char* name) {
        GfxApplyFrameDefaults(d);
        SetTestCamera(d, 32, 32);
        GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
        GfxMaterial m = {{0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
        GfxSetMaterial(d, m);
        GfxSetTexture(d, 0, base);
        GfxSetTexture(d, 1, shine);
        // Point sampling keeps hard borders between the four texels, so a wrong filter after the
        // reset changes many pixels.
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
        GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
        GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_ADD);
        GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
        GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
        // The low bits name a coordinate set and the flag asks for coordinates generated from the
        // reflection vector, which then pass through the texture matrix below.
        GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1 | GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
        GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
        // Brings reflection components from -1..1 into the texture's 0..1: each is halved and the
        // last row adds 0.5, so -1 becomes 0 and 1 becomes 1.
        const Mat4 bias = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}}};
        GfxSetTransform(d, GFX_TEXTURE1, bias);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
        DrawMeshQuad(d, -10, -10, 10, 10, 0);
        return ReadGfxPicture(gfx, name);
    };
    std::vector<uint32_t> before = draw("gfx_before_reset");
    // Something unlike the picture in every state family, as a frame would leave it.
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetTransform(d, GFX_WORLD, MatScaling(0.1f, 0.1f, 0.1f));

    // The size stays 32 x 32, and still the first reset leaves the device asking for a second one.
    GfxPresentParams params = {32, 32, true, 0, false};
    ASSERT_EQ(GfxReset(d, params), GFX_OK);
    ASSERT_EQ(GfxTestCooperativeLevel(d), GFX_DEVICE_NOT_RESET);
    ASSERT_EQ(GfxReset(d, params), GFX_OK);
    ASSERT_EQ(GfxTestCooperativeLevel(d), GFX_OK);
    std::vector<uint32_t> after = draw("gfx_after_reset");
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    // Allows each pixel a difference of 1 for rounding and counts the rest, so a failure tells how
    // much of the picture changed.
    for (size_t i = 0; i < before.size(); ++i) differing += !ColoursNear(before[i], after[i], 1);
    EXPECT_EQ(differing, 0);
    // And the picture is the lit, textured one: red quarter at the top left.
    EXPECT_GT((before[4 * 32 + 4] >> 16) & 0xFF, 0x80u) << ColourText(before[4 * 32 + 4]);
    GfxSetTexture(d, 0, nullptr);
    GfxSetTexture(d, 1, nullptr);
    GfxReleaseTexture(base);
    GfxReleaseTexture(shine);
}
