// Flat shapes with rounded outlines for menus and panels: pills, rounded rectangles and
// rounded polygons, made into bevelled slabs (buttons, boards), flat panes (glass) and
// tubes swept along the outline (frames). Everything lies in the x-y plane with its
// front towards -z, the side a default camera sees.
#pragma once

#include <vector>

#include "lib/mesh_builder.h"

// A point of a closed outline with its outward unit normal in the plane.
struct OutlinePoint {
    float x, y;
    float nx, ny;
};
using Outline = std::vector<OutlinePoint>;

// A convex polygon (corners counter-clockwise about +z) with every corner rounded to
// `radius`, `segments` steps per corner.
Outline MakeRoundedPolygon(const std::vector<V3>& corners, float radius, int segments);
// A rectangle centred on (cx, cy); a radius of halfHeight makes a pill.
Outline MakeRoundedRect(float cx, float cy, float halfWidth, float halfHeight, float radius,
                        int segments);
// The outline moved outwards by `distance` (negative: inwards) along its normals.
Outline OffsetOutline(const Outline& outline, float distance);

// A texture rectangle in 0..1 coordinates (v = 0 at the top of the picture).
struct UvRect {
    float u0, v0, u1, v1;
};
// The rectangle of pixels (x, y, width, height) of a picture of the given size.
UvRect PixelRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight);

// A flat pane filling the outline at depth z, fanned from its centre, facing -z
// (front) or +z (back).
Mesh MakeOutlinePane(const Outline& outline, float z, bool front);

// A slab of the outline from z = -halfDepth (front) to +halfDepth (back) whose front and
// back edges are rounded off by `bevel` in `steps` steps: a pressable button or a board.
Mesh MakeBevelledSlab(const Outline& outline, float halfDepth, float bevel, int steps);

// A round tube of `radius` along the closed outline (its centre line), `sides` around.
// u follows the outline once around, v goes once around the tube, starting at the front.
Mesh MakeOutlineTube(const Outline& outline, float radius, int sides);

// Planar texture mapping: the box (x0, y0)-(x1, y1) of the mesh's x and y maps onto the
// rectangle, y1 at its top. With mirrorBack, faces whose normals point to +z are mapped
// mirrored in u, so a picture reads the same from behind.
void MapPlanar(Mesh& mesh, float x0, float y0, float x1, float y1, const UvRect& rect,
               bool mirrorBack = false);
// Maps the mesh's own (u, v) in 0..1 into the rectangle.
void MapIntoRect(Mesh& mesh, const UvRect& rect);

// The smallest box around the mesh's positions.
void MeshBounds(const Mesh& mesh, V3* lowest, V3* highest);

// Signed distance from (x, y) to the shape: negative inside. For painting pictures that
// match the shapes exactly.
float RoundedRectDistance(float x, float y, float cx, float cy, float halfWidth, float halfHeight,
                          float radius);
// Any convex outline (the distance to its nearest edge).
float OutlineDistance(const Outline& outline, float x, float y);
