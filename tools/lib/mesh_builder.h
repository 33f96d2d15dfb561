// Procedural triangle meshes for the model files. Every builder emits triangles in the
// winding the game's fixed cull mode keeps: counter-clockwise as seen on the game's screen
// from the side the normals point to. Builders only ever add triangles through
// PushTriangle, so that rule lives in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lib/mdl_writer.h"

struct Mesh {
    std::vector<MdlVertex> vertices;
    std::vector<uint16_t> indices;  // three per triangle
};

struct V3 {
    float x, y, z;
};

// A profile point for lathes: distance from the axis and height. Two equal consecutive
// points make a hard edge there (each side keeps its own normal).
struct ProfilePoint {
    float r, y;
};

// Placement of a part: scale, then rotation (axis and angle in radians), then position.
// A negative scale mirrors the part; the winding is repaired so it stays visible.
struct PartTransform {
    V3 scale{1, 1, 1};
    V3 axis{0, 1, 0};
    float angle = 0;
    V3 position{0, 0, 0};
};

// Adds one triangle given counter-clockwise about its outward normal in the right-handed
// sense (the usual mathematical orientation); stores it in the game's visible order.
void PushTriangle(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c);
uint16_t PushVertex(Mesh& mesh, V3 p, V3 n, float u, float v);

// Surface of revolution about the y axis; the profile runs from the top of the axis
// outwards and down. u goes once around (u = 0.25 faces -z, towards the camera of a
// default view), v follows the profile's length from 0 at the top to 1 at the bottom.
Mesh MakeLathe(const std::vector<ProfilePoint>& profile, int slices);
Mesh MakeSphere(float radius, int slices, int stacks);
// Capsule along the y axis: half-length of the straight part plus hemispherical ends.
Mesh MakeCapsule(float radius, float halfLength, int slices, int capStacks);
Mesh MakeCylinder(float radius, float halfHeight, int slices, bool capped);
// Torus about the y axis: ring radius and tube radius.
Mesh MakeTorus(float ringRadius, float tubeRadius, int ringSegments, int tubeSegments);
// Box centred on the origin with half-extents; each face maps the whole texture.
Mesh MakeBox(V3 halfSize);
// A flat quad in the plane z = `z`, facing -z, spanning x0..x1 and y0..y1, UV 0..1 with
// v = 0 at the top.
Mesh MakeQuad(float x0, float y0, float x1, float y1, float z);
// Extrusion of a convex outline (counter-clockwise in x, y) from z = -halfDepth to
// +halfDepth, with flat caps mapped planar over the outline's bounds.
Mesh MakeExtrusion(const std::vector<ProfilePoint>& outline, float halfDepth);
// Height field over x 0..width and z 0..depth centred on the origin, facing up.
Mesh MakeTerrain(float width, float depth, int cellsX, int cellsZ,
                 const std::function<float(float x, float z)>& height);

// Smooth normals from the triangles, shared across seams (vertices at one position),
// for shapes deformed by a function the normals cannot follow.
void RecomputeNormals(Mesh& mesh);

V3 TransformPoint(const PartTransform& t, V3 p);
void TransformMesh(Mesh& mesh, const PartTransform& t);
// Appends `part` placed by `t`; false when the result would exceed 16-bit indices.
bool AppendMesh(Mesh& into, const Mesh& part, const PartTransform& t = PartTransform{});

// Vertex-animation frames: frame k is `shape(k / (count - 1))` for a non-looping
// animation, or `shape(k / count)` when `loop` is set. Every frame must share the
// topology of frame 0; an empty result means it did not.
std::vector<Mesh> MakeFrames(int count, bool loop, const std::function<Mesh(float t)>& shape);

// Index of the first triangle whose winding disagrees with its vertex normals (seen from
// the side the normals point to it must be counter-clockwise on the game's screen), or -1.
// Triangles of (near) zero area are skipped: animation frames may collapse parts.
int FindMisWoundTriangle(const Mesh& mesh);

// The model file of `frames` (all of one topology) with the given texture name.
MdlFile MakeMeshFile(const std::vector<Mesh>& frames, const std::string& texture);

// Texture atlases: squeezes the part's whole 0..1 texture square into the rectangle
// u0..u1, v0..v1 of a shared picture.
void MapTextureRect(Mesh& mesh, float u0, float v0, float u1, float v1);
// Triangles in a mesh.
inline int TriangleCount(const Mesh& mesh) { return int(mesh.indices.size() / 3); }
