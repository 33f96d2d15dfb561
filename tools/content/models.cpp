// The shared models of "Models\Common\" that start-up and the loading screen show: the
// loading bar and the surface the splash cards are shown on. The gameplay families
// (balls, pusher, ship, bonuses) have files of their own.
#include <cmath>
#include <filesystem>

#include "content/content.h"
#include "lib/content_output.h"
#include "lib/mesh_builder.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The loading bar: a glass tube whose texture holds the glass in its upper half and the
// fill in its lower half (the bar is drawn with the tube's texture bound).
constexpr float kBarHalfLength = 100;
constexpr float kTubeRadius = 11;
constexpr float kFillRadius = 7.5f;

Mesh MakeTube(float radius, float halfLength, float v0, float v1)
{
    Mesh tube = MakeCapsule(radius, halfLength, 28, 6);
    for (MdlVertex& v : tube.vertices) {
        float around = v.u;
        v.u = v.v;
        v.v = v0 + (v1 - v0) * around;
    }
    TransformMesh(tube, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {0, 0, 0}});  // the axis along x
    return tube;
}

std::vector<Mesh> MakeProgressFill()
{
    // The fill's rounded tip stays inside the tube's rounded end with a small gap.
    const float reach = kBarHalfLength + kTubeRadius - 1.5f;
    const float straight = reach - kFillRadius;
    Mesh full = MakeTube(kFillRadius, straight, 0.52f, 0.98f);
    // Frame k fills k percent of the length from the left end: the straight part grows,
    // the rounded ends keep their shape, and below the size of the two ends the fill
    // grows in thickness from nothing instead.
    return MakeFrames(100, false, [&](float t) {
        Mesh m = full;
        const float length = t * 0.99f * 2 * reach;
        const float grow = std::fmax(0.0f, (length - 2 * kFillRadius) / (2 * straight));
        const float thick = std::fmin(1.0f, length / (2 * kFillRadius));
        for (MdlVertex& v : m.vertices) {
            float x = v.x;
            if (v.x > -straight) x = -straight + (std::fmin(v.x, straight) + straight) * grow;
            if (v.x > straight) x += v.x - straight;
            // Scaled evenly about the left tip, so the normals stay true.
            v.x = -reach + (x + reach) * thick;
            v.y *= thick;
            v.z *= thick;
        }
        return m;
    });
}

// Shown in front of the loading camera (eye 300 units before the origin, field of view
// 45 degrees, aspect 1.3) through the logo matrix (x scale 3.6975, y scale 1.3575, z 0.75,
// x moved by -5.5): the quad fills that view with a small margin. It stands 20 units
// along +z so that, hung in front of the menu camera, it lies beyond the near plane and
// still covers the screen.
Mesh MakeLogoSurface()
{
    const float depth = 20, scaleX = 3.6975f, scaleY = 1.3575f, scaleZ = 0.75f, shiftX = -5.5f;
    const float distance = 300 + depth * scaleZ;
    const float halfH = distance * std::tan(kPi / 8), halfW = halfH * 1.3f;
    const float margin = 1.01f;
    return MakeQuad((-halfW * margin - shiftX) / scaleX, -halfH * margin / scaleY,
                    (halfW * margin - shiftX) / scaleX, halfH * margin / scaleY, depth);
}

}  // namespace

bool GenerateModels(const std::string& root)
{
    const std::string folder = root + "/Models/Common";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    bool ok = true;
    ok &= WriteCheckedModel(folder, "ProgressBody", {MakeTube(kTubeRadius, kBarHalfLength, 0.02f, 0.48f)},
                            "ProgressBody.dds");
    ok &= WriteCheckedModel(folder, "ProgressBar", MakeProgressFill(), "ProgressBar.dds");
    ok &= WriteCheckedModel(folder, "LogoKv", {MakeLogoSurface()}, "logo1.dds");
    return ok;
}
