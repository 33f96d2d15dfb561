// The camera's glide towards its targets, the shake, the zoom and the view it builds.
#include "world/camera.h"

#include "support/gfx_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// Straight-line distance between two points, in world units.
float Distance(Vec3 a, Vec3 b)
{
    return Vec3Length(Vec3Sub(a, b));
}

}  // namespace

// The expected values come from a closed form, not from stepping by hand. One step of 0.05 keeps
// 0.9 of the way, so x goes from 0 to 30. Ten such steps keep 0.9^10 = 0.349 and reach about 195,
// while 25 steps of 0.02 cover the same half second but keep 0.96^25 = 0.360 and reach about 192.
// The glide therefore depends slightly on the frame rate.
TEST(Camera, GlidesATenthOfTheWayPerTwentiethOfASecond)
{
    struct Case {
        float dt;
        int steps;
    } cases[] = {{0.05f, 1}, {0.05f, 10}, {0.02f, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Camera camera;
        camera.eye = {0, 282, -520};
        camera.eyeTarget = {300, 282, -520};
        camera.lookAt = {0, 0, 145};
        camera.lookAtTarget = {0, 0, 45};
        for (int i = 0; i < c.steps; ++i) StepCamera(&camera, c.dt);
        // Each step keeps (1 - 2 dt) of the remaining way.
        float left = std::pow(1 - 2 * c.dt, static_cast<float>(c.steps));
        EXPECT_NEAR(camera.eye.x, 300 * (1 - left), 1e-3);
        // This coordinate starts on its target, so the glide must leave it exactly unchanged,
        // hence no tolerance.
        EXPECT_EQ(camera.eye.y, 282);
        EXPECT_NEAR(camera.lookAt.z, 45 + 100 * left, 1e-3);
        EXPECT_EQ(camera.lookAt.x, 0);
    }
}

TEST(Camera, StepOfZeroWithoutShakeChangesNothing)
{
    Camera camera;
    camera.eyeTarget = {1, 2, 3};
    camera.lookAtTarget = {4, 5, 6};
    camera.shakeStrength = 500;  // a shake that has ended leaves its strength behind
    Camera before = camera;
    StepCamera(&camera, 0);
    // Comparing bytes also covers the fields this test does not name, such as the view and the
    // shake timer.
    EXPECT_EQ(std::memcmp(&before, &camera, sizeof camera), 0);
}

TEST(Camera, ShakeJoltsSidewaysAndInDepthEachWeakerThanTheLast)
{
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes whatever is drawn from rand() repeat from run to run.
        std::srand(seed);
        Camera camera;
        SetCameraEye(&camera, 0, 282, -520);
        // With the look-at point already on its target, any movement of it during the loop would
        // have to come from the shake.
        camera.lookAtTarget = camera.lookAt;
        camera.shakeStrength = 500;
        camera.shakeDuration = 0.1f;
        // A timer that has run out lets the first jolt start at once.
        camera.shakeTimer = 0;
        const float dt = 0.01f;
        float speeds[32];
        int jolts = 0;
        Vec3 lastVelocity = camera.shakeVelocity;
        // Four seconds outlast the shake and leave time to glide back: each frame keeps 0.98 of
        // the offset, so 300 quiet frames shrink 60 units to about 0.14.
        for (int frame = 0; frame < 400; ++frame) {
            float timerBefore = camera.shakeTimer;
            Vec3 eyeBefore = camera.eye;
            StepCamera(&camera, dt);
            // A jolt is recognised by its new velocity. This works because each one is weaker than
            // the last, so two in a row cannot be equal.
            bool newJolt = std::memcmp(&lastVelocity, &camera.shakeVelocity, sizeof(Vec3)) != 0;
            if (newJolt) {
                // Stops the test before speeds would overflow.
                ASSERT_LT(jolts, 32);
                EXPECT_LE(timerBefore, 0) << "a jolt starts only when the last one has ended";
                EXPECT_GE(camera.shakeTimer, 0);
                EXPECT_LE(camera.shakeTimer, 0.12375f + 1e-6f);
                EXPECT_EQ(camera.shakeVelocity.y, 0);
                speeds[jolts++] = Vec3Length(camera.shakeVelocity);
                lastVelocity = camera.shakeVelocity;
            } else if (timerBefore > 0) {
                // During a jolt the eye moves at its velocity, plus the glide back.
                Vec3 glide = Vec3Scale(Vec3Sub(camera.eyeTarget, eyeBefore), 2 * dt);
                // The glide is worked out from the eye's position before the step, so removing it
                // leaves only the shake's share of the movement.
                Vec3 moved = Vec3Sub(Vec3Sub(camera.eye, eyeBefore), glide);
                EXPECT_NEAR(Distance(moved, Vec3Scale(camera.shakeVelocity, dt)), 0, 1e-3);
            }
            EXPECT_FLOAT_EQ(camera.eye.y, 282) << "never up or down";
            EXPECT_EQ(camera.lookAt.x, 0);
            EXPECT_EQ(camera.lookAt.z, 0);
        }
        ASSERT_GE(jolts, 1);
        EXPECT_NEAR(speeds[0], 500, 1e-2);
        // The speeds run 500, 410, 336.2 and so on.
        for (int i = 1; i < jolts; ++i) EXPECT_NEAR(speeds[i] / speeds[i - 1], 0.82f, 1e-4);
        EXPECT_LE(camera.shakeDuration, 0);
        EXPECT_LT(Distance(camera.eye, camera.eyeTarget), 0.5f) << "the glide pulls the eye back";
    }
}

// A positive amount moves the eye away. The distance starts near 722.3, grows to 822.3 and then
// shrinks to 572.3.
TEST(Camera, ZoomMovesTheEyeAlongItsLineOfSightAndKeepsTheLookAtPoint)
{
    Camera camera;
    // ZoomCamera takes no camera argument and works on this global, which must be cleared before
    // the local camera goes out of scope.
    zoomCamera = &camera;
    SetCameraEye(&camera, 0, 282, -520);
    camera.lookAt = camera.lookAtTarget = {0, 0, 145};
    float start = Distance(camera.eye, camera.lookAt);
    Vec3 direction = Vec3Normalize(Vec3Sub(camera.eye, camera.lookAt));
    for (float amount : {100.0f, -250.0f}) {
        SCOPED_TRACE(amount);
        float before = Distance(camera.eye, camera.lookAt);
        ZoomCamera(amount);
        EXPECT_NEAR(Distance(camera.eye, camera.lookAt), before + amount, 1e-2);
        Vec3 now = Vec3Normalize(Vec3Sub(camera.eye, camera.lookAt));
        // The dot product of two unit vectors is 1 only when they point the same way.
        EXPECT_NEAR(Vec3Dot(now, direction), 1, 1e-5);
        EXPECT_EQ(camera.lookAt.z, 145);
        EXPECT_EQ(camera.eyeTarget.y, 282) << "the target stays where it was";
        // The new view has the look-at point straight ahead at the new distance.
        Vec3 ahead = Vec3TransformCoord(camera.lookAt, camera.view);
        EXPECT_NEAR(ahead.x, 0, 1e-2);
        EXPECT_NEAR(ahead.y, 0, 1e-2);
        EXPECT_NEAR(ahead.z, before + amount, 1e-2);
    }
    EXPECT_NEAR(Distance(camera.eye, camera.lookAt), start - 150, 1e-2);
    zoomCamera = nullptr;
    ZoomCamera(10);  // no camera to zoom: nothing happens
}

TEST(Camera, ViewLooksFromTheEyeAtTheLookAtPoint)
{
    Camera camera;
    SetCameraEye(&camera, 0.1f, 400, -400);
    EXPECT_EQ(camera.eyeTarget.y, 400);
    camera.lookAt = {0, 0, 100};
    // Without a device the view matrix is still stored in the camera.
    UpdateView(nullptr, &camera);
    Vec3 eyeInView = Vec3TransformCoord(camera.eye, camera.view);
    Vec3 ahead = Vec3TransformCoord(camera.lookAt, camera.view);
    EXPECT_NEAR(Vec3Length(eyeInView), 0, 1e-3);
    EXPECT_NEAR(ahead.x, 0, 1e-3);
    EXPECT_NEAR(ahead.y, 0, 1e-3);
    EXPECT_NEAR(ahead.z, Distance(camera.eye, camera.lookAt), 1e-2);
    // World up stays up on the screen.
    Vec3 above = Vec3TransformCoord(Vec3{0, 100, 100}, camera.view);
    EXPECT_GT(above.y, 0);
    EXPECT_FALSE(SetProjection(nullptr, 0.7853982f, 10, 1650));
}

TEST(Camera, ProjectionKeepsAspectOnePointThreeInEveryResolution)
{
    // A square seen straight on: its height on screen depends only on the field of
    // view, its width on the fixed aspect, so wide windows stretch it.
    struct Case {
        int width, height;
    } cases[] = {{800, 600}, {1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        GfxFixture gfx;
        ASSERT_TRUE(OpenGfxFixture(&gfx, c.width, c.height));
        GfxDevice* d = gfx.device;
        GfxApplyFrameDefaults(d);
        // Unlit and with the vertex colour alone, the quad reaches the picture as plain red, which
        // the search below relies on.
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
        GfxSetTransform(d, GFX_WORLD, MatIdentity());
        ASSERT_TRUE(SetProjection(d, 0.7853982f, 10, 1650));
        Camera camera;
        SetCameraEye(&camera, 0, 0, -100);
        camera.lookAt = {0, 0, 0};
        UpdateView(d, &camera);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1);
        GfxBeginScene(d);
        DrawColouredQuad(d, -20, -20, 20, 20, 0, 0xFFFF0000);
        GfxEndScene(d);
        std::vector<uint32_t> picture =
            ReadGfxPicture(gfx, (std::string("camera_aspect_") + std::to_string(c.width)).c_str());
        // The bounds start inside out, so the first red pixel sets all four. If none is found,
        // right stays below left and the check after the loop fails.
        int left = c.width, right = -1, top = c.height, bottom = -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (ColoursNear(PixelAt(gfx, picture, x, y), 0xFFFF0000, 8)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left);
        // This gives 20 / 41.42 = 0.483. At 800 x 600 that is a half height of about 145 pixels
        // and a half width of about 149; at 1280 x 720, about 174 and 238.
        double extent = 20 / (100 * std::tan(0.7853982 / 2));  // half a side, in view units
        EXPECT_NEAR((bottom - top + 1) / 2.0, extent * c.height / 2, 1.5);
        EXPECT_NEAR((right - left + 1) / 2.0, extent / 1.3 * c.width / 2, 1.5);
        // Pixel columns count from 0, so the middle of 800 columns is 399.5.
        EXPECT_NEAR((left + right) / 2.0, c.width / 2.0 - 0.5, 1);
    }
}
