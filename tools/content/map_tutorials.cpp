// The six tutorial pictures the map shows before the first levels: drawings of the game
// itself (the sand floor with its grooves, trains of glossy balls with their symbols,
// the submarine, a fish in a bubble, the hourglass bonus, the crusher) under a title,
// with two short lines that say what to do.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/map_content.h"
#include "lib/content_output.h"
#include "lib/font_raster.h"
#include "lib/noise.h"
#include "lib/painter.h"
#include "lib/symbols.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// The drawing code places things in absolute pixels, such as the caption strip from y = 416 and
// its texts at 458 and 496, so another picture size means moving them too.
constexpr int kW = kTutorialWidth, kH = kTutorialHeight;
// Balls touch when their centres are two radii, 38 pixels, apart. The groove, the tug and the
// ship's launcher take their sizes from this radius as well.
constexpr float kBallR = 19;

Rgba Hex(uint32_t rgb, float alpha = 1) { return RgbaFromHex(rgb, alpha); }
// Darkens or lightens the colour channels and leaves alpha alone. Nothing is clamped here.
Rgba Scale(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// A ball's tint and the symbol painted on it travel together, so a train is just a list of these.
struct BallColour {
    Rgba colour;
    Symbol symbol;
};
// The first colour set of the game, with the symbols of its decals.
const BallColour kRed{{0.90f, 0.30f, 0.25f, 1}, Symbol::Ring};
const BallColour kGreen{{0.42f, 0.76f, 0.30f, 1}, Symbol::Triangle};
const BallColour kBlue{{0.24f, 0.56f, 0.92f, 1}, Symbol::Square};
const BallColour kYellow{{0.93f, 0.78f, 0.22f, 1}, Symbol::Star};
const BallColour kPink{{0.96f, 0.52f, 0.68f, 1}, Symbol::Ring};

// Both faces are loaded once and shared by all the painters, which dereference them without a
// check. WriteTutorialPictures tests them first.
struct Fonts {
    FontFacePtr bold, regular;
};

// A path drawn as a groove in the sand, sampled by length.
struct Groove {
    // The two lists have the same length: along[i] is the distance from the first point to
    // points[i], so it starts at 0 and never decreases. GrooveAt's binary search depends on that
    // order.
    std::vector<Point2> points;
    std::vector<float> along;
};

// Needs at least two control points, since GrooveAt interpolates between neighbouring samples.
// Each span gives 24 samples and the last point is added once, so five control points make 4 * 24
// + 1 = 97 samples.
Groove MakeGroove(std::vector<Point2> control)
{
    // A Catmull-Rom curve through the control points, finely sampled.
    Groove g;
    for (size_t i = 0; i + 1 < control.size(); ++i) {
        // The curve needs a neighbour on each side of the span. At either end the end point itself
        // is repeated, which keeps the indices inside the list.
        Point2 p0 = control[i == 0 ? 0 : i - 1], p1 = control[i], p2 = control[i + 1];
        Point2 p3 = control[std::min(control.size() - 1, i + 2)];
        for (int k = 0; k < 24; ++k) {
            float t = float(k) / 24.0f, t2 = t * t, t3 = t2 * t;
            auto blend = [&](float a, float b, float c, float d) {
                // At t = 0 this gives b and at t = 1 it gives c, so the curve passes through every
                // control point and neighbouring spans join without a jump.
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            g.points.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    // The inner loop stops at t = 23/24, so without this the groove would end just short of its
    // last control point.
    g.points.push_back(control.back());
    g.along.push_back(0);
    // Sums the straight distances between samples. Samples are not evenly spaced along the curve,
    // so balls placed by t instead of by this length would bunch up or drift apart.
    for (size_t i = 1; i < g.points.size(); ++i)
        g.along.push_back(g.along.back() + std::hypot(g.points[i].x - g.points[i - 1].x, g.points[i].y - g.points[i - 1].y));
    return g;
}

float GrooveLength(const Groove& g) { return g.along.back(); }

// The point at length s along the groove and the direction it runs there.
Point2 GrooveAt(const Groove& g, float s, Point2* direction = nullptr)
{
    // Lengths outside the groove stick to its ends. Balls of a train longer than its groove would
    // therefore pile up on the first point, which these pictures put at x = -40, beyond the left
    // edge.
    s = std::clamp(s, 0.0f, GrooveLength(g));
    // Finds the first sample farther along than s, so s lies between samples i - 1 and i. At the
    // full length the search runs off the end, and the clamp below brings it back to the last
    // segment.
    size_t i = size_t(std::upper_bound(g.along.begin(), g.along.end(), s) - g.along.begin());
    i = std::clamp<size_t>(i, 1, g.points.size() - 1);
    // Two samples at the same spot give a zero span; t then stays 0 rather than dividing by zero.
    float span = g.along[i] - g.along[i - 1], t = span > 0 ? (s - g.along[i - 1]) / span : 0;
    Point2 a = g.points[i - 1], b = g.points[i];
    // Dividing by the segment's length makes this a unit vector, which callers multiply by pixel
    // distances. The small floor guards against a zero span.
    if (direction) *direction = {(b.x - a.x) / std::max(span, 1e-4f), (b.y - a.y) / std::max(span, 1e-4f)};
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

void PaintBackground(Image& image)
{
    // Water above, the sand floor the grooves are cut into below, soft light from above.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // t runs from 0 at the top to nearly 1 at the bottom. Sand starts to show at t = 0.12
            // and reaches full strength at 0.52; at t = 0.32 it is halfway.
            float t = float(y) / kH;
            Rgba water = MixRgba(Hex(0x2A90B0), Hex(0x17698A), t);
            float sandy = std::clamp((t - 0.12f) / 0.4f, 0.0f, 1.0f);
            // x is divided by more than y, so the grains come out wider than they are tall.
            float grain = PeriodicFbm(float(x) / 90, float(y) / 60, 3, 256, 256, 256, 4, 0.5f);
            Rgba sand = MixRgba(Hex(0xC3B085), Hex(0xE2D3A8), 0.5f + 0.4f * grain);
            // Even at full strength the sand covers 82 percent, leaving a tint of water over the
            // floor.
            Rgba c = MixRgba(water, sand, sandy * 0.82f);
            PixelAt(image, x, y) = PackArgb(c);
        }
    // The rays go on after the pixel loop because that loop overwrites every pixel.
    AddLightRays(image, 6, 41, 0.35f);
}

// Paint this before the train, or it would cover the balls.
void PaintGroove(Image& image, const Groove& g)
{
    // Three strokes from wide to narrow, about 55, 47 and 36 pixels, so each leaves a rim of the
    // one before. The last is opaque and slightly narrower than a ball's 38 pixels.
    StrokePolyline(image, g.points, kBallR * 2.9f, Hex(0x8F7C58, 0.45f), 6);
    StrokePolyline(image, g.points, kBallR * 2.45f, Hex(0xA8936A, 0.9f));
    StrokePolyline(image, g.points, kBallR * 1.9f, Hex(0xBBA77C, 1));
}

void PaintBall(Image& image, float x, float y, const BallColour& ball, float radius = kBallR)
{
    // The symbol goes over the finished ball, half the ball's radius in size and partly
    // transparent so the shading shows through.
    DrawGlossyBall(image, x, y, radius, ball.colour, 0.3f);
    PaintSymbol(image, ball.symbol, x + radius * 0.05f, y + radius * 0.05f, radius * 0.5f, {0.12f, 0.12f, 0.16f, 0.55f});
}

// The tug that pushes a train, facing along `direction`.
void PaintPusher(Image& image, Point2 at, Point2 direction)
{
    // `direction` is expected to have unit length: the angle would survive any length, but the
    // ring behind the hull is placed by multiplying it by 1.3 ball radii, about 25 pixels.
    const float angle = std::atan2(direction.y, direction.x);
    // The shadow is painted first and shifted down the picture rather than along the heading, so
    // the light stays overhead whichever way the tug points.
    FillEllipse(image, at.x + 3, at.y + 12, kBallR * 1.05f, kBallR * 0.45f, angle, {0, 0, 0, 0.25f}, 8);
    FillEllipse(image, at.x, at.y, kBallR * 1.15f, kBallR * 0.8f, angle, Hex(0x5E7288));
    FillEllipse(image, at.x - 2, at.y - 3, kBallR * 0.95f, kBallR * 0.55f, angle, Hex(0x8299B0));
    FillCircle(image, at.x - 3, at.y - 5, kBallR * 0.35f, Hex(0xBFE6F2));
    Point2 back{at.x - direction.x * kBallR * 1.3f, at.y - direction.y * kBallR * 1.3f};
    StrokeCircle(image, back.x, back.y, kBallR * 0.45f, 3, Hex(0x39485A));
}

// Balls along the groove from the front (at length `head`) backwards, with the tug
// behind the last one.
void PaintTrain(Image& image, const Groove& g, float head, const std::vector<BallColour>& balls, bool pusher = true,
                int skipFrom = -1, int skipCount = 0)
{
    // balls[0] is the front ball. Painting starts at the tail, so where neighbours overlap, the
    // one nearer the front lies on top.
    for (int k = int(balls.size()) - 1; k >= 0; --k) {
        // A skipped ball keeps its slot, so the rest do not close up and a real gap shows. The
        // defaults, -1 and 0, skip nothing.
        if (k >= skipFrom && k < skipFrom + skipCount) continue;
        // Ball k sits k diameters behind the head: with head = 500, ball 3 is at 500 - 3 * 38 =
        // 386.
        Point2 p = GrooveAt(g, head - float(k) * kBallR * 2);
        PaintBall(image, p.x, p.y, balls[k]);
    }
    // The tug takes the slot after the last ball, 4 pixels farther back, and turns with the groove
    // at that point.
    if (pusher) {
        Point2 direction;
        Point2 p = GrooveAt(g, head - float(balls.size()) * kBallR * 2 - 4, &direction);
        PaintPusher(image, p, direction);
    }
}

// The crusher at the end of a groove: a heavy machine with open jaws and warning lamps.
void PaintCrusher(Image& image, Point2 at)
{
    // `at` is the middle of the housing, which is 76 by 64 pixels. The layers go from shadow to
    // housing to dark mouth, each covering part of the one before.
    FillRoundedBox(image, at.x - 40, at.y - 30 + 10, at.x + 44, at.y + 34 + 10, 16, {0, 0, 0, 0.3f}, 12);
    FillRoundedBox(image, at.x - 38, at.y - 32, at.x + 38, at.y + 32, 14, Hex(0x4B5663));
    FillRoundedBox(image, at.x - 32, at.y - 26, at.x + 32, at.y + 12, 10, Hex(0x6C7A89));
    FillRoundedBox(image, at.x - 22, at.y - 12, at.x + 22, at.y + 18, 8, Hex(0x1B2128));
    // Five pairs of teeth, 9 pixels apart and 8 wide. The upper tips reach y - 3 and the lower
    // ones y + 9, leaving the jaws 12 pixels open.
    for (int i = 0; i < 5; ++i) {
        float x = at.x - 18 + 9 * float(i);
        FillPolygon(image, {{x - 4, at.y - 12}, {x + 4, at.y - 12}, {x, at.y - 3}}, Hex(0xDADFE4));
        FillPolygon(image, {{x - 4, at.y + 18}, {x + 4, at.y + 18}, {x, at.y + 9}}, Hex(0xDADFE4));
    }
    FillCircle(image, at.x - 26, at.y - 20, 5, Hex(0xFF5A3C));
    FillCircle(image, at.x + 26, at.y - 20, 5, Hex(0xFFB03C));
}

// The player's submarine seen from behind and above, nose up, holding `held` in its
// launcher and `next` on its back.
void PaintShip(Image& image, float cx, float cy, const BallColour& held, const BallColour& next)
{
    FillEllipse(image, cx + 6, cy + 22, 58, 18, 0, {0, 0, 0, 0.3f}, 14);
    // Fins and the propeller guard behind the hull.
    FillPolygon(image, {{cx - 30, cy + 6}, {cx - 74, cy + 26}, {cx - 70, cy + 36}, {cx - 26, cy + 24}}, Hex(0xD08A2A));
    // Mirrors the left fin about cx; change both together. The hull, painted later, hides the
    // fins' inner ends.
    FillPolygon(image, {{cx + 30, cy + 6}, {cx + 74, cy + 26}, {cx + 70, cy + 36}, {cx + 26, cy + 24}}, Hex(0xD08A2A));
    StrokeCircle(image, cx, cy + 44, 16, 5, Hex(0x8C5A1C));
    FillEllipse(image, cx, cy + 44, 14, 4, 0.5f, Hex(0x5A3A14));
    // The hull, lit from the upper left.
    PaintShape(image, cx - 40, cy - 56, cx + 40, cy + 50,
               [&](float x, float y) {
                   // Scales the hull's ellipse to a unit circle, then multiplies by 40 to turn the
                   // result into a rough pixel distance: negative inside, zero on the outline.
                   float dx = (x - cx) / 38, dy = (y - cy) / 52;
                   return (std::sqrt(dx * dx + dy * dy) - 1) * 40;
               },
               [&](float x, float y) {
                   float dx = (x - cx) / 38, dy = (y - cy) / 52;
                   // Brightest a little left of the middle, at dx = -0.4, and dimmer towards the
                   // stern as dy grows. The clamp keeps the edges from going black.
                   float light = std::clamp(1.05f - 0.55f * (dx + 0.4f) * (dx + 0.4f) - 0.25f * dy, 0.5f, 1.1f);
                   return Rgba{0.96f * light, 0.74f * light, 0.26f * light, 1};
               });
    // Portholes and the launcher in the nose.
    for (int i = -1; i <= 1; i += 2) {
        // The step of 2 visits just -1 and 1, one porthole on each side.
        FillCircle(image, cx + 19 * float(i), cy + 6, 7, Hex(0x7A4E16));
        FillCircle(image, cx + 19 * float(i), cy + 6, 5, Hex(0x9FE0F0));
    }
    // The launcher's centre is 40 pixels above cy, so the aiming arrows in the pictures start a
    // little above that. The rim is 5 pixels wider than the ball it holds.
    FillCircle(image, cx, cy - 40, kBallR + 5, Hex(0x8C5A1C));
    PaintBall(image, cx, cy - 40, held);
    PaintBall(image, cx, cy + 10, next, kBallR * 0.72f);
}

// A small striped fish facing right (or left with a negative size).
void PaintFish(Image& image, float cx, float cy, float size, const Rgba& colour)
{
    // The sign of the size picks the side the nose is on and its magnitude gives the scale. Zero
    // must not be passed, as the stripes divide by it.
    const float dir = size < 0 ? -1.0f : 1.0f, s = std::fabs(size);
    FillPolygon(image, {{cx - dir * s * 0.7f, cy}, {cx - dir * s * 1.25f, cy - s * 0.45f}, {cx - dir * s * 1.15f, cy},
                        {cx - dir * s * 1.25f, cy + s * 0.45f}},
                Scale(colour, 0.85f));
    FillEllipse(image, cx, cy, s * 0.85f, s * 0.5f, 0, colour);
    // Each stripe is the overlap of a thin vertical band and the body's ellipse: taking the larger
    // of the two distances clips the band to the body. At size 30 a band is 5.4 pixels wide.
    for (float stripe : {-0.2f, 0.3f})
        PaintShape(image, cx - s, cy - s, cx + s, cy + s,
                   [&](float x, float y) {
                       float dx = (x - cx) / (s * 0.85f), dy = (y - cy) / (s * 0.5f);
                       float inside = (std::sqrt(dx * dx + dy * dy) - 1) * s * 0.5f;
                       return std::max(inside, std::fabs(x - (cx + dir * stripe * s)) - s * 0.09f);
                   },
                   Hex(0xFFFFFF, 0.9f));
    FillCircle(image, cx + dir * s * 0.5f, cy - s * 0.1f, s * 0.13f, Hex(0xFFFFFF));
    // The pupil sits slightly nearer the nose than the white, so the fish looks where it swims.
    FillCircle(image, cx + dir * s * 0.53f, cy - s * 0.1f, s * 0.07f, Hex(0x102030));
}

// A star-shaped burst where balls explode.
void PaintBurst(Image& image, float cx, float cy, float radius, const Rgba& colour)
{
    FillCircle(image, cx, cy, radius * 0.9f, {colour.r, colour.g, colour.b, 0.35f}, radius * 0.6f);
    PaintSymbol(image, Symbol::Star, cx, cy, radius, {1, 0.97f, 0.85f, 0.95f});
    // Eight sparks, 45 degrees apart and turned by 0.2 radians, circle the star at 1.35 radii. For
    // a radius of 30 that is about 40 pixels out, clear of the glow's solid part.
    for (int i = 0; i < 8; ++i) {
        float a = kPi / 4 * float(i) + 0.2f;
        FillCircle(image, cx + std::cos(a) * radius * 1.35f, cy + std::sin(a) * radius * 1.35f, radius * 0.12f, colour);
    }
}

// A bonus coin with its symbol, like the game's hourglass coin.
void PaintCoin(Image& image, float cx, float cy, float radius, const Rgba& colour, Symbol symbol)
{
    FillEllipse(image, cx + 4, cy + radius + 6, radius * 0.9f, radius * 0.25f, 0, {0, 0, 0, 0.3f}, 8);
    // A darker disc under a smaller one in the full colour leaves a rim. The symbol is then
    // painted twice, first as a shadow shifted by (2, 3).
    FillCircle(image, cx, cy, radius, Scale(colour, 0.6f));
    FillCircle(image, cx - 1, cy - 1, radius * 0.9f, colour);
    StrokeCircle(image, cx, cy, radius * 0.82f, 2.5f, Hex(0xFFF2D0, 0.85f));
    PaintSymbol(image, symbol, cx + 2, cy + 3, radius * 0.55f, {0, 0, 0, 0.3f});
    PaintSymbol(image, symbol, cx, cy, radius * 0.55f, Hex(0xFFFFFF));
}

// A computer mouse with one button lit.
void PaintMouse(Image& image, float cx, float cy, bool rightButton)
{
    FillRoundedBox(image, cx - 24, cy - 36, cx + 24, cy + 36, 24, Hex(0xF2F4F2));
    StrokeRoundedBox(image, cx - 24, cy - 36, cx + 24, cy + 36, 24, 3, Hex(0x5A6670));
    const float side = rightButton ? 1.0f : -1.0f;
    PaintShape(image, cx - 24, cy - 36, cx + 24, cy - 2,
               [&](float x, float y) {
                   // The lit area is an intersection: inside the mouse's body by 3 pixels, on the
                   // chosen side of the middle by 1.5, and above cy - 4. With `side` at -1 the
                   // middle test flips to the left button.
                   float body = DistanceToRoundedBox(x, y, cx, cy, 24, 36, 24);
                   float half = std::max(-(x - cx) * side + 1.5f, y - (cy - 4));
                   return std::max(body + 3, half);
               },
               Hex(0xFF9A3A));
    StrokePolyline(image, {{cx, cy - 36}, {cx, cy - 4}}, 2.5f, Hex(0x5A6670));
}

// Each picture calls this and PaintCaption after its scene, so the strips lie over anything that
// reaches into them.
void PaintTitle(Image& image, const Fonts& fonts, int number, const char* title)
{
    PaintShape(image, 0, 0, float(kW), 78, [](float, float y) { return y - 74; },
               [](float, float y) { return MixRgba(Hex(0x06324A, 0.92f), Hex(0x0A4460, 0.85f), y / 78); });
    StrokePolyline(image, {{0, 75}, {float(kW), 75}}, 3, Hex(0xE9C77A, 0.9f));
    FillCircle(image, 52, 38, 25, Hex(0xE2B75A));
    FillCircle(image, 50, 36, 20, Hex(0xF4D58C));
    // Room for three digits and the terminator; snprintf cuts off anything longer.
    char text[4];
    std::snprintf(text, sizeof text, "%d", number);
    DrawOutlinedTextCentred(image, *fonts.bold, text, 36, 51, 51, Hex(0x5A3A10), Hex(0xFFF2C8, 0.5f), 1);
    DrawOutlinedText(image, *fonts.bold, title, 46, 92, 54, Hex(0xFFF4DC), Hex(0x021A26, 0.9f), 5);
}

void PaintCaption(Image& image, const Fonts& fonts, const char* first, const char* second)
{
    // The box starts 4 pixels above the strip's edge at y = 416, leaving room for the edge to be
    // smoothed.
    PaintShape(image, 0, 412, float(kW), float(kH), [](float, float y) { return 416 - y; },
               [](float, float y) { return MixRgba(Hex(0x0A4460, 0.86f), Hex(0x06324A, 0.94f), (y - 416) / 96); });
    StrokePolyline(image, {{0, 418}, {float(kW), 418}}, 3, Hex(0xE9C77A, 0.9f));
    // Both lines at one size, as large as fits the picture's width.
    float size = 34;
    // The wider of the two lines decides, and 30 pixels stay free on each side. Shrinking stops at
    // 26 even if a line is still too wide, so a new caption has to be kept short enough.
    while (size > 26 && std::max(MeasureTextLine(*fonts.regular, first, size), MeasureTextLine(*fonts.regular, second, size)) > kW - 60)
        size -= 1;
    DrawOutlinedTextCentred(image, *fonts.regular, first, size, kW / 2.0f, 458, Hex(0xFFFFFF), Hex(0x021A26, 0.85f), 4);
    DrawOutlinedTextCentred(image, *fonts.regular, second, size, kW / 2.0f, 496, Hex(0xFFFFFF), Hex(0x021A26, 0.85f), 4);
}

void PaintLabel(Image& image, const Fonts& fonts, const char* text, float cx, float baseline)
{
    DrawOutlinedTextCentred(image, *fonts.bold, text, 28, cx, baseline, Hex(0xFFFFFF), Hex(0x021A26, 0.9f), 4);
}

Image Intro(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove g = MakeGroove({{-40, 150}, {200, 190}, {470, 170}, {720, 200}, {900, 175}});
    PaintGroove(image, g);
    // The housing reaches from x = 896 to 972, so it covers the groove's end at x = 900 and the
    // groove seems to run into the machine.
    PaintCrusher(image, {934, 172});
    const float head = GrooveLength(g) - 150;
    // The reds are balls 2 and 3, at 76 and 114 behind the head. The target below uses 2.5 slots,
    // or 95, which is the point where they touch.
    PaintTrain(image, g, head, {kBlue, kGreen, kRed, kRed, kYellow, kBlue, kBlue, kGreen, kYellow, kRed});
    // The shot on its way into the pair of reds.
    Point2 target = GrooveAt(g, head - 2.5f * kBallR * 2);
    StrokeDashedLine(image, {target.x, 340}, {target.x, target.y + 34}, 4, 12, 9, Hex(0xFFFFFF, 0.8f));
    // Starts just above the launcher, whose rim tops out at 368 - 40 - 24 = 304. The ship is
    // painted afterwards and hides the dashes' lower end.
    DrawArrow(image, {target.x, 300}, {target.x, target.y + 30}, 8, 22, Hex(0xFFFFFF, 0.95f));
    PaintShip(image, target.x, 368, kRed, kYellow);
    // The mouse: left button fires, right button swaps.
    PaintMouse(image, 150, 320, false);
    PaintLabel(image, fonts, "Fire", 150, 390);
    PaintMouse(image, 860, 320, true);
    PaintLabel(image, fonts, "Swap", 860, 390);
    // The swap: the two balls trade places.
    DrawArrow(image, {target.x + 52, 352}, {target.x + 52, 316}, 5, 14, Hex(0xFFB640, 0.95f));
    // This arrow points down and the one on the right points up, which together read as an
    // exchange.
    DrawArrow(image, {target.x - 52, 316}, {target.x - 52, 352}, 5, 14, Hex(0xFFB640, 0.95f));
    PaintTitle(image, fonts, 1, "Aim and fire");
    PaintCaption(image, fonts, "Aim with the mouse and click to fire. Three of one colour burst.",
                 "Right-click swaps the ball you hold for the next one.");
    return image;
}

Image Fishes(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove g = MakeGroove({{-40, 210}, {260, 180}, {520, 205}, {800, 175}, {1064, 195}});
    PaintGroove(image, g);
    // The head of the train at the right; the fish rides on the middle green ball.
    const float head = GrooveLength(g) - 230;
    // The greens are balls 3, 4 and 5, so the fish's ball below is taken at slot 4. Reordering
    // this list means changing that number too.
    PaintTrain(image, g, head, {kYellow, kBlue, kRed, kGreen, kGreen, kGreen, kBlue, kYellow, kYellow, kRed, kBlue, kGreen, kRed});
    Point2 fishBall = GrooveAt(g, head - 4 * kBallR * 2);
    // Painted after the train and before the bubble, so the fish lies on its ball with the bubble
    // around it.
    PaintFish(image, fishBall.x + 1, fishBall.y - 1, 16, Hex(0xF28A2E));
    AddBubble(image, fishBall.x, fishBall.y, kBallR * 1.6f, 1.0f);
    StrokeCircle(image, fishBall.x, fishBall.y, kBallR * 1.6f, 2.5f, Hex(0xDFF6FF, 0.8f));
    // The shot that bursts the three greens.
    DrawArrow(image, {fishBall.x, 320}, {fishBall.x, fishBall.y + 36}, 8, 22, Hex(0xFFFFFF, 0.95f));
    PaintShip(image, fishBall.x, 372, kGreen, kRed);
    // The fish swimming free, with a trail of bubbles.
    const Point2 free{fishBall.x + 220, 118};
    // Five bubbles at t = 0.1, 0.3, 0.5, 0.7 and 0.9 on a straight line from beside the caught
    // fish to behind the free one, with radii alternating between 5 and 7.5.
    for (int i = 0; i < 5; ++i) {
        float t = (float(i) + 0.5f) / 5;
        AddBubble(image, fishBall.x + 40 + (free.x - 70 - fishBall.x - 40) * t, fishBall.y - 30 + (free.y - fishBall.y + 30) * t,
                  5 + 2.5f * float(i % 2), 0.8f);
    }
    PaintFish(image, free.x, free.y, 30, Hex(0xF28A2E));
    PaintLabel(image, fonts, "Free!", free.x + 2, free.y + 62);
    PaintTitle(image, fonts, 2, "Rescue the fish");
    PaintCaption(image, fonts, "Some balls carry a fish in a bubble. Burst that ball to set the fish free,",
                 "and be quick: a fish that waits too long slips away.");
    return image;
}

Image Short(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove far = MakeGroove({{-40, 130}, {300, 150}, {600, 128}, {1064, 150}});
    Groove nearer = MakeGroove({{-40, 262}, {340, 245}, {700, 268}, {1064, 250}});
    PaintGroove(image, far);
    PaintGroove(image, nearer);
    const float farHead = GrooveLength(far) - 60;
    PaintTrain(image, far, farHead, {kGreen, kYellow, kBlue, kBlue, kRed, kGreen, kYellow, kYellow, kBlue, kRed, kGreen, kRed, kBlue, kYellow, kGreen});
    // The near train has a gap: balls 4 and 5 are missing.
    const float nearHead = GrooveLength(nearer) - 120;
    // Slots count from 0, so the two neighbouring greens are left out. Balls 3 and 6 are then 114
    // pixels apart between centres, which leaves 76 clear.
    PaintTrain(image, nearer, nearHead, {kRed, kGreen, kYellow, kRed, kGreen, kGreen, kBlue, kYellow, kRed, kRed, kGreen, kBlue}, true, 4, 2);
    // The middle of slots 4 and 5. The ship, the arrow and the dashes all take their x from here,
    // so the shot lines up with the gap.
    Point2 gap = GrooveAt(nearer, nearHead - 4.5f * kBallR * 2);
    Point2 farTarget = GrooveAt(far, farHead - 3.5f * kBallR * 2);
    float x = gap.x;
    (void)farTarget;
    // Ends 60 pixels below the far groove, measured at its first point: 130 + 60 = 190.
    StrokeDashedLine(image, {x, 330}, {x, GrooveAt(far, 0).y + 60}, 4, 12, 9, Hex(0xFFFFFF, 0.85f));
    DrawArrow(image, {x, 228}, {x, 170}, 8, 22, Hex(0xFFFFFF, 0.95f));
    PaintShip(image, x, 372, kBlue, kGreen);
    StrokeCircle(image, gap.x, gap.y, kBallR * 2.2f, 3, Hex(0xFFB640, 0.9f));
    PaintLabel(image, fonts, "Gap", gap.x + 90, gap.y + 50);
    PaintTitle(image, fonts, 3, "Shoot through the gaps");
    PaintCaption(image, fonts, "A gap in the nearer train lets your shot pass through",
                 "to reach the train behind it.");
    return image;
}

Image Slow(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove g = MakeGroove({{-40, 170}, {300, 150}, {620, 180}, {1064, 155}});
    PaintGroove(image, g);
    const float head = GrooveLength(g) - 260;
    std::vector<BallColour> balls = {kRed, kYellow, kGreen, kBlue, kBlue, kYellow, kRed, kGreen, kYellow, kBlue, kRed, kGreen, kYellow, kBlue};
    // Three reds have just burst between the yellows, dropping the hourglass coin.
    PaintTrain(image, g, head, balls, true, 6, 1);
    // The same slot that PaintTrain was told to skip, so the burst fills the hole; the two sixes
    // must change together.
    Point2 burst = GrooveAt(g, head - 6 * kBallR * 2);
    PaintBurst(image, burst.x, burst.y, 30, Hex(0xFF8A6A));
    // The coin's x also places the ship, the steering arrow and the label, so they move together.
    const float coinX = burst.x + 120, coinY = 262;
    StrokeDashedLine(image, {burst.x + 24, burst.y + 26}, {coinX - 14, coinY - 30}, 4, 10, 8, Hex(0xFFE7A8, 0.9f));
    PaintCoin(image, coinX, coinY, 30, RgbaFromHex(0xE0A21F), Symbol::Hourglass);
    // The ship steers under it to catch it.
    PaintShip(image, coinX, 380, kGreen, kBlue);
    // Stops 80 pixels left of the ship's middle, just short of the fin tip at 74.
    DrawArrow(image, {coinX - 170, 372}, {coinX - 80, 372}, 7, 18, Hex(0xFFFFFF, 0.95f));
    PaintLabel(image, fonts, "Catch it!", coinX + 120, 300);
    // The whole train crawls: a slow sign over its head.
    Point2 front = GrooveAt(g, head + kBallR);
    PaintCoin(image, front.x + 60, front.y - 52, 17, RgbaFromHex(0xE0A21F), Symbol::Hourglass);
    PaintLabel(image, fonts, "Slow", front.x + 120, front.y - 42);
    PaintTitle(image, fonts, 4, "The slow-down bonus");
    PaintCaption(image, fonts, "Chains of bursts drop bonuses. Steer under one to catch it.",
                 "The hourglass slows every train for a few seconds.");
    return image;
}

Image Long(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove g = MakeGroove({{-40, 330}, {150, 300}, {260, 200}, {440, 140}, {640, 190}, {760, 290}, {890, 250}, {900, 160}});
    PaintGroove(image, g);
    PaintCrusher(image, {902, 130});
    std::vector<BallColour> balls;
    // The modulus below must match the number of colours here.
    const BallColour set[] = {kRed, kGreen, kBlue, kYellow, kPink};
    // Hashing the index gives a mixed order that is the same on every run, so the picture comes
    // out identical each time. Neighbours may share a colour.
    for (int i = 0; i < 26; ++i) balls.push_back(set[HashU32(uint32_t(i) * 7 + 3) % 5]);
    // The balls take 26 * 38 = 988 pixels and the tug sits 4 farther back, so the groove must be
    // at least 110 + 992 = 1102 long for the tug not to be held at its start.
    PaintTrain(image, g, GrooveLength(g) - 110, balls);
    PaintShip(image, 470, 372, kBlue, kRed);
    DrawArrow(image, {470, 330}, {470, 250}, 8, 22, Hex(0xFFFFFF, 0.95f));
    PaintLabel(image, fonts, "Crusher", 902, 215 - 10);
    PaintTitle(image, fonts, 5, "Long trains");
    PaintCaption(image, fonts, "These trains are long. Break them up early,",
                 "before their front balls reach the crusher.");
    return image;
}

Image Fast(const Fonts& fonts)
{
    Image image = MakeImage(kW, kH);
    PaintBackground(image);
    Groove g = MakeGroove({{-40, 190}, {300, 165}, {640, 195}, {1064, 170}});
    PaintGroove(image, g);
    const float head = GrooveLength(g) - 330;
    // Must equal the number of balls in the PaintTrain call below, because the streaks measure the
    // train's tail from it.
    const int count = 11;
    // Speed streaks behind the train.
    for (int line = 0; line < 5; ++line) {
        Point2 direction;
        const float across = (float(line) - 2) * 11;
        // The remainder varies the lengths without a random source: 70, 160, 130, 100 and 70
        // pixels for the five lines.
        const float length = 70 + 30 * float((line * 3) % 4);
        Point2 tail = GrooveAt(g, head - float(count) * kBallR * 2 - 30, &direction);
        // (-direction.y, direction.x) is at right angles to the travel, so `across` spreads the
        // streaks from -22 to 22 over the groove's width. The second term moves them 10 pixels
        // farther back.
        Point2 a{tail.x - direction.y * across - direction.x * 10, tail.y + direction.x * across - direction.y * 10};
        StrokePolyline(image, {a, {a.x - direction.x * length, a.y - direction.y * length}}, 4, Hex(0xFFFFFF, 0.75f));
    }
    PaintTrain(image, g, head, {kYellow, kYellow, kBlue, kRed, kRed, kGreen, kBlue, kYellow, kGreen, kGreen, kRed});
    // 1.6 radii ahead of the front ball's centre, about 11 pixels clear of its edge. The three
    // arrows follow from here and fade as they go.
    Point2 front = GrooveAt(g, head + kBallR * 1.6f);
    for (int i = 0; i < 3; ++i)
        DrawArrow(image, {front.x + 14 + 34 * float(i), front.y}, {front.x + 40 + 34 * float(i), front.y}, 9, 20,
                  Hex(0xFFB640, 0.95f - 0.2f * float(i)));
    PaintLabel(image, fonts, "Fast!", front.x + 70, front.y - 36);
    // Between balls 3 and 4, the pair of reds that the red ball in the launcher would complete.
    Point2 target = GrooveAt(g, head - 3.5f * kBallR * 2);
    DrawArrow(image, {target.x, 330}, {target.x, target.y + 34}, 8, 22, Hex(0xFFFFFF, 0.95f));
    PaintShip(image, target.x, 372, kRed, kGreen);
    PaintTitle(image, fonts, 6, "Fast trains");
    PaintCaption(image, fonts, "Here the trains roll fast. Keep your shots coming",
                 "and swap to the colour you need.");
    return image;
}

}  // namespace

// Returns false on the first failure. Missing fonts stop it before anything is written, but a
// failed write leaves the earlier pictures in the folder.
bool WriteTutorialPictures(const std::string& folder)
{
    Fonts fonts;
    fonts.bold = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    fonts.regular = LoadFontFace(DejaVuPath("DejaVuSans.ttf"));
    if (!fonts.bold || !fonts.regular) {
        std::fprintf(stderr, "map: cannot read the DejaVu fonts\n");
        return false;
    }
    // Pairs each file name with its painter. The painters share one signature, so a new picture
    // needs just a function and a row here.
    const struct {
        const char* name;
        Image (*paint)(const Fonts&);
    } pictures[] = {
        {"ru_intro.dds", Intro}, {"ru_fishes.dds", Fishes}, {"ru_short.dds", Short},
        {"ru_slow.dds", Slow},   {"ru_long.dds", Long},     {"ru_fast.dds", Fast},
    };
    for (const auto& p : pictures) {
        Image image = p.paint(fonts);
        // Has to follow the painting, since the title and caption strips run the full width and
        // would fill the corners again.
        MaskRoundedCorners(image, 18);
        if (!WriteTexture(folder, p.name, image)) return false;
    }
    return true;
}
