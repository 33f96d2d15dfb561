/*
 * Computes pictures pixel by pixel: gradients, glowing sprites, light effects, ball decals and
 * environment maps. The Make functions create an image, map pixel centres to a normalised range,
 * evaluate falloff formulas there and store the packed colour. AddLightRays and AddBubble instead
 * draw over an image they are given. Variation comes from the seed arguments, and MakeSphereDecal
 * takes its shapes from SymbolDistance.
 */
#include "lib/texture_builders.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Smoothstep(float a, float b, float x)
{
    // a and b must differ. Between 0.92 and 1, x = 0.96 gives t = 0.5 and the result 0.5.
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

Rgba SampleGradient(const std::vector<GradientStop>& stops, float t)
{
    if (stops.empty()) return {0, 0, 0, 0};
    if (t <= stops.front().at) return stops.front().colour;
    // The stops must be sorted by position. Two stops at one position make a hard step: t exactly
    // there still gives the first colour, and anything above it blends on from the second.
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].at) {
            float span = stops[i].at - stops[i - 1].at;
            return MixRgba(stops[i - 1].colour, stops[i].colour, span > 0 ? (t - stops[i - 1].at) / span : 1);
        }
    return stops.back().colour;
}

Image MakeVerticalGradient(int width, int height, const std::vector<GradientStop>& stops)
{
    Image image = MakeImage(width, height);
    for (int y = 0; y < height; ++y) {
        uint32_t c = PackArgb(SampleGradient(stops, (float(y) + 0.5f) / float(height)));
        std::fill(image.argb.begin() + size_t(y) * width, image.argb.begin() + size_t(y + 1) * width, c);
    }
    return image;
}

Image MakeSoftSprite(int size, const std::vector<GradientStop>& colours, float falloff, float grain,
                     uint32_t seed)
{
    Image image = MakeImage(size, size);
    // The seed only picks a slice of the noise, so seeds 64 apart give the same sprite, and
    // without grain it has no effect.
    float zSeed = float(seed % 64);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // The test keeps pow away from a negative base in the corners, which would give NaN
            // for a fractional falloff.
            float a = r < 1 ? std::pow(1 - r * r, falloff) : 0;
            if (grain > 0) {
                float n = PeriodicFbm(dx * 3 + 4, dy * 3 + 4, zSeed, 16, 16, 64, 4, 0.55f);
                a *= std::clamp(1 + grain * n * 1.6f, 0.0f, 1.5f);
            }
            Rgba c = SampleGradient(colours, std::min(r, 1.0f));
            c.a *= std::clamp(a, 0.0f, 1.0f);
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

Image MakeRingSprite(int size, const Rgba& colour, float radius, float width, float fill)
{
    Image image = MakeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // A Gaussian around the ring's centre line: at a distance of width it has fallen to
            // 0.37. width must not be 0.
            float ring = std::exp(-((r - radius) * (r - radius)) / (width * width));
            // The film is thinnest in the middle: 40% of fill at the centre, rising to nearly all
            // of it at the ring.
            float inner = r < radius ? fill * (0.4f + 0.6f * r / radius) : 0;
            // A small highlight towards the upper left, as on a bubble.
            float hx = dx + 0.35f * radius, hy = dy + 0.35f * radius;
            float highlight = std::exp(-(hx * hx + hy * hy) / (0.03f * radius * radius)) * 0.8f;
            float a = std::clamp(ring + inner + highlight, 0.0f, 1.0f);
            // Brings alpha to 0 at the inscribed circle, so the square border of the sprite does
            // not show.
            a *= 1 - Smoothstep(0.92f, 1.0f, r);
            Rgba c = colour;
            c.a *= a;
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

Image MakeSparkSprite(int size, const Rgba& core, const Rgba& glow, int rays, float spikeWidth,
                      uint32_t seed)
{
    Image image = MakeImage(size, size);
    std::vector<float> rayAngle(rays), rayLength(rays);
    for (int i = 0; i < rays; ++i) {
        rayAngle[i] = 2 * kPi * (float(i) + 0.3f * HashUnit(i, 0, 0, seed)) / float(rays);
        rayLength[i] = 0.6f + 0.4f * HashUnit(i, 1, 0, seed);
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            float spikes = 0;
            for (int i = 0; i < rays; ++i) {
                // Takes the shorter way round, so a ray near pi also lights pixels whose angle is
                // near -pi.
                float d = std::remainder(a - rayAngle[i], 2 * kPi);
                // Angle times radius is an arc length, which keeps a spike evenly thick instead of
                // widening like a wedge.
                float across = std::fabs(d) * r;
                float along = std::clamp(1 - r / rayLength[i], 0.0f, 1.0f);
                spikes = std::max(spikes, along * along * std::exp(-across * across / (spikeWidth * spikeWidth)));
            }
            float halo = std::exp(-r * r * 9.0f);
            float hot = std::exp(-r * r * 60.0f);
            float a1 = std::clamp(halo * 0.7f + spikes + hot, 0.0f, 1.0f) * (1 - Smoothstep(0.9f, 1.0f, r));
            Rgba c = MixRgba(glow, core, std::clamp(hot + spikes * 0.5f, 0.0f, 1.0f));
            // Replaces the mixed alpha, so the alphas of core and glow have no effect.
            c.a = a1;
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

Image MakeLightShaft(int width, int height, float peakAlpha, uint32_t seed)
{
    Image image = MakeImage(width, height);
    for (int y = 0; y < height; ++y) {
        float v = (float(y) + 0.5f) / float(height);
        // Fades in just below the surface and out towards the far end.
        float along = Smoothstep(0.0f, 0.12f, v) * (1 - Smoothstep(0.45f, 1.0f, v));
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width) * 2 - 1;
            // The Gaussian alone leaves 3% at the sides; the second factor takes that to 0 so no
            // straight edge shows.
            float across = std::exp(-u * u * 3.5f) * (1 - Smoothstep(0.8f, 1.0f, std::fabs(u)));
            // The integer division gives three neighbouring columns one brightness, and y is left
            // out, so the streaks run the full length.
            float streaks = 0.8f + 0.2f * HashUnit(x / 3, 0, 0, seed);
            Rgba c{0.9f, 0.97f, 1, peakAlpha * along * across * streaks};
            PixelAt(image, x, y) = PackArgb(c);
        }
    }
    return image;
}

Image MakeCausticFrame(int size, int frame, int frameCount, uint32_t seed)
{
    Image image = MakeImage(size, size);
    const float phase = float(frame) / float(frameCount);
    const int cellsA = 5, cellsB = 8;
    const WorleyGrid gridA = MakeWorleyGrid(cellsA, phase, seed);
    // The negated phase and the changed seed keep the second layer from repeating the first.
    const WorleyGrid gridB = MakeWorleyGrid(cellsB, -phase, seed ^ 0x5bd1e995U);
    // The warp runs through one period of noise along z over the loop, so it wraps too.
    const float warpZ = phase * 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            float wx = 0.06f * PeriodicNoise(u * 4, v * 4, warpZ, 4, 4, 2);
            float wy = 0.06f * PeriodicNoise(u * 4 + 17.3f, v * 4 + 5.1f, warpZ, 4, 4, 2);
            float f1, f2, g1, g2;
            WorleyDistances(gridA, (u + wx) * cellsA, (v + wy) * cellsA, &f1, &f2);
            // The warp is turned by 90 degrees here, from (wx, wy) to (-wy, wx), so the two layers
            // bend in different directions.
            WorleyDistances(gridB, (u - wy) * cellsB, (v + wx) * cellsB, &g1, &g2);
            // Bright where two cells meet: the edge width is in cell units. The light is
            // added onto lit floors and scenery, so it stays thin and well below white:
            // at full strength it drowned the balls and the scenery's own shading.
            float lineA = std::exp(-(f2 - f1) * (f2 - f1) / 0.0016f);
            float lineB = std::exp(-(g2 - g1) * (g2 - g1) / 0.0024f);
            float light = std::clamp(lineA * 0.85f + lineB * 0.5f + lineA * lineB * 0.6f, 0.0f, 1.0f);
            // The result is at most 0.45. A line of the first layer alone gives 0.85, the power
            // makes it 0.81, and the scale 0.36.
            light = 0.45f * std::pow(light, 1.3f);
            PixelAt(image, x, y) = PackArgb({light * 0.80f, light * 0.95f, light, 1});
        }
    return image;
}

void AddLightRays(Image& image, int count, uint32_t seed, float strength)
{
    const float w = float(image.width), h = float(image.height);
    // Shafts fan out from points above the picture.
    struct Ray {
        // originX and width are in pixels; slope is pixels sideways per row down.
        float originX, slope, width, weight;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i)
        rays.push_back({w * (0.2f + 0.6f * HashUnit(i, 0, 1, seed)), std::tan((HashUnit(i, 1, 1, seed) - 0.5f) * 0.7f),
                        w * (0.015f + 0.04f * HashUnit(i, 2, 1, seed)), 0.5f + 0.5f * HashUnit(i, 3, 1, seed)});
    for (int y = 0; y < image.height; ++y) {
        // Measured from 0.3 of the height above the top row, so the rays have already spread when
        // they enter the picture.
        const float dy = float(y) + h * 0.3f;
        const float fade = 1 - std::clamp(float(y) / h, 0.0f, 1.0f);
        for (int x = 0; x < image.width; ++x) {
            float sum = 0;
            for (const Ray& r : rays) {
                // The ray widens on its way down: the factor is 0.8 at the top row and nearly 1.8
                // at the bottom.
                float d = (float(x) - (r.originX + r.slope * dy)) / (r.width * (0.5f + dy / h));
                sum += std::exp(-d * d) * r.weight;
            }
            uint32_t& p = PixelAt(image, x, y);
            Rgba c = UnpackArgb(p);
            // Squaring fade dims the rays early: half way down only a quarter is left.
            float k = std::clamp(sum * fade * fade * strength, 0.0f, 1.0f);
            p = PackArgb(MixRgba(c, {0.85f, 0.97f, 1.0f, c.a}, k));
        }
    }
}

void AddBubble(Image& image, float cx, float cy, float radius, float opacity)
{
    int x0 = std::max(0, int(cx - radius) - 2), x1 = std::min(image.width - 1, int(cx + radius) + 2);
    int y0 = std::max(0, int(cy - radius) - 2), y1 = std::min(image.height - 1, int(cy + radius) + 2);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.05f) continue;
            // Fades over the last pixel inside the outline: with radius 20, from r = 0.95 to r =
            // 1.
            float edge = std::clamp((1.0f - r) * radius, 0.0f, 1.0f);
            float rim = Smoothstep(0.7f, 1.0f, r) * 0.8f + 0.12f;
            float hx = dx + 0.4f, hy = dy + 0.4f;
            float highlight = std::exp(-(hx * hx + hy * hy) / 0.03f);
            BlendPixel(image, x, y, {0.85f, 0.97f, 1.0f, 1}, std::clamp((rim + highlight) * opacity, 0.0f, 1.0f) * edge);
        }
}

namespace {

// The four directions around the equator a decal symbol sits at, each with the way right
// and up run as seen from outside the ball. None sits on a pole: there the texture's top
// and bottom rows gather into a point, and a symbol would show as a dark cap.
struct Face {
    float n[3], right[3], up[3];
};
// Up is +y in all four, the direction the top row of the texture faces, so the symbols stand
// upright.
constexpr Face kFaces[4] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
};

}  // namespace

Image MakeSphereDecal(int width, int height, Symbol symbol, const Rgba& background, const Rgba& ink,
                      float angularRadius)
{
    Image image = MakeImage(width, height, PackArgb(background));
    // A symbol point at distance 1 lands angularRadius away from the face's centre. The angle is
    // in radians and must lie between 0 and pi / 2.
    const float planeRadius = std::tan(angularRadius);
    const float texel = 2 * kPi / float(width);  // radians per texel at the equator
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (float(x) + 0.5f) / float(width), v = (float(y) + 0.5f) / float(height);
            // The same mapping as the ball's mesh: u = 0.25 faces -z, u grows towards +x.
            float a = 2 * kPi * (u - 0.25f), lat = kPi * v;
            // lat is the angle from the top pole, 0 at +y and pi at -y, not a latitude from the
            // equator.
            float px = std::sin(lat) * std::sin(a), py = std::cos(lat), pz = -std::sin(lat) * std::cos(a);
            float cover = 0;
            for (const Face& f : kFaces) {
                float depth = px * f.n[0] + py * f.n[1] + pz * f.n[2];
                // Skips faces that point away or nearly edge-on, where dividing by depth would
                // mirror the symbol or blow up its coordinates.
                if (depth <= 0.05f) continue;
                // Projects from the ball's centre onto the plane touching it at the face: 0.5
                // radians to the right with angularRadius 0.5 gives sx = 1.
                float sx = (px * f.right[0] + py * f.right[1] + pz * f.right[2]) / depth / planeRadius;
                float sy = (px * f.up[0] + py * f.up[1] + pz * f.up[2]) / depth / planeRadius;
                // Divided the same way as the position, so the soft edge stays about one texel
                // wide.
                float pixel = texel / depth / planeRadius;
                float d = SymbolDistance(symbol, sx, sy);
                // Keeps the stronger cover where large symbols of neighbouring faces overlap.
                cover = std::max(cover, std::clamp(0.5f - d / pixel, 0.0f, 1.0f));
            }
            if (cover > 0) PixelAt(image, x, y) = PackArgb(MixRgba(background, ink, cover));
        }
    return image;
}

Image MakeEnvironmentMap(int size, const Rgba& top, const Rgba& horizon, const Rgba& bottom,
                         float highlight, uint32_t seed)
{
    Image image = MakeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / float(size) * 2 - 1, dy = (float(y) + 0.5f) / float(size) * 2 - 1;
            // The game maps a camera-space direction to the picture with a positive scale
            // on y, and v = 0 is the top row: directions pointing up read the bottom rows.
            float ny = dy;
            float t = ny * 0.5f + 0.5f;
            // t = 0.5 is the horizon and each half blends over its own full range: t = 0.75 is
            // half way from horizon to top.
            Rgba c = t > 0.5f ? MixRgba(horizon, top, (t - 0.5f) * 2) : MixRgba(bottom, horizon, t * 2);
            float n = PeriodicFbm(dx * 2 + 8, dy * 2 + 8, float(seed % 32), 16, 16, 32, 3, 0.5f);
            // Negative noise is cut off, so the patches only brighten, by at most 15%.
            c = MixRgba(c, {1, 1, 1, 1}, std::clamp(n * 0.15f, 0.0f, 0.15f));
            float hx = dx + 0.35f, hy = dy - 0.4f;  // up and to the left, towards the main light
            float spot = std::exp(-(hx * hx + hy * hy) / 0.02f) * highlight;
            c = MixRgba(c, {1, 1, 1, 1}, std::clamp(spot, 0.0f, 1.0f));
            c.a = 1;
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}
