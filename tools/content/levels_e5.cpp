// Chapter 5, the dark castle and the war about it: the castle, a siege, fearful
// creatures, fire, a hidden place, what the war left, a mystical sign and an armoury.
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
const char* kWall = "E5_Wall.dds";
const char* kIron = "E5_Iron.dds";

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

float Smoothstep(float a, float b, float x)
{
    float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

void Piece(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture, const Pose& pose,
           float radius, float height, bool env = true)
{
    PutObject(s, name, model, texture, pose, env);
    TakeFloor(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y);
}

bool PieceIfFree(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture,
                 const Pose& pose, float radius, float height)
{
    if (!FloorIsFree(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y)) return false;
    Piece(s, name, model, texture, pose, radius, height);
    return true;
}

// The castle along the back: curtain walls between towers and a keep in the middle.
void Castle(SceneBuild& s, float z)
{
    for (int i = 0; i < 4; ++i) PieceIfFree(s, "Curtain" + std::to_string(i + 1), "CastleWall", kWall,
                                            At(-300 + 200 * float(i), 0, z + 20 * float(i % 2)), 100, 100);
    for (int i = 0; i < 5; ++i) PieceIfFree(s, "Tower" + std::to_string(i + 1), "Tower", kWall,
                                            At(-400 + 200 * float(i), 0, z + 10, 0, i == 2 ? 1.5f : 1.0f), 42, 230);
}

// The Dark Castle: four runs under the castle's walls, the second dipping three times like
// the bays of a curtain wall.
void DesignLevel41(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 345}, {205, 345}};
    AddArc(c, {205, 271}, 74, 74, 0.5f * kPi, -0.5f * kPi, 8);
    for (int k = 1; k <= 16; ++k) {
        float t = float(k) / 16, x = 205 - 410 * t;
        c.push_back({x, 197 - 12 * (1 - std::cos(t * 6 * kPi))});
    }
    AddArc(c, {-205, 145}, 52, 52, 0.5f * kPi, 1.5f * kPi, 6);
    c.push_back({205, 93});
    AddArc(c, {205, 38}, 55, 55, 0.5f * kPi, -0.5f * kPi, 6);
    c.push_back({-215, -17});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    Castle(s, 470);
    FillScene(s, {4, 6, 3, 14});
}

// Siege: a path dug like siege lines across the field before the castle walls, with the
// engines of the besiegers on the flanks.
void DesignLevel42(SceneBuild& s)
{
    // One long line of trenches: five runs, each bent out round a bastion.
    std::vector<P2> c = {{-292, 355}};
    const float rows[] = {355, 262, 169, 76, -17};
    for (int lane = 0; lane < 5; ++lane) {
        bool right = lane % 2 == 0;
        const float x0 = lane == 4 ? -175.0f : -205.0f, x1 = lane == 4 ? 175.0f : 205.0f;
        for (int k = 1; k <= 8; ++k) {
            float t = float(k) / 8;
            float x = right ? x0 + (x1 - x0) * t : x1 - (x1 - x0) * t;
            c.push_back({x, rows[lane] - 14 * std::pow(std::sin(kPi * t), 4.0f)});
        }
        if (lane < 4) AddArc(c, {right ? x1 : x0, rows[lane] - 46.5f}, 46.5f, 46.5f, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 7);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    Castle(s, 500);
    WriteSceneTexture(s.root, "L42_Wood.dds", PaintPlanks({Hex(0x5A4A3A), Hex(0x30261E), Hex(0x3A4030), 5, 4201}, 128, 128), true);
    WriteLevelModel(s, "Engine", {MakeCatapult(90)}, "L42_Wood.dds");
    const Pose engines[] = {At(-380, 0, 150, 0.5f), At(390, 0, 220, -0.6f), At(-360, 0, 380, 0.3f), At(360, 0, 40, -0.4f)};
    for (int i = 0; i < 4; ++i) PieceIfFree(s, "Engine" + std::to_string(i + 1), "Engine", "L42_Wood.dds", engines[i], 50, 80);
    WriteLevelModel(s, "ShotPile", {MakeShotPile(6, 3)}, kIron);
    for (int i = 0; i < 4; ++i)
        PieceIfFree(s, "ShotSphere" + std::to_string(i + 1), "ShotPile", kIron,
                    At(engines[i].position.x + 50, 0, engines[i].position.z - 30), 22, 20);
    FillScene(s, {4, 5, 3, 10});
}

// Fearful Creatures: the path runs round like a great jaw, its rows of teeth along the
// back and the front, before the bones of something enormous.
void DesignLevel43(SceneBuild& s)
{
    std::vector<P2> c;
    for (int k = 0; k <= 24; ++k) {
        float t = float(k) / 24, x = -292 + 512 * t;
        c.push_back({x, 322 - 24 * std::pow(std::sin(t * 4 * kPi), 2.0f)});
    }
    AddArc(c, {220, 262}, 60, 60, 0.5f * kPi, 0, 5);
    AddLine(c, {280, 240}, {280, 60}, 3);
    AddArc(c, {220, 40}, 60, 60, 0, -0.5f * kPi, 5);
    for (int k = 0; k <= 20; ++k) {
        float t = float(k) / 20, x = 220 - 440 * t;
        c.push_back({x, -20 + 24 * std::pow(std::sin(t * 3 * kPi), 2.0f)});
    }
    AddArc(c, {-220, 55}, 75, 75, 1.5f * kPi, 0.6f * kPi, 8);
    c.push_back({-110, 175});
    c.push_back({30, 160});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L43_Bone.dds", PaintStone({Hex(0xB0A898), Hex(0x6E6658), Hex(0x8A8878), 0, 0.3f, 0.5f, 4301}, 128), true);
    WriteLevelModel(s, "Monster", {MakeSkeleton(560, 11, 4302)}, "L43_Bone.dds");
    Piece(s, "Monster", "Monster", "L43_Bone.dds", At(0, -10, 560, kPi / 2 - 0.15f), 260, 80);
    Mesh skull = MakeRock(60, 50, 0.18f, 4303, 12, 7);
    WriteLevelModel(s, "Skull", {skull}, "L43_Bone.dds");
    Piece(s, "Skull", "Skull", "L43_Bone.dds", At(300, 0, 520, 0.4f), 60, 50);
    ScatterKind urchin = s.look->small[1];
    Scatter(s, urchin, 12, -330, -200, 330, 420);
    FillScene(s, {5, 6, 4, 12});
}

// Fire!: the path weaves round three smoking vents; sparks flare over them.
void DesignLevel44(SceneBuild& s)
{
    const P2 vents[] = {{-180, 270}, {0, 130}, {180, 270}};
    // In along the front, then over the first vent, down past it, under the second, up and
    // over the third.
    std::vector<P2> c = {{215, -78}, {60, -92},   {-100, -86}, {-225, -50}, {-280, 50},  {-288, 170}, {-272, 282},
                         {-210, 355}, {-125, 360}, {-78, 300},  {-90, 200},  {-100, 115}, {-60, 45},   {0, 20},
                         {60, 45},    {100, 115},  {90, 200},   {78, 300},   {125, 360},  {210, 355},  {272, 282},
                         {285, 170}};
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L44_Vent.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        Rgba rock = MixRgba(Hex(0x2A2626), Hex(0x4E4644), 0.5f + 0.5f * TileNoise(u, v, 8, 3, 2));
        // Glowing cracks near the mouth, fading down the cone.
        float glow = Smoothstep(0.35f, 0.0f, v) * (0.4f + 0.6f * Smoothstep(0.6f, 0.9f, std::fabs(TileNoise(u, v, 8, 2, 5)) * 2));
        Rgba c = MixRgba(rock, Hex(0xE07030), glow);
        if (v < 0.04f) c = Hex(0xF0A040);
        float g = 0.95f + 0.1f * HashUnit(x, y, 3, 4401);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "Vent", {MakeVent(48, 44, 4402)}, "L44_Vent.dds");
    for (int i = 0; i < 3; ++i) {
        Piece(s, "Vent" + std::to_string(i + 1), "Vent", "L44_Vent.dds", At(vents[i].x, 0, vents[i].z, float(i)), 50, 44, false);
        for (int k = 0; k < 2; ++k) PutFlare(s, "Spark" + std::to_string(i * 2 + k + 1), vents[i].x + 10 * k, 60 + 18 * k, vents[i].z);
    }
    for (int i = 0; i < 4; ++i)
        PieceIfFree(s, "FarVent" + std::to_string(i + 1), "Vent", "L44_Vent.dds", At(-420 + 280 * float(i), 0, 500 + 60 * (i % 2), 0, 1.8f),
                    90, 80);
    FillScene(s, {4, 5, 3, 12});
}

// Hidden Place: a cave in the rock; the path slips under two arches of stone on its way
// down four runs.
void DesignLevel45(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 350}};
    const float lanes[] = {350, 230, 110, -10};
    std::vector<float> turnsAt;
    for (int lane = 0; lane < 4; ++lane) {
        bool right = lane % 2 == 0;
        c.push_back({right ? 200.0f : -200.0f, lanes[lane]});
        if (lane == 3) break;
        AddArc(c, {right ? 200.0f : -200.0f, lanes[lane] - 60}, 60, 60, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 7);
    }
    s.paths.push_back(SplinePath(c, 8));
    const float total = PathLength(s.paths[0]);
    // Under the arches at the first and the last turn.
    const float run = 400, bend = kPi * 60;
    const float turns[] = {(92 + run + 0.5f * bend) / total, (92 + 3 * run + 2.5f * bend) / total};
    for (float at : turns) s.sinks.push_back({0, at});
    LayGround(s);
    Mesh arch = MakeRockArch(80, 44, 75, 4501, true);
    ProjectUV(arch, 90);
    WriteLevelModel(s, "CaveArch", {arch}, "E5_Stone.dds");
    std::vector<float> along = PathArcLengths(s.paths[0]);
    for (int i = 0; i < 2; ++i) {
        size_t k = 0;
        while (k + 1 < along.size() && along[k] < turns[i] * along.back()) ++k;
        const V3 p = s.paths[0].points[k], q = s.paths[0].points[std::min(k + 1, along.size() - 1)];
        float heading = std::atan2(q.x - p.x, q.z - p.z);
        Piece(s, "CaveArch" + std::to_string(i + 1), "CaveArch", "E5_Stone.dds",
              At(p.x + std::sin(heading) * 40, 0, p.z + std::cos(heading) * 40, heading), 10, 10);
    }
    // The cave's walls: great masses round the sides and back.
    for (int i = 0; i < 7; ++i) {
        float a = kPi * (0.05f + 0.9f * float(i) / 6);
        PieceIfFree(s, "CaveWall" + std::to_string(i + 1), "Crag", "E5_Stone.dds",
                    At(-std::cos(a) * 520, 0, 250 + std::sin(a) * 330, a, 1.2f), 130, 95);
    }
    FillScene(s, {4, 5, 3, 12});
}

// After the War: a tank sunk to its tracks, cannons, shields and swords in the sand, and
// a path that swings round the craters of the shells.
void DesignLevel46(SceneBuild& s)
{
    // Three runs that swing round the craters of the shells that fell here.
    std::vector<P2> c = {{-292, 340}};
    const float lanes[] = {320, 140, -40};
    for (int lane = 0; lane < 3; ++lane) {
        bool right = lane % 2 == 0;
        for (int k = 1; k <= 12; ++k) {
            float t = float(k) / 12;
            float x = right ? -205 + 410 * t : 205 - 410 * t;
            c.push_back({x, lanes[lane] + 46 * std::sin(t * 2 * kPi)});
        }
        if (lane < 2) AddArc(c, {right ? 205.0f : -205.0f, lanes[lane] - 90}, 90, 90, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 9);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "Tank", {MakeTank(120)}, kIron);
    Piece(s, "Tank", "Tank", kIron, At(-330, -8, 470, 0.7f), 80, 50);
    WriteLevelModel(s, "Cannon", {MakeCannon(70)}, kIron);
    const Pose guns[] = {At(350, 0, 300, -0.8f), At(250, 0, 500, 2.4f), At(-420, 0, 120, 1.0f)};
    for (int i = 0; i < 3; ++i) PieceIfFree(s, "Cannon" + std::to_string(i + 1), "Cannon", kIron, guns[i], 40, 20);
    ScatterKind sword = s.look->small[3], shield = s.look->small[2];
    Scatter(s, sword, 10, -330, -200, 330, 450);
    Scatter(s, shield, 8, -330, -200, 330, 450);
    FillScene(s, {4, 5, 3, 10});
}

// Mystical Sign: a knot of three lobes drawn round a ring of runes, inside a circle of
// standing stones.
void DesignLevel47(SceneBuild& s)
{
    std::vector<P2> c;
    AddCurve(c, [](float t) { return P2{97 * (std::sin(t) + 2 * std::sin(2 * t)), 140 + 79 * (std::cos(t) - 2 * std::cos(2 * t))}; },
             kPi + 0.16f, 3 * kPi - 0.5f, 100);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L47_Runes.dds", PaintImage(256, 64, [](float u, float v, int, int) {
        // A band of glowing signs between two lines.
        float x = std::fmod(u * 12, 1.0f) - 0.5f, y = v - 0.5f;
        int k = int(u * 12) % 4;
        float sign = 0;
        if (k == 0) sign = std::fabs(std::hypot(x, y) - 0.25f) < 0.05f;
        if (k == 1) sign = std::fabs(x) < 0.05f || std::fabs(y - x) < 0.05f;
        if (k == 2) sign = std::fabs(std::fabs(x) + std::fabs(y) - 0.3f) < 0.05f;
        if (k == 3) sign = std::fabs(y) < 0.05f || std::fabs(x + 0.1f) < 0.05f;
        float line = (std::fabs(y) > 0.4f && std::fabs(y) < 0.46f) ? 1 : 0;
        Rgba c = Hex(0x7AD0E0);
        c.a = std::fmax(sign, line) * 0.9f;
        return c;
    }), false);
    WriteLevelModel(s, "RuneRing", {MakeRuneRing(48, 70, 48)}, "L47_Runes.dds", kBlendedModel);
    PutObject(s, "RuneRing", "RuneRing", "L47_Runes.dds", At(0, 0, 140), false);
    WriteLevelModel(s, "Menhir", {MakeMenhir(20, 80, 4701)}, "E5_Stone.dds");
    for (int i = 0; i < 12; ++i) {
        float a = 2 * kPi * float(i) / 12;
        PieceIfFree(s, "Menhir" + std::to_string(i + 1), "Menhir", "E5_Stone.dds",
                    At(std::cos(a) * 420, 0, 260 + std::sin(a) * 300, a, 0.9f + 0.3f * std::fabs(std::sin(a * 3))), 22, 80);
    }
    FillScene(s, {4, 5, 3, 12});
}

// Deserted Armoury: the path runs between the racks of a forgotten armoury, among heaps of
// round shot, shields and blades.
void DesignLevel48(SceneBuild& s)
{
    // Five runs between the racks, each turn a squared bay.
    std::vector<P2> c = {{292, 352}};
    const float rows[] = {352, 236, 120, 4, -112};
    for (int lane = 0; lane < 5; ++lane) {
        bool left = lane % 2 == 0;
        c.push_back({left ? -170.0f : 170.0f, rows[lane]});
        if (lane == 4) break;
        float x = left ? -170.0f : 170.0f, sx = left ? -1.0f : 1.0f;
        // A square bay: out, down and back in with round corners.
        AddArc(c, {x, rows[lane] - 45}, 45, 45, 0.5f * kPi, left ? kPi : 0, 4);
        c.push_back({x + sx * 45, rows[lane] - 58});
        AddArc(c, {x, rows[lane + 1] + 45}, 45, 45, left ? kPi : 0, left ? 1.5f * kPi : -0.5f * kPi, 4);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "ShotPile", {MakeShotPile(8, 3)}, kIron);
    const Pose heaps[] = {At(-360, 0, 200), At(370, 0, 300), At(-300, 0, 480), At(310, 0, 500), At(0, 0, 520)};
    for (int i = 0; i < 5; ++i) PieceIfFree(s, "ShotSphere" + std::to_string(i + 1), "ShotPile", kIron, heaps[i], 32, 30);
    for (int i = 0; i < 4; ++i) PieceIfFree(s, "Rack" + std::to_string(i + 1), "CastleWall", kWall,
                                            At(-260 + 170 * float(i), 0, 470, 0, 0.6f), 62, 65);
    ScatterKind sword = s.look->small[3], shield = s.look->small[2];
    Scatter(s, shield, 8, -400, -200, 400, 450);
    Scatter(s, sword, 8, -400, -200, 400, 450);
    FillScene(s, {4, 5, 3, 10});
}

}  // namespace

LevelDesign FindChapter5Design(int number)
{
    switch (number) {
    case 41: return DesignLevel41;
    case 42: return DesignLevel42;
    case 43: return DesignLevel43;
    case 44: return DesignLevel44;
    case 45: return DesignLevel45;
    case 46: return DesignLevel46;
    case 47: return DesignLevel47;
    case 48: return DesignLevel48;
    default: return nullptr;
    }
}
