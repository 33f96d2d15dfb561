// Antialiased 2D drawing for pictures made by code: shapes given as signed distances in
// pixels (negative inside), painted "over" what is there, optionally with a soft edge
// for shadows and glows; glossy balls; lines, arrows and polygons; outlined text.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/font_raster.h"
#include "lib/image.h"

struct Point2 {
    float x, y;
};

// Signed distance in pixels from a pixel centre to a shape; colour of the shape there.
using DistanceFn = std::function<float(float x, float y)>;
using ColourFn = std::function<Rgba(float x, float y)>;

// Paints the shape inside the box [x0, x1] x [y0, y1] (pixels, clipped to the picture).
// Coverage is 1 inside and falls to 0 across `softness` pixels at the edge (1 gives a
// crisp antialiased edge; larger values blur it, for shadows and glows).
void PaintShape(Image& image, float x0, float y0, float x1, float y1, const DistanceFn& distance,
                const ColourFn& colour, float softness = 1);
void PaintShape(Image& image, float x0, float y0, float x1, float y1, const DistanceFn& distance,
                const Rgba& colour, float softness = 1);

// Distances, for building shapes.
float DistanceToSegment(float px, float py, Point2 a, Point2 b);
float DistanceToRoundedBox(float px, float py, float cx, float cy, float halfW, float halfH,
                           float radius);
// Signed distance to a closed polygon (any winding; even-odd inside test).
float DistanceToPolygon(float px, float py, const std::vector<Point2>& polygon);

void FillCircle(Image& image, float cx, float cy, float radius, const Rgba& colour, float softness = 1);
void FillEllipse(Image& image, float cx, float cy, float rx, float ry, float angle, const Rgba& colour,
                 float softness = 1);
void StrokeCircle(Image& image, float cx, float cy, float radius, float width, const Rgba& colour);
void FillRoundedBox(Image& image, float x0, float y0, float x1, float y1, float radius,
                    const Rgba& colour, float softness = 1);
void StrokeRoundedBox(Image& image, float x0, float y0, float x1, float y1, float radius, float width,
                      const Rgba& colour);
void FillPolygon(Image& image, const std::vector<Point2>& polygon, const Rgba& colour,
                 float softness = 1);
// A line of the given width with round ends through all the points.
void StrokePolyline(Image& image, const std::vector<Point2>& points, float width, const Rgba& colour,
                    float softness = 1);
// A thick arrow from `from` to `to` with a triangular head of the given length.
void DrawArrow(Image& image, Point2 from, Point2 to, float width, float headLength,
               const Rgba& colour, float softness = 1);
// A dashed line: dashes of `dash` pixels with gaps of `gap` pixels.
void StrokeDashedLine(Image& image, Point2 a, Point2 b, float width, float dash, float gap,
                      const Rgba& colour);

// A glossy ball lit from the upper left, in the colour `colour`, with a soft shadow
// below it when `shadow` is above 0 (its opacity).
void DrawGlossyBall(Image& image, float cx, float cy, float radius, const Rgba& colour, float shadow);

// Multiplies the picture's alpha by a rounded box mask (for rounded picture corners).
void MaskRoundedCorners(Image& image, float radius);

// Text with a soft dark outline baked around it, left end at x.
void DrawOutlinedText(Image& image, const FontFace& face, const std::string& text, float pixelHeight,
                      float x, float baselineY, const Rgba& fill, const Rgba& outline,
                      float outlineWidth);
// The same, centred on cx.
void DrawOutlinedTextCentred(Image& image, const FontFace& face, const std::string& text,
                             float pixelHeight, float cx, float baselineY, const Rgba& fill,
                             const Rgba& outline, float outlineWidth);
