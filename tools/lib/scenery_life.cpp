#include "lib/scenery_life.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"
#include "lib/scenery.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

std::vector<Mesh> MakeKelpFrames(int leaves, float height, float width, int frames, uint32_t seed)
{
    struct Leaf {
        float x, z, angle, lean, height, width, phase;
    };
    std::vector<Leaf> set;
    for (int i = 0; i < leaves; ++i) {
        float a = 2 * kPi * (float(i) + 0.4f * HashUnit(i, 0, 0, seed)) / float(leaves);
        set.push_back({3 * std::cos(a), 3 * std::sin(a), a, 0.12f + 0.2f * HashUnit(i, 1, 0, seed),
                       height * (0.65f + 0.35f * HashUnit(i, 2, 0, seed)), width * (0.8f + 0.4f * HashUnit(i, 3, 0, seed)),
                       HashUnit(i, 4, 0, seed)});
    }
    const float current = 2 * kPi * HashUnit(9, 9, 9, seed);
    const int segments = 7;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        for (const Leaf& leaf : set) {
            std::vector<V3> spine;
            std::vector<float> widths;
            for (int j = 0; j <= segments; ++j) {
                float s = float(j) / float(segments);
                float y = leaf.height * s;
                float lean = leaf.lean * leaf.height * std::pow(s, 1.5f);
                float sway = std::sin(2 * kPi * (t + leaf.phase) - s * 1.6f) * 0.22f * leaf.height * s * s;
                spine.push_back({leaf.x + std::cos(leaf.angle) * lean + std::cos(current) * sway, y,
                                 leaf.z + std::sin(leaf.angle) * lean + std::sin(current) * sway});
                // A thin stipe, then a broad blade that ends round.
                float blade = std::sin(kPi * 0.5f * std::min(1.0f, s * 2.2f));
                float tip = std::sqrt(std::max(0.0f, 1 - std::pow(std::max(0.0f, s - 0.75f) / 0.25f, 2.0f)));
                widths.push_back(leaf.width * (0.15f + 0.85f * blade) * (0.35f + 0.65f * tip));
            }
            V3 across{-std::sin(leaf.angle), 0.15f, std::cos(leaf.angle)};
            AppendMesh(mesh, MakeRibbon(spine, widths, across));
        }
        return mesh;
    });
}

std::vector<Mesh> MakeStarfishFrames(float radius, int frames, uint32_t seed)
{
    const int around = 30, rings = 3;
    const float inner = radius * 0.32f, thick = radius * 0.2f;
    const float turn = 2 * kPi * HashUnit(1, 2, 3, seed);
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        uint16_t centre = PushVertex(mesh, {0, thick, 0}, {0, 1, 0}, 0.5f, 0.5f);
        for (int r = 1; r <= rings; ++r) {
            float f = float(r) / float(rings);
            for (int k = 0; k < around; ++k) {
                float a = 2 * kPi * float(k) / float(around) + turn;
                float arm = std::pow(0.5f + 0.5f * std::cos(5 * (a - turn)), 2.2f);
                float edge = inner + (radius - inner) * arm;
                float d = edge * f;
                // Arms stay round in section: higher along their middle.
                float y = thick * (1 - f * f) * (0.45f + 0.55f * arm) + (r == rings ? 0.4f : 1.2f * (1 - f));
                // Each arm lifts its tip in turn.
                int nearest = int(std::lround(float(k) / float(around) * 5)) % 5;
                float lift = std::max(0.0f, std::sin(2 * kPi * (t + float(nearest) / 5))) * arm * f * f * f * radius * 0.18f;
                V3 p{d * std::cos(a), y + lift, d * std::sin(a)};
                PushVertex(mesh, p, {0, 1, 0}, 0.5f + p.x / (2 * radius), 0.5f + p.z / (2 * radius));
            }
        }
        for (int k = 0; k < around; ++k)
            PushFacing(mesh, centre, uint16_t(1 + k), uint16_t(1 + (k + 1) % around), {0, 1, 0});
        for (int r = 1; r < rings; ++r)
            for (int k = 0; k < around; ++k) {
                uint16_t a = uint16_t(1 + (r - 1) * around + k), b = uint16_t(1 + (r - 1) * around + (k + 1) % around);
                uint16_t c = uint16_t(a + around), d = uint16_t(b + around);
                PushQuadFacing(mesh, a, b, d, c, {0, 1, 0});
            }
        RecomputeNormals(mesh);
        return mesh;
    });
}
