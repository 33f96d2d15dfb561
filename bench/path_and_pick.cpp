// The lookups gameplay and the menus make every frame: points along a full-length path
// (several per ball) and the picker tested against a button's tree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "world/paths.h"
#include "platform/math3d.h"
#include "world/pick_tree.h"

namespace {

// Each point turns 0.01 radian, so a loop takes about 628 points. The x radius grows by 0.05 and z
// drifts by 0.1 per point, which keeps successive loops from retracing each other.
void FillWindingPath(PathBuffer* path)
{
    path->count = 0;
    for (int i = 0; i < MaxPathPoints; ++i) {
        float a = i * 0.01f;
        path->points[path->count++] = {std::cos(a) * (200 + i * 0.05f), 0, std::sin(a) * 150 + i * 0.1f};
    }
    PreparePath(path);
}

void PathLookups(benchmark::State& state)
{
    static PathBuffer path;
    FillWindingPath(&path);
    float u = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PathPointAt(path, u));
        u += 0.000731f;
        // Wrapping from 1.02 to -0.05 puts positions beyond both ends of the 0 to 1 range into the
        // timing; a full sweep is about 1460 lookups.
        if (u > 1.02f) u = -0.05f;
    }
}
BENCHMARK(PathLookups);

// A rounded button of a few hundred triangles and a small picker spike.
void PickTest(benchmark::State& state)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    const int rings = 12, segments = 24;
    // Inclusive bound: 12 bands need 13 rows, giving 13 * 24 = 312 vertices of 8 floats, position
    // first and the rest zero.
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            float t = float(r) / rings * 3.14159f, p = float(s) / segments * 6.28318f;
            vertices.insert(vertices.end(), {40 * std::sin(t) * std::cos(p), 10 * std::cos(t),
                                             20 * std::sin(t) * std::sin(p), 0, 0, 0, 0, 0});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The modulo closes each ring: at s = 23, b returns to the row's first vertex. The
            // largest index, 311, fits 16 bits.
            uint16_t a = uint16_t(r * segments + s), b = uint16_t(r * segments + (s + 1) % segments);
            uint16_t c = uint16_t(a + segments), d = uint16_t(b + segments);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    PickNode button{};
    BuildPickTree(uint32_t(indices.size() / 3), &button, vertices.data(), indices.data(),
                  uint32_t(vertices.size() / 8));
    const float spike[] = {0, -5, 0, 0, 0, 0, 0, 0, 1, 30, 0, 0, 0, 0, 0, 0, -1, 30, 0, 0, 0, 0, 0, 0};
    const uint16_t spikeIndices[] = {0, 1, 2};
    PickNode picker{};
    BuildPickTree(1, &picker, spike, spikeIndices, 3);
    float x = -50;
    Mat4 world = MatIdentity();
    for (auto _ : state) {
        Vec3 normal;
        benchmark::DoNotOptimize(TestPickTrees(&picker, &button, MatTranslation(x, 0, 0), world, &normal));
        x += 0.37f;
        // The offset runs past the button's -40 to 40 extent on both sides, so the timing mixes
        // overlaps with clear misses.
        if (x > 50) x = -50;
    }
    FreePickTree(&picker);
    FreePickTree(&button);
}
BENCHMARK(PickTest);

}  // namespace

BENCHMARK_MAIN();
