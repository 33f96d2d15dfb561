// The player's submarine and its whirlpool rays. The ship's origin is its position
// (x follows the aim, y bobs around 39.5, z = -230); +z points up the play field. The
// game draws, all at the ship's matrix:
//   "ShipBody"  with its own texture ("ShipBody.dds"), or "bite2.dds" at the higher ranks;
//   "ShipManip" the right-hand manipulator, mirrored in x for the left one, at its
//               recoil frame (0 at rest, 30 frames a second after a shot: 10 frames);
//   "ShipNext"  the next ball in its socket on the back, in that ball's material;
//   "ShipTail"  the propeller, turned about z and moved to (0, 2, -36);
// and the held ball (radius 13) at (0, -7, 30), sliding out of the launcher from z = 0
// to 30 while the manipulators recoil. Manipulators and propeller are drawn with the
// body's texture, so both body textures share one layout.
//
// "MegaRays" and "RaysWhirp" mark the whirlpool's target (radius 50 about its centre,
// drawn 20 above the floor): a ring of light blades rising from the floor and a flat
// swirl, both with "MegaRays.dds" and drawn blended, so every face has a back face.
#include <algorithm>
#include <cmath>

#include "content/content.h"
#include "lib/content_output.h"
#include "lib/noise.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Rect {
    float u0, v0, u1, v1;
};
// The shared layout of "ShipBody.dds" and "bite2.dds".
constexpr Rect kHullRect{0, 0.005f, 1, 0.56f};
constexpr Rect kSocketRect{0, 0.58f, 0.75f, 0.64f};
constexpr Rect kLampRect{0.8f, 0.58f, 1, 0.64f};
constexpr Rect kMuzzleRect{0, 0.66f, 1, 0.72f};
constexpr Rect kFinRect{0, 0.74f, 1, 0.80f};
constexpr Rect kArmRect{0, 0.82f, 1, 0.88f};
constexpr Rect kClawRect{0, 0.895f, 1, 0.945f};
constexpr Rect kPropRect{0, 0.96f, 1, 0.995f};

constexpr float kAxisY = 2;  // the hull's and the propeller's axis height
const V3 kHeldBall{0, -7, 30};
// On the back, low enough that the play camera sees the held ball over it.
const V3 kNextBall{0, 18.5f, -16};
constexpr float kNextRadius = 7.5f;

void Map(Mesh& m, const Rect& r) { MapTextureRect(m, r.u0, r.v0, r.u1, r.v1); }

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A lathe built about y turned to run along +z (its top forwards), the texture's seam
// underneath, u = 0.25 on the left (-x), 0.5 on top and 0.75 on the right.
void AlongZ(Mesh& m)
{
    TransformMesh(m, {{1, 1, 1}, {0, 1, 0}, kPi / 2, {0, 0, 0}});
    TransformMesh(m, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});
}

// A capsule from `a` to `b`.
Mesh MakeLimb(V3 a, V3 b, float radius, int slices)
{
    const V3 d = Sub(b, a);
    const float length = Length(d);
    Mesh limb = MakeCapsule(radius, length / 2, slices, 2);
    const V3 up{0, 1, 0}, axis = Cross(up, d);
    const float axisLength = Length(axis);
    const float angle = std::atan2(axisLength, d.y);
    TransformMesh(limb, {{1, 1, 1}, axisLength > 1e-6f ? axis : V3{1, 0, 0}, angle,
                         {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}});
    return limb;
}

Mesh MakeShipBody()
{
    // A chubby hull, nose forwards, its axis at y = 2.
    Mesh hull = MakeLathe({{0, 17}, {6.5f, 16.2f}, {11, 13.6f}, {14.2f, 9}, {15.4f, 2.5f}, {15.4f, -7},
                           {14.3f, -15.5f}, {11.6f, -22.5f}, {7.6f, -28}, {4.2f, -31}, {0, -32}},
                          24);
    Map(hull, kHullRect);
    AlongZ(hull);
    TransformMesh(hull, {{1.06f, 0.9f, 1}, {0, 1, 0}, 0, {0, kAxisY, 0}});
    Mesh ship = hull;
    // The launcher's mouth low on the nose, round the held ball's line of flight.
    Mesh muzzle = MakeTorus(11.5f, 2.4f, 20, 6);
    Map(muzzle, kMuzzleRect);
    AppendMesh(ship, muzzle, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, kHeldBall.y + 0.5f, 12.0f}});
    // The socket on the back that the next ball sits in.
    Mesh socket = MakeTorus(6.2f, 1.9f, 16, 5);
    Map(socket, kSocketRect);
    AppendMesh(ship, socket, {{1, 1, 1}, {0, 1, 0}, 0, {kNextBall.x, kNextBall.y - 5.6f, kNextBall.z}});
    // Two lamps either side of the mouth.
    Mesh lamp = MakeSphere(2.6f, 10, 5);
    Map(lamp, kLampRect);
    AppendMesh(ship, lamp, {{1, 1, 0.7f}, {0, 1, 0}, 0, {-9.5f, 9.0f, 12.2f}});
    AppendMesh(ship, lamp, {{1, 1, 0.7f}, {0, 1, 0}, 0, {9.5f, 9.0f, 12.2f}});
    // Two level tail fins; their roots run inside the hull. The outline gives (z, reach
    // from the axis) and is stood up along z, then laid out to either side.
    Mesh side = MakeExtrusion({{-33, 2}, {-15, 2}, {-21, 18}, {-31, 19.5f}}, 0.9f);
    Map(side, kFinRect);
    TransformMesh(side, {{1, 1, 1}, {0, 1, 0}, -kPi / 2, {0, 0, 0}});
    AppendMesh(ship, side, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {0, kAxisY, 0}});  // height to +x
    AppendMesh(ship, side, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, kAxisY, 0}});   // and to -x
    // The propeller's shaft housing at the tail.
    Mesh boss = MakeCylinder(2.4f, 2.0f, 10, true);
    Map(boss, kArmRect);
    AppendMesh(ship, boss, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, kAxisY, -32.5f}});
    return ship;
}

// Keeps the triangles whose middle passes `keep`, and only the vertices they use.
template <typename Keep>
void KeepTriangles(Mesh& m, Keep keep)
{
    Mesh kept;
    std::vector<int> moved(m.vertices.size(), -1);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MdlVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        if (!keep(V3{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3})) continue;
        for (int k = 0; k < 3; ++k) {
            const uint16_t index = m.indices[i + k];
            if (moved[index] < 0) {
                moved[index] = int(kept.vertices.size());
                kept.vertices.push_back(m.vertices[index]);
            }
            kept.indices.push_back(uint16_t(moved[index]));
        }
    }
    m = kept;
}

// The hand round the held ball's right side: a palm and two curved fingers that hug the
// ball above and below its middle, centred on the ball.
Mesh MakeClaw()
{
    Mesh claw = MakeLimb({15.8f, 0, -4.6f}, {15.8f, 0, 4.6f}, 1.7f, 8);
    Map(claw, kArmRect);
    const float reach = 0.95f;  // radians either side of the palm
    for (float z : {-3.2f, 3.2f}) {
        const float ring = std::sqrt(13.0f * 13.0f - z * z) + 1.7f;
        Mesh finger = MakeTorus(ring, 1.25f, 24, 6);
        TransformMesh(finger, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});  // round the z axis
        KeepTriangles(finger, [&](V3 p) { return std::fabs(std::atan2(p.y, p.x)) < reach; });
        Map(finger, kClawRect);
        AppendMesh(claw, finger, {{1, 1, 1}, {0, 1, 0}, 0, {0, 0, z}});
        for (float side : {-1.0f, 1.0f}) {
            Mesh tip = MakeSphere(1.45f, 8, 4);
            Map(tip, kClawRect);
            AppendMesh(claw, tip, {{1, 1, 1}, {0, 1, 0}, 0, {ring * std::cos(reach), side * ring * std::sin(reach), z}});
        }
    }
    return claw;
}

// The right manipulator: an arm from the hull's side to a cupped hand round the held
// ball. Frame 0 holds the ball; a shot flings the hand open and back over 10 frames
// while the next ball slides out of the launcher between the hands.
std::vector<Mesh> MakeShipManip()
{
    const V3 shoulder{11.5f, -4.5f, 6}, elbow{20.5f, -6.5f, 16}, wrist{16.5f, -7, 28};
    Mesh arm = MakeSphere(3.4f, 10, 5);  // the shoulder joint
    Map(arm, kArmRect);
    TransformMesh(arm, {{1, 1, 1}, {0, 1, 0}, 0, shoulder});
    Mesh upper = MakeLimb(shoulder, elbow, 1.9f, 8);
    Map(upper, kArmRect);
    AppendMesh(arm, upper);
    Mesh joint = MakeSphere(2.5f, 8, 4);
    Map(joint, kArmRect);
    AppendMesh(arm, joint, {{1, 1, 1}, {0, 1, 0}, 0, elbow});
    Mesh fore = MakeLimb(elbow, wrist, 1.5f, 8);
    Map(fore, kArmRect);
    AppendMesh(arm, fore);
    AppendMesh(arm, MakeClaw(), {{1, 1, 1}, {0, 1, 0}, 0, kHeldBall});
    return MakeFrames(10, false, [&](float t) {
        Mesh m = arm;
        // Open quickly as the ball leaves, close gently round the next one.
        const float open = 0.5f * std::sin(kPi * std::pow(t, 0.7f));
        const float kick = 2.5f * std::sin(kPi * t);
        for (MdlVertex& v : m.vertices) {
            // Turned outwards about the shoulder (the hand swings to +x), and back a little.
            const float dx = v.x - shoulder.x, dz = v.z - shoulder.z;
            const float c = std::cos(open), s = std::sin(open);
            v.x = shoulder.x + dx * c + dz * s;
            v.z = shoulder.z - dx * s + dz * c - kick * (dz > 0 ? dz / 24 : 0);
            const float nx = v.nx * c + v.nz * s, nz = -v.nx * s + v.nz * c;
            v.nx = nx;
            v.nz = nz;
        }
        return m;
    });
}

// The next ball: a small ball textured like the real one, so that its colour's decal
// shows on it.
Mesh MakeShipNext()
{
    Mesh ball = MakeSphere(kNextRadius, 14, 7);
    TransformMesh(ball, {{1, 1, 1}, {0, 1, 0}, 0, kNextBall});
    return ball;
}

// The propeller: four broad, pitched blades on a hub whose shaft reaches forward into
// the hull. Centred on its axis (z), as the game turns it about z.
Mesh MakeShipTail()
{
    Mesh tail = MakeLathe({{0, 5.5f}, {2.0f, 5.0f}, {2.6f, 1.0f}, {2.4f, -1.5f}, {1.4f, -3.2f}, {0, -3.8f}}, 10);
    Map(tail, kArmRect);
    TransformMesh(tail, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});  // the shaft forwards
    for (int b = 0; b < 4; ++b) {
        // The blade's outline: radius along x, chord along y.
        Mesh blade = MakeExtrusion({{2.0f, -1.6f}, {9.5f, -3.4f}, {11.8f, -1.2f}, {11.8f, 1.0f}, {9.5f, 3.0f}, {2.0f, 1.6f}},
                                   0.35f);
        Map(blade, kPropRect);
        TransformMesh(blade, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, 0, 0}});  // radius up, chord along -x
        TransformMesh(blade, {{1, 1, 1}, {0, 1, 0}, 0.6f, {0, 0, 0}});      // the pitch
        AppendMesh(tail, blade, {{1, 1, 1}, {0, 0, 1}, kPi / 2 * float(b) + 0.3f, {0, 0, 0}});
    }
    return tail;
}

// A quad from a to b (bottom edge) up to c, d, given with its outward normal; with a back
// face, since the rays are seen from both sides.
void PushTwoSidedQuad(Mesh& m, V3 a, V3 b, V3 c, V3 d, V3 n, float u0, float u1, float v0, float v1)
{
    for (int side = 0; side < 2; ++side) {
        const float f = side == 0 ? 1.0f : -1.0f;
        const V3 nn{n.x * f, n.y * f, n.z * f};
        const uint16_t i0 = PushVertex(m, a, nn, u0, v1), i1 = PushVertex(m, b, nn, u1, v1);
        const uint16_t i2 = PushVertex(m, c, nn, u1, v0), i3 = PushVertex(m, d, nn, u0, v0);
        // a, b, c turn positively about n when a to b runs right as seen from n's side.
        const V3 turn = Cross(Sub(b, a), Sub(c, a));
        const bool positive = turn.x * nn.x + turn.y * nn.y + turn.z * nn.z > 0;
        if (positive) {
            PushTriangle(m, i0, i1, i2);
            PushTriangle(m, i0, i2, i3);
        } else {
            PushTriangle(m, i0, i2, i1);
            PushTriangle(m, i0, i3, i2);
        }
    }
}

// A ring of light blades leaning outwards from the whirlpool's rim as they rise; v runs
// from the floor (1) to their tops (0), where the texture fades out.
Mesh MakeMegaRays()
{
    Mesh rays;
    const int count = 14;
    for (int i = 0; i < count; ++i) {
        const float a = 2 * kPi * float(i) / count + 0.2f * HashUnit(i, 0, 0, 5);
        const float width = 0.16f + 0.08f * HashUnit(i, 1, 0, 5), height = 110 + 60 * HashUnit(i, 2, 0, 5);
        const float r0 = 40, r1 = 62;
        auto at = [&](float angle, float r, float y) { return V3{r * std::sin(angle), y, r * std::cos(angle)}; };
        const V3 n{std::sin(a), 0, std::cos(a)};
        PushTwoSidedQuad(rays, at(a - width, r0, -5), at(a + width, r0, -5), at(a + width * 1.4f, r1, height),
                         at(a - width * 1.4f, r1, height), n, 0, 1, 0, 1);
    }
    return rays;
}

// Spiral arms lying flat: each a strip winding in from the rim, where it fades out, to
// the bright middle (the texture's v = 1).
Mesh MakeRaysWhirp()
{
    Mesh whirl;
    const int arms = 5, steps = 12;
    for (int k = 0; k < arms; ++k)
        for (int s = 0; s < steps; ++s) {
            auto point = [&](int step, float across) {
                const float t = float(step) / steps;  // 0 at the rim, 1 at the middle
                const float r = 58 * (1 - 0.85f * t) + across * (16 * (1 - 0.6f * t));
                const float a = 2 * kPi * float(k) / arms + 2.6f * t;
                return V3{r * std::sin(a), 1.5f * t, r * std::cos(a)};
            };
            PushTwoSidedQuad(whirl, point(s, -0.5f), point(s, 0.5f), point(s + 1, 0.5f), point(s + 1, -0.5f),
                             {0, 1, 0}, 0, 1, float(s + 1) / steps, float(s) / steps);
        }
    return whirl;
}

// --- textures ------------------------------------------------------------------------

struct Livery {
    Rgba top, belly, stripe, nose, tail, fin, finTip, claw, prop;
    bool shark;  // painted shark teeth and eyes round the mouth
};

bool Inside(const Rect& r, float u, float v) { return u >= r.u0 && u <= r.u1 && v >= r.v0 - 0.004f && v <= r.v1 + 0.004f; }
float Local(const Rect& r, float v) { return std::clamp((v - r.v0) / (r.v1 - r.v0), 0.0f, 1.0f); }

Image MakeShipTexture(const Livery& l)
{
    const int size = 512;
    Image image = MakeImage(size, size, PackArgb(RgbaFromHex(0x8C96A0)));
    // Texels per world unit along the hull: it is about 95 round and 60 long.
    const float roundUnits = 95, longUnits = 60 / (kHullRect.v1 - kHullRect.v0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size, v = (float(y) + 0.5f) / size;
            const float grain = PeriodicFbm(u * 16, v * 16, 5, 16, 16, 16, 3, 0.5f);
            Rgba c = RgbaFromHex(0x8C96A0);
            if (v < kHullRect.v1 + 0.01f) {
                // Round: 0 underneath, 0.25 left, 0.5 on top, 0.75 right. Along: nose to tail.
                const float along = Local(kHullRect, v);
                const float height = -std::cos(2 * kPi * u);  // -1 underneath, 1 on top
                c = height > -0.28f ? l.top : l.belly;
                if (std::fabs(height + 0.28f) < 0.07f) c = l.stripe;
                if (along < 0.07f) c = l.nose;
                if (along > 0.86f) c = l.tail;
                c = {c.r * (0.97f + 0.05f * grain), c.g * (0.97f + 0.05f * grain), c.b * (0.97f + 0.05f * grain), 1};
                // Ring seams with rivets.
                for (float seam : {0.07f, 0.3f, 0.62f, 0.86f}) {
                    const float d = std::fabs(along - seam) * longUnits;
                    if (d < 0.35f) c = MixRgba(c, {0.1f, 0.1f, 0.12f, 1}, 0.55f);
                    const float cu = (std::floor(u * 40) + 0.5f) / 40;
                    const float r = std::hypot((u - cu) * roundUnits, (along - seam) * longUnits - 0.9f);
                    if (r < 0.45f) c = MixRgba(c, {1, 1, 0.95f, 1}, 0.5f * (1 - r / 0.45f));
                }
                // Portholes along both sides: a brass rim round dark glass with a glint.
                for (float side : {0.31f, 0.69f})
                    for (float at : {0.36f, 0.47f, 0.58f}) {
                        const float du = (u - side) * roundUnits, dv = (along - at) * longUnits;
                        const float r = std::hypot(du, dv);
                        if (r < 2.9f) c = r < 2.1f ? RgbaFromHex(0x123A5A) : RgbaFromHex(0xC9A24A);
                        const float g = std::hypot(du + 0.7f, dv + 0.7f);
                        if (g < 0.7f) c = MixRgba(c, {0.85f, 0.95f, 1, 1}, 0.8f);
                    }
                if (l.shark) {
                    // A wide grin with white teeth sweeping back from under the nose, and
                    // an eye above each end of it. du: round from underneath, dv: back
                    // from the nose tip, both in world units.
                    const float du = std::fabs(u < 0.5f ? u : 1 - u) * roundUnits;
                    const float dv = along * longUnits;
                    const float w = (dv - (4 + 0.38f * du)) / 3.2f;
                    if (du < 26 && std::fabs(w) < 1) {
                        c = RgbaFromHex(0x6E1018);
                        const float s = std::fmod(du, 2.6f) / 2.6f, s2 = std::fmod(du + 1.3f, 2.6f) / 2.6f;
                        if (w > 1 - 0.95f * (1 - std::fabs(2 * s - 1))) c = RgbaFromHex(0xF4F1E8);
                        if (w < -1 + 0.95f * (1 - std::fabs(2 * s2 - 1))) c = RgbaFromHex(0xF4F1E8);
                    }
                    const float r = std::hypot(du - 30, dv - 10);
                    if (r < 3.4f) c = std::hypot(du - 30, dv - 9) < 1.7f ? RgbaFromHex(0x101418) : RgbaFromHex(0xF4F1E8);
                }
            } else if (Inside(kSocketRect, u, v)) {
                c = MixRgba(l.stripe, {1, 1, 1, 1}, 0.25f + 0.5f * std::exp(-std::pow((Local(kSocketRect, v) - 0.2f) / 0.15f, 2.0f)));
            } else if (Inside(kLampRect, u, v)) {
                c = MixRgba(RgbaFromHex(0xFFF4C0), {1, 1, 1, 1}, 1 - Local(kLampRect, v));
            } else if (Inside(kMuzzleRect, u, v)) {
                const float t = Local(kMuzzleRect, v);
                // Front and outside painted, the inside of the mouth dark.
                c = t < 0.55f ? l.stripe : RgbaFromHex(0x1A2026);
                if (std::fabs(t - 0.12f) < 0.06f) c = MixRgba(c, {1, 1, 1, 1}, 0.35f);
            } else if (Inside(kFinRect, u, v)) {
                const float t = Local(kFinRect, v);
                c = l.fin;
                // The extrusion's walls run round the outline: the top edges get the tip colour.
                if (u > 0.3f && u < 0.72f && t > 0.05f && t < 0.95f) c = l.finTip;
            } else if (Inside(kArmRect, u, v)) {
                const float t = Local(kArmRect, v);
                c = MixRgba(RgbaFromHex(0xC8D0D8), RgbaFromHex(0x6E7882), t);
                if (std::fmod(u * 8, 1.0f) < 0.08f) c = MixRgba(c, {0.2f, 0.22f, 0.25f, 1}, 0.6f);
            } else if (Inside(kClawRect, u, v)) {
                const float t = Local(kClawRect, v);
                c = l.claw;
                if (std::fmod(t * 5, 1.0f) < 0.22f) c = MixRgba(c, {0.1f, 0.1f, 0.1f, 1}, 0.5f);
            } else if (Inside(kPropRect, u, v)) {
                c = l.prop;
                c = {c.r * (0.9f + 0.15f * grain), c.g * (0.9f + 0.15f * grain), c.b * (0.9f + 0.15f * grain), 1};
            }
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

// Light for the whirlpool: bright along the middle of u, fading out towards v = 0, with
// faint streaks. Like the light rays over the scene it is one pale colour whose alpha
// carries the brightness, to be added by its alpha.
Image MakeRaysTexture()
{
    const int w = 64, h = 128;
    Image image = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / w * 2 - 1, v = (float(y) + 0.5f) / h;
            const float across = std::exp(-u * u * 4) * (1 - std::clamp((std::fabs(u) - 0.85f) / 0.15f, 0.0f, 1.0f));
            const float along = std::pow(v, 1.4f) * std::clamp((1 - v) / 0.08f, 0.0f, 1.0f);
            const float streaks = 0.75f + 0.25f * HashUnit(x / 2, 0, 0, 41);
            const float k = across * along * streaks;
            const Rgba c{0.7f + 0.3f * k, 0.95f + 0.05f * k, 1, k};
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

}  // namespace

bool GenerateShip(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    if (!MakeContentFolder(models) || !MakeContentFolder(textures)) return false;
    const Livery sunny{RgbaFromHex(0xF2B630), RgbaFromHex(0xF3EAD0), RgbaFromHex(0x1D4E89), RgbaFromHex(0xE0672A),
                       RgbaFromHex(0x6E7882), RgbaFromHex(0x1D4E89), RgbaFromHex(0xF3EAD0), RgbaFromHex(0xE0672A),
                       RgbaFromHex(0xD2A64A), false};
    const Livery shark{RgbaFromHex(0x56708A), RgbaFromHex(0xD6DEE4), RgbaFromHex(0x1C2A38), RgbaFromHex(0x3A4A5A),
                       RgbaFromHex(0x3A4048), RgbaFromHex(0x2C3A48), RgbaFromHex(0xC8343C), RgbaFromHex(0xC8343C),
                       RgbaFromHex(0xAEB8C2), true};
    bool ok = true;
    ok &= WriteCheckedModel(models, "ShipBody", {MakeShipBody()}, "ShipBody.dds");
    ok &= WriteCheckedModel(models, "ShipManip", MakeShipManip(), "ShipBody.dds");
    ok &= WriteCheckedModel(models, "ShipNext", {MakeShipNext()}, "Decal01.dds");
    ok &= WriteCheckedModel(models, "ShipTail", {MakeShipTail()}, "ShipBody.dds");
    ok &= WriteCheckedModel(models, "MegaRays", {MakeMegaRays()}, "MegaRays.dds");
    ok &= WriteCheckedModel(models, "RaysWhirp", {MakeRaysWhirp()}, "MegaRays.dds");
    ok &= WriteTexture(textures, "ShipBody.dds", MakeShipTexture(sunny));
    ok &= WriteTexture(textures, "bite2.dds", MakeShipTexture(shark));
    ok &= WriteTexture(textures, "MegaRays.dds", MakeRaysTexture());
    return ok;
}
