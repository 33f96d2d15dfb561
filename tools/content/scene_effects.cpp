// What the scene renderer lays over the level's own pictures: the reflection maps of gems
// ("ReflGem.dds") and ice ("ReflIce.dds"), and the twinkling flares ("Flare.dds" on the
// model "Flare" in "Models\Common\").
//
// A reflection map is looked up by the camera-space reflection vector r through the bias
// u = (r.x + 1) / 2, v = (r.y + 1) / 2, so its middle faces the camera, its right side
// reflects the right and its lower half reflects what is above: the bright water surface
// is painted at the bottom.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/image.h"
#include "lib/mdl_writer.h"
#include "lib/mesh_builder.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

float Smooth(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Paints a picture from a function of the reflection direction (x, y in -1..1, y up),
// supersampled four times.
Image PaintByReflection(int size, const std::function<Rgba(float x, float y)>& f)
{
    Image image = MakeImage(size, size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                float u = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(size);
                float v = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(size);
                Rgba c = f(2 * u - 1, 2 * v - 1);
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4, 1};
            }
            PixelAt(image, px, py) = PackArgb(sum);
        }
    return image;
}

// Gems add the map signed and doubled: 0.5 doubles the gem's colour, below it deepens,
// near 1 it turns white. Flat facets of neutral grey, mostly below the middle so that
// gems keep their colour, with bright edges and a few facets that flash white.
Rgba GemFacets(float x, float y)
{
    const int cells = 9;
    const float gx = (x + 1) * 0.5f * cells, gy = (y + 1) * 0.5f * cells;
    float best = 1e9f, second = 1e9f;
    int id = 0;
    for (int j = int(std::floor(gy)) - 1; j <= int(std::floor(gy)) + 1; ++j)
        for (int i = int(std::floor(gx)) - 1; i <= int(std::floor(gx)) + 1; ++i) {
            float fx = float(i) + 0.15f + 0.7f * HashUnit(i, j, 0, 51), fy = float(j) + 0.15f + 0.7f * HashUnit(i, j, 1, 51);
            float d = std::hypot(gx - fx, gy - fy);
            if (d < best) {
                second = best;
                best = d;
                id = (j + 64) * 256 + i + 64;
            } else if (d < second) {
                second = d;
            }
        }
    float shade = 0.2f + 0.28f * HashUnit(id, 0, 2, 51) + 0.08f * Smooth(-0.3f, 0.9f, y);
    if (HashUnit(id, 0, 3, 51) > 0.88f) shade = 0.82f + 0.12f * HashUnit(id, 0, 4, 51);
    shade += 0.35f * (1 - Smooth(0.0f, 0.08f, second - best));
    shade = std::min(shade, 1.0f);
    return {shade, shade, shade * 1.03f, 1};
}

// Ice adds the map: dark where it reflects the deep water, a soft glow of the surface
// above with rippling light in it, the lights' glints, and a frosty brightening where the
// surface is seen edge on.
Rgba IceGlow(float x, float y)
{
    const float r = std::hypot(x, y);
    Rgba c{0.03f, 0.07f, 0.11f, 1};
    float sky = Smooth(-0.15f, 0.95f, y);
    c = {c.r + 0.14f * sky, c.g + 0.28f * sky, c.b + 0.36f * sky, 1};
    float ripple = PeriodicFbm(x * 4 + 4, y * 4 + 4, 3, 8, 8, 8, 4, 0.5f);
    float line = (1 - Smooth(0.0f, 0.08f, std::fabs(ripple))) * sky;
    c = {c.r + 0.22f * line, c.g + 0.3f * line, c.b + 0.32f * line, 1};
    auto glint = [&](float cx, float cy, float radius, float strength) {
        float k = strength * std::exp(-(std::pow(x - cx, 2.0f) + std::pow(y - cy, 2.0f)) / (radius * radius));
        c = {c.r + k, c.g + k, c.b + k, 1};
    };
    glint(-0.35f, 0.55f, 0.12f, 0.75f);
    glint(0.38f, -0.5f, 0.1f, 0.25f);
    float frost = Smooth(0.72f, 1.0f, r);
    c = {c.r + 0.2f * frost, c.g + 0.26f * frost, c.b + 0.3f * frost, 1};
    return c;
}

// A twinkle: a hot core, a soft halo, four long spikes and two short diagonal ones, on
// black. It is added, so the alpha is whole everywhere: an alpha test left on cuts no
// faint edge into the glow.
Image MakeTwinkle(int size)
{
    Image image = MakeImage(size, size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float x = (float(px) + 0.5f) / float(size) * 2 - 1, y = (float(py) + 0.5f) / float(size) * 2 - 1;
            float r = std::hypot(x, y);
            float k = std::exp(-r * r * 40) + 0.25f * std::exp(-r * r * 10);
            auto spike = [&](float along, float across, float length, float width, float strength) {
                float a = std::clamp(1 - std::fabs(along) / length, 0.0f, 1.0f);
                return strength * a * a * std::exp(-(across * across) / (width * width));
            };
            k += spike(x, y, 0.95f, 0.022f, 0.9f) + spike(y, x, 0.95f, 0.022f, 0.9f);
            float d1 = (x + y) * 0.7071f, d2 = (x - y) * 0.7071f;
            k += spike(d1, d2, 0.5f, 0.018f, 0.45f) + spike(d2, d1, 0.5f, 0.018f, 0.45f);
            k *= 1 - Smooth(0.9f, 1.0f, std::max(std::fabs(x), std::fabs(y)));
            k = std::clamp(k, 0.0f, 1.0f);
            Rgba tint = MixRgba({0.7f, 0.88f, 1, 1}, {1, 1, 1, 1}, Smooth(0.3f, 0.9f, k));
            PixelAt(image, px, py) = PackArgb({tint.r * k, tint.g * k, tint.b * k, 1});
        }
    return image;
}

// The flare's quad, 8 units across, facing the camera (-z) and, for the negative sizes the
// renderer scales it by on its way down, facing the other way too.
Mesh MakeFlareQuad()
{
    Mesh quad = MakeQuad(-4, -4, 4, 4, 0);
    Mesh back = quad;
    TransformMesh(back, {{1, 1, -1}, {0, 1, 0}, 0, {0, 0, 0}});
    AppendMesh(quad, back);
    return quad;
}

bool Write(const std::string& folder, const char* name, const Image& image)
{
    if (!WriteDdsFile(folder + "/" + name, image.argb, image.width, image.height, DDS_WRITE_ARGB8888, true)) {
        std::fprintf(stderr, "scene effects: cannot write %s\n", name);
        return false;
    }
    return true;
}

}  // namespace

bool GenerateSceneEffects(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    std::error_code error;
    std::filesystem::create_directories(models, error);
    std::filesystem::create_directories(textures, error);
    if (error) return false;
    bool ok = Write(textures, "ReflGem.dds", PaintByReflection(128, GemFacets));
    ok &= Write(textures, "ReflIce.dds", PaintByReflection(128, IceGlow));
    ok &= Write(textures, "Flare.dds", MakeTwinkle(128));
    Mesh flare = MakeFlareQuad();
    if (FindMisWoundTriangle(flare) >= 0) return false;
    ok &= WriteMdlFile(models + "/Flare.mdl", MakeMeshFile({flare}, "Flare.dds"));
    return ok;
}
