/*
 * Paints the scenery's textures by evaluating one colour function per pixel, and returns each as a
 * finished image. PaintImage is the shared driver: each painter hands it a lambda that starts from
 * a base colour, then tints and darkens it layer by layer, so later steps lie over earlier ones.
 * Broad variation comes from TileNoise, and per-pixel speckle and per-item choices from HashUnit
 * keyed by the look's seed. Painters keep no state between calls. Coordinates u and v run over the
 * image from 0 to 1, with v = 0 at row 0.
 */
#include "lib/scenery_textures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib/noise.h"
#include "lib/sea_floor.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The edges may be given in descending order, which several painters use to get a falling ramp:
// with a = 0.45 and b = 0.12 the result is 1 at x = 0.12 and below, and 0 at 0.45 and above. Equal
// edges would divide by zero.
float Smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Scales colour only and leaves alpha alone. Nothing is clamped, so factors above 1 can push a
// channel past 1.
Rgba Shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Uses floor rather than truncation so negative input still lands in 0 to 1: -0.25 gives 0.75.
float Fract(float x) { return x - std::floor(x); }

}  // namespace

// The same whole number scales u and v and is passed as the repeat length, so u = 0 and u = 1 meet
// on the same noise and the texture tiles. Different layers read different slices, which keeps
// masks made from one seed unrelated.
float TileNoise(float u, float v, int period, int octaves, float layer)
{
    return PeriodicFbm(u * float(period), v * float(period), layer * 7.31f, period, period, 0, octaves, 0.5f);
}

// Samples at pixel centres, so a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875, never exactly
// 0 or 1. The callback runs only during this call, which is why painters can capture their locals
// by reference.
Image PaintImage(int width, int height, const std::function<Rgba(float u, float v, int x, int y)>& paint)
{
    Image image = MakeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PixelAt(image, x, y) =
                PackArgb(paint((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height), x, y));
    return image;
}

Image PaintSand(const SandLook& look, int size)
{
    // Seeds that differ by a multiple of 61 share the same noise slices and differ only in their
    // hashes and pebbles.
    const float layer = float(look.seed % 61);
    const WorleyGrid pebbles = MakeWorleyGrid(32, 0, look.seed);
    return PaintImage(size, size, [&](float u, float v, int x, int y) {
        float m = TileNoise(u, v, 4, 5, layer);
        float patch = Smoothstep(-0.2f, 0.45f, TileNoise(u, v, 2, 3, layer + 31));
        float warp = TileNoise(u, v, 2, 3, layer + 11);
        // The factors 14 and 3 are whole numbers so the ripples meet across the image's edges; the
        // warp tiles too, and only bends them.
        float phase = v * 14 + u * 3 + warp * 1.6f;
        float r = std::sin(2 * kPi * phase);
        // The fourth power narrows the bright crests: halfway up the wave (r = 0) it gives just
        // 0.0625, against 1 at the top.
        float crest = std::pow(0.5f + 0.5f * r, 4.0f);
        // Ripples where the sand is clean, grit and pebbles in the darker patches.
        float amp = look.ripples * Smoothstep(-0.5f, 0.6f, TileNoise(u, v, 2, 2, layer + 23)) * (1 - 0.7f * patch);
        Rgba c = MixRgba(look.dark, look.light, std::clamp(0.55f + 0.7f * m - 0.35f * patch, 0.0f, 1.0f));
        c = MixRgba(c, look.crest, crest * amp * 0.6f);
        c = Shade(c, 1 - (0.5f - 0.5f * r) * amp * 0.16f);
        float f1, f2;
        WorleyDistances(pebbles, u * 32, v * 32, &f1, &f2);
        // Three conditions multiply: close to a cell's point, inside a dark patch, and a hash
        // above 0.5, so many cells show no pebble at all.
        float pebble = (1 - Smoothstep(0.16f, 0.24f, f1)) * patch * Smoothstep(0.5f, 0.8f, HashUnit(int(u * 32 + 0.5f), int(v * 32 + 0.5f), 3, look.seed));
        c = MixRgba(c, Shade(look.dark, 0.75f + 0.5f * HashUnit(int(u * 97), int(v * 97), 4, look.seed)), pebble * 0.8f);
        float g = HashUnit(x, y, 0, look.seed);
        c = Shade(c, 0.93f + 0.14f * g);
        c.a = 1;
        return c;
    });
}

// Paints across the track's cross-section, taking the band limits from TrackProfileU so the
// colours follow the profile. The profile needs at least five ascending entries.
Image PaintTrack(const TrackLook& look, int width, int height)
{
    const float layer = float(look.seed % 53);
    const std::vector<float> pu = TrackProfileU();
    // The groove's walls fall from the inner lip to its middle: shade them as a wall
    // first, then as its floor.
    const float flankEnd = pu[1], lipStart = pu[2], lipEnd = pu[3], wallEnd = pu[3] + 0.4f * (pu[4] - pu[3]);
    // Stones along each lip: about one per 22 units when the texture repeats every 64.
    const int stones = 3 * std::max(1, height / 170);
    return PaintImage(width, height, [&](float u, float v, int x, int y) {
        const bool left = u < 0.5f;
        // Folds the image about its middle: a is the distance from the nearer side edge, so both
        // halves share one set of bands and the groove lies around u = 0.5.
        const float a = left ? u : 1 - u;
        float n = TileNoise(u, v, 8, 4, layer);
        Rgba c;
        if (a < flankEnd) {
            float t = a / flankEnd;
            c = MixRgba(look.floor, look.flank, Smoothstep(0.0f, 0.7f, t));
            c = Shade(c, 0.93f + 0.1f * t + 0.06f * n);
        } else if (a < lipStart) {
            float t = (a - flankEnd) / (lipStart - flankEnd);
            c = Shade(MixRgba(look.flank, look.lip, t), 1.02f + 0.04f * n);
        } else if (a < lipEnd) {
            float t = (a - lipStart) / (lipEnd - lipStart);
            c = Shade(look.lip, 1.0f + 0.06f * n);
            if (look.cobbles > 0) {
                // The right lip is shifted by half a stone so the joints on the two sides don't
                // line up.
                float s = v * float(stones) + (left ? 0.0f : 0.5f) + 0.15f * TileNoise(u, v, 4, 2, layer + 3);
                int k = int(std::floor(s));
                float along = Fract(s);
                // Distance to the nearest side of the stone. The 1.6 makes joints along the lip's
                // edges thinner: the 0.12 ramp ends at t = 0.075 there.
                float edge = std::min({along, 1 - along, t * 1.6f, (1 - t) * 1.6f});
                float stone = Smoothstep(0.0f, 0.12f, edge);
                float tint = HashUnit(k, left ? 1 : 2, 0, look.seed);
                Rgba st = Shade(look.lip, 0.9f + 0.22f * tint + 0.1f * (edge - 0.2f));
                // Cobbles sets how deep the joints show: at 1 they drop to the dark lip colour, at
                // 0.5 they go only halfway.
                c = MixRgba(Shade(look.lip, 0.55f), st, look.cobbles * stone + (1 - look.cobbles));
            }
        } else if (a < wallEnd) {
            float t = (a - lipEnd) / (wallEnd - lipEnd);
            c = Shade(MixRgba(look.lip, look.groove, Smoothstep(0, 0.6f, t)), 0.78f + 0.08f * n - 0.08f * t);
        } else {
            float t = (a - wallEnd) / (0.5f - wallEnd);
            float streak = TileNoise(u * 0.25f, v, 16, 2, layer + 9);
            c = Shade(look.groove, 0.8f + 0.1f * t + 0.05f * streak + 0.04f * n);
        }
        c = Shade(c, 0.97f + 0.06f * HashUnit(x, y, 1, look.seed));
        c.a = 1;
        return c;
    });
}

Image PaintStone(const StoneLook& look, int size)
{
    const float layer = float(look.seed % 47);
    const WorleyGrid grid = MakeWorleyGrid(6, 0, look.seed);
    return PaintImage(size, size, [&](float u, float v, int x, int y) {
        float m = TileNoise(u, v, 4, 5, layer);
        Rgba c = MixRgba(look.dark, look.light, std::clamp(0.5f + 0.8f * m, 0.0f, 1.0f));
        float f1, f2;
        WorleyDistances(grid, u * 6, v * 6, &f1, &f2);
        // On the border between two cells the nearest and second-nearest points are equally far,
        // so f2 - f1 falls to zero there and draws the crack lines.
        float crack = 1 - Smoothstep(0.0f, 0.06f, f2 - f1);
        c = Shade(c, 1 - 0.45f * look.cracks * crack);
        // Each cell a slightly different face of the stone.
        c = Shade(c, 0.94f + 0.12f * Smoothstep(0.0f, 1.0f, f1) * look.grain);
        c = Shade(c, 1 + look.grain * 0.12f * (HashUnit(x, y, 2, look.seed) - 0.5f));
        if (look.strata > 0) {
            float band = std::sin((v * 9 + 0.35f * TileNoise(u, v, 4, 3, layer + 2)) * 2 * kPi);
            c = Shade(c, 1 - look.strata * 0.12f * (0.5f + 0.5f * band));
        }
        if (look.growthAmount > 0) {
            float g = Smoothstep(0.1f, 0.5f, TileNoise(u, v, 4, 4, layer + 8)) * look.growthAmount;
            c = MixRgba(c, Shade(look.growth, 0.85f + 0.3f * HashUnit(x / 2, y / 2, 9, look.seed)), g);
        }
        if (look.coverAmount > 0) {
            // Cover lies at the top of the image, its lower border made ragged by the noise.
            float cover = Smoothstep(0.45f, 0.12f, v + 0.18f * TileNoise(u, v, 8, 3, layer + 5)) * look.coverAmount;
            c = MixRgba(c, Shade(look.cover, 0.92f + 0.12f * m), cover);
            c = Shade(c, 1 - 0.3f * Smoothstep(0.75f, 1.0f, v));
        }
        c.a = 1;
        return c;
    });
}

Image PaintPlanks(const PlankLook& look, int width, int height)
{
    return PaintImage(width, height, [&](float u, float v, int x, int y) {
        float s = u * float(look.planks);
        int p = int(std::floor(s));
        float t = Fract(s);
        float tint = HashUnit(p, 7, 0, look.seed);
        // Using the plank number as the third coordinate gives each plank its own grain, so it
        // breaks at the seams. The repeat of planks * 6 matches the range of s * 6.
        float grain = PeriodicNoise(s * 6, v * 3 + tint * 5, float(p), look.planks * 6, 3, 0);
        float fine = PeriodicNoise(s * 40, v * 2, float(p) + 0.5f, look.planks * 40, 2, 0);
        Rgba c = MixRgba(look.dark, look.light, std::clamp(0.45f + 0.35f * tint + 0.35f * grain, 0.0f, 1.0f));
        c = Shade(c, 0.93f + 0.1f * fine);
        float seam = std::min(t, 1 - t);
        c = Shade(c, 0.55f + 0.45f * Smoothstep(0.0f, 0.06f, seam));
        // Planks end now and then: a butt joint across.
        float joint = Fract(v * 2 + tint);
        c = Shade(c, 0.7f + 0.3f * Smoothstep(0.0f, 0.01f, std::min(joint, 1 - joint)));
        float growth = Smoothstep(0.3f, 0.05f, std::fabs(u - 0.5f)) *
                       Smoothstep(-0.3f, 0.5f, TileNoise(u, v, 4, 3, float(look.seed % 31)));
        c = MixRgba(c, look.growth, growth * 0.75f);
        c = Shade(c, 0.96f + 0.08f * HashUnit(x, y, 3, look.seed));
        c.a = 1;
        return c;
    });
}

Image PaintLeaf(const LeafLook& look, int width, int height)
{
    return PaintImage(width, height, [&](float u, float v, int x, int y) {
        Rgba c = MixRgba(look.base, look.tip, std::pow(v, 0.8f));
        float across = std::fabs(u - 0.5f) * 2;
        c = MixRgba(c, look.vein, 0.6f * (1 - Smoothstep(0.0f, 0.08f, across)));
        // Side veins running out and up from the middle.
        float side = std::sin((v * 18 - across * 2.5f) * 2 * kPi);
        c = Shade(c, 0.95f + 0.05f * side * (1 - across));
        c = Shade(c, 0.92f + 0.1f * Smoothstep(0.7f, 1.0f, across));
        c = Shade(c, 0.95f + 0.1f * HashUnit(x, y, 4, look.seed));
        c.a = 1;
        return c;
    });
}

// Blade shapes are drawn once up front, then every pixel tests all of them, so cost grows with
// blades times pixels. With no blades the image is fully transparent.
Image PaintTuft(const TuftLook& look, int width, int height)
{
    struct Blade {
        float x, h, w, bend;
    };
    std::vector<Blade> blades;
    for (int i = 0; i < look.blades; ++i)
        blades.push_back({0.12f + 0.76f * HashUnit(i, 0, 0, look.seed), 0.55f + 0.45f * HashUnit(i, 1, 0, look.seed),
                          0.018f + 0.022f * HashUnit(i, 2, 0, look.seed),
                          (HashUnit(i, 3, 0, look.seed) - 0.5f) * 2 * look.curl});
    const Rgba mean = MixRgba(look.base, look.tip, 0.5f);
    return PaintImage(width, height, [&](float u, float v, int, int) {
        float up = 1 - v;
        float best = 0, bestT = 0;
        for (const Blade& b : blades) {
            float t = up / b.h;
            if (t > 1) continue;
            // Bending grows with the square of height, so feet stay put. Halfway up, a blade has
            // moved a quarter of its bend and its half-width is 0.54 of b.w.
            float cx = b.x + b.bend * t * t;
            float hw = b.w * (1 - t * 0.92f);
            float d = std::fabs(u - cx);
            float cover = 1 - Smoothstep(hw * 0.7f, hw * 1.1f, d);
            if (cover > best) {
                best = cover;
                bestT = t;
            }
        }
        // Uncovered pixels get the mean blade colour although their alpha is 0, because texture
        // filtering blends neighbours' colours and would otherwise fringe the blades.
        Rgba c = best > 0 ? MixRgba(look.base, look.tip, bestT) : mean;
        c.a = best;
        return c;
    });
}

Image PaintBackdrop(const BackdropLook& look, int width, int height, const std::function<float(float u)>& skyline)
{
    struct Shaft {
        float u, width, slant, strength;
    };
    // Each shaft starts within its own equal slot: with four shafts, a hash from 0 to 1 puts the
    // first between u = 0.05 and 0.2.
    std::vector<Shaft> shafts;
    for (int i = 0; i < look.shafts; ++i)
        shafts.push_back({(float(i) + 0.2f + 0.6f * HashUnit(i, 0, 1, look.seed)) / float(look.shafts),
                          0.012f + 0.03f * HashUnit(i, 1, 1, look.seed), 0.04f + 0.05f * HashUnit(i, 2, 1, look.seed),
                          0.05f + 0.07f * HashUnit(i, 3, 1, look.seed)});
    const float px = 1.0f / float(height);
    return PaintImage(width, height, [&](float u, float v, int x, int y) {
        Rgba c = v < look.horizonAt ? MixRgba(look.top, look.horizon, std::pow(v / look.horizonAt, 1.4f))
                                    : MixRgba(look.horizon, look.deep, Smoothstep(look.horizonAt, 1.0f, v));
        // A farther, paler range first, then the nearer one.
        float farTop = look.horizonAt - 0.6f * skyline(Fract(u * 0.73f + 0.37f));
        // Skyline returns a height above the horizon in units of v. With the horizon at 0.6, a
        // value of 0.2 puts the ridge at v = 0.4.
        float nearTop = look.horizonAt - skyline(u);
        float farCover = Smoothstep(farTop - px, farTop + px, v);
        float nearCover = Smoothstep(nearTop - px, nearTop + px, v);
        Rgba farC = MixRgba(look.far, look.horizon, 0.6f);
        c = MixRgba(c, farC, farCover * 0.7f);
        float depth = Smoothstep(nearTop, look.horizonAt + 0.05f, v);
        Rgba nearC = MixRgba(look.far, look.horizon, 0.15f + 0.45f * depth);
        c = MixRgba(c, nearC, nearCover * 0.85f);
        for (const Shaft& s : shafts) {
            float cu = s.u + s.slant * v;
            float d = (u - cu) / s.width;
            // A soft-edged beam that fades out by the horizon. It is added after both ranges, so
            // light falls over them as well.
            float k = std::exp(-d * d) * (1 - Smoothstep(0.1f, look.horizonAt, v)) * s.strength;
            c = {c.r + k * 0.8f, c.g + k * 0.95f, c.b + k, 1};
        }
        c = {c.r + 0.01f * (HashUnit(x, y, 6, look.seed) - 0.5f), c.g, c.b, 1};
        return c;
    });
}

// Four pixels of width are enough because the colour doesn't depend on u.
Image PaintHaze(const Rgba& colour, float peak, int height)
{
    return PaintImage(4, height, [&](float, float v, int, int) {
        Rgba c = colour;
        // Alpha is 0.7 of peak at the top, full from v = 0.4 to 0.88, then falls to zero at the
        // bottom edge.
        c.a = peak * Smoothstep(1.0f, 0.88f, v) * (1 - 0.3f * Smoothstep(0.4f, 0.0f, v));
        return c;
    });
}
