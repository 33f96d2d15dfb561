// Chapter 2, the coral reef: a coral garden, strange jellyfish, a mad machine, an old
// port, treasure, something under the sand and two routes at once.
#include <cmath>

#include "content/level_looks.h"
#include "content/levels.h"
#include "lib/noise.h"
#include "lib/scenery.h"
#include "lib/scenery_life.h"
#include "lib/scenery_textures.h"
#include "lib/scenery_works.h"

namespace {

// Builds the scenes of levels 11 to 17 for a content tool; the one way in from outside is
// FindChapter2Design, which maps a level number to a design function. Each design works on the
// SceneBuild it is handed: it pushes its path or paths into s.paths, calls LayGround, places its
// own pieces, and calls FillScene last. The floor claims are the state these steps share, so a
// piece has to claim its spot before whatever is placed after it looks for room. In scene
// coordinates x runs across the field, y is up, and a larger z lies further back.
constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

// The edges may be given in falling order too: with a = 0.45 and b = 0.1 the result is 1 up to x =
// 0.1 and 0 from x = 0.45, passing 0.5 at 0.275. The clamp keeps x outside the edges from
// overshooting.
float Smoothstep(float a, float b, float x)
{
    float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

// Places a still piece and claims its floor.
void Piece(SceneBuild& s, const std::string& name, const std::string& model, const std::string& texture, const Pose& pose,
           float radius, float height, bool env = true)
{
    PutObject(s, name, model, texture, pose, env);
    // The claim grows and shrinks with the piece: radius 50 and height 140 at scale 0.8 claim 40
    // and 112. Only scale.x widens the circle, so a pose stretched along z alone would not claim
    // more.
    TakeFloor(s, pose.position.x, pose.position.z, radius * pose.scale.x, height * pose.scale.y);
}

// Corals: three long runs that bow this way and that round the coral heads of a garden.
void DesignLevel11(SceneBuild& s)
{
    // This point stands in for k = 0 of the first lane, which is why the loop below starts at 1.
    // For the other lanes the turn before them already ends at that place.
    std::vector<P2> c = {{-292, 330}};
    const float lanes[] = {330, 150, -30};
    for (int lane = 0; lane < 3; ++lane) {
        bool right = lane % 2 == 0;
        // The sine is 0 at both ends of a lane, so the bow leaves the turns where they are and
        // only moves the middle. Mid-lane z comes to 288, 198 and -72, so the gap is 90 between
        // the first two lanes and 270 between the last two.
        const float bow = lane == 1 ? 48.0f : -42.0f;
        for (int k = 1; k <= 12; ++k) {
            float t = float(k) / 12;
            float x = right ? -210 + 420 * t : 210 - 420 * t;
            // The first lane enters from further out, at x = -292, and the factor 502 still brings
            // it to x = 210, where the first turn begins.
            if (lane == 0) x = -292 + 502 * t;
            c.push_back({x, lanes[lane] + bow * std::sin(kPi * t)});
        }
        // Angles count from +x towards +z, so a turn starts at its back end, 0.5 pi. Going down to
        // -0.5 pi swings it round the right side, and going up to 1.5 pi round the left. The
        // radius of 90 is half the 180 between lanes; change the lanes and it must follow.
        if (lane < 2) AddArc(c, {right ? 210.0f : -210.0f, (lanes[lane] + lanes[lane + 1]) / 2}, 90, 90, 0.5f * kPi,
                             right ? -0.5f * kPi : 1.5f * kPi, 9);
    }
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    const ChapterLook& look = *s.look;
    // Tall corals round the outside of the coils, low ones between the lanes.
    const ScatterKind tall[] = {look.plants[2], look.plants[3], {"CoralD", "CoralBranch3", "E2_CoralOrange.dds", 30, 85, 0.8f, 1.2f, true}};
    for (const ScatterKind& t : tall) {
        Scatter(s, t, 4, -700, 380, 700, 700);
        Scatter(s, t, 3, -700, -150, 700, 380);
    }
    for (const ScatterKind& small : look.small) Scatter(s, small, 5, -320, -120, 320, 380);
    FillScene(s, {5, 6, 6, 10});
}

// Strange Jellyfish: a long spiral in to the crusher, and jellyfish drifting over the
// reef, one of them huge and glowing.
void DesignLevel12(SceneBuild& s)
{
    std::vector<P2> c;
    AddCurve(c,
             [](float t) {
                 // The radius factor shrinks evenly from about 1 to 0.36 over 1.8 turns. The path
                 // therefore starts near (-273, 147) and ends near (-31, 48). The divisor has to
                 // match the end of the t range passed below.
                 float r = 1 - 0.64f * t / (3.6f * kPi);
                 return P2{-275 * r * std::cos(t), 128 + 235 * r * std::sin(t)};
             },
             0.08f, 3.6f * kPi, 64);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L12_Jelly.dds", PaintImage(128, 128, [](float u, float v, int, int) {
        Rgba c;
        // The image is split across the middle: the upper half colours the bell and the lower half
        // what hangs under it. Each half rescales v to its own y from 0 to 1.
        if (v < 0.5f) {
            // The bell: a glowing rim and veins, clearer at the top.
            float y = v * 2;
            float rim = Smoothstep(0.55f, 0.95f, y);
            // Eight full waves fit across u, so the veins meet without a seam where the left and
            // right edges of the image join.
            float veins = 0.5f + 0.5f * std::sin(u * 2 * kPi * 8);
            c = MixRgba(Hex(0x1E1634), Hex(0x6A4A86), rim * 0.8f + 0.2f * veins);
            // Alpha climbs from 0.35 at the top of the bell to 0.85 at the rim. In the lower half
            // it falls from 0.8 to 0 at the tips, so they fade out.
            c.a = 0.35f + 0.5f * rim;
        } else {
            float y = (v - 0.5f) * 2;
            c = MixRgba(Hex(0x5A4A7A), Hex(0x1A2240), y);
            c.a = 0.8f * (1 - y);
        }
        return c;
    }), false);
    WriteLevelModel(s, "Jellyfish", MakeJellyfishFrames(14, 40, 1201), "L12_Jelly.dds", kBlendedModel);
    // Each drifts up and down on its own slow loop, away from the lanes' sight lines.
    struct Drift {
        float x, y, z, rise, scale;
        uint32_t period;
    } drifts[] = {{-420, 150, 300, 24, 1.0f, 150}, {-330, 210, 520, 30, 1.3f, 180}, {380, 170, 340, 20, 1.1f, 140},
                  {300, 230, 560, 26, 1.2f, 170}, {-150, 260, 640, 30, 1.5f, 200}, {160, 250, 620, 24, 1.4f, 160},
                  {0, 200, 700, 40, 4.0f, 240}};
    int n = 0;
    for (const Drift& d : drifts) {
        std::vector<SceneKeyRecord> keys;
        // Five keys cover four quarters, and the last repeats the pose of the first so that the
        // loop closes without a jump. Multiplying before dividing keeps the times whole and the
        // end exact: a period of 150 gives 0, 37, 75, 112 and 150. The y in the table is the
        // lowest point, and halfway through the jellyfish is at y + rise.
        for (int k = 0; k <= 4; ++k) {
            float a = 2 * kPi * float(k) / 4;
            keys.push_back(PoseKey(d.period * uint32_t(k) / 4,
                                   At(d.x + 8 * std::sin(a), d.y + d.rise * (0.5f - 0.5f * std::cos(a)), d.z, 0.3f * std::sin(a), d.scale)));
        }
        PutMovingObject(s, "Jelly" + std::to_string(++n), "Jellyfish", "L12_Jelly.dds", keys, false);
    }
    FillScene(s, {7, 8, 4, 14});
}

// Mad Machine: a tangle of boilers, pipes and turning wheels at the back, and a path that
// runs in four long runs with squared turns, like a conveyor.
void DesignLevel13(SceneBuild& s)
{
    std::vector<P2> c = {{-292, 335}, {180, 335}};
    // The runs lie 130 apart. A turn spends this on two quarter arcs of radius 35 with a straight
    // piece of 60 between them, which gives the squared look. The first turn goes from (210, 335)
    // to (245, 300), down to (245, 240), and back in to (210, 205).
    const float z[] = {335, 205, 75, -55};
    for (int run = 0; run < 3; ++run) {
        bool right = run % 2 == 0;
        float x = right ? 210.0f : -210.0f, sx = right ? 1.0f : -1.0f;
        AddArc(c, {x, z[run] - 35}, 35, 35, 0.5f * kPi, right ? 0.0f : kPi, 3);
        AddArc(c, {x, z[run + 1] + 35}, 35, 35, right ? 0.0f : kPi, right ? -0.5f * kPi : 1.5f * kPi, 3);
        c.push_back({x - sx * 60, z[run + 1]});
        // The run stops 30 short of the next turn's arc, since -x is where that arc begins. After
        // the last run no turn follows, and the point pushed after the loop carries the path on to
        // x = -270.
        c.push_back({-x + sx * 30, z[run + 1]});
    }
    c.push_back({-270, -55});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L13_Brass.dds",
                      PaintStone({Hex(0x9A7A48), Hex(0x5A4628), Hex(0x4E8070), 0, 0.1f, 0.6f, 1301, Hex(0x3E7A6A), 0.4f}, 256),
                      true);
    WriteSceneTexture(s.root, "L13_Iron.dds",
                      PaintStone({Hex(0x5E5A58), Hex(0x34302E), Hex(0x7A5A3A), 0, 0.2f, 0.9f, 1302, Hex(0x7A4E30), 0.5f}, 256),
                      true);
    WriteLevelModel(s, "Boiler", {MakeBoiler(42, 110)}, "L13_Iron.dds");
    Piece(s, "Boiler1", "Boiler", "L13_Iron.dds", At(-90, 0, 520), 50, 140);
    Piece(s, "Boiler2", "Boiler", "L13_Iron.dds", At(120, 0, 560, 0, 0.8f), 50, 140);
    // Wheels that turn: a tooth per three frames.
    for (int g = 0; g < 3; ++g) {
        // These two arrays and the wheel poses below are matched by index, so an added wheel needs
        // an entry in all three as well as a higher loop limit.
        const float radius[] = {60, 36, 44};
        const int teeth[] = {16, 10, 12};
        WriteLevelModel(s, "Gear" + std::to_string(g + 1), MakeGearFrames(radius[g], 10, teeth[g], 3, 0.1f * g), "L13_Brass.dds");
    }
    Pose wheels[] = {At(20, 95, 500), At(-12, 170, 505), At(200, 120, 540, -0.5f)};
    for (int g = 0; g < 3; ++g) PutObject(s, "Wheel" + std::to_string(g + 1), "Gear" + std::to_string(g + 1), "L13_Brass.dds", wheels[g], true);
    Mesh pipes;
    AppendMesh(pipes, MakePipe({{-90, 120, 520}, {-90, 150, 520}, {20, 150, 520}, {20, 150, 470}, {120, 150, 470}, {120, 90, 560}}, 7));
    AppendMesh(pipes, MakePipe({{-140, 0, 480}, {-140, 60, 480}, {-200, 60, 440}, {-200, 0, 440}}, 9));
    AppendMesh(pipes, MakePipe({{160, 20, 470}, {260, 20, 470}, {260, 180, 470}}, 8));
    // Doubling u repeats the brass twice as often over the pipes. It has to happen before
    // WriteLevelModel, which is given the mesh as it stands then.
    for (MdlVertex& v : pipes.vertices) {
        v.u *= 2;
    }
    WriteLevelModel(s, "Pipes", {pipes}, "L13_Brass.dds");
    // The pipe points are already in scene coordinates, so the model goes in with a default pose.
    // Moving the boilers does not move the pipes; their points must be edited as well.
    PutObject(s, "Pipes", "Pipes", "L13_Brass.dds", Pose{}, true);
    // The wheels and pipes were placed with PutObject, which unlike Piece makes no claim here, so
    // this one wide circle covers them all together.
    TakeFloor(s, 0, 500, 280, 180);
    FillScene(s, {5, 6, 4, 12});
}

// Underwater Port: an old harbour with piers, cargo and a moored boat; the path goes
// round the basin's quays in a squared spiral.
void DesignLevel14(SceneBuild& s)
{
    // The arcs turn the same way throughout, their angles falling from 0.5 pi, and the second time
    // round lies 80 to 100 inside the first. The straight lines stop 10 to 25 short of the arc
    // ends, so no point is given twice where they meet.
    std::vector<P2> c = {{-292, 345}, {200, 345}};
    AddArc(c, {215, 290}, 55, 55, 0.5f * kPi, 0, 3);
    AddLine(c, {270, 270}, {270, -30}, 3);
    AddArc(c, {215, -45}, 55, 55, 0, -0.5f * kPi, 3);
    AddLine(c, {190, -100}, {-200, -100}, 3);
    AddArc(c, {-215, -45}, 55, 55, -0.5f * kPi, -kPi, 3);
    AddLine(c, {-270, -30}, {-270, 180}, 3);
    AddArc(c, {-215, 190}, 55, 55, kPi, 0.5f * kPi, 3);
    AddLine(c, {-200, 245}, {120, 245}, 3);
    AddArc(c, {135, 190}, 55, 55, 0.5f * kPi, 0, 3);
    AddLine(c, {190, 170}, {190, 70}, 2);
    AddArc(c, {135, 55}, 55, 55, 0, -0.5f * kPi, 3);
    c.push_back({-40, 0});
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L14_Wood.dds", PaintPlanks({Hex(0x6A5A48), Hex(0x3A3026), Hex(0x4E5A3A), 8, 1401}, 256, 256), true);
    WriteLevelModel(s, "Pier", {MakePier(300, 60, 70, 1402)}, "L14_Wood.dds");
    Piece(s, "Pier1", "Pier", "L14_Wood.dds", At(-380, 0, 420, 0.3f), 60, 80, false);
    Piece(s, "Pier2", "Pier", "L14_Wood.dds", At(400, 0, 380, -0.35f), 60, 80, false);
    Piece(s, "Pier3", "Pier", "L14_Wood.dds", At(30, 0, 560, kPi / 2), 60, 80, false);
    WriteLevelModel(s, "MooredBoat", {MakeRowingBoat(180, 66, 28)}, "L14_Wood.dds");
    Piece(s, "MooredBoat", "MooredBoat", "L14_Wood.dds", At(-200, 0, 480, 1.7f), 60, 30, false);
    WriteLevelModel(s, "Crate", {MakeCrate(26)}, "L14_Wood.dds");
    WriteLevelModel(s, "Barrel", {MakeBarrel(11, 30)}, "L14_Wood.dds");
    ScatterKind crate{"Crate", "Crate", "L14_Wood.dds", 18, 26, 0.7f, 1.1f, true};
    ScatterKind barrel{"Barrel", "Barrel", "L14_Wood.dds", 12, 30, 0.8f, 1.1f, true};
    ScatterAround(s, crate, 5, 30, 470, 40, 200);
    ScatterAround(s, barrel, 6, 30, 470, 40, 220);
    // This second group lies round (0, 120), inside the innermost quay; the first group lies at
    // the back among the piers.
    ScatterAround(s, crate, 3, 0, 120, 10, 60);
    ScatterAround(s, barrel, 2, 0, 120, 10, 70);
    FillScene(s, {5, 6, 4, 12});
}

// Treasures: a figure of eight that crosses over itself in the middle, round chests
// spilling gold and gems that glitter.
void DesignLevel15(SceneBuild& s)
{
    std::vector<P2> c;
    // The crossing is at (0, 132), passed at t = 0 and again at t = pi. The range covers 1.7 pi of
    // the full 2 pi, so the loop stays open: it starts near (-268, 57) and ends near (-228, 254).
    AddCurve(c, [](float t) { return P2{282 * std::sin(t), 132 + 128 * std::sin(2 * t)}; }, -0.4f * kPi, 1.3f * kPi, 64);
    s.paths.push_back(SplinePath(c, 8));
    LayGround(s);
    WriteSceneTexture(s.root, "L15_Chest.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        Rgba c;
        // The left half of the image is banded wood and the right half is coins, so one texture
        // serves the whole chest.
        if (u < 0.5f) {
            float plank = std::fmod(v * 8, 1.0f);
            c = MixRgba(Hex(0x4A3424), Hex(0x6E5038), 0.5f + 0.4f * TileNoise(u, v, 8, 3, 1));
            // The distance to the nearer edge of the plank darkens a thin seam on both sides of
            // each joint.
            c = MixRgba(c, Hex(0x2A1E16), 1 - Smoothstep(0.0f, 0.06f, std::fmin(plank, 1 - plank)));
            // With u below 0.5 this gives two metal bands, centred on u = 0.125 and 0.375. They
            // replace the wood colour outright, so no seam shows through them.
            float band = std::fabs(std::fmod(u * 4, 1.0f) - 0.5f);
            if (band < 0.08f) c = MixRgba(Hex(0x5A5048), Hex(0x8A7A60), 0.4f);
        } else {
            // Heaped coins.
            float f1, f2;
            // Being static, the grid is built on the first coin pixel and reused for the rest
            // instead of being made again for each one.
            static const WorleyGrid coins = MakeWorleyGrid(16, 0, 1503);
            WorleyDistances(coins, u * 16, v * 16, &f1, &f2);
            c = MixRgba(Hex(0x8A6A20), Hex(0xE0C060), Smoothstep(0.45f, 0.1f, f1));
            // Where the nearest and second nearest centres are almost equally far away, the pixel
            // lies between two coins and is darkened to part them.
            c = MixRgba(c, Hex(0x5A4010), 1 - Smoothstep(0.0f, 0.08f, f2 - f1));
        }
        // The grain is hashed from the pixel's x and y and scales red, green and blue alike, so it
        // varies the brightness and not the hue.
        float g = 0.95f + 0.1f * HashUnit(x, y, 1, 1504);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }), true);
    WriteLevelModel(s, "Chest", {MakeChest(46)}, "L15_Chest.dds");
    const Pose chests[] = {At(-130, 0, 140, 0.5f), At(130, 0, 140, -0.6f), At(0, 0, 480, 0.1f, 1.6f)};
    for (int i = 0; i < 3; ++i) Piece(s, "Chest" + std::to_string(i + 1), "Chest", "L15_Chest.dds", chests[i], 40, 40);
    WriteSceneTexture(s.root, "L15_Gem.dds", PaintImage(64, 64, [](float u, float v, int, int) {
        return MixRgba(Hex(0x3A7A9A), Hex(0x9AD0E0), 0.5f + 0.5f * std::sin((u + v) * 9));
    }), false);
    WriteLevelModel(s, "Gem", {MakeGem(7, 8)}, "L15_Gem.dds");
    int gems = 0;
    for (const Pose& chest : chests)
        for (int k = 0; k < 4; ++k) {
            float a = 2 * kPi * HashUnit(gems, 1, 0, 1505), r = 34 + 30 * HashUnit(gems, 2, 0, 1505);
            float x = chest.position.x + r * std::cos(a), z = chest.position.z + r * std::sin(a);
            if (!FloorIsFree(s, x, z, 8, 12)) continue;
            ++gems;
            PutObject(s, "Gem" + std::to_string(gems), "Gem", "L15_Gem.dds", At(x, 0, z, a, 0.8f + 0.5f * HashUnit(gems, 3, 0, 1505)),
                      false);
            TakeFloor(s, x, z, 8, 12);
        }
    // The glints are set by hand, one close to each chest, with the third higher because its chest
    // is scaled by 1.6. They do not follow when a chest is moved.
    PutFlare(s, "Glint1", -120, 50, 130);
    PutFlare(s, "Glint2", 140, 48, 150);
    PutFlare(s, "Glint3", 10, 70, 470);
    FillScene(s, {6, 8, 4, 14});
}

// Under the Sand: the path dives under three dunes, past the half-buried bones of a
// whale and jars of a lost cargo.
void DesignLevel16(SceneBuild& s)
{
    s.paths.push_back(SplinePath({{292, 330},
                                  {100, 345},
                                  {-100, 330},
                                  {-240, 285},
                                  {-262, 190},
                                  {-170, 130},
                                  {0, 150},
                                  {170, 130},
                                  {262, 60},
                                  {230, -40},
                                  {90, -82},
                                  {-80, -78},
                                  {-215, -48},
                                  {-270, 20}},
                                 8));
    // Three dunes the balls pass under.
    const float under[] = {0.2f, 0.47f, 0.73f};
    // The sinks are added before LayGround, as the path is; the 0 names the path they belong to,
    // the only one in this level.
    for (float at : under) s.sinks.push_back({0, at});
    LayGround(s);
    std::vector<float> along = PathArcLengths(s.paths[0]);
    Mesh dune = MakeRockArch(70, 40, 70, 1601, true);
    ProjectUV(dune, 200);
    WriteLevelModel(s, "Dune", {dune}, "E2_Sand.dds");
    for (int i = 0; i < 3; ++i) {
        size_t k = 0;
        while (k + 1 < along.size() && along[k] < under[i] * along.back()) ++k;
        // The next point gives the direction of travel. The index is held to the last point so
        // that it cannot run past the end.
        const V3 p = s.paths[0].points[k], q = s.paths[0].points[std::min(k + 1, along.size() - 1)];
        float heading = std::atan2(q.x - p.x, q.z - p.z);
        // The dune's middle over the path's lowest point.
        Piece(s, "Dune" + std::to_string(i + 1), "Dune", "E2_Sand.dds",
              At(p.x + std::sin(heading) * 35, 0, p.z + std::cos(heading) * 35, heading), 10, 10);
    }
    WriteSceneTexture(s.root, "L16_Bone.dds", PaintStone({Hex(0xC8BCA4), Hex(0x9A8C74), Hex(0xB0A48C), 0, 0.3f, 0.4f, 1602}, 128), true);
    WriteLevelModel(s, "Whale", {MakeSkeleton(380, 9, 1603)}, "L16_Bone.dds");
    // The y of -14 sets the skeleton below the floor level at which the other pieces stand, so
    // that it looks half buried.
    Piece(s, "Whale", "Whale", "L16_Bone.dds", At(0, -14, 520, 1.35f), 190, 70);
    WriteSceneTexture(s.root, "L16_Clay.dds", PaintStone({Hex(0xA06A48), Hex(0x6A4430), Hex(0xB8A488), 0.3f, 0.2f, 0.5f, 1604}, 128), true);
    WriteLevelModel(s, "Amphora",
                    {MakeVessel({{0, 46}, {5, 46}, {5, 46}, {4, 40}, {10, 32}, {12, 20}, {9, 8}, {3, 0}, {0, -1}}, true)},
                    "L16_Clay.dds");
    ScatterKind jar{"Amphora", "Amphora", "L16_Clay.dds", 22, 14, 0.8f, 1.2f, true};
    Scatter(s, jar, 8, -330, -200, 330, 420);
    FillScene(s, {6, 8, 4, 12});
}

// Two Routes: two paths at once, one across the back of the field and one across the
// front, each in three runs.
void DesignLevel17(SceneBuild& s)
{
    // The first route keeps to the back half of the field, the second to the front half,
    // each in three runs; their crushers wait at opposite sides.
    std::vector<P2> back = {{-292, 355}};
    // The rows are 80 apart, twice the radius of the turns. The last back row at 195 and the first
    // front row at 108 leave 87 between the two routes, so shifting either set of rows eats into
    // that gap.
    const float rows[] = {355, 275, 195};
    for (int lane = 0; lane < 3; ++lane) {
        bool right = lane % 2 == 0;
        // Only the far end of each run is pushed; its near end comes from the turn before it, or
        // from the starting point for the first run.
        back.push_back({right ? 250.0f : -250.0f, rows[lane]});
        if (lane < 2) AddArc(back, {right ? 250.0f : -250.0f, rows[lane] - 40}, 40, 40, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 6);
    }
    std::vector<P2> front = {{292, 108}};
    const float rows2[] = {108, 28, -52};
    for (int lane = 0; lane < 3; ++lane) {
        // The front route enters from the right, so its first run goes left and its turns mirror
        // those of the back route. With three runs each, the back route ends at x = 250 and the
        // front one at x = -215.
        bool left = lane % 2 == 0;
        front.push_back({left ? -215.0f : 215.0f, rows2[lane]});
        if (lane < 2) AddArc(front, {left ? -215.0f : 215.0f, rows2[lane] - 40}, 40, 40, 0.5f * kPi, left ? 1.5f * kPi : -0.5f * kPi, 6);
    }
    s.paths.push_back(SplinePath(back, 8));
    s.paths.push_back(SplinePath(front, 8));
    LayGround(s);
    FillScene(s, {8, 10, 6, 16});
}

}  // namespace

// A number outside 11 to 17 gives an empty result, so the caller has to test it before calling the
// design. A new level needs a case here, since the design functions are private to this file.
LevelDesign FindChapter2Design(int number)
{
    switch (number) {
    case 11: return DesignLevel11;
    case 12: return DesignLevel12;
    case 13: return DesignLevel13;
    case 14: return DesignLevel14;
    case 15: return DesignLevel15;
    case 16: return DesignLevel16;
    case 17: return DesignLevel17;
    default: return nullptr;
    }
}
