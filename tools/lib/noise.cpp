/*
 * Supplies repeatable noise from integer hashes and from stb_perlin, with no stored state.
 * HashUnit chains HashU32 over its arguments and also places the points of a WorleyGrid, which is
 * built once per phase and then queried by WorleyDistances.
 */
#include "lib/noise.h"

#include <stb/stb_perlin.h>

#include <cmath>

uint32_t HashU32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float HashUnit(int x, int y, int z, uint32_t seed)
{
    // Nesting the hashes makes the order of the coordinates matter; negative ones wrap to unsigned
    // values.
    uint32_t h = HashU32(uint32_t(x) * 0x8da6b343U ^ HashU32(uint32_t(y) * 0xd8163841U ^
                                                            HashU32(uint32_t(z) * 0xcb1ab31fU ^ seed)));
    // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and never rounds
    // up to 1.
    return float(h >> 8) / 16777216.0f;
}

float PeriodicNoise(float x, float y, float z, int periodX, int periodY, int periodZ)
{
    return stb_perlin_noise3(x, y, z, periodX, periodY, periodZ);
}

float PeriodicFbm(float x, float y, float z, int periodX, int periodY, int periodZ, int octaves,
                  float gain)
{
    float sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * stb_perlin_noise3(x, y, z, periodX, periodY, periodZ);
        norm += amplitude;
        amplitude *= gain;
        x *= 2; y *= 2; z *= 2;
        periodX *= 2; periodY *= 2; periodZ *= 2;
        // stb_perlin wraps at 256 at most. A period of 64 therefore gets three octaves (64, 128,
        // 256), and norm counts just those added.
        if (periodX > 256 || periodY > 256 || periodZ > 256) break;
    }
    return sum / norm;
}

WorleyGrid MakeWorleyGrid(int cells, float phase, uint32_t seed)
{
    const float twoPi = 6.28318530718f;
    WorleyGrid grid;
    grid.cells = cells;
    for (int hy = 0; hy < cells; ++hy)
        for (int hx = 0; hx < cells; ++hx) {
            float ox = 0.02f + 0.96f * HashUnit(hx, hy, 1, seed);
            float oy = 0.02f + 0.96f * HashUnit(hx, hy, 2, seed);
            // One slow turn per loop, either way round, on a small circle.
            float r = 0.06f + 0.08f * HashUnit(hx, hy, 3, seed);
            float dir = HashUnit(hx, hy, 5, seed) < 0.5f ? -1.0f : 1.0f;
            float a = twoPi * (phase * dir + HashUnit(hx, hy, 6, seed));
            grid.x.push_back(float(hx) + ox + r * std::cos(a));
            grid.y.push_back(float(hy) + oy + r * std::sin(a));
        }
    return grid;
}

void WorleyDistances(const WorleyGrid& grid, float x, float y, float* f1, float* f2)
{
    const int cells = grid.cells;
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    float best = 1e9f, second = 1e9f;  // squared distances
    // Points may stray 0.12 outside their cell, so the search reaches two cells each way.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            // % keeps the sign: for 4 cells, gx = -1 gives -1, then 3. The point is then shifted
            // by gx - hx = -4 to lie beside the query.
            int hx = ((gx % cells) + cells) % cells, hy = ((gy % cells) + cells) % cells;
            size_t i = size_t(hy) * cells + hx;
            float px = grid.x[i] + float(gx - hx), py = grid.y[i] + float(gy - hy);
            float d = (px - x) * (px - x) + (py - y) * (py - y);
            if (d < best) {
                second = best;
                best = d;
            } else if (d < second) {
                second = d;
            }
        }
    *f1 = std::sqrt(best);
    *f2 = std::sqrt(second);
}
