// More mesh parts for the content tools: triangles and quads wound from their normals,
// arcs of lathes, flat double-sided fins, grids with per-vertex normals and faceted
// crystal shards. Everything still goes through PushTriangle.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "lib/mesh_builder.h"

inline V3 V3Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 V3Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 V3Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float V3Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 V3Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float V3Length(V3 a) { return std::sqrt(V3Dot(a, a)); }
inline V3 V3Normalize(V3 a)
{
    float l = V3Length(a);
    return l > 0 ? V3Scale(a, 1.0f / l) : a;
}
inline V3 V3Lerp(V3 a, V3 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}; }
inline V3 VertexPosition(const MdlVertex& v) { return {v.x, v.y, v.z}; }
inline V3 VertexNormal(const MdlVertex& v) { return {v.nx, v.ny, v.nz}; }

// Adds the triangle of three existing vertices in the order that faces `outward`.
void PushFacing(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, V3 outward);
// The same, facing the way the three vertex normals point on average.
void PushByNormals(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c);
// A quad a-b-c-d (in order round its edge) as two triangles facing their vertex normals.
void PushQuadByNormals(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d);

// A flat triangle with its own three vertices and the normal of its plane turned towards
// `outward`; uv per corner.
void PushFlatTriangle(Mesh& mesh, V3 a, V3 b, V3 c, V3 outward, const float uv[6]);

// A grid of rows x columns vertices from a function giving position, normal and texture
// coordinates, joined into quads facing the normals. `closeColumns` joins the last column
// to the first (a tube).
struct GridPoint {
    V3 p, n;
    float u, v;
};
void AppendGrid(Mesh& mesh, int rows, int columns, bool closeColumns,
                const std::function<GridPoint(int row, int column)>& point);

// A lathe over part of the turn: angles a0 to a1 (radians, measured from +x towards +z),
// the profile running from top to bottom. `inward` turns the surface to face the axis.
// u runs along the angle, v along the profile, each 0..1.
Mesh MakeLatheArc(const std::vector<ProfilePoint>& profile, int slices, float a0, float a1,
                  bool inward);

// A flat fin between a root line and an outer edge of the same number of points, seen from
// both sides: one copy faces `side`, the other the opposite way. `uv` maps a position to
// texture coordinates.
void AppendDoubleSidedStrip(Mesh& mesh, const std::vector<V3>& root, const std::vector<V3>& edge,
                            V3 side, const std::function<void(V3 p, float* u, float* v)>& uv);

// Remaps a part's texture coordinates (0..1) into the rectangle u0..u1, v0..v1 of an
// atlas.
void MapIntoRect(Mesh& mesh, float u0, float v0, float u1, float v1);

// A crystal shard, flat shaded, about the origin along y with half-length `halfLength`
// and radius `radius`: an irregular bipyramid with `sides` faces round its middle, or,
// with `shoulder` above 0, a column whose walls run from -shoulder to +shoulder of the
// half-length between two pointed ends. The same seed gives the same shard. Texture
// coordinates are projected along the dominant axis of each face, `texScale` per unit.
Mesh MakeShard(int sides, float radius, float halfLength, uint32_t seed, float texScale, float shoulder = 0);
