/*
 * Vector, matrix and quaternion arithmetic on small plain structs, with no state kept between
 * calls. The builders make matrices from angles, axes, quaternions or camera settings; MatMultiply
 * chains them left to right in the order they act, and Vec3Transform and its relatives apply the
 * result. Vec3Unproject runs such a chain backwards through MatInverse. Rotations about a free
 * axis go through a quaternion, and QuatFromMatrix leads back from a matrix to one.
 */
#include "platform/math3d.h"

#include <cmath>

Vec3 Vec3Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Vec3Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Vec3Scale(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float Vec3Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Vec3Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Length(Vec3 v) { return std::sqrt(Vec3Dot(v, v)); }

Vec3 Vec3Normalize(Vec3 v)
{
    float len = Vec3Length(v);
    // Dividing by zero would give infinity, and 0 times infinity is NaN. The test also catches
    // vectors so short that their squares underflow to 0.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return Vec3Scale(v, 1.0f / len);
}

Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vec4 Vec3Transform(Vec3 v, const Mat4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}

Vec3 Vec3TransformCoord(Vec3 v, const Mat4& m)
{
    Vec4 r = Vec3Transform(v, m);
    // A point on the eye plane has no finite image; leave it undivided rather than
    // hand back infinities.
    if (r.w == 0.0f) return {r.x, r.y, r.z};
    float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

Vec3 Vec3TransformNormal(Vec3 v, const Mat4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 Vec3Unproject(Vec3 v, const Viewport& vp, const Mat4& proj, const Mat4& view,
                   const Mat4& world)
{
    Mat4 all = MatMultiply(MatMultiply(world, view), proj);
    Mat4 inv;
    if (!MatInverse(all, &inv, nullptr)) return {0.0f, 0.0f, 0.0f};
    float depthRange = vp.maxZ - vp.minZ;
    // Pixels become -1..1 with y turned over, since window rows count downwards: in an 800 x 600
    // viewport at 0, 0 the pixel (600, 150) becomes (0.5, 0.5). Width and height must not be 0; an
    // empty depth range gives depth 0.
    Vec3 clip = {2.0f * (v.x - (float)vp.x) / (float)vp.width - 1.0f,
                 1.0f - 2.0f * (v.y - (float)vp.y) / (float)vp.height,
                 depthRange != 0.0f ? (v.z - vp.minZ) / depthRange : 0.0f};
    return Vec3TransformCoord(clip, inv);
}

bool SphereBoundProbe(Vec3 centre, float radius, Vec3 origin, Vec3 dir)
{
    // Solve |origin + t dir - centre| = radius for t over the whole line: the probe
    // asks only whether the line meets the sphere, not on which side of the origin.
    Vec3 d = Vec3Sub(centre, origin);
    // The equation is a*t*t - 2*b*t + c = 0, which has a real root when b*b - a*c is not negative.
    // dir may have any length, as it scales both products alike. For centre (0, 3, 10), radius 5
    // and dir (0, 0, 1) from the origin, a = 1, b = 10 and c = 84, so 100 - 84 = 16 is a hit.
    float a = Vec3Dot(dir, dir);
    float b = Vec3Dot(d, dir);
    float c = Vec3Dot(d, d) - radius * radius;
    // Without a direction b is 0 as well and the last test would pass for any sphere, so ask
    // whether origin lies inside it.
    if (a == 0.0f) return c <= 0.0f;
    return b * b - a * c >= 0.0f;
}

Mat4 MatIdentity()
{
    Mat4 r = {};
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

bool MatIsIdentity(const Mat4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

Mat4 MatMultiply(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] +
                        a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Mat4 MatTranspose(const Mat4& m)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
    return r;
}

bool MatInverse(const Mat4& m, Mat4* out, float* det)
{
    // Cofactor expansion through the 2 x 2 minors of the upper and lower row pairs,
    // done in double so that nearly singular game matrices keep their precision.
    double a[16];
    // Element i is row i / 4, column i % 4, so a[6] is m[1][2]. Working on a copy also lets out
    // point to m itself.
    for (int i = 0; i < 16; ++i) a[i] = m.m[i / 4][i % 4];
    // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3, both over the column pairs 01,
    // 02, 03, 12, 13, 23. In the determinant each s meets the c of the two other columns, hence
    // indices that add up to 5.
    double s0 = a[0] * a[5] - a[4] * a[1];
    double s1 = a[0] * a[6] - a[4] * a[2];
    double s2 = a[0] * a[7] - a[4] * a[3];
    double s3 = a[1] * a[6] - a[5] * a[2];
    double s4 = a[1] * a[7] - a[5] * a[3];
    double s5 = a[2] * a[7] - a[6] * a[3];
    double c5 = a[10] * a[15] - a[14] * a[11];
    double c4 = a[9] * a[15] - a[13] * a[11];
    double c3 = a[9] * a[14] - a[13] * a[10];
    double c2 = a[8] * a[15] - a[12] * a[11];
    double c1 = a[8] * a[14] - a[12] * a[10];
    double c0 = a[8] * a[13] - a[12] * a[9];
    double d = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det) *det = (float)d;
    // There is no tolerance: a uniform scale by 0.001 has a determinant near 1e-9 and still
    // inverts. det is already written, even on failure.
    if (d == 0.0 || !std::isfinite(d)) return false;
    double k = 1.0 / d;
    double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,
        (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k,
        (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k,
        (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k,
        (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,
        (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k,
        (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k,
        (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k,
        (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
    };
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = (float)r[i];
    return true;
}

Mat4 MatTranslation(float x, float y, float z)
{
    Mat4 r = MatIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Mat4 MatScaling(float x, float y, float z)
{
    Mat4 r = MatIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// Positive angles turn y towards z, z towards x and x towards y (left-handed, seen
// from the positive end of the axis looking at the origin: clockwise).
Mat4 MatRotationX(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Mat4 r = MatIdentity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// The minus sign sits above the diagonal, unlike in the other two, because the turn runs from z to
// x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
Mat4 MatRotationY(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Mat4 r = MatIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Mat4 MatRotationZ(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Mat4 r = MatIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// The axis may have any length; a zero axis gives the identity whatever the angle.
Mat4 MatRotationAxis(Vec3 axis, float angle)
{
    return MatRotationQuat(QuatRotationAxis(axis, angle));
}

// q must have unit length, or the result is no pure rotation. Only products of two components
// occur, so q and -q give the same matrix.
Mat4 MatRotationQuat(Quat q)
{
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r = MatIdentity();
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + wz);
    r.m[0][2] = 2.0f * (xz - wy);
    r.m[1][0] = 2.0f * (xy - wz);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + wx);
    r.m[2][0] = 2.0f * (xz + wy);
    r.m[2][1] = 2.0f * (yz - wx);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Mat4 MatYawPitchRoll(float yaw, float pitch, float roll)
{
    return MatMultiply(MatMultiply(MatRotationZ(roll), MatRotationX(pitch)),
                       MatRotationY(yaw));
}

Mat4 MatLookAtLH(Vec3 eye, Vec3 at, Vec3 up)
{
    // The camera's axes become the columns, which inverts its rotation, and the dot products move
    // eye to the origin; a point straight ahead lands on +z. y is the cross product of two
    // perpendicular unit vectors and needs no normalising. If eye equals at, or up is parallel to
    // the view, axes collapse to zero and the matrix is singular.
    Vec3 z = Vec3Normalize(Vec3Sub(at, eye));
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Mat4 r = MatIdentity();
    r.m[0][0] = x.x; r.m[0][1] = y.x; r.m[0][2] = z.x;
    r.m[1][0] = x.y; r.m[1][1] = y.y; r.m[1][2] = z.y;
    r.m[2][0] = x.z; r.m[2][1] = y.z; r.m[2][2] = z.z;
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

Mat4 MatPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    float xScale = yScale / aspect;
    Mat4 r = {};
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    // Copies the view depth into w for the later divide. With zNear 1 and zFar 101, depth 1 maps
    // to (1.01 - 1.01) / 1 = 0 and depth 101 to (102.01 - 1.01) / 101 = 1.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Mat4 MatOrthoLH(float width, float height, float zNear, float zFar)
{
    Mat4 r = MatIdentity();
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

Quat QuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

Quat QuatFromMatrix(const Mat4& m)
{
    // Take the largest of w, x, y, z from the diagonal first so that the division
    // below never goes through a small number.
    float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    Quat q;
    if (trace > 0.0f) {
        // For a pure rotation the trace is 4ww - 1 and the differences below are 4wx, 4wy and 4wz,
        // so dividing by 4w leaves x, y and z. A scale in m breaks this.
        float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        // A half turn about x has the diagonal 1, -1, -1, so w is 0 and could not be divided by;
        // here s = 4 and x = 1.
        float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;  // 4x
        q.x = 0.25f * s;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[0][1] + m.m[1][0]) / s;
        q.z = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;  // 4y
        q.y = 0.25f * s;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[0][1] + m.m[1][0]) / s;
        q.z = (m.m[1][2] + m.m[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;  // 4z
        q.z = 0.25f * s;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[2][0] + m.m[0][2]) / s;
        q.y = (m.m[1][2] + m.m[2][1]) / s;
    }
    return q;
}

Quat QuatNormalize(Quat q)
{
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quat QuatMultiply(Quat q1, Quat q2)
{
    // q2 * q1 in Hamilton's product, which with row vectors is q1's rotation first.
    return {q2.w * q1.x + q2.x * q1.w + q2.y * q1.z - q2.z * q1.y,
            q2.w * q1.y - q2.x * q1.z + q2.y * q1.w + q2.z * q1.x,
            q2.w * q1.z + q2.x * q1.y - q2.y * q1.x + q2.z * q1.w,
            q2.w * q1.w - q2.x * q1.x - q2.y * q1.y - q2.z * q1.z};
}

Quat QuatRotationAxis(Vec3 axis, float angle)
{
    Vec3 a = Vec3Normalize(axis);
    float s = std::sin(angle * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f)};
}

Quat QuatSlerp(Quat a, Quat b, float t)
{
    // Both inputs must have unit length; dot is then the cosine of half the angle between the
    // rotations.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation: go the short way round.
    float sign = 1.0f;
    if (dot < 0.0f) {
        sign = -1.0f;
        dot = -dot;
    }
    float wa = 1.0f - t, wb = t;
    // Nearly equal rotations: sin(theta) vanishes, and the straight blend is exact
    // enough.
    if (1.0f - dot > 0.001f) {
        float theta = std::acos(dot > 1.0f ? 1.0f : dot);
        float inv = 1.0f / std::sin(theta);
        // For rotations a quarter turn apart theta is 45 degrees, and t = 0.5 makes both weights
        // 0.383 / 0.707 = 0.541.
        wa = std::sin(wa * theta) * inv;
        wb = std::sin(wb * theta) * inv;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z,
            wa * a.w + wb * b.w};
}
