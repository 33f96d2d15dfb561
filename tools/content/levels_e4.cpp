// Chapter 4, the sunken jungle city: a man and a woman of stone, a sundial, a prisoner,
// an idol, feathered serpents, obelisks, an army of warriors and a labyrinth.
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
const char* kGlyph = "E4_Glyph.dds";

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

// A serpentine of `lanes` runs between x0 and x1 (the first run starting at `start`),
// runs `spacing` apart going towards the camera from z0, turned at the ends.
std::vector<P2> Serpentine(float start, float x0, float x1, float z0, float spacing, int lanes, bool firstRight)
{
    std::vector<P2> c = {{start, z0}};
    for (int lane = 0; lane < lanes; ++lane) {
        bool right = (lane % 2 == 0) == firstRight;
        float z = z0 - spacing * float(lane);
        c.push_back({right ? x1 : x0, z});
        if (lane + 1 < lanes) {
            float r = spacing / 2;
            AddArc(c, {right ? x1 : x0, z - r}, r, r, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 6);
        }
    }
    return c;
}

// Man and Woman: the two of them stand at the back, each over a path of their own that
// winds down their half of the field.
void DesignLevel31(SceneBuild& s)
{
    std::vector<P2> man = Serpentine(-292, -232, -75, 352, 90, 6, true);
    std::vector<P2> woman = Serpentine(292, 75, 232, 352, 90, 6, false);
    s.paths.push_back(SplinePath(man, 8));
    s.paths.push_back(SplinePath(woman, 8));
    LayGround(s);
    WriteLevelModel(s, "Man", {MakeFigureStatue(230, 0, 3101)}, kGlyph);
    WriteLevelModel(s, "Woman", {MakeFigureStatue(215, 1, 3102)}, kGlyph);
    Piece(s, "Man", "Man", kGlyph, At(-170, 0, 520, 0.25f), 70, 240);
    Piece(s, "Woman", "Woman", kGlyph, At(170, 0, 520, -0.25f), 70, 230);
    FillScene(s, {4, 6, 3, 12});
}

// Sundial: the path circles a great sundial in a long inward spiral and stops at its rim.
void DesignLevel32(SceneBuild& s)
{
    std::vector<P2> c;
    AddCurve(c,
             [](float t) {
                 float r = 1 - 0.42f * t / (2.8f * kPi);
                 return P2{-272 * r * std::cos(t), 132 + 238 * r * std::sin(t)};
             },
             0.06f, 2.8f * kPi, 56);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L32_Dial.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        float cx = u - 0.5f, cy = v - 0.5f;
        float r = std::hypot(cx, cy) * 2, a = std::atan2(cy, cx);
        Rgba c = MixRgba(Hex(0x8A8A72), Hex(0xA8A88E), 0.5f + 0.5f * TileNoise(u, v, 4, 3, 2));
        float hour = std::fabs(std::sin(a * 6));
        if (r > 0.75f && r < 0.95f && hour < 0.06f) c = MixRgba(c, Hex(0x3E3E30), 0.8f);
        if (std::fabs(r - 0.97f) < 0.02f || std::fabs(r - 0.72f) < 0.012f) c = MixRgba(c, Hex(0x4A4A3A), 0.7f);
        c = MixRgba(c, Hex(0x5A7040), 0.4f * Smoothstep(0.2f, 0.6f, TileNoise(u, v, 8, 3, 4)));
        float g = 0.95f + 0.1f * HashUnit(x, y, 2, 3201);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "Sundial", {MakeSundial(95)}, "L32_Dial.dds");
    Piece(s, "Sundial", "Sundial", "L32_Dial.dds", At(0, 0, 140, 0.4f), 95, 60);
    FillScene(s, {5, 6, 4, 14});
}

// Prisoner: a turtle locked in a cage in the middle; the path runs round it in an
// eight-sided spiral.
void DesignLevel33(SceneBuild& s)
{
    std::vector<P2> c;
    const float cx = 0, cz = 130;
    for (int k = 0; k <= 10; ++k) {
        float t = float(k) / 8;
        float a = kPi - 2 * kPi * t - kPi / 8;
        float shrink = 1 - 0.55f * float(k) / 13;
        // Corners of an octagon, cut off so the path turns in two steps.
        c.push_back({cx + 286 * shrink * std::cos(a), cz + 242 * shrink * std::sin(a)});
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L33_Iron.dds",
                      PaintStone({Hex(0x5A5650), Hex(0x2E2C2A), Hex(0x6E5034), 0, 0.1f, 0.8f, 3301, Hex(0x7A4A2A), 0.5f}, 128), true);
    WriteLevelModel(s, "Cage", {MakeCage(42, 70, 14)}, "L33_Iron.dds");
    Piece(s, "Cage", "Cage", "L33_Iron.dds", At(cx, 0, cz + 30), 50, 90, true);
    WriteSceneTexture(s.root, "L33_Turtle.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        float f1, f2;
        static const WorleyGrid plates = MakeWorleyGrid(5, 0, 3302);
        WorleyDistances(plates, u * 5, v * 5, &f1, &f2);
        Rgba c = MixRgba(Hex(0x4A5A34), Hex(0x8A8A4E), Smoothstep(0.6f, 0.1f, f1));
        c = MixRgba(c, Hex(0x2A3220), 1 - Smoothstep(0.0f, 0.07f, f2 - f1));
        float g = 0.95f + 0.1f * HashUnit(x, y, 3, 3303);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "Turtle", MakeTurtleFrames(30, 20, 3304), "L33_Turtle.dds");
    // Pacing its cage: round and round on a slow loop.
    std::vector<SceneKeyRecord> keys;
    for (int k = 0; k <= 8; ++k) {
        float a = 2 * kPi * float(k) / 8;
        keys.push_back(PoseKey(uint32_t(30 * k), At(cx + 16 * std::cos(a), 10, cz + 30 + 16 * std::sin(a), -a + kPi, 1)));
    }
    PutMovingObject(s, "TurtlePrisoner", "Turtle", "L33_Turtle.dds", keys, false);
    FillScene(s, {5, 6, 4, 14});
}

// Idol: a great stone head watches from the back over lanes that curve round it like the
// rows of a theatre.
void DesignLevel34(SceneBuild& s)
{
    const P2 idol{0, 600};
    const float radii[] = {690, 600, 510, 420, 330};
    // Every row spans the same angle, so they shorten towards the idol like a theatre's.
    const float span = 0.352f;
    std::vector<P2> c;
    for (int lane = 0; lane < 5; ++lane) {
        float r = radii[lane];
        bool rightward = lane % 2 == 0;
        float a0 = -0.5f * kPi + (rightward ? -span : span), a1 = -0.5f * kPi + (rightward ? span : -span);
        AddArc(c, idol, r, r, a0, a1, 12);
        if (lane < 4) {
            // A half circle from the end of this row to the start of the next, going on
            // the way the row went.
            float rm = (radii[lane] + radii[lane + 1]) / 2, half = (radii[lane] - radii[lane + 1]) / 2;
            P2 centre{idol.x + rm * std::cos(a1), idol.z + rm * std::sin(a1)};
            AddArc(c, centre, half, half, a1, a1 + (rightward ? kPi : -kPi), 6);
        }
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L34_Idol.dds",
                      PaintStone({Hex(0x8A8C74), Hex(0x5C5E4A), Hex(0x6A7E46), 0, 0.25f, 0.5f, 3401, Hex(0x5A7038), 0.35f, 0.25f}, 256),
                      true);
    WriteLevelModel(s, "Idol", {MakeStoneHead(230)}, "L34_Idol.dds");
    Piece(s, "Idol", "Idol", "L34_Idol.dds", At(idol.x, 0, idol.z - 60, 0, 1.15f), 100, 230);
    for (int side = -1; side <= 1; side += 2)
        PieceIfFree(s, "Brazier" + std::to_string(side + 1), "Obelisk", kGlyph, At(side * 190.0f, 0, 510, 0, 0.7f), 20, 90);
    FillScene(s, {5, 6, 4, 14});
}

// The Mayan Snakes: two feathered serpents, their paths entwined down the field; the
// balls come out of their stone heads.
void DesignLevel35(SceneBuild& s)
{
    // Two serpentines laid one between the other's runs; each one's turns cross the
    // other's runs, one passing over and one under, like two snakes entwined.
    for (int p = 0; p < 2; ++p) {
        std::vector<P2> c;
        const float z0 = p == 0 ? 352.0f : 262.0f;
        c.push_back({p == 0 ? -292.0f : -250.0f, z0});
        for (int lane = 0; lane < 3; ++lane) {
            bool right = lane % 2 == 0;
            float z = z0 - 180.0f * float(lane);
            float x0 = p == 0 ? -200.0f : -160.0f, x1 = p == 0 ? 160.0f : 200.0f;
            for (int k = 1; k <= 8; ++k) {
                float t = float(k) / 8;
                float x = right ? x0 + (x1 - x0) * t : x1 - (x1 - x0) * t;
                c.push_back({x, z + 12 * std::sin(t * 2 * kPi)});
            }
            if (lane < 2) AddArc(c, {right ? x1 : x0, z - 90}, 90, 90, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 10);
        }
        s.paths.push_back(SplinePath(c, 8));
    }
    LayGround(s);
    FillScene(s, {5, 6, 4, 12});
}

// Obelisks: four slanting runs zig-zag down the field between obelisks.
void DesignLevel36(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 360}};
    const float tilt = 50, r = 55;
    for (int lane = 0; lane < 4; ++lane) {
        bool right = lane % 2 == 0;
        float z = 340 - 128.0f * float(lane);
        float xe = right ? 200.0f : -200.0f;
        // Each run slants down towards its right-hand end.
        float ze = right ? z - tilt : z;
        c.push_back({xe, ze});
        if (lane < 3) AddArc(c, {xe, ze - r}, r, r, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 7);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    for (int i = 0; i < 10; ++i) {
        float x = -450 + 100 * float(i), z = 440 + 40 * std::sin(float(i) * 1.3f);
        PieceIfFree(s, "Obelisk" + std::to_string(i + 1), "Obelisk", kGlyph, At(x, 0, z, 0.2f * float(i), 1.0f + 0.2f * std::sin(float(i))),
                    22, 130);
    }
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k)
            PieceIfFree(s, "SideObelisk" + std::to_string(s.objects.size()), "Obelisk", kGlyph,
                        At(side * (360.0f + 40 * float(k)), 0, 60 + 130 * float(k)), 22, 130);
    FillScene(s, {4, 6, 3, 14});
}

// Warriors: an army of stone warriors stands in ranks along the back; the path marches
// round the field and then doubles back across its own track in the middle.
void DesignLevel37(SceneBuild& s)
{
    // Round the field clockwise, then a loop inwards that doubles back under itself.
    std::vector<P2> c = {{-292, 330}, {-60, 352}, {170, 340}, {262, 250}, {262, 110}, {180, 20}, {40, -70}, {-120, -82},
                         {-240, -20}, {-262, 100}, {-200, 205}};
    AddArc(c, {-20, 140}, 110, 110, 0.75f * kPi, -0.6f * kPi, 12);
    c.push_back({-150, 70});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "Warrior", {MakeFigureStatue(120, 2, 3701)}, kGlyph);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 7; ++i) {
            float x = -330 + 110 * float(i) + 55 * float(row), z = 450 + 80 * float(row);
            PieceIfFree(s, "Warrior" + std::to_string(s.objects.size()), "Warrior", kGlyph, At(x, 0, z, 0.05f * float(i - 3)), 30, 125);
        }
    FillScene(s, {4, 5, 3, 12});
}

// Labyrinth: walls of a maze, and a path that finds its way through in squared turns.
void DesignLevel38(SceneBuild& s)
{
    // Squared runs on a grid of 100, each corner turned with the same small radius.
    const P2 grid[] = {{-292, 350}, {-80, 350}, {-80, 240}, {170, 240}, {170, 350}, {262, 350}, {262, 120}, {-200, 120},
                       {-200, 10},  {160, 10},  {160, -90}, {-150, -90}};
    std::vector<P2> c = {grid[0]};
    const float r = 34;
    for (size_t i = 1; i + 1 < std::size(grid); ++i) {
        // Round each corner: stop short of it, arc round, go on.
        P2 p = grid[i], a = grid[i - 1], b = grid[i + 1];
        auto towards = [&](P2 q) {
            float dx = q.x - p.x, dz = q.z - p.z, l = std::hypot(dx, dz);
            return P2{p.x + dx / l * r, p.z + dz / l * r};
        };
        P2 in = towards(a), out = towards(b);
        c.push_back(in);
        c.push_back({(in.x + out.x) / 2 + (p.x - (in.x + out.x) / 2) * 0.4f, (in.z + out.z) / 2 + (p.z - (in.z + out.z) / 2) * 0.4f});
        c.push_back(out);
    }
    c.push_back(grid[std::size(grid) - 1]);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    // Low maze walls between the runs (they hide nothing), taller ones behind.
    WriteLevelModel(s, "MazeWall", {MakeBlock({60, 13, 7}, 40, 3801)}, kGlyph);
    WriteLevelModel(s, "MazeWallHigh", {MakeBlock({60, 45, 8}, 40, 3802)}, kGlyph);
    const Pose walls[] = {At(-180, 0, 295, 0), At(45, 0, 295, 0), At(-40, 0, 180, 0), At(190, 0, 180, 0.1f), At(-10, 0, 65, 0),
                          At(230, 0, 50, 1.4f), At(0, 0, -40, 0), At(-250, 0, -40, 1.2f)};
    int n = 0;
    for (const Pose& w : walls) PieceIfFree(s, "Maze" + std::to_string(++n), "MazeWall", kGlyph, w, 62, 26);
    for (int i = 0; i < 6; ++i)
        PieceIfFree(s, "MazeBack" + std::to_string(i + 1), "MazeWallHigh", kGlyph, At(-330 + 130 * float(i), 0, 460 + 30 * (i % 2), 0.1f * float(i % 3)),
                    62, 90);
    FillScene(s, {4, 6, 3, 12});
}

}  // namespace

LevelDesign FindChapter4Design(int number)
{
    switch (number) {
    case 31: return DesignLevel31;
    case 32: return DesignLevel32;
    case 33: return DesignLevel33;
    case 34: return DesignLevel34;
    case 35: return DesignLevel35;
    case 36: return DesignLevel36;
    case 37: return DesignLevel37;
    case 38: return DesignLevel38;
    default: return nullptr;
    }
}
