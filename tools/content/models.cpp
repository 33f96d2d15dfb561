// The shared models of "Models\Common\": balls and their explosions, bonuses and the aim
// beam, the bomb, the pusher, the loading bar and the surface the splash cards are shown
// on. A ball's radius is 13 world units; everything else is sized against it.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/content.h"
#include "lib/mesh_builder.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBallRadius = 13;

float EaseOutCubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

// Overshoots a little before settling at 1: the bomb pops into view.
float EaseOutBack(float t)
{
    const float c = 1.70158f;
    float s = t - 1;
    return 1 + (c + 1) * s * s * s + c * s * s;
}

bool WriteModel(const std::string& folder, const char* name, const std::vector<Mesh>& frames,
                const std::string& texture)
{
    if (frames.empty()) {
        std::fprintf(stderr, "models: %s has frames of different shapes\n", name);
        return false;
    }
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "models: %s frame %zu triangle %d is wound against its normals\n", name,
                         k, bad);
            return false;
        }
    return WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, texture));
}

Mesh MakeBall() { return MakeSphere(kBallRadius, 40, 20); }

// The ball breaks into curved shards that fly apart, tumble and shrink to nothing. Each
// shard is a patch of a finely divided sphere, so the first frame is as round as the ball.
std::vector<Mesh> MakeBallBurst(int frameCount)
{
    const int slices = 9, stacks = 5, k = 3;  // shards around and down; quads per shard side
    const Mesh sphere = MakeSphere(kBallRadius, slices * k, stacks * k);
    const int ring = slices * k + 1;
    return MakeFrames(frameCount, false, [&](float t) {
        Mesh out;
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                auto at = [&](int a, int b) -> const MdlVertex& { return sphere.vertices[(i * k + a) * ring + j * k + b]; };
                const MdlVertex& mid = at(k / 2, k / 2);
                const MdlVertex& next = at(k / 2 + 1, k / 2 + 1);
                V3 dir{mid.nx + next.nx, mid.ny + next.ny, mid.nz + next.nz};
                float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                dir = {dir.x / len, dir.y / len, dir.z / len};
                V3 centre{dir.x * kBallRadius, dir.y * kBallRadius, dir.z * kBallRadius};
                int id = i * slices + j;
                float speed = 22 + 16 * HashUnit(id, 0, 0, 77);
                float spin = (2 + 5 * HashUnit(id, 1, 0, 77)) * t;
                float shrink = 1 - t * t;
                V3 axis{HashUnit(id, 2, 0, 77) - 0.5f, HashUnit(id, 3, 0, 77) - 0.5f, HashUnit(id, 4, 0, 77) - 0.5f};
                PartTransform place;
                place.scale = {shrink, shrink, shrink};
                place.axis = axis;
                place.angle = spin;
                place.position = {centre.x + dir.x * speed * EaseOutCubic(t),
                                  centre.y + dir.y * speed * EaseOutCubic(t) + 8 * t * t,
                                  centre.z + dir.z * speed * EaseOutCubic(t)};
                // The shard as a thin shell around its own centre: outer and inner faces.
                Mesh shard;
                for (int side = 0; side < 2; ++side) {
                    const float depth = side == 0 ? 1.0f : 0.82f, flip = side == 0 ? 1.0f : -1.0f;
                    const uint16_t base = uint16_t(shard.vertices.size());
                    for (int a = 0; a <= k; ++a)
                        for (int b = 0; b <= k; ++b) {
                            const MdlVertex& c = at(a, b);
                            PushVertex(shard, {c.x * depth - centre.x, c.y * depth - centre.y, c.z * depth - centre.z},
                                       {c.nx * flip, c.ny * flip, c.nz * flip}, c.u, c.v);
                        }
                    for (int a = 0; a < k; ++a)
                        for (int b = 0; b < k; ++b) {
                            uint16_t p00 = uint16_t(base + a * (k + 1) + b), p01 = uint16_t(p00 + 1);
                            uint16_t p10 = uint16_t(p00 + k + 1), p11 = uint16_t(p10 + 1);
                            // The sphere's own order outside; reversed on the inner face.
                            if (side == 0) {
                                PushTriangle(shard, p00, p01, p10);
                                PushTriangle(shard, p01, p11, p10);
                            } else {
                                PushTriangle(shard, p00, p10, p01);
                                PushTriangle(shard, p01, p10, p11);
                            }
                        }
                }
                AppendMesh(out, shard, place);
            }
        return out;
    });
}

// The ball is wrung into a spinning disc that widens and vanishes: the whirlpool's pull.
std::vector<Mesh> MakeBallTwist(int frameCount)
{
    const Mesh sphere = MakeSphere(kBallRadius, 32, 16);
    return MakeFrames(frameCount, false, [&](float t) {
        Mesh out = sphere;
        float wide = 1 + 1.4f * t, flat = 1 - 0.6f * t, shrink = 1 - t * t;
        for (MdlVertex& v : out.vertices) {
            float angle = 6 * t * t + 1.2f * t * (v.y / kBallRadius);
            float c = std::cos(angle), s = std::sin(angle);
            float x = v.x * wide * shrink, y = v.y * flat * shrink + 10 * t, z = v.z * wide * shrink;
            v.x = x * c - z * s;
            v.z = x * s + z * c;
            v.y = y;
        }
        // The twist bends the surface unevenly; take the normals from the new shape.
        RecomputeNormals(out);
        return out;
    });
}

// A bevelled coin facing the camera (-z), its faces mapped over the whole texture; the
// back face is mirrored so that it reads from behind too.
Mesh MakeCoin(float radius, float halfThickness)
{
    const float inner = radius * 0.8f, bevel = radius * 0.96f;
    Mesh coin = MakeLathe({{0, halfThickness},
                           {inner, halfThickness},
                           {inner, halfThickness},
                           {bevel, halfThickness * 0.6f},
                           {radius, 0},
                           {bevel, -halfThickness * 0.6f},
                           {inner, -halfThickness},
                           {inner, -halfThickness},
                           {0, -halfThickness}},
                          36);
    PartTransform faceCamera;
    faceCamera.axis = {1, 0, 0};
    faceCamera.angle = -kPi / 2;
    TransformMesh(coin, faceCamera);
    for (MdlVertex& v : coin.vertices) {
        float k = 0.49f / radius;
        v.u = 0.5f + (v.nz > 0.3f ? -v.x : v.x) * k;
        v.v = 0.5f - v.y * k;
    }
    return coin;
}

// The aim beam runs along +z; the game stretches it by 0.85 times the beam's length, so
// its own length is 1 / 0.85.
Mesh MakeAimBeam()
{
    Mesh beam = MakeLathe({{0, 1 / 0.85f}, {1.4f, 1 / 0.85f}, {1.4f, 1 / 0.85f}, {1.4f, 0}, {1.4f, 0}, {0, 0}}, 10);
    PartTransform alongZ;
    alongZ.axis = {1, 0, 0};
    alongZ.angle = kPi / 2;
    TransformMesh(beam, alongZ);
    // The texture runs along the beam; the game scales the beam, not its coordinates.
    for (MdlVertex& v : beam.vertices) v.v = v.z * 0.85f;
    return beam;
}

// Bomb body: a round shell with a fuse cap, as large as a ball. It pops up over frames
// 0 to 10 and stays at full size from frame 10 on.
std::vector<Mesh> MakeBombBody()
{
    Mesh body = MakeSphere(12, 36, 18);
    Mesh cap = MakeCylinder(4.2f, 2.2f, 20, true);
    for (MdlVertex& v : cap.vertices) { v.u = 0.1f + v.u * 0.2f; v.v = 0.08f; }
    Mesh collar = MakeTorus(4.4f, 1.0f, 24, 10);
    for (MdlVertex& v : collar.vertices) v.v = 0.12f;
    AppendMesh(body, cap, {{1, 1, 1}, {0, 1, 0}, 0, {0, 12.5f, 0}});
    AppendMesh(body, collar, {{1, 1, 1}, {0, 1, 0}, 0, {0, 11.2f, 0}});
    return MakeFrames(11, false, [&](float t) {
        Mesh m = body;
        float s = std::fmax(0.0f, EaseOutBack(t));  // 0 at frame 0, 1 from frame 10
        TransformMesh(m, {{s, s, s}, {0, 1, 0}, 0, {0, 0, 0}});
        return m;
    });
}

// The bomb's lamp on top of the fuse cap, blinking once a second over 16 frames (the
// game picks the frame from the milliseconds of the clock).
std::vector<Mesh> MakeBombLed()
{
    Mesh led = MakeSphere(2.3f, 16, 8);
    for (MdlVertex& v : led.vertices) { v.u = 0.94f; v.v = 0.06f; }
    return MakeFrames(16, true, [&](float t) {
        Mesh m = led;
        float s = t < 0.2f ? 1.35f : 0.8f;
        TransformMesh(m, {{s, s, s}, {0, 1, 0}, 0, {0, 16.2f, 0}});
        return m;
    });
}

// The pusher: a small tug behind each train with its nose (+x) against the last ball.
Mesh MakePusher()
{
    Mesh hull = MakeSphere(9.5f, 32, 16);
    TransformMesh(hull, {{1.15f, 0.82f, 0.92f}, {0, 1, 0}, 0, {-1.5f, 0, 0}});
    Mesh dome = MakeSphere(4.2f, 20, 10);
    AppendMesh(hull, dome, {{1.2f, 0.9f, 1}, {0, 1, 0}, 0, {-1.0f, 6.0f, 0}});
    Mesh bumper = MakeTorus(5.8f, 1.5f, 28, 10);
    AppendMesh(hull, bumper, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {8.6f, 0, 0}});
    Mesh fin = MakeBox({4.2f, 0.6f, 2.6f});
    AppendMesh(hull, fin, {{1, 1, 1}, {0, 1, 0}, 0, {-5.5f, -1.0f, 9.0f}});
    AppendMesh(hull, fin, {{1, 1, 1}, {0, 1, 0}, 0, {-5.5f, -1.0f, -9.0f}});
    Mesh mount = MakeCylinder(2.6f, 2.0f, 16, true);
    AppendMesh(hull, mount, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {-12.4f, 0, 0}});
    return hull;
}

// The pusher's propeller: hub, three pitched blades and a duct, turning about the x axis
// behind the hull.
Mesh MakePusherMotor()
{
    Mesh motor = MakeSphere(2.2f, 16, 8);
    TransformMesh(motor, {{1, 1, 1}, {0, 1, 0}, 0, {-15, 0, 0}});
    for (int b = 0; b < 3; ++b) {
        Mesh blade = MakeBox({0.45f, 3.6f, 1.5f});
        TransformMesh(blade, {{1, 1, 1}, {0, 1, 0}, 0.45f, {0, 4.4f, 0}});
        AppendMesh(motor, blade, {{1, 1, 1}, {1, 0, 0}, 2 * kPi * float(b) / 3, {-15, 0, 0}});
    }
    Mesh duct = MakeTorus(8.2f, 1.0f, 32, 8);
    AppendMesh(motor, duct, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {-15, 0, 0}});
    return motor;
}

// The loading bar: a glass tube whose texture holds the glass in its upper half and the
// fill in its lower half (the bar is drawn with the tube's texture bound).
constexpr float kBarHalfLength = 100;
constexpr float kTubeRadius = 11;
constexpr float kFillRadius = 7.5f;

Mesh MakeTube(float radius, float halfLength, float v0, float v1)
{
    Mesh tube = MakeCapsule(radius, halfLength, 28, 6);
    for (MdlVertex& v : tube.vertices) {
        float around = v.u;
        v.u = v.v;
        v.v = v0 + (v1 - v0) * around;
    }
    TransformMesh(tube, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {0, 0, 0}});  // the axis along x
    return tube;
}

std::vector<Mesh> MakeProgressFill()
{
    // The fill's rounded tip stays inside the tube's rounded end with a small gap.
    const float reach = kBarHalfLength + kTubeRadius - 1.5f;
    const float straight = reach - kFillRadius;
    Mesh full = MakeTube(kFillRadius, straight, 0.52f, 0.98f);
    // Frame k fills k percent of the length from the left end: the straight part grows,
    // the rounded ends keep their shape, and below the size of the two ends the fill
    // grows in thickness from nothing instead.
    return MakeFrames(100, false, [&](float t) {
        Mesh m = full;
        const float length = t * 0.99f * 2 * reach;
        const float grow = std::fmax(0.0f, (length - 2 * kFillRadius) / (2 * straight));
        const float thick = std::fmin(1.0f, length / (2 * kFillRadius));
        for (MdlVertex& v : m.vertices) {
            float x = v.x;
            if (v.x > -straight) x = -straight + (std::fmin(v.x, straight) + straight) * grow;
            if (v.x > straight) x += v.x - straight;
            // Scaled evenly about the left tip, so the normals stay true.
            v.x = -reach + (x + reach) * thick;
            v.y *= thick;
            v.z *= thick;
        }
        return m;
    });
}

// Shown in front of the loading camera (eye 300 units before the origin, field of view
// 45 degrees, aspect 1.3) through the logo matrix (x scale 3.6975, y scale 1.3575, z 0.75,
// x moved by -5.5): the quad fills that view with a small margin. It stands 20 units
// along +z so that, hung in front of the menu camera, it lies beyond the near plane and
// still covers the screen.
Mesh MakeLogoSurface()
{
    const float depth = 20, scaleX = 3.6975f, scaleY = 1.3575f, scaleZ = 0.75f, shiftX = -5.5f;
    const float distance = 300 + depth * scaleZ;
    const float halfH = distance * std::tan(kPi / 8), halfW = halfH * 1.3f;
    const float margin = 1.01f;
    return MakeQuad((-halfW * margin - shiftX) / scaleX, -halfH * margin / scaleY,
                    (halfW * margin - shiftX) / scaleX, halfH * margin / scaleY, depth);
}

}  // namespace

bool GenerateModels(const std::string& root)
{
    const std::string folder = root + "/Models/Common";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    bool ok = true;
    ok &= WriteModel(folder, "Ball", {MakeBall()}, "Decal01.dds");
    ok &= WriteModel(folder, "BallBlow", MakeBallBurst(20), "Decal01.dds");
    ok &= WriteModel(folder, "BallBlow01", MakeBallTwist(18), "Decal01.dds");
    ok &= WriteModel(folder, "Bonus", {MakeCoin(14, 3.5f)}, "Bonus.dds");
    ok &= WriteModel(folder, "BonusAim", {MakeAimBeam()}, "AimBeam.dds");
    ok &= WriteModel(folder, "BombBody", MakeBombBody(), "BombTexMap.dds");
    ok &= WriteModel(folder, "BombLed", MakeBombLed(), "BombTexMap.dds");
    ok &= WriteModel(folder, "Pusher", {MakePusher()}, "PusherM.dds");
    ok &= WriteModel(folder, "PusherMotor", {MakePusherMotor()}, "PusherM.dds");
    ok &= WriteModel(folder, "ProgressBody", {MakeTube(kTubeRadius, kBarHalfLength, 0.02f, 0.48f)},
                     "ProgressBody.dds");
    ok &= WriteModel(folder, "ProgressBar", MakeProgressFill(), "ProgressBar.dds");
    ok &= WriteModel(folder, "LogoKv", {MakeLogoSurface()}, "logo1.dds");
    return ok;
}
