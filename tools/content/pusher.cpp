// The pusher: the small machine behind every train that shoves it along the path, and
// its propeller. The game turns the pusher so that its x axis runs along the path
// towards the balls, and spins "PusherMotor" about that same axis as the train
// advances; so the nose with its rubber bumper points along +x and sits where the last
// ball's surface is (the ball's centre is 23.1 ahead), and the propeller turns about the
// x axis behind a fixed guard ring at the back.
//
// Both models are drawn twice: first in the material of ball colour 0 with that colour's
// decal, then with "PusherM.dds" blended over by its alpha. The texture covers every
// part except a painted band round the hull, which is clear and so shows the first pass:
// the band takes the colour of the set. Every texture coordinate of the band lies in the
// decals' plain polar rows, so no ball symbol shows through it.
#include <cmath>

#include "content/content.h"
#include "lib/content_output.h"
#include "lib/noise.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Where each part lies in "PusherM.dds": u0, v0, u1, v1.
struct Rect {
    float u0, v0, u1, v1;
};
constexpr Rect kHullRect{0, 0.01f, 1, 0.27f};
constexpr Rect kHubRect{0, 0.31f, 0.5f, 0.39f};
constexpr Rect kBladeRect{0.5f, 0.31f, 1, 0.69f};
constexpr Rect kBumperRect{0, 0.72f, 1, 0.78f};
constexpr Rect kPlateRect{0, 0.785f, 1, 0.795f};
constexpr Rect kDomeRect{0, 0.80f, 1, 0.875f};
constexpr Rect kDuctRect{0, 0.885f, 1, 0.935f};
constexpr Rect kFinRect{0, 0.945f, 1, 0.995f};
// Along the hull from the nose (0) to the tail (1): the clear band.
constexpr float kBandFrom = 0.40f, kBandTo = 0.53f;

// The guard ring round the propeller's front, and the propeller just behind it, where
// its blades show from the side and from behind.
constexpr float kDuctX = -20.5f, kDuctRing = 8.0f, kDuctTube = 1.4f;
constexpr float kPropellerX = -24.5f;

void Map(Mesh& m, const Rect& r) { MapTextureRect(m, r.u0, r.v0, r.u1, r.v1); }

// A lathe built about y turned to run along +x, its texture seam underneath.
void AlongX(Mesh& m)
{
    TransformMesh(m, {{1, 1, 1}, {0, 1, 0}, kPi, {0, 0, 0}});
    TransformMesh(m, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {0, 0, 0}});
}

Mesh MakePusher()
{
    // The hull: a stout rounded body about as tall as a ball, nose at x = 7.5, its tail
    // tapering to the propeller.
    Mesh hull = MakeLathe({{0, 7.5f}, {5.6f, 6.9f}, {9.4f, 4.0f}, {10.6f, -0.5f}, {10.2f, -6.5f}, {8.0f, -12.5f},
                           {4.6f, -16.2f}, {0, -17.0f}},
                          14);
    Map(hull, kHullRect);
    AlongX(hull);
    TransformMesh(hull, {{1, 0.9f, 1}, {0, 1, 0}, 0, {0, 0, 0}});
    Mesh pusher = hull;
    // The rubber bumper ring the last ball rests against, and the plate inside it.
    Mesh bumper = MakeTorus(7.0f, 2.0f, 12, 5);
    Map(bumper, kBumperRect);
    AppendMesh(pusher, bumper, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {8.0f, 0, 0}});
    Mesh plate = MakeCylinder(5.6f, 0.5f, 10, true);
    Map(plate, kPlateRect);
    AppendMesh(pusher, plate, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {7.6f, 0, 0}});
    // The driver's glass dome on top.
    Mesh dome = MakeLathe({{0, 5.5f}, {2.8f, 4.8f}, {4.8f, 2.75f}, {5.5f, 0}, {5.5f, -2.0f}}, 12);
    Map(dome, kDomeRect);
    AppendMesh(pusher, dome, {{1.3f, 0.85f, 1}, {0, 1, 0}, 0, {-2.5f, 7.2f, 0}});
    // The guard ring at the tail, held by two struts.
    Mesh duct = MakeTorus(kDuctRing, kDuctTube, 12, 4);
    Map(duct, kDuctRect);
    AppendMesh(pusher, duct, {{1, 1.4f, 1}, {0, 0, 1}, -kPi / 2, {kDuctX, 0, 0}});
    Mesh strut = MakeBox({4.2f, 0.6f, 0.8f});
    Map(strut, kFinRect);
    AppendMesh(pusher, strut, {{1, 1, 1}, {0, 0, 1}, -0.12f, {-18.0f, 7.0f, 0}});
    AppendMesh(pusher, strut, {{1, 1, 1}, {0, 0, 1}, 0.12f, {-18.0f, -7.0f, 0}});
    // Two stabiliser fins, one on each side.
    Mesh fin = MakeExtrusion({{-15.5f, 0}, {-5.0f, 0}, {-7.5f, 5.0f}, {-14.0f, 5.6f}}, 0.6f);
    Map(fin, kFinRect);
    AppendMesh(pusher, fin, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, -1.5f, 9.0f}});
    AppendMesh(pusher, fin, {{1, 1, 1}, {1, 0, 0}, -kPi / 2, {0, -1.5f, -9.0f}});
    return pusher;
}

// The propeller: a pointed hub and three pitched blades with red tips on the x axis, so
// that turning it about x spins it in place behind its guard ring.
Mesh MakePusherMotor()
{
    Mesh motor = MakeLathe({{0, 3.2f}, {1.8f, 2.3f}, {2.4f, 0.2f}, {1.9f, -1.7f}, {0, -2.2f}}, 8);
    Map(motor, kHubRect);
    TransformMesh(motor, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {kPropellerX, 0, 0}});  // the point backwards
    const float tip = kDuctRing - kDuctTube - 0.3f, root = 1.6f;
    for (int b = 0; b < 3; ++b) {
        Mesh blade = MakeBox({0.35f, (tip - root) / 2, 1.8f});
        Map(blade, kBladeRect);
        TransformMesh(blade, {{1, 1, 1}, {0, 1, 0}, 0.55f, {0, (tip + root) / 2, 0}});
        AppendMesh(motor, blade, {{1, 1, 1}, {1, 0, 0}, 2 * kPi / 3 * float(b), {kPropellerX, 0, 0}});
    }
    return motor;
}

bool Inside(const Rect& r, float u, float v) { return u >= r.u0 && u <= r.u1 && v >= r.v0 - 0.004f && v <= r.v1 + 0.004f; }

// Yellow and black hazard stripes, `count` pairs round a part.
Rgba Hazard(float along, float around, float count)
{
    bool yellow = std::fmod(std::fabs(around * count + along * 3), 1.0f) < 0.62f;
    return yellow ? RgbaFromHex(0xF2C230) : RgbaFromHex(0x22252A);
}

Image MakePusherTexture()
{
    const int size = 256;
    Image image = MakeImage(size, size, PackArgb(RgbaFromHex(0x7D8790)));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size, v = (float(y) + 0.5f) / size;
            const float grain = PeriodicFbm(u * 8, v * 8, 3, 8, 8, 16, 3, 0.5f);
            Rgba c = RgbaFromHex(0x7D8790);
            auto local = [&](const Rect& r) { return (v - r.v0) / (r.v1 - r.v0); };
            if (v < kHullRect.v1 + 0.02f) {
                // Around: 0.5 is the top, 0.25 and 0.75 the sides. Along: nose to tail.
                const float along = std::clamp(local(kHullRect), 0.0f, 1.0f);
                c = RgbaFromHex(0xE8962A);
                c = {c.r * (0.95f + 0.08f * grain), c.g * (0.95f + 0.08f * grain), c.b, 1};
                if (along > 0.8f) c = MixRgba(RgbaFromHex(0x5A636C), RgbaFromHex(0x3A4048), (along - 0.8f) * 5);
                // Panel seams round the hull and along its sides, with rivets beside them.
                for (float seam : {0.23f, 0.68f})
                    if (std::fabs(along - seam) < 0.012f) c = MixRgba(c, {0.2f, 0.12f, 0.05f, 1}, 0.7f);
                for (float side : {0.25f, 0.75f})
                    if (std::fabs(u - side) < 0.004f && along > 0.2f && along < 0.8f)
                        c = MixRgba(c, {0.2f, 0.12f, 0.05f, 1}, 0.6f);
                for (float seam : {0.26f, 0.65f}) {
                    const float cu = (std::floor(u * 24) + 0.5f) / 24;
                    const float d = std::hypot((u - cu) * 256, (along - seam) * 70);
                    if (d < 2.2f) c = MixRgba(c, {1, 0.85f, 0.6f, 1}, 0.6f * (1 - d / 2.2f));
                }
                // The band: clear, so the first pass's colour shows; teal where drawn alone.
                if (along >= kBandFrom && along <= kBandTo) c = {0.12f, 0.54f, 0.6f, 0};
            } else if (Inside(kHubRect, u, v)) {
                const float t = local(kHubRect);
                c = MixRgba(RgbaFromHex(0xD8E0E8), RgbaFromHex(0x8C96A0), t);
            } else if (Inside(kBladeRect, u, v)) {
                // Box faces run v from the blade's tip (0) to its root (1).
                const float t = std::fmod(std::max(0.0f, local(kBladeRect)), 1.0f);
                c = t < 0.3f ? RgbaFromHex(0xE0452B) : MixRgba(RgbaFromHex(0xB8C2CC), RgbaFromHex(0x7D8790), t);
            } else if (Inside(kBumperRect, u, v)) {
                const float ridge = 0.5f + 0.5f * std::cos(local(kBumperRect) * 2 * kPi * 3);
                c = MixRgba(RgbaFromHex(0x1E2226), RgbaFromHex(0x3A4046), ridge * 0.6f);
            } else if (Inside(kPlateRect, u, v)) {
                c = RgbaFromHex(0x9AA4AE);
            } else if (Inside(kDomeRect, u, v)) {
                const float t = local(kDomeRect);
                c = MixRgba(RgbaFromHex(0x6FC8E0), RgbaFromHex(0x124A66), std::clamp(t * 1.3f, 0.0f, 1.0f));
                const float glint = std::exp(-std::pow((t - 0.28f) / 0.06f, 2.0f)) *
                                    std::exp(-std::pow((u - 0.5f) / 0.08f, 2.0f));
                c = MixRgba(c, {1, 1, 1, 1}, glint * 0.9f);
                if (t > 0.82f) c = RgbaFromHex(0x3A4048);  // the rim the dome sits in
            } else if (Inside(kDuctRect, u, v)) {
                // Yellow with a few black stripes outside, dark metal inside.
                c = Hazard(0, u, 10);
                const float t = local(kDuctRect);
                if (t < 0.12f || t > 0.88f) c = RgbaFromHex(0x8C96A0);
                if (t > 0.3f && t < 0.7f) c = RgbaFromHex(0x2A3036);
            } else if (Inside(kFinRect, u, v)) {
                c = MixRgba(RgbaFromHex(0x39434D), RgbaFromHex(0x55606B), grain * 0.5f + 0.5f);
            }
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

}  // namespace

bool GeneratePusher(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    if (!MakeContentFolder(models) || !MakeContentFolder(textures)) return false;
    return WriteCheckedModel(models, "Pusher", {MakePusher()}, "PusherM.dds") &&
           WriteCheckedModel(models, "PusherMotor", {MakePusherMotor()}, "PusherM.dds") &&
           WriteTexture(textures, "PusherM.dds", MakePusherTexture());
}
