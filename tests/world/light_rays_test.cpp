/*
 * These tests check how a set of light rays is created, moved and drawn. Creation spreads the rays
 * along x and gives each one a direction, speed and phase; an update then advances the phase and
 * rewrites the vertices; a draw adds the texture to the picture. The tests change or read the ray
 * fields directly, then compare them with the vertex buffer or with pixels read back. The fixed
 * random seed keeps the random parts of a ray the same from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "world/light_rays.h"

namespace {

struct LightRaysTest : ::testing::Test {
    GfxFixture gfx;
    RaySet rays;
    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 160, 120));
        GfxApplyFrameDefaults(gfx.device);
        srand(3);
    }
    void TearDown() override { ReleaseRayBuffer(&rays); }
};

bool Same(const GfxColouredVertex& v, Vec3 p, float u, float w)
{
    return std::fabs(v.x - p.x) < 1e-3f && std::fabs(v.y - p.y) < 1e-3f && std::fabs(v.z - p.z) < 1e-3f &&
           v.u == u && v.v == w;
}

TEST_F(LightRaysTest, RaysSpreadFromStartTowardsEndAndPointAwayFromTheSource)
{
    Vec3 source{0, 1000, 300};
    // Twenty rays share the 600 units between start and end, so they stand 30 apart and the last
    // is at x = 270, one step short of the end.
    CreateRays(&rays, gfx.device, source, {-300, 300, 300}, {300, 999, -999}, 20, 270, 30, 1.2f);
    ASSERT_EQ(rays.count, 20);
    EXPECT_EQ(rays.vertexCount, 120);
    ASSERT_NE(rays.vertexBuffer, nullptr);
    for (int i = 0; i < rays.count; i++) {
        const Ray& r = rays.rays[i];
        EXPECT_FLOAT_EQ(r.base.x, -300 + i * 30.0f);
        EXPECT_EQ(r.base.y, 300.0f);  // the end point's y and z play no part
        EXPECT_EQ(r.base.z, 300.0f);
        EXPECT_NEAR(Vec3Length(r.direction), 1.0f, 1e-5f);
        // The direction is base - source with up to 15 units of depth added.
        Vec3 away = Vec3Sub(r.base, source);
        // The added depth changes only z, so the ratio of the y parts gives the length the
        // direction had before it was normalised. Scaling by k makes x and z comparable with base
        // - source again.
        float k = away.y / r.direction.y;
        EXPECT_NEAR(r.direction.x * k, away.x, 1e-2f);
        EXPECT_LE(std::fabs(r.direction.z * k - away.z), 15.0f);
        EXPECT_GE(r.speed, 1.2f);
        EXPECT_LT(r.speed, 4.2f);
        EXPECT_GE(r.phase, 0.0f);
        EXPECT_LT(r.phase, 6.2832f);
    }
    CreateRays(&rays, gfx.device, source, {-300, 300, 300}, {300, 300, 300}, 500, 270, 30, 1.2f);
    EXPECT_EQ(rays.count, MaxRays);
}

TEST_F(LightRaysTest, UpdateSwaysTheFarEndsAndJoinsTheRaysIntoOneStrip)
{
    CreateRays(&rays, gfx.device, {0, 1000, 300}, {-100, 300, 300}, {100, 300, 300}, 3, 270, 30, 1.2f);
    float before[3];
    for (int i = 0; i < 3; i++) before[i] = rays.rays[i].phase;
    UpdateRays(&rays, 0.5f);
    std::vector<GfxColouredVertex> v = ReadColouredVertices(rays.vertexBuffer, uint32_t(rays.vertexCount));
    for (int i = 0; i < 3; i++) {
        const Ray& r = rays.rays[i];
        EXPECT_FLOAT_EQ(r.phase, before[i] + r.speed * 0.5f);
        float phi = r.phase;
        Vec3 far = Vec3Add(r.base, Vec3Scale(r.direction, r.length));
        far.x += 30 * std::sin(phi);
        far.z += 20 * std::cos(phi);
        // The width swings between 0.7 and 1.7 times halfWidth, and adding i to the phase keeps
        // neighbouring rays out of step.
        Vec3 w{r.halfWidth * (0.5f * std::sin(i + phi) + 1.2f), 0, 0};
        // Each ray owns six vertices, of which the first and the last are stored twice. In a
        // strip, the triangles between two rays then have two equal corners and cover no area.
        const GfxColouredVertex* q = &v[i * 6];
        EXPECT_TRUE(Same(q[0], Vec3Add(far, w), 0.98f, 0.98f)) << i;
        EXPECT_TRUE(Same(q[1], Vec3Add(far, w), 0.98f, 0.98f)) << i;
        EXPECT_TRUE(Same(q[2], Vec3Add(r.base, w), 0.98f, 0)) << i;
        EXPECT_TRUE(Same(q[3], Vec3Sub(far, w), 0, 0.98f)) << i;
        EXPECT_TRUE(Same(q[4], Vec3Sub(r.base, w), 0, 0)) << i;
        EXPECT_TRUE(Same(q[5], Vec3Sub(r.base, w), 0, 0)) << i;
    }
}

// The rays add their texture onto the picture, faded by the scene's brightness phase,
// and come back after the buffer is made again for a reset.
TEST_F(LightRaysTest, DrawAddsTheFadedBeams)
{
    GfxDevice* device = gfx.device;
    SetTestCamera(device, gfx.width, gfx.height);
    // One wide ray hanging straight down through the middle of the view.
    CreateRays(&rays, device, {0, 20, 0}, {0, 8, 0}, {0, 8, 0}, 1, 16, 3, 0);
    rays.rays[0].direction = {0, -1, 0};
    rays.rays[0].phase = 0;  // no sway sideways; the far end leans back 20 units
    rays.rays[0].speed = 0;
    GfxTexture* grey = GfxCreateTexture(device, 4, 4, 1, GFX_FMT_A8R8G8B8, false);
    // Adding 0x60 to each channel of the 0x102030 background gives 0x708090, the colour that
    // brightened counts.
    std::vector<uint32_t> texels(16, 0xFF606060u);
    GfxUpdateTexture(grey, texels.data(), 4, 4);
    rays.texture = grey;

    auto drawn = [&](float fade) {
        // The hand-set direction reaches the vertex buffer through this update; a zero time step
        // leaves the phase at 0.
        UpdateRays(&rays, 0);
        GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF102030u, 1);
        GfxBeginScene(device);
        DrawRays(&rays, fade);
        GfxEndScene(device);
        return ReadGfxPicture(gfx, fade == 1 ? "light_rays" : nullptr);
    };
    auto brightened = [&](const std::vector<uint32_t>& picture) {
        int n = 0;
        for (uint32_t p : picture) n += ColoursNear(p, 0xFF708090u, 3);
        return n;
    };
    const GfxStateSnapshot defaults = TakeStateSnapshot(device);
    std::vector<uint32_t> full = drawn(1);
    int lit = brightened(full);
    EXPECT_GT(lit, 200);
    EXPECT_TRUE(ColoursNear(PixelAt(gfx, full, 2, 2), 0xFF102030u, 1));
    EXPECT_EQ(brightened(drawn(0)), 0);
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(device)), "");

    ReleaseRayBuffer(&rays);
    // With the buffer released, updating and drawing must both be harmless and leave the
    // background alone.
    EXPECT_EQ(brightened(drawn(1)), 0);
    RecreateRayBuffer(&rays);
    EXPECT_EQ(brightened(drawn(1)), lit);
    GfxReleaseTexture(grey);
}

}  // namespace
