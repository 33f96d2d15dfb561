// 3D math for the game's conventions: row vectors (v' = v * M), left-handed
// coordinates with y up, translation in the fourth row, world = scale * rotation *
// translation, projections mapping depth to 0..1. Matrices are 16 floats row-major,
// which is the same memory as OpenGL's column-major column-vector matrix.
#pragma once

struct Vec2 {
    float x, y;
};

struct Vec3 {
    float x, y, z;
};

struct Vec4 {
    float x, y, z, w;
};

// Rotation quaternion (x, y, z) * sin(a/2), w = cos(a/2).
struct Quat {
    float x, y, z, w;
};

struct Mat4 {
    float m[4][4];
};

// The part of the window a picture is drawn into; depth range minZ..maxZ.
struct Viewport {
    int x, y, width, height;
    float minZ, maxZ;
};

Vec3 Vec3Add(Vec3 a, Vec3 b);
Vec3 Vec3Sub(Vec3 a, Vec3 b);
Vec3 Vec3Scale(Vec3 v, float s);
float Vec3Dot(Vec3 a, Vec3 b);
Vec3 Vec3Cross(Vec3 a, Vec3 b);
float Vec3Length(Vec3 v);
// A zero vector stays zero.
Vec3 Vec3Normalize(Vec3 v);
Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t);

// (x, y, z, 1) * m, divided by the resulting w.
Vec3 Vec3TransformCoord(Vec3 v, const Mat4& m);
// (x, y, z, 0) * m: directions, no translation.
Vec3 Vec3TransformNormal(Vec3 v, const Mat4& m);
// (x, y, z, 1) * m without the divide.
Vec4 Vec3Transform(Vec3 v, const Mat4& m);
// A window point (x, y in pixels, z in the viewport's depth range) back into the
// space the world matrix starts from.
Vec3 Vec3Unproject(Vec3 v, const Viewport& vp, const Mat4& proj, const Mat4& view,
                   const Mat4& world);
// True when the ray from origin along dir passes within radius of centre (also when
// the sphere lies behind the origin, as the game's probe does).
bool SphereBoundProbe(Vec3 centre, float radius, Vec3 origin, Vec3 dir);

Mat4 MatIdentity();
bool MatIsIdentity(const Mat4& m);
// a * b: first a, then b.
Mat4 MatMultiply(const Mat4& a, const Mat4& b);
Mat4 MatTranspose(const Mat4& m);
// False (and out untouched) when the matrix is singular. det may be null.
bool MatInverse(const Mat4& m, Mat4* out, float* det);
Mat4 MatTranslation(float x, float y, float z);
Mat4 MatScaling(float x, float y, float z);
Mat4 MatRotationX(float angle);
Mat4 MatRotationY(float angle);
Mat4 MatRotationZ(float angle);
Mat4 MatRotationAxis(Vec3 axis, float angle);
Mat4 MatRotationQuat(Quat q);
// Roll about z first, then pitch about x, then yaw about y.
Mat4 MatYawPitchRoll(float yaw, float pitch, float roll);
Mat4 MatLookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// Vertical field of view in radians; aspect = width / height; depth 0..1.
Mat4 MatPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Mat4 MatOrthoLH(float width, float height, float zNear, float zFar);

Quat QuatIdentity();
Quat QuatFromMatrix(const Mat4& m);
Quat QuatNormalize(Quat q);
// The rotation q1 followed by q2.
Quat QuatMultiply(Quat q1, Quat q2);
Quat QuatRotationAxis(Vec3 axis, float angle);
// Shortest-arc spherical interpolation, t in 0..1.
Quat QuatSlerp(Quat a, Quat b, float t);
