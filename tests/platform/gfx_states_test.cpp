/*
 * Checks the device's render, stage, light and material states by drawing simple quads and
 * comparing pixels with colours worked out by hand or by the test. GfxStateTest opens a 32 x 32
 * device, applies the frame defaults and switches to plain vertex colours; a test then changes the
 * states it is about, draws and reads the picture back. States add up within a test, so the order
 * of its steps matters, and a clear stands where an earlier quad's colour or depth could decide
 * the result. Textures made through the fixture are released when the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/gfx_fixture.h"

namespace {

const uint32_t kBlack = 0xFF000000;

// Takes one byte of an ARGB colour: shift 24 is alpha, 16 red, 8 green and 0 blue.
int Channel(uint32_t c, int shift) { return (int)((c >> shift) & 0xFF); }

// Lets a test write down a sum without caring for overflow: a channel of 319 becomes 255 and one
// of -20 becomes 0, as the colour buffer would hold them.
uint32_t Argb(int a, int r, int g, int b)
{
    // Clamping has to come before the shift, or a value outside 0..255 would spill into the
    // neighbouring channels.
    auto clamp = [](int v) { return (uint32_t)std::clamp(v, 0, 255); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// Members are used directly by the tests and by the helpers further down, which take the fixture
// by reference. d only points at the device inside gfx.
struct GfxStateTest : ::testing::Test {
    GfxFixture gfx;
    GfxDevice* d = nullptr;
    std::vector<GfxTexture*> textures;

    // Unlit comes after the frame defaults because those turn lighting on. If the device cannot be
    // opened, the assertion ends SetUp and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
        d = gfx.device;
        GfxApplyFrameDefaults(d);
        SetTestCamera(d, gfx.width, gfx.height);
        Unlit();
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    }
    // Runs while gfx still exists, so the device is there for the releases. It also runs after a
    // failed SetUp, when the list is empty.
    void TearDown() override
    {
        for (GfxTexture* t : textures) GfxReleaseTexture(t);
    }

    // Vertex colours straight through: stage 0 shows the diffuse colour and alpha.
    void Unlit()
    {
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_CURRENT);
        AlphaStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_CURRENT);
    }
    // Sets the operation and both arguments together, so nothing of an earlier case stays behind
    // on the stage. Alpha is set apart from it, by AlphaStage.
    void Stage(int s, uint32_t op, uint32_t a1, uint32_t a2)
    {
        GfxSetStageState(d, s, GFX_TSS_COLOROP, op);
        GfxSetStageState(d, s, GFX_TSS_COLORARG1, a1);
        GfxSetStageState(d, s, GFX_TSS_COLORARG2, a2);
    }
    void AlphaStage(int s, uint32_t op, uint32_t a1, uint32_t a2)
    {
        GfxSetStageState(d, s, GFX_TSS_ALPHAOP, op);
        GfxSetStageState(d, s, GFX_TSS_ALPHAARG1, a1);
        GfxSetStageState(d, s, GFX_TSS_ALPHAARG2, a2);
    }
    // Takes size x size texels, top row first, and makes a texture with a single level. The
    // fixture owns the result, so tests must not release it themselves.
    GfxTexture* Texture(const std::vector<uint32_t>& argb, int size)
    {
        GfxTexture* t = GfxCreateTexture(d, size, size, 1, GFX_FMT_A8R8G8B8, false);
        EXPECT_TRUE(GfxUpdateTexture(t, argb.data(), size, size));
        textures.push_back(t);
        return t;
    }
    // Four equal texels, so neither coordinates nor filters can change what is sampled.
    GfxTexture* Solid(uint32_t argb) { return Texture(std::vector<uint32_t>(4, argb), 2); }
    // Top-left red, top-right green, bottom-left blue, bottom-right white.
    GfxTexture* Quadrants()
    {
        return Texture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 2);
    }
    std::vector<uint32_t> Picture(const char* name = nullptr) { return ReadGfxPicture(gfx, name); }
    // Reads the whole picture on every call and returns one pixel next to the middle, well away
    // from the edges of the quads.
    uint32_t Centre()
    {
        std::vector<uint32_t> pic = Picture();
        return PixelAt(gfx, pic, 16, 16);
    }
    // Covers the 20 x 20 units that the test camera shows at this window size. A smaller z is
    // nearer to the viewer.
    void FullQuad(uint32_t colour, float z = 0) { DrawColouredQuad(d, -10, -10, 10, 10, z, colour); }
};

// On a failure the actual argument is evaluated once more for the message, so an argument such as
// Centre() reads the picture a second time, but only then.
#define EXPECT_COLOUR_NEAR(actual, expected, tol)                                  \
    EXPECT_TRUE(ColoursNear((actual), (expected), (tol)))                          \
        << "actual " << ColourText(actual) << " expected " << ColourText(expected)

// A quad that runs clockwise on screen: the fixture's quad with two corners swapped.
void DrawClockwiseQuad(GfxDevice* d, uint32_t c)
{
    const GfxColouredVertex v[6] = {
        {-10, 10, 0, c, 0, 0}, {10, 10, 0, c, 1, 0}, {10, -10, 0, c, 1, 1},
        {-10, 10, 0, c, 0, 0}, {10, -10, 0, c, 1, 1}, {-10, -10, 0, c, 0, 1},
    };
    DrawColouredTriangles(d, v, 6);
}

}  // namespace

// The cull mode names the winding that is thrown away: GFX_CULL_CW keeps counter-clockwise quads
// and drops clockwise ones.
TEST_F(GfxStateTest, CullModesJudgeTheWindingOnScreen)
{
    struct Case {
        uint32_t cull;
        bool counterClockwiseShows, clockwiseShows;
    } cases[] = {{GFX_CULL_CW, true, false}, {GFX_CULL_CCW, false, true}, {GFX_CULL_NONE, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        GfxSetRenderState(d, GFX_RS_CULLMODE, c.cull);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        FullQuad(0xFFFF0000);
        // Compares whether the quad showed with whether it should; a culled quad leaves the black
        // of the clear. The clear before the second quad keeps the first one's colour and depth
        // out of its result.
        EXPECT_EQ(Centre() == 0xFFFF0000, c.counterClockwiseShows);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        DrawClockwiseQuad(d, 0xFF00FF00);
        EXPECT_EQ(Centre() == 0xFF00FF00, c.clockwiseShows);
    }
    // A mirrored world matrix turns the winding round, as the ship's mirrored arm does.
    GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    // Negating x turns a clockwise quad into a counter-clockwise one on screen. It must therefore
    // pass clockwise culling, although its vertices are the ones dropped in the first case above.
    GfxSetTransform(d, GFX_WORLD, MatScaling(-1, 1, 1));
    DrawClockwiseQuad(d, 0xFF0000FF);
    EXPECT_EQ(ColourText(Centre()), ColourText(0xFF0000FF));
}

TEST_F(GfxStateTest, DepthTestAndDepthWrite)
{
    // Near red first, then far green: the depth test keeps red.
    FullQuad(0xFFFF0000, -2);
    // Drawn second but at z = 2, behind the red one at -2, so only the stored depth can keep it
    // out.
    FullQuad(0xFF00FF00, 2);
    EXPECT_EQ(ColourText(Centre()), ColourText(0xFFFF0000));
    // The near quad without depth writing leaves room for the far one.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    // Off for the red quad alone. Turned back on before the green one, so the two draws differ in
    // just this state.
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 0);
    FullQuad(0xFFFF0000, -2);
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
    FullQuad(0xFF00FF00, 2);
    EXPECT_EQ(ColourText(Centre()), ColourText(0xFF00FF00));
    // Without the depth test the last one drawn wins.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    // The order of near and far is the same as in the first step, yet now green has to win.
    GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
    FullQuad(0xFFFF0000, -2);
    FullQuad(0xFF00FF00, 2);
    EXPECT_EQ(ColourText(Centre()), ColourText(0xFF00FF00));
    // A depth clear to 0 hides everything drawn with the test on, even with writes off.
    GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 0);
    // Depth 0 is the nearest value, so nothing drawn later can pass in front of it. OpenGL's own
    // clear obeys the depth mask, which is off here, so the device has to lift the mask for the
    // clear; otherwise the older, farther depths would let the white quad show.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 0.0f);
    FullQuad(0xFFFFFFFF, 0);
    EXPECT_EQ(ColourText(Centre()), ColourText(kBlack));
}

TEST_F(GfxStateTest, BlendFactors)
{
    // The source alpha 0x80 is close to a half, and both colours have unequal channels, so
    // mixed-up factors give visibly different results.
    const uint32_t dst = 0xFF4080C0, src = 0x80FF0080;
    struct Case {
        uint32_t srcBlend, dstBlend;
    } cases[] = {
        {GFX_BLEND_ONE, GFX_BLEND_ZERO},          {GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},      {GFX_BLEND_ONE, GFX_BLEND_ONE},
        {GFX_BLEND_ZERO, GFX_BLEND_SRCCOLOR},     {GFX_BLEND_ZERO, GFX_BLEND_INVSRCCOLOR},
        {GFX_BLEND_SRCCOLOR, GFX_BLEND_ZERO},
    };
    // Works out a blend factor between 0 and 1 for one channel, from the source colour only. The
    // default branch stands for GFX_BLEND_INVSRCALPHA, the one factor in the table without a case
    // of its own.
    auto factor = [&](uint32_t f, int shift) -> double {
        double a = Channel(src, 24) / 255.0, s = Channel(src, shift) / 255.0;
        switch (f) {
        case GFX_BLEND_ZERO: return 0;
        case GFX_BLEND_ONE: return 1;
        case GFX_BLEND_SRCCOLOR: return s;
        case GFX_BLEND_INVSRCCOLOR: return 1 - s;
        case GFX_BLEND_SRCALPHA: return a;
        default: return 1 - a;
        }
    };
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.srcBlend) + " " + std::to_string(c.dstBlend));
        GfxSetRenderState(d, GFX_RS_SRCBLEND, c.srcBlend);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, c.dstBlend);
        // The clear colour serves as the destination of the blend, so it has to be renewed for
        // every case.
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, dst, 1.0f);
        FullQuad(src);
        int rgb[3];
        for (int i = 0; i < 3; ++i) {
            int shift = 16 - 8 * i;
            // Source times its factor plus destination times its factor. With SRCALPHA and
            // INVSRCALPHA, red gives 255 x 0.502 + 64 x 0.498, about 160. With ONE and ONE it
            // gives 319, which Argb cuts to 255.
            double v = Channel(src, shift) * factor(c.srcBlend, shift) +
                       Channel(dst, shift) * factor(c.dstBlend, shift);
            rgb[i] = (int)std::lround(v);
        }
        EXPECT_COLOUR_NEAR(Centre(), Argb(255, rgb[0], rgb[1], rgb[2]), 2);
    }
}

TEST_F(GfxStateTest, AlphaTestAgainstTheReference)
{
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 1);
    // The reference is given as 0..255 while OpenGL takes a fraction, so 16 has to become the same
    // fraction as a vertex alpha of 16. The cases with alpha 16 fail if the two round apart.
    GfxSetRenderState(d, GFX_RS_ALPHAREF, 16);
    struct Case {
        uint32_t func, alpha;
        bool drawn;
    } cases[] = {
        {GFX_CMP_GREATEREQUAL, 15, false}, {GFX_CMP_GREATEREQUAL, 16, true},
        {GFX_CMP_GREATER, 16, false},      {GFX_CMP_LESS, 15, true},
        {GFX_CMP_ALWAYS, 0, true},         {GFX_CMP_NEVER, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.func) + " " + std::to_string(c.alpha));
        GfxSetRenderState(d, GFX_RS_ALPHAFUNC, c.func);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        // Puts the alpha above a white colour, so 16 gives 0x10FFFFFF. Blending is off, so a quad
        // that passes shows as full white however small its alpha is.
        FullQuad(c.alpha << 24 | 0x00FFFFFF);
        EXPECT_EQ(Centre() == 0xFFFFFFFF, c.drawn) << ColourText(Centre());
    }
}

TEST_F(GfxStateTest, StageOperationsAndArguments)
{
    const uint32_t tex = 0xFF8040C0, diffuse = 0xFF408020, factor = 0xFF102030;
    // Applies a formula to red, green and blue and sets alpha to 255. Modulating tex with diffuse
    // gives red 128 x 64 / 255 = 32, green 32 and blue 24, which is 0xFF202018. Argb clamps the
    // outcome, so the formulas may run out of range.
    auto per = [](uint32_t a, uint32_t b, int (*f)(int, int)) {
        return Argb(255, f(Channel(a, 16), Channel(b, 16)), f(Channel(a, 8), Channel(b, 8)),
                    f(Channel(a, 0), Channel(b, 0)));
    };
    struct Case {
        const char* what;
        uint32_t op, arg1, arg2;
        uint32_t expected;
    } cases[] = {
        {"texture", GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, tex},
        {"diffuse as arg 2", GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, diffuse},
        {"factor", GFX_TOP_SELECTARG1, GFX_TA_TFACTOR, GFX_TA_DIFFUSE, factor},
        {"current is diffuse on stage 0", GFX_TOP_SELECTARG1, GFX_TA_CURRENT, GFX_TA_TEXTURE, diffuse},
        {"modulate", GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         per(tex, diffuse, [](int a, int b) { return a * b / 255; })},
        {"modulate factor", GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_TFACTOR,
         per(tex, factor, [](int a, int b) { return a * b / 255; })},
        {"add", GFX_TOP_ADD, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         per(tex, diffuse, [](int a, int b) { return a + b; })},
        {"add signed", GFX_TOP_ADDSIGNED, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         per(tex, diffuse, [](int a, int b) { return a + b - 128; })},
        {"add signed twice", GFX_TOP_ADDSIGNED2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         per(tex, diffuse, [](int a, int b) { return 2 * (a + b - 128); })},
    };
    // Texture and factor stay set through all the cases, so an operation that reads the wrong
    // argument shows another of the three colours and does not fall back on a default.
    GfxSetTexture(d, 0, Solid(tex));
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, factor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage(0, c.op, c.arg1, c.arg2);
        // The quads lie at the same depth with no clear between them, so the depth test must let
        // equal depths pass, or the first case's colour would stay.
        FullQuad(diffuse);
        EXPECT_COLOUR_NEAR(Centre(), c.expected, 3);
    }
}

TEST_F(GfxStateTest, SecondStageAndTheDisabledCascade)
{
    const uint32_t tex0 = 0xFF808080, tex1 = 0xFF204060, diffuse = 0xFFFF8040;
    GfxSetTexture(d, 0, Solid(tex0));
    GfxSetTexture(d, 1, Solid(tex1));
    // The coloured vertices carry a single pair of coordinates, so the second stage has to read
    // set 0 as well.
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 0);
    Stage(0, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    Stage(1, GFX_TOP_ADD, GFX_TA_CURRENT, GFX_TA_TEXTURE);
    AlphaStage(1, GFX_TOP_SELECTARG1, GFX_TA_CURRENT, GFX_TA_TEXTURE);
    // Red is 255 x 128 / 255 = 128 after the first stage, and the second adds 0x20, giving 0xA0.
    FullQuad(diffuse);
    // (diffuse x grey) + tex1
    EXPECT_COLOUR_NEAR(Centre(), Argb(255, 0x80 + 0x20, 0x40 + 0x40, 0x20 + 0x60), 3);

    // Stage 0 disabled switches stage 1 off too: plain diffuse.
    Stage(0, GFX_TOP_DISABLE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    // Stage 1 is still set to add its texture, so a cascade that did not stop at stage 0 would
    // raise every channel.
    FullQuad(diffuse);
    EXPECT_COLOUR_NEAR(Centre(), diffuse, 1);

    // A stage without a texture samples white: modulate leaves the diffuse colour.
    Stage(0, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    Stage(1, GFX_TOP_DISABLE, GFX_TA_CURRENT, GFX_TA_TEXTURE);
    // Removes the texture while the operation still asks for one. White is the neutral value for a
    // product; sampling black would blank the quad.
    GfxSetTexture(d, 0, nullptr);
    FullQuad(diffuse);
    EXPECT_COLOUR_NEAR(Centre(), diffuse, 1);
}

TEST_F(GfxStateTest, AlphaOperationsFeedTheBlend)
{
    // White drawn over black with source-alpha blending shows the stage's alpha as grey.
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    // White texels with alpha 0x40, so the colour stays at full and only alpha can change the
    // result.
    GfxSetTexture(d, 0, Solid(0x40FFFFFF));
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    // Each grey is 255 times the resulting alpha. For the product that is 0x40 x 0x80 / 255 = 32,
    // or 0x20.
    struct Case {
        const char* what;
        uint32_t op, arg1, arg2;
        int grey;
    } cases[] = {
        {"texture alpha", GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x40},
        {"diffuse alpha", GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE, 0x80},
        {"product", GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x20},
        {"disabled passes diffuse", GFX_TOP_DISABLE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Blending mixes with what is already there, so each case needs the black background anew.
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        AlphaStage(0, c.op, c.arg1, c.arg2);
        FullQuad(0x80FFFFFF);
        EXPECT_COLOUR_NEAR(Centre(), Argb(255, c.grey, c.grey, c.grey), 2);
    }
}

TEST_F(GfxStateTest, AddressingWrapsOrClampsAndPassThroughTransformsUseTheThirdRow)
{
    // Four different texels tell by colour which half of u and which half of v was sampled.
    GfxSetTexture(d, 0, Quadrants());
    GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    // u and v run 0..2 over the picture.
    Mat4 twice = MatScaling(2, 2, 1);
    GfxSetTransform(d, GFX_TEXTURE0, twice);
    // Without this flag the matrix is set but the coordinates go through unchanged.
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    std::vector<uint32_t> pic = Picture("gfx_wrap");
    // Pixel 20 is u = 1.25: the red of the second copy.
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 20, 4)), ColourText(0xFFFF0000));
    // Here u and v are both about 1.78; wrapping leaves 0.78, the bottom right texel.
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 28)), ColourText(0xFFFFFFFF));

    GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSV, GFX_TADDRESS_CLAMP);
    // The same coordinates now stop at the edge. Pixel 20 has u = 1.28 and samples the right
    // column, green instead of red, and pixel (4, 28) has only v past the edge and gives blue.
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    pic = Picture("gfx_clamp");
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 20, 4)), ColourText(0xFF00FF00));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 28)), ColourText(0xFFFFFFFF));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 4, 28)), ColourText(0xFF0000FF));

    // Two-component coordinates go in as (u, v, 1): the third row moves them.
    Mat4 shift = MatIdentity();
    // Adds 0.5 to u and nothing to v. Pixel 4 moves from u = 0.14 to 0.64, the green texel, where
    // a matrix that ignored this row would leave red. Pixel 28 goes to 1.39 and stays green
    // because clamping is still on from above.
    shift.m[2][0] = 0.5f;
    GfxSetTransform(d, GFX_TEXTURE0, shift);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    pic = Picture("gfx_shifted");
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 4, 4)), ColourText(0xFF00FF00));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 28, 4)), ColourText(0xFF00FF00));
}

TEST_F(GfxStateTest, MagnificationFilters)
{
    GfxSetTexture(d, 0, Texture({kBlack, 0xFFFFFFFF, kBlack, 0xFFFFFFFF}, 2));
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    // Each texel is 16 pixels wide, so the border falls between pixels 15 and 16 and a point
    // sample switches there at once.
    GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    std::vector<uint32_t> pic = Picture();
    EXPECT_EQ(PixelAt(gfx, pic, 14, 16), kBlack);
    EXPECT_EQ(PixelAt(gfx, pic, 17, 16), 0xFFFFFFFFu);
    GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
    // Without clamping, linear filtering at the left edge would mix in the white column from the
    // other side, and the check on pixel 2 would fail.
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    pic = Picture();
    // Pixel 15 has u = 0.484, which lies 0.47 of the way from the centre of the black texel to
    // that of the white one, so about 120 is expected. The bounds are wide but still exclude both
    // texel colours.
    int mid = Channel(PixelAt(gfx, pic, 15, 16), 16);
    EXPECT_GT(mid, 60);
    EXPECT_LT(mid, 200);
    EXPECT_LT(Channel(PixelAt(gfx, pic, 2, 16), 16), 8);
}

TEST_F(GfxStateTest, MaterialOrVertexColourAsTheDiffuseSource)
{
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0);
    // Leaves light 0 as the only source. With ambient at 0 too, the lit colour is the material's
    // diffuse colour times that light.
    GfxEnableLight(d, 1, false);
    // Travels along +z straight at the quad, which faces -z, so the light counts in full.
    GfxLight light = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1}, 1000};
    GfxSetLight(d, 0, light);
    GfxMaterial m = {};
    // Lit in full this gives 0x80, 0x40 and 0, the 0xFF804000 expected below.
    m.diffuse = {0.5f, 0.25f, 0, 1};
    GfxSetMaterial(d, m);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);

    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFF804000, 2);
    // Vertex colour asked for, but the mesh has none: the material stays.
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_COLOR1);
    // The next quad should give the same colour as the last, so without a clear a quad that was
    // not drawn would pass unnoticed.
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFF804000, 2);
    // Unlit with vertex colours: the colour as it is, with the material unchanged after.
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    FullQuad(0xFF00FF00);
    EXPECT_COLOUR_NEAR(Centre(), 0xFF00FF00, 1);
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    // OpenGL can let vertex colours overwrite the material itself. The green quad must not leave
    // its colour there, so the material is drawn with once more, without being set again.
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFF804000, 2);
    // Unlit without vertex colours: white.
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFFFFFFFF, 1);
}

TEST_F(GfxStateTest, DirectionalLightsAndAmbient)
{
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    // Ambient puts a floor of 0x20 under every case, so a quad turned away from the light is dark
    // grey and not black.
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFF202020);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxEnableLight(d, 1, false);
    GfxMaterial m = {};
    // The ambient part has to be white as well, or the floor would not show.
    m.diffuse = m.ambient = {1, 1, 1, 1};
    GfxSetMaterial(d, m);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);
    // The diffuse share is the cosine between light and quad: for {1, 0, 1} that is 0.707 x 0.99 x
    // 255, about 180, on top of 0x20. A light from behind has a negative cosine, which must count
    // as 0 and not darken the ambient part.
    struct Case {
        Vec3 direction;  // the way the light travels; the quad faces -z
        int grey;
    } cases[] = {
        {{0, 0, 1}, 255},
        {{0, 0, -1}, 0x20},
        {{1, 0, 1}, 0x20 + 180},
        {{0, 1, 0}, 0x20},
    };
    for (const Case& c : cases) {
        // Packs the direction into one number for the failure message: {1, 0, 1} gives 101 and {0,
        // 0, -1} gives -1.
        SCOPED_TRACE(c.direction.x * 100 + c.direction.y * 10 + c.direction.z);
        GfxLight light = {{0.99f, 0.99f, 0.99f, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                          Vec3Normalize(c.direction), 1000};
        // The direction changes between draws while the light stays enabled, so the device has to
        // send it again each time.
        GfxSetLight(d, 0, light);
        DrawMeshQuad(d, -10, -10, 10, 10, 0);
        EXPECT_COLOUR_NEAR(Centre(), Argb(255, c.grey, c.grey, c.grey), 3);
    }
    // Light 0 off: ambient only.
    GfxEnableLight(d, 0, false);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFF202020, 2);
}

// OpenGL turns a light's direction by the view in force when the light is sent and keeps the
// result relative to the eye. The light is set once here, so the device itself has to send it
// again when the view changes.
TEST_F(GfxStateTest, LightsStayFixedInTheWorldWhenTheCameraMoves)
{
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxEnableLight(d, 1, false);
    GfxMaterial m = {};
    m.diffuse = {1, 1, 1, 1};
    GfxSetMaterial(d, m);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);
    // The light travels along +x and is set while the camera still looks down +z.
    GfxSetLight(d, 0, {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0}, 1000});
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), kBlack, 2);  // grazing the quad that faces -z
    // Now the camera stands at -x looking along +x at the quad turned to face it.
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({-10, 0, 0}, {0, 0, 0}, {0, 1, 0}));
    // Turns the quad from facing -z to facing -x, against the light. If the light had moved along
    // with the camera, it would still graze the quad and leave it black.
    GfxSetTransform(d, GFX_WORLD, MatRotationY(3.14159265f / 2));
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    EXPECT_COLOUR_NEAR(Centre(), 0xFFFFFFFF, 2);
}

// The black texture wipes out whatever goes through the stage, so a highlight can reach the screen
// only if it is added after texturing. Added to the lit colour before that, it would be multiplied
// by 0.
TEST_F(GfxStateTest, SpecularIsAddedAfterTexturingOnlyWhenEnabled)
{
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxEnableLight(d, 1, false);
    // Diffuse and specular are both white. The diffuse part proves that the texture really
    // blackens the lit colour in the first draw.
    GfxSetLight(d, 0, {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 1}, 1000});
    GfxMaterial m = {};
    m.diffuse = {1, 1, 1, 1};
    m.specular = {1, 1, 1, 1};
    m.power = 10;
    GfxSetMaterial(d, m);
    // A black texture modulated with the light: only specular can show.
    GfxSetTexture(d, 0, Solid(kBlack));
    Stage(0, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
    // Lighting is worked out at the corners: a small quad keeps them near the highlight.
    DrawMeshQuad(d, -1, -1, 1, 1, 0);
    EXPECT_COLOUR_NEAR(Centre(), kBlack, 2);
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
    DrawMeshQuad(d, -1, -1, 1, 1, 0);
    EXPECT_GT(Channel(Centre(), 8), 200) << ColourText(Centre());
    // Drawn once more with the state off, to see that the device also takes the separate highlight
    // away again.
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
    DrawMeshQuad(d, -1, -1, 1, 1, 0);
    EXPECT_COLOUR_NEAR(Centre(), kBlack, 2);
}

TEST_F(GfxStateTest, NormalisationUndoesAScaledWorld)
{
    // A world scaled by 3 shortens the normals to a third (they go through the
    // inverse transpose): without normalisation the light dims, with it the quad is
    // lit as if unscaled.
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxEnableLight(d, 1, false);
    // Slanted on purpose: at full strength the colour would clamp at 255 and could hide normals
    // that are too long.
    GfxSetLight(d, 0, {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, Vec3Normalize({1, 0, 2}), 1000});
    GfxMaterial m = {};
    m.diffuse = {1, 1, 1, 1};
    GfxSetMaterial(d, m);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    uint32_t plain = Centre();
    EXPECT_COLOUR_NEAR(plain, Argb(255, 228, 228, 228), 3);  // cos = 2 / sqrt(5)
    GfxSetTransform(d, GFX_WORLD, MatScaling(3, 3, 3));
    GfxSetRenderState(d, GFX_RS_NORMALIZENORMALS, 1);
    // The corners are scaled by the world too, so 3 units reach 9 and the quad still covers the
    // middle.
    DrawMeshQuad(d, -3, -3, 3, 3, 0);
    EXPECT_COLOUR_NEAR(Centre(), plain, 2);
    GfxSetRenderState(d, GFX_RS_NORMALIZENORMALS, 0);
    // A third of the normal gives a third of the light: 228 / 3 = 76.
    DrawMeshQuad(d, -3, -3, 3, 3, 0);
    EXPECT_COLOUR_NEAR(Centre(), Argb(255, 76, 76, 76), 3);
}

namespace {

// Columns two texels wide, black and white, one texel per pixel across and four per pixel
// down (the texture matrix scales v by 4). Plain linear filtering takes the mip level of
// the squeezed axis, where the columns have melted into grey; anisotropy 2 takes the
// level of half that squeeze, which still holds them apart.
struct SqueezedColumns {
    // One filter setting, with the answer to whether the columns stay visible. The name also
    // serves as the name of the picture read back.
    struct Case {
        const char* name;
        uint32_t minFilter, maxAnisotropy;
        bool columnsShow;
    };
    // The columns' texture with its mip chain, released with the test.
    static GfxTexture* Make(GfxStateTest& t)
    {
        // Dividing x by 2 makes texels 0 and 1 black and 2 and 3 white, a pattern that repeats
        // every four texels.
        std::vector<uint32_t> columns(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) columns[(size_t)y * 32 + x] = (x / 2) % 2 ? 0xFFFFFFFF : kBlack;
        GfxTexture* texture = GfxCreateTexture(t.d, 32, 32, 0, GFX_FMT_A8R8G8B8, false);
        // Handed to the fixture before the upload, so the texture is released even when the upload
        // fails and null is returned. Check reports that null.
        if (texture) t.textures.push_back(texture);
        if (!GfxUpdateTexture(texture, columns.data(), 32, 32)) return nullptr;
        return texture;
    }
    // Draws the columns with each case's filter and checks whether they show.
    static void Check(GfxStateTest& t, GfxTexture* texture, const Case* cases, size_t count)
    {
        GfxDevice* d = t.d;
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_NE(texture, nullptr);
        GfxSetTexture(d, 0, texture);
        t.Stage(0, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE);
        // Four texels per pixel down means mip level 2, where one texel averages four columns and
        // black and white turn to grey. Anisotropy 2 halves the squeeze to level 1, where a texel
        // spans two columns and holds a single colour.
        GfxSetTransform(d, GFX_TEXTURE0, MatScaling(1, 4, 1));
        GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            GfxSetStageState(d, 0, GFX_TSS_MINFILTER, c.minFilter);
            GfxSetStageState(d, 0, GFX_TSS_MAXANISOTROPY, c.maxAnisotropy);
            GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFF00FF, 1.0f);
            DrawMeshQuad(d, -10, -10, 10, 10, 0);
            std::vector<uint32_t> pic = t.Picture(c.name);
            // Difference between the brightest and darkest pixel along a middle row.
            int lo = 255, hi = 0;
            // Leaves out four pixels at either side. The pattern repeats every four pixels, so the
            // 24 that remain meet it six times. Columns that survive differ by up to 255 and
            // melted ones hardly at all, so 150 and 60 leave a wide gap between the two answers.
            for (int x = 4; x < 28; ++x) {
                int g = Channel(PixelAt(t.gfx, pic, x, 16), 8);
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
            if (c.columnsShow) EXPECT_GT(hi - lo, 150) << lo << ".." << hi;
            else EXPECT_LT(hi - lo, 60) << lo << ".." << hi;
        }
    }
};

// Offers anisotropic filtering on a software rasteriser while alive.
struct SoftwareAnisotropyOffered {
    // The switch takes no device, so it holds for the whole program and has to be undone on every
    // way out of a test, a failed assertion included. The destructor sets it to false whatever it
    // was before, so two of these must not overlap.
    SoftwareAnisotropyOffered() { GfxOfferSoftwareAnisotropy(true); }
    ~SoftwareAnisotropyOffered() { GfxOfferSoftwareAnisotropy(false); }
};

}  // namespace

TEST_F(GfxStateTest, AnisotropicMinificationKeepsDetailUpToItsMaximum)
{
    SoftwareAnisotropyOffered offered;
    GfxAdapterInfo adapter;
    ASSERT_TRUE(GfxQueryAdapter(gfx.window, &adapter));
    // The offer has to be made before the adapter is queried, since the answer depends on it.
    ASSERT_GE(adapter.maxAnisotropy, 2) << "the driver offers no anisotropic filtering";
    // The same texture goes through all four settings in turn. A maximum of 2 must mean nothing
    // under the linear filter, a maximum of 1 makes the anisotropic filter act like linear, and
    // the last case checks that nothing stays behind on the texture.
    const SqueezedColumns::Case cases[] = {
        {"gfx_aniso_linear", GFX_TEXF_LINEAR, 2, false},
        {"gfx_aniso_2", GFX_TEXF_ANISOTROPIC, 2, true},
        {"gfx_aniso_capped_at_1", GFX_TEXF_ANISOTROPIC, 1, false},
        {"gfx_aniso_back_to_linear", GFX_TEXF_LINEAR, 2, false},
    };
    SqueezedColumns::Check(*this, SqueezedColumns::Make(*this), cases, std::size(cases));
}

TEST_F(GfxStateTest, ASoftwareRasterizerOffersNoAnisotropy)
{
    GfxAdapterInfo adapter;
    ASSERT_TRUE(GfxQueryAdapter(gfx.window, &adapter));
    // On hardware the driver decides what is offered, so the expected maximum of 1 would not hold.
    if (!adapter.softwareRasterizer) GTEST_SKIP() << "the driver draws in hardware";
    EXPECT_EQ(adapter.maxAnisotropy, 1);
    // The anisotropic filter is linear filtering, also on a texture that had anisotropy
    // while it was offered.
    const SqueezedColumns::Case offeredCase[] = {{"gfx_aniso_offered", GFX_TEXF_ANISOTROPIC, 2, true}};
    const SqueezedColumns::Case cases[] = {{"gfx_aniso_linear_again", GFX_TEXF_LINEAR, 2, false},
                                           {"gfx_aniso_not_offered", GFX_TEXF_ANISOTROPIC, 2, false}};
    // Made outside the inner block, so the same object is drawn both with and without the offer.
    GfxTexture* columns = SqueezedColumns::Make(*this);
    {
        SoftwareAnisotropyOffered offered;
        // Leaves anisotropy on the texture object when the block ends and the offer is withdrawn.
        // The cases after it then show whether the device takes that back.
        SqueezedColumns::Check(*this, columns, offeredCase, 1);
    }
    SqueezedColumns::Check(*this, columns, cases, std::size(cases));
}

TEST_F(GfxStateTest, LitAlphaComesFromTheDiffuseSource)
{
    // Blended objects fade through their material's alpha (or, with the vertex colour
    // as the diffuse source, through the vertex alpha). White light over black shows
    // the alpha as grey.
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    // White ambient light on a white ambient material brings the colour to full without the help
    // of a normal, which matters because the coloured vertices have none. Only alpha is left to
    // vary.
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFFFFFFF);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    Stage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);
    AlphaStage(0, GFX_TOP_SELECTARG1, GFX_TA_DIFFUSE, GFX_TA_TEXTURE);
    // In each row the alpha that should lose differs from the one that should win: in the second
    // the vertex carries 0x40 but the material's 0.5 gives 0x80, and in the third the material's
    // 1.0 would give white. The last row asks for a vertex colour that the mesh lacks and falls
    // back to the material.
    struct Case {
        const char* what;
        uint32_t source;
        float materialAlpha;
        bool vertexColours;
        int grey;
    } cases[] = {
        {"material alpha", GFX_MCS_MATERIAL, 0.5f, false, 0x80},
        {"material alpha over the vertex's", GFX_MCS_MATERIAL, 0.5f, true, 0x80},
        {"vertex alpha", GFX_MCS_COLOR1, 1.0f, true, 0x40},
        {"material alpha without vertex colours", GFX_MCS_COLOR1, 0.25f, false, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, c.source);
        GfxMaterial m = {};
        m.diffuse = m.ambient = {1, 1, 1, c.materialAlpha};
        GfxSetMaterial(d, m);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        if (c.vertexColours) FullQuad(0x40FFFFFF);
        else DrawMeshQuad(d, -10, -10, 10, 10, 0);
        EXPECT_COLOUR_NEAR(Centre(), Argb(255, c.grey, c.grey, c.grey), 2);
    }
}

TEST_F(GfxStateTest, PresetsDrawAsTheirNamesSay)
{
    // A lit, textured quad over a blue background. The material's emissive part is the
    // whole lit colour (no diffuse or specular light reaches it) and its diffuse alpha the
    // lit alpha, so each result is exact.
    const uint32_t background = 0xFF204080;
    // For the blended case alpha is 1 x 0.5, so red is 255 x 0.5 + 0x20 x 0.5 = 143, or 0x8F. The
    // additive case keeps the whole background: 0x80 + 0x20 = 0xA0. Texel alphas and lit colours
    // that a preset should ignore are given values that would show.
    struct Case {
        const char* what;
        const GfxDrawStates* preset;
        uint32_t texel;
        GfxColor colour;  // the lit colour, with its alpha
        uint32_t expected;
    } cases[] = {
        {"opaque: texture times lit colour", &GfxPresetOpaqueTextured, 0x20808080, {1, 0.5f, 1, 1}, 0xFF804080},
        {"blended by texture alpha times lit alpha", &GfxPresetAlphaBlended, 0xFFFFFFFF, {1, 0, 0, 0.5f}, 0xFF8F2040},
        {"added, weighted by the same alpha", &GfxPresetAdditive, 0x80FFFFFF, {1, 0, 0, 1}, 0xFFA04080},
        {"the picture times the texture", &GfxPresetMultiplied, 0x00808080, {0, 1, 0, 0}, 0xFF102040},
        {"the lit colour alone", &GfxPresetUntexturedLitColour, 0xFF00FF00, {0, 0, 1, 1}, 0xFF0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the preset of the case before; its blending would otherwise tint the background.
        GfxApplyFrameDefaults(d);
        Unlit();
        GfxSetTexture(d, 0, nullptr);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f);
        // Lies at z = 1, behind the quad at 0, so presets that test depth still draw over it.
        FullQuad(background, 1);
        // Applied after the background, which needs plain colours. Unlit has turned lighting off,
        // so the preset itself has to bring it back for the lit colour to appear.
        GfxApplyDrawStates(d, *c.preset);
        GfxMaterial m = {};
        // A black diffuse colour takes in no light, but its alpha is still the alpha of the lit
        // result. The alpha of the emissive part is 0 to show that it is not used.
        m.diffuse = {0, 0, 0, c.colour.a};
        m.emissive = {c.colour.r, c.colour.g, c.colour.b, 0};
        GfxSetMaterial(d, m);
        GfxSetTexture(d, 0, Solid(c.texel));
        DrawMeshQuad(d, -10, -10, 10, 10, 0);
        EXPECT_COLOUR_NEAR(Centre(), c.expected, 2);
    }
}

TEST_F(GfxStateTest, FrameDefaultsAreTheGamesFixedStatesAndSurviveAReset)
{
    GfxApplyFrameDefaults(d);
    // Kept until the end of the test, where the states applied after the reset are compared with
    // it.
    const GfxStateSnapshot defaults = TakeStateSnapshot(d);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_CULLMODE), GFX_CULL_CW);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_AMBIENT), 0xFFBBBBBBu);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_LIGHTING), 1u);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_NORMALIZENORMALS), 1u);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_SPECULARMATERIALSOURCE), GFX_MCS_MATERIAL);
    EXPECT_EQ(GfxGetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE), GFX_MCS_MATERIAL);
    for (int s = 0; s < 2; ++s)
        for (GfxStageState f : {GFX_TSS_MAGFILTER, GFX_TSS_MINFILTER, GFX_TSS_MIPFILTER})
            EXPECT_EQ(GfxGetStageState(d, s, f), GFX_TEXF_LINEAR) << "stage " << s << " state " << f;
    EXPECT_EQ(GfxGetStageState(d, 1, GFX_TSS_ADDRESSW), GFX_TADDRESS_CLAMP);
    EXPECT_EQ(GfxGetStageState(d, 0, GFX_TSS_ADDRESSW), GFX_TADDRESS_WRAP);
    // Asking for a stage the device does not have gives 0 and no failure.
    EXPECT_EQ(GfxGetStageState(d, 2, GFX_TSS_COLOROP), 0u);  // no third stage
    GfxLight l0, l1;
    ASSERT_TRUE(GfxGetLight(d, 0, &l0));
    ASSERT_TRUE(GfxGetLight(d, 1, &l1));
    // The second light is the first one mirrored in x and y with z kept: about (0.44, -0.88,
    // -0.18) against (-0.44, 0.88, -0.18).
    Vec3 down = Vec3Normalize({0.5f, -1.0f, -0.2f});
    EXPECT_NEAR(l0.direction.x, down.x, 1e-6);
    EXPECT_NEAR(l1.direction.x, -down.x, 1e-6);
    EXPECT_NEAR(l1.direction.y, -down.y, 1e-6);
    EXPECT_NEAR(l1.direction.z, down.z, 1e-6);
    EXPECT_FLOAT_EQ(l0.specular.r, 1.0f);
    EXPECT_FLOAT_EQ(l1.specular.r, 0.8f);

    // The same states again reach nothing: presets go through the state cache.
    FullQuad(0xFFFFFFFF);
    GfxResetStats(d);
    FullQuad(0xFFFFFFFF);
    // The cost of repeating a draw with nothing changed. Later counts are compared with this
    // number, so the test does not need it to be 0.
    uint32_t drawOnly = GfxGetStats(d).stateChanges;
    GfxResetStats(d);
    GfxApplyFrameDefaults(d);
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
    FullQuad(0xFFFFFFFF);
    // Equality also means that the opaque preset asks for nothing beyond the frame defaults; a
    // state that differed between them would be counted here.
    EXPECT_EQ(GfxGetStats(d).stateChanges, drawOnly);
    GfxResetStats(d);
    GfxApplyDrawStates(d, GfxPresetAdditive);
    FullQuad(0xFFFFFFFF);
    // The additive preset does change states, which proves that the equality above does not come
    // from a count that stands still.
    EXPECT_GT(GfxGetStats(d).stateChanges, drawOnly);
    GfxApplyFrameDefaults(d);

    // A reset forgets every state; applying the defaults again brings all of them back.
    GfxPresentParams params = {gfx.width, gfx.height, true, 0, false};
    // One reset is enough here, although the device then waits for a second: nothing is drawn any
    // more, and states can be set and read all the same.
    ASSERT_EQ(GfxReset(d, params), GFX_OK);
    // Makes sure the reset really changed something; otherwise the empty difference below would
    // prove nothing about applying the defaults again.
    EXPECT_NE(DescribeStateChanges(defaults, TakeStateSnapshot(d)), "");
    GfxApplyFrameDefaults(d);
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(d)), "");
}
