// Chapter 1, the sandy shallows: old boats, a lucky fish, a triple loop, a shipwreck and a
// giant crab.
#include <cmath>

#include "content/level_looks.h"
#include "content/levels.h"
#include "lib/noise.h"
#include "lib/scenery.h"
#include "lib/scenery_life.h"
#include "lib/scenery_textures.h"
#include "lib/texture_builders.h"
#include "lib/scenery_works.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

float Smoothstep(float a, float b, float x)
{
    float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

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

// Lucky Fish: a serpentine of three lanes, back to front, watched by a great bronze fish
// leaping from its rock beyond the field.
void DesignLevel02(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 352}, {-100, 350}, {140, 345}};
    AddArc(c, {185, 252}, 95, 95, 0.5f * kPi, -0.5f * kPi, 8);
    AddLine(c, {140, 158}, {-150, 158}, 4);
    AddArc(c, {-190, 64}, 94, 94, 0.5f * kPi, 1.5f * kPi, 8);
    AddLine(c, {-150, -30}, {150, -34}, 4);
    c.push_back({262, -20});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);

    WriteSceneTexture(s.root, "L02_Bronze.dds",
                      PaintStone({Hex(0xA08450), Hex(0x6A5430), Hex(0x5E8A70), 0, 0.15f, 0.5f, 41, Hex(0x4E8A74), 0.45f}, 256),
                      true);
    Mesh fish = MakeFishStatue(190);
    AppendMesh(fish, MakeRock(60, 40, 0.2f, 42, 12, 7), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {-70, 0, 0}});
    WriteLevelModel(s, "LuckyFish", {fish}, "L02_Bronze.dds");
    PutObject(s, "LuckyFish", "LuckyFish", "L02_Bronze.dds", At(10, 0, 520, -0.25f), true);
    TakeFloor(s, 10, 520, 130, 180);
    // Coins that wishers threw, glinting round the rock.
    Mesh coins;
    Mesh coin = MakeCylinder(5, 0.8f, 10, true);
    std::vector<Placement> spots;
    for (int i = 0; i < 26; ++i) {
        float a = 2 * kPi * HashUnit(i, 1, 0, 43), r = 80 + 70 * HashUnit(i, 2, 0, 43);
        spots.push_back({r * std::cos(a), 0.6f, r * std::sin(a) * 0.6f, a, 0.8f + 0.4f * HashUnit(i, 3, 0, 43)});
    }
    AppendPlaced(coins, coin, spots);
    WriteLevelModel(s, "WishCoins", {coins}, "L02_Bronze.dds");
    PutObject(s, "WishCoins", "WishCoins", "L02_Bronze.dds", At(-10, 0, 480), true);
    FillScene(s, {6, 8, 4, 14});
}

// Triple Loop: the path runs across the field in three curls, each passing over itself
// on a little bridge; a giant clam sleeps in each curl.
void DesignLevel03(SceneBuild& s)
{
    // A prolate cycloid: each turn of the rolling circle throws a curl.
    const float a = 26, b = 80, x0 = -245;
    std::vector<P2> c;
    AddCurve(c, [&](float t) { return P2{x0 + a * t - b * std::sin(t), 150 - 1.45f * b * std::cos(t)}; }, 0.9f,
             6 * kPi - 0.4f, 72);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);

    WriteSceneTexture(s.root, "L03_Clam.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        float d = std::hypot(u - 0.5f, v - 0.5f);
        float ring = 0.5f + 0.5f * std::sin(d * 90);
        Rgba c = MixRgba(Hex(0x8A8A96), Hex(0xB8B0B4), ring * 0.5f + 0.3f);
        c = MixRgba(c, Hex(0x5A8A8A), Smoothstep(0.35f, 0.5f, d) * 0.5f);
        float g = 0.94f + 0.12f * HashUnit(x, y, 2, 51);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "GiantClam", {MakeGiantClam(34, 0.6f)}, "L03_Clam.dds");
    WriteSceneTexture(s.root, "L03_Pearl.dds", PaintImage(64, 64, [](float u, float v, int, int) {
        float k = 0.85f + 0.15f * std::sin(u * 12 + v * 5);
        return Rgba{0.93f * k, 0.9f * k, 0.88f * k, 1};
    }), false);
    WriteLevelModel(s, "Pearl", {MakeSphere(7, 12, 8)}, "L03_Pearl.dds");
    for (int i = 0; i < 3; ++i) {
        // The middle of curl i.
        float t = 2 * kPi * float(i) + kPi;
        float x = x0 + a * t, z = 150;
        PutObject(s, "GiantClam" + std::to_string(i + 1), "GiantClam", "L03_Clam.dds", At(x, 0, z + 12, 0.3f * (i - 1)), true);
        PutObject(s, "ClamSphere" + std::to_string(i + 1), "Pearl", "L03_Pearl.dds", At(x, 14, z + 8), false);
        TakeFloor(s, x, z, 45, 25);
    }
    FillScene(s, {7, 8, 4, 14});
}

// Shipwreck: a merchantman broken in two along the back, her cargo strewn over the sand;
// the path winds round the debris in a long double bend.
void DesignLevel04(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{292, 318},
                                  {120, 330},
                                  {-90, 322},
                                  {-222, 282},
                                  {-262, 190},
                                  {-200, 118},
                                  {-60, 112},
                                  {90, 128},
                                  {222, 112},
                                  {268, 30},
                                  {212, -54},
                                  {60, -80},
                                  {-100, -76},
                                  {-218, -44}},
                                 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L04_Hull.dds",
                      ShadeInside(PaintPlanks({Hex(0x5F5042), Hex(0x352A22), Hex(0x44502E), 12, 61}, 256, 512)), true);
    WriteLevelModel(s, "WreckStern", {MakeWreckHull(430, 130, 70, 0.0f, 0.46f, 62)}, "L04_Hull.dds");
    WriteLevelModel(s, "WreckBow", {MakeWreckHull(430, 130, 70, 0.55f, 1.0f, 63)}, "L04_Hull.dds");
    // The stern piece lies heeled over at the left, the bow nosed into the sand at the right.
    PutObject(s, "WreckStern", "WreckStern", "L04_Hull.dds", At(-250, -6, 520, 1.25f), false);
    PutObject(s, "WreckBow", "WreckBow", "L04_Hull.dds", At(230, -12, 500, 1.95f), false);
    TakeFloor(s, -250, 520, 170, 80);
    TakeFloor(s, 230, 500, 170, 80);
    Mesh mast = MakeCylinder(7, 150, 8, true);
    TransformMesh(mast, PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2 - 0.05f, {0, 7, 0}});
    AppendMesh(mast, MakeCylinder(4, 70, 6, true), PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {60, 10, 0}});
    WriteLevelModel(s, "FallenMast", {mast}, "L04_Hull.dds");
    PutObject(s, "FallenMast", "FallenMast", "L04_Hull.dds", At(0, 0, 430, 0.12f), false);
    TakeFloor(s, 0, 430, 150, 16);
    WriteSceneTexture(s.root, "L04_Iron.dds",
                      PaintStone({Hex(0x5A5048), Hex(0x302A26), Hex(0x6A5A40), 0, 0.2f, 1, 64}, 128), true);
    WriteLevelModel(s, "Cannon", {MakeCannon(70)}, "L04_Iron.dds");
    const Pose cargo[] = {At(-40, 0, 210, 0.6f), At(150, 0, 30, -1.1f)};
    for (int i = 0; i < 2; ++i) {
        PutObject(s, "Cannon" + std::to_string(i + 1), "Cannon", "L04_Iron.dds", cargo[i], true);
        TakeFloor(s, cargo[i].position.x, cargo[i].position.z, 40, 15);
    }
    ScatterKind crate{"Crate", "Crate", "E1_Planks.dds", 18, 26, 0.7f, 1.1f, true};
    ScatterKind barrel{"Barrel", "Barrel", "E1_Planks.dds", 12, 30, 0.8f, 1.1f, true};
    ScatterAround(s, crate, 4, 0, 420, 60, 260);
    ScatterAround(s, barrel, 5, 0, 420, 60, 300);
    Scatter(s, crate, 2, -200, -20, 200, 60);
    Scatter(s, barrel, 2, -200, 180, 200, 260);
    FillScene(s, {6, 8, 4, 12});
}

// Giant Crab: the path spirals in towards the middle, where the crusher waits before a
// crab as big as a boat, its claws working.
void DesignLevel05(SceneBuild& s)
{
    std::vector<P2> c;
    // From the far left round clockwise, closing in.
    AddCurve(c,
             [](float t) {
                 float r = 1 - 0.36f * t / (2 * kPi);
                 return P2{-262 * r * std::cos(t), 128 + 228 * r * std::sin(t + 0.25f) * 0.96f};
             },
             0.1f, 2 * kPi + 1.2f, 40);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L05_Crab.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        float d = std::hypot(u - 0.5f, (v - 0.5f) * 1.3f);
        float spots = Smoothstep(0.55f, 0.75f, TileNoise(u, v, 8, 3, 52));
        Rgba c = MixRgba(Hex(0xB0583A), Hex(0x7A3424), Smoothstep(0.1f, 0.45f, d));
        c = MixRgba(c, Hex(0xD8A070), spots * 0.5f);
        float g = 0.94f + 0.12f * HashUnit(x, y, 3, 53);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "GiantCrab", MakeCrabFrames(240, 40), "L05_Crab.dds");
    PutObject(s, "GiantCrab", "GiantCrab", "L05_Crab.dds", At(0, 0, 560), true);
    TakeFloor(s, 0, 560, 200, 90);
    WriteLevelModel(s, "Crab", MakeCrabFrames(40, 40), "L05_Crab.dds");
    const Pose small[] = {At(-390, 0, 250, 0.8f), At(420, 0, 160, -0.9f), At(170, 0, -190, 2.8f)};
    for (int i = 0; i < 3; ++i) {
        if (!FloorIsFree(s, small[i].position.x, small[i].position.z, 30, 20)) continue;
        PutObject(s, "Crab" + std::to_string(i + 1), "Crab", "L05_Crab.dds", small[i], true);
        TakeFloor(s, small[i].position.x, small[i].position.z, 30, 20);
    }
    FillScene(s, {7, 8, 4, 14});
}

}  // namespace

LevelDesign FindChapter1Design(int number)
{
    switch (number) {
    case 1: return DesignLevel01;
    case 2: return DesignLevel02;
    case 3: return DesignLevel03;
    case 4: return DesignLevel04;
    case 5: return DesignLevel05;
    default: return nullptr;
    }
}

// The menu's scene: a quiet clearing in the shallows with no paths, the old boat resting
// in the sand, kelp on both hands and shafts of sunlight falling through the water.
void DesignMenuScene(SceneBuild& s)
{
    LayGround(s);
    // The old boat of the first level, seen from higher up over the menus.
    PutObject(s, "OldBoat", "OldBoat", "L01_Boat.dds", At(120, 0, 230, -0.5f, 1.1f), false);
    TakeFloor(s, 120, 230, 120, 40);
    PutObject(s, "Anchor", "Anchor", "L01_Rust.dds", At(-60, 0, 120, 0.9f), false);
    TakeFloor(s, -60, 120, 50, 12);
    WriteSceneTexture(s.root, "E1_Shaft.dds", MakeLightShaft(64, 256, 0.7f, 8101), false);
    // Shafts of light: tall soft quads falling slantwise from the surface.
    Mesh shaft;
    AppendMesh(shaft, MakeQuad(-45, 0, 45, 520, 0), PartTransform{{1, 1, 1}, {0, 0, 1}, 0.35f, {0, -40, 0}});
    WriteLevelModel(s, "RayShaft", {shaft}, "E1_Shaft.dds", kBlendedModel);
    const Pose shafts[] = {At(-230, 0, 300, 0.1f), At(-40, 0, 420, -0.15f, 1.3f), At(170, 0, 330, 0.2f), At(330, 0, 520, 0, 1.4f)};
    for (int i = 0; i < 4; ++i) PutObject(s, "Ray" + std::to_string(i + 1), "RayShaft", "E1_Shaft.dds", shafts[i], false);
    // Kelp in two stands framing the clearing, which stays open in the middle.
    const ChapterLook& look = *s.look;
    for (int side = -1; side <= 1; side += 2) {
        ScatterAround(s, look.plants[0], 6, side * 360.0f, 300, 0, 130);
        ScatterAround(s, look.plants[1], 4, side * 330.0f, 120, 0, 100);
    }
    TakeFloor(s, 0, 120, 230, 0);
    FillScene(s, {6, 8, 0, 22});
}
