#include <gtest/gtest.h>

#include <cmath>

#include "platform/math3d.h"

namespace {

const float kPi = 3.14159265358979f;

void ExpectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

void ExpectMat(const Mat4& actual, const Mat4& expected, float tol = 1e-4f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tol) << "element " << i << j;
}

// Quaternions q and -q are one rotation; compare them up to sign.
void ExpectSameRotation(Quat a, Quat b, float tol = 1e-4f)
{
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float s = dot < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}

}  // namespace

TEST(Math3dMatrix, LookAtFromTheSideMapsWorldIntoCameraSpace)
{
    // Standing at +x looking at the origin with y up: camera right is world +z, the
    // origin lies 10 ahead.
    Mat4 view = MatLookAtLH({10, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ExpectVec(Vec3TransformCoord({0, 0, 0}, view), {0, 0, 10});
    ExpectVec(Vec3TransformCoord({0, 0, 5}, view), {5, 0, 10});
    ExpectVec(Vec3TransformCoord({0, 3, 0}, view), {0, 3, 10});
    ExpectVec(Vec3TransformCoord({10, 0, 0}, view), {0, 0, 0});
}

TEST(Math3dMatrix, PerspectiveMapsNearAndFarToZeroAndOne)
{
    // fov 90 degrees, aspect 2: the frustum edge at depth z is x = 2z, y = z.
    Mat4 proj = MatPerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 101.0f);
    EXPECT_NEAR(proj.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(proj.m[1][1], 1.0f, 1e-6f);
    EXPECT_NEAR(proj.m[2][2], 1.01f, 1e-6f);
    EXPECT_NEAR(proj.m[2][3], 1.0f, 1e-6f);
    EXPECT_NEAR(proj.m[3][2], -1.01f, 1e-6f);
    EXPECT_NEAR(proj.m[3][3], 0.0f, 1e-6f);
    ExpectVec(Vec3TransformCoord({2, 1, 1}, proj), {1, 1, 0});
    ExpectVec(Vec3TransformCoord({-202, -101, 101}, proj), {-1, -1, 1});
    Vec4 w = Vec3Transform({0, 0, 50}, proj);
    EXPECT_NEAR(w.w, 50.0f, 1e-4f);
}

TEST(Math3dMatrix, OrthoMapsTheBoxOntoTheUnitCube)
{
    Mat4 proj = MatOrthoLH(200, 100, 1, 11);
    ExpectVec(Vec3TransformCoord({100, 50, 11}, proj), {1, 1, 1});
    ExpectVec(Vec3TransformCoord({-100, -50, 1}, proj), {-1, -1, 0});
    ExpectVec(Vec3TransformCoord({0, 0, 6}, proj), {0, 0, 0.5f});
}

TEST(Math3dMatrix, InverseOfScaleThenTranslate)
{
    Mat4 m = MatMultiply(MatScaling(2, 4, 8), MatTranslation(1, 2, 3));
    Mat4 inv;
    float det = 0;
    ASSERT_TRUE(MatInverse(m, &inv, &det));
    EXPECT_NEAR(det, 64.0f, 1e-4f);
    Mat4 expected = MatIdentity();
    expected.m[0][0] = 0.5f;
    expected.m[1][1] = 0.25f;
    expected.m[2][2] = 0.125f;
    expected.m[3][0] = -0.5f;
    expected.m[3][1] = -0.5f;
    expected.m[3][2] = -0.375f;
    ExpectMat(inv, expected);

    // A general matrix with every element in use: m * inverse is the identity.
    Mat4 g = {{{2, 1, 0, 3}, {1, 3, 2, 0}, {0, 1, 4, 1}, {5, 0, 1, 2}}};
    ASSERT_TRUE(MatInverse(g, &inv, &det));
    ExpectMat(MatMultiply(g, inv), MatIdentity());
    ExpectMat(MatMultiply(inv, g), MatIdentity());
}

TEST(Math3dMatrix, SingularMatrixIsRefusedAndOutputUntouched)
{
    Mat4 flat = MatScaling(1, 0, 1);
    Mat4 out = MatTranslation(7, 7, 7);
    float det = 5;
    EXPECT_FALSE(MatInverse(flat, &out, &det));
    EXPECT_EQ(det, 0.0f);
    ExpectMat(out, MatTranslation(7, 7, 7), 0);
}

TEST(Math3dMatrix, RotationsTurnAxesTheLeftHandedWay)
{
    struct Case {
        const char* name;
        Mat4 m;
        Vec3 in, out;
    } cases[] = {
        {"x: y to z", MatRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {"y: z to x", MatRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {"z: x to y", MatRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {"axis y equals y", MatRotationAxis({0, 5, 0}, kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {"axis diagonal", MatRotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
        // Roll about z first, then pitch about x, then yaw about y.
        {"pitch then yaw", MatYawPitchRoll(kPi / 2, kPi / 2, 0), {1, 0, 0}, {0, 0, -1}},
        {"roll then pitch", MatYawPitchRoll(0, kPi / 2, kPi / 2), {1, 0, 0}, {0, 0, 1}},
        {"roll pitch yaw", MatYawPitchRoll(kPi / 2, kPi / 2, kPi / 2), {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(Vec3TransformCoord(c.in, c.m), c.out);
    }
    ExpectMat(MatRotationAxis({0, 0, 2}, 0.7f), MatRotationZ(0.7f));
}

TEST(Math3dMatrix, NormalsIgnoreTranslationAndCoordsDivideByW)
{
    Mat4 m = MatMultiply(MatRotationZ(kPi / 2), MatTranslation(10, 20, 30));
    ExpectVec(Vec3TransformNormal({1, 0, 0}, m), {0, 1, 0});
    ExpectVec(Vec3TransformCoord({1, 0, 0}, m), {10, 21, 30});
    Mat4 halve = MatIdentity();
    halve.m[3][3] = 2;
    ExpectVec(Vec3TransformCoord({4, 6, 8}, halve), {2, 3, 4});
    // A point on the eye plane of a projection has w = 0: it comes back finite,
    // undivided, instead of as infinities.
    Mat4 proj = MatPerspectiveFovLH(1.0f, 1.0f, 1.0f, 100.0f);
    Vec3 onEyePlane = Vec3TransformCoord({3, 4, 0}, proj);
    EXPECT_TRUE(std::isfinite(onEyePlane.x) && std::isfinite(onEyePlane.y) &&
                std::isfinite(onEyePlane.z));
    Vec4 undivided = Vec3Transform({3, 4, 0}, proj);
    EXPECT_EQ(undivided.w, 0.0f);
    ExpectVec(onEyePlane, {undivided.x, undivided.y, undivided.z});
}

TEST(Math3dQuat, FromMatrixRoundTripsEveryBranch)
{
    // Half turns put the trace at -1, so each diagonal branch is taken.
    Mat4 rotations[] = {
        MatRotationX(kPi),          MatRotationY(kPi),          MatRotationZ(kPi),
        MatRotationX(0.3f),         MatRotationAxis({1, 2, 3}, 2.5f),
        MatYawPitchRoll(1, -2, 0.5f),
    };
    for (const Mat4& r : rotations) {
        Quat q = QuatFromMatrix(r);
        float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        EXPECT_NEAR(len, 1.0f, 1e-4f);
        ExpectMat(MatRotationQuat(q), r);
    }
    ExpectSameRotation(QuatFromMatrix(MatRotationY(1.0f)),
                       QuatRotationAxis({0, 1, 0}, 1.0f));
}

TEST(Math3dQuat, MultiplyAppliesTheFirstRotationFirst)
{
    Quat a = QuatRotationAxis({1, 0, 0}, kPi / 2);
    Quat b = QuatRotationAxis({0, 1, 0}, kPi / 2);
    ExpectMat(MatRotationQuat(QuatMultiply(a, b)),
              MatMultiply(MatRotationX(kPi / 2), MatRotationY(kPi / 2)));
    // x turns y into z, then y turns z into x.
    ExpectVec(Vec3TransformCoord({0, 1, 0}, MatRotationQuat(QuatMultiply(a, b))), {1, 0, 0});
    Quat n = QuatNormalize({0, 3, 0, 4});
    EXPECT_NEAR(n.y, 0.6f, 1e-6f);
    EXPECT_NEAR(n.w, 0.8f, 1e-6f);
}

TEST(Math3dQuat, SlerpTakesTheShortArcAtConstantSpeed)
{
    Quat id = QuatIdentity();
    Quat quarter = QuatRotationAxis({0, 1, 0}, kPi / 2);
    Quat negated = {-quarter.x, -quarter.y, -quarter.z, -quarter.w};
    struct Case {
        Quat b;
        float t;
        float angle;  // about y
    } cases[] = {
        {quarter, 0.0f, 0.0f},     {quarter, 0.5f, kPi / 4}, {quarter, 0.25f, kPi / 8},
        {quarter, 1.0f, kPi / 2},  {negated, 0.5f, kPi / 4},  {negated, 0.25f, kPi / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectSameRotation(QuatSlerp(id, c.b, c.t), QuatRotationAxis({0, 1, 0}, c.angle));
    }
    // Nearly equal rotations blend straight and stay unit length.
    Quat tiny = QuatRotationAxis({0, 0, 1}, 1e-4f);
    Quat mid = QuatSlerp(id, tiny, 0.5f);
    EXPECT_NEAR(mid.w * mid.w + mid.z * mid.z, 1.0f, 1e-5f);
    EXPECT_NEAR(mid.z, std::sin(0.25e-4f), 1e-6f);
}

TEST(Math3dProject, UnprojectInvertsTheViewportAndCamera)
{
    Viewport vp = {0, 0, 640, 480, 0.0f, 1.0f};
    float aspect = 640.0f / 480.0f;
    Mat4 proj = MatPerspectiveFovLH(kPi / 2, aspect, 1.0f, 100.0f);
    Mat4 id = MatIdentity();
    ExpectVec(Vec3Unproject({320, 240, 0}, vp, proj, id, id), {0, 0, 1});
    ExpectVec(Vec3Unproject({320, 240, 1}, vp, proj, id, id), {0, 0, 100}, 2e-2f);
    // Screen y points down: the top-left corner is up and to the left.
    ExpectVec(Vec3Unproject({0, 0, 0}, vp, proj, id, id), {-aspect, 1, 1});

    // The mouse ray of a camera at (0, 0, -10) looking at the origin, through an
    // offset viewport, with a world matrix that moves everything 5 along x.
    Viewport offset = {100, 50, 640, 480, 0.0f, 1.0f};
    Mat4 view = MatLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    Mat4 world = MatTranslation(5, 0, 0);
    ExpectVec(Vec3Unproject({420, 290, 0}, offset, proj, view, world), {-5, 0, -9});
    Vec3 p = {3, -2, 4};
    Vec3 screen = Vec3TransformCoord(p, MatMultiply(MatMultiply(world, view), proj));
    Vec3 pixel = {100 + (screen.x + 1) * 320, 50 + (1 - screen.y) * 240, screen.z};
    ExpectVec(Vec3Unproject(pixel, offset, proj, view, world), p, 1e-3f);
}

TEST(Math3dProject, SphereProbeMeetsTheWholeLine)
{
    struct Case {
        Vec3 origin, dir;
        bool hit;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, true},
        {{0, 0, 0}, {0, 0, -3}, true},     // sphere behind the origin still counts
        {{0, 2, 0}, {0, 0, 1}, false},
        {{0, 0.9f, 0}, {0, 0, 5}, true},
        {{0, 0, 0}, {0, 0.1f, 1}, true},   // passes 0.995 from the centre
        {{0, 0, 0}, {0, 0.11f, 1}, false}, // passes 1.093 from the centre
        {{0, 0, 10}, {0, 0, 0}, true},     // no direction: inside the sphere
        {{0, 5, 10}, {0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereBoundProbe({0, 0, 10}, 1.0f, c.origin, c.dir), c.hit)
            << c.origin.y << " " << c.dir.y << " " << c.dir.z;
}

TEST(Math3dVector, NormalizeAndCross)
{
    ExpectVec(Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
    ExpectVec(Vec3Normalize({0, 0, 0}), {0, 0, 0});
    ExpectVec(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    ExpectVec(Vec3Lerp({0, 2, 4}, {10, 4, 0}, 0.25f), {2.5f, 2.5f, 3});
}
