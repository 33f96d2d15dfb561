/*
 * Builds the scenery of one chapter on first request: it paints textures, shapes models, writes
 * both under the install folder and returns a ChapterLook that names what can be placed and how
 * big it is. BuildChapterLook sets up a Writer and picks a chapter function, which fills a
 * Palette, hands it to WriteCommon for the shared pieces, then adds to the look or replaces parts
 * of it. The Writer carries the look, the paths and a success flag through these calls. Finished
 * looks stay in a map behind a mutex, the state that threads share.
 */
#include "content/level_looks.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "lib/noise.h"
#include "lib/scenery.h"
#include "lib/scenery_life.h"
#include "lib/scenery_textures.h"
#include "lib/scenery_works.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

// Turns the place of x between a and b into 0 to 1, clamped, and eases it so the slope is zero at
// both ends and blends show no crease. With edges 330 and 520, x = 425 gives t = 0.5 and the
// result 0.5. The edges may also be given in falling order, as (0.2, 0, v): then v = 0 gives 1 and
// v = 0.2 or more gives 0.
float Smoothstep(float a, float b, float x)
{
    float t = std::fmin(std::fmax((x - a) / (b - a), 0.0f), 1.0f);
    return t * t * (3 - 2 * t);
}

// Noise over the floor plan in world units.
float FloorNoise(float x, float z, float scale, uint32_t seed, int octaves = 3)
{
    // A larger scale gives broader swells, since the position is divided by it. The seed only
    // shifts the sample point: 111 moves it by 10, 22 * 0.7 = 15.4 and 7. The remainders keep the
    // shifts small, so float precision is left for the position itself.
    return PeriodicFbm(x / scale + float(seed % 101), z / scale + float(seed % 89) * 0.7f, float(seed % 13), 0, 0, 0,
                       octaves, 0.5f);
}

// Collects the output of one chapter. Callers pass bare texture names to Texture and Model, which
// add the prefix, but entries of the look need the full name and so go through T: "Sand.dds"
// becomes "E2_Sand.dds" in chapter 2. Model names get no prefix, as each chapter has a model
// folder of its own.
struct Writer {
    std::string root, folder, prefix;
    // Not owned: BuildChapterLook keeps the look alive while the chapter function runs.
    ChapterLook* look;
    // Turns false at the first failed write and stays false. The &= still makes each later call,
    // so one failure doesn't stop the rest from being written; BuildChapterLook checks the flag
    // once at the end.
    bool ok = true;
    void Texture(const std::string& name, const Image& image, bool compress = true)
    {
        ok &= WriteSceneTexture(root, prefix + name, image, compress);
    }
    // The list holds the frames of the animation: a still model passes one mesh in braces, a
    // moving one the result of a Make...Frames call. The address of the look's triangles goes
    // along with each write.
    void Model(const std::string& name, const std::vector<Mesh>& frames, const std::string& texture,
               int32_t type = 0)
    {
        ok &= WriteModelFile(folder, name, frames, prefix + texture, type, &look->triangles);
    }
    std::string T(const std::string& name) const { return prefix + name; }
};

// What every chapter has: backdrop and haze geometry, stones and the cover, from its
// palette.
struct Palette {
    SandLook sand;
    TrackLook track;
    StoneLook stone;
    BackdropLook backdrop;
    Rgba haze;
};

// Writes the pieces that the six chapters share and enters them in the look. It has to run before
// the chapter's own additions: it sets the arch as cover, which chapters 4 and 5 then overwrite,
// and it appends the crag to masses, a list that chapters 2 and 3 assign anew. The skyline gives a
// height for each u across the backdrop, and must give the same height each time for the same u.
void WriteCommon(Writer& w, const Palette& p, const std::function<float(float)>& skyline)
{
    w.Texture("Sand.dds", PaintSand(p.sand, 1024));
    w.Texture("Track.dds", PaintTrack(p.track, 256, 512));
    w.Texture("Stone.dds", PaintStone(p.stone, 256));
    w.Texture("Backdrop.dds", PaintBackdrop(p.backdrop, 1024, 512, skyline));
    w.Texture("Haze.dds", PaintHaze(p.haze, 0.62f, 128), false);
    w.Model("Backdrop", {MakeBackdrop(940, 560, 1.45f, 24)}, "Backdrop.dds");
    w.Model("HazeVeil", {MakeHazeVeil(0, kLevelHalfWidth, 360, 4)}, "Haze.dds", kBlendedModel);
    ChapterLook& look = *w.look;
    look.floorTexture = w.T("Sand.dds");
    look.trackTexture = w.T("Track.dds");
    look.backdropTexture = w.T("Backdrop.dds");
    look.hazeTexture = w.T("Haze.dds");
    look.stoneTexture = w.T("Stone.dds");
    look.haze = p.haze;
    // Stones of four shapes (a boulder, a tall one, a slab, a pebble) and a pile of them.
    struct StoneShape {
        const char* name;
        float radius, height, rough;
        int slices, stacks;
    } shapes[] = {{"Stone1", 24, 18, 0.22f, 10, 6}, {"Stone2", 16, 30, 0.25f, 9, 6},
                  {"Stone3", 30, 10, 0.18f, 10, 5}, {"Stone4", 9, 7, 0.25f, 7, 4}};
    for (int i = 0; i < 4; ++i) {
        const StoneShape& s = shapes[i];
        // The seed mixes chapter and shape, so the same shape comes out different in each chapter.
        // With a step of 31 and four shapes the seeds don't meet: chapter 1 uses 31 to 34, chapter
        // 2 uses 62 to 65.
        w.Model(s.name, {MakeRock(s.radius, s.height, s.rough, uint32_t(w.look->chapter * 31 + i), s.slices, s.stacks)},
                "Stone.dds");
        // The radius is entered a tenth larger than the one the rock was built with, 26.4 for the
        // first stone's 24, while the height is entered unchanged.
        look.stones.push_back({s.name, s.name, w.T("Stone.dds"), s.radius * 1.1f, s.height, 0.7f, 1.3f, true});
    }
    // A crag: a great rough stone that closes the view at the back and the sides.
    {
        Mesh crag = MakeRock(110, 95, 0.32f, uint32_t(w.look->chapter * 71), 13, 8);
        w.Model("Crag", {crag}, "Stone.dds");
        look.masses.push_back({"Crag", "Crag", w.T("Stone.dds"), 115, 95, 0.8f, 1.3f, false});
    }
    {
        Mesh pile;
        const uint32_t seed = uint32_t(w.look->chapter * 57);
        // One mesh of four rocks: the largest stays at the origin and three smaller ones stand
        // around it, each with its own seed and turn so that they don't look like copies. As a
        // single model the pile is placed and listed like one stone.
        AppendMesh(pile, MakeRock(34, 30, 0.24f, seed, 11, 7));
        AppendMesh(pile, MakeRock(20, 22, 0.25f, seed + 1, 9, 6), PartTransform{{1, 1, 1}, {0, 1, 0}, 0.7f, {36, 0, -14}});
        AppendMesh(pile, MakeRock(16, 12, 0.2f, seed + 2, 8, 5), PartTransform{{1, 1, 1}, {0, 1, 0}, 1.9f, {-30, 0, -22}});
        AppendMesh(pile, MakeRock(11, 8, 0.25f, seed + 3, 7, 4), PartTransform{{1, 1, 1}, {0, 1, 0}, 0.3f, {10, 0, -40}});
        w.Model("StonePile", {pile}, "Stone.dds");
        look.stones.push_back({"StonePile", "StonePile", w.T("Stone.dds"), 55, 30, 0.8f, 1.25f, true});
    }
    Mesh arch = MakeRockArch(60, 54, 67, uint32_t(w.look->chapter));
    ProjectUV(arch, 90);
    w.Model("Arch", {arch}, "Stone.dds");
    // The plinth a crusher stands on: a low drum of stone with a chamfered top.
    {
        const float h = kPlinthHeight;
        // The profile runs from the axis outwards and down, as pairs of radius and height. The
        // corners at 50 and 55 are listed twice, which splits the flat top, the chamfer and the
        // side into separate runs. The foot ends at -3, below the ground level of 0, so a slightly
        // uneven floor shows no gap. The side only slopes down while h is above 6, because h - 4
        // must stay over 2.
        Mesh plinth = MakeLathe({{0, h}, {50, h}, {50, h}, {55, h - 4}, {55, h - 4}, {60, 2}, {64, -3}}, 16);
        ProjectUV(plinth, 60);
        w.Model("CrusherPlinth", {plinth}, "Stone.dds");
    }
    // The default cover. A chapter with a cover of its own sets these two fields again after this
    // call, and the arch model is written all the same.
    look.coverModel = "Arch";
    look.coverTexture = w.T("Stone.dds");
}

// Chapter 1: a sunlit sandy shallow with weathered boats, kelp and sea grass.
void BuildChapter1(Writer& w)
{
    Palette p;
    p.sand = {Hex(0xB9A47E), Hex(0x998561), Hex(0xCBBA94), 1, 11};
    p.track = {Hex(0xAC9872), Hex(0xA48F69), Hex(0x8A8070), Hex(0x7A6850), 1, 12};
    p.stone = {Hex(0x8A8276), Hex(0x575047), Hex(0xB3A27E), 0.55f, 0.6f, 0.6f, 13, Hex(0x5E6B3C), 0.35f, 0.6f};
    p.backdrop = {Hex(0x52B2CA), Hex(0x2C8099), Hex(0x24697F), Hex(0x1B5D74), 0.72f, 6, 14};
    p.haze = Hex(0x2D819C);
    WriteCommon(w, p, [](float u) {
        // Far dunes with rocky outcrops rising out of them.
        float dunes = 0.1f + 0.05f * std::sin(u * 9.0f) + 0.03f * PeriodicNoise(u * 16, 0.5f, 0, 16, 0, 0);
        // The max with 0 is needed, because a negative number raised to 1.6 is not a number. Noise
        // of -0.1 or less gives no outcrop; noise of 0.4 gives 0.5 to the power 1.6, about 0.33,
        // times 0.45, so about 0.15 on top of the dunes.
        float outcrop = std::pow(std::max(0.0f, PeriodicNoise(u * 7, 2.5f, 0, 8, 0, 0) + 0.1f), 1.6f) * 0.45f;
        return dunes + outcrop;
    });
    ChapterLook& look = *w.look;
    // Sand banks heaped against the rocks.
    w.Model("SandBank", {MakeRock(150, 45, 0.12f, 111, 13, 7)}, "Sand.dds");
    // The bank wears the floor's own sand texture, so it blends into the ground it stands on.
    look.masses.push_back({"SandBank", "SandBank", w.T("Sand.dds"), 150, 45, 0.8f, 1.3f, false});
    // The lambda captures nothing, so it can be called long after this function has returned. The
    // seed comes from the caller and is offset for each layer of noise, which keeps the layers
    // from rising and falling together.
    look.floorShape = [](float x, float z, uint32_t seed) {
        // Low swells where the game is played, dunes and hills rising beyond it.
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        // The factor open is 0 in the playing area and 1 well outside it, by whichever of the side
        // or the far distance is greater. At x = 425, z = 0 it is 0.5, so the broad swell is
        // scaled by 6 instead of 3. The finer layer keeps its strength of 2 everywhere.
        float dunes = (3 + 6 * open) * FloorNoise(x, z, 170, seed) + 2 * FloorNoise(x, z, 60, seed + 5, 2);
        float hills = Smoothstep(420, 900, z) * (30 + 40 * FloorNoise(x, z, 260, seed + 9, 2));
        return dunes + hills;
    };

    w.Texture("Kelp.dds", PaintLeaf({Hex(0x4A4A26), Hex(0x7C8A42), Hex(0x3A3C1E), 21}, 64, 256));
    w.Texture("Tuft.dds", PaintTuft({Hex(0x50622E), Hex(0xA4B266), 16, 0.35f, 22}, 128, 128));
    w.Model("Kelp1", MakeKelpFrames(4, 150, 14, 48, 23), "Kelp.dds");
    w.Model("Kelp2", MakeKelpFrames(3, 95, 12, 48, 24), "Kelp.dds");
    w.Model("Tuft1", {MakeCrossedCards(3, 16, 26, 0.2f, 25)}, "Tuft.dds", kBlendedModel);
    // An entry names the object first and the model second, and the two may differ. Kelp objects
    // begin with "E2Long" in chapters 1, 3, 4 and 5 alike, so the digit there is not the chapter.
    // Don't rename them to match the folder: the game can treat an object by its name, as with the
    // long grass of chapter 2.
    look.plants.push_back({"E2LongKelpA", "Kelp1", w.T("Kelp.dds"), 12, 150, 0.8f, 1.15f, true});
    look.plants.push_back({"E2LongKelpB", "Kelp2", w.T("Kelp.dds"), 10, 95, 0.8f, 1.2f, true});
    look.small.push_back({"Tuft", "Tuft1", w.T("Tuft.dds"), 14, 26, 0.7f, 1.3f, false});

    w.Texture("Starfish.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        float d = std::hypot(u - 0.5f, v - 0.5f);
        // A grid of dots: the product of the sines peaks at regular spots, and the sixth power
        // below shrinks the peaks to small points. A halfway value of 0.5 falls to about 0.016, so
        // the skin between the dots keeps its base colour.
        float bumps = 0.5f + 0.5f * std::sin(u * 70) * std::sin(v * 70);
        Rgba c = MixRgba(Hex(0xC0663A), Hex(0xD98A55), 1 - d * 1.6f);
        c = MixRgba(c, Hex(0xE8B07A), 0.35f * std::pow(bumps, 6.0f));
        float g = HashUnit(x, y, 0, 7);
        return Rgba{c.r * (0.95f + 0.1f * g), c.g * (0.95f + 0.1f * g), c.b * (0.95f + 0.1f * g), 1};
    }));
    w.Model("Starfish", MakeStarfishFrames(13, 40, 26), "Starfish.dds");
    look.small.push_back({"E2StarSand", "Starfish", w.T("Starfish.dds"), 13, 4, 0.8f, 1.2f, true});
    w.Texture("Shell.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        // Ribs and growth bands both start from the hinge at (0.5, 0.95): the angle round that
        // point gives ribs that fan out, the distance from it gives bands across them.
        float rib = 0.5f + 0.5f * std::cos(std::atan2(u - 0.5f, 0.95f - v) * 28);
        float band = 0.5f + 0.5f * std::sin(std::hypot(u - 0.5f, v - 0.95f) * 40);
        Rgba c = MixRgba(Hex(0xB89A8A), Hex(0xE2CDB8), 0.4f + 0.4f * rib);
        c = MixRgba(c, Hex(0xA0706A), 0.25f * band);
        float g = 0.95f + 0.1f * HashUnit(x, y, 1, 8);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }));
    w.Model("Scallop", {MakeScallop(9)}, "Shell.dds");
    look.small.push_back({"Scallop", "Scallop", w.T("Shell.dds"), 9, 4, 0.8f, 1.4f, true});
    w.Texture("Planks.dds", PaintPlanks({Hex(0x6E5A46), Hex(0x3E3024), Hex(0x46532E), 6, 33}, 256, 256));
    // The barrel and the crate are written to the folder but get no entry in the look's lists, so
    // the look alone doesn't lead to them.
    w.Model("Barrel", {MakeBarrel(11, 30)}, "Planks.dds");
    w.Model("Crate", {MakeCrate(26)}, "Planks.dds");
}

// Chapter 2: a coral reef in clear blue water, pink coral sand, fans and long grass.
void BuildChapter2(Writer& w)
{
    Palette p;
    p.sand = {Hex(0xB8A08E), Hex(0x8E786A), Hex(0xCAB6A4), 0.8f, 201};
    p.track = {Hex(0xA8927F), Hex(0xA08A78), Hex(0x8E7A84), Hex(0x6E5C58), 1, 202};
    p.stone = {Hex(0xA2968E), Hex(0x675B58), Hex(0xBDAE9E), 0.45f, 0.3f, 0.9f, 203, Hex(0x8C5C68), 0.4f, 0};
    p.backdrop = {Hex(0x56C0D8), Hex(0x2A92B0), Hex(0x217A96), Hex(0x1C6C88), 0.72f, 7, 204};
    p.haze = Hex(0x2C8EAC);
    WriteCommon(w, p, [](float u) {
        // Coral heads and fans on the far reef.
        float heads = 0.12f + 0.06f * std::fabs(std::sin(u * 23)) + 0.04f * PeriodicNoise(u * 20, 1.5f, 0, 32, 0, 0);
        float fans = std::pow(std::max(0.0f, PeriodicNoise(u * 12, 4.5f, 0, 16, 0, 0)), 1.5f) * 0.35f;
        return heads + fans;
    });
    ChapterLook& look = *w.look;
    look.floorShape = [](float x, float z, uint32_t seed) {
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        float mounds = (3 + 8 * open) * FloorNoise(x, z, 130, seed) + 2 * FloorNoise(x, z, 45, seed + 3, 2);
        // The absolute value folds the noise, so the far reef never drops below its base of 25
        // times the fade and gets creases where the noise crosses zero. At z = 650 the fade is 0.5
        // and the reef adds at least 12.5.
        float reef = Smoothstep(420, 880, z) * (25 + 45 * std::fabs(FloorNoise(x, z, 200, seed + 7, 2)));
        return mounds + reef;
    };
    // Paints one coral skin from a base and a tip colour. The inner lambda copies the colours and
    // the seed, while the outer one refers to w and so must not outlive this function.
    auto coral = [&](const char* name, uint32_t base, uint32_t tip, uint32_t seed) {
        w.Texture(name, PaintImage(64, 128, [=](float u, float v, int x, int y) {
            float pores = Smoothstep(0.3f, 0.8f, TileNoise(u, v, 16, 2, float(seed % 17)));
            // The tip lies at v = 0: the share of the tip colour is 0.8 there and falls to 0.2 at
            // v = 1, faster near the tip because of the square. In a full pore the next step
            // blends halfway to a darker shade, which leaves red at 0.8 of its strength.
            Rgba c = MixRgba(Hex(base), Hex(tip), std::pow(1 - v, 2.0f) * 0.6f + 0.2f);
            c = MixRgba(c, {c.r * 0.6f, c.g * 0.55f, c.b * 0.6f, 1}, pores * 0.5f);
            float g = 0.94f + 0.12f * HashUnit(x, y, 5, seed);
            return Rgba{c.r * g, c.g * g, c.b * g, 1};
        }));
    };
    coral("CoralRed.dds", 0x8E4A48, 0xC98A78, 211);
    coral("CoralPurple.dds", 0x6A4A74, 0xA884A6, 212);
    coral("CoralOrange.dds", 0x9A6438, 0xD0A06A, 213);
    coral("Sponge.dds", 0x8A7A3C, 0xB8A864, 214);
    w.Model("CoralBranch1", {MakeBranchCoral(80, 221)}, "CoralRed.dds");
    w.Model("CoralBranch2", {MakeBranchCoral(65, 222)}, "CoralPurple.dds");
    w.Model("CoralBranch3", {MakeBranchCoral(95, 223)}, "CoralOrange.dds");
    w.Model("CoralTable", {MakeTableCoral(70, 40, 230)}, "CoralOrange.dds");
    w.Texture("Brain.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        float n = TileNoise(u, v, 4, 3, 3);
        // The sine of the noise draws winding grooves along its contour lines: the value reaches 0
        // each time the noise changes by pi / 14, about 0.22. The low-frequency noise makes these
        // lines wander like folds instead of forming stripes.
        float groove = std::fabs(std::sin(n * 14));
        Rgba c = MixRgba(Hex(0x6E6A4C), Hex(0xA8A078), Smoothstep(0.1f, 0.7f, groove));
        float g = 0.95f + 0.1f * HashUnit(x, y, 6, 9);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }));
    w.Model("BrainCoral", {MakeBrainCoral(30, 224)}, "Brain.dds");
    w.Model("CoralHead", {MakeBrainCoral(95, 231)}, "Brain.dds");
    // This assignment, unlike the push_back of chapter 1, drops the crag that WriteCommon listed,
    // so no crags stand in the reef. The table coral serves twice: here under another object name
    // with the larger range 1.6 to 2.2, and among the plants with 0.7 to 1.2.
    look.masses = {{"CoralHead", "CoralHead", w.T("Brain.dds"), 95, 70, 0.8f, 1.3f, false},
                   {"CoralMound", "CoralTable", w.T("CoralOrange.dds"), 70, 40, 1.6f, 2.2f, false}};
    w.Model("Sponges", {MakeTubeSponges(48, 5, 225)}, "Sponge.dds");
    w.Texture("Fan.dds", PaintImage(128, 128, [](float u, float v, int, int) {
        // A lattice of branches spreading up from the foot.
        float x = (u - 0.5f) * 2, y = 1 - v;
        float r = std::hypot(x, y * 1.1f), a = std::atan2(x, y);
        // Is 1 in the body of the fan, fades to 0 at the rim, and is 0 or less in the lowest
        // strip, y below 0.05. The clamp below turns that strip clear, so just the stalk, which is
        // taken by a separate max, reaches the ground.
        float inside = 1 - Smoothstep(0.85f, 1.0f, r) - (y < 0.05f ? 1 : 0);
        float ribs = Smoothstep(0.75f, 0.95f, std::fabs(std::sin(a * 11)));
        float rings = Smoothstep(0.8f, 0.97f, std::fabs(std::sin(r * 22)));
        float stalk = (std::fabs(x) < 0.04f && y < 0.5f) ? 1.0f : 0.0f;
        // Strands come out solid, since 1 + 0.25 is clamped to 1, and the gaps between them keep
        // an alpha of 0.25, so the fan reads as a thin web and not as loose wires.
        float a8 = std::max(stalk, std::clamp(std::max(ribs, rings) * inside + 0.25f * inside, 0.0f, 1.0f));
        Rgba c = MixRgba(Hex(0x6E3E62), Hex(0xA0628A), r);
        c.a = a8;
        return c;
    }), false);
    w.Model("SeaFan", {MakeSeaFan(90, 92)}, "Fan.dds", kBlendedModel);
    w.Texture("Grass.dds", PaintTuft({Hex(0x3E6A3E), Hex(0x8AB070), 18, 0.25f, 226}, 128, 256));
    // Long grass: its name gives it full light, its object names sway it at 15 frames.
    w.Model("E2LongGras1", MakeSwayingGrassFrames(26, 70, 3, 30, 227), "Grass.dds", kBlendedModel);
    w.Texture("Anemone.dds", PaintImage(64, 64, [](float u, float v, int, int) {
        // The edges are in falling order on purpose: the pale colour is full at v = 0 and gone at
        // 0.2. The next blend browns the other end from 0.6 to 0.9.
        Rgba c = MixRgba(Hex(0x8A5A78), Hex(0xD8B8C8), Smoothstep(0.2f, 0.0f, v));
        c = MixRgba(c, Hex(0x5A4A40), Smoothstep(0.6f, 0.9f, v));
        (void)u;
        return c;
    }), false);
    w.Model("Anemone", MakeAnemoneFrames(16, 40, 228), "Anemone.dds");
    look.plants = {{"E2LongGrass", "E2LongGras1", w.T("Grass.dds"), 14, 70, 0.8f, 1.3f, false},
                   {"Fan", "SeaFan", w.T("Fan.dds"), 34, 92, 0.7f, 1.2f, false},
                   {"CoralB", "CoralBranch1", w.T("CoralRed.dds"), 36, 80, 0.8f, 1.3f, true},
                   {"CoralC", "CoralBranch2", w.T("CoralPurple.dds"), 30, 65, 0.8f, 1.3f, true},
                   {"CoralT", "CoralTable", w.T("CoralOrange.dds"), 70, 40, 0.7f, 1.2f, true}};
    look.small = {{"Brain", "BrainCoral", w.T("Brain.dds"), 26, 20, 0.6f, 1.1f, true},
                  {"Anemone", "Anemone", w.T("Anemone.dds"), 16, 30, 0.8f, 1.2f, true},
                  {"Sponges", "Sponges", w.T("Sponge.dds"), 16, 48, 0.6f, 1.0f, true}};
    w.Texture("Starfish.dds", PaintImage(128, 128, [](float u, float v, int x, int y) {
        float d = std::hypot(u - 0.5f, v - 0.5f);
        float bumps = 0.5f + 0.5f * std::sin(u * 70) * std::sin(v * 70);
        Rgba c = MixRgba(Hex(0x7A4E8A), Hex(0xA878B0), 1 - d * 1.6f);
        c = MixRgba(c, Hex(0xD8C0E0), 0.35f * std::pow(bumps, 6.0f));
        float g = HashUnit(x, y, 0, 7);
        return Rgba{c.r * (0.95f + 0.1f * g), c.g * (0.95f + 0.1f * g), c.b * (0.95f + 0.1f * g), 1};
    }));
    w.Model("Starfish", MakeStarfishFrames(12, 40, 229), "Starfish.dds");
    look.small.push_back({"E2StarReef", "Starfish", w.T("Starfish.dds"), 12, 4, 0.8f, 1.2f, true});
}

// Chapter 3: the ruins of an old city in pale, green-tinged water: limestone, marble and
// the shells of great snails.
void BuildChapter3(Writer& w)
{
    Palette p;
    p.sand = {Hex(0xBDB49E), Hex(0x948A74), Hex(0xCCC4B0), 0.7f, 301};
    p.track = {Hex(0xAEA48E), Hex(0xA69C86), Hex(0xB4ADA2), Hex(0x7A7264), 0.9f, 302};
    p.stone = {Hex(0xB8B0A0), Hex(0x7E766A), Hex(0xA8A48A), 0.4f, 0.35f, 0.5f, 303, Hex(0x6E7A50), 0.3f, 0.3f};
    p.backdrop = {Hex(0x58B4BC), Hex(0x2E8C96), Hex(0x257882), Hex(0x1F6A74), 0.72f, 6, 304};
    p.haze = Hex(0x2E8A96);
    WriteCommon(w, p, [](float u) {
        // Far ruins: broken columns and the roof of a temple over the dunes.
        float h = 0.08f + 0.04f * std::sin(u * 7) + 0.02f * PeriodicNoise(u * 20, 3.5f, 0, 32, 0, 0);
        for (int i = 0; i < 14; ++i) {
            // Each column gets a slot of 1/14 and stands between 0.2 and 0.8 of it. Neighbours are
            // thus at least 0.4 / 14, about 0.029, apart, more than the column width of 0.012, and
            // never merge. The hash depends on i alone, so each sample of u sees the same columns.
            float at = (float(i) + 0.2f + 0.6f * HashUnit(i, 0, 0, 305)) / 14;
            if (std::fabs(u - at) < 0.006f) h = std::max(h, 0.18f + 0.18f * HashUnit(i, 1, 0, 305));
        }
        // The gable peaks at 0.36 over u = 0.62 and falls to 0.28 at a distance of 0.025. From
        // there to 0.06 the max below holds 0.28, which gives the flat shoulders of the temple.
        float roof = 0.36f - 3.2f * std::fabs(u - 0.62f);
        if (std::fabs(u - 0.62f) < 0.06f) h = std::max(h, std::max(roof, 0.28f));
        return h;
    });
    ChapterLook& look = *w.look;
    look.floorShape = [](float x, float z, uint32_t seed) {
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        float dunes = (2 + 6 * open) * FloorNoise(x, z, 200, seed) + 1.5f * FloorNoise(x, z, 55, seed + 5, 2);
        float hills = Smoothstep(420, 900, z) * (20 + 30 * FloorNoise(x, z, 300, seed + 9, 2));
        return dunes + hills;
    };
    w.Texture("Marble.dds", PaintStone({Hex(0xC8C2B6), Hex(0x9A9286), Hex(0xA8A890), 0, 0.25f, 0.35f, 306, Hex(0x7A8A60), 0.25f, 0}, 256));
    w.Model("Column", {MakeColumn(14, 150, false, 307)}, "Marble.dds");
    w.Model("ColumnBroken", {MakeColumn(14, 60, true, 308)}, "Marble.dds");
    w.Model("ColumnStump", {MakeColumn(14, 28, true, 309)}, "Marble.dds");
    w.Model("Drum", {MakeColumnDrum(13, 40, 310)}, "Marble.dds");
    w.Model("Block", {MakeBlock({26, 12, 16}, 60, 311)}, "Marble.dds");
    w.Model("RuinWall", {MakeBlock({95, 70, 14}, 60, 319)}, "Marble.dds");
    // Replaces the list from WriteCommon, so the crag has to be named again, here with an upper
    // bound of 1.2. The wall's height of 140 is twice the 70 given to MakeBlock, just as the small
    // block's 24 is twice its 12; change the two together.
    look.masses = {{"RuinWall", "RuinWall", w.T("Marble.dds"), 95, 140, 0.8f, 1.2f, false},
                   {"Crag", "Crag", w.T("Stone.dds"), 115, 95, 0.8f, 1.2f, false}};
    w.Texture("Algae.dds", PaintTuft({Hex(0x4A6236), Hex(0x8AA064), 14, 0.3f, 312}, 128, 128));
    w.Model("Algae", {MakeCrossedCards(3, 14, 22, 0.25f, 313)}, "Algae.dds", kBlendedModel);
    w.Texture("Kelp.dds", PaintLeaf({Hex(0x3E4E2A), Hex(0x748A46), Hex(0x303E20), 314}, 64, 256));
    w.Model("Kelp1", MakeKelpFrames(4, 130, 12, 48, 315), "Kelp.dds");
    look.plants = {{"E2LongKelp", "Kelp1", w.T("Kelp.dds"), 12, 130, 0.8f, 1.15f, true},
                   {"Broken", "ColumnBroken", w.T("Marble.dds"), 20, 60, 0.8f, 1.1f, true}};
    look.small = {{"Algae", "Algae", w.T("Algae.dds"), 12, 22, 0.7f, 1.3f, false},
                  {"Drum", "Drum", w.T("Marble.dds"), 24, 26, 0.8f, 1.1f, true},
                  {"Block", "Block", w.T("Marble.dds"), 30, 24, 0.7f, 1.1f, true},
                  {"Stump", "ColumnStump", w.T("Marble.dds"), 20, 28, 0.9f, 1.1f, true}};
    w.Texture("Snail.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        Rgba c;
        // The picture is shared: the quarter with u and v below 0.5 holds the coil of the shell,
        // the rest the mottled skin of the body. Models that use it must keep their shell
        // coordinates inside that quarter.
        if (u < 0.5f && v < 0.5f) {
            // A coil: the angle round the middle plus a turn per band outwards.
            float x = u * 4 - 1, y = v * 4 - 1;
            float r = std::hypot(x, y), a = std::atan2(y, x) / (2 * kPi);
            // The logarithm makes each band about 1.6 times as far out as the one before. The 0.05
            // keeps it finite at the middle, and the 10 keeps the sum positive, at least about
            // 2.9, so fmod returns 0 to 1. Where the angle jumps from 0.5 to -0.5 the sum changes
            // by exactly 1, which fmod hides, so no seam shows.
            float coil = std::fmod(std::log(r + 0.05f) * 2.2f - a + 10, 1.0f);
            c = MixRgba(Hex(0x7A5A38), Hex(0xB8945E), Smoothstep(0.0f, 0.5f, coil) * (1 - Smoothstep(0.85f, 1.0f, coil)));
            // Darkens both ends of the band, just above 0 and just below 1, which meet as one line
            // along the spiral.
            c = MixRgba(c, Hex(0x3E2E20), 1 - Smoothstep(0.0f, 0.08f, std::fmin(coil, 1 - coil)));
        } else {
            c = MixRgba(Hex(0x6A6A58), Hex(0x9A9478), 0.5f + 0.4f * TileNoise(u, v, 8, 3, 3));
        }
        float g = 0.95f + 0.1f * HashUnit(x, y, 4, 316);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }));
    w.Model("Snail", MakeSnailFrames(60, 40, 317), "Snail.dds");
    Mesh shell = MakeSpiralShell(40, 2.2f, 318);
    // Halves the coordinates so that the range 0 to 1 of the lone shell falls on the coil quarter
    // of the snail picture. Without this the shell would show the body's skin as well.
    for (MdlVertex& v : shell.vertices) {
        v.u *= 0.5f;
        v.v *= 0.5f;
    }
    w.Model("Shell", {shell}, "Snail.dds");
}

// Chapter 4: the sunken jungle city: green water, silt, mossy carved stone.
void BuildChapter4(Writer& w)
{
    Palette p;
    p.sand = {Hex(0xA3A083), Hex(0x7C7A5E), Hex(0xB4B294), 0.6f, 401};
    p.track = {Hex(0x97957A), Hex(0x8F8D72), Hex(0x8A9078), Hex(0x5E604A), 1, 402};
    p.stone = {Hex(0x8C9078), Hex(0x585C48), Hex(0x7A8A56), 0.5f, 0.5f, 0.6f, 403, Hex(0x5E7A3E), 0.45f, 0.2f};
    p.backdrop = {Hex(0x4EAA98), Hex(0x2A8272), Hex(0x226E60), Hex(0x1E5E52), 0.72f, 6, 404};
    p.haze = Hex(0x2C8070);
    WriteCommon(w, p, [](float u) {
        // Stepped pyramids rising over the far jungle floor.
        float h = 0.07f + 0.03f * std::sin(u * 11) + 0.02f * PeriodicNoise(u * 24, 4.5f, 0, 32, 0, 0);
        const float at[] = {0.18f, 0.47f, 0.8f}, size[] = {0.09f, 0.13f, 0.07f};
        for (int i = 0; i < 3; ++i) {
            float d = std::fabs(u - at[i]) / size[i];
            // Rounding down to fifths makes the steps. For the middle pyramid, size 0.13, halfway
            // out at d = 0.5: 2.5 becomes 2, so 0.4 * 0.13 * 2.6 + 0.02, about 0.155. The height
            // grows with the size, so the three keep the same slope.
            if (d < 1) h = std::max(h, (std::floor((1 - d) * 5) / 5) * size[i] * 2.6f + 0.02f);
        }
        return h;
    });
    ChapterLook& look = *w.look;
    look.floorShape = [](float x, float z, uint32_t seed) {
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        float silt = (2 + 7 * open) * FloorNoise(x, z, 180, seed) + 2 * FloorNoise(x, z, 50, seed + 5, 2);
        float hills = Smoothstep(420, 900, z) * (25 + 40 * FloorNoise(x, z, 260, seed + 9, 2));
        return silt + hills;
    };
    // Carved stone: mossy blocks cut with glyphs.
    w.Texture("Glyph.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        float n = TileNoise(u, v, 4, 4, 7);
        Rgba c = MixRgba(Hex(0x5E624E), Hex(0x8E927A), 0.5f + 0.6f * n);
        float gu = std::fmod(u * 4, 1.0f), gv = std::fmod(v * 4, 1.0f);
        // The row adds a multiple of 4, so cell % 4 is the column: a ring, a cross, a diamond and
        // a wave each run down one of the four columns.
        int cell = int(u * 4) + 4 * int(v * 4);
        // Distance to the nearest edge of the cell, 0 on the edge and 0.5 in the middle. It draws
        // the dark joints, and the glyphs stay within 0.33 of the middle, so they don't touch
        // them.
        float frame = std::fmin(std::fmin(gu, 1 - gu), std::fmin(gv, 1 - gv));
        float glyph = 0;
        float cx = gu - 0.5f, cy = gv - 0.5f;
        switch (cell % 4) {
        case 0: glyph = std::fabs(std::hypot(cx, cy) - 0.25f) < 0.05f ? 1 : 0; break;
        case 1: glyph = (std::fabs(cx) < 0.05f || std::fabs(cy) < 0.05f) && std::hypot(cx, cy) < 0.33f ? 1 : 0; break;
        case 2: glyph = std::fabs(std::fabs(cx) + std::fabs(cy) - 0.26f) < 0.05f ? 1 : 0; break;
        default: glyph = (std::fabs(cy - 0.1f * std::sin(cx * 20)) < 0.05f && std::fabs(cx) < 0.3f) ? 1 : 0; break;
        }
        c = MixRgba(c, Hex(0x34382A), 0.7f * (1 - Smoothstep(0.02f, 0.05f, frame)));
        c = MixRgba(c, Hex(0x3E4232), 0.65f * glyph);
        float moss = Smoothstep(0.15f, 0.55f, TileNoise(u, v, 8, 3, 9));
        c = MixRgba(c, Hex(0x56703A), moss * 0.5f);
        float g = 0.94f + 0.12f * HashUnit(x, y, 1, 405);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }));
    w.Model("Pyramid", {MakeStepPyramid(260, 170, 5)}, "Glyph.dds");
    // The radius of 185 covers the corners: half of the 260 base is 130, and times the square root
    // of 2 that is about 184.
    look.masses.push_back({"Pyramid", "Pyramid", w.T("Glyph.dds"), 185, 170, 0.8f, 1.2f, false});
    w.Model("Obelisk", {MakeObelisk(14, 120)}, "Glyph.dds");
    w.Model("GlyphBlock", {MakeBlock({20, 14, 20}, 40, 406)}, "Glyph.dds");
    w.Texture("Fern.dds", PaintTuft({Hex(0x3A5A2E), Hex(0x84A45A), 12, 0.45f, 407}, 128, 128));
    w.Model("Fern", {MakeCrossedCards(3, 20, 34, 0.35f, 408)}, "Fern.dds", kBlendedModel);
    w.Texture("Kelp.dds", PaintLeaf({Hex(0x34462A), Hex(0x6E8A44), Hex(0x28381E), 409}, 64, 256));
    w.Model("Kelp1", MakeKelpFrames(4, 140, 13, 48, 410), "Kelp.dds");
    look.plants = {{"E2LongKelp", "Kelp1", w.T("Kelp.dds"), 12, 140, 0.8f, 1.15f, true},
                   {"Obelisk", "Obelisk", w.T("Glyph.dds"), 22, 130, 0.8f, 1.1f, true}};
    look.small = {{"Fern", "Fern", w.T("Fern.dds"), 18, 34, 0.7f, 1.3f, false},
                  {"GlyphBlock", "GlyphBlock", w.T("Glyph.dds"), 24, 28, 0.6f, 1.1f, true}};
    // Serpent heads are the covers here: balls come out of their mouths.
    w.Model("SerpentHead", {MakeSerpentHead(102)}, "Glyph.dds");
    // Overrides the arch set by WriteCommon, so these lines must stay after that call. Model and
    // texture change together; the texture needs its full name.
    look.coverModel = "SerpentHead";
    look.coverTexture = w.T("Glyph.dds");
}

// Chapter 5: deep, dim water round a dark castle: grey volcanic sand, basalt, iron.
void BuildChapter5(Writer& w)
{
    Palette p;
    p.sand = {Hex(0x8A8482), Hex(0x645E5E), Hex(0x9C9694), 0.5f, 501};
    p.track = {Hex(0x7E7876), Hex(0x77716F), Hex(0x6E6A74), Hex(0x6A6466), 0.9f, 502};
    p.stone = {Hex(0x6A6670), Hex(0x3C3A42), Hex(0x7A7470), 0.3f, 0.5f, 0.6f, 503, Hex(0x4A5A4E), 0.2f, 0.2f};
    p.backdrop = {Hex(0x3E78A0), Hex(0x26587A), Hex(0x1E4866), Hex(0x1A3C56), 0.72f, 4, 504};
    p.haze = Hex(0x2A5A7C);
    WriteCommon(w, p, [](float u) {
        // A far castle on its rock: walls, towers, a keep.
        float h = 0.08f + 0.05f * std::sin(u * 6 + 1) + 0.02f * PeriodicNoise(u * 20, 5.5f, 0, 32, 0, 0);
        if (u > 0.3f && u < 0.7f) {
            // Battlements: each 1/120 of the width is raised by 0.015 for its first half. The
            // towers and the keep below use max, so they rise out of the wall and never cut into
            // it.
            float wall = 0.2f + (std::fmod(u * 120, 1.0f) < 0.5f ? 0.015f : 0);
            h = std::max(h, wall);
            // Each tower is 0.024 wide and 0.3 high, with a spire a third as wide in its middle
            // that reaches 0.36, still under the keep's 0.38.
            for (float t : {0.32f, 0.42f, 0.58f, 0.68f})
                if (std::fabs(u - t) < 0.012f) h = std::max(h, 0.3f + (std::fabs(u - t) < 0.004f ? 0.06f : 0));
            if (std::fabs(u - 0.5f) < 0.03f) h = std::max(h, 0.38f);
        }
        return h;
    });
    ChapterLook& look = *w.look;
    look.floorShape = [](float x, float z, uint32_t seed) {
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        float ash = (2 + 8 * open) * FloorNoise(x, z, 150, seed) + 2 * FloorNoise(x, z, 45, seed + 5, 2);
        float hills = Smoothstep(420, 900, z) * (30 + 50 * FloorNoise(x, z, 240, seed + 9, 2));
        return ash + hills;
    };
    w.Texture("Wall.dds", PaintImage(256, 256, [](float u, float v, int x, int y) {
        // Courses of dressed stone.
        float row = v * 10, col = u * 3 + (int(row) % 2 ? 0.5f : 0);
        float fr = row - std::floor(row), fc = col - std::floor(col);
        // Small near a joint, 0 on it. The factor 2.2 makes the level joints narrower: they end at
        // 0.032 of a stone's height, the upright ones at 0.07 of its width.
        float joint = std::fmin(std::fmin(fr, 1 - fr) * 2.2f, std::fmin(fc, 1 - fc));
        // One number for a whole stone, so its pixels share one tint. With at most ten courses and
        // four columns, the steps of 7 and 31 give no two stones the same number.
        int id = int(std::floor(col)) * 31 + int(std::floor(row)) * 7;
        Rgba c = MixRgba(Hex(0x4A4850), Hex(0x747078), 0.3f + 0.5f * HashUnit(id, 1, 0, 505) + 0.3f * TileNoise(u, v, 8, 3, 3));
        c = MixRgba(c, Hex(0x24222A), 1 - Smoothstep(0.02f, 0.07f, joint));
        c = MixRgba(c, Hex(0x3E5040), 0.35f * Smoothstep(0.3f, 0.7f, TileNoise(u, v, 4, 3, 6)));
        float g = 0.95f + 0.1f * HashUnit(x, y, 2, 506);
        return Rgba{c.r * g, c.g * g, c.b * g, 1};
    }));
    w.Model("Tower", {MakeTower(38, 170, 100)}, "Wall.dds");
    w.Model("CastleWall", {MakeCastleWall(200, 90, 100)}, "Wall.dds");
    look.masses.push_back({"Tower", "Tower", w.T("Wall.dds"), 45, 230, 0.8f, 1.2f, false});
    w.Texture("Iron.dds", PaintStone({Hex(0x56524E), Hex(0x2C2A28), Hex(0x6A4A34), 0, 0.15f, 0.9f, 507, Hex(0x7A4628), 0.45f}, 128));
    w.Model("Shield", {MakeShield(16)}, "Iron.dds");
    w.Model("Sword", {MakeSword(46)}, "Iron.dds");
    w.Texture("Urchin.dds", PaintImage(64, 64, [](float u, float v, int, int) {
        return MixRgba(Hex(0x2E1E34), Hex(0x6A4A6E), 0.5f + 0.5f * std::sin((u + v) * 30));
    }), false);
    w.Model("Urchin", {MakeUrchin(14, 508)}, "Urchin.dds");
    w.Texture("Weed.dds", PaintTuft({Hex(0x2E3A2E), Hex(0x5E6E4A), 14, 0.3f, 509}, 128, 128));
    w.Model("Weed", {MakeCrossedCards(3, 16, 30, 0.25f, 510)}, "Weed.dds", kBlendedModel);
    w.Texture("Kelp.dds", PaintLeaf({Hex(0x2A3226), Hex(0x56623E), Hex(0x20281C), 511}, 64, 256));
    w.Model("Kelp1", MakeKelpFrames(4, 140, 12, 48, 512), "Kelp.dds");
    // Assigned and not appended; WriteCommon puts nothing in plants or small, so nothing is lost
    // here.
    look.plants = {{"E2LongKelp", "Kelp1", w.T("Kelp.dds"), 12, 140, 0.8f, 1.15f, true}};
    look.small = {{"Weed", "Weed", w.T("Weed.dds"), 14, 30, 0.7f, 1.3f, false},
                  {"Urchin", "Urchin", w.T("Urchin.dds"), 16, 24, 0.7f, 1.3f, true},
                  {"Shield", "Shield", w.T("Iron.dds"), 16, 12, 0.8f, 1.2f, true},
                  {"Sword", "Sword", w.T("Iron.dds"), 8, 40, 0.8f, 1.2f, true}};
    // Balls come out of a gatehouse here.
    Mesh gate = MakeRockArch(60, 54, 66, 513);
    ProjectUV(gate, 90);
    w.Model("Gate", {gate}, "Wall.dds");
    // Replaces the shared arch as cover. The gate comes from the same arch maker with its own seed
    // and the wall texture.
    look.coverModel = "Gate";
    look.coverTexture = w.T("Wall.dds");
}

// Chapter 6: the frozen deep: snow on the floor, ice, pale cold light.
void BuildChapter6(Writer& w)
{
    Palette p;
    p.sand = {Hex(0xC4D0D8), Hex(0x9CAEBC), Hex(0xD8E2E8), 0.5f, 601};
    p.track = {Hex(0xB8C6D0), Hex(0xB0BFCA), Hex(0x9CB8CC), Hex(0x7E98AC), 0.6f, 602};
    p.stone = {Hex(0x6A7480), Hex(0x3E4652), Hex(0xDCE6EC), 0.8f, 0.4f, 0.5f, 603, Hex(0x8AA8BC), 0.15f, 0.2f};
    p.backdrop = {Hex(0x84CCDC), Hex(0x4C9AB2), Hex(0x3C8298), Hex(0x6AAABE), 0.72f, 6, 604};
    p.haze = Hex(0x5AA0B8);
    WriteCommon(w, p, [](float u) {
        // Spires and shelves of ice.
        float h = 0.08f + 0.04f * std::sin(u * 8) + 0.03f * PeriodicNoise(u * 24, 6.5f, 0, 32, 0, 0);
        for (int i = 0; i < 9; ++i) {
            float at = (float(i) + 0.5f) / 9 + 0.03f * (HashUnit(i, 0, 0, 605) - 0.5f);
            // Distance from the spire's axis in units of its half width, between 0.012 and 0.022;
            // values below 1 are inside. The height falls in a straight line from the tip, 0.28 to
            // 0.46, to 0.06 at the edge, where the max lets the base line take over.
            float d = std::fabs(u - at) / (0.012f + 0.01f * HashUnit(i, 1, 0, 605));
            if (d < 1) h = std::max(h, (1 - d) * (0.22f + 0.18f * HashUnit(i, 2, 0, 605)) + 0.06f);
        }
        return h;
    });
    ChapterLook& look = *w.look;
    look.floorShape = [](float x, float z, uint32_t seed) {
        float open = std::fmax(Smoothstep(330, 520, std::fabs(x)), Smoothstep(380, 560, z));
        float drifts = (2 + 7 * open) * FloorNoise(x, z, 220, seed) + 1.5f * FloorNoise(x, z, 60, seed + 5, 2);
        float hills = Smoothstep(420, 900, z) * (30 + 40 * FloorNoise(x, z, 280, seed + 9, 2));
        return drifts + hills;
    };
    // Ice, for the crystals drawn see-through with their reflection.
    w.Texture("Ice.dds", PaintImage(128, 128, [](float u, float v, int, int) {
        float n = TileNoise(u, v, 4, 4, 8);
        Rgba c = MixRgba(Hex(0x5A86A4), Hex(0xB8DCEC), 0.5f + 0.6f * n);
        // Colour and alpha follow the same noise, so the paler patches are also the more solid
        // ones.
        c.a = 0.55f + 0.25f * n;
        return c;
    }), false);
    w.Model("Crystals", {MakeCrystals(70, 6, 606)}, "Ice.dds", kBlendedModel);
    w.Model("CrystalsTall", {MakeCrystals(120, 7, 607)}, "Ice.dds", kBlendedModel);
    Mesh berg = MakeRock(60, 70, 0.3f, 608, 11, 7);
    w.Model("Iceberg", {berg}, "Ice.dds", kBlendedModel);
    look.plants = {{"E6IceSpire", "CrystalsTall", w.T("Ice.dds"), 20, 120, 0.8f, 1.2f, false},
                   {"E6IceCrystal", "Crystals", w.T("Ice.dds"), 16, 70, 0.8f, 1.2f, false}};
    // Appended, so the crag from WriteCommon stays in the list beside the berg. The berg is an
    // ordinary rock mesh; the ice texture and the blended type make it ice.
    look.masses.push_back({"E6IceBerg", "Iceberg", w.T("Ice.dds"), 66, 70, 1.0f, 1.8f, false});
    w.Texture("Frost.dds", PaintTuft({Hex(0x8AA8BC), Hex(0xE0ECF2), 12, 0.2f, 609}, 128, 128));
    w.Model("Frost", {MakeCrossedCards(3, 14, 20, 0.2f, 610)}, "Frost.dds", kBlendedModel);
    // The shard is the Crystals model again under its own object name, with the range 0.35 to 0.5
    // instead of 0.8 to 1.2, which saves a mesh.
    look.small = {{"Frost", "Frost", w.T("Frost.dds"), 12, 20, 0.7f, 1.3f, false},
                  {"E6IceShard", "Crystals", w.T("Ice.dds"), 16, 70, 0.35f, 0.5f, false}};
}

// Guards Looks, and is held just for the lookup and the insertion, never while files are written.
std::mutex LooksLock;
std::map<std::string, std::unique_ptr<ChapterLook>> Looks;  // by install folder and chapter

}  // namespace

// Returns the look of a chapter, built on the first call, or null on failure. The map owns the
// look and no entry is ever erased or replaced once filled, so the pointer stays good until the
// program ends.
const ChapterLook* BuildChapterLook(const std::string& root, int chapter)
{
    const std::string key = root + "|" + std::to_string(chapter);
    {
        std::lock_guard<std::mutex> lock(LooksLock);
        auto found = Looks.find(key);
        // Also returns a stored null: a chapter whose build failed isn't tried again under the
        // same key.
        if (found != Looks.end()) return found->second.get();
    }
    // Built outside the lock: chapters are made on threads of their own.
    auto look = std::make_unique<ChapterLook>();
    // Must be set before the build, because WriteCommon takes its seeds from it.
    look->chapter = chapter;
    Writer w;
    w.root = root;
    w.folder = root + "/Models/E" + std::to_string(chapter);
    w.prefix = "E" + std::to_string(chapter) + "_";
    w.look = look.get();
    std::error_code error;
    std::filesystem::create_directories(w.folder, error);
    // Leaves without storing anything, so a later call tries again, unlike a failure while
    // writing.
    if (error) return nullptr;
    switch (chapter) {
    case 1: BuildChapter1(w); break;
    case 2: BuildChapter2(w); break;
    case 3: BuildChapter3(w); break;
    case 4: BuildChapter4(w); break;
    case 5: BuildChapter5(w); break;
    case 6: BuildChapter6(w); break;
    // An unknown number yields null, which is stored like a failed build.
    default: look.reset(); break;
    }
    // One failed write discards the whole look, so callers never get a list that names files which
    // couldn't be written.
    if (!w.ok) look.reset();
    std::lock_guard<std::mutex> lock(LooksLock);
    auto& slot = Looks[key];
    // If two threads built the same chapter, the first to arrive fills the slot and the later look
    // is freed on return; both callers get the stored one. A failed build leaves the new slot
    // null.
    if (!slot) slot = std::move(look);
    return slot.get();
}
