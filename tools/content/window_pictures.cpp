// The window's icon and mouse cursor, as PNG pictures in the install folder's Data folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "lib/image.h"

namespace {

// Pixels stay in floating point while the layers are painted, and are rounded once
// when the picture is written.
struct Picture {
    int size;
    std::vector<Rgba> pixels;
    explicit Picture(int s) : size(s), pixels(size_t(s) * size_t(s), Rgba{0, 0, 0, 0}) {}
    Rgba& At(int x, int y) { return pixels[size_t(y) * size_t(size) + size_t(x)]; }
};

// Paints colour over the pixel with the given coverage (0..1), straight alpha.
void Blend(Rgba& dst, Rgba src, float coverage)
{
    float a = src.a * coverage;
    float outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// Coverage of a disc at pixel (x, y), from 4 x 4 samples.
float DiscCoverage(int x, int y, float cx, float cy, float radius)
{
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float px = float(x) + (float(sx) + 0.5f) / 4 - cx;
            float py = float(y) + (float(sy) + 0.5f) / 4 - cy;
            if (px * px + py * py <= radius * radius) ++inside;
        }
    return float(inside) / 16;
}

// A glossy ball: lit from the upper left like the game's balls, with a white highlight.
void DrawBall(Picture* pic, float cx, float cy, float radius, Rgba colour)
{
    for (int y = 0; y < pic->size; ++y)
        for (int x = 0; x < pic->size; ++x) {
            float coverage = DiscCoverage(x, y, cx, cy, radius);
            if (coverage <= 0) continue;
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float nz = std::sqrt(std::max(0.f, 1 - dx * dx - dy * dy));
            float light = std::clamp(0.35f + 0.75f * (-0.5f * dx - 0.6f * dy + 0.6f * nz), 0.f, 1.2f);
            Rgba shaded{std::min(1.f, colour.r * light), std::min(1.f, colour.g * light),
                        std::min(1.f, colour.b * light), 1};
            float hx = dx + 0.38f, hy = dy + 0.42f;
            float highlight = std::max(0.f, 1 - (hx * hx + hy * hy) / 0.06f);
            shaded = MixRgba(shaded, Rgba{1, 1, 1, 1}, highlight * 0.9f);
            Blend(pic->At(x, y), shaded, coverage);
        }
}

Picture MakeIcon()
{
    const int size = 64;
    Picture pic(size);
    const float c = size / 2.f, radius = size / 2.f - 1.5f;
    // A round badge of sea water, lighter towards the top where the sun comes in.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float coverage = DiscCoverage(x, y, c, c, radius);
            if (coverage <= 0) continue;
            float dx = (float(x) + 0.5f - c) / radius, dy = (float(y) + 0.5f - c * 0.6f) / radius;
            float t = std::clamp(1 - std::sqrt(dx * dx + dy * dy) * 0.8f, 0.f, 1.f);
            Blend(pic.At(x, y), MixRgba(RgbaFromHex(0x06324A), RgbaFromHex(0x1D7FA3), t), coverage);
        }
    // A sandy floor across the bottom of the badge.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float floorY = 46 + 3 * std::sin(float(x) * 0.15f);
            if (float(y) < floorY) continue;
            float coverage = DiscCoverage(x, y, c, c, radius);
            float t = std::clamp((float(y) - floorY) / 12, 0.f, 1.f);
            Blend(pic.At(x, y), MixRgba(RgbaFromHex(0xE8D9B0), RgbaFromHex(0xC8B48A), t), coverage);
        }
    // A short train of three balls rolling over it.
    DrawBall(&pic, 17, 38, 9, RgbaFromHex(0xD8362B));
    DrawBall(&pic, 32, 33, 9, RgbaFromHex(0xF2C12E));
    DrawBall(&pic, 47, 38, 9, RgbaFromHex(0x3FB54A));
    // A thin light rim keeps the badge readable on dark panels.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float ring = DiscCoverage(x, y, c, c, radius) - DiscCoverage(x, y, c, c, radius - 1.5f);
            if (ring > 0) Blend(pic.At(x, y), RgbaFromHex(0xBFE6F2, 0.85f), ring);
        }
    return pic;
}

bool PointInPolygon(float x, float y, const float (*pts)[2], int n)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((pts[i][1] > y) != (pts[j][1] > y) &&
            x < (pts[j][0] - pts[i][0]) * (y - pts[i][1]) / (pts[j][1] - pts[i][1]) + pts[i][0])
            inside = !inside;
    }
    return inside;
}

// An arrow pointer whose tip is the top-left pixel, the cursor's hot spot.
Picture MakeCursor()
{
    const int size = 32;
    Picture pic(size);
    static const float arrow[][2] = {{1, 1}, {1, 21}, {6, 16.5f}, {9.5f, 24.5f},
                                     {12.5f, 23.2f}, {9, 15.2f}, {15.5f, 15.2f}};
    const int n = int(sizeof arrow / sizeof arrow[0]);
    auto coverage = [&](int x, int y, float grow) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx) {
                float px = float(x) + (float(sx) + 0.5f) / 4, py = float(y) + (float(sy) + 0.5f) / 4;
                bool hit = PointInPolygon(px, py, arrow, n);
                // Growing the shape by testing nearby points gives the outline.
                for (int k = 0; k < 8 && !hit && grow > 0; ++k) {
                    float angle = float(k) * 0.785398f;
                    hit = PointInPolygon(px + grow * std::cos(angle), py + grow * std::sin(angle), arrow, n);
                }
                if (hit) ++inside;
            }
        return float(inside) / 16;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Blend(pic.At(x, y), RgbaFromHex(0x06324A, 0.95f), coverage(x, y, 1.2f));
            float inner = coverage(x, y, 0);
            Rgba fill = MixRgba(RgbaFromHex(0xFFFFFF), RgbaFromHex(0xBFE6F2), float(y) / 26);
            Blend(pic.At(x, y), fill, inner);
        }
    return pic;
}

bool WritePng(const std::string& path, const Picture& pic)
{
    Image image = MakeImage(pic.size, pic.size);
    for (size_t i = 0; i < pic.pixels.size(); ++i) image.argb[i] = PackArgb(pic.pixels[i]);
    return WritePngFile(path, image);
}

}  // namespace

bool GenerateWindowPictures(const std::string& root)
{
    std::error_code error;
    std::filesystem::create_directories(root + "/Data", error);
    return WritePng(root + "/Data/icon.png", MakeIcon()) && WritePng(root + "/Data/cursor.png", MakeCursor());
}
