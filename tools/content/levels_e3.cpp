// Chapter 3, the drowned city: an old site, snails at work and their god, columns, ruins,
// shortcuts, a temple and a galley under a crimson sail.
#include <cmath>

#include "content/level_looks.h"
#include "content/levels.h"
#include "lib/noise.h"
#include "lib/scenery.h"
#include "lib/scenery_life.h"
#include "lib/scenery_textures.h"
#include "lib/scenery_works.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

void Piece(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture, const Pose& pose,
           float radius, float height, bool env = true)
{
    PutObject(s, name, model, texture, pose, env);
    TakeFloor(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y);
}

// Places a piece only where it fits.
bool PieceIfFree(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture,
                 const Pose& pose, float radius, float height)
{
    if (!FloorIsFree(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y)) return false;
    Piece(s, name, model, texture, pose, radius, height);
    return true;
}

const char* kMarble = "E3_Marble.dds";

// A row of columns along the back, some whole, some broken, with a beam over a few.
void Colonnade(SceneBuild& s, float z, float x0, float x1, int count, uint32_t seed)
{
    for (int i = 0; i < count; ++i) {
        float x = x0 + (x1 - x0) * float(i) / float(count - 1);
        const char* model = HashUnit(i, 1, 0, seed) < 0.3f ? "ColumnBroken" : "Column";
        PieceIfFree(s, "Colonnade" + std::to_string(s.objects.size()), model, kMarble, At(x, 0, z, HashUnit(i, 2, 0, seed) * 6), 20,
                    150);
    }
}

// Ancient Site: a great hook of a path round the site of a city, its colonnade along the
// back and its stones everywhere.
void DesignLevel21(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{292, 345},
                                  {100, 350},
                                  {-120, 340},
                                  {-250, 290},
                                  {-272, 160},
                                  {-240, 20},
                                  {-140, -72},
                                  {40, -84},
                                  {190, -52},
                                  {262, 50},
                                  {222, 150},
                                  {90, 172},
                                  {-40, 152},
                                  {-112, 104}},
                                 8));
    LayGround(s);
    Colonnade(s, 480, -330, 330, 8, 2101);
    WriteLevelModel(s, "Lintel", {MakeBlock({110, 9, 16}, 60, 2102)}, kMarble);
    Piece(s, "Lintel", "Lintel", kMarble, At(-85, 150, 480), 10, 10);
    WriteLevelModel(s, "Platform", {MakeSteps(3, 150, 8, 22, 60)}, kMarble);
    Piece(s, "Platform", "Platform", kMarble, At(40, 0, 60, 0.1f), 70, 24);
    WriteSceneTexture(s.root, "L21_Statue.dds", PaintStone({Hex(0xB0AA9C), Hex(0x7A746A), Hex(0x8A9070), 0.2f, 0.3f, 0.4f, 2103}, 128), true);
    Mesh torso = MakeCapsule(10, 16, 10, 4);
    AppendMesh(torso, MakeSphere(9, 10, 6), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, 36, 0}});
    TransformMesh(torso, PartTransform{{1, 0.9f, 0.7f}, {0, 0, 1}, 1.35f, {0, 8, 0}});
    WriteLevelModel(s, "FallenStatue", {torso}, "L21_Statue.dds");
    PieceIfFree(s, "FallenStatue", "FallenStatue", "L21_Statue.dds", At(60, 24, 110, 0.4f), 30, 30);
    FillScene(s, {5, 6, 4, 16});
}

// Snailpower: a snail's shell of a path, widening as it goes out, and three great snails
// walking round and round a millstone they turn.
void DesignLevel22(SceneBuild& s)
{
    // In along the back from the right, then the shell's coil.
    std::vector<P2> c = {{280, 372}, {40, 376}, {-170, 352}};
    AddCurve(c,
             [](float t) {
                 float th = 4 * kPi - t, r = 52 * std::pow(270.0f / 52, th / (4 * kPi));
                 return P2{-r * std::cos(th + 0.2f), 128 + 0.9f * r * std::sin(th + 0.2f)};
             },
             0, 4 * kPi - 3.75f, 68);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "Millstone", {MakeCylinder(70, 12, 24, true)}, kMarble);
    Piece(s, "Millstone", "Millstone", kMarble, At(60, 12, 560), 80, 30);
    WriteLevelModel(s, "MillPost", {MakeCylinder(9, 60, 10, true)}, kMarble);
    PutObject(s, "MillPost", "MillPost", kMarble, At(60, 60, 560), true);
    for (int i = 0; i < 3; ++i) {
        std::vector<SceneKeyRecord> keys;
        const int steps = 12;
        for (int k = 0; k <= steps; ++k) {
            float a = 2 * kPi * (float(k) / float(steps) + float(i) / 3);
            // Walking round counter-clockwise seen from above, head along the circle.
            Pose p = At(60 + 112 * std::cos(a), 0, 560 + 112 * std::sin(a), -a, 1.4f);
            keys.push_back(PoseKey(uint32_t(1500 * k / steps), p));
        }
        PutMovingObject(s, "SnailWalk" + std::to_string(i + 1), "Snail", "E3_Snail.dds", keys, true);
    }
    TakeFloor(s, 60, 560, 190, 60);
    FillScene(s, {5, 6, 4, 16});
}

// The God of Snails: a wide spiral winds in to the sanctum in its middle under the eyes of
// a great shell raised on its altar.
void DesignLevel23(SceneBuild& s)
{
    // A wide spiral, and then straight in to the sanctum in its middle.
    std::vector<P2> c;
    AddCurve(c,
             [](float t) {
                 // The last half turn closes in on the middle.
                 const float end = 3.0f * kPi;
                 float r = t < end ? 268 - 150 * t / end : 118 - 78 * (t - end) / (0.9f * kPi);
                 float a = kPi - t;
                 return P2{r * std::cos(a), 130 + 0.9f * r * std::sin(a)};
             },
             0, 3.9f * kPi, 78);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    Mesh idol = MakeSteps(4, 200, 14, 26, 80);
    for (MdlVertex& v : idol.vertices) {
        v.u = 0.5f + 0.5f * std::fmod(std::fabs(v.u), 1.0f);
        v.v = 0.5f + 0.5f * std::fmod(std::fabs(v.v), 1.0f);
    }
    // The god's shell stands on its edge on the altar, its coil towards the field.
    Mesh shell = MakeCoiledShell(95);
    for (MdlVertex& v : shell.vertices) {
        v.u *= 0.5f;
        v.v *= 0.5f;
    }
    AppendMesh(idol, shell, PartTransform{{1, 1, 1}, {0, 1, 0}, kPi / 2, {0, 56, 52}});
    WriteLevelModel(s, "SnailGod", {idol}, "E3_Snail.dds");
    Piece(s, "SnailGod", "SnailGod", "E3_Snail.dds", At(0, 0, 560, 0.15f), 150, 260);
    ScatterKind shell2{"Shell", "Shell", "E3_Snail.dds", 22, 22, 0.7f, 1.2f, true};
    Scatter(s, shell2, 6, -400, 420, 400, 640);
    FillScene(s, {5, 6, 4, 14});
}

// Columns: three lanes that weave between columns standing in their bends.
void DesignLevel24(SceneBuild& s)
{
    std::vector<P2> c;
    const float lanes[] = {322, 150, -22};
    for (int lane = 0; lane < 3; ++lane) {
        bool right = lane % 2 == 0;
        for (int k = 0; k <= 10; ++k) {
            float t = float(k) / 10;
            float x = right ? -210 + 420 * t : 210 - 420 * t;
            if (lane == 0) x = -292 + 502 * t;
            c.push_back({x, lanes[lane] + 34 * std::sin(t * 3 * kPi)});
        }
        if (lane < 2) {
            float x = right ? 210.0f : -210.0f;
            AddArc(c, {x, (lanes[lane] + lanes[lane + 1]) / 2}, 86, 86, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 6);
        }
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    // A column in each bend: whole behind the back lane, broken further forward.
    for (int lane = 0; lane < 3; ++lane)
        for (int k = 0; k < 3; ++k) {
            float t = (float(k) + 0.5f) / 3;
            float x = lane == 1 ? 210 - 420 * t : -210 + 420 * t;
            float bend = std::sin(t * 3 * kPi);
            float z = lanes[lane] + 34 * bend - (bend > 0 ? 1 : -1) * 62;
            const char* model = (lane == 0 && bend < 0) ? "Column" : (bend < 0 ? "ColumnBroken" : "ColumnStump");
            PieceIfFree(s, "Pillar" + std::to_string(s.objects.size()), model, kMarble, At(x, 0, z, float(k)), 20,
                        model[6] == 0 ? 150.0f : 60.0f);
        }
    Colonnade(s, 470, -360, 360, 9, 2401);
    FillScene(s, {4, 5, 4, 14});
}

// Ruins: walls of a house still standing to a man's height, fallen arches, and a path
// that crosses itself once in the middle of the ruins.
void DesignLevel25(SceneBuild& s)
{
    // Up one diagonal, round the back and down the other, crossing the first.
    std::vector<P2> c = {{-225, -80}};
    AddArc(c, {205, 290}, 68, 68, -0.25f * kPi, 0.5f * kPi, 8);
    AddArc(c, {-205, 290}, 68, 68, 0.5f * kPi, 1.25f * kPi, 8);
    c.push_back({225, -80});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "Wall", {MakeBlock({70, 20, 9}, 60, 2501)}, kMarble);
    WriteLevelModel(s, "WallHigh", {MakeBlock({55, 60, 9}, 60, 2502)}, kMarble);
    PieceIfFree(s, "Wall1", "Wall", kMarble, At(-190, 0, 130, 0.9f), 70, 40);
    PieceIfFree(s, "Wall2", "Wall", kMarble, At(190, 0, 130, -0.9f), 70, 40);
    PieceIfFree(s, "Wall3", "WallHigh", kMarble, At(-260, 0, 480, 0.2f), 60, 120);
    PieceIfFree(s, "Wall4", "WallHigh", kMarble, At(250, 0, 500, -0.3f), 60, 120);
    PieceIfFree(s, "Wall5", "WallHigh", kMarble, At(10, 0, 520), 60, 120);
    Colonnade(s, 450, -120, 120, 3, 2503);
    ScatterKind block{"Block", "Block", kMarble, 30, 24, 0.6f, 1.2f, true};
    ScatterKind drum{"Drum", "Drum", kMarble, 24, 26, 0.8f, 1.1f, true};
    Scatter(s, block, 8, -330, -200, 330, 420);
    Scatter(s, drum, 6, -330, -200, 330, 420);
    FillScene(s, {5, 6, 4, 12});
}

// Shortcuts: a knot of a path that cuts twice across its own earlier loops.
void DesignLevel26(SceneBuild& s)
{
    std::vector<P2> c;
    AddCurve(c, [](float t) { return P2{97 * (std::sin(t) + 2 * std::sin(2 * t)), 140 + 78 * (std::cos(t) - 2 * std::cos(2 * t))}; },
             kPi + 0.12f, 3 * kPi - 1.05f, 90);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "Slab", {MakeBlock({28, 3, 22}, 60, 2601)}, kMarble);
    ScatterKind slab{"Slab", "Slab", kMarble, 34, 6, 0.7f, 1.2f, true};
    Scatter(s, slab, 14, -330, -200, 330, 420);
    Colonnade(s, 470, -300, 300, 7, 2602);
    FillScene(s, {5, 6, 4, 14});
}

// Temple: a temple's front stands at the back, the path an arch in front of it with its
// end at the foot of the steps.
void DesignLevel27(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{-232, -60},
                                  {-270, 110},
                                  {-225, 270},
                                  {-90, 345},
                                  {90, 345},
                                  {225, 270},
                                  {282, 110},
                                  {250, -30},
                                  {140, -86},
                                  {0, -60},
                                  {-70, 30},
                                  {-40, 140},
                                  {0, 200}},
                                 8));
    LayGround(s);
    WriteLevelModel(s, "Temple", {MakeTempleFront(470, 250, 6, 2701)}, kMarble);
    Piece(s, "Temple", "Temple", kMarble, At(0, 0, 470), 240, 250);
    for (int side = -1; side <= 1; side += 2)
        PieceIfFree(s, "Guard" + std::to_string(side + 1), "Column", kMarble, At(side * 330.0f, 0, 400), 20, 150);
    FillScene(s, {5, 6, 4, 14});
}

// Crimson Sail: an old galley lies on the bottom with her red sail still set, and the
// path makes a long double sweep round her.
void DesignLevel28(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{-292, 340},
                                  {-60, 352},
                                  {150, 335},
                                  {262, 260},
                                  {260, 150},
                                  {140, 110},
                                  {-60, 128},
                                  {-230, 100},
                                  {-270, 0},
                                  {-180, -78},
                                  {20, -86},
                                  {200, -64},
                                  {270, 10}},
                                 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L28_Hull.dds",
                      PaintPlanks({Hex(0x5A4A3C), Hex(0x32281E), Hex(0x3E4A2A), 14, 2801}, 256, 512), true);
    // Hull, mast and yard in the galley's own frame (her length along z), heeled over a
    // little; the sail hangs from the yard in the same frame.
    const PartTransform heel{{1, 1, 1}, {0, 0, 1}, 0.12f, {0, -6, 0}};
    Mesh galley = MakeWreckHull(380, 96, 52, 0.0f, 1.0f, 2802);
    AppendMesh(galley, MakeCylinder(5, 85, 8, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, 90, 30}});
    AppendMesh(galley, MakeCylinder(3, 85, 6, true), PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, 168, 24}});
    TransformMesh(galley, heel);
    WriteLevelModel(s, "Galley", {galley}, "L28_Hull.dds");
    const Pose berth = At(-40, 0, 540, 1.45f);
    Piece(s, "Galley", "Galley", "L28_Hull.dds", berth, 190, 60, false);
    WriteSceneTexture(s.root, "L28_Sail.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        Rgba c = MixRgba(Hex(0x8E2A26), Hex(0x5E1A1A), 0.4f + 0.4f * TileNoise(u, v, 4, 3, 5));
        if (std::fmod(u * 6, 1.0f) < 0.04f) c = MixRgba(c, Hex(0x3E1212), 0.4f);
        float g = 0.94f + 0.12f * HashUnit(x, y, 8, 2803);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    Mesh sail = MakeSail(160, 120, 2804);
    TransformMesh(sail, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, 166, 20}});
    TransformMesh(sail, heel);
    WriteLevelModel(s, "Sail", {sail}, "L28_Sail.dds");
    PutObject(s, "Sail", "Sail", "L28_Sail.dds", berth, false);
    FillScene(s, {5, 6, 4, 14});
}

}  // namespace

LevelDesign FindChapter3Design(int number)
{
    switch (number) {
    case 21: return DesignLevel21;
    case 22: return DesignLevel22;
    case 23: return DesignLevel23;
    case 24: return DesignLevel24;
    case 25: return DesignLevel25;
    case 26: return DesignLevel26;
    case 27: return DesignLevel27;
    case 28: return DesignLevel28;
    default: return nullptr;
    }
}
