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
    uint32_t h = HashU32(uint32_t(x) * 0x8da6b343U ^ HashU32(uint32_t(y) * 0xd8163841U ^
                                                            HashU32(uint32_t(z) * 0xcb1ab31fU ^ seed)));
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
        if (periodX > 256 || periodY > 256 || periodZ > 256) break;
    }
    return sum / norm;
}

void PeriodicWorley(float x, float y, int cells, float phase, uint32_t seed, float* f1, float* f2)
{
    const float twoPi = 6.28318530718f;
    int cx = int(std::floor(x)), cy = int(std::floor(y));
    float best = 1e9f, second = 1e9f;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int gx = cx + dx, gy = cy + dy;
            int hx = ((gx % cells) + cells) % cells, hy = ((gy % cells) + cells) % cells;
            float ox = 0.02f + 0.96f * HashUnit(hx, hy, 1, seed);
            float oy = 0.02f + 0.96f * HashUnit(hx, hy, 2, seed);
            // One slow turn per loop, either way round, on a small circle.
            float r = 0.06f + 0.08f * HashUnit(hx, hy, 3, seed);
            float dir = HashUnit(hx, hy, 5, seed) < 0.5f ? -1.0f : 1.0f;
            float a = twoPi * (phase * dir + HashUnit(hx, hy, 6, seed));
            float px = float(gx) + ox + r * std::cos(a), py = float(gy) + oy + r * std::sin(a);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < best) {
                second = best;
                best = d;
            } else if (d < second) {
                second = d;
            }
        }
    *f1 = best;
    *f2 = second;
}
