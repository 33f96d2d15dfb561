/*
 * Turns a closed loop of points with outward normals into triangle meshes. The loop is built
 * first, then swept with a cross-section into a rim or tube, or fanned from its middle into a flat
 * pane; a slab is one sweep plus two panes on the inset loop. Texture mapping is a later pass that
 * rewrites u and v of a finished mesh. Loops must be convex and counter-clockwise, because
 * triangle winding, normals and the inside test depend on it.
 */
#include "lib/outline_builder.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// One point of a cross-section swept along an outline: `d` outwards from the outline,
// `z` in depth, with the section's own normal (nd outwards, nz in depth).
struct SectionPoint {
    float d, z, nd, nz, v;
};

// Rings of the section placed at every outline point, closed around the outline (the
// first ring is repeated with u = 1). The section runs from the front towards the back
// by way of the outside, which makes (ring i, ring i + 1, next section point) turn
// positively about the outward normal.
Mesh SweepSection(const Outline& outline, const std::vector<SectionPoint>& section)
{
    Mesh mesh;
    const int n = int(outline.size());
    const int m = int(section.size());
    if (n < 3 || m < 2) return mesh;
    // Running length along the outline, so that u grows with distance and not with the number of
    // points. along[n] includes the closing side and must be above zero, since it divides u.
    std::vector<float> along(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const OutlinePoint &a = outline[i - 1], &b = outline[i % n];
        along[i] = along[i - 1] + std::hypot(b.x - a.x, b.y - a.y);
    }
    for (int i = 0; i <= n; ++i) {
        const OutlinePoint& p = outline[i % n];
        for (const SectionPoint& s : section)
            PushVertex(mesh, {p.x + s.d * p.nx, p.y + s.d * p.ny, s.z}, {s.nd * p.nx, s.nd * p.ny, s.nz},
                       along[i] / along[n], s.v);
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k + 1 < m; ++k) {
            // Vertices lie ring after ring, m to a ring: with m = 18, i = 0 and k = 0 the quad is
            // 0, 18, 19, 1. Indices have 16 bits, so (n + 1) * m must not exceed 65536.
            uint16_t a = uint16_t(i * m + k), b = uint16_t((i + 1) * m + k);
            uint16_t c = uint16_t(b + 1), d = uint16_t(a + 1);
            PushTriangle(mesh, a, b, c);
            PushTriangle(mesh, a, c, d);
        }
    return mesh;
}

// Drops points that repeat the one before them (a pill's straight sides have no length).
Outline WithoutRepeats(const Outline& in)
{
    Outline out;
    for (const OutlinePoint& p : in) {
        // The first of several coinciding points stays, with its normal. With a radius of 0 a
        // corner thus shrinks to one point that carries the normal of the edge leading into it.
        if (!out.empty() && std::hypot(p.x - out.back().x, p.y - out.back().y) < 1e-4f) continue;
        out.push_back(p);
    }
    // The outline is closed, so its end may repeat its start as well.
    while (out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) < 1e-4f)
        out.pop_back();
    return out;
}

}  // namespace

Outline MakeRoundedPolygon(const std::vector<V3>& corners, float radius, int segments)
{
    Outline out;
    const int n = int(corners.size());
    if (n < 3 || segments < 1) return out;
    for (int i = 0; i < n; ++i) {
        const V3 &prev = corners[(i + n - 1) % n], &p = corners[i], &next = corners[(i + 1) % n];
        float ix = p.x - prev.x, iy = p.y - prev.y, il = std::hypot(ix, iy);
        float ox = next.x - p.x, oy = next.y - p.y, ol = std::hypot(ox, oy);
        // Outward normals of the two edges of a counter-clockwise polygon.
        float n0x = iy / il, n0y = -ix / il, n1x = oy / ol, n1y = -ox / ol;
        float c = n0x * n1x + n0y * n1y;
        // The centre of the circle that touches both edges from inside.
        float k = radius / (1 + c);
        // (n0 + n1) dot n0 equals 1 + c, so this step puts the centre exactly `radius` inside both
        // edges. Corner (10, 10) with normals (1, 0) and (0, 1) and radius 2 gives c = 0, k = 2
        // and the centre (8, 8).
        float cx = p.x - k * (n0x + n1x), cy = p.y - k * (n0y + n1y);
        // atan2 jumps between +180 and -180 degrees, so a1 may need a full turn to keep the arc
        // counter-clockwise: 170 and -100 become 170 and 260, a sweep of 90.
        float a0 = std::atan2(n0y, n0x), a1 = std::atan2(n1y, n1x);
        while (a1 < a0) a1 += 2 * kPi;
        for (int s = 0; s <= segments; ++s) {
            float a = a0 + (a1 - a0) * float(s) / float(segments);
            float nx = std::cos(a), ny = std::sin(a);
            out.push_back({cx + radius * nx, cy + radius * ny, nx, ny});
        }
    }
    return WithoutRepeats(out);
}

Outline MakeRoundedRect(float cx, float cy, float halfWidth, float halfHeight, float radius, int segments)
{
    // The radius must not exceed either half size, or the arc centres pass each other and the
    // outline crosses itself.
    return MakeRoundedPolygon({{cx + halfWidth, cy - halfHeight, 0},
                               {cx + halfWidth, cy + halfHeight, 0},
                               {cx - halfWidth, cy + halfHeight, 0},
                               {cx - halfWidth, cy - halfHeight, 0}},
                              radius, segments);
}

Outline OffsetOutline(const Outline& outline, float distance)
{
    Outline out = outline;
    for (OutlinePoint& p : out) {
        p.x += distance * p.nx;
        p.y += distance * p.ny;
    }
    return out;
}

UvRect PixelRect(int x, int y, int width, int height, int pictureWidth, int pictureHeight)
{
    return {float(x) / float(pictureWidth), float(y) / float(pictureHeight), float(x + width) / float(pictureWidth),
            float(y + height) / float(pictureHeight)};
}

Mesh MakeOutlinePane(const Outline& outline, float z, bool front)
{
    Mesh mesh;
    const int n = int(outline.size());
    if (n < 3) return mesh;
    float cx = 0, cy = 0;
    for (const OutlinePoint& p : outline) {
        cx += p.x;
        cy += p.y;
    }
    V3 normal{0, 0, front ? -1.0f : 1.0f};
    // The centre is vertex 0 and the rim follows as 1 to n, which the indices below rely on. With
    // one u and v for the whole pane, a picture needs MapPlanar; MapIntoRect would give it a
    // single texture point.
    uint16_t centre = PushVertex(mesh, {cx / float(n), cy / float(n), z}, normal, 0.5f, 0.5f);
    for (const OutlinePoint& p : outline) PushVertex(mesh, {p.x, p.y, z}, normal, 0.5f, 0.5f);
    for (int i = 0; i < n; ++i) {
        uint16_t a = uint16_t(1 + i), b = uint16_t(1 + (i + 1) % n);
        // The outline turns positively about +z.
        if (front) PushTriangle(mesh, centre, b, a);
        else PushTriangle(mesh, centre, a, b);
    }
    return mesh;
}

Mesh MakeBevelledSlab(const Outline& outline, float halfDepth, float bevel, int steps)
{
    std::vector<SectionPoint> section;
    // Front edge: t runs from 0 to 90 degrees, from (d, z) = (-bevel, -halfDepth) facing the front
    // to (0, -halfDepth + bevel) facing outwards. `steps` must be at least 1 and `bevel` at most
    // halfDepth.
    for (int s = 0; s <= steps; ++s) {
        float t = 0.5f * kPi * float(s) / float(steps);
        section.push_back({-bevel + bevel * std::sin(t), -halfDepth + bevel - bevel * std::cos(t), std::sin(t),
                           -std::cos(t), 0});
    }
    // Back edge, from 90 to 180 degrees. Its first point has the normal of the front edge's last
    // one, so the quads between them form the flat side wall.
    for (int s = 0; s <= steps; ++s) {
        float t = 0.5f * kPi + 0.5f * kPi * float(s) / float(steps);
        section.push_back({-bevel + bevel * std::sin(t), halfDepth - bevel - bevel * std::cos(t), std::sin(t),
                           -std::cos(t), 0});
    }
    Mesh slab = SweepSection(outline, section);
    // The same inset as the section's two ends, so the panes meet the rounded edges without a gap.
    // A bevel larger than the outline's corner radius would turn the corner arcs inside out.
    const Outline inner = OffsetOutline(outline, -bevel);
    AppendMesh(slab, MakeOutlinePane(inner, -halfDepth, true));
    AppendMesh(slab, MakeOutlinePane(inner, halfDepth, false));
    return slab;
}

Mesh MakeOutlineTube(const Outline& outline, float radius, int sides)
{
    std::vector<SectionPoint> section;
    for (int s = 0; s <= sides; ++s) {
        // With 8 sides, s = 2 is the outermost point (d = radius, z = 0, v = 0.25), and s = 8
        // repeats the place of s = 0 with v = 1 for the texture seam.
        float t = 2 * kPi * float(s) / float(sides);
        section.push_back({radius * std::sin(t), -radius * std::cos(t), std::sin(t), -std::cos(t),
                           float(s) / float(sides)});
    }
    return SweepSection(outline, section);
}

void MapPlanar(Mesh& mesh, float x0, float y0, float x1, float y1, const UvRect& rect, bool mirrorBack)
{
    for (MdlVertex& v : mesh.vertices) {
        // t counts down from y1 because v = 0 is the top of the picture. Nothing is clamped: a
        // vertex outside the box maps outside the rectangle.
        float s = (v.x - x0) / (x1 - x0), t = (y1 - v.y) / (y1 - y0);
        if (mirrorBack && v.nz > 0) s = 1 - s;
        v.u = rect.u0 + s * (rect.u1 - rect.u0);
        v.v = rect.v0 + t * (rect.v1 - rect.v0);
    }
}

void MapIntoRect(Mesh& mesh, const UvRect& rect)
{
    for (MdlVertex& v : mesh.vertices) {
        v.u = rect.u0 + v.u * (rect.u1 - rect.u0);
        v.v = rect.v0 + v.v * (rect.v1 - rect.v0);
    }
}

void MeshBounds(const Mesh& mesh, V3* lowest, V3* highest)
{
    // Starts inside out so that the first vertex sets both corners. An empty mesh returns it
    // unchanged, with lowest above highest.
    V3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MdlVertex& v : mesh.vertices) {
        lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
    }
    *lowest = lo;
    *highest = hi;
}

float RoundedRectDistance(float x, float y, float cx, float cy, float halfWidth, float halfHeight, float radius)
{
    // Measured from the box shrunk by the radius. For half sizes 10 and 5 and radius 2, the point
    // 10 to the right of the centre has q = (2, -3) and distance 2 - 2 = 0; the centre has q =
    // (-8, -3) and distance -5.
    float qx = std::fabs(x - cx) - (halfWidth - radius), qy = std::fabs(y - cy) - (halfHeight - radius);
    float outside = std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f));
    return outside + std::fmin(std::fmax(qx, qy), 0.0f) - radius;
}

float OutlineDistance(const Outline& outline, float x, float y)
{
    const size_t n = outline.size();
    float best = 1e30f;
    bool inside = n >= 3;
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint &a = outline[i], &b = outline[(i + 1) % n];
        float ex = b.x - a.x, ey = b.y - a.y, px = x - a.x, py = y - a.y;
        float len2 = ex * ex + ey * ey;
        // Clamped to the edge's ends; an edge of no length counts as its start point.
        float t = len2 > 0 ? std::fmin(std::fmax((px * ex + py * ey) / len2, 0.0f), 1.0f) : 0;
        best = std::fmin(best, std::hypot(px - t * ex, py - t * ey));
        // Counter-clockwise: the inside is to the left of every edge.
        if (ex * py - ey * px < 0) inside = false;
    }
    return inside ? -best : best;
}
