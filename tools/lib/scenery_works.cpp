#include "lib/scenery_works.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"
#include "lib/scenery.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// A hull's cross-section at one station: half-beam w, depth d, from the left rim over
// the keel to the right rim.
std::vector<P2D> HullSection(float w, float d, int count)
{
    std::vector<P2D> s;
    for (int i = 0; i <= count; ++i) {
        float phi = kPi * float(i) / float(count);
        float x = -w * std::cos(phi);
        float y = d * (1 - std::pow(std::sin(phi), 0.6f));
        s.push_back({x, y});
    }
    return s;
}

}  // namespace

Mesh MakeRowingBoat(float length, float beam, float depth)
{
    const int stations = 22, around = 10;
    const float thickness = 2.2f;
    std::vector<std::vector<P2D>> outer, inner;
    std::vector<float> z;
    for (int k = 0; k <= stations; ++k) {
        float t = float(k) / float(stations);  // 0 stern, 1 bow
        float zz = -length / 2 + length * t;
        // Full amidships, fine at the bow, a broad transom at the stern.
        float w = 0.5f * beam * std::pow(std::max(0.0f, 1 - std::pow(std::fabs(2 * t - 0.85f) / 1.15f, 2.4f)), 0.55f);
        w = std::max(w, t < 0.5f ? 0.0f : 0.3f);
        float sheer = depth * (1 + 0.25f * std::pow(2 * t - 1, 2));  // the rims rise at both ends
        outer.push_back(HullSection(w, sheer, around));
        inner.push_back(HullSection(std::max(0.3f, w - thickness), sheer - 0.2f, around));
        for (P2D& p : inner.back()) p.y = std::max(p.y, thickness);
        z.push_back(zz);
    }
    // The outside takes the top half of the texture, the inside (in shade) the bottom.
    Mesh mesh = MakeLoft(outer, z, -1);
    for (MdlVertex& v : mesh.vertices) v.v *= 0.5f;
    Mesh in = MakeLoft(inner, z, 1);
    for (MdlVertex& v : in.vertices) v.v = 0.5f + 0.5f * v.v;
    AppendMesh(mesh, in);
    // The gunwales: a strip over each rim from the outside to the inside.
    for (int side = 0; side < 2; ++side) {
        int i = side == 0 ? 0 : around;
        Mesh strip;
        for (int k = 0; k <= stations; ++k) {
            PushVertex(strip, {outer[k][i].x, outer[k][i].y, z[k]}, {0, 1, 0}, 0.02f, 0.5f * float(k) / float(stations));
            PushVertex(strip, {inner[k][i].x, inner[k][i].y + 0.6f, z[k]}, {0, 1, 0}, 0.06f, 0.5f * float(k) / float(stations));
        }
        for (int k = 0; k < stations; ++k) {
            uint16_t a = uint16_t(2 * k), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
            PushQuadFacing(strip, a, b, d, c, {0, 1, 0});
        }
        AppendMesh(mesh, strip);
    }
    // The transom: the stern closed by a flat board.
    {
        Mesh board;
        const std::vector<P2D>& s = outer[0];
        float top = s[0].y;
        uint16_t centre = PushVertex(board, {0, top * 0.55f, z[0] - 0.5f}, {0, 0, -1}, 0.5f, 0.5f);
        for (const P2D& p : s) PushVertex(board, {p.x, p.y, z[0] - 0.5f}, {0, 0, -1}, 0.5f + p.x / beam, 0.5f * p.y / depth);
        for (int i = 0; i < around; ++i) PushFacing(board, centre, uint16_t(1 + i), uint16_t(2 + i), {0, 0, -1});
        PushFacing(board, centre, uint16_t(1 + around), 1, {0, 0, -1});
        AppendMesh(mesh, board);
        // The same board seen from inside the boat.
        Mesh inside;
        for (MdlVertex v : board.vertices) {
            v.z += 2.5f;
            v.nz = 1;
            inside.vertices.push_back(v);
        }
        for (size_t i = 0; i + 2 < board.indices.size(); i += 3)
            PushTriangle(inside, board.indices[i], board.indices[i + 1], board.indices[i + 2]);
        AppendMesh(mesh, inside);
    }
    // Ribs along the inside, standing a little proud of the planking.
    for (int k = 3; k < stations - 2; k += 4) {
        std::vector<V3> spine;
        std::vector<float> radii;
        for (const P2D& p : inner[k]) {
            float x = p.x * 0.97f, y = p.y + 0.8f;
            spine.push_back({x, y, z[k]});
            radii.push_back(1.6f);
        }
        Mesh rib = MakeTube(spine, radii, 4, false, depth * 2);
        for (MdlVertex& v : rib.vertices) v.v = 0.6f + 0.3f * v.v;
        AppendMesh(mesh, rib);
    }
    // Thwarts across the hull.
    for (float t : {0.3f, 0.55f, 0.78f}) {
        int k = int(std::lround(t * stations));
        float w = std::fabs(inner[k][0].x) - 0.5f;
        Mesh seat = MakeBox({w, 1.2f, 5});
        for (MdlVertex& v : seat.vertices) {
            v.u = 0.5f + v.x / (4 * w);
            v.v = 0.25f + v.z / 40;
        }
        AppendMesh(mesh, seat, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, depth * 0.72f, z[k]}});
    }
    return mesh;
}

Mesh MakeAnchor(float size)
{
    Mesh mesh;
    const float r = size * 0.045f;
    // Shank along y, then laid down along +x.
    Mesh shank = MakeCylinder(r, size * 0.42f, 8, false);
    AppendMesh(mesh, shank, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, size * 0.42f, 0}});
    std::vector<V3> arc;
    std::vector<float> radii;
    const float ar = size * 0.32f;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * (1.15f + 0.7f * float(i) / 12);
        arc.push_back({ar * std::cos(a), ar + ar * std::sin(a) + r, 0});
        radii.push_back(r * (1.1f - 0.3f * std::fabs(float(i) / 6 - 1)));
    }
    AppendMesh(mesh, MakeTube(arc, radii, 8, true, size));
    for (int side = 0; side < 2; ++side) {
        const V3 tip = arc[side == 0 ? 0 : arc.size() - 1];
        Mesh fluke = MakeSphere(1, 8, 5);
        float sx = side == 0 ? -1.0f : 1.0f;
        AppendMesh(mesh, fluke,
                   PartTransform{{r * 2.6f, r * 3.4f, r * 0.9f}, {0, 0, 1}, sx * 0.7f, {tip.x, tip.y + r * 2, tip.z}});
    }
    Mesh stock = MakeCylinder(r * 0.8f, size * 0.28f, 8, true);
    AppendMesh(mesh, stock, PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, size * 0.78f, 0}});
    Mesh ring = MakeTorus(size * 0.07f, r * 0.6f, 12, 6);
    AppendMesh(mesh, ring, PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, size * 0.9f, 0}});
    // Lying on its side: the stock rests on the floor, one fluke digs in.
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {0, 0, 1}, -kPi / 2 + 0.12f, {-size * 0.45f, r * 1.5f, 0}});
    return mesh;
}

Mesh MakeRockArch(float length, float innerRadius, float outerRadius, uint32_t seed)
{
    const int stations = 7, half = 9;
    std::vector<std::vector<P2D>> sections;
    std::vector<float> z;
    const float ox = float(seed % 37);
    for (int k = 0; k <= stations; ++k) {
        float t = float(k) / float(stations);  // 0 at the back, 1 at the mouth
        std::vector<P2D> s;
        for (int i = 0; i <= half; ++i) {
            float a = kPi * float(i) / float(half);
            float lump = 1 + 0.14f * PeriodicNoise(std::cos(a) * 1.7f + ox, std::sin(a) * 1.7f, t * 2.2f, 0, 0, 0) +
                         0.06f * PeriodicNoise(a * 3 + ox, t * 6, 1.5f, 0, 0, 0);
            float ro = outerRadius * lump * (0.92f + 0.08f * std::sin(kPi * t));
            s.push_back({ro * std::cos(a), ro * std::sin(a) - 2});
        }
        for (int i = half; i >= 0; --i) {
            float a = kPi * float(i) / float(half);
            s.push_back({innerRadius * std::cos(a), innerRadius * std::sin(a) - 2});
        }
        sections.push_back(s);
        z.push_back(-length + length * t);
    }
    Mesh mesh = MakeLoft(sections, z, -1);
    const int count = 2 * (half + 1);
    // The face around the mouth, and the back closed by a wall.
    for (int end = 0; end < 2; ++end) {
        const std::vector<P2D>& s = sections[end == 0 ? stations : 0];
        float zz = z[end == 0 ? stations : 0];
        V3 n = end == 0 ? V3{0, 0, 1} : V3{0, 0, -1};
        Mesh face;
        for (const P2D& p : s) PushVertex(face, {p.x, p.y, zz}, n, 0.5f + p.x / (2 * outerRadius), 1 - p.y / outerRadius);
        for (int i = 0; i < half; ++i) {
            uint16_t o0 = uint16_t(i), o1 = uint16_t(i + 1);
            uint16_t i0 = uint16_t(count - 1 - i), i1 = uint16_t(count - 2 - i);
            PushQuadFacing(face, o0, o1, i1, i0, n);
            if (end == 1) PushFacing(face, uint16_t(count - 1), i0, i1, n);
        }
        AppendMesh(mesh, face);
    }
    // The inner back wall, seen through the mouth.
    {
        Mesh wall;
        const std::vector<P2D>& s = sections[0];
        for (int i = half + 1; i < count; ++i) PushVertex(wall, {s[i].x, s[i].y, z[0] + 0.5f}, {0, 0, 1}, 0.5f, 0.5f);
        for (int i = 1; i + 1 <= half; ++i) PushFacing(wall, 0, uint16_t(i), uint16_t(i + 1), {0, 0, 1});
        AppendMesh(mesh, wall);
    }
    RecomputeNormals(mesh);
    return mesh;
}
