#include <gtest/gtest.h>

#include <cmath>

#include "support/gfx_fixture.h"

namespace {

const float kPi = 3.14159265f;
const uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// The quadrant texture's colour at (u, v) (wrapped): v = 0 is the top row.
uint32_t QuadrantAt(float u, float v)
{
    u -= std::floor(u);
    v -= std::floor(v);
    bool right = u >= 0.5f, bottom = v >= 0.5f;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

Mat4 Rows(const float r[4][4])
{
    Mat4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = r[i][j];
    return m;
}

struct GfxTexgenTest : ::testing::Test {
    GfxFixture gfx;
    GfxDevice* d = nullptr;
    GfxTexture* quadrants = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
        d = gfx.device;
        GfxApplyFrameDefaults(d);
        SetTestCamera(d, gfx.width, gfx.height);
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_NONE);
        quadrants = GfxCreateTexture(d, 2, 2, 1, GFX_FMT_A8R8G8B8, false);
        const uint32_t q[4] = {kRed, kGreen, kBlue, kWhite};
        ASSERT_TRUE(GfxUpdateTexture(quadrants, q, 2, 2));
        GfxSetTexture(d, 0, quadrants);
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
        GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
    }
    void TearDown() override { GfxReleaseTexture(quadrants); }

    void ExpectQuadrants(const char* name, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                         uint32_t bottomRight)
    {
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, name);
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 12, 12)), ColourText(topLeft));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 52, 12)), ColourText(topRight));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 12, 52)), ColourText(bottomLeft));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 52, 52)), ColourText(bottomRight));
    }
};

}  // namespace

TEST_F(GfxTexgenTest, ProjectedCameraSpacePositionDividesByTheThirdComponent)
{
    // u = x / z / 2 + 1/2 and v = -y / z / 2 + 1/2 spread the texture over the picture
    // exactly, whatever the depth of each point: only the divide makes that true on a
    // slanted surface.
    const float r[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {0, 0, 0, 0}};
    GfxSetTransform(d, GFX_TEXTURE0, Rows(r));
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    GfxSetTransform(d, GFX_WORLD,
                    MatMultiply(MatMultiply(MatScaling(4, 4, 1), MatRotationY(0.3f)),
                                MatTranslation(0, 0, 5)));
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    ExpectQuadrants("gfx_texgen_screen_projection", kRed, kGreen, kBlue, kWhite);
}

TEST_F(GfxTexgenTest, ShadowStyleProjectionLandsWhereTheMathSays)
{
    // A ground plane seen from above and in front, with the quadrant texture thrown
    // straight down onto it by an orthographic projector, as the shadow map is.
    Mat4 view = MatLookAtLH({0, 200, -300}, {0, 0, 0}, {0, 1, 0});
    Mat4 proj = MatPerspectiveFovLH(kPi / 4, 1.0f, 10.0f, 1000.0f);
    GfxSetTransform(d, GFX_VIEW, view);
    GfxSetTransform(d, GFX_PROJECTION, proj);
    const float biasRows[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}};
    Mat4 projector = MatMultiply(MatMultiply(MatLookAtLH({0, 300, 0}, {0, 0, 0}, {0, 0, 1}),
                                             MatOrthoLH(300, 300, 1, 350)),
                                 Rows(biasRows));
    Mat4 inverseView;
    ASSERT_TRUE(MatInverse(view, &inverseView, nullptr));
    GfxSetTransform(d, GFX_TEXTURE0, MatMultiply(inverseView, projector));
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    GfxSetTransform(d, GFX_WORLD, MatRotationX(kPi / 2));  // the quad lies on y = 0
    DrawMeshQuad(d, -140, -140, 140, 140, 0);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_texgen_shadow_projection");

    Viewport vp = GfxGetViewport(d);
    Mat4 id = MatIdentity();
    int checked = 0, wrong = 0;
    for (int y = 2; y < 64; y += 4)
        for (int x = 2; x < 64; x += 4) {
            Vec3 nearP = Vec3Unproject({x + 0.5f, y + 0.5f, 0}, vp, proj, view, id);
            Vec3 farP = Vec3Unproject({x + 0.5f, y + 0.5f, 1}, vp, proj, view, id);
            if (farP.y >= nearP.y) continue;  // looks above the horizon
            float t = nearP.y / (nearP.y - farP.y);
            Vec3 ground = Vec3Lerp(nearP, farP, t);
            if (std::fabs(ground.x) > 135 || std::fabs(ground.z) > 135) continue;
            Vec4 tc = Vec3Transform(ground, projector);
            float u = tc.x / tc.z, v = tc.y / tc.z;
            if (std::fabs(u - 0.5f) < 0.03f || std::fabs(v - 0.5f) < 0.03f) continue;
            ++checked;
            uint32_t want = QuadrantAt(u, v), got = PixelAt(gfx, pic, x, y);
            if (got != want) {
                ++wrong;
                ADD_FAILURE() << "pixel " << x << "," << y << " " << ColourText(got) << " want "
                              << ColourText(want);
                if (wrong > 5) return;
            }
        }
    EXPECT_GT(checked, 100);
    // Far is the top of the texture: red and green lie beyond the origin.
    uint32_t far = PixelAt(gfx, pic, 20, 20), near = PixelAt(gfx, pic, 20, 50);
    EXPECT_TRUE(far == kRed || far == kGreen) << ColourText(far);
    EXPECT_TRUE(near == kBlue || near == kWhite) << ColourText(near);
}

TEST_F(GfxTexgenTest, CameraSpaceNormalAsASphereMap)
{
    // Scale 0.5 and offset 0.5 of the camera-space normal, as the bonus capsules' map.
    const float r[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 1}};
    GfxSetTransform(d, GFX_TEXTURE0, Rows(r));
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACENORMAL);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    struct Case {
        float nx, ny;
        uint32_t expected;
    } cases[] = {{0.6f, 0.6f, kWhite}, {-0.6f, 0.6f, kBlue}, {0.6f, -0.6f, kGreen}, {-0.6f, -0.6f, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ColourText(c.expected));
        float nz = -std::sqrt(1 - c.nx * c.nx - c.ny * c.ny);
        GfxMeshVertex v[3] = {{-10, 10, 0, c.nx, c.ny, nz, 0, 0},
                              {10, -10, 0, c.nx, c.ny, nz, 0, 0},
                              {10, 10, 0, c.nx, c.ny, nz, 0, 0}};
        DrawMeshTriangles(d, v, 3);
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 48, 16)), ColourText(c.expected));
    }
    // The view turns the normals: a camera looking down +x sees the world's -x normal
    // as its own -z, the centre of the map.
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({-10, 0, 0}, {0, 0, 0}, {0, 1, 0}));
    GfxMeshVertex v[3] = {{0, 10, 10, -0.8f, 0.6f, 0, 0, 0},
                          {0, -10, -10, -0.8f, 0.6f, 0, 0, 0},
                          {0, 10, -10, -0.8f, 0.6f, 0, 0, 0}};
    DrawMeshTriangles(d, v, 3);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_texgen_normal_turned");
    // Camera-space normal (0, 0.6, -0.8): u = 0.5, v = 0.8.
    uint32_t p = PixelAt(gfx, pic, 48, 16);
    EXPECT_TRUE(p == kBlue || p == kWhite) << ColourText(p);
}

TEST_F(GfxTexgenTest, ReflectionVectorMirrorsThePicture)
{
    // A mirror facing the camera: the reflection leans the way the pixel lies from the
    // centre, so the top of the picture samples the bottom of the map.
    const float r[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}};
    GfxSetTransform(d, GFX_TEXTURE0, Rows(r));
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    ExpectQuadrants("gfx_texgen_reflection", kBlue, kWhite, kRed, kGreen);
}

TEST_F(GfxTexgenTest, SecondStageGeneratesWhileTheFirstUsesTheVertex)
{
    // Stage 0 shows the quadrants from the vertex's own u v; stage 1 adds a grey that
    // only appears where the camera-space position says.
    GfxTexture* grey = GfxCreateTexture(d, 2, 2, 1, GFX_FMT_A8R8G8B8, false);
    const uint32_t g[4] = {0xFF404040, 0xFF000000, 0xFF000000, 0xFF000000};
    ASSERT_TRUE(GfxUpdateTexture(grey, g, 2, 2));
    GfxSetTexture(d, 1, grey);
    GfxSetStageState(d, 1, GFX_TSS_MINFILTER, GFX_TEXF_POINT);
    GfxSetStageState(d, 1, GFX_TSS_MAGFILTER, GFX_TEXF_POINT);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_ADD);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    const float r[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {0, 0, 0, 0}};
    GfxSetTransform(d, GFX_TEXTURE1, Rows(r));
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1 | GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    DrawMeshQuad(d, -10, -10, 10, 10, 0);
    ExpectQuadrants("gfx_texgen_two_stages", 0xFFFF4040, kGreen, kBlue, kWhite);
    GfxSetTexture(d, 1, nullptr);
    GfxReleaseTexture(grey);
}
