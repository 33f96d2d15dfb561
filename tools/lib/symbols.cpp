/*
 * Evaluates twelve flat shapes as signed distances and paints them onto an image with soft edges.
 * SymbolDistance builds each shape from simple distances, joined by min for a union, max for an
 * intersection and a negated distance for a cut. PaintSymbol calls it for the pixels of a bounding
 * box and turns distance into coverage.
 */
#include "lib/symbols.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance to a regular polygon with n sides and inner radius r (a flat side at the
// bottom when `rotation` is 0).
float Polygon(float x, float y, int n, float r, float rotation)
{
    float a = std::atan2(x, -y) - rotation;
    float sector = 2 * kPi / float(n);
    // Folds the angle onto the nearest side's normal, leaving -sector / 2 to sector / 2, so one
    // cosine serves all sides. With n = 3 and no rotation, the point (0, -1) gives local = 0 and
    // distance 1 - r.
    float local = a - sector * std::floor(a / sector + 0.5f);
    return Length(x, y) * std::cos(local) - r;
}

float Segment(float px, float py, float ax, float ay, float bx, float by)
{
    float dx = bx - ax, dy = by - ay;
    // Clamping the projection to the ends gives round caps. The two ends must differ, or this
    // divides by zero.
    float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return Length(px - ax - dx * t, py - ay - dy * t);
}

float Star(float x, float y, int points, float outer, float inner)
{
    // Distance to the star outline, signed by an inside test against the star's polygon.
    float best = 1e9f;
    bool inside = false;
    int n = points * 2;
    for (int i = 0; i < n; ++i) {
        float a0 = kPi * float(i) / float(points), a1 = kPi * float(i + 1) / float(points);
        float r0 = i % 2 ? inner : outer, r1 = i % 2 ? outer : inner;
        float ax = r0 * std::sin(a0), ay = r0 * std::cos(a0);
        float bx = r1 * std::sin(a1), by = r1 * std::cos(a1);
        best = std::min(best, Segment(x, y, ax, ay, bx, by));
        // Even-odd test: an edge crossing the ray towards +x flips the side. The first condition
        // also rules out by == ay, so the division is defined.
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) inside = !inside;
    }
    return inside ? -best : best;
}

}  // namespace

float SymbolDistance(Symbol symbol, float x, float y)
{
    switch (symbol) {
    case Symbol::Disc:
        return Length(x, y) - 0.8f;
    case Symbol::Triangle:
        return Polygon(x, y + 0.12f, 3, 0.42f, 0);
    case Symbol::Square:
        return std::max(std::fabs(x), std::fabs(y)) - 0.62f;
    case Symbol::Star:
        return Star(x, y + 0.05f, 5, 0.98f, 0.42f);
    case Symbol::Wave: {
        // Two thick parallel waves.
        float best = 1e9f;
        for (float offset : {-0.3f, 0.3f}) {
            float yy = y - offset - 0.2f * std::sin(x * 3.6f);
            float band = std::fabs(yy) - 0.13f;
            best = std::min(best, std::max(band, std::fabs(x) - 0.85f));
        }
        return best;
    }
    case Symbol::Ring:
        return std::fabs(Length(x, y) - 0.62f) - 0.2f;
    case Symbol::Crosshair: {
        float ring = std::fabs(Length(x, y) - 0.62f) - 0.09f;
        float bars = std::min(std::max(std::fabs(x) - 0.07f, std::fabs(y) - 0.95f),
                              std::max(std::fabs(y) - 0.07f, std::fabs(x) - 0.95f));
        float hole = 0.2f - Length(x, y);
        // The hole clears only the bars within 0.2 of the centre.
        return std::min(ring, std::max(bars, hole));
    }
    case Symbol::ArrowsBack: {
        // Two chevrons pointing left.
        float best = 1e9f;
        for (float offset : {-0.25f, 0.35f}) {
            float xx = x - offset;
            float d = Segment(xx, std::fabs(y), -0.35f, 0.0f, 0.2f, 0.55f) - 0.14f;
            best = std::min(best, d);
        }
        return best;
    }
    case Symbol::Octagon: {
        float octagon = Polygon(x, y, 8, 0.78f, kPi / 8);
        float bars = std::min(std::max(std::fabs(x + 0.2f) - 0.1f, std::fabs(y) - 0.38f),
                              std::max(std::fabs(x - 0.2f) - 0.1f, std::fabs(y) - 0.38f));
        return std::max(octagon, -bars);
    }
    case Symbol::Hourglass: {
        float frame = std::max(std::fabs(x) - 0.55f, std::fabs(std::fabs(y) - 0.78f) - 0.08f);
        // The half width grows from 0.08 at the waist to 0.53 at |y| = 0.7, where the frame bars
        // begin.
        float glass = std::max(std::fabs(x) - (0.08f + 0.45f * std::fabs(y) / 0.7f), std::fabs(y) - 0.7f);
        return std::min(frame, glass);
    }
    case Symbol::Spiral: {
        float r = Length(x, y), a = std::atan2(y, x);
        // Distance to the nearest turn of an Archimedean spiral r = 0.12 (a + 2 pi k).
        float turn = 0.12f * 2 * kPi;
        // Measured from a = -pi, so crossing the atan2 seam changes along by exactly one turn,
        // which the rounding of k absorbs.
        float along = r - 0.12f * (a + kPi);
        float k = std::round(along / turn);
        float d = std::fabs(along - k * turn) - 0.09f;
        return std::max(d, r - 0.92f);
    }
    case Symbol::Bomb: {
        float body = Length(x + 0.08f, y + 0.12f) - 0.62f;
        float neck = std::max(std::fabs(x - 0.32f + (y - 0.55f)) - 0.12f, std::fabs(y - 0.58f) - 0.14f);
        float fuse = Segment(x, y, 0.38f, 0.66f, 0.62f, 0.86f) - 0.05f;
        float spark = Star(x - 0.7f, y - 0.9f, 4, 0.22f, 0.07f);
        return std::min(std::min(body, neck), std::min(fuse, spark));
    }
    }
    return 1;
}

void PaintSymbol(Image& image, Symbol symbol, float cx, float cy, float radius, const Rgba& colour)
{
    // The margin leaves room for the soft rim. Clipping to the image empties the loops when the
    // symbol lies wholly outside.
    int x0 = std::max(0, int(cx - radius * 1.1f) - 2), x1 = std::min(image.width - 1, int(cx + radius * 1.1f) + 2);
    int y0 = std::max(0, int(cy - radius * 1.1f) - 2), y1 = std::min(image.height - 1, int(cy + radius * 1.1f) + 2);
    const float pixel = 1.0f / radius;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Samples the pixel centre and flips y, because rows grow downwards. radius must not
            // be 0.
            float sx = (float(x) + 0.5f - cx) / radius, sy = (cy - float(y) - 0.5f) / radius;
            float d = SymbolDistance(symbol, sx, sy);
            // Coverage is 0.5 on the outline and falls from 1 to 0 across one pixel: with radius
            // 50, d = 0.005 lies a quarter pixel outside and covers 0.25.
            float cover = std::clamp(0.5f - d / pixel, 0.0f, 1.0f);
            if (cover > 0) BlendPixel(image, x, y, colour, cover);
        }
}
