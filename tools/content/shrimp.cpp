#include "content/shrimp.h"

#include <cmath>

#include "lib/fish_body.h"
#include "lib/mesh_parts.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kLength = 85;

// Swatches in the strip under the side view: eyes, feelers, legs, swimmerets, tail fan.
constexpr float kEyeU = 0.375f;
constexpr float kFeelerU0 = 0.40f, kFeelerU1 = 0.52f;
constexpr float kLegU0 = 0.53f, kLegU1 = 0.62f;
constexpr float kPaddleU0 = 0.63f, kPaddleU1 = 0.69f;
constexpr float kFanU0 = 0.70f, kFanU1 = 0.98f;

float Smooth(float a, float b, float x)
{
    float t = std::fmin(1.0f, std::fmax(0.0f, (x - a) / (b - a)));
    return t * t * (3 - 2 * t);
}

float SwatchV(float k) { return kFishSwatchV0 + (kFishSwatchV1 - kFishSwatchV0) * std::fmin(1.0f, std::fmax(0.0f, k)); }

// The body: a carapace and an abdomen that curls down towards the tail.
FishForm ShrimpForm()
{
    FishForm f;
    f.length = 1;
    f.body = {{0.50f, 0.07f, 0.06f, 0},       {0.43f, 0.07f, 0.035f, 0.012f}, {0.38f, 0.085f, -0.035f, 0.045f},
              {0.28f, 0.11f, -0.07f, 0.07f},  {0.16f, 0.115f, -0.075f, 0.075f}, {0.05f, 0.10f, -0.075f, 0.07f},
              {-0.05f, 0.08f, -0.08f, 0.06f}, {-0.14f, 0.05f, -0.09f, 0.052f}, {-0.22f, 0.015f, -0.10f, 0.042f},
              {-0.29f, -0.02f, -0.105f, 0.03f}, {-0.34f, -0.045f, -0.10f, 0.018f}};
    f.pectoralLength = 0;
    f.headSway = f.tailSway = 0;
    f.eyeRadius = 0;
    return f;
}

// Overrides the texture coordinates of the vertices from `first` on: u across `u0..u1` by
// `along` (0..1 per vertex pair), v by root or edge.
void MapStrip(Mesh& mesh, size_t first, size_t pointsPerFace, float u0, float u1)
{
    for (size_t k = first; k < mesh.vertices.size(); ++k) {
        const size_t i = (k - first) % (2 * pointsPerFace);
        mesh.vertices[k].u = u0 + (u1 - u0) * float(i / 2) / float(pointsPerFace - 1);
        mesh.vertices[k].v = SwatchV(i % 2 ? 0.9f : 0.1f);
    }
}

auto NoUv = [](V3, float* u, float* v) { *u = *v = 0; };

// Frame at loop phase t.
Mesh ShrimpFrame(float t)
{
    const FishForm form = ShrimpForm();
    Mesh mesh = MakeFishFrame(form, t);
    const float tau = 2 * kPi * t;

    // Tail fan: a horizontal fan of five blades behind the last segment.
    {
        const float yc = -0.0725f;
        std::vector<V3> root, edge;
        const float zr[4] = {-0.03f, -0.01f, 0.01f, 0.03f};
        const V3 tips[4] = {{-0.45f, yc - 0.03f, -0.11f}, {-0.51f, yc - 0.035f, -0.035f}, {-0.51f, yc - 0.035f, 0.035f},
                            {-0.45f, yc - 0.03f, 0.11f}};
        for (int i = 0; i < 4; ++i) {
            root.push_back({-0.325f, yc, zr[i]});
            edge.push_back(tips[i]);
        }
        AppendDoubleSidedStrip(mesh, root, edge, {-0.2f, 1, 0}, [](V3 p, float* u, float* v) {
            *u = kFanU0 + (kFanU1 - kFanU0) * (p.z + 0.12f) / 0.24f;
            *v = SwatchV((-0.325f - p.x) / 0.19f);
        });
    }
    // Feelers: two long whips arching forward, up and back over the body, swaying.
    for (int side = 0; side < 2; ++side) {
        const float zs = side == 0 ? 1.0f : -1.0f;
        const V3 path[5] = {{0.41f, 0.05f, 0.025f}, {0.49f, 0.12f, 0.05f}, {0.41f, 0.22f, 0.09f}, {0.16f, 0.27f, 0.12f},
                            {-0.14f, 0.24f, 0.14f}};
        std::vector<V3> root, edge;
        for (int k = 0; k < 5; ++k) {
            float sway = 0.025f * float(k * k) / 16 * std::sin(2 * tau + 1.3f * float(side) + 0.6f * float(k));
            V3 p{path[k].x, path[k].y + sway, zs * (path[k].z + 0.5f * sway)};
            V3 next = k < 4 ? path[k + 1] : path[k], prev = k > 0 ? path[k - 1] : path[k];
            V3 tangent = V3Normalize(V3Sub(next, prev));
            V3 across = V3Normalize({-tangent.y, tangent.x, 0});
            float width = 0.012f - 0.002f * float(k);
            root.push_back(p);
            edge.push_back(V3Add(p, V3Scale(across, width)));
        }
        const size_t first = mesh.vertices.size();
        AppendDoubleSidedStrip(mesh, root, edge, {0, 0, 1}, NoUv);
        MapStrip(mesh, first, 5, kFeelerU0, kFeelerU1);
    }
    // Walking legs under the carapace, three pairs with a knee, stepping gently.
    const float legX[3] = {0.32f, 0.24f, 0.16f};
    for (int k = 0; k < 3; ++k)
        for (int side = 0; side < 2; ++side) {
            const float zs = side == 0 ? 1.0f : -1.0f;
            float top, bottom;
            FishBodyAt(form, legX[k], &top, &bottom);
            float swing = 0.02f * std::sin(3 * tau + 1.7f * float(k) + kPi * float(side));
            const V3 pts[3] = {{legX[k], bottom + 0.015f, zs * 0.04f},
                               {legX[k] + 0.03f + swing, bottom - 0.07f, zs * 0.075f},
                               {legX[k] + 0.01f + 1.5f * swing, bottom - 0.15f, zs * 0.085f}};
            std::vector<V3> root, edge;
            for (int i = 0; i < 3; ++i) {
                root.push_back(pts[i]);
                edge.push_back(V3Add(pts[i], {0.014f - 0.004f * float(i), 0, 0}));
            }
            const size_t first = mesh.vertices.size();
            AppendDoubleSidedStrip(mesh, root, edge, {0, 0, zs}, NoUv);
            MapStrip(mesh, first, 3, kLegU0, kLegU1);
        }
    // Swimmerets: paddles under the abdomen beating in a wave from back to front.
    const float paddleX[4] = {0.02f, -0.07f, -0.15f, -0.23f};
    for (int k = 0; k < 4; ++k)
        for (int side = 0; side < 2; ++side) {
            const float zs = side == 0 ? 1.0f : -1.0f;
            float top, bottom;
            FishBodyAt(form, paddleX[k], &top, &bottom);
            float a = 0.45f + 0.5f * std::sin(5 * tau - 0.9f * float(k));
            V3 d{-std::sin(a), -std::cos(a), 0};
            V3 r{paddleX[k], bottom + 0.012f, zs * 0.035f};
            V3 tip = V3Add(r, V3Scale(d, 0.075f - 0.008f * float(k)));
            std::vector<V3> root = {V3Add(r, {0.015f, 0, 0}), V3Add(r, {-0.015f, 0, 0})};
            std::vector<V3> edge = {V3Add(tip, {0.01f, 0, 0}), V3Add(tip, {-0.01f, 0, 0})};
            const size_t first = mesh.vertices.size();
            AppendDoubleSidedStrip(mesh, root, edge, {0, 0, zs}, NoUv);
            MapStrip(mesh, first, 2, kPaddleU0, kPaddleU1);
        }
    // Eyes on short stalks either side of the head.
    for (int side = 0; side < 2; ++side) {
        Mesh eye = MakeShard(4, 0.022f, 0.02f, 41 + uint32_t(side), 1);
        for (MdlVertex& v : eye.vertices) {
            v.u = kEyeU;
            v.v = SwatchV(0.5f);
        }
        PartTransform place;
        place.axis = {0, 0, 1};
        place.angle = -1.2f;
        place.position = {0.395f, 0.068f, (side == 0 ? 1.0f : -1.0f) * 0.05f};
        AppendMesh(mesh, eye, place);
    }

    // The abdomen flexes up and down behind the carapace; normals follow the shear.
    const float flex = std::sin(2 * tau);
    auto lift = [&](float x) {
        float k = std::fmax(0.0f, (0.1f - x) / 0.6f);
        return 0.035f * k * k * flex;
    };
    for (MdlVertex& v : mesh.vertices) {
        const float e = 0.002f;
        float slope = (lift(v.x + e) - lift(v.x - e)) / (2 * e);
        v.y += lift(v.x);
        V3 n = V3Normalize({v.nx - slope * v.ny, v.ny, v.nz});
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
        v.x *= kLength;
        v.y *= kLength;
        v.z *= kLength;
    }
    return mesh;
}

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

// Red and white rings along a swatch.
Rgba Banded(float k, int bands)
{
    float b = std::fabs(std::remainder(k * float(bands), 1.0f));
    return MixRgba(Hex(0xF7F1EC), Hex(0xD8322A), Smooth(0.2f, 0.3f, b));
}

Rgba ShrimpColour(const SkinPoint& p)
{
    if (p.part == FishPart::SideFin) {
        if (p.u < kFeelerU0 - 0.005f) return Hex(0x101012);
        if (p.u < kLegU0) return Banded((p.u - kFeelerU0) / (kFeelerU1 - kFeelerU0), 6);
        if (p.u < kPaddleU0) return Banded((p.u - kLegU0) / (kLegU1 - kLegU0), 3);
        if (p.u < kFanU0) return Hex(0xF08A70);
        // The fan: red with white spots and a pale rim at its far end.
        float along = (p.v - kFishSwatchV0) / (kFishSwatchV1 - kFishSwatchV0);
        float spot = HashUnit(int(p.u * 40), int(along * 4), 0, 7) > 0.6f ? 1.0f : 0.0f;
        Rgba c = MixRgba(Hex(0xD8402E), Hex(0xFFF4EE), 0.8f * spot * Smooth(0.3f, 0.5f, along));
        return MixRgba(c, Hex(0xFFE8DC), Smooth(0.8f, 0.95f, along));
    }
    Rgba c = p.up < 0.5f ? MixRgba(Hex(0xF7B8A2), Hex(0xEC6646), Smooth(0.0f, 0.5f, p.up))
                         : MixRgba(Hex(0xEC6646), Hex(0xC7301E), Smooth(0.5f, 1.0f, p.up));
    // A white stripe down the middle of the back.
    c = MixRgba(c, Hex(0xFFF8F2), Smooth(0.82f, 0.9f, p.up) * Smooth(0.05f, 0.12f, p.s) * (1 - Smooth(0.8f, 0.86f, p.s)));
    // The segments of the abdomen: a pale joint line and a shadow behind it.
    for (float joint : {0.03f, -0.07f, -0.16f, -0.24f, -0.30f}) {
        float d = joint - p.x;
        c = MixRgba(c, Hex(0xFFE9DE), 0.7f * (1 - Smooth(0.003f, 0.007f, std::fabs(d))));
        if (d > 0 && d < 0.03f) c = MixRgba(c, Hex(0x8A1C12), 0.25f * (1 - d / 0.03f));
    }
    // Speckles on the carapace.
    if (p.x > 0.05f) {
        float n = PeriodicFbm(p.x * 60 + 30, p.y * 60 + 30, 2, 64, 64, 8, 2, 0.5f);
        c = MixRgba(c, Hex(0xA01E14), 0.5f * Smooth(0.25f, 0.45f, n));
    }
    return c;
}

}  // namespace

std::vector<Mesh> MakeShrimpFrames(int count) { return MakeFrames(count, true, ShrimpFrame); }

Image MakeShrimpSkin(int width, int height)
{
    return PaintFishSkin(ShrimpForm(), width, height, {0, 0, 0, 1}, ShrimpColour);
}
