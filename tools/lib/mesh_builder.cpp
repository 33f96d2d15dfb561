/*
 * Builds triangle meshes for the game: shapes turned from a profile, boxes, quads, extrusions and
 * terrain, plus the tools to place, merge, animate and check them. The generators emit vertices
 * through PushVertex and triangles through PushTriangle, which holds the winding rule in one
 * place; round shapes only prepare a profile and leave the rest to MakeLathe. Parts are then
 * transformed and joined by AppendMesh, sampled over time by MakeFrames and handed to the model
 * writer by MakeMeshFile. Indices are 16-bit, which bounds the size of a mesh.
 */
#include "lib/mesh_builder.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

constexpr float kPi = 3.14159265358979f;

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Normalize(V3 a)
{
    float l = std::sqrt(Dot(a, a));
    // A zero vector comes back unchanged, so callers get no NaN from degenerate input.
    return l > 0 ? Scale(a, 1.0f / l) : a;
}

// Rodrigues rotation about a unit axis.
V3 Rotate(V3 p, V3 axis, float angle)
{
    // With no turn the axis may be anything, even zero. With a turn it must not be zero, as p
    // would then merely shrink by cos(angle).
    if (angle == 0) return p;
    axis = Normalize(axis);
    float c = std::cos(angle), s = std::sin(angle);
    return Add(Add(Scale(p, c), Scale(Cross(axis, p), s)), Scale(axis, Dot(axis, p) * (1 - c)));
}

}  // namespace

// Callers give the corners in mathematically positive order about the outward normal, that is with
// Cross(b - a, c - a) pointing outwards. Code that reads the index list back meets the opposite
// order.
void PushTriangle(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c)
{
    // The game culls triangles that are clockwise on its y-down screen, which is the
    // mathematically positive orientation in its left-handed world: store them reversed.
    mesh.indices.push_back(a);
    mesh.indices.push_back(c);
    mesh.indices.push_back(b);
}

uint16_t PushVertex(Mesh& mesh, V3 p, V3 n, float u, float v)
{
    mesh.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    // The returned index is 16-bit, so a mesh has to stay within 65536 vertices for it to be
    // right.
    return uint16_t(mesh.vertices.size() - 1);
}

// Turns a profile of (radius, height) points about the y axis. The profile must run from top to
// bottom on the outside, since both normals and winding rely on that direction. Each point becomes
// one ring of vertices; a point given twice in a row makes a hard edge, because its two rings get
// separate normals. Fewer than two points or three slices give an empty mesh.
Mesh MakeLathe(const std::vector<ProfilePoint>& profile, int slices)
{
    Mesh mesh;
    const int count = int(profile.size());
    if (count < 2 || slices < 3) return mesh;
    // Distance travelled along the profile, which becomes v, so the texture is spread by length
    // and not by point count.
    std::vector<float> along(count, 0);
    for (int i = 1; i < count; ++i) {
        float dr = profile[i].r - profile[i - 1].r, dy = profile[i].y - profile[i - 1].y;
        along[i] = along[i - 1] + std::sqrt(dr * dr + dy * dy);
    }
    const float total = along[count - 1] > 0 ? along[count - 1] : 1;
    auto same = [&](int a, int b) {
        return profile[a].r == profile[b].r && profile[a].y == profile[b].y;
    };
    for (int i = 0; i < count; ++i) {
        // Tangent: backwards at the first point of a hard-edge pair, forwards at the
        // second, central elsewhere.
        int from = i > 0 ? i - 1 : i, to = i + 1 < count ? i + 1 : i;
        if (i + 1 < count && same(i, i + 1) && i > 0) to = i;
        else if (i > 0 && same(i, i - 1)) from = i;
        float dr = profile[to].r - profile[from].r, dy = profile[to].y - profile[from].y;
        // Outward normal of a profile running top-down: the tangent turned by -90 degrees.
        float nr = -dy, ny = dr;
        float nl = std::sqrt(nr * nr + ny * ny);
        // A point without a tangent, as when neighbours coincide, gets an upward normal.
        if (nl > 0) { nr /= nl; ny /= nl; } else { nr = 0; ny = 1; }
        // One vertex more than slices: the first and last lie in the same place but need u = 0 and
        // u = 1, or the texture would run backwards across the last slice.
        for (int j = 0; j <= slices; ++j) {
            float u = float(j) / float(slices);
            // The quarter turn puts u = 0.25 at the front: there a = 0, so sx = 0 and sz = -1. At
            // u = 0.5 the vertex lies on +x.
            float a = 2 * kPi * (u - 0.25f);
            float sx = std::sin(a), sz = -std::cos(a);
            PushVertex(mesh, {profile[i].r * sx, profile[i].y, profile[i].r * sz},
                       {nr * sx, ny, nr * sz}, u, along[i] / total);
        }
    }
    const int ring = slices + 1;
    for (int i = 0; i + 1 < count; ++i) {
        // The two rings of a hard edge coincide, so a band between them would have no area.
        if (same(i, i + 1)) continue;
        for (int j = 0; j < slices; ++j) {
            uint16_t p00 = uint16_t(i * ring + j), p01 = uint16_t(p00 + 1);
            uint16_t p10 = uint16_t(p00 + ring), p11 = uint16_t(p10 + 1);
            // Slices run towards +x on the front and rings run down: (p00, p01, p10) turns
            // positively about the outward normal. Skip the sliver at an axis.
            if (profile[i].r > 0) PushTriangle(mesh, p00, p01, p10);
            // On the axis a ring shrinks to a point and each quad to a single triangle. A sphere's
            // top band thus keeps only this one and its bottom band only the other.
            if (profile[i + 1].r > 0) PushTriangle(mesh, p01, p11, p10);
        }
    }
    return mesh;
}

Mesh MakeSphere(float radius, int slices, int stacks)
{
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= stacks; ++i) {
        float a = kPi * float(i) / float(stacks);
        float r = radius * std::sin(a);
        // Rounding leaves sin(pi) slightly off zero; an exact 0 closes the pole and lets MakeLathe
        // recognise the axis.
        if (i == 0 || i == stacks) r = 0;
        profile.push_back({r, radius * std::cos(a)});
    }
    return MakeLathe(profile, slices);
}

// Two half circles, the upper one raised and the lower one sunk by halfLength. The equator appears
// in both, and the band between those two rings is the straight wall. The total height is 2 *
// (halfLength + radius).
Mesh MakeCapsule(float radius, float halfLength, int slices, int capStacks)
{
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= capStacks; ++i) {
        float a = 0.5f * kPi * float(i) / float(capStacks);
        profile.push_back({i == 0 ? 0 : radius * std::sin(a), halfLength + radius * std::cos(a)});
    }
    for (int i = 0; i <= capStacks; ++i) {
        float a = 0.5f * kPi + 0.5f * kPi * float(i) / float(capStacks);
        profile.push_back({i == capStacks ? 0 : radius * std::sin(a),
                           -halfLength + radius * std::cos(a)});
    }
    return MakeLathe(profile, slices);
}

Mesh MakeCylinder(float radius, float halfHeight, int slices, bool capped)
{
    std::vector<ProfilePoint> profile;
    // The rim points are doubled so that flat caps and round wall are shaded apart. For radius 1
    // and half height 1 the profile is 1 + 2 + 1 = 4 long, so the top cap takes v 0 to 0.25, the
    // wall 0.25 to 0.75 and the bottom cap the rest.
    if (capped) profile.push_back({0, halfHeight});
    profile.push_back({radius, halfHeight});
    if (capped) profile.push_back({radius, halfHeight});
    profile.push_back({radius, -halfHeight});
    if (capped) {
        profile.push_back({radius, -halfHeight});
        profile.push_back({0, -halfHeight});
    }
    return MakeLathe(profile, slices);
}

Mesh MakeTorus(float ringRadius, float tubeRadius, int ringSegments, int tubeSegments)
{
    // A closed circle as the profile: start at the top of the tube, go outwards and down.
    std::vector<ProfilePoint> profile;
    // The last point repeats the first to close the tube with its own v. Keep ringRadius above
    // tubeRadius: MakeLathe leaves out triangles at rings whose radius is not positive.
    for (int i = 0; i <= tubeSegments; ++i) {
        float a = 2 * kPi * float(i) / float(tubeSegments);
        profile.push_back({ringRadius + tubeRadius * std::sin(a), tubeRadius * std::cos(a)});
    }
    return MakeLathe(profile, ringSegments);
}

// h holds half the edge lengths, so the box spans -h to h. Each face has four vertices of its own,
// 24 in all, because a shared corner could carry only one normal and one texture position.
Mesh MakeBox(V3 h)
{
    Mesh mesh;
    struct Face {
        V3 n, right, up;
    } faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        auto corner = [&](float sr, float su) {
            // In a cube of half size 1 the face centre is its normal; adding the two edge
            // directions reaches a corner, which is then stretched by h.
            V3 p = Add(Add(f.n, Scale(f.right, sr)), Scale(f.up, su));
            return V3{p.x * h.x, p.y * h.y, p.z * h.z};
        };
        uint16_t a = PushVertex(mesh, corner(-1, -1), f.n, 0, 1);
        uint16_t b = PushVertex(mesh, corner(1, -1), f.n, 1, 1);
        uint16_t c = PushVertex(mesh, corner(1, 1), f.n, 1, 0);
        uint16_t d = PushVertex(mesh, corner(-1, 1), f.n, 0, 0);
        // right x up = -n for these bases (left-handed pairs), so go the other way round.
        if (Dot(Cross(f.right, f.up), f.n) > 0) {
            PushTriangle(mesh, a, b, c);
            PushTriangle(mesh, a, c, d);
        } else {
            PushTriangle(mesh, a, c, b);
            PushTriangle(mesh, a, d, c);
        }
    }
    return mesh;
}

// A rectangle facing -z. Give x0 < x1 and y0 < y1: the texture's top row (v = 0) goes to y1.
Mesh MakeQuad(float x0, float y0, float x1, float y1, float z)
{
    Mesh mesh;
    V3 n{0, 0, -1};
    uint16_t a = PushVertex(mesh, {x0, y0, z}, n, 0, 1);
    uint16_t b = PushVertex(mesh, {x1, y0, z}, n, 1, 1);
    uint16_t c = PushVertex(mesh, {x1, y1, z}, n, 1, 0);
    uint16_t d = PushVertex(mesh, {x0, y1, z}, n, 0, 0);
    // (a, b, c) turns positively about +z, so about the normal -z it is (a, c, b).
    PushTriangle(mesh, a, c, b);
    PushTriangle(mesh, a, d, c);
    return mesh;
}

// The outline must run counter-clockwise in x and y and have extent in both, as the texture
// mapping divides by its width and height. The caps are fans, so the whole outline has to be
// visible from its first point; a convex one qualifies. The result has 6 vertices per outline
// point: one on each cap and four for its wall.
Mesh MakeExtrusion(const std::vector<ProfilePoint>& outline, float halfDepth)
{
    Mesh mesh;
    const int n = int(outline.size());
    if (n < 3) return mesh;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const ProfilePoint& p : outline) {
        minX = std::fmin(minX, p.r); maxX = std::fmax(maxX, p.r);
        minY = std::fmin(minY, p.y); maxY = std::fmax(maxY, p.y);
    }
    auto uOf = [&](float x) { return (x - minX) / (maxX - minX); };
    auto vOf = [&](float y) { return (maxY - y) / (maxY - minY); };
    // Caps: the front (-z) and the back (+z), fanned from the first point.
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? -halfDepth : halfDepth;
        V3 nrm{0, 0, side == 0 ? -1.0f : 1.0f};
        uint16_t base = uint16_t(mesh.vertices.size());
        for (const ProfilePoint& p : outline) PushVertex(mesh, {p.r, p.y, z}, nrm, uOf(p.r), vOf(p.y));
        for (int i = 1; i + 1 < n; ++i) {
            // The outline turns positively about +z.
            if (side == 1) PushTriangle(mesh, base, uint16_t(base + i), uint16_t(base + i + 1));
            else PushTriangle(mesh, base, uint16_t(base + i + 1), uint16_t(base + i));
        }
    }
    // Walls with their own flat normals.
    for (int i = 0; i < n; ++i) {
        const ProfilePoint& p = outline[i];
        const ProfilePoint& q = outline[(i + 1) % n];
        // The edge direction turned by -90 degrees: a bottom edge running towards +x gets (0, -1,
        // 0), which points out of a counter-clockwise outline.
        V3 nrm = Normalize({q.y - p.y, -(q.r - p.r), 0});
        float u0 = float(i) / float(n), u1 = float(i + 1) / float(n);
        uint16_t a = PushVertex(mesh, {p.r, p.y, -halfDepth}, nrm, u0, 0);
        uint16_t b = PushVertex(mesh, {q.r, q.y, -halfDepth}, nrm, u1, 0);
        uint16_t c = PushVertex(mesh, {q.r, q.y, halfDepth}, nrm, u1, 1);
        uint16_t d = PushVertex(mesh, {p.r, p.y, halfDepth}, nrm, u0, 1);
        PushTriangle(mesh, a, b, c);
        PushTriangle(mesh, a, c, d);
    }
    return mesh;
}

// A grid centred on the origin with (cellsX + 1) * (cellsZ + 1) vertices; both cell counts must be
// positive. The v coordinate runs from 1 at the -z edge to 0 at the +z edge.
Mesh MakeTerrain(float width, float depth, int cellsX, int cellsZ,
                 const std::function<float(float x, float z)>& height)
{
    Mesh mesh;
    const float dx = width / float(cellsX), dz = depth / float(cellsZ), e = 0.5f * std::fmin(dx, dz);
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            float x = -0.5f * width + float(i) * dx, z = -0.5f * depth + float(j) * dz;
            // Slopes are measured over half a cell to either side, so on the border height is
            // asked for points slightly outside the terrain and must answer there too.
            float hx = height(x + e, z) - height(x - e, z), hz = height(x, z + e) - height(x, z - e);
            // For height = x, hx is 2e and the normal becomes (-1, 1, 0) normalised, leaning away
            // from the climb.
            V3 n = Normalize({-hx, 2 * e, -hz});
            PushVertex(mesh, {x, height(x, z), z}, n, float(i) / float(cellsX),
                       1 - float(j) / float(cellsZ));
        }
    const int row = cellsX + 1;
    for (int j = 0; j < cellsZ; ++j)
        for (int i = 0; i < cellsX; ++i) {
            uint16_t a = uint16_t(j * row + i), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + row), d = uint16_t(c + 1);
            // x then z turns negatively about +y, so (a, c, b) is the positive order.
            PushTriangle(mesh, a, c, b);
            PushTriangle(mesh, b, c, d);
        }
    return mesh;
}

// Smooth normals from the triangles: sum the face normals at each position, then give every vertex
// there the normalised sum. Vertices at the same place are joined whatever their index, which
// hides texture seams but also rounds off hard edges.
void RecomputeNormals(Mesh& mesh)
{
    std::map<std::tuple<long, long, long>, V3> sums;
    auto key = [](const MdlVertex& v) {
        // Positions are matched to a thousandth of a unit: 1.2341 and 1.2344 both become 1234.
        // Floats compared directly would miss vertices that differ only by rounding.
        return std::make_tuple(std::lround(v.x * 1000), std::lround(v.y * 1000), std::lround(v.z * 1000));
    };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MdlVertex& a = mesh.vertices[mesh.indices[i]];
        const MdlVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MdlVertex& c = mesh.vertices[mesh.indices[i + 2]];
        // Stored triangles turn negatively about their outward normal.
        V3 n = Cross(Sub({c.x, c.y, c.z}, {a.x, a.y, a.z}), Sub({b.x, b.y, b.z}, {a.x, a.y, a.z}));
        for (const MdlVertex* v : {&a, &b, &c}) {
            V3& s = sums[key(*v)];
            // The cross product is not normalised: its length is twice the triangle's area, so
            // large faces count for more.
            s = Add(s, n);
        }
    }
    for (MdlVertex& v : mesh.vertices) {
        auto found = sums.find(key(v));
        // A collapsed shape has no triangles to learn from: keep what it had.
        if (found == sums.end() || Dot(found->second, found->second) < 1e-20f) continue;
        V3 n = Normalize(found->second);
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
    }
}

V3 TransformPoint(const PartTransform& t, V3 p)
{
    // Scale first, then turn, then move: the scale acts along the part's own axes and the position
    // is not affected by either.
    p = {p.x * t.scale.x, p.y * t.scale.y, p.z * t.scale.z};
    return Add(Rotate(p, t.axis, t.angle), t.position);
}

void TransformMesh(Mesh& mesh, const PartTransform& t)
{
    for (MdlVertex& v : mesh.vertices) {
        V3 p = TransformPoint(t, {v.x, v.y, v.z});
        // Normals scale by the inverse of the scale (here by its cofactors, which point
        // the same way and stay defined when a part is scaled to nothing).
        V3 n{v.nx * t.scale.y * t.scale.z, v.ny * t.scale.x * t.scale.z, v.nz * t.scale.x * t.scale.y};
        // When two or more axes are scaled to nothing the cofactors vanish; the old normal is
        // better than none.
        if (Dot(n, n) < 1e-12f) n = {v.nx, v.ny, v.nz};
        // A mirror makes the cofactors point inwards. For scale (-1, 1, 1) they give (x, -y, -z),
        // and the sign change turns that into the mirrored (-x, y, z).
        if (t.scale.x * t.scale.y * t.scale.z < 0) n = Scale(n, -1);
        n = Normalize(Rotate(n, t.axis, t.angle));
        v = {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
    }
    if (t.scale.x * t.scale.y * t.scale.z < 0)
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
}

bool AppendMesh(Mesh& into, const Mesh& part, const PartTransform& t)
{
    // Checked before anything is changed, so on false the target mesh is as it was.
    if (into.vertices.size() + part.vertices.size() > std::numeric_limits<uint16_t>::max()) return false;
    // Work on a copy: the caller's part stays unplaced and can be appended again elsewhere.
    Mesh placed = part;
    TransformMesh(placed, t);
    const uint16_t base = uint16_t(into.vertices.size());
    into.vertices.insert(into.vertices.end(), placed.vertices.begin(), placed.vertices.end());
    // The part counts its vertices from 0; they now start at base.
    for (uint16_t i : placed.indices) into.indices.push_back(uint16_t(base + i));
    return true;
}

std::vector<Mesh> MakeFrames(int count, bool loop, const std::function<Mesh(float t)>& shape)
{
    std::vector<Mesh> frames;
    for (int k = 0; k < count; ++k) {
        // Four looping frames sample 0, 0.25, 0.5 and 0.75, leaving out 1 because playback returns
        // to frame 0. Without a loop they sample 0, 1/3, 2/3 and 1, so the end is reached. A
        // single frame uses 0.
        float t = loop ? float(k) / float(count) : (count > 1 ? float(k) / float(count - 1) : 0);
        frames.push_back(shape(t));
        // The model file stores one index list for all frames, so a shape whose topology changes
        // with t is refused with an empty result.
        if (frames.back().vertices.size() != frames[0].vertices.size() ||
            frames.back().indices != frames[0].indices)
            return {};
    }
    return frames;
}

// Returns the number of the first triangle that would be culled from its outer side, or -1 if none
// is found. It compares the stored winding with the sum of the corner normals.
int FindMisWoundTriangle(const Mesh& mesh)
{
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MdlVertex& a = mesh.vertices[mesh.indices[i]];
        const MdlVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MdlVertex& c = mesh.vertices[mesh.indices[i + 2]];
        V3 pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z}, pc{c.x, c.y, c.z};
        V3 ab = Sub(pb, pa), ac = Sub(pc, pa);
        V3 cross = Cross(ab, ac);
        // Slivers (collapsed parts of animation frames) show nothing: skip them.
        if (std::sqrt(Dot(cross, cross)) <= 1e-4f * (Dot(ab, ab) + Dot(ac, ac)) + 1e-9f) continue;
        V3 n{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
        // Visible triangles turn negatively about their normal in the game's world.
        if (Dot(cross, n) >= 0) return int(i / 3);
    }
    return -1;
}

MdlFile MakeMeshFile(const std::vector<Mesh>& frames, const std::string& texture)
{
    MdlFile file;
    file.body = MdlBody::Mesh;
    file.texture = texture;
    if (frames.empty()) return file;
    // Only the first frame's indices are kept, so the frames must share one topology, as those
    // from MakeFrames do.
    file.indices = frames[0].indices;
    for (const Mesh& m : frames) file.frames.push_back(m.vertices);
    return file;
}

void MapTextureRect(Mesh& mesh, float u0, float v0, float u1, float v1)
{
    for (MdlVertex& v : mesh.vertices) {
        v.u = u0 + (u1 - u0) * v.u;
        v.v = v0 + (v1 - v0) * v.v;
    }
}
