// The sea life of "Models\Common\": four reef fish and a shrimp, each with a looping
// swimming animation of 60 frames, and their skins in "Textures\". The game swims a fish
// along its local +x with y up, scaled by the level table's Scale1 (in a bubble and when
// it appears) growing to Scale2: the lengths below make the small schooling fish about 20
// units long in play, the others 22 to 30, and every kind the bubbles catch fits a bubble
// (radius 16.25) at its Scale1.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/content.h"
#include "content/fish_forms.h"
#include "content/shrimp.h"
#include "lib/dds_writer.h"
#include "lib/fish_body.h"
#include "lib/mdl_writer.h"
#include "lib/mesh_builder.h"

namespace {

// Every model call in GenerateFish, the shrimp's included, passes this one count, so changing it
// changes all five animations together.
constexpr int kFishFrames = 60;

// Smoothstep that also runs downhill: with a above b it falls from 1 to 0 as x grows. Smooth(0.42,
// 0.34, 0.36) has t = -0.06 / -0.08 = 0.75 and gives 0.75 * 0.75 * 1.5, about 0.84. The skins use
// rising and falling ramps as masks and multiply them. Keep a and b apart, since their difference
// is the divisor.
float Smooth(float a, float b, float x)
{
    float t = std::fmin(1.0f, std::fmax(0.0f, (x - a) / (b - a)));
    return t * t * (3 - 2 * t);
}

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }

// Fin roots run just inside the body's back or belly at the given x positions.
std::vector<P2> RootAlongBack(const FishForm& form, std::initializer_list<float> xs, bool back)
{
    std::vector<P2> root;
    for (float x : xs) {
        float top, bottom;
        FishBodyAt(form, x, &top, &bottom);
        // The root sinks by 12% of the body's height at x, so fin and body overlap and no gap
        // shows between them. With top 0.15 and bottom -0.125 the inset is 0.033, which puts a
        // back root at 0.117 and a belly root at -0.092.
        float inset = 0.12f * (top - bottom);
        root.push_back({x, back ? top - inset : bottom + inset});
    }
    return root;
}

// Spaces `count` points evenly from top to bottom at one x, both ends included, as the root of a
// tail fin. From 0.04 to -0.032 with 5 points the step is 0.018: 0.04, 0.022, 0.004, -0.014,
// -0.032. The count must be at least 2, because count - 1 is the divisor.
std::vector<P2> VerticalRoot(float x, float top, float bottom, int count)
{
    std::vector<P2> root;
    for (int i = 0; i < count; ++i) root.push_back({x, top + (bottom - top) * float(i) / float(count - 1)});
    return root;
}

// A slim schooling fish with a forked tail (a chromis). Hundreds of them swim over the
// map and through the ending at once, so it is the lightest of the kinds: six sides
// round, no side fins.
FishForm SmallForm()
{
    FishForm f;
    // The length is held apart from the outline: the points below run from the nose at x = 0.50 to
    // the tail tips at -0.50, so a fish can be resized here without touching its shape.
    f.length = 50;
    // The other three fish leave this field at its default.
    f.ringSides = 6;
    // Rows run from the nose backwards: x first, then the top and bottom of the body there. The
    // last row, at -0.30, reaches a little behind the tail fin's root at -0.285, so the tail grows
    // out of the body.
    f.body = {{0.50f, 0.005f, -0.015f, 0},     {0.45f, 0.055f, -0.058f, 0.035f}, {0.36f, 0.115f, -0.105f, 0.06f},
              {0.22f, 0.15f, -0.125f, 0.07f},  {0.06f, 0.143f, -0.113f, 0.064f}, {-0.08f, 0.11f, -0.087f, 0.048f},
              {-0.19f, 0.068f, -0.055f, 0.029f}, {-0.26f, 0.045f, -0.036f, 0.014f}, {-0.30f, 0.038f, -0.03f, 0.006f}};
    // The body has to be filled in before this, because RootAlongBack asks the form for its height
    // at each x. The order of the three fins is also fixed: the skins take fin 0 as the dorsal,
    // fin 1 as the anal and fin 2 as the tail. Each root point is paired with one outer point, so
    // both lists of a fin need the same length.
    f.fins.push_back({RootAlongBack(f, {0.26f, 0.08f, -0.08f, -0.2f}, true),
                      {{0.24f, 0.215f}, {0.06f, 0.22f}, {-0.1f, 0.17f}, {-0.215f, 0.09f}}});
    f.fins.push_back({RootAlongBack(f, {-0.02f, -0.08f, -0.14f, -0.2f}, false),
                      {{-0.03f, -0.165f}, {-0.09f, -0.17f}, {-0.15f, -0.135f}, {-0.215f, -0.07f}}});
    // The fork comes from the middle outer point, which stops at x = -0.40 while the two tips
    // reach -0.50. The root count of 5 matches the five outer points.
    f.fins.push_back({VerticalRoot(-0.285f, 0.04f, -0.032f, 5),
                      {{-0.31f, 0.06f}, {-0.50f, 0.175f}, {-0.40f, 0.005f}, {-0.50f, -0.16f}, {-0.31f, -0.05f}}});
    // With no side fins the other pectoral fields are left alone, and the five schooling skins
    // have no case for FishPart::SideFin.
    f.pectoralLength = 0;
    f.headSway = 0.012f;
    f.tailSway = 0.1f;
    f.wavelength = 1.0f;
    f.tailBeats = 5;
    // SmallAnthias draws its cheek streak from fixed coordinates near this point, so moving the
    // eye means moving the streak by hand.
    f.eye = {0.385f, 0.035f};
    f.eyeRadius = 0.034f;
    return f;
}

// A deep, disc-shaped fish with a pointed snout and rounded fins (a butterflyfish).
FishForm ButterflyForm()
{
    FishForm f;
    f.length = 110;
    // The snout is pointed because the first row is just 0.02 high, while the deepest row, at x =
    // 0.03, spans 0.30 to -0.225, more than half the fish's length.
    f.body = {{0.50f, 0.035f, 0.015f, 0},     {0.46f, 0.05f, 0.0f, 0.015f},   {0.41f, 0.08f, -0.03f, 0.028f},
              {0.35f, 0.15f, -0.08f, 0.045f}, {0.26f, 0.245f, -0.16f, 0.06f}, {0.15f, 0.295f, -0.21f, 0.068f},
              {0.03f, 0.30f, -0.225f, 0.066f}, {-0.08f, 0.26f, -0.2f, 0.056f}, {-0.16f, 0.18f, -0.14f, 0.042f},
              {-0.21f, 0.10f, -0.08f, 0.026f}, {-0.245f, 0.055f, -0.045f, 0.012f}, {-0.265f, 0.045f, -0.036f, 0.006f}};
    f.fins.push_back({RootAlongBack(f, {0.26f, 0.14f, 0.02f, -0.09f, -0.18f, -0.24f}, true),
                      {{0.25f, 0.30f}, {0.13f, 0.385f}, {0.0f, 0.40f}, {-0.13f, 0.35f}, {-0.25f, 0.22f}, {-0.30f, 0.10f}}});
    f.fins.push_back({RootAlongBack(f, {0.02f, -0.07f, -0.16f, -0.24f}, false),
                      {{0.0f, -0.29f}, {-0.1f, -0.32f}, {-0.22f, -0.24f}, {-0.30f, -0.09f}}});
    // The outer points furthest back, -0.46 and -0.47, lie in the middle of the edge, which rounds
    // the tail instead of forking it.
    f.fins.push_back({VerticalRoot(-0.26f, 0.042f, -0.034f, 6),
                      {{-0.30f, 0.09f}, {-0.40f, 0.125f}, {-0.46f, 0.07f}, {-0.47f, -0.02f}, {-0.43f, -0.1f},
                       {-0.31f, -0.085f}}});
    f.pectoral = {0.2f, -0.02f};
    f.pectoralLength = 0.11f;
    f.pectoralHeight = 0.07f;
    f.pectoralFlap = 0.35f;
    f.pectoralBeats = 8;
    f.headSway = 0.006f;
    f.tailSway = 0.07f;
    f.wavelength = 1.3f;
    f.tailBeats = 4;
    // EyeBand reads this point, so the black band of the butterfly skins follows the eye when it
    // is moved.
    f.eye = {0.35f, 0.07f};
    f.eyeRadius = 0.032f;
    return f;
}

// A long, blunt-headed fish with a low dorsal fin and a crescent tail (a wrasse).
FishForm WrasseForm()
{
    FishForm f;
    f.length = 110;
    // The blunt head comes from how fast the height grows behind the nose: 0.04 at x = 0.50, 0.105
    // at 0.47 and 0.175 at 0.42.
    f.body = {{0.50f, 0.02f, -0.02f, 0},     {0.47f, 0.06f, -0.045f, 0.03f}, {0.42f, 0.10f, -0.075f, 0.05f},
              {0.33f, 0.135f, -0.10f, 0.065f}, {0.22f, 0.15f, -0.11f, 0.07f}, {0.10f, 0.148f, -0.105f, 0.068f},
              {-0.02f, 0.135f, -0.095f, 0.06f}, {-0.13f, 0.11f, -0.078f, 0.047f}, {-0.22f, 0.075f, -0.055f, 0.03f},
              {-0.28f, 0.05f, -0.04f, 0.016f}, {-0.31f, 0.045f, -0.036f, 0.008f}};
    f.fins.push_back({RootAlongBack(f, {0.30f, 0.17f, 0.04f, -0.09f, -0.2f, -0.28f}, true),
                      {{0.29f, 0.185f}, {0.16f, 0.2f}, {0.03f, 0.195f}, {-0.1f, 0.175f}, {-0.21f, 0.14f}, {-0.30f, 0.075f}}});
    f.fins.push_back({RootAlongBack(f, {0.02f, -0.08f, -0.18f, -0.27f}, false),
                      {{0.01f, -0.15f}, {-0.09f, -0.16f}, {-0.19f, -0.13f}, {-0.29f, -0.07f}}});
    // The lobes reach x = -0.47 and the middle -0.44, a notch of 0.03 against the small fish's
    // 0.10, so the tail reads as a crescent and not as a fork.
    f.fins.push_back({VerticalRoot(-0.30f, 0.042f, -0.034f, 6),
                      {{-0.33f, 0.065f}, {-0.47f, 0.15f}, {-0.44f, 0.03f}, {-0.44f, -0.03f}, {-0.47f, -0.14f},
                       {-0.33f, -0.06f}}});
    f.pectoral = {0.27f, -0.03f};
    f.pectoralLength = 0.1f;
    f.pectoralHeight = 0.05f;
    f.pectoralFlap = 0.4f;
    f.pectoralBeats = 6;
    f.headSway = 0.01f;
    f.tailSway = 0.09f;
    f.wavelength = 1.0f;
    f.tailBeats = 4;
    f.eye = {0.40f, 0.05f};
    f.eyeRadius = 0.028f;
    return f;
}

// A tall fish with long trailing fins and a lyre tail (an angelfish).
FishForm AngelForm()
{
    FishForm f;
    f.length = 140;
    f.body = {{0.50f, 0.02f, -0.02f, 0},    {0.47f, 0.065f, -0.04f, 0.02f}, {0.43f, 0.12f, -0.08f, 0.035f},
              {0.36f, 0.20f, -0.15f, 0.05f}, {0.26f, 0.26f, -0.21f, 0.06f}, {0.14f, 0.28f, -0.235f, 0.062f},
              {0.02f, 0.265f, -0.225f, 0.058f}, {-0.08f, 0.22f, -0.19f, 0.048f}, {-0.16f, 0.15f, -0.13f, 0.035f},
              {-0.21f, 0.085f, -0.07f, 0.02f}, {-0.235f, 0.055f, -0.045f, 0.008f}};
    // The outer edge does not run steadily backwards: its fifth point lies at x = -0.40, far
    // behind its root at -0.16, and the last one comes forward again to -0.29. That makes the
    // trailing streamer, and the anal fin below repeats it with its fourth point.
    f.fins.push_back({RootAlongBack(f, {0.30f, 0.18f, 0.06f, -0.06f, -0.16f, -0.23f}, true),
                      {{0.27f, 0.33f}, {0.12f, 0.40f}, {-0.02f, 0.41f}, {-0.16f, 0.37f}, {-0.40f, 0.30f}, {-0.29f, 0.08f}}});
    f.fins.push_back({RootAlongBack(f, {0.10f, 0.0f, -0.1f, -0.17f, -0.23f}, false),
                      {{0.08f, -0.31f}, {-0.04f, -0.36f}, {-0.2f, -0.34f}, {-0.40f, -0.28f}, {-0.29f, -0.08f}}});
    f.fins.push_back({VerticalRoot(-0.23f, 0.05f, -0.04f, 5),
                      {{-0.28f, 0.10f}, {-0.47f, 0.13f}, {-0.42f, 0.0f}, {-0.47f, -0.12f}, {-0.28f, -0.09f}}});
    f.pectoral = {0.22f, -0.04f};
    f.pectoralLength = 0.1f;
    f.pectoralHeight = 0.06f;
    // The flap is not set for this fish, unlike the butterflyfish and the wrasse, so the form's
    // default applies.
    f.pectoralBeats = 6;
    f.headSway = 0.005f;
    f.tailSway = 0.06f;
    f.wavelength = 1.4f;
    f.tailBeats = 4;
    f.eye = {0.37f, 0.07f};
    f.eyeRadius = 0.03f;
    return f;
}

// Body colour by height: belly, flank and back.
Rgba Countershade(float up, const Rgba& belly, const Rgba& flank, const Rgba& back)
{
    // Both ramps give pure flank at up = 0.45, so the two halves meet without a seam. At up =
    // 0.225 the first ramp stands at one half and the colour is an even mix of belly and flank.
    return up < 0.45f ? MixRgba(belly, flank, Smooth(0.0f, 0.45f, up)) : MixRgba(flank, back, Smooth(0.45f, 1.0f, up));
}

// Membrane colour over the body's, a little lighter and more even.
Rgba Membrane(const Rgba& c, float lift) { return MixRgba(c, {1, 1, 1, 1}, lift); }

// --- the five schooling colours ----------------------------------------------------------

Rgba SmallAqua(const SkinPoint& p)
{
    const Rgba back = Hex(0x23809E), flank = Hex(0x4FC0B8), belly = Hex(0xD6F2E6);
    if (p.part == FishPart::Body) return Countershade(p.up, belly, flank, back);
    Rgba fin = Membrane(flank, 0.25f);
    if (p.part == FishPart::Fin && p.fin == 2) {
        // Dark margins along both tail lobes.
        float lobe = std::fabs(p.along - 0.5f) * 2;
        // `lobe` is 0 in the middle of the tail and 1 at its upper and lower edges. Multiplying
        // the two ramps keeps the dark to the outer part of each lobe: at along = 0.85 and out =
        // 0.9 the lobe is 0.7, the first ramp 0.5 and the second 1, so the fin is half dark.
        fin = MixRgba(fin, Hex(0x1A5670), Smooth(0.55f, 0.85f, lobe) * Smooth(0.5f, 0.9f, p.out));
    }
    return fin;
}

Rgba SmallBlueYellow(const SkinPoint& p)
{
    const Rgba blue = Hex(0x2450C8), belly = Hex(0xA9C8F2), yellow = Hex(0xF6CF2E);
    if (p.part == FishPart::Body) {
        Rgba c = Countershade(p.up, belly, Hex(0x3C6FE0), blue);
        // A yellow saddle from mid back into the tail.
        float band = Smooth(0.72f, 0.8f, p.up + 0.35f * (p.s - 0.35f)) * Smooth(0.25f, 0.4f, p.s);
        // The saddle's lower border sinks towards the tail. Yellow starts above up = 0.70 at s =
        // 0.4, but above 0.49 at s = 1.
        return MixRgba(c, yellow, band);
    }
    // The rear of the dorsal fin turns yellow with the saddle beneath it. The anal fin falls
    // through to the pale blue below.
    if (p.part == FishPart::Fin && (p.fin == 2 || (p.fin == 0 && p.along > 0.55f))) return yellow;
    return Membrane(Hex(0x3C6FE0), 0.3f);
}

Rgba SmallAnthias(const SkinPoint& p)
{
    const Rgba orange = Hex(0xF2704E), belly = Hex(0xFFC6A6), lilac = Hex(0xB58CF0);
    if (p.part == FishPart::Body) {
        Rgba c = Countershade(p.up, belly, Hex(0xF8895E), orange);
        // A lilac streak from below the eye back along the cheek.
        float d = std::fabs((p.y - 0.0f) + 0.55f * (p.x - 0.38f));
        // The first ramp keeps the streak thin around a slanted line through (0.38, 0), which
        // climbs towards the back. The other two fade its ends, so it is at full strength between
        // x = 0.24 and 0.34 and gone by 0.16 and 0.42.
        float streak = (1 - Smooth(0.008f, 0.016f, d)) * Smooth(0.42f, 0.34f, p.x) * Smooth(0.16f, 0.24f, p.x);
        return MixRgba(c, lilac, streak);
    }
    Rgba fin = Hex(0xFFB240);
    if (p.part == FishPart::Fin && p.fin == 2) {
        float lobe = std::fabs(p.along - 0.5f) * 2;
        fin = MixRgba(fin, Hex(0xE0408A), Smooth(0.6f, 0.9f, lobe) * Smooth(0.6f, 0.95f, p.out));
    }
    return fin;
}

Rgba SmallSilverStripe(const SkinPoint& p)
{
    const Rgba dark = Hex(0x1E2329), silver = Hex(0xE3EBEF), back = Hex(0x6F808E);
    if (p.part == FishPart::Body) {
        Rgba c = Countershade(p.up, silver, Hex(0xB9C6CF), back);
        // The stripe is centred on half the body's height, solid to 0.07 either side and gone at
        // 0.11. The factor on p.s in the next line leaves the tip of the snout without it.
        float band = 1 - Smooth(0.07f, 0.11f, std::fabs(p.up - 0.5f));
        return MixRgba(c, dark, band * Smooth(0.02f, 0.06f, p.s));
    }
    if (p.part == FishPart::Fin && p.fin == 2) {
        float centre = 1 - Smooth(0.1f, 0.2f, std::fabs(p.along - 0.5f));
        // The body's stripe runs on into the middle of the tail, solid to 0.3 of the way out and
        // faded away by 0.7.
        return MixRgba(Hex(0xF2DA6A), dark, centre * (1 - Smooth(0.3f, 0.7f, p.out)));
    }
    return Membrane(silver, 0.2f);
}

Rgba SmallGramma(const SkinPoint& p)
{
    const Rgba violet = Hex(0x8236C4), gold = Hex(0xF4B21C);
    // The border between violet and gold leans: it lies at s = 0.39 along the back, 0.48 at mid
    // height and 0.57 along the belly, blended over 0.04 either side. It is worked out before the
    // part is tested because the body and the anal fin both use it.
    float split = Smooth(-0.04f, 0.04f, p.s - 0.48f + 0.18f * (p.up - 0.5f));
    if (p.part == FishPart::Body) {
        Rgba c = MixRgba(violet, gold, split);
        // The lighter tint is mixed with the same split, so each half pales in its own hue. It is
        // strongest, at 40%, along the belly and gone at half height.
        return MixRgba(c, MixRgba(Hex(0xB07AE0), Hex(0xFFD870), split), 0.4f * (1 - Smooth(0.0f, 0.5f, p.up)));
    }
    if (p.part == FishPart::Fin && p.fin == 0) {
        // The dark spot at the front of the dorsal fin.
        float spot = 1 - Smooth(0.06f, 0.1f, std::hypot(p.along - 0.12f, (p.out - 0.5f) * 0.5f));
        // The distance along `out` is halved, so the spot is twice as long outwards as it is along
        // the fin. It goes on last and covers the change from violet to gold.
        return MixRgba(MixRgba(Hex(0x9C5AD8), gold, Smooth(0.35f, 0.55f, p.along)), Hex(0x151018), spot);
    }
    if (p.part == FishPart::Fin && p.fin == 2) return gold;
    return MixRgba(violet, gold, split);
}

// --- butterflyfish ------------------------------------------------------------------------

// The black band through the eye, edged in white.
float EyeBand(const SkinPoint& p, const FishForm& f, float* edge)
{
    // Distance measured along x from a line through the eye that leans back as it rises, a quarter
    // of a unit for each unit of height.
    float d = std::fabs(p.x - f.eye.x + 0.25f * (p.y - f.eye.y));
    *edge = (1 - Smooth(0.045f, 0.055f, d)) * Smooth(0.028f, 0.036f, d);
    // Black is solid to 0.028 and gone at 0.034, while the white edge is already rising from
    // 0.028. The caller therefore has to paint the edge first and the band over it, or white would
    // wash out the rim of the black.
    return 1 - Smooth(0.028f, 0.034f, d);
}

// Two skins share this pattern and differ in their colours and in the eyespot. The form is passed
// in for the eye's position alone.
Rgba ButterflySkin(const SkinPoint& p, const FishForm& f, const Rgba& bodyBack, const Rgba& bodyBelly,
                   const Rgba& lines, const Rgba& fins, bool eyespot)
{
    // Leaving here keeps the eye band and the other fins' markings off the side fins.
    if (p.part == FishPart::SideFin) return MixRgba(bodyBack, fins, 0.4f);
    Rgba c;
    if (p.part == FishPart::Body) {
        c = MixRgba(bodyBelly, bodyBack, Smooth(0.1f, 0.9f, p.up));
        // Fine chevrons running up and back.
        float k = std::fabs(std::remainder((p.x + 0.9f * std::fabs(p.y - 0.03f)) * 26, 1.0f));
        // k is 0 on a line and 0.5 midway between two, with 26 lines to a body length. The
        // chevrons' points lie at y = 0.03 and their arms sweep back above and below it. The last
        // ramp holds them off the face, which is painted next.
        c = MixRgba(c, lines, 0.55f * (1 - Smooth(0.12f, 0.26f, k)) * Smooth(0.12f, 0.2f, p.s));
        // A pale face.
        c = MixRgba(c, MixRgba(bodyBelly, {1, 1, 1, 1}, 0.5f), 1 - Smooth(0.06f, 0.14f, p.s));
        if (eyespot) {
            float r = std::hypot(p.x + 0.13f, p.y - 0.12f);
            // A white ring goes down first and the black disc over its inner edge. The spot's
            // centre, (-0.13, 0.12), is fixed for ButterflyForm's outline, high on the body near
            // the tail.
            c = MixRgba(c, {1, 1, 1, 1}, (1 - Smooth(0.05f, 0.058f, r)) * Smooth(0.038f, 0.046f, r));
            c = MixRgba(c, Hex(0x121212), 1 - Smooth(0.036f, 0.042f, r));
        }
    } else {
        c = fins;
        if (p.fin != 2) {
            // A dark line inside a pale margin on the dorsal and anal fins.
            float line = (1 - Smooth(0.03f, 0.05f, std::fabs(p.out - 0.8f)));
            // The dark line is centred at 0.8 of the way out and gone by 0.85, just before the
            // pale margin starts at 0.86, so the two stay separate.
            c = MixRgba(c, Hex(0x1A1A1A), 0.8f * line);
            c = MixRgba(c, {1, 1, 1, 1}, 0.6f * Smooth(0.86f, 0.95f, p.out));
        } else {
            c = MixRgba(c, Hex(0x1A1A1A), 0.7f * (1 - Smooth(0.03f, 0.06f, std::fabs(p.out - 0.25f))));
            c = Membrane(c, 0.3f * p.out);
        }
    }
    float edge, band = EyeBand(p, f, &edge);
    // The dorsal fin takes the band as well, so that it does not break off at the body's edge. The
    // anal and tail fins stay without it.
    if (p.part == FishPart::Body || p.fin == 0) {
        c = MixRgba(c, {1, 1, 1, 1}, 0.8f * edge);
        c = MixRgba(c, Hex(0x141414), band);
    }
    return c;
}

// --- wrasse ---------------------------------------------------------------------------------

Rgba WrasseSkin(const SkinPoint& p)
{
    const Rgba orange = Hex(0xF0742B), belly = Hex(0xFFB584), green = Hex(0x25C08F), deep = Hex(0x168F6C);
    if (p.part == FishPart::SideFin) return Membrane(Hex(0xF79A58), 0.3f);
    if (p.part == FishPart::Body) {
        Rgba c = Countershade(p.up, belly, Hex(0xF5853A), Hex(0xE0611E));
        // Three wavy green stripes along the flank, and lines across the face.
        float wave = 0.05f * std::sin(p.x * 34);
        // Stripes are combined by their strongest value, so they never add up past full green. The
        // wave scales with at - 0.2: the stripe at 0.25 strays by just 0.0025 and is almost
        // straight, the one at 0.75 by 0.0275. One wave takes about 0.185 of the body's length.
        float stripe = 0;
        for (float at : {0.25f, 0.5f, 0.75f})
            stripe = std::fmax(stripe, 1 - Smooth(0.035f, 0.06f, std::fabs(p.up - at - wave * (at - 0.2f))));
        // The stripes fade in behind the face and end before the root of the tail.
        stripe *= Smooth(0.1f, 0.18f, p.s) * (1 - Smooth(0.72f, 0.8f, p.s));
        c = MixRgba(c, green, stripe);
        if (p.s < 0.16f) {
            float face = std::fabs(std::remainder((p.y - 0.6f * (p.x - 0.4f)) * 28, 1.0f));
            c = MixRgba(c, green, (1 - Smooth(0.15f, 0.3f, face)) * 0.9f);
        }
        return c;
    }
    // Side fins and body have returned by now, so p.fin can be trusted to number one of the three
    // form fins.
    if (p.fin == 2) {
        // A green tail with an orange crescent in it.
        float crescent = 1 - Smooth(0.08f, 0.16f, std::fabs(p.out - 0.5f));
        return MixRgba(green, orange, crescent);
    }
    Rgba c = p.fin == 0 ? orange : green;
    // The two fins swap their scheme: the dorsal is orange with a deep green margin, the anal fin
    // green with an orange one, both changing between 0.65 and 0.8 of the way out.
    return MixRgba(c, p.fin == 0 ? deep : orange, Smooth(0.65f, 0.8f, p.out));
}

// --- angelfish ------------------------------------------------------------------------------

Rgba AngelSkin(const SkinPoint& p, const Rgba& bars, const Rgba& deep)
{
    const Rgba white = Hex(0xF6F7F8);
    if (p.part == FishPart::SideFin) return Membrane(white, 0.2f);
    if (p.part == FishPart::Body) {
        Rgba c = MixRgba(Hex(0xE4E8EE), white, Smooth(0.0f, 0.6f, p.up));
        // Three bars that curve with the body; the face is darker.
        float bar = 0;
        // The y * y term bends each bar backwards away from the body's axis, by about 0.011 at y =
        // 0.25. The x positions are fixed for AngelForm's outline.
        for (float at : {0.33f, 0.16f, -0.04f})
            bar = std::fmax(bar, 1 - Smooth(0.028f, 0.04f, std::fabs(p.x - at + 0.18f * p.y * p.y)));
        c = MixRgba(c, bars, bar);
        // The face is darkened after the bars, so it tints whatever part of them reaches that far
        // forward.
        c = MixRgba(c, deep, 0.75f * (1 - Smooth(0.05f, 0.1f, p.s)));
        return c;
    }
    // No fin number is tested, so dorsal, anal and tail all darken outwards alike and the long
    // streamers end in the deep colour.
    Rgba c = MixRgba(white, bars, Smooth(0.45f, 0.75f, p.out));
    return MixRgba(c, deep, Smooth(0.85f, 0.95f, p.out));
}

bool WriteSkin(const std::string& folder, const char* name, const Image& image)
{
    if (!WriteDdsFile(folder + "/" + name, image.argb, image.width, image.height, DDS_WRITE_ARGB8888, true)) {
        std::fprintf(stderr, "fish: cannot write %s\n", name);
        return false;
    }
    return true;
}

bool WriteFish(const std::string& folder, const char* name, const std::vector<Mesh>& frames, const char* texture)
{
    // An empty list is how a failed build of the frames arrives here, so it has to be caught
    // before anything is written.
    if (frames.empty()) {
        std::fprintf(stderr, "fish: %s has frames of different shapes\n", name);
        return false;
    }
    // All frames are checked, not just the first, because the swimming motion bends the mesh and a
    // triangle may turn wrong in a single pose. A negative result means none was found. The first
    // bad triangle stops the model from being written.
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "fish: %s frame %zu triangle %d is wound against its normals\n", name, k, bad);
            return false;
        }
    return WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, texture));
}

}  // namespace

// SmallForm is private to this file, and this wrapper outside the namespace lets others build the
// same fish. Each call returns a fresh form.
FishForm SmallFishForm() { return SmallForm(); }

bool GenerateFish(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    std::error_code error;
    // A folder that exists already is not an error, so the generator can be run again over its own
    // output.
    std::filesystem::create_directories(models, error);
    std::filesystem::create_directories(textures, error);
    if (error) return false;

    // Each form is built once and used for both its model and its skins. The two must come from
    // the same form, or the painted markings would no longer lie where the mesh expects them.
    const FishForm small = SmallForm(), butterfly = ButterflyForm(), wrasse = WrasseForm(), angel = AngelForm();
    bool ok = true;
    // `&=` still makes the call when ok is already false, so one failed file does not keep the
    // rest from being written or reported. The model names one texture; FishSmall2 to FishSmall5
    // are painted from the same form and fit the same mesh.
    ok &= WriteFish(models, "FishSmall", MakeFishFrames(small, kFishFrames), "FishSmall1.dds");
    ok &= WriteFish(models, "FishButterflyOrange", MakeFishFrames(butterfly, kFishFrames), "FishButterflyOrange.dds");
    ok &= WriteFish(models, "FishOrangeGreen", MakeFishFrames(wrasse, kFishFrames), "FishOrangeGreen.dds");
    ok &= WriteFish(models, "FishWhiteBlue", MakeFishFrames(angel, kFishFrames), "FishWhiteBlue.dds");
    ok &= WriteFish(models, "Krivetka", MakeShrimpFrames(kFishFrames), "Krivetka.dds");

    const Rgba gold = Hex(0xE2B84A), amber = Hex(0xC8742A), red = Hex(0xD23A2A);
    ok &= WriteSkin(textures, "FishSmall1.dds", PaintFishSkin(small, 256, 128, gold, SmallAqua));
    ok &= WriteSkin(textures, "FishSmall2.dds", PaintFishSkin(small, 256, 128, gold, SmallBlueYellow));
    ok &= WriteSkin(textures, "FishSmall3.dds", PaintFishSkin(small, 256, 128, red, SmallAnthias));
    ok &= WriteSkin(textures, "FishSmall4.dds", PaintFishSkin(small, 256, 128, gold, SmallSilverStripe));
    ok &= WriteSkin(textures, "FishSmall5.dds", PaintFishSkin(small, 256, 128, gold, SmallGramma));
    // The lambda holds butterfly by reference to hand ButterflySkin the eye's position. The
    // angelfish lambdas further down capture nothing, as AngelSkin does not need the form.
    ok &= WriteSkin(textures, "FishButterflyOrange.dds", PaintFishSkin(butterfly, 256, 256, amber, [&](const SkinPoint& p) {
        return ButterflySkin(p, butterfly, Hex(0xF3A21E), Hex(0xFFD868), Hex(0xD2780E), Hex(0xFFD23F), true);
    }));
    ok &= WriteSkin(textures, "FishButterflyBlue.dds", PaintFishSkin(butterfly, 256, 256, amber, [&](const SkinPoint& p) {
        return ButterflySkin(p, butterfly, Hex(0xB9D2F2), Hex(0xEEF5FD), Hex(0x3566C8), Hex(0xF5D33A), false);
    }));
    ok &= WriteSkin(textures, "FishOrangeGreen.dds", PaintFishSkin(wrasse, 256, 128, red, WrasseSkin));
    ok &= WriteSkin(textures, "FishWhiteBlue.dds", PaintFishSkin(angel, 256, 256, gold, [](const SkinPoint& p) {
        return AngelSkin(p, Hex(0x2F62C8), Hex(0x1B3C8A));
    }));
    ok &= WriteSkin(textures, "FishWhitePink.dds", PaintFishSkin(angel, 256, 256, gold, [](const SkinPoint& p) {
        return AngelSkin(p, Hex(0xE2559A), Hex(0x9C2A66));
    }));
    ok &= WriteSkin(textures, "Krivetka.dds", MakeShrimpSkin(256, 128));
    return ok;
}
