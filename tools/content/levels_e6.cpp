// Chapter 6, the frozen deep: a glittering route, the king of the ice, a surprise, and the
// command centre where it all ends.
#include <cmath>

#include "content/level_looks.h"
#include "content/levels.h"
#include "lib/noise.h"
#include "lib/scenery.h"
#include "lib/scenery_life.h"
#include "lib/scenery_textures.h"
#include "lib/ice_monster.h"
#include "lib/scenery_works.h"

namespace {

constexpr float kPi = 3.14159265358979f;
const char* kIce = "E6_Ice.dds";

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

void Piece(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture, const Pose& pose,
           float radius, float height, bool env = true)
{
    PutObject(s, name, model, texture, pose, env);
    TakeFloor(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y);
}

bool PieceIfFree(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture,
                 const Pose& pose, float radius, float height, bool env = true)
{
    if (!FloorIsFree(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y)) return false;
    Piece(s, name, model, texture, pose, radius, height, env);
    return true;
}

// Gems of ice light scattered where they fit, each with a flare over some.
void ScatterGems(SceneBuild& s, int count, uint32_t seed)
{
    WriteSceneTexture(s.root, "L5x_Gem.dds", PaintImage(64, 64, [](float u, float v, int, int) {
        return MixRgba(Hex(0x6AA8D0), Hex(0xE0F4FC), 0.5f + 0.5f * std::sin((u - v) * 11));
    }), false);
    WriteLevelModel(s, "IceGem", {MakeGem(8, 6)}, "L5x_Gem.dds");
    int placed = 0;
    for (int i = 0; i < count * 8 && placed < count; ++i) {
        float x = -330 + 660 * HashUnit(i, 1, 0, seed), z = -180 + 620 * HashUnit(i, 2, 0, seed);
        if (!FloorIsFree(s, x, z, 10, 16)) continue;
        ++placed;
        PutObject(s, "Gem" + std::to_string(placed), "IceGem", "L5x_Gem.dds", At(x, 0, z, HashUnit(i, 3, 0, seed) * 6, 1.2f), false);
        TakeFloor(s, x, z, 10, 16);
        if (placed % 2 == 0) PutFlare(s, "Glitter" + std::to_string(placed), x, 20, z);
    }
}

// Glittering Route: four long runs across a field of ice crystals and gems that glitter.
void DesignLevel51(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 348}};
    const float lanes[] = {348, 230, 112, -6};
    for (int lane = 0; lane < 4; ++lane) {
        bool right = lane % 2 == 0;
        for (int k = 1; k <= 10; ++k) {
            float t = float(k) / 10;
            float x = right ? -205 + 410 * t : 205 - 410 * t;
            c.push_back({x, lanes[lane] + 14 * std::sin(t * 2 * kPi)});
        }
        if (lane < 3) AddArc(c, {right ? 205.0f : -205.0f, lanes[lane] - 59}, 59, 59, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 7);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    ScatterGems(s, 14, 5101);
    FillScene(s, {5, 6, 5, 12});
}

// The King: the king of the ice on his throne at the back; the path goes round the field
// and along the back in the points of a crown before him.
void DesignLevel52(SceneBuild& s)
{
    std::vector<P2> c = {{-220, -60}, {-268, 90}};
    AddArc(c, {-185, 240}, 75, 75, kPi, 0.5f * kPi, 5);
    for (int k = 1; k <= 24; ++k) {
        float t = float(k) / 24, x = -185 + 370 * t;
        c.push_back({x, 315 + 26 * std::pow(std::sin(t * 3 * kPi), 2.0f)});
    }
    AddArc(c, {185, 240}, 75, 75, 0.5f * kPi, 0, 5);
    c.push_back({268, 100});
    c.push_back({200, -40});
    c.push_back({60, -86});
    c.push_back({-80, -60});
    c.push_back({-150, 40});
    c.push_back({-110, 150});
    c.push_back({0, 190});
    c.push_back({100, 150});
    c.push_back({120, 60});
    c.push_back({60, 10});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L52_Royal.dds", PaintStone({Hex(0x8AA0B4), Hex(0x4A5A6E), Hex(0xE0E8F0), 0.3f, 0.2f, 0.4f, 5201}, 256), true);
    WriteLevelModel(s, "Throne", {MakeThrone(170)}, "L52_Royal.dds");
    Piece(s, "Throne", "Throne", "L52_Royal.dds", At(0, 0, 520), 110, 190);
    Mesh king = MakeFigureStatue(150, 0, 5202);
    // His crown: a ring of points.
    for (int i = 0; i < 7; ++i) {
        float a = 2 * kPi * float(i) / 7;
        AppendMesh(king, MakeLathe({{0, 22}, {5, 0}, {5, 0}, {0, 0}}, 4),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {13 * std::cos(a), 150, 13 * std::sin(a)}});
    }
    WriteLevelModel(s, "King", {king}, "L52_Royal.dds");
    PutObject(s, "King", "King", "L52_Royal.dds", At(0, 38, 500, 0, 0.9f), true);
    for (int side = -1; side <= 1; side += 2)
        PieceIfFree(s, "E6IceGuard" + std::to_string(side + 1), "CrystalsTall", kIce, At(side * 190.0f, 0, 500, 0, 1.3f), 25, 160, false);
    ScatterGems(s, 8, 5203);
    FillScene(s, {5, 6, 4, 12});
}

// Surprise: the balls hatch from a great egg of ice in the middle and spiral outwards.
void DesignLevel53(SceneBuild& s)
{
    std::vector<P2> c;
    AddCurve(c,
             [](float t) {
                 float r = 62 + 208 * t / (4.6f * kPi);
                 float a = t - 0.5f * kPi;
                 return P2{r * std::cos(a) * 1.05f, 132 + r * std::sin(a) * 0.9f};
             },
             0, 4.6f * kPi, 90);
    s.paths.push_back(SplinePath(c, 8));
    WriteSceneTexture(s.root, "L53_Egg.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        Rgba c = MixRgba(Hex(0x9AB8CC), Hex(0xE8F2F8), 0.6f + 0.3f * TileNoise(u, v, 4, 3, 1));
        float crack = std::fabs(TileNoise(u, v, 4, 2, 7));
        c = MixRgba(c, Hex(0x5A7A94), 1 - std::fmin(1.0f, crack * 14));
        float g = 0.96f + 0.08f * HashUnit(x, y, 4, 5301);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "Egg", {MakeCrackedEgg(110, 5302)}, "L53_Egg.dds");
    s.coverModel = "Egg";
    s.coverTexture = "L53_Egg.dds";
    LayGround(s);
    FillScene(s, {5, 6, 4, 12});
}

// Command Centre: the ice monster that commands the deep stands in the middle of the
// field before its domed hall; the path runs round it in two horseshoes, outer and inner.
// The monster is named Icekill: the ending shows it breaking apart from where it stands,
// so its shape and place are the ending's own.
void DesignLevel54(SceneBuild& s)
{
    std::vector<P2> c = {{-285, 360}, {-285, 60}};
    AddArc(c, {-195, -5}, 90, 90, kPi, 1.5f * kPi, 6);
    c.push_back({0, -95});
    AddArc(c, {195, -5}, 90, 90, 1.5f * kPi, 2 * kPi, 6);
    c.push_back({285, 300});
    AddArc(c, {237, 318}, 48, 48, 0, kPi, 8);
    c.push_back({189, 120});
    AddArc(c, {120, 110}, 69, 69, 0, -0.5f * kPi, 5);
    c.push_back({0, 41});
    AddArc(c, {-120, 110}, 69, 69, -0.5f * kPi, -kPi, 5);
    c.push_back({-189, 330});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteLevelModel(s, "IcekillMonster", {MakeIceMonster(0)}, "E6_Icekill.dds");
    PutObject(s, "IcekillMonster", "IcekillMonster", "E6_Icekill.dds", Pose{}, true);
    TakeFloor(s, kIceMonsterBase.x, kIceMonsterBase.z + 5, 125, 250);
    WriteSceneTexture(s.root, "L54_Hall.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        Rgba c = MixRgba(Hex(0x4E6478), Hex(0x9AB4C8), 0.5f + 0.5f * TileNoise(u, v, 4, 4, 2));
        float panel = std::fmin(std::fmod(u * 8, 1.0f), std::fmod(v * 8, 1.0f));
        c = MixRgba(c, Hex(0x263444), 1 - std::fmin(1.0f, panel * 25));
        if (std::fmod(u * 16 + v * 3, 1.0f) < 0.06f && v < 0.5f) c = MixRgba(c, Hex(0x8AE0F0), 0.5f);
        float g = 0.95f + 0.1f * HashUnit(x, y, 5, 5401);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "CommandHall", {MakeCommandCentre(150)}, "L54_Hall.dds");
    Piece(s, "CommandHall", "CommandHall", "L54_Hall.dds", At(0, 0, 600), 160, 260);
    for (int side = -1; side <= 1; side += 2)
        PieceIfFree(s, "E6IceTower" + std::to_string(side + 2), "CrystalsTall", kIce, At(side * 380.0f, 0, 520, 0, 1.5f), 30, 180, false);
    FillScene(s, {5, 6, 4, 12});
}

}  // namespace

LevelDesign FindChapter6Design(int number)
{
    switch (number) {
    case 51: return DesignLevel51;
    case 52: return DesignLevel52;
    case 53: return DesignLevel53;
    case 54: return DesignLevel54;
    default: return nullptr;
    }
}
