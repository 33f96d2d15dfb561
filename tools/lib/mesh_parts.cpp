/*
 * Builds mesh parts by pushing vertices that already carry their normals, then letting those
 * normals decide the order of each triangle's corners. Triangles reach PushTriangle through
 * PushFacing, either directly or by way of the helpers that sum vertex normals. Vertices must be
 * in the mesh before a triangle names them, because the winding test reads their stored positions.
 * Indices are 16-bit, so one mesh has room for 65536 vertices.
 */
#include "lib/mesh_parts.h"

#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

// The cross product of the edges leaving a is the normal of the order a, b, c; if it points
// against `outward`, b and c swap. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), so an outward of
// (0,0,-1) stores a, c, b. A zero product keeps the given order.
void PushFacing(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, V3 outward)
{
    const V3 pa = VertexPosition(mesh.vertices[a]), pb = VertexPosition(mesh.vertices[b]),
             pc = VertexPosition(mesh.vertices[c]);
    if (V3Dot(V3Cross(V3Sub(pb, pa), V3Sub(pc, pa)), outward) >= 0) PushTriangle(mesh, a, b, c);
    else PushTriangle(mesh, a, c, b);
}

void PushByNormals(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c)
{
    // The sum is not normalized, since only the sign of its dot product matters.
    V3 n = V3Add(V3Add(VertexNormal(mesh.vertices[a]), VertexNormal(mesh.vertices[b])),
                 VertexNormal(mesh.vertices[c]));
    PushFacing(mesh, a, b, c, n);
}

// Splits along the diagonal a-c. Each half picks its winding on its own, so a bent quad still
// works, but corners given out of order would make the halves overlap.
void PushQuadByNormals(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    PushByNormals(mesh, a, b, c);
    PushByNormals(mesh, a, c, d);
}

void PushFlatTriangle(Mesh& mesh, V3 a, V3 b, V3 c, V3 outward, const float uv[6])
{
    // A triangle of zero area leaves n at zero, as V3Normalize returns a zero vector unchanged.
    V3 n = V3Normalize(V3Cross(V3Sub(b, a), V3Sub(c, a)));
    if (V3Dot(n, outward) < 0) n = V3Scale(n, -1);
    uint16_t ia = PushVertex(mesh, a, n, uv[0], uv[1]);
    uint16_t ib = PushVertex(mesh, b, n, uv[2], uv[3]);
    uint16_t ic = PushVertex(mesh, c, n, uv[4], uv[5]);
    // n has already been turned outwards, so the winding and the stored normals agree.
    PushFacing(mesh, ia, ib, ic, n);
}

void AppendGrid(Mesh& mesh, int rows, int columns, bool closeColumns,
                const std::function<GridPoint(int row, int column)>& point)
{
    // Taken before any vertex is pushed, so a grid can join a mesh that already has parts.
    const uint16_t base = uint16_t(mesh.vertices.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            GridPoint g = point(r, c);
            PushVertex(mesh, g.p, V3Normalize(g.n), g.u, g.v);
        }
    // The modulo brings the column after the last back to column 0: with 8 columns, at(1, 8) is
    // base + 8, the start of row 1.
    auto at = [&](int r, int c) { return uint16_t(base + r * columns + (c % columns)); };
    const int spans = closeColumns ? columns : columns - 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < spans; ++c) PushQuadByNormals(mesh, at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
}

Mesh MakeLatheArc(const std::vector<ProfilePoint>& profile, int slices, float a0, float a1, bool inward)
{
    Mesh mesh;
    const int count = int(profile.size());
    if (count < 2 || slices < 1) return mesh;
    // Distance travelled along the profile up to each point; divided by the total it becomes v, so
    // the texture is not stretched where points lie far apart.
    std::vector<float> along(count, 0);
    for (int i = 1; i < count; ++i)
        along[i] = along[i - 1] + std::hypot(profile[i].r - profile[i - 1].r, profile[i].y - profile[i - 1].y);
    const float total = along[count - 1] > 0 ? along[count - 1] : 1;
    auto same = [&](int a, int b) { return profile[a].r == profile[b].r && profile[a].y == profile[b].y; };
    // Both end angles get their own vertices, even on a full turn, so u can be 0 on one side of
    // the seam and 1 on the other.
    const int ring = slices + 1;
    for (int i = 0; i < count; ++i) {
        // The tangent runs from the previous point to the next, which smooths the normal. At a
        // doubled point the first twin looks only back and the second only ahead.
        int from = i > 0 ? i - 1 : i, to = i + 1 < count ? i + 1 : i;
        if (i + 1 < count && same(i, i + 1) && i > 0) to = i;
        else if (i > 0 && same(i, i - 1)) from = i;
        float dr = profile[to].r - profile[from].r, dy = profile[to].y - profile[from].y;
        // The tangent turned by a quarter: straight down (dr 0, dy -2) gives (1, 0), away from the
        // axis, and straight outwards (dr 1, dy 0) gives (0, 1), up.
        float nr = -dy, ny = dr, nl = std::hypot(nr, ny);
        if (nl > 0) { nr /= nl; ny /= nl; } else { nr = 0; ny = 1; }
        if (inward) { nr = -nr; ny = -ny; }
        for (int j = 0; j <= slices; ++j) {
            float t = float(j) / float(slices), a = a0 + (a1 - a0) * t;
            float c = std::cos(a), s = std::sin(a);
            PushVertex(mesh, {profile[i].r * c, profile[i].y, profile[i].r * s}, {nr * c, ny, nr * s}, t,
                       along[i] / total);
        }
    }
    for (int i = 0; i + 1 < count; ++i) {
        if (same(i, i + 1)) continue;
        for (int j = 0; j < slices; ++j) {
            // Ring i holds p00 and p01, ring i + 1 holds p10 and p11. With 8 slices, i = 2 and j =
            // 3 give 21, 22, 30 and 31.
            uint16_t p00 = uint16_t(i * ring + j), p01 = uint16_t(p00 + 1);
            uint16_t p10 = uint16_t(p00 + ring), p11 = uint16_t(p10 + 1);
            // A point on the axis makes one of the two triangles a sliver: leave it out.
            if (profile[i].r > 0) PushByNormals(mesh, p00, p01, p10);
            if (profile[i + 1].r > 0) PushByNormals(mesh, p01, p11, p10);
        }
    }
    return mesh;
}

void AppendDoubleSidedStrip(Mesh& mesh, const std::vector<V3>& root, const std::vector<V3>& edge, V3 side,
                            const std::function<void(V3 p, float* u, float* v)>& uv)
{
    const size_t n = std::min(root.size(), edge.size());
    if (n < 2) return;
    side = V3Normalize(side);
    // Each side needs its own vertices because the normals are opposite. They alternate root,
    // edge, so pair i starts at base + 2 * i.
    for (int face = 0; face < 2; ++face) {
        V3 normal = face == 0 ? side : V3Scale(side, -1);
        const uint16_t base = uint16_t(mesh.vertices.size());
        for (size_t i = 0; i < n; ++i)
            for (const V3& p : {root[i], edge[i]}) {
                float u = 0, v = 0;
                uv(p, &u, &v);
                PushVertex(mesh, p, normal, u, v);
            }
        for (size_t i = 0; i + 1 < n; ++i) {
            uint16_t r0 = uint16_t(base + 2 * i), e0 = uint16_t(r0 + 1), r1 = uint16_t(r0 + 2), e1 = uint16_t(r0 + 3);
            PushFacing(mesh, r0, r1, e1, normal);
            PushFacing(mesh, r0, e1, e0, normal);
        }
    }
}

// Linear, so coordinates outside 0..1 land outside the rectangle, and a second call maps the
// already mapped values again.
void MapIntoRect(Mesh& mesh, float u0, float v0, float u1, float v1)
{
    for (MdlVertex& v : mesh.vertices) {
        v.u = u0 + (u1 - u0) * v.u;
        v.v = v0 + (v1 - v0) * v.v;
    }
}

Mesh MakeShard(int sides, float radius, float halfLength, uint32_t seed, float texScale, float shoulder)
{
    Mesh mesh;
    std::vector<V3> ring;
    for (int k = 0; k < sides; ++k) {
        // The jitter is at most 0.175 of a step either way, so neighbours stay at least 0.65 of a
        // step apart and the ring keeps its order. The second hash argument separates the draws.
        float a = 2 * kPi * (float(k) + 0.35f * (HashUnit(k, 0, 0, seed) - 0.5f)) / float(sides);
        float r = radius * (0.72f + 0.38f * HashUnit(k, 1, 0, seed));
        float y = halfLength * 0.22f * (HashUnit(k, 2, 0, seed) - 0.5f);
        ring.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    const V3 top{radius * 0.25f * (HashUnit(0, 3, 0, seed) - 0.5f), halfLength * (0.85f + 0.3f * HashUnit(0, 4, 0, seed)),
                 radius * 0.25f * (HashUnit(0, 5, 0, seed) - 0.5f)};
    const V3 bottom{radius * 0.25f * (HashUnit(0, 6, 0, seed) - 0.5f),
                    -halfLength * (0.5f + 0.3f * HashUnit(0, 7, 0, seed)),
                    radius * 0.25f * (HashUnit(0, 8, 0, seed) - 0.5f)};
    auto face = [&](V3 a, V3 b, V3 c) {
        V3 centre = V3Scale(V3Add(V3Add(a, b), c), 1.0f / 3);
        V3 n = V3Normalize(V3Cross(V3Sub(b, a), V3Sub(c, a)));
        // The shard surrounds the origin, so the direction to the face's centre serves as outwards
        // and callers may give corners in either order.
        if (V3Dot(n, centre) < 0) n = V3Scale(n, -1);
        // Project along the face's strongest axis so the texture keeps its proportions.
        float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        float uv[6];
        const V3 corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const V3& p = corners[i];
            float u = ax >= ay && ax >= az ? p.z : p.x;
            float v = ay >= ax && ay >= az ? p.z : p.y;
            uv[2 * i] = 0.5f + u * texScale;
            uv[2 * i + 1] = 0.5f - v * texScale;
        }
        PushFlatTriangle(mesh, a, b, c, n, uv);
    };
    if (shoulder <= 0) {
        for (int k = 0; k < sides; ++k) {
            const V3& a = ring[k];
            const V3& b = ring[(k + 1) % sides];
            face(top, a, b);
            face(bottom, b, a);
        }
        return mesh;
    }
    // A column: the ring raised and lowered into two, walls between, points on both ends.
    const float lift = shoulder * halfLength;
    // Only the upper ring moves by the full lift: shoulder 0.5 and half-length 2 raise it by 1,
    // lower the other by 0.6 and raise the top by 0.5. The bottom tip stays, so a shoulder below
    // 0.65 keeps the lower ring above it.
    for (int k = 0; k < sides; ++k) {
        const V3 a = V3Add(ring[k], {0, lift, 0}), b = V3Add(ring[(k + 1) % sides], {0, lift, 0});
        const V3 c = V3Add(ring[k], {0, -lift * 0.6f, 0}), d = V3Add(ring[(k + 1) % sides], {0, -lift * 0.6f, 0});
        face(V3Add(top, {0, lift * 0.5f, 0}), a, b);
        face(bottom, d, c);
        face(a, c, d);
        face(a, d, b);
    }
    return mesh;
}
