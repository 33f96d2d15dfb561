// The sea chart under the map's route: a relief of deeps, shallows, reefs and islands,
// with a pale sand bank along the route, coloured like a chart (depth bands, contour
// lines, shaded hills) in a palette of its own for each chapter's region, and the
// backdrop of deep water around it.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "content/map_content.h"
#include "lib/noise.h"
#include "lib/texture_builders.h"

namespace {

float Smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

float Fbm(float x, float z, float seed, int octaves)
{
    return PeriodicFbm(x, z, seed, 256, 256, 256, octaves, 0.5f);
}

float SegmentDistance(float px, float pz, const V3& a, const V3& b)
{
    float dx = b.x - a.x, dz = b.z - a.z;
    float len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (pz - a.z) * dz) / len2, 0.0f, 1.0f) : 0;
    float ex = px - a.x - dx * t, ez = pz - a.z - dz * t;
    return std::sqrt(ex * ex + ez * ez);
}

// The shoal along the route lies between these heights.
constexpr float kShoalFloor = -6.5f, kShoalTop = -5.0f;

// Everything the relief and its colours are made from at one point.
struct ChartSample {
    float height;
    float bank;                     // 1 on the route's shoal, fading to 0 beside it
    float pad;                      // 1 under a waypoint marker
    float routeDistance;            // to the route's line
    float routeAlong;               // length along the route of the nearest point
    float region[kMapChapters];     // weights of the chapters' palettes, summing to 1
    int landChapter;                // the island that rises here
    bool reef;                      // the land is an atoll's reef
    float landShare;                // 0 at the waterline, 1 at the island's summit
};

// Height of an island's shape at a point, and how far up its slope the point is.
float IslandHeight(const MapIsland& island, float x, float z, float* share)
{
    const float dx = x - island.x, dz = z - island.z;
    const float r = std::sqrt(dx * dx + dz * dz);
    *share = 0;
    if (r > island.radius * 2.4f) return -100;
    const float angle = std::atan2(dz, dx);
    const float seed = float(island.seed % 97) * 1.7f;
    // A ragged coast: the radius wanders with the direction.
    const float wobble = 0.22f * PeriodicNoise(std::cos(angle) * 1.3f + seed, std::sin(angle) * 1.3f, seed, 256, 256, 256) +
                         0.10f * PeriodicNoise(std::cos(angle) * 3.1f, std::sin(angle) * 3.1f + seed, seed + 3, 256, 256, 256);
    const float f = r / (island.radius * (1 + wobble));
    if (island.atoll) {
        // A ring of reef just breaking the surface around a shallow lagoon.
        const float ring = 0.78f;
        float h = 0.9f - 14 * (f - ring) * (f - ring);
        if (f < ring) h = std::max(-2.4f, h);
        *share = std::clamp(h / 0.9f, 0.0f, 1.0f);
        return h;
    }
    if (f < 1) {
        const float t = 1 - f;
        float ridges = 1 - std::fabs(Fbm(x / 9 + seed, z / 9, seed, 3));
        float h = island.height * std::pow(t, 0.85f) * (0.78f + 0.35f * ridges * t);
        *share = std::clamp(h / island.height, 0.0f, 1.0f);
        return h + 0.3f;
    }
    // The underwater skirt falls away below the sea floor before the island's reach ends.
    return 0.3f - 24 * Smoothstep(1.0f, 2.3f, f);
}

ChartSample SampleChart(const MapLayout& layout, float x, float z, bool pads = true)
{
    ChartSample s{};
    // The open sea floor: rolling deeps, deeper towards the edge of the chart.
    float h = -12 + 3.2f * Fbm(x / 75, z / 75, 2, 4) + 1.0f * Fbm(x / 18, z / 18, 5, 2);
    const float ex = x - layout.backCentre.x, ez = z - layout.backCentre.z;
    const float fromCentre = std::sqrt(ex * ex + ez * ez);
    h -= 9 * Smoothstep(200, 300, fromCentre);

    // Distance to the route, overall, without the long crossing, and per chapter (for
    // the palettes).
    float nearest = 1e9f, nearestLevels = 1e9f, chapterNearest[kMapChapters], along = 0;
    std::fill(chapterNearest, chapterNearest + kMapChapters, 1e9f);
    for (int w = 1; w < kMapWaypoints; ++w) {
        const V3 &a = layout.waypoint[w - 1], &b = layout.waypoint[w];
        float d = SegmentDistance(x, z, a, b);
        float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        if (d < nearest) {
            nearest = d;
            float t = length > 0 ? std::clamp(((x - a.x) * (b.x - a.x) + (z - a.z) * (b.z - a.z)) / (length * length), 0.0f, 1.0f) : 0;
            s.routeAlong = along + t * length;
        }
        along += length;
        const bool crossing = w >= 40 && w <= 45;
        if (!crossing) nearestLevels = std::min(nearestLevels, d);
        int c = layout.chapter[w];
        chapterNearest[c] = std::min(chapterNearest[c], d);
        // The long crossing before the last chapter runs over a trench.
        if (crossing) h -= 7 * std::exp(-d * d / 500);
    }
    s.routeDistance = nearest;

    s.landChapter = -1;
    for (const MapIsland& island : layout.islands) {
        float share;
        float ih = IslandHeight(island, x, z, &share);
        if (ih > h) {
            h = ih;
            if (ih > 0) {
                s.landChapter = island.chapter;
                s.reef = island.atoll;
                s.landShare = share;
            }
        }
    }
    if (h <= 0.3f) s.landChapter = -1;

    // The route keeps to a shoal between the deeps and the islands: deep floor rises to
    // it, land is cut down to it, so the trail always floats above the chart.
    s.bank = 1 - Smoothstep(5, 16, nearestLevels);
    const float cut = 1 - Smoothstep(6, 22, nearest);
    if (h < kShoalFloor) h += (kShoalFloor - h) * s.bank;
    if (h > kShoalTop) h += (kShoalTop - h) * cut;
    if (cut > 0.6f) s.landChapter = -1;
    // Each marker stands on a small level pad at the height of the chart under it.
    if (pads) {
        int padOf = -1;
        for (int w = 0; w < kMapWaypoints; ++w) {
            if (!layout.hasLevel[w]) continue;
            float dx = x - layout.waypoint[w].x, dz = z - layout.waypoint[w].z;
            float d = std::sqrt(dx * dx + dz * dz);
            float pad = 1 - Smoothstep(4.5f, 7.5f, d / layout.markerScale[w]);
            if (pad > s.pad) {
                s.pad = pad;
                padOf = w;
            }
        }
        if (padOf >= 0) h += (layout.waypoint[padOf].y - h) * s.pad;
    }
    s.height = h;

    // Palettes blend by closeness to each chapter's part of the route.
    float total = 0;
    for (int c = 0; c < kMapChapters; ++c) {
        s.region[c] = std::exp(-(chapterNearest[c] - nearest) / 14);
        total += s.region[c];
    }
    for (float& r : s.region) r /= total;
    return s;
}

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

Rgba Scale(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Rgba Tint(const Rgba& c, const Rgba& t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a}; }

// Water by depth, like the bands of a chart.
Rgba WaterColour(float h)
{
    static const std::vector<GradientStop> bands = {
        {0.00f, Hex(0x5BB3B2)}, {0.10f, Hex(0x3897AC)}, {0.22f, Hex(0x1D7B9E)}, {0.38f, Hex(0x145C7E)},
        {0.60f, Hex(0x0C4563)}, {0.80f, Hex(0x072E45)}, {1.00f, Hex(0x052435)},
    };
    return SampleGradient(bands, std::clamp((-h - 1.5f) / 18.0f, 0.0f, 1.0f));
}

Rgba LandColour(int chapter, float share)
{
    static const std::vector<GradientStop> palettes[kMapChapters] = {
        {{0, Hex(0xE4D3A4)}, {0.25f, Hex(0xC9BB83)}, {0.6f, Hex(0x98A165)}, {1, Hex(0x76844F)}},
        {{0, Hex(0xE8DCAE)}, {0.2f, Hex(0xB9CF86)}, {0.55f, Hex(0x5F9C57)}, {1, Hex(0x3B7444)}},
        {{0, Hex(0xE2CFA0)}, {0.3f, Hex(0xD1AE7C)}, {0.7f, Hex(0xAE845A)}, {1, Hex(0x8E6A4C)}},
        {{0, Hex(0xDCCB98)}, {0.2f, Hex(0x98B06C)}, {0.6f, Hex(0x4C7C46)}, {1, Hex(0x2F5937)}},
        {{0, Hex(0xA89A86)}, {0.3f, Hex(0x7E7064)}, {0.7f, Hex(0x5A4C4A)}, {1, Hex(0x3E3138)}},
        {{0, Hex(0xD8E8EE)}, {0.3f, Hex(0xBCD6E4)}, {0.7f, Hex(0xDDEEF6)}, {1, Hex(0xF6FBFD)}},
    };
    return SampleGradient(palettes[chapter], share);
}

// How each region tints its water.
const Rgba kWaterTint[kMapChapters] = {
    {1.04f, 1.0f, 0.92f, 1}, {0.80f, 1.10f, 0.96f, 1}, {1.10f, 0.98f, 0.84f, 1},
    {0.78f, 1.04f, 0.84f, 1}, {0.74f, 0.64f, 0.86f, 1}, {1.10f, 1.20f, 1.26f, 1},
};
// Reef patches in the shallows, by region.
const Rgba kReefColour[kMapChapters][2] = {
    {{0.42f, 0.55f, 0.30f, 1}, {0.60f, 0.66f, 0.36f, 1}},
    {{0.93f, 0.45f, 0.52f, 1}, {0.98f, 0.66f, 0.34f, 1}},
    {{0.72f, 0.58f, 0.42f, 1}, {0.60f, 0.52f, 0.46f, 1}},
    {{0.30f, 0.55f, 0.34f, 1}, {0.58f, 0.48f, 0.30f, 1}},
    {{0.55f, 0.22f, 0.24f, 1}, {0.36f, 0.30f, 0.36f, 1}},
    {{0.92f, 0.97f, 1.00f, 1}, {0.75f, 0.88f, 0.96f, 1}},
};

const Rgba kHaze = Hex(0x07304A);

}  // namespace

float ChartHeight(const MapLayout& layout, float x, float z) { return SampleChart(layout, x, z).height; }

float ChartFloorHeight(const MapLayout& layout, float x, float z) { return SampleChart(layout, x, z, false).height; }

Mesh MakeChartMesh(const MapLayout& layout)
{
    // A grid even in the map's picture: rows and columns of the chart's parametrisation.
    const int cellsS = 88, cellsT = 56;
    Mesh mesh;
    for (int j = 0; j <= cellsT; ++j)
        for (int i = 0; i <= cellsS; ++i) {
            float s = float(i) / float(cellsS), t = float(j) / float(cellsT);
            V3 p = ChartPoint(layout, s, t);
            PushVertex(mesh, {p.x, ChartHeight(layout, p.x, p.z), p.z}, {0, 1, 0}, s, t);
        }
    const int row = cellsS + 1;
    // The grid is coarse for the markers' pads: the vertex nearest each marker moves to
    // its foot, so that every marker stands on the chart.
    for (int w = 0; w < kMapWaypoints; ++w) {
        if (!layout.hasLevel[w]) continue;
        const V3& p = layout.waypoint[w];
        float s, t;
        ChartParameters(layout, p, &s, &t);
        const int i = std::clamp(int(std::lround(s * float(cellsS))), 0, cellsS);
        const int j = std::clamp(int(std::lround(t * float(cellsT))), 0, cellsT);
        MdlVertex& v = mesh.vertices[size_t(j * row + i)];
        v.x = p.x;
        v.y = ChartHeight(layout, p.x, p.z);
        v.z = p.z;
        v.u = s;
        v.v = t;
    }
    for (int j = 0; j < cellsT; ++j)
        for (int i = 0; i < cellsS; ++i) {
            uint16_t a = uint16_t(j * row + i), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            // Columns run along +x and rows towards the camera (-z): (a, b, c) turns
            // positively about +y.
            PushTriangle(mesh, a, b, c);
            PushTriangle(mesh, b, d, c);
        }
    RecomputeNormals(mesh);
    return mesh;
}

Image MakeChartTexture(const MapLayout& layout, int size)
{
    std::vector<ChartSample> samples(size_t(size) * size);
    std::vector<V3> points(size_t(size) * size);
    auto rows = [&](auto work) {
        const int workers = 4;
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                for (int y = w; y < size; y += workers) work(y);
            });
        for (std::thread& t : threads) t.join();
    };
    rows([&](int y) {
        for (int x = 0; x < size; ++x) {
            V3 p = ChartPoint(layout, (float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
            points[size_t(y) * size + x] = p;
            samples[size_t(y) * size + x] = SampleChart(layout, p.x, p.z);
        }
    });

    Image image = MakeImage(size, size);
    // Light from the upper left of the picture, as the map's light comes.
    const float sunX = -0.44f, sunY = 0.877f, sunZ = 0.175f;
    rows([&](int y) {
        for (int x = 0; x < size; ++x) {
            const ChartSample& s = samples[size_t(y) * size + x];
            auto at = [&](int ix, int iy) -> size_t {
                return size_t(std::clamp(iy, 0, size - 1)) * size + size_t(std::clamp(ix, 0, size - 1));
            };
            // The slope in scene units, from the steps between neighbouring texels: solve
            // dh = gx dx + gz dz along the row and along the column.
            const V3 &pl = points[at(x - 1, y)], &pr = points[at(x + 1, y)];
            const V3 &pu = points[at(x, y - 1)], &pd = points[at(x, y + 1)];
            const float hi = samples[at(x + 1, y)].height - samples[at(x - 1, y)].height;
            const float hj = samples[at(x, y + 1)].height - samples[at(x, y - 1)].height;
            const float ax = pr.x - pl.x, az = pr.z - pl.z, bx = pd.x - pu.x, bz = pd.z - pu.z;
            const float det = ax * bz - az * bx;
            const float gx = std::fabs(det) > 1e-9f ? (hi * bz - az * hj) / det : 0;
            const float gz = std::fabs(det) > 1e-9f ? (ax * hj - hi * bx) / det : 0;
            // How far one texel reaches on the chart here, and the slope per texel.
            const float texelX = 0.5f * std::sqrt(std::fabs(det));
            const float slope = std::sqrt(gx * gx + gz * gz);
            const float nl = std::sqrt(gx * gx + 1 + gz * gz);
            const float lit = (-gx * sunX + sunY - gz * sunZ) / nl;
            const float shade = (0.45f + 0.65f * std::max(0.0f, lit)) / (0.45f + 0.65f * sunY);
            const float h = s.height;
            const float wx = points[at(x, y)].x, wz = points[at(x, y)].z;

            Rgba tint{0, 0, 0, 1};
            for (int c = 0; c < kMapChapters; ++c) {
                tint.r += kWaterTint[c].r * s.region[c];
                tint.g += kWaterTint[c].g * s.region[c];
                tint.b += kWaterTint[c].b * s.region[c];
            }
            Rgba colour;
            if (s.landChapter >= 0 && s.reef) {
                // An atoll's reef: pale coral sand.
                colour = MixRgba(Hex(0xD9C79C), Hex(0xE49A8E), 0.25f + 0.25f * Fbm(wx / 3, wz / 3, 8, 2));
                colour = Scale(colour, 0.8f + 0.2f * shade);
            } else if (s.landChapter >= 0) {
                colour = LandColour(s.landChapter, s.landShare);
                float grain = Fbm(wx / 2.5f, wz / 2.5f, 9, 3);
                colour = Scale(colour, (1 + 0.10f * grain) * (0.55f + 0.45f * shade * shade));
                // Contour lines on the hills, darker.
                float level = h / 3.0f;
                float toLine = std::fabs(level - std::round(level)) * 3.0f / std::max(slope * texelX, 1e-3f);
                if (std::round(level) >= 1) colour = MixRgba(colour, Scale(colour, 0.72f), std::clamp(1.2f - toLine, 0.0f, 1.0f) * 0.6f);
            } else {
                colour = Tint(WaterColour(h), tint);
                colour = Scale(colour, 0.86f + 0.14f * shade + 0.05f * Fbm(wx / 4, wz / 4, 7, 2));
                // The route's shoal is a little lighter than the sea around it.
                colour = MixRgba(colour, Tint(Hex(0x72C2BE), tint), s.bank * 0.15f);
                // Beaches and sandbars are sand.
                if (h > -1.3f && s.bank < 0.5f) {
                    Rgba sand = MixRgba(Hex(0xBFAB80), Hex(0xDCCB9F), Smoothstep(-1.3f, 0.2f, h));
                    float ripples = 0.5f + 0.5f * std::sin((wx * 0.8f + wz * 0.5f) * 2.2f + 2.5f * Fbm(wx / 6, wz / 6, 4, 2));
                    colour = MixRgba(colour, Scale(sand, (0.95f + 0.06f * ripples) * (0.8f + 0.2f * shade)), Smoothstep(-1.3f, -0.7f, h));
                }
                // Depth contours, lighter, as a chart draws them.
                for (float line : {-5.0f, -9.0f, -14.0f}) {
                    float toLine = std::fabs(h - line) / std::max(slope * texelX, 1e-3f);
                    colour = MixRgba(colour, {0.75f, 0.92f, 0.95f, 1}, std::clamp(1.0f - toLine, 0.0f, 1.0f) * 0.25f);
                }
            }
            // Reef patches and rocks in the shallows around the islands.
            if (s.landChapter < 0 && s.bank < 0.3f && h > -6.5f && h < -0.6f) {
                const float cell = 3.2f;
                int ix = int(std::floor(wx / cell)), iz = int(std::floor(wz / cell));
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        float px = (float(ix + i) + HashUnit(ix + i, iz + j, 1, 77)) * cell;
                        float pz = (float(iz + j) + HashUnit(ix + i, iz + j, 2, 77)) * cell;
                        float pr = (0.5f + 0.9f * HashUnit(ix + i, iz + j, 3, 77)) * (h > -3.5f ? 1.0f : 0.6f);
                        if (HashUnit(ix + i, iz + j, 4, 77) > 0.55f) continue;
                        float d = std::sqrt((wx - px) * (wx - px) + (wz - pz) * (wz - pz));
                        float k = std::clamp((pr - d) / texelX, 0.0f, 1.0f);
                        if (k <= 0) continue;
                        int c = int(std::max_element(s.region, s.region + kMapChapters) - s.region);
                        Rgba reef = kReefColour[c][HashUnit(ix + i, iz + j, 5, 77) > 0.5f ? 1 : 0];
                        colour = MixRgba(colour, Scale(reef, 0.85f + 0.3f * shade), k * 0.85f);
                    }
            }
            // Surf along the coasts.
            if (s.landChapter < 0 && s.bank < 0.5f) {
                float toCoast = std::fabs(h - 0.1f) / std::max(slope * texelX, 1e-3f);
                colour = MixRgba(colour, {0.95f, 0.98f, 0.96f, 1}, std::clamp(1.5f - toCoast, 0.0f, 1.0f) * 0.5f);
            }
            // A pale disc under each marker, and the route dashed like a chart's course.
            colour = MixRgba(colour, Hex(0xCFE7DF), s.pad * 0.5f);
            {
                const float halfWidth = 0.55f;
                float dash = std::fmod(s.routeAlong, 4.5f);
                float ends = std::min(dash, 2.6f - dash);
                float d = std::max(s.routeDistance - halfWidth, -ends);
                colour = MixRgba(colour, Hex(0xF3EAD2), std::clamp(0.5f - d / texelX, 0.0f, 1.0f) * 0.7f * (1 - s.pad));
            }
            // The chart's far edge sinks into the deep water of the backdrop.
            const float ex = wx - layout.backCentre.x, ez = wz - layout.backCentre.z;
            colour = MixRgba(colour, kHaze, Smoothstep(235, 300, std::sqrt(ex * ex + ez * ez)));
            colour.a = 1;
            PixelAt(image, x, y) = PackArgb(colour);
        }
    });
    return image;
}

Mesh MakeBackdropMesh(const MapLayout& layout)
{
    Mesh sphere = MakeSphere(layout.backRadius, 24, 12);
    // Seen from inside: turn every triangle and normal around.
    for (size_t i = 0; i + 2 < sphere.indices.size(); i += 3) std::swap(sphere.indices[i + 1], sphere.indices[i + 2]);
    for (MdlVertex& v : sphere.vertices) {
        v.nx = -v.nx;
        v.ny = -v.ny;
        v.nz = -v.nz;
    }
    return sphere;
}

Image MakeBackdropTexture()
{
    // From the top of the sphere (v = 0) down: lit water above, the deep haze at the
    // chart's horizon, darkness below.
    Image image = MakeVerticalGradient(64, 256,
                                       {{0.0f, Hex(0x2B86A8)}, {0.30f, Hex(0x17607F)}, {0.44f, Hex(0x0D4562)},
                                        {0.50f, kHaze}, {0.62f, Hex(0x052536)}, {1.0f, Hex(0x03141F)}});
    return image;
}
