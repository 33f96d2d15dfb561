// Chapter 1, the sandy shallows: old boats, a lucky fish, a triple loop, a shipwreck and a
// giant crab.
#include <cmath>

#include "content/level_looks.h"
#include "content/levels.h"
#include "lib/scenery.h"
#include "lib/scenery_textures.h"
#include "lib/scenery_works.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

// The bottom half of a hull's texture is its inside: in the boat's own shade.
Image ShadeInside(Image image)
{
    for (int y = image.height / 2; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Rgba c = UnpackArgb(PixelAt(image, x, y));
            PixelAt(image, x, y) = PackArgb({c.r * 0.62f, c.g * 0.6f, c.b * 0.58f, 1});
        }
    return image;
}

// The Old Boat: one long sweep around a sunken rowing boat, in from the far right, along
// the back, down the left and across the front, up to the crusher beside the boat.
void DesignLevel01(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{285, 370},
                                  {160, 332},
                                  {0, 320},
                                  {-160, 302},
                                  {-252, 228},
                                  {-262, 110},
                                  {-215, 8},
                                  {-110, -62},
                                  {40, -74},
                                  {172, -46},
                                  {250, 34},
                                  {246, 138},
                                  {186, 204}},
                                 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L01_Boat.dds",
                      ShadeInside(PaintPlanks({Hex(0x6E5A46), Hex(0x3E3024), Hex(0x46532E), 9, 31}, 256, 512)), true);
    Mesh boat = MakeRowingBoat(240, 86, 34);
    // A broken mast still stepped in her, and its yard fallen across the thwarts.
    AppendMesh(boat, MakeCylinder(4.5f, 34, 8, true), PartTransform{{1, 1, 1}, {1, 0, 0.3f}, 0.25f, {0, 34, 40}});
    AppendMesh(boat, MakeCylinder(2.8f, 52, 6, true), PartTransform{{1, 1, 1}, {0.2f, 0, 1}, 1.45f, {6, 30, -10}});
    // Settled into the sand, listing to one side.
    TransformMesh(boat, PartTransform{{1, 1, 1}, {0, 0, 1}, 0.16f, {0, -3, 0}});
    WriteLevelModel(s, "OldBoat", {boat}, "L01_Boat.dds");
    PutObject(s, "OldBoat", "OldBoat", "L01_Boat.dds", At(-30, 0, 132, 0.62f), false);
    TakeFloor(s, -30, 132, 110, 40);

    WriteSceneTexture(s.root, "L01_Rust.dds",
                      PaintStone({Hex(0x7A5640), Hex(0x4A3428), Hex(0x6A6A4A), 0, 0.2f, 1, 32}, 128), true);
    // Her anchor, dropped on its rope a little way off.
    Mesh anchor = MakeAnchor(95);
    std::vector<V3> rope;
    std::vector<float> thick;
    for (int i = 0; i <= 14; ++i) {
        float t = float(i) / 14;
        rope.push_back({-44 + (-20 - -44) * t - 60 * t * t, 2.2f + 3 * std::sin(t * kPi) * 0, -4 + 60 * t + 40 * t * t});
        thick.push_back(1.8f);
    }
    AppendMesh(anchor, MakeTube(rope, thick, 5, true, 20));
    WriteLevelModel(s, "Anchor", {anchor}, "L01_Rust.dds");
    PutObject(s, "Anchor", "Anchor", "L01_Rust.dds", At(120, 0, 62, -0.5f), false);
    TakeFloor(s, 110, 62, 50, 12);

    FillScene(s, {});
}

}  // namespace

LevelDesign FindChapter1Design(int number)
{
    switch (number) {
    case 1: return DesignLevel01;
    default: return nullptr;
    }
}

void DesignMenuScene(SceneBuild& s)
{
    LayGround(s);
    FillScene(s, {6, 8, 4, 10});
    (void)kPi;
}
