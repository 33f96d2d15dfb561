/*
 * Builds basic scenery shapes as indexed triangle meshes, and helpers that bend, scatter and
 * texture them. Each builder pushes rows of vertices first, then joins neighbouring rows into
 * quads by index arithmetic, so the order of the pushes fixes the indices. Quads are wound to face
 * a given direction rather than by corner order alone. Thin shapes finish with AddBackFaces, which
 * doubles whatever the mesh holds at that moment. Builders that check their input return an empty
 * mesh when list sizes do not match.
 */
#include "lib/scenery.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a)
{
    float l = std::sqrt(Dot(a, a));
    // A vector too short to have a direction becomes straight up, which spares callers a division
    // by zero when two points coincide.
    return l > 1e-9f ? Mul(a, 1 / l) : V3{0, 1, 0};
}

}  // namespace

// The quad is split along a-c, so the corners must follow one another around its edge; grid code
// therefore passes a, b, d, c.
void PushQuadFacing(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d, V3 normal)
{
    PushFacing(mesh, a, b, c, normal);
    PushFacing(mesh, a, c, d, normal);
}

void AddBackFaces(Mesh& mesh)
{
    const size_t vertexCount = mesh.vertices.size(), indexCount = mesh.indices.size();
    // Indices are 16 bits wide. A mesh whose doubled vertices would not fit is left single-sided,
    // with no sign to the caller.
    if (vertexCount * 2 > 65535) return;
    for (size_t i = 0; i < vertexCount; ++i) {
        MdlVertex v = mesh.vertices[i];
        v.nx = -v.nx;
        v.ny = -v.ny;
        v.nz = -v.nz;
        mesh.vertices.push_back(v);
    }
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        // The stored order reversed shows the other side.
        mesh.indices.push_back(uint16_t(mesh.indices[i] + vertexCount));
        mesh.indices.push_back(uint16_t(mesh.indices[i + 2] + vertexCount));
        mesh.indices.push_back(uint16_t(mesh.indices[i + 1] + vertexCount));
    }
}

Mesh MakeRock(float radius, float height, float roughness, uint32_t seed, int slices, int stacks)
{
    Mesh mesh = MakeSphere(radius, slices, stacks);
    // The seed moves the place where the noise is sampled. Seed 100 gives remainders 3, 11 and 17,
    // hence offsets of 9.3, 25.3 and 28.9.
    const float ox = float(seed % 97) * 3.1f, oy = float(seed % 89) * 2.3f, oz = float(seed % 83) * 1.7f;
    const float squash = height / radius, floorY = -0.2f * radius;
    for (MdlVertex& v : mesh.vertices) {
        V3 p{v.x, v.y, v.z};
        V3 d = Unit(p);
        float n = PeriodicFbm(d.x * 1.3f + ox, d.y * 1.3f + oy, d.z * 1.3f + oz, 0, 0, 0, 3, 0.5f);
        // Facets: a coarse second noise flattens patches into planes.
        float facet = PeriodicNoise(d.x * 2.7f + oz, d.y * 2.7f + ox, d.z * 2.7f + oy, 0, 0, 0);
        float r = radius * (1 + roughness * (n * 1.4f + 0.35f * std::fabs(facet)));
        p = Mul(d, r);
        // Sunk into the floor rather than cut flat, so that no face folds over.
        p.y = p.y < floorY ? floorY + (p.y - floorY) * 0.3f : p.y;
        // Measured from floorY, so a point at floorY lands at -0.08 × height, a little below the
        // sand. Before noise the top of the sphere lands at 1.2 - 0.08 = 1.12 × height, and its
        // lowest point at -0.32 × height.
        p.y = (p.y - floorY) * squash - 0.08f * height;
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    RecomputeNormals(mesh);
    return mesh;
}

Mesh MakeTube(const std::vector<V3>& spine, const std::vector<float>& radii, int sides, bool capEnds, float repeat)
{
    Mesh mesh;
    const size_t n = spine.size();
    if (n < 2 || radii.size() != n || sides < 3) return mesh;
    // Frames carried along the spine without twisting.
    std::vector<V3> tangents(n), normals(n);
    for (size_t i = 0; i < n; ++i) {
        // Inner points take the direction between both neighbours, so a ring at a bend halves the
        // angle; the two end points use their single neighbour.
        V3 a = spine[i > 0 ? i - 1 : i], b = spine[i + 1 < n ? i + 1 : i];
        tangents[i] = Unit(Sub(b, a));
    }
    // A tube that starts nearly vertical needs another helper axis, since its cross product with
    // +y would be close to zero.
    V3 seed = std::fabs(tangents[0].y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    normals[0] = Unit(Cross(Cross(tangents[0], seed), tangents[0]));
    for (size_t i = 1; i < n; ++i) {
        // Takes the previous normal and removes its part along the new tangent. This keeps
        // neighbouring rings lined up, so the quads between them do not twist.
        V3 m = Sub(normals[i - 1], Mul(tangents[i], Dot(normals[i - 1], tangents[i])));
        normals[i] = Dot(m, m) > 1e-8f ? Unit(m) : normals[i - 1];
    }
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += std::sqrt(Dot(Sub(spine[i], spine[i - 1]), Sub(spine[i], spine[i - 1])));
        V3 bi = Cross(tangents[i], normals[i]);
        // The first and last vertex of a ring share a position but have u = 0 and u = 1, so the
        // texture closes without running backwards over the last side.
        for (int s = 0; s <= sides; ++s) {
            float a = 2 * kPi * float(s) / float(sides);
            V3 dir = Add(Mul(normals[i], std::cos(a)), Mul(bi, std::sin(a)));
            PushVertex(mesh, Add(spine[i], Mul(dir, radii[i])), dir, float(s) / float(sides), along / repeat);
        }
    }
    const int ring = sides + 1;
    for (size_t i = 0; i + 1 < n; ++i)
        for (int s = 0; s < sides; ++s) {
            // Rings follow one another in the vertex list, so a + ring is the same corner on the
            // next ring. The casts need all vertices, caps included, to fit 16-bit indices.
            uint16_t a = uint16_t(i * ring + s), b = uint16_t(a + 1), c = uint16_t(a + ring), d = uint16_t(c + 1);
            // The normals of two opposite corners add up to the direction of the quad's middle.
            V3 out{mesh.vertices[a].nx + mesh.vertices[d].nx, mesh.vertices[a].ny + mesh.vertices[d].ny,
                   mesh.vertices[a].nz + mesh.vertices[d].nz};
            PushQuadFacing(mesh, a, b, d, c, out);
        }
    if (capEnds)
        for (int end = 0; end < 2; ++end) {
            size_t i = end == 0 ? 0 : n - 1;
            V3 out = end == 0 ? Mul(tangents[0], -1) : tangents[n - 1];
            uint16_t centre = PushVertex(mesh, Add(spine[i], Mul(out, radii[i] * 0.6f)), out, 0.5f, 0);
            // The cap's rim has vertices of its own, so that it shades as a dome.
            uint16_t rim = uint16_t(mesh.vertices.size());
            for (int s = 0; s <= sides; ++s) {
                // Copied, not referenced, because PushVertex grows the list being read.
                MdlVertex v = mesh.vertices[i * ring + s];
                V3 n = Unit(Add(out, {v.nx * 0.5f, v.ny * 0.5f, v.nz * 0.5f}));
                PushVertex(mesh, {v.x, v.y, v.z}, n, v.u, v.v);
            }
            for (int s = 0; s < sides; ++s) PushFacing(mesh, centre, uint16_t(rim + s), uint16_t(rim + s + 1), out);
        }
    return mesh;
}

Mesh MakeRibbon(const std::vector<V3>& spine, const std::vector<float>& widths, V3 across)
{
    Mesh mesh;
    const size_t n = spine.size();
    if (n < 2 || widths.size() != n) return mesh;
    for (size_t i = 0; i < n; ++i) {
        V3 t = Unit(Sub(spine[i + 1 < n ? i + 1 : i], spine[i > 0 ? i - 1 : i]));
        // Removes the part of `across` that runs along the spine, so the strip keeps its full
        // width where the spine bends. Each width is laid off on both sides, which makes the strip
        // twice as wide.
        V3 side = Unit(Sub(across, Mul(t, Dot(across, t))));
        V3 normal = Unit(Cross(t, side));
        float v = float(i) / float(n - 1);
        PushVertex(mesh, Sub(spine[i], Mul(side, widths[i])), normal, 0, v);
        PushVertex(mesh, Add(spine[i], Mul(side, widths[i])), normal, 1, v);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        uint16_t a = uint16_t(2 * i), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        V3 out{mesh.vertices[a].nx, mesh.vertices[a].ny, mesh.vertices[a].nz};
        PushQuadFacing(mesh, a, b, d, c, out);
    }
    AddBackFaces(mesh);
    return mesh;
}

Mesh MakeLoft(const std::vector<std::vector<P2D>>& sections, const std::vector<float>& z, float outward)
{
    Mesh mesh;
    if (sections.size() < 2 || sections.size() != z.size()) return mesh;
    const size_t count = sections[0].size();
    for (const auto& s : sections)
        if (s.size() != count) return mesh;
    std::vector<float> u(count, 0);
    for (size_t i = 1; i < count; ++i)
        u[i] = u[i - 1] + std::hypot(sections[0][i].x - sections[0][i - 1].x, sections[0][i].y - sections[0][i - 1].y);
    // The divisor u.back() is itself rescaled, but in the last step, so every earlier entry is
    // divided by the full length.
    for (float& x : u) x /= std::max(u.back(), 1e-3f);
    for (size_t k = 0; k < sections.size(); ++k)
        for (size_t i = 0; i < count; ++i)
            PushVertex(mesh, {sections[k][i].x, sections[k][i].y, z[k]}, {0, 1, 0}, u[i],
                       (z[k] - z.front()) / std::max(z.back() - z.front(), 1e-3f));
    for (size_t k = 0; k + 1 < sections.size(); ++k)
        for (size_t i = 0; i + 1 < count; ++i) {
            uint16_t a = uint16_t(k * count + i), b = uint16_t(a + 1), c = uint16_t(a + count), d = uint16_t(c + 1);
            // The run's direction turned a quarter turn towards +y from +x.
            float dx = sections[k][i + 1].x - sections[k][i].x, dy = sections[k][i + 1].y - sections[k][i].y;
            // A run towards +x, with dx = 1 and dy = 0, gives (0, 1, 0); `outward` = -1 turns that
            // to face down.
            V3 out = Mul(Unit({-dy, dx, 0}), outward);
            PushQuadFacing(mesh, a, b, d, c, out);
        }
    // Replaces the upward normals the vertices were pushed with.
    RecomputeNormals(mesh);
    return mesh;
}

Mesh MakeCrossedCards(int count, float halfWidth, float height, float lean, uint32_t seed)
{
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        // The cards share out half a turn, as each one covers two opposite directions: three cards
        // stand near 0, 60 and 120 degrees. Subtracting 0.5 lets the jitter go both ways.
        float a = kPi * float(i) / float(count) + (HashUnit(i, 1, 2, seed) - 0.5f) * 0.5f;
        V3 right{std::cos(a), 0, std::sin(a)}, n{-std::sin(a), 0, std::cos(a)};
        float tilt = (HashUnit(i, 3, 4, seed) - 0.5f) * 2 * lean;
        V3 top = Mul(n, tilt * height);
        uint16_t base = uint16_t(mesh.vertices.size());
        PushVertex(mesh, Mul(right, -halfWidth), n, 0, 1);
        PushVertex(mesh, Mul(right, halfWidth), n, 1, 1);
        PushVertex(mesh, Add(Add(Mul(right, halfWidth), {0, height, 0}), top), n, 1, 0);
        PushVertex(mesh, Add(Add(Mul(right, -halfWidth), {0, height, 0}), top), n, 0, 0);
        PushQuadFacing(mesh, base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3), n);
    }
    AddBackFaces(mesh);
    return mesh;
}

void BendMesh(Mesh& mesh, float height, V3 direction, float amount)
{
    for (MdlVertex& v : mesh.vertices) {
        // Vertices at or below the floor stay put. The upper limit stops the shift at 2.25 ×
        // `amount` for parts that stand higher than `height`; halfway up it is a quarter of
        // `amount`.
        float t = std::clamp(v.y / height, 0.0f, 1.5f);
        float k = amount * t * t;
        v.x += direction.x * k;
        v.y += direction.y * k;
        v.z += direction.z * k;
    }
}

void AppendPlaced(Mesh& into, const Mesh& part, const std::vector<Placement>& places)
{
    for (const Placement& p : places) {
        PartTransform t;
        t.scale = {p.scale, p.scale, p.scale};
        t.axis = {0, 1, 0};
        t.angle = p.angleY;
        t.position = {p.x, p.y, p.z};
        AppendMesh(into, part, t);
    }
}

void ProjectUV(Mesh& mesh, float unitsPerRepeat)
{
    for (MdlVertex& v : mesh.vertices) {
        float ax = std::fabs(v.nx), ay = std::fabs(v.ny), az = std::fabs(v.nz);
        // Picks the plane the normal faces most, with ties going to the floor plane. The normals
        // must be up to date before this call.
        if (ay >= ax && ay >= az) {
            v.u = v.x / unitsPerRepeat;
            v.v = v.z / unitsPerRepeat;
        } else if (ax >= az) {
            v.u = v.z / unitsPerRepeat;
            v.v = -v.y / unitsPerRepeat;
        } else {
            v.u = v.x / unitsPerRepeat;
            v.v = -v.y / unitsPerRepeat;
        }
    }
}
