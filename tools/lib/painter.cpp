/*
 * Draws antialiased shapes into an image by asking, for each pixel of a box, how far its centre
 * lies from the shape's edge. Most drawing functions only choose a box and a distance function and
 * hand both to PaintShape, which turns distance into coverage and blends. Combining distances
 * before painting, by minimum for a union or by absolute value for an outline, keeps a translucent
 * colour from being laid twice where parts overlap. Corner masking and text write their pixels
 * themselves. Calls blend over what is already there, so their order decides what ends up on top.
 */
#include "lib/painter.h"

#include <algorithm>
#include <cmath>

namespace {

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float Smooth(float t)
{
    // The clamp makes this usable for any distance; the slope is zero at both ends, so a wide edge
    // shows no visible start or stop.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

void PaintShape(Image& image, float x0, float y0, float x1, float y1, const DistanceFn& distance,
                const ColourFn& colour, float softness)
{
    // Keeps the division by `soft` below defined; a softness of 0 gives a hard, practically
    // unsmoothed edge.
    const float soft = std::max(softness, 0.001f);
    // Grown by `soft` because coverage reaches half the softness beyond the edge. The caller's box
    // must enclose the whole shape, since pixels outside it are not visited.
    const int ix0 = std::max(0, int(std::floor(x0 - soft))), iy0 = std::max(0, int(std::floor(y0 - soft)));
    const int ix1 = std::min(image.width - 1, int(std::ceil(x1 + soft)));
    const int iy1 = std::min(image.height - 1, int(std::ceil(y1 + soft)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // With softness 1, distances of -0.5, 0 and 0.5 give coverage 1, 0.5 and 0. With
            // softness 8, a distance of 2 gives Smooth(0.25), about 0.16. Half coverage thus
            // always lies on the shape's edge, however soft it is.
            const float d = distance(px, py);
            // A crisp edge is linear over one pixel; wider ones ease in and out.
            float cover = soft <= 1 ? std::clamp(0.5f - d / soft, 0.0f, 1.0f) : Smooth(0.5f - d / soft);
            // Also spares the call of `colour` for pixels the shape does not touch.
            if (cover <= 0) continue;
            BlendPixel(image, x, y, colour(px, py), cover);
        }
}

void PaintShape(Image& image, float x0, float y0, float x1, float y1, const DistanceFn& distance,
                const Rgba& colour, float softness)
{
    PaintShape(image, x0, y0, x1, y1, distance, [&](float, float) { return colour; }, softness);
}

float DistanceToSegment(float px, float py, Point2 a, Point2 b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Position of the nearest point along the segment, held between its ends. For a = (0, 0), b =
    // (10, 0) and the point (13, 4), 1.3 becomes 1 and the distance is 5. If a and b coincide it
    // is the distance to a.
    float t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
    return Length(px - a.x - dx * t, py - a.y - dy * t);
}

float DistanceToRoundedBox(float px, float py, float cx, float cy, float halfW, float halfH, float radius)
{
    // An oversized radius is cut to the smaller half size, which gives a pill instead of a
    // negative inner box.
    radius = std::min(radius, std::min(halfW, halfH));
    float qx = std::fabs(px - cx) - (halfW - radius), qy = std::fabs(py - cy) - (halfH - radius);
    float outside = Length(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float DistanceToPolygon(float px, float py, const std::vector<Point2>& polygon)
{
    float best = 1e9f;
    bool inside = false;
    const size_t n = polygon.size();
    // j trails i by one and starts at the last point, so the closing edge is included. With no
    // points the loop does not run and the result is 1e9, far outside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[j];
        best = std::min(best, DistanceToSegment(px, py, a, b));
        // Counts edges crossed by a ray towards +x. Comparing both ends with the same `>` counts a
        // corner at the ray's height once, and skips level edges, whose b.y - a.y would divide by
        // zero.
        if ((a.y > py) != (b.y > py) && px < a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside ? -best : best;
}

void FillCircle(Image& image, float cx, float cy, float radius, const Rgba& colour, float softness)
{
    PaintShape(image, cx - radius, cy - radius, cx + radius, cy + radius,
               [&](float x, float y) { return Length(x - cx, y - cy) - radius; }, colour, softness);
}

void FillEllipse(Image& image, float cx, float cy, float rx, float ry, float angle, const Rgba& colour,
                 float softness)
{
    const float c = std::cos(angle), s = std::sin(angle), r = std::max(rx, ry);
    // A square of the longer radius holds the ellipse at any angle.
    PaintShape(image, cx - r, cy - r, cx + r, cy + r,
               [&](float x, float y) {
                   // Turns the pixel back by `angle` into the ellipse's own axes.
                   float lx = (x - cx) * c + (y - cy) * s, ly = -(x - cx) * s + (y - cy) * c;
                   // Scaled circle distance, corrected to pixels by the local stretch.
                   float k = Length(lx / rx, ly / ry);
                   // Half the gradient length of k squared. For rx = 20, ry = 10 and lx = 22, ly =
                   // 0: k = 1.1, g = 0.055 and the result is 2, the true distance. At the centre g
                   // is 0, so the shorter radius stands in for the quotient. Both radii must be
                   // above 0.
                   float g = Length(lx / (rx * rx), ly / (ry * ry));
                   return g > 0 ? k * (k - 1) / g : -std::min(rx, ry);
               },
               colour, softness);
}

void StrokeCircle(Image& image, float cx, float cy, float radius, float width, const Rgba& colour)
{
    const float r = radius + width;
    // The absolute value makes a band on both sides of the circle: radius 10 and width 4 cover
    // distances 8 to 12 from the centre.
    PaintShape(image, cx - r, cy - r, cx + r, cy + r,
               [&](float x, float y) { return std::fabs(Length(x - cx, y - cy) - radius) - width / 2; }, colour);
}

void FillRoundedBox(Image& image, float x0, float y0, float x1, float y1, float radius, const Rgba& colour,
                    float softness)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    PaintShape(image, x0, y0, x1, y1,
               [&](float x, float y) { return DistanceToRoundedBox(x, y, cx, cy, hw, hh, radius); }, colour,
               softness);
}

void StrokeRoundedBox(Image& image, float x0, float y0, float x1, float y1, float radius, float width,
                      const Rgba& colour)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    PaintShape(image, x0 - width, y0 - width, x1 + width, y1 + width,
               [&](float x, float y) {
                   // The line straddles the box's edge, half of it outside, which is why the
                   // painted box is grown by `width`.
                   return std::fabs(DistanceToRoundedBox(x, y, cx, cy, hw, hh, radius)) - width / 2;
               },
               colour);
}

void FillPolygon(Image& image, const std::vector<Point2>& polygon, const Rgba& colour, float softness)
{
    if (polygon.size() < 3) return;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point2& p : polygon) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    PaintShape(image, x0, y0, x1, y1, [&](float x, float y) { return DistanceToPolygon(x, y, polygon); },
               colour, softness);
}

void StrokePolyline(Image& image, const std::vector<Point2>& points, float width, const Rgba& colour,
                    float softness)
{
    if (points.empty()) return;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Point2& p : points) {
        x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    const float half = width / 2;
    PaintShape(image, x0 - half, y0 - half, x1 + half, y1 + half,
               [&](float x, float y) {
                   // The nearest segment decides, so joints are round and are painted once. The
                   // line is not closed: repeat the first point at the end for a closed one.
                   float best = 1e9f;
                   for (size_t i = 0; i + 1 < points.size(); ++i)
                       best = std::min(best, DistanceToSegment(x, y, points[i], points[i + 1]));
                   // A single point has no segments and becomes a round dot.
                   if (points.size() == 1) best = Length(x - points[0].x, y - points[0].y);
                   return best - half;
               },
               colour, softness);
}

void DrawArrow(Image& image, Point2 from, Point2 to, float width, float headLength, const Rgba& colour,
               float softness)
{
    const float dx = to.x - from.x, dy = to.y - from.y, len = Length(dx, dy);
    if (len <= 0) return;
    const float ux = dx / len, uy = dy / len;
    const Point2 neck{to.x - ux * headLength, to.y - uy * headLength};
    // Half the head's width, kept wider than the shaft: width 4 and headLength 10 give max(5.2, 6)
    // = 6.
    const float headHalf = std::max(width * 1.3f, headLength * 0.6f);
    // One outline, so the shaft and the head blend as a single shape.
    const std::vector<Point2> head = {to, {neck.x - uy * headHalf, neck.y + ux * headHalf},
                                      {neck.x + uy * headHalf, neck.y - ux * headHalf}};
    // One pixel into the head, so the shaft and the triangle overlap and no faint seam shows
    // between them.
    const Point2 shaftEnd{neck.x + ux * 1.0f, neck.y + uy * 1.0f};
    const float m = headHalf + width;
    PaintShape(image, std::min(from.x, to.x) - m, std::min(from.y, to.y) - m, std::max(from.x, to.x) + m,
               std::max(from.y, to.y) + m,
               [&](float x, float y) {
                   float shaft = DistanceToSegment(x, y, from, shaftEnd) - width / 2;
                   return std::min(shaft, DistanceToPolygon(x, y, head));
               },
               colour, softness);
}

void StrokeDashedLine(Image& image, Point2 a, Point2 b, float width, float dash, float gap, const Rgba& colour)
{
    const float dx = b.x - a.x, dy = b.y - a.y, len = Length(dx, dy);
    if (len <= 0) return;
    // Dashes get round ends of width / 2 beyond s and e, so the visible gap is gap - width: dash
    // 10, gap 6 and width 4 look like 14 on, 2 off. The last dash is cut at b. dash + gap must be
    // above 0, or the loop does not advance.
    for (float s = 0; s < len; s += dash + gap) {
        float e = std::min(len, s + dash);
        StrokePolyline(image, {{a.x + dx * s / len, a.y + dy * s / len}, {a.x + dx * e / len, a.y + dy * e / len}},
                       width, colour);
    }
}

void DrawGlossyBall(Image& image, float cx, float cy, float radius, const Rgba& colour, float shadow)
{
    // Painted before the ball, which then covers the part of the shadow beneath it.
    if (shadow > 0)
        FillEllipse(image, cx + radius * 0.15f, cy + radius * 0.92f, radius * 0.95f, radius * 0.32f, 0,
                    {0, 0, 0, shadow}, radius * 0.5f);
    PaintShape(image, cx - radius, cy - radius, cx + radius, cy + radius,
               [&](float x, float y) { return Length(x - cx, y - cy) - radius; },
               [&](float x, float y) {
                   // A sphere lit from the upper left with a darker rim and a bounce light
                   // from below.
                   float nx = (x - cx) / radius, ny = (y - cy) / radius;
                   // Height of the sphere's surface towards the viewer. Edge pixels can have
                   // centres just outside the radius, where the root's argument would be negative.
                   float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
                   // y grows downwards, so negative weights on nx and ny put the light at the
                   // upper left.
                   float light = std::max(0.0f, -0.45f * nx - 0.55f * ny + 0.70f * nz);
                   float rim = std::pow(1 - nz, 2.0f);
                   // Brightness is 0.45 + 0.75 * 0.7 = 0.975 at the centre and 0.45 - 0.25 + 0.12
                   // = 0.32 at the lowest point, where the bounce light softens the dark rim.
                   float k = 0.45f + 0.75f * light - 0.25f * rim + 0.12f * std::max(0.0f, ny) * rim;
                   // The alpha of `colour` is not used; the ball is opaque up to its edge.
                   Rgba c{colour.r * k, colour.g * k, colour.b * k, 1};
                   float hx = nx + 0.38f, hy = ny + 0.42f;
                   // A highlight centred at (-0.38, -0.42) radii, falling to 1/e about 0.16 radii
                   // away.
                   float spot = std::exp(-(hx * hx + hy * hy) / 0.025f);
                   return MixRgba(c, {1, 1, 1, 1}, std::min(1.0f, spot * 0.95f));
               });
}

void MaskRoundedCorners(Image& image, float radius)
{
    const float w = float(image.width), h = float(image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels along a straight border have their centres half a pixel inside, so d = -0.5
            // and k = 1: they stay as they are and just the corners change. A second call would
            // multiply the edge pixels' alpha again.
            float d = DistanceToRoundedBox(float(x) + 0.5f, float(y) + 0.5f, w / 2, h / 2, w / 2, h / 2, radius);
            float k = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (k >= 1) continue;
            Rgba c = UnpackArgb(PixelAt(image, x, y));
            c.a *= k;
            PixelAt(image, x, y) = PackArgb(c);
        }
}

void DrawOutlinedText(Image& image, const FontFace& face, const std::string& text, float pixelHeight, float x,
                      float baselineY, const Rgba& fill, const Rgba& outline, float outlineWidth)
{
    // Work in a window around the line only: the blur costs the window's size.
    const float width = MeasureTextLine(face, text, pixelHeight);
    // Room for the blur to fade out before the window ends: an outline width of 2 gives 8 pixels.
    const int pad = int(std::ceil(outlineWidth * 3)) + 2;
    const int wx0 = std::max(0, int(x) - pad), wy0 = std::max(0, int(baselineY - pixelHeight) - pad);
    const int wx1 = std::min(image.width, int(x + width) + pad + 1);
    // The window reaches 0.35 of the text height below the baseline for letters that hang under
    // it.
    const int wy1 = std::min(image.height, int(baselineY + pixelHeight * 0.35f) + pad + 1);
    const int ww = wx1 - wx0, wh = wy1 - wy0;
    if (ww <= 0 || wh <= 0) return;
    std::vector<float> cover = TextCoverage(ww, wh, face, text, pixelHeight, x - float(wx0), baselineY - float(wy0));
    if (outlineWidth > 0) {
        // Blurred as a copy, because the sharp coverage is still needed for the fill, which goes
        // on top of the outline.
        std::vector<float> halo = cover;
        BlurChannel(halo, ww, wh, std::max(1, int(std::lround(outlineWidth / 2))), 2, false);
        // Blurring thins out narrow strokes, so the halo is strengthened: a value of 0.4 already
        // gives full outline coverage.
        for (int j = 0; j < wh; ++j)
            for (int i = 0; i < ww; ++i)
                BlendPixel(image, wx0 + i, wy0 + j, outline, std::min(1.0f, halo[size_t(j) * ww + i] * 2.5f));
    }
    for (int j = 0; j < wh; ++j)
        for (int i = 0; i < ww; ++i) {
            float k = cover[size_t(j) * ww + i];
            if (k > 0) BlendPixel(image, wx0 + i, wy0 + j, fill, k);
        }
}

void DrawOutlinedTextCentred(Image& image, const FontFace& face, const std::string& text, float pixelHeight,
                             float cx, float baselineY, const Rgba& fill, const Rgba& outline, float outlineWidth)
{
    const float width = MeasureTextLine(face, text, pixelHeight);
    DrawOutlinedText(image, face, text, pixelHeight, cx - width / 2, baselineY, fill, outline, outlineWidth);
}
