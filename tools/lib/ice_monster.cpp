#include "lib/ice_monster.h"

#include <algorithm>
#include <cmath>

#include "lib/mesh_parts.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Regions of the skin: the ice, and the eyes' glow in the top right corner.
constexpr float kIceU0 = 0.02f, kIceU1 = 0.8f, kIceV0 = 0.02f, kIceV1 = 0.98f;
constexpr float kEyeU0 = 0.86f, kEyeU1 = 0.98f, kEyeV0 = 0.02f, kEyeV1 = 0.14f;

struct ShardPlace {
    V3 at;           // centre, relative to the monster's base
    V3 along;        // where the shard's point looks
    float radius, halfLength;
    int sides;
    bool eye;
};

// The figure, facing -z (the camera): legs, a hunched body of overlapping crystals, a
// heavy head with a jaw and a crown of spikes, long arms ending in claws, spikes along
// the back. Authored a third larger than it stands.
std::vector<ShardPlace> Figure()
{
    std::vector<ShardPlace> s;
    for (float side : {-1.0f, 1.0f}) {
        s.push_back({{side * 40, 25, -5}, {side * 0.1f, 1, 0}, 26, 28, 6, false});
        s.push_back({{side * 36, 60, 0}, {side * 0.25f, 1, 0}, 30, 32, 6, false});
        s.push_back({{side * 62, 180, 0}, {side, 0.5f, 0}, 36, 30, 6, false});
        s.push_back({{side * 95, 150, -10}, {side * 0.5f, -1, -0.2f}, 26, 40, 6, false});
        s.push_back({{side * 112, 95, -30}, {side * 0.15f, -1, -0.5f}, 22, 38, 5, false});
        s.push_back({{side * 118, 62, -45}, {side * 0.2f, -1, -0.6f}, 16, 14, 5, false});
        for (int c = 0; c < 3; ++c)
            s.push_back({{side * (108 + 9 * float(c)), 44, -56 + 3 * float(c)}, {side * (0.05f + 0.2f * float(c)), -1, -0.7f},
                         6, 20, 5, false});
    }
    s.push_back({{0, 85, 0}, {0, 1, 0}, 50, 35, 6, false});
    s.push_back({{0, 125, -5}, {0.1f, 1, 0}, 62, 45, 6, false});
    s.push_back({{0, 165, -5}, {0, 1, -0.3f}, 68, 42, 6, false});
    s.push_back({{0, 185, 25}, {0, 1, 0.5f}, 58, 40, 6, false});
    s.push_back({{0, 200, -15}, {0, 1, -0.2f}, 35, 25, 6, false});
    s.push_back({{0, 222, -30}, {0, 1, -0.2f}, 34, 30, 6, false});
    s.push_back({{0, 200, -52}, {0, -0.4f, -1}, 24, 18, 5, false});
    for (float side : {-1.0f, 1.0f}) s.push_back({{side * 13, 228, -66}, {0, 0, -1}, 6, 4, 4, true});
    const float crown[5] = {-0.5f, -0.25f, 0, 0.25f, 0.5f};
    for (int c = 0; c < 5; ++c)
        s.push_back({{crown[c] * 44, 262 - 8 * std::fabs(crown[c]), -26}, {crown[c], 1, 0.1f}, 8, 28, 5, false});
    const V3 back[5] = {{-45, 215, 32}, {-24, 232, 42}, {0, 242, 48}, {24, 232, 42}, {45, 215, 32}};
    for (const V3& b : back) s.push_back({b, {b.x / 100, 1, 0.6f}, 11, 36, 5, false});
    return s;
}

constexpr float kFigureScale = 0.85f;

V3 RotateAbout(V3 p, V3 axis, float angle)
{
    if (angle == 0) return p;
    axis = V3Normalize(axis);
    float c = std::cos(angle), s = std::sin(angle);
    return V3Add(V3Add(V3Scale(p, c), V3Scale(V3Cross(axis, p), s)), V3Scale(axis, V3Dot(axis, p) * (1 - c)));
}

float Smooth(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

Mesh MakeIceMonster(float t)
{
    // The ending runs 61 frames at 30 a second: whole for the first, cracking for seven,
    // bursting for the rest.
    const float frame = t * 61;
    const float crack = std::clamp((frame - 1) / 7, 0.0f, 1.0f);
    const float burst = std::max(0.0f, (frame - 8) / 30);  // seconds since the burst
    const float burstEnd = 53.0f / 30;
    const V3 core{0, 140 * kFigureScale, 0};
    Mesh monster;
    const std::vector<ShardPlace> figure = Figure();
    for (size_t i = 0; i < figure.size(); ++i) {
        const ShardPlace& s = figure[i];
        const uint32_t seed = 700 + uint32_t(i);
        // The body's masses are columns, short and broad; spikes, claws and eyes are points.
        const float shoulder = s.sides >= 6 ? 0.45f : 0.0f;
        Mesh shard = MakeShard(s.sides, s.radius * kFigureScale, s.halfLength * kFigureScale, seed, 1.0f / 120, shoulder);
        // Texture: each shard shows its own part of the ice; the eyes glow.
        const float du = 0.2f * (HashUnit(int(i), 0, 0, 31) - 0.5f), dv = 0.2f * (HashUnit(int(i), 1, 0, 31) - 0.5f);
        for (MdlVertex& v : shard.vertices) {
            float u = std::clamp(v.u + du, 0.0f, 1.0f), w = std::clamp(v.v + dv, 0.0f, 1.0f);
            if (s.eye) {
                v.u = kEyeU0 + (kEyeU1 - kEyeU0) * u;
                v.v = kEyeV0 + (kEyeV1 - kEyeV0) * w;
            } else {
                v.u = kIceU0 + (kIceU1 - kIceU0) * u;
                v.v = kIceV0 + (kIceV1 - kIceV0) * w;
            }
        }
        // Stand the shard along its direction.
        const V3 along = V3Normalize(s.along), up{0, 1, 0};
        V3 axis = V3Cross(up, along);
        float angle = std::acos(std::clamp(V3Dot(up, along), -1.0f, 1.0f));
        if (V3Length(axis) < 1e-5f) axis = {1, 0, 0};
        const float twist = 2 * kPi * HashUnit(int(i), 2, 0, 31);

        // Its flight: out from the body's core (towards the camera a little), then up
        // as it floats; tumbling, and melting to nothing by the end.
        const V3 at = V3Scale(s.at, kFigureScale);
        V3 out = V3Sub(at, core);
        out = V3Normalize({out.x, out.y + 0.3f * V3Length(out), out.z - 0.4f * V3Length(out)});
        const float speed = 160 + 140 * HashUnit(int(i), 3, 0, 31);
        const float drag = 2.2f;
        V3 offset = V3Scale(out, 2.5f * crack);
        offset = V3Add(offset, V3Scale({std::sin(frame * 2.1f + float(i)), std::sin(frame * 2.7f + 2 * float(i)),
                                        std::sin(frame * 1.9f + 3 * float(i))},
                                       crack * (burst > 0 ? 0.0f : 0.8f)));
        offset = V3Add(offset, V3Scale(out, speed * (1 - std::exp(-drag * burst)) / drag));
        offset.y += 25 * burst * burst;
        const V3 spinAxis{HashUnit(int(i), 4, 0, 31) - 0.5f, HashUnit(int(i), 5, 0, 31) - 0.5f, HashUnit(int(i), 6, 0, 31) - 0.5f};
        // Big pieces turn slowly, small ones fast.
        const float spin = (2 + 4 * HashUnit(int(i), 7, 0, 31)) * 16 / std::max(16.0f, s.radius) * burst;
        const float melt = 1 - Smooth(0.3f * burstEnd, burstEnd, burst);
        const V3 centre = V3Add(V3Add(kIceMonsterBase, at), offset);
        for (MdlVertex& v : shard.vertices) {
            V3 p = RotateAbout(RotateAbout(VertexPosition(v), up, twist), axis, angle);
            V3 n = RotateAbout(RotateAbout(VertexNormal(v), up, twist), axis, angle);
            p = RotateAbout(V3Scale(p, melt), spinAxis, spin);
            n = V3Normalize(RotateAbout(n, spinAxis, spin));
            p = V3Add(p, centre);
            v = {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
        }
        AppendMesh(monster, shard);
    }
    return monster;
}

Image MakeIceMonsterSkin(int size)
{
    Image image = MakeImage(size, size);
    const WorleyGrid cracks = MakeWorleyGrid(6, 0, 77), fine = MakeWorleyGrid(16, 0, 78);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            const float u = (float(px) + 0.5f) / float(size), v = (float(py) + 0.5f) / float(size);
            Rgba c;
            if (u > (kIceU1 + kEyeU0) / 2 && v < (kEyeV1 + 0.3f) / 2) {
                float r = std::hypot(u - (kEyeU0 + kEyeU1) / 2, v - (kEyeV0 + kEyeV1) / 2) / ((kEyeU1 - kEyeU0) / 2);
                c = MixRgba(RgbaFromHex(0xFFE0B0), RgbaFromHex(0xFF3A18), Smooth(0.0f, 0.9f, r));
            } else {
                float n = PeriodicFbm(u * 8, v * 8, 4, 8, 8, 64, 5, 0.55f);
                c = MixRgba(RgbaFromHex(0x6FB4D8), RgbaFromHex(0xD4F2FA), Smooth(-0.5f, 0.6f, n));
                float f1, f2, g1, g2;
                WorleyDistances(cracks, u * 6, v * 6, &f1, &f2);
                WorleyDistances(fine, u * 16, v * 16, &g1, &g2);
                float crack = 1 - Smooth(0.0f, 0.05f, f2 - f1), hairline = 1 - Smooth(0.0f, 0.04f, g2 - g1);
                float glow = 1 - Smooth(0.0f, 0.25f, f2 - f1);
                c = MixRgba(c, RgbaFromHex(0xA8F6FF), 0.45f * glow);
                c = MixRgba(c, RgbaFromHex(0x1E4C78), 0.8f * crack);
                c = MixRgba(c, RgbaFromHex(0x3A78A8), 0.35f * hairline);
                float frost = HashUnit(px, py, 0, 79);
                if (frost > 0.985f) c = MixRgba(c, {1, 1, 1, 1}, 0.7f);
            }
            c.a = 1;
            PixelAt(image, px, py) = PackArgb(c);
        }
    return image;
}
