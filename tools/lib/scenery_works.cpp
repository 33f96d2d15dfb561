/*
 * Builds the triangle meshes for level props such as boats, rocks, ruins, statues, machines and
 * buildings, from a few size arguments and often a seed. A typical method makes simple solids
 * (lofts, lathes, tubes, boxes, spheres), sets or squeezes their texture coordinates, and gathers
 * them with AppendMesh under a scale, turn and offset. Some build on others here: the temple front
 * uses the columns, block and steps, and both hulls share one cross-section. Nothing is kept
 * between calls; variation comes from hashing or noise fed with the seed. Order matters: edits to
 * a part's vertices see its local coordinates before placing and the final ones afterwards. Vertex
 * numbers are uint16_t, which limits one mesh to 65,536 vertices.
 */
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
        // The exponent below one makes the sides drop steeply from the rim and the bottom flatten
        // out. With w 50, d 30 and count 10, i = 0 gives (-50, 30), i = 2 gives about (-40.5, 8.2)
        // and i = 5 the keel at (0, 0).
        float y = d * (1 - std::pow(std::sin(phi), 0.6f));
        s.push_back({x, y});
    }
    return s;
}

}  // namespace

// Computes one outer and one inner outline per station, lofts the two skins separately, then
// covers the gap between them with gunwales and closes the stern. Ribs and seats read their
// positions from the inner outlines, so they follow a changed hull shape. The keel runs along z
// with its middle at z = 0 and the outside bottom at y = 0.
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
        // The hull is widest at t = 0.425. At the stern the formula still leaves about 0.7 of the
        // half-beam, but at the bow it falls to zero, so only the forward half gets a minimum
        // width. The max inside the formula keeps the base of the outer power from going negative,
        // which would give NaN.
        w = std::max(w, t < 0.5f ? 0.0f : 0.3f);
        // The added height is 25% of the depth at t = 0 and t = 1, and nothing at t = 0.5.
        float sheer = depth * (1 + 0.25f * std::pow(2 * t - 1, 2));  // the rims rise at both ends
        outer.push_back(HullSection(w, sheer, around));
        // The inset is capped at 40% of the half-beam so that the inner skin keeps some width
        // where the hull is narrow: at the bow, w = 0.3 loses 0.12 instead of 2.2 and stays
        // positive.
        inner.push_back(HullSection(w - std::min(thickness, 0.4f * w), sheer - 0.2f, around));
        // The inner outline was only narrowed, so its bottom would lie almost on the outer one.
        // Lifting the low points to the plank thickness gives the bottom boards their depth.
        for (P2D& p : inner.back()) p.y = std::max(p.y, thickness);
        z.push_back(zz);
    }
    // The outside takes the top half of the texture, the inside (in shade) the bottom.
    Mesh mesh = MakeLoft(outer, z, -1);
    // Halving v here, and halving and shifting it for the inside, gives each skin its own half of
    // the picture as long as the loft's v runs from 0 to 1.
    for (MdlVertex& v : mesh.vertices) v.v *= 0.5f;
    Mesh in = MakeLoft(inner, z, 1);
    for (MdlVertex& v : in.vertices) v.v = 0.5f + 0.5f * v.v;
    AppendMesh(mesh, in);
    // The gunwales: a strip over each rim from the outside to the inside.
    for (int side = 0; side < 2; ++side) {
        // Index 0 of an outline is one rim and index around the other, so the same code makes both
        // strips.
        int i = side == 0 ? 0 : around;
        Mesh strip;
        for (int k = 0; k <= stations; ++k) {
            PushVertex(strip, {outer[k][i].x, outer[k][i].y, z[k]}, {0, 1, 0}, 0.02f, 0.5f * float(k) / float(stations));
            // The inner rim was set 0.2 below the sheer, so adding 0.6 puts this edge 0.4 above
            // the outer one and the strip slopes slightly up towards the inside.
            PushVertex(strip, {inner[k][i].x, inner[k][i].y + 0.6f, z[k]}, {0, 1, 0}, 0.06f, 0.5f * float(k) / float(stations));
        }
        for (int k = 0; k < stations; ++k) {
            // Station k owns vertices 2k (outer) and 2k + 1 (inner), so k = 3 joins 6 and 7 to 8
            // and 9. The quad is passed as a, b, d, c to walk round its edge instead of crossing
            // it.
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
        // Vertex 0 is the hub of a fan and the outline follows as vertices 1 to around + 1. The
        // hub sits at 55% of the rim height, inside the outline, and the board lies half a unit
        // behind the first station.
        uint16_t centre = PushVertex(board, {0, top * 0.55f, z[0] - 0.5f}, {0, 0, -1}, 0.5f, 0.5f);
        for (const P2D& p : s) PushVertex(board, {p.x, p.y, z[0] - 0.5f}, {0, 0, -1}, 0.5f + p.x / beam, 0.5f * p.y / depth);
        for (int i = 0; i < around; ++i) PushFacing(board, centre, uint16_t(1 + i), uint16_t(2 + i), {0, 0, -1});
        // The outline is open between the rims. This last triangle joins its final point back to
        // its first and so closes the top edge.
        PushFacing(board, centre, uint16_t(1 + around), 1, {0, 0, -1});
        AppendMesh(mesh, board);
        // The same board seen from inside the boat.
        Mesh inside;
        for (MdlVertex v : board.vertices) {
            // The loop variable is a copy, so the outer board stays as it is. The shift takes the
            // copy from 0.5 behind the stern station to 2 in front of it, and the vertices keep
            // their order, so the board's indices fit the copy too.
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
            // Pulls the rib's centre line in from the planking. At the keel it runs at 2.2 + 0.8 =
            // 3, and with a radius of 1.6 the tube reaches down to 1.4: sunk into the bottom
            // boards but not through the outer skin at 0.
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
        // Snapping to a station lets the seat take its width from an existing outline. With 22
        // stations, 0.3, 0.55 and 0.78 land on stations 7, 12 and 17.
        int k = int(std::lround(t * stations));
        float w = std::fabs(inner[k][0].x) - 0.5f;
        Mesh seat = MakeBox({w, 1.2f, 5});
        for (MdlVertex& v : seat.vertices) {
            // The seat reaches from -w to w, so u covers 0.25 to 0.75 whatever the width, and v
            // stays within 0.125 of 0.25, in the half of the picture used by the outer planking.
            v.u = 0.5f + v.x / (4 * w);
            v.v = 0.25f + v.z / 40;
        }
        AppendMesh(mesh, seat, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, depth * 0.72f, z[k]}});
    }
    return mesh;
}

// Builds the anchor upright first, with the crown of its arms near y = 0 and the shank up the y
// axis, because the parts are simple to place that way. The last transform lays the whole down, so
// changes to a part belong in the upright frame.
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
        // The arms sweep from 207 to 333 degrees, the lower part of a circle centred on the shank.
        // At i = 6 the angle is 270 degrees and the arc passes through (0, r), the foot of the
        // shank.
        float a = kPi * (1.15f + 0.7f * float(i) / 12);
        arc.push_back({ar * std::cos(a), ar + ar * std::sin(a) + r, 0});
        // The arms are thickest at the crown, 1.1 r at i = 6, and thin out evenly to 0.8 r at both
        // tips.
        radii.push_back(r * (1.1f - 0.3f * std::fabs(float(i) / 6 - 1)));
    }
    AppendMesh(mesh, MakeTube(arc, radii, 8, true, size));
    for (int side = 0; side < 2; ++side) {
        const V3 tip = arc[side == 0 ? 0 : arc.size() - 1];
        Mesh fluke = MakeSphere(1, 8, 5);
        // Mirrors the turn of the flattened sphere, so the two flukes lean symmetrically about the
        // shank.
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

// Builds a half-ring section at several stations and lofts them along z from -length to the mouth
// at 0. Both ends get a ring-shaped face. With tunnel false the back is also filled, once to be
// seen from behind and once from inside; with tunnel true the passage stays open at both ends.
Mesh MakeRockArch(float length, float innerRadius, float outerRadius, uint32_t seed, bool tunnel)
{
    const int stations = 7, half = 9;
    std::vector<std::vector<P2D>> sections;
    std::vector<float> z;
    // The seed only shifts where the noise is sampled. The remainder keeps the shift between 0 and
    // 36, so seeds that differ by a multiple of 37 give the same rock.
    const float ox = float(seed % 37);
    for (int k = 0; k <= stations; ++k) {
        float t = float(k) / float(stations);  // 0 at the back, 1 at the mouth
        std::vector<P2D> s;
        for (int i = 0; i <= half; ++i) {
            float a = kPi * float(i) / float(half);
            float lump = 1 + 0.14f * PeriodicNoise(std::cos(a) * 1.7f + ox, std::sin(a) * 1.7f, t * 2.2f, 0, 0, 0) +
                         0.06f * PeriodicNoise(a * 3 + ox, t * 6, 1.5f, 0, 0, 0);
            // Narrows the rock to 92% at both ends and leaves it full at the middle station range.
            // Only the outer radius is changed by noise; the inner one stays exact, so the opening
            // keeps its clearance.
            float ro = outerRadius * lump * (0.92f + 0.08f * std::sin(kPi * t));
            s.push_back({ro * std::cos(a), ro * std::sin(a) - 2});
        }
        // The inner arc is walked backwards, so the section runs out along the rock and back along
        // the passage. Of the 20 points, 0 to 9 are outer and 10 to 19 inner, and outer i lies at
        // the same angle as inner 19 - i. The faces below depend on this pairing.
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
        // End 0 is the mouth, the last station, and end 1 the back, the first station.
        const std::vector<P2D>& s = sections[end == 0 ? stations : 0];
        float zz = z[end == 0 ? stations : 0];
        V3 n = end == 0 ? V3{0, 0, 1} : V3{0, 0, -1};
        Mesh face;
        for (const P2D& p : s) PushVertex(face, {p.x, p.y, zz}, n, 0.5f + p.x / (2 * outerRadius), 1 - p.y / outerRadius);
        for (int i = 0; i < half; ++i) {
            uint16_t o0 = uint16_t(i), o1 = uint16_t(i + 1);
            // For i = 3 the quad joins outer points 3 and 4 to inner points 16 and 15, which lie
            // at the same two angles.
            uint16_t i0 = uint16_t(count - 1 - i), i1 = uint16_t(count - 2 - i);
            PushQuadFacing(face, o0, o1, i1, i0, n);
            // Fills the hole inside the ring with a fan from the last inner point. This happens
            // only at the back and only without a tunnel; on the mouth it would block the
            // entrance.
            if (end == 1 && !tunnel) PushFacing(face, uint16_t(count - 1), i0, i1, n);
        }
        AppendMesh(mesh, face);
    }
    // The inner back wall, seen through the mouth.
    if (!tunnel) {
        Mesh wall;
        const std::vector<P2D>& s = sections[0];
        // Only the ten inner points are used. They are numbered afresh from 0 in this mesh, and
        // lie half a unit in front of the back face so that the two surfaces do not coincide.
        for (int i = half + 1; i < count; ++i) PushVertex(wall, {s[i].x, s[i].y, z[0] + 0.5f}, {0, 0, 1}, 0.5f, 0.5f);
        for (int i = 1; i + 1 <= half; ++i) PushFacing(wall, 0, uint16_t(i), uint16_t(i + 1), {0, 0, 1});
        AppendMesh(mesh, wall);
    }
    RecomputeNormals(mesh);
    return mesh;
}

// Builds the slice of a larger hull between the fractions from and to. Length, beam and depth
// describe the whole ship, not the slice. An end is treated as broken when from is above 0.01 or
// to below 0.99; it then gets a dipping rim and loose ribs beyond it.
Mesh MakeWreckHull(float length, float beam, float depth, float from, float to, uint32_t seed)
{
    const int stations = 16, around = 12;
    const float thickness = 4;
    std::vector<std::vector<P2D>> outer, inner;
    std::vector<float> z;
    auto halfBeam = [&](float t) {
        // The half-beam depends on the fraction along the whole ship, so separate slices of one
        // ship agree on their width at a shared cut. It is widest at t = 0.45, and the inner max
        // keeps the power's base from going negative.
        return 0.5f * beam * std::pow(std::max(0.0f, 1 - std::pow(std::fabs(2 * t - 0.9f) / 1.1f, 2.6f)), 0.5f);
    };
    for (int k = 0; k <= stations; ++k) {
        float t = from + (to - from) * float(k) / float(stations);
        // Keeps at least one unit of half-beam at the pointed end, so the inset below, at most 40%
        // of it, still leaves an inner skin.
        float w = std::max(halfBeam(t), 1.0f);
        float sheer = depth * (1 + 0.18f * std::pow(2 * t - 1, 2));
        // A broken end is ragged: its rim dips.
        float ragged = 0;
        // The dip fades over three stations: full at k = 0, two thirds at k = 1, one third at k =
        // 2. A full dip is 21% to 35% of the depth for a hash between 0 and 1. The other end
        // mirrors this.
        if (from > 0.01f && k <= 2) ragged = depth * 0.35f * float(3 - k) / 3 * (0.6f + 0.4f * HashUnit(k, 1, 0, seed));
        if (to < 0.99f && k >= stations - 2) ragged = depth * 0.35f * float(k - stations + 3) / 3 * (0.6f + 0.4f * HashUnit(k, 2, 0, seed));
        outer.push_back(HullSection(w, sheer - ragged, around));
        inner.push_back(HullSection(w - std::min(thickness, 0.4f * w), sheer - ragged - 0.3f, around));
        for (P2D& p : inner.back()) p.y = std::max(p.y, thickness);
        // Positions follow the whole ship's length too. With length 400, a slice from 0 to 0.5
        // runs from z = -200 to 0, so a matching slice from 0.5 to 1 would continue it without an
        // offset.
        z.push_back(-length / 2 + length * t);
    }
    Mesh mesh = MakeLoft(outer, z, -1);
    for (MdlVertex& v : mesh.vertices) v.v *= 0.5f;
    Mesh in = MakeLoft(inner, z, 1);
    for (MdlVertex& v : in.vertices) v.v = 0.5f + 0.5f * v.v;
    AppendMesh(mesh, in);
    for (int side = 0; side < 2; ++side) {
        int i = side == 0 ? 0 : around;
        Mesh strip;
        for (int k = 0; k <= stations; ++k) {
            PushVertex(strip, {outer[k][i].x, outer[k][i].y, z[k]}, {0, 1, 0}, 0.02f, 0.5f * float(k) / float(stations));
            PushVertex(strip, {inner[k][i].x, inner[k][i].y + 0.6f, z[k]}, {0, 1, 0}, 0.07f, 0.5f * float(k) / float(stations));
        }
        for (int k = 0; k < stations; ++k) {
            uint16_t a = uint16_t(2 * k), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
            PushQuadFacing(strip, a, b, d, c, {0, 1, 0});
        }
        AppendMesh(mesh, strip);
    }
    // Deck beams across, some of them fallen.
    for (int k = 2; k < stations - 1; k += 3) {
        float w = std::fabs(inner[k][0].x) - 1;
        // Taken from the rim of the same station, so beams near a broken end come down with the
        // dipping rim.
        float y = inner[k][0].y * 0.8f;
        Mesh beamBox = MakeBox({w, 2.2f, 3});
        for (MdlVertex& v : beamBox.vertices) {
            v.u = 0.5f + v.x / (4 * w);
            v.v = 0.3f + v.z / 60;
        }
        // Beams with a hash below 0.35 are turned by 0.35 radians, about 20 degrees. They are also
        // lowered by a share of their half-width: 7 units for w = 40.
        float tilt = HashUnit(k, 3, 0, seed) < 0.35f ? 0.35f : 0;
        AppendMesh(mesh, beamBox, PartTransform{{1, 1, 1}, {0, 0, 1}, tilt, {0, y - tilt * w * 0.5f, z[k]}});
    }
    // Bare ribs at a broken end, standing higher than the planks.
    for (int end = 0; end < 2; ++end) {
        if ((end == 0 && from < 0.01f) || (end == 1 && to > 0.99f)) continue;
        for (int r = 0; r < 3; ++r) {
            // Rib r borrows its width from the station r steps in from the break, but stands
            // beyond the broken edge's side of that station, at a distance of 8, 18 or 28 units.
            int k = end == 0 ? r : stations - r;
            float zz = z[k] + (end == 0 ? -1.0f : 1.0f) * (8 + 10 * float(r));
            float t = from + (to - from) * float(k) / float(stations);
            float w = std::max(halfBeam(t), 1.0f) - 1;
            std::vector<V3> spine;
            std::vector<float> radii;
            for (const P2D& p : HullSection(w, depth * (1.15f - 0.1f * float(r)) * (0.7f + 0.3f * HashUnit(r, end, 4, seed)), 8)) {
                spine.push_back({p.x, p.y, zz});
                radii.push_back(2.6f);
            }
            Mesh rib = MakeTube(spine, radii, 5, true, depth * 2);
            for (MdlVertex& v : rib.vertices) v.v = 0.6f + 0.3f * v.v;
            AppendMesh(mesh, rib);
        }
    }
    return mesh;
}

// Turns a profile that runs from the middle of the lid, down the staves, to the middle of the
// bottom. The rim point is repeated (the loop's first point lands there again), which leaves
// zero-length steps between the flat lid and the curved side.
Mesh MakeBarrel(float radius, float height)
{
    std::vector<ProfilePoint> profile;
    const int n = 8;
    profile.push_back({0, height});
    profile.push_back({radius * 0.82f, height});
    profile.push_back({radius * 0.82f, height});
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / float(n);
        // The sine bulges the staves: 0.82 of the radius at top and bottom, the full radius at
        // half height.
        profile.push_back({radius * (0.82f + 0.18f * std::sin(kPi * t)), height * (1 - t)});
    }
    profile.push_back({radius * 0.82f, 0});
    profile.push_back({0, 0});
    return MakeLathe(profile, 12);
}

// MakeBox takes half-extents round the origin, so the box is lifted by half its size to stand on y
// = 0.
Mesh MakeCrate(float size)
{
    Mesh mesh = MakeBox({size / 2, size / 2, size / 2});
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, size / 2, 0}});
    return mesh;
}

// The barrel is a lathe from the muzzle at length down to the knob behind the breech, which is why
// its last heights are negative. It is turned from y to z and shifted back by 0.4 of the length,
// ending up between about -0.47 and 0.6 of the length.
Mesh MakeCannon(float length)
{
    Mesh mesh;
    std::vector<ProfilePoint> barrel = {{0, length},
                                        {length * 0.07f, length},
                                        {length * 0.07f, length},
                                        {length * 0.06f, length * 0.98f},
                                        {length * 0.055f, length * 0.9f},
                                        {length * 0.065f, length * 0.88f},
                                        {length * 0.075f, length * 0.35f},
                                        {length * 0.09f, length * 0.1f},
                                        {length * 0.07f, 0},
                                        {length * 0.035f, -length * 0.06f},
                                        {0, -length * 0.07f}};
    // Along +z, raised on its carriage.
    AppendMesh(mesh, MakeLathe(barrel, 10), PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, length * 0.16f, -length * 0.4f}});
    Mesh carriage = MakeBox({length * 0.12f, length * 0.05f, length * 0.22f});
    AppendMesh(mesh, carriage, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.06f, -length * 0.28f}});
    // The wheels' radius equals the height of their centres, 0.06 of the length, so they touch the
    // floor. The axles lie at -0.14 and -0.40 of the length, both under the carriage.
    for (int side = -1; side <= 1; side += 2)
        for (int axle = 0; axle < 2; ++axle)
            AppendMesh(mesh, MakeCylinder(length * 0.06f, length * 0.015f, 10, true),
                       PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2,
                                     {side * length * 0.13f, length * 0.06f, -length * (0.14f + 0.26f * axle)}});
    return mesh;
}

// Makes a looped set of meshes of the same wheel at advancing angles. Over the loop the teeth move
// by one tooth pitch, not a whole turn, because a wheel turned by one pitch looks the same: 30
// degrees for 12 teeth. The offset in radians sets the starting angle, for instance to mesh with a
// neighbour.
std::vector<Mesh> MakeGearFrames(float radius, float thickness, int teeth, int frames, float offset)
{
    // At least one frame is made, even for zero or a negative count.
    const int count = std::max(1, frames);
    return MakeFrames(count, true, [&](float t) {
        // One turn of a tooth over the loop, so the last frame leads into the first.
        float turn = (t / float(teeth)) * 2 * kPi + offset;
        Mesh wheel = MakeCylinder(radius * 0.86f, thickness / 2, std::max(12, teeth * 2), true);
        TransformMesh(wheel, PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});
        for (int k = 0; k < teeth; ++k) {
            float a = 2 * kPi * float(k) / float(teeth) + turn;
            Mesh tooth = MakeBox({radius * 0.12f, radius * 0.09f, thickness / 2});
            // The quarter turn taken off a makes the tooth's y axis point outwards. It reaches
            // from 0.83 to 1.01 of the radius, so its root is hidden in the disc, which ends at
            // 0.86.
            AppendMesh(wheel, tooth, PartTransform{{1, 1, 1}, {0, 0, 1}, a - kPi / 2,
                                                  {radius * 0.92f * std::cos(a), radius * 0.92f * std::sin(a), 0}});
        }
        Mesh hub = MakeCylinder(radius * 0.22f, thickness * 0.8f, 10, true);
        AppendMesh(wheel, hub, PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});
        // The picture is mapped from the finished positions, so it stands still while the teeth
        // move. If it turned with them, it would jump where the loop starts again. Dividing by 2.4
        // radii keeps the teeth inside the picture, with u between about 0.08 and 0.92.
        for (MdlVertex& v : wheel.vertices) {
            v.u = 0.5f + v.x / (2.4f * radius);
            v.v = 0.5f - v.y / (2.4f * radius);
        }
        return wheel;
    });
}

// One profile gives the whole boiler: a flattened dome rising 0.6 of the radius above height, a
// raised band near 0.68 of the height, and a wider foot. The profile has no bottom cap and ends 2
// units below y = 0, so a floor at 0 hides the open edge.
Mesh MakeBoiler(float radius, float height)
{
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= 5; ++i) {
        float a = 0.5f * kPi * float(i) / 5;
        profile.push_back({radius * std::sin(a), height + radius * 0.6f * std::cos(a)});
    }
    profile.push_back({radius * 1.04f, height * 0.7f});
    profile.push_back({radius * 1.04f, height * 0.66f});
    profile.push_back({radius, height * 0.64f});
    profile.push_back({radius, height * 0.12f});
    profile.push_back({radius * 1.1f, height * 0.1f});
    profile.push_back({radius * 1.1f, 0});
    profile.push_back({radius * 1.1f, -2});
    return MakeLathe(profile, 16);
}

// Turns a path of points into a tube with a flange at each end. Inner corners are replaced by
// three points that cut them off; the end points are kept exactly, so pipes can be joined there.
// The two points at either end must differ, since the flange direction is divided by their
// distance.
Mesh MakePipe(const std::vector<V3>& points, float radius)
{
    Mesh mesh;
    // With fewer than two points there is no direction to follow, so the result is an empty mesh.
    if (points.size() < 2) return mesh;
    // Round the corners a little so the frames stay true.
    std::vector<V3> spine;
    std::vector<float> radii;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && i + 1 < points.size()) {
            V3 p = points[i], a = points[i - 1], b = points[i + 1];
            // Gives the point at distance d from the corner p towards q. The distance is capped at
            // 40% of the segment, so the cuts from both ends of a short segment take at most 80%
            // of it and do not cross. The lower limit on l avoids dividing by zero for repeated
            // points.
            auto towards = [&](V3 q, float d) {
                V3 v{q.x - p.x, q.y - p.y, q.z - p.z};
                float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                float k = std::min(d, l * 0.4f) / std::max(l, 1e-3f);
                return V3{p.x + v.x * k, p.y + v.y * k, p.z + v.z * k};
            };
            spine.push_back(towards(a, radius * 2.5f));
            // The middle point lies halfway between two nearer cuts, which pulls the bend inside
            // the corner. For a right angle at the origin with long arms along -x and +y and
            // radius 4, the three points are (-10, 0), (-2.4, 2.4) and (0, 10).
            spine.push_back({(towards(a, radius * 1.2f).x + towards(b, radius * 1.2f).x) / 2,
                             (towards(a, radius * 1.2f).y + towards(b, radius * 1.2f).y) / 2,
                             (towards(a, radius * 1.2f).z + towards(b, radius * 1.2f).z) / 2});
            spine.push_back(towards(b, radius * 2.5f));
        } else {
            spine.push_back(points[i]);
        }
        // A corner adds three spine points and an end only one. Resizing after each step keeps
        // exactly one radius per spine point.
        radii.resize(spine.size(), radius);
    }
    AppendMesh(mesh, MakeTube(spine, radii, 8, true, radius * 8));
    // Flanges at both ends.
    for (int end = 0; end < 2; ++end) {
        const V3 p = end == 0 ? points.front() : points.back();
        const V3 q = end == 0 ? points[1] : points[points.size() - 2];
        V3 d{q.x - p.x, q.y - p.y, q.z - p.z};
        float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        d = {d.x / l, d.y / l, d.z / l};
        // The flange starts at the end point and runs half a radius back along the pipe, 1.5 times
        // as thick, so it does not lengthen the pipe.
        std::vector<V3> ring = {p, {p.x + d.x * radius * 0.5f, p.y + d.y * radius * 0.5f, p.z + d.z * radius * 0.5f}};
        AppendMesh(mesh, MakeTube(ring, {radius * 1.5f, radius * 1.5f}, 8, true, radius * 8));
    }
    return mesh;
}

// Lays out pairs of piles with a crossbeam at each bay line, then a deck of single planks. The
// walking surface is near y = height, the pier is centred on z = 0, and the seed decides the
// leaning piles and the missing or sagging planks.
Mesh MakePier(float length, float width, float height, uint32_t seed)
{
    Mesh mesh;
    // A bay is about 60 units long, with at least two. A length of 300 gives 5 bays and so 6 rows
    // of piles.
    const int bays = std::max(2, int(length / 60));
    for (int b = 0; b <= bays; ++b) {
        float z = -length / 2 + length * float(b) / float(bays);
        for (int side = -1; side <= 1; side += 2) {
            float lean = 0.05f * (HashUnit(b, side + 1, 0, seed) - 0.5f);
            Mesh pile = MakeCylinder(5, (height + 8) / 2, 7, true);
            // Piles are squeezed into u 0.8 to 1 and the lower half of the picture, while the deck
            // planks below use u 0.1 to 0.7.
            for (MdlVertex& v : pile.vertices) {
                v.u = 0.8f + v.u * 0.2f;
                v.v = 0.5f + v.v * 0.5f;
            }
            // Before leaning, a pile reaches from y = -6 to height + 2: below the floor, so a lean
            // does not lift its foot into view, and up past the deck.
            AppendMesh(mesh, pile, PartTransform{{1, 1, 1}, {0, 0, 1}, lean, {side * (width / 2 - 4), (height + 8) / 2 - 6, z}});
        }
        Mesh cross = MakeBox({width / 2, 3, 3});
        for (MdlVertex& v : cross.vertices) {
            v.u = 0.2f + v.x / (2 * width);
            v.v = 0.75f + v.z / 40;
        }
        AppendMesh(mesh, cross, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height - 4, z}});
    }
    // Deck planks across, a few missing.
    const int planks = int(length / 9);
    for (int p = 0; p < planks; ++p) {
        // The second hash argument (7, 8, 9 here) separates the random choices for one plank, so
        // whether it is missing is not tied to its colour or sag. Reusing a number would link two
        // of them.
        if (HashUnit(p, 7, 0, seed) < 0.12f) continue;
        float z = -length / 2 + (float(p) + 0.5f) * length / float(planks);
        // The half-depth is 0.45 of the spacing, so a plank fills 90% of its place and leaves a
        // gap of 10%.
        Mesh plank = MakeBox({width / 2 + 3, 1.5f, length / float(planks) * 0.45f});
        for (MdlVertex& v : plank.vertices) {
            v.u = 0.1f + 0.6f * (v.x / (width + 6) + 0.5f);
            v.v = 0.05f + 0.4f * HashUnit(p, 8, 0, seed) + v.z / 200;
        }
        float sag = 1.5f * (HashUnit(p, 9, 0, seed) - 0.5f);
        AppendMesh(mesh, plank, PartTransform{{1, 1, 1}, {0, 0, 1}, 0.02f * sag, {0, height - 0.5f + sag * 0.4f, z}});
    }
    return mesh;
}

// Puts together a box, a half-round lid and a heap of gold, all in one picture: wood uses the left
// half and gold the right. The chest stands on y = 0, and its back is towards +z, where the lid is
// placed.
Mesh MakeChest(float width)
{
    Mesh mesh;
    const float d = width * 0.62f, h = width * 0.45f;
    auto mapLeft = [](Mesh& m, float scale) {
        for (MdlVertex& v : m.vertices) {
            // The sines fold any position back into range, so u stays within 0.02 to 0.48 and v
            // within 0.02 to 0.98. Wood can therefore not pick up texels from the gold half.
            v.u = 0.02f + 0.46f * (0.5f + 0.5f * std::sin(v.x / scale + v.z / scale));
            v.v = 0.5f + 0.48f * std::sin(v.y / scale);
        }
    };
    Mesh body = MakeBox({width / 2, h / 2, d / 2});
    mapLeft(body, width);
    AppendMesh(mesh, body, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, h / 2, 0}});
    // The lid: a half barrel, hinged at the back and thrown open.
    Mesh lid = MakeCylinder(d / 2, width / 2, 10, true);
    // Pressing the negative half of the cylinder onto z = 0 leaves a half barrel with a flat side.
    // Its normals are then out of date and are rebuilt before the lid is turned.
    for (MdlVertex& v : lid.vertices)
        if (v.z < 0) v.z = 0;
    RecomputeNormals(lid);
    mapLeft(lid, width);
    // Two turns are needed, in this order: the first lays the cylinder's axis along x, the second
    // swings it about that axis and moves it to the top back edge of the body. The texture is
    // mapped before both, from the unturned shape.
    TransformMesh(lid, PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, 0, 0}});
    TransformMesh(lid, PartTransform{{1, 1, 1}, {1, 0, 0}, -1.9f, {0, h, d / 2}});
    AppendMesh(mesh, lid);
    // Gold heaped above the rim.
    Mesh gold = MakeSphere(1, 10, 6);
    for (MdlVertex& v : gold.vertices) {
        v.u = 0.55f + 0.4f * (0.5f + 0.5f * v.x);
        v.v = 0.1f + 0.8f * (0.5f + 0.5f * v.z);
    }
    // The heap is centred at 0.95 h with a half-height of 0.35 h, so it rises to 1.3 h, while its
    // width and depth stay just inside the body.
    AppendMesh(mesh, gold, PartTransform{{width * 0.46f, h * 0.35f, d * 0.44f}, {0, 1, 0}, 0, {0, h * 0.95f, 0}});
    return mesh;
}

// Builds a shared ring with one point above and one below it, then copies every triangle into its
// own three vertices for hard edges. The tip stands at y = 0, the widest ring at 1.1 radii and the
// top at 1.55 radii. Six facets give 12 triangles and 36 vertices.
Mesh MakeGem(float radius, int facets)
{
    Mesh mesh;
    const float crown = radius * 0.45f, pavilion = radius * 1.1f;
    uint16_t top = PushVertex(mesh, {0, pavilion + crown, 0}, {0, 1, 0}, 0.5f, 0);
    uint16_t tip = PushVertex(mesh, {0, 0, 0}, {0, -1, 0}, 0.5f, 1);
    std::vector<uint16_t> ring;
    for (int k = 0; k < facets; ++k) {
        float a = 2 * kPi * float(k) / float(facets);
        ring.push_back(PushVertex(mesh, {radius * std::cos(a), pavilion, radius * std::sin(a)}, {std::cos(a), 0, std::sin(a)},
                                  float(k) / float(facets), 0.5f));
    }
    for (int k = 0; k < facets; ++k) {
        // The remainder joins the last ring point back to the first. The direction through the
        // middle of the facet tells PushFacing which side is outside.
        uint16_t a = ring[k], b = ring[(k + 1) % facets];
        float mid = 2 * kPi * (float(k) + 0.5f) / float(facets);
        PushFacing(mesh, top, a, b, {std::cos(mid), 0.8f, std::sin(mid)});
        PushFacing(mesh, tip, a, b, {std::cos(mid), -0.6f, std::sin(mid)});
    }
    // Faceted: every triangle keeps its own flat normal.
    Mesh flat;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        MdlVertex v[3] = {mesh.vertices[mesh.indices[i]], mesh.vertices[mesh.indices[i + 1]], mesh.vertices[mesh.indices[i + 2]]};
        // The cross product is taken as e2 by e1, not e1 by e2, to match the stored winding;
        // swapping them would turn the normals inwards. The normals given with the shared ring
        // above are replaced here.
        V3 e1{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z}, e2{v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        // Stored triangles turn negatively about their outward normal.
        V3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
        float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        for (int j = 0; j < 3; ++j) {
            v[j].nx = n.x / l;
            v[j].ny = n.y / l;
            v[j].nz = n.z / l;
            flat.vertices.push_back(v[j]);
            flat.indices.push_back(uint16_t(flat.vertices.size() - 1));
        }
    }
    return flat;
}

// With lying set, the vessel is tipped a little short of a right angle, about 83 degrees, and
// raised by 0.85 of its widest radius. That radius is searched for in the profile, so any shape
// rests at a fitting height.
Mesh MakeVessel(const std::vector<ProfilePoint>& profile, bool lying)
{
    Mesh mesh = MakeLathe(profile, 12);
    if (lying) {
        float r = 0;
        for (const ProfilePoint& p : profile) r = std::max(r, p.r);
        TransformMesh(mesh, PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2 - 0.12f, {0, r * 0.85f, 0}});
    }
    return mesh;
}

// Builds the shaft as a grid of rings, then adds a square plinth and, on a whole column, the
// flared capital and its slab. A broken column has no capital, so its shaft runs up to height
// before the jagged edge is cut into it. Different seeds give different breaks.
Mesh MakeColumn(float radius, float height, bool broken, uint32_t seed)
{
    Mesh mesh;
    // The fluting needs two slices per flute. At these 16 angles cos(8a) alternates between 1 and
    // -1, so the points alternate between 0.94 and 1 times the radius. With 8 slices they would
    // all fall in the grooves.
    const int around = 16, rings = 6, flutes = 8;
    const float plinth = radius * 0.35f, capital = broken ? 0 : radius * 0.5f;
    const float shaftTop = height - capital, shaftBottom = plinth;
    // The shaft: fluted, tapering a little.
    Mesh shaft;
    for (int r = 0; r <= rings; ++r) {
        float f = float(r) / float(rings);
        for (int k = 0; k <= around; ++k) {
            float a = 2 * kPi * float(k) / float(around);
            float flute = 1 - 0.06f * (0.5f + 0.5f * std::cos(a * flutes));
            float rr = radius * (1 - 0.12f * f) * flute;
            // The break lowers the top ring by at most 0.9 radius or 0.8 of a ring's spacing. With
            // radius 15 and rings 20 apart that is 13.5, leaving 6.5. The slice number is wrapped
            // before hashing, because slices 0 and 16 are the same edge and must drop equally or
            // the side would split.
            float y = shaftBottom + (shaftTop - shaftBottom) * f;
            // A snapped top: jagged, but never below the ring beneath it.
            if (broken && r == rings)
                y -= std::min(radius * 0.9f, 0.8f * (shaftTop - shaftBottom) / float(rings)) * HashUnit(k % around, 1, 0, seed);
            PushVertex(shaft, {rr * std::cos(a), y, rr * std::sin(a)}, {std::cos(a), 0, std::sin(a)}, float(k) / float(around),
                       1 - f);
        }
    }
    // A ring has 17 points, not 16: the first place is repeated with u = 1 so that the picture
    // does not run backwards across the seam. For r = 1 and k = 2 the quad uses 19, 20, 37 and 36.
    const int row = around + 1;
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < around; ++k) {
            uint16_t a = uint16_t(r * row + k), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            float mid = 2 * kPi * (float(k) + 0.5f) / float(around);
            PushQuadFacing(shaft, a, b, d, c, {std::cos(mid), 0, std::sin(mid)});
        }
    // A broken top shows its section.
    if (broken) {
        // The middle of the break lies at half the greatest drop of the edge, so the jagged points
        // rise and fall around it.
        uint16_t centre = PushVertex(shaft, {0, shaftTop - std::min(radius * 0.45f, 0.4f * (shaftTop - shaftBottom) / float(rings)), 0},
                                     {0, 1, 0}, 0.5f, 0);
        for (int k = 0; k < around; ++k)
            PushFacing(shaft, centre, uint16_t(rings * row + k), uint16_t(rings * row + k + 1), {0, 1, 0});
    }
    RecomputeNormals(shaft);
    AppendMesh(mesh, shaft);
    Mesh base = MakeBox({radius * 1.3f, plinth / 2, radius * 1.3f});
    ProjectUV(base, radius * 4);
    AppendMesh(mesh, base, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, plinth / 2, 0}});
    if (!broken) {
        // The echinus flaring out under the square abacus.
        AppendMesh(mesh, MakeLathe({{radius * 1.3f, height - capital * 0.4f}, {radius * 1.25f, height - capital * 0.4f},
                                    {radius * 0.88f, shaftTop}},
                                   12));
        // The slab fills the top 40% of the capital and the flare the 60% beneath. The flare's
        // lower radius of 0.88 matches the shaft, which has tapered by 12% there.
        Mesh abacus = MakeBox({radius * 1.45f, capital * 0.2f, radius * 1.45f});
        ProjectUV(abacus, radius * 4);
        AppendMesh(mesh, abacus, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height - capital * 0.2f, 0}});
    }
    return mesh;
}

// Reuses a broken column, plinth included, and lays it along x with its middle at x = 0. The axis
// rests at 0.88 radius, the shaft's radius at the narrow end, so the thicker end and the plinth
// sink below y = 0.
Mesh MakeColumnDrum(float radius, float length, uint32_t seed)
{
    Mesh drum = MakeColumn(radius, length, true, seed);
    TransformMesh(drum, PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2, {length / 2, radius * 0.88f, 0}});
    return drum;
}

// h holds half-extents, but the result stands on y = 0 and is up to 2 h.y high, unlike a plain
// MakeBox, which is centred. Callers place it by its foot.
Mesh MakeBlock(V3 h, float repeat, uint32_t seed)
{
    Mesh block = MakeBox(h);
    // Soften it: corners pulled in a little at random, as weathered stone.
    for (MdlVertex& v : block.vertices) {
        // The hash is taken from the position, so vertices that share a corner are moved alike and
        // the faces stay joined there. Hashing the vertex number instead would open the edges.
        float k = 1 - 0.06f * HashUnit(int(v.x * 10), int(v.y * 10), int(v.z * 10), seed);
        v.x *= k;
        v.z *= k;
        // Measuring from the bottom leaves the foot at exactly 0 and lowers only the top, by up to
        // 4%: a block with h.y = 10 has corners between 19.2 and 20.
        v.y = (v.y + h.y) * (1 - 0.04f * HashUnit(int(v.x), int(v.z), 3, seed));
    }
    RecomputeNormals(block);
    ProjectUV(block, repeat);
    return block;
}

// Stacks boxes that get smaller upwards, with the foot of the first at z = 0 and y = 0. The sides
// also draw in by 0.4 run per step, but the half-width does not go below 0.35 of width. The
// picture is projected on the finished stack.
Mesh MakeSteps(int count, float width, float rise, float run, float repeat)
{
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        float depth = run * float(count - i);
        Mesh step = MakeBox({std::max(width * 0.35f, width / 2 - float(i) * run * 0.4f), rise / 2, depth / 2});
        // The two halves of the offset add up to the same centre for each step, run times count /
        // 2. With count 3 and run 10 the boxes span z 0 to 30, 5 to 25 and 10 to 20.
        AppendMesh(mesh, step, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, rise * (float(i) + 0.5f), run * float(i) / 2 + depth / 2}});
    }
    ProjectUV(mesh, repeat);
    return mesh;
}

// Stacks three steps, a row of columns, the beam and the gable, each placed on the height reached
// so far. There must be at least two columns, because the spacing divides by columns - 1.
Mesh MakeTempleFront(float width, float height, int columns, uint32_t seed)
{
    Mesh mesh;
    const float stepRise = height * 0.04f;
    AppendMesh(mesh, MakeSteps(3, width, stepRise, height * 0.08f, 120));
    const float floorY = stepRise * 3, beam = height * 0.12f;
    const float colHeight = height * 0.62f, radius = width / float(columns) * 0.2f;
    for (int i = 0; i < columns; ++i) {
        float x = -width * 0.42f + width * 0.84f * float(i) / float(columns - 1);
        // About three columns in ten are broken, to between 35% and 75% of the full height for a
        // hash between 0 and 1. Adding the column's number to the seed gives neighbours different
        // breaks.
        bool broken = HashUnit(i, 5, 0, seed) < 0.3f;
        float h = broken ? colHeight * (0.35f + 0.4f * HashUnit(i, 6, 0, seed)) : colHeight;
        AppendMesh(mesh, MakeColumn(radius, h, broken, seed + uint32_t(i)), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {x, floorY, height * 0.1f}});
    }
    // The beam rests on the whole columns only where they stand: it breaks off.
    Mesh architrave = MakeBlock({width * 0.46f, beam / 2, radius * 1.5f}, 120, seed);
    // MakeBlock's foot is at y = 0, so the offset is simply the top of the whole columns. The
    // gable below repeats the same 0.03 tilt and x offset, which keeps it parallel to the beam.
    AppendMesh(mesh, architrave, PartTransform{{1, 1, 1}, {0, 0, 1}, 0.03f, {width * 0.02f, floorY + colHeight, height * 0.1f}});
    std::vector<ProfilePoint> gable = {{-width * 0.47f, 0}, {width * 0.47f, 0}, {0, height * 0.2f}};
    Mesh pediment = MakeExtrusion(gable, radius * 1.4f);
    ProjectUV(pediment, 120);
    AppendMesh(mesh, pediment, PartTransform{{1, 1, 1}, {0, 0, 1}, 0.03f, {width * 0.02f, floorY + colHeight + beam, height * 0.1f}});
    return mesh;
}

// A grid of 9 by 9 points hanging from y = 0 down to -height, so callers place it by its upper
// edge. Cloth must be seen from both sides, hence the back faces at the end.
Mesh MakeSail(float width, float height, uint32_t seed)
{
    Mesh mesh;
    const int cols = 8, rows = 8;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            float u = float(c) / float(cols), v = float(r) / float(rows);
            // The cloth is pushed out most in the middle column and not at the sides. The depth
            // grows from 30% at the head to the full 12% of the width at the foot.
            float billow = std::sin(kPi * u) * (0.3f + 0.7f * v) * width * 0.12f;
            // Torn: the foot ragged, a rent in one side.
            float tear = r == rows ? height * 0.15f * HashUnit(c, 1, 0, seed) : 0;
            PushVertex(mesh, {(u - 0.5f) * width, -v * height + tear, billow}, {0, 0, -1}, u, v);
        }
    const int row = cols + 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Leaves out one column of cells in the lowest three rows. The seed picks column 2, 3,
            // 4 or 5, so the rent stays away from the side edges.
            if (r >= rows - 3 && c == 2 + int(seed % 4)) continue;
            uint16_t a = uint16_t(r * row + c), b = uint16_t(a + 1), cc = uint16_t(a + row), d = uint16_t(cc + 1);
            PushQuadFacing(mesh, a, b, d, cc, {0, 0, -1});
        }
    // The normals must follow the billow before AddBackFaces runs, so that both sides are made
    // from the finished front.
    RecomputeNormals(mesh);
    AddBackFaces(mesh);
    return mesh;
}

namespace {

// Planar mapping from the front for statues: u across, v down.
void FrontUV(Mesh& m, float width, float height)
{
    for (MdlVertex& v : m.vertices) {
        // The small share of z gives side faces some width in the picture; with x alone they would
        // smear a single column of texels.
        v.u = 0.5f + v.x / width + 0.15f * v.z / width;
        // Puts the foot at v = 1 and the given height at v = 0, so height must be at least the top
        // of the figure to keep v from going negative.
        v.v = 1 - v.y / height;
    }
}

}  // namespace

// Assembles a figure from boxes with a few turned parts. Kind 1 gets a skirt, narrower shoulders
// and a flat headdress, kind 0 a crest, and any other value a round disc, a long rod and a flat
// cap. The parts overlap slightly in height, for example legs up to 0.52 h and body from 0.50 h,
// so no gaps show.
Mesh MakeFigureStatue(float height, int kind, uint32_t seed)
{
    Mesh mesh;
    const float h = height, w = h * 0.32f;
    auto box = [&](V3 half, V3 at, float tilt = 0) {
        AppendMesh(mesh, MakeBox(half), PartTransform{{1, 1, 1}, {0, 0, 1}, tilt, at});
    };
    // Plinth, legs (or skirt), body, arms, head.
    box({w * 0.75f, h * 0.04f, w * 0.55f}, {0, h * 0.04f, 0});
    if (kind == 1) {
        std::vector<ProfilePoint> skirt = {{w * 0.35f, h * 0.56f}, {w * 0.5f, h * 0.3f}, {w * 0.62f, h * 0.08f}, {w * 0.62f, h * 0.08f}, {0, h * 0.08f}};
        AppendMesh(mesh, MakeLathe(skirt, 10));
    } else {
        for (int side = -1; side <= 1; side += 2) box({w * 0.16f, h * 0.22f, w * 0.18f}, {side * w * 0.2f, h * 0.3f, 0});
    }
    box({w * (kind == 1 ? 0.34f : 0.42f), h * 0.16f, w * 0.26f}, {0, h * 0.66f, 0});
    for (int side = -1; side <= 1; side += 2)
        box({w * 0.1f, h * 0.17f, w * 0.12f}, {side * w * (kind == 1 ? 0.44f : 0.52f), h * 0.62f, 0}, side * 0.08f);
    box({w * 0.24f, h * 0.1f, w * 0.24f}, {0, h * 0.9f, 0});
    if (kind == 0) {
        // A tall crest of feathers.
        std::vector<ProfilePoint> crest = {{-w * 0.3f, 0}, {w * 0.3f, 0}, {w * 0.45f, h * 0.12f}, {0, h * 0.2f}, {-w * 0.45f, h * 0.12f}};
        AppendMesh(mesh, MakeExtrusion(crest, w * 0.05f), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, h * 0.98f, w * 0.05f}});
    } else if (kind == 1) {
        for (int side = -1; side <= 1; side += 2) box({w * 0.06f, h * 0.14f, w * 0.06f}, {side * w * 0.28f, h * 0.8f, w * 0.1f});
        box({w * 0.28f, h * 0.03f, w * 0.28f}, {0, h * 1.0f, 0});
    } else {
        AppendMesh(mesh, MakeCylinder(w * 0.38f, w * 0.05f, 12, true),
                   PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {-w * 0.62f, h * 0.6f, -w * 0.22f}});
        AppendMesh(mesh, MakeCylinder(w * 0.04f, h * 0.55f, 6, true), PartTransform{{1, 1, 1}, {0, 0, 1}, 0.05f, {w * 0.62f, h * 0.62f, -w * 0.1f}});
        box({w * 0.26f, h * 0.04f, w * 0.26f}, {0, h * 0.99f, 0});
    }
    (void)seed;
    // The mapping comes last, over the whole figure. The crest reaches 1.18 h and the rod about
    // 1.17 h, which the height of 1.2 h just covers.
    FrontUV(mesh, w * 2.2f, h * 1.2f);
    return mesh;
}

// Shapes the skull from a unit sphere and then sets the features on the flattened side, which
// looks towards -z. The features are one sphere and one box, reused with different scales, and
// their places are fractions of the head's size.
Mesh MakeStoneHead(float height)
{
    Mesh mesh;
    const float h = height, w = h * 0.84f, d = h * 0.78f;
    // A broad, squarish head: a sphere pushed out towards a box, flat at the face.
    Mesh head = MakeSphere(1, 18, 12);
    for (MdlVertex& v : head.vertices) {
        // Raising to 0.6 moves values towards 1, for instance 0.5 to 0.66, which fills out the
        // corners. The sign is handled apart because a negative base would give NaN.
        auto square = [](float c) { return (c < 0 ? -1.0f : 1.0f) * std::pow(std::fabs(c), 0.6f); };
        float x = square(v.x), y = square(v.y), z = square(v.z);
        v.x = x * w * 0.5f;
        v.y = (y * 0.5f + 0.5f) * h;
        // Cutting z off at -0.82 makes the flat face. The constant face below repeats this 0.82 as
        // the plane the features sit on, so the two must change together.
        v.z = std::max(z, -0.82f) * d * 0.5f;
    }
    RecomputeNormals(head);
    AppendMesh(mesh, head);
    const float face = -d * 0.5f * 0.82f;
    auto part = [&](const Mesh& m, V3 scale, V3 at) { AppendMesh(mesh, m, PartTransform{scale, {0, 1, 0}, 0, at}); };
    const Mesh ball = MakeSphere(1, 10, 6), block = MakeBox({1, 1, 1});
    part(block, {w * 0.4f, h * 0.035f, d * 0.06f}, {0, h * 0.7f, face - d * 0.02f});            // brow
    for (int side = -1; side <= 1; side += 2) {
        part(ball, {w * 0.1f, h * 0.05f, d * 0.05f}, {side * w * 0.18f, h * 0.6f, face - d * 0.01f});   // eyes
        part(ball, {w * 0.12f, h * 0.025f, d * 0.05f}, {side * w * 0.18f, h * 0.645f, face - d * 0.03f}); // lids
        part(block, {w * 0.05f, h * 0.14f, d * 0.1f}, {side * w * 0.5f, h * 0.5f, -d * 0.1f});          // ears
        part(ball, {w * 0.07f, h * 0.05f, d * 0.08f}, {side * w * 0.09f, h * 0.42f, face - d * 0.06f}); // nostrils
    }
    part(block, {w * 0.07f, h * 0.1f, d * 0.07f}, {0, h * 0.5f, face - d * 0.05f});                // nose ridge
    part(ball, {w * 0.22f, h * 0.04f, d * 0.07f}, {0, h * 0.3f, face - d * 0.02f});                 // upper lip
    part(ball, {w * 0.2f, h * 0.045f, d * 0.07f}, {0, h * 0.24f, face});                            // lower lip
    // The helmet: a band round the brow and a cap over the crown.
    part(block, {w * 0.53f, h * 0.06f, d * 0.45f}, {0, h * 0.8f, 0});
    part(ball, {w * 0.5f, h * 0.16f, d * 0.45f}, {0, h * 0.88f, 0});
    FrontUV(mesh, w * 1.3f, h * 1.1f);
    return mesh;
}

// The disc is 10 units thick and rests on y = 0, so the upright triangle starts at y = 10. Its
// picture is mapped flat from above, with the rim reaching the edges of the picture.
Mesh MakeSundial(float radius)
{
    Mesh mesh;
    Mesh disc = MakeCylinder(radius, 5, 32, true);
    for (MdlVertex& v : disc.vertices) {
        v.u = 0.5f + 0.5f * v.x / radius;
        v.v = 0.5f + 0.5f * v.z / radius;
    }
    AppendMesh(mesh, disc, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, 5, 0}});
    std::vector<ProfilePoint> gnomon = {{-radius * 0.55f, 0}, {radius * 0.45f, 0}, {-radius * 0.55f, radius * 0.55f}};
    Mesh g = MakeExtrusion(gnomon, radius * 0.03f);
    // The pointer takes a single texel from the centre of the dial's picture, so no markings are
    // stretched over it.
    for (MdlVertex& v : g.vertices) {
        v.u = 0.5f;
        v.v = 0.5f;
    }
    AppendMesh(mesh, g, PartTransform{{1, 1, 1}, {0, 1, 0}, -kPi / 2, {0, 10, 0}});
    return mesh;
}

// Sets upright bars in a circle and ties them with rings near the foot, at half height and at the
// top. The lowest ring is at y = 3 because its tube radius is 2.6, which keeps it just above the
// floor.
Mesh MakeCage(float radius, float height, int bars)
{
    Mesh mesh;
    for (int i = 0; i < bars; ++i) {
        float a = 2 * kPi * float(i) / float(bars);
        AppendMesh(mesh, MakeCylinder(1.6f, height / 2, 5, false),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {radius * std::cos(a), height / 2, radius * std::sin(a)}});
    }
    for (float y : {3.0f, height * 0.5f, height})
        AppendMesh(mesh, MakeTorus(radius, 2.6f, 24, 5), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, y, 0}});
    std::vector<ProfilePoint> dome;
    for (int i = 0; i <= 4; ++i) {
        float a = 0.5f * kPi * float(i) / 4;
        dome.push_back({radius * std::sin(a) * 0.3f, height + radius * 0.4f * std::cos(a)});
    }
    AppendMesh(mesh, MakeLathe(dome, 8));
    AppendMesh(mesh, MakeTorus(6, 1.5f, 10, 4), PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, height + radius * 0.45f, 0}});
    return mesh;
}

// The given base is the distance from the centre to a corner, as a lathe's radius is, so a base of
// 10 makes a foot about 14 wide. The eighth of a turn then changes whether corners or flat sides
// point along the axes.
Mesh MakeObelisk(float base, float height)
{
    Mesh mesh;
    std::vector<ProfilePoint> shaft = {{0, height * 1.08f}, {base * 0.42f, height}, {base * 0.42f, height}, {base * 0.6f, base * 0.3f},
                                       {base * 0.6f, base * 0.3f}, {base, base * 0.3f}, {base, 0}};
    // Four sides: a lathe of four slices is a square.
    Mesh o = MakeLathe(shaft, 4);
    for (MdlVertex& v : o.vertices) v.u *= 2;
    TransformMesh(o, PartTransform{{1, 1, 1}, {0, 1, 0}, kPi / 4, {0, 0, 0}});
    AppendMesh(mesh, o);
    return mesh;
}

// The height is shared by the tiers and a small block on top. With steps 5 and height 120 the rise
// is 20, the tiers end at 100 and the block reaches 124. The stair has twice as many steps at half
// the rise and so climbs to the same height as the tiers.
Mesh MakeStepPyramid(float base, float height, int steps)
{
    Mesh mesh;
    const float rise = height / float(steps + 1);
    for (int i = 0; i < steps; ++i) {
        // The tiers shrink evenly but not to a point: with 5 tiers the lowest has half-width 0.5
        // base and the highest 0.22 base, leaving room for the block of 0.1.
        float half = base * 0.5f * (1 - 0.7f * float(i) / float(steps));
        Mesh tier = MakeBox({half, rise / 2, half});
        AppendMesh(mesh, tier, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, rise * (float(i) + 0.5f), 0}});
    }
    AppendMesh(mesh, MakeBox({base * 0.1f, rise * 0.6f, base * 0.1f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, rise * (float(steps) + 0.6f), 0}});
    // The stair up the front.
    AppendMesh(mesh, MakeSteps(steps * 2, base * 0.18f, rise / 2, base * 0.35f / float(steps * 2), 80),
               PartTransform{{1, 1, 1}, {0, 1, 0}, kPi, {0, 0, -base * 0.5f - 6}});
    ProjectUV(mesh, 80);
    return mesh;
}

// All measures are fractions of size. The side boxes leave a passage 0.76 of size wide between
// them, and the lower jaw's top lies only 0.08 of size above the floor, so widening the sides or
// raising the jaw narrows the way through.
Mesh MakeSerpentHead(float size)
{
    Mesh mesh;
    const float s = size;
    // Upper jaw and skull over the track, lower jaw on the floor, teeth, eyes, a crest.
    AppendMesh(mesh, MakeBox({s * 0.42f, s * 0.09f, s * 0.5f}), PartTransform{{1, 1, 1}, {1, 0, 0}, -0.1f, {0, s * 0.63f, -s * 0.1f}});
    AppendMesh(mesh, MakeBox({s * 0.4f, s * 0.12f, s * 0.3f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, s * 0.62f, -s * 0.55f}});
    AppendMesh(mesh, MakeBox({s * 0.42f, s * 0.05f, s * 0.45f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, s * 0.03f, -s * 0.12f}});
    for (int side = -1; side <= 1; side += 2) {
        AppendMesh(mesh, MakeBox({s * 0.06f, s * 0.3f, s * 0.45f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {side * s * 0.44f, s * 0.33f, -s * 0.3f}});
        AppendMesh(mesh, MakeSphere(s * 0.07f, 8, 5), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {side * s * 0.3f, s * 0.72f, -s * 0.42f}});
        for (int t = 0; t < 3; ++t)
            AppendMesh(mesh, MakeLathe({{0, 0}, {s * 0.025f, s * 0.1f}, {0, s * 0.1f}}, 4),
                       PartTransform{{1, 1, 1}, {1, 0, 0}, kPi, {side * s * (0.3f - 0.1f * float(t)), s * 0.55f, s * 0.3f - s * 0.06f * float(t)}});
    }
    std::vector<ProfilePoint> crest = {{-s * 0.5f, 0}, {s * 0.5f, 0}, {s * 0.3f, s * 0.3f}, {-s * 0.4f, s * 0.2f}};
    AppendMesh(mesh, MakeExtrusion(crest, s * 0.04f), PartTransform{{0.8f, 0.6f, 1}, {0, 1, 0}, kPi / 2, {0, s * 0.7f, -s * 0.75f}});
    ProjectUV(mesh, s * 1.2f);
    return mesh;
}

// Places one merlon for about each 34 units of wall, at least two, spread evenly from end to end.
// A merlon takes 44% of its share of the length and is slightly thicker than the wall, so their
// faces do not coincide.
Mesh MakeCastleWall(float length, float height, float repeat)
{
    Mesh mesh;
    AppendMesh(mesh, MakeBox({length / 2, height / 2, 9}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height / 2, 0}});
    const int merlons = std::max(2, int(length / 34));
    for (int i = 0; i < merlons; ++i) {
        float x = -length / 2 + length * (float(i) + 0.5f) / float(merlons);
        AppendMesh(mesh, MakeBox({length / float(merlons) * 0.22f, 5, 10}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {x, height + 5, 0}});
    }
    ProjectUV(mesh, repeat);
    return mesh;
}

// Stacks the shaft, a wider platform, a ring of merlons and a cone roof. The roof starts at height
// + 6 and its tip is at height + 1.6 radius, so the radius must be well above 4 for the roof to
// point upwards.
Mesh MakeTower(float radius, float height, float repeat)
{
    Mesh mesh;
    AppendMesh(mesh, MakeCylinder(radius, height / 2, 12, false), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height / 2, 0}});
    AppendMesh(mesh, MakeCylinder(radius * 1.12f, 5, 12, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height, 0}});
    for (int i = 0; i < 8; ++i) {
        float a = 2 * kPi * float(i) / 8;
        // The turn lines up the box's long side with the rim. At a = 0 the merlon stands on the x
        // axis and its length runs along z. The base at height + 5 meets the platform's top.
        AppendMesh(mesh, MakeBox({radius * 0.22f, 7, 4}),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, -a + kPi / 2, {radius * 1.05f * std::cos(a), height + 12, radius * 1.05f * std::sin(a)}});
    }
    AppendMesh(mesh, MakeLathe({{0, height + radius * 1.6f}, {radius * 0.95f, height + 6}, {radius * 0.95f, height + 6}, {0, height + 6}}, 12));
    ProjectUV(mesh, repeat);
    return mesh;
}

Mesh MakeCatapult(float size)
{
    Mesh mesh;
    const float s = size;
    for (int side = -1; side <= 1; side += 2) {
        AppendMesh(mesh, MakeBox({s * 0.04f, s * 0.04f, s * 0.45f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {side * s * 0.22f, s * 0.12f, 0}});
        AppendMesh(mesh, MakeBox({s * 0.035f, s * 0.25f, s * 0.035f}), PartTransform{{1, 1, 1}, {1, 0, 0}, 0.35f, {side * s * 0.22f, s * 0.33f, s * 0.05f}});
        for (int w = -1; w <= 1; w += 2)
            AppendMesh(mesh, MakeCylinder(s * 0.1f, s * 0.025f, 10, true),
                       PartTransform{{1, 1, 1}, {0, 0, 1}, kPi / 2, {side * s * 0.28f, s * 0.1f, w * s * 0.32f}});
    }
    AppendMesh(mesh, MakeBox({s * 0.26f, s * 0.03f, s * 0.03f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, s * 0.55f, s * 0.12f}});
    AppendMesh(mesh, MakeBox({s * 0.03f, s * 0.03f, s * 0.5f}), PartTransform{{1, 1, 1}, {1, 0, 0}, -0.9f, {0, s * 0.45f, -s * 0.05f}});
    AppendMesh(mesh, MakeLathe({{0, 0}, {s * 0.09f, s * 0.02f}, {s * 0.09f, s * 0.06f}, {s * 0.07f, s * 0.06f}, {0, s * 0.03f}}, 8),
               PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, s * 0.78f, -s * 0.32f}});
    ProjectUV(mesh, s * 0.6f);
    return mesh;
}

// A flattened sphere with 26 tapering spines whose directions and lengths come from the seed. The
// texture is mapped last, from above over body and spines together.
Mesh MakeUrchin(float radius, uint32_t seed)
{
    Mesh mesh = MakeSphere(radius * 0.55f, 10, 6);
    for (MdlVertex& v : mesh.vertices) v.y = v.y * 0.8f + radius * 0.35f;
    for (int i = 0; i < 26; ++i) {
        // The height of a direction is drawn evenly between 1 and -0.2, which spreads the spines
        // evenly over the surface. Drawing the angle b evenly would crowd them at the top. The
        // lowest ones point about 11 degrees below level.
        float a = 2 * kPi * HashUnit(i, 0, 0, seed), b = std::acos(1 - 1.2f * HashUnit(i, 1, 0, seed));
        V3 d{std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a)};
        // The roots lie on a slightly smaller copy of the body, 0.5 by 0.4 of the radius inside
        // 0.55 by 0.44, so the open look of a spine's start is hidden.
        V3 root{d.x * radius * 0.5f, radius * 0.35f + d.y * radius * 0.4f, d.z * radius * 0.5f};
        float len = radius * (0.8f + 0.5f * HashUnit(i, 2, 0, seed));
        AppendMesh(mesh, MakeTube({root, {root.x + d.x * len, root.y + d.y * len, root.z + d.z * len}}, {radius * 0.06f, radius * 0.01f}, 3,
                                  true, radius));
    }
    for (MdlVertex& v : mesh.vertices) {
        v.u = 0.5f + 0.3f * v.x / radius;
        v.v = 0.5f + 0.3f * v.z / radius;
    }
    return mesh;
}

// The profile begins inside the chimney, goes up over the lip and down to a foot 2 units under the
// floor. Noise then roughens it, and a disc just inside the lip closes the hole. Normals are
// rebuilt at the end because the noise moved the surface.
Mesh MakeVent(float radius, float height, uint32_t seed)
{
    std::vector<ProfilePoint> cone = {{radius * 0.3f, height * 0.9f}, {radius * 0.38f, height},       {radius * 0.38f, height},
                                      {radius * 0.5f, height * 0.8f}, {radius * 0.8f, height * 0.35f}, {radius, 0},
                                      {radius * 1.05f, -2}};
    Mesh mesh = MakeLathe(cone, 12);
    for (MdlVertex& v : mesh.vertices) {
        // Noise is read from the vertex's position, so vertices at the same place move alike and
        // the seam stays closed. Only x and z are scaled; the rings keep their height.
        float n = 1 + 0.12f * PeriodicNoise(v.x * 0.08f + float(seed % 19), v.y * 0.08f, v.z * 0.08f, 0, 0, 0);
        v.x *= n;
        v.z *= n;
        v.v = 1 - v.y / height;
    }
    // The glowing throat.
    Mesh throat = MakeCylinder(radius * 0.3f, 1, 10, true);
    // The whole throat reads one texel near the top edge of the picture, so that spot sets its
    // colour.
    for (MdlVertex& v : throat.vertices) {
        v.u = 0.5f;
        v.v = 0.02f;
    }
    AppendMesh(mesh, throat, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, height * 0.88f, 0}});
    RecomputeNormals(mesh);
    return mesh;
}

// Parts are placed as fractions of the length: the turret stands on the hull's top at 0.21, and
// the tracks' radius is slightly more than the height of their centres, so they press a little
// into the floor. The gun is turned 0.12 radians short of level, which raises its muzzle.
Mesh MakeTank(float length)
{
    Mesh mesh;
    const float L = length;
    AppendMesh(mesh, MakeBox({L * 0.26f, L * 0.09f, L * 0.5f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, L * 0.12f, 0}});
    for (int side = -1; side <= 1; side += 2)
        AppendMesh(mesh, MakeCapsule(L * 0.08f, L * 0.42f, 8, 3),
                   PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2, {side * L * 0.3f, L * 0.07f, 0}});
    AppendMesh(mesh, MakeLathe({{0, L * 0.1f}, {L * 0.16f, L * 0.09f}, {L * 0.2f, 0}, {L * 0.2f, 0}, {0, 0}}, 10),
               PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, L * 0.21f, -L * 0.05f}});
    AppendMesh(mesh, MakeCylinder(L * 0.03f, L * 0.3f, 8, true), PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2 - 0.12f, {0, L * 0.27f, L * 0.3f}});
    ProjectUV(mesh, L * 0.5f);
    return mesh;
}

// Built point down along y, with the blade from -0.08 to 0.64 of the length. The picture is
// projected before the sword is tilted, so it follows the blade. After the last offset the point
// is about 0.13 of the length below y = 0, as if stuck in the ground.
Mesh MakeSword(float length)
{
    Mesh mesh;
    AppendMesh(mesh, MakeBox({length * 0.035f, length * 0.36f, length * 0.006f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.28f, 0}});
    AppendMesh(mesh, MakeBox({length * 0.14f, length * 0.015f, length * 0.02f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.65f, 0}});
    AppendMesh(mesh, MakeCylinder(length * 0.02f, length * 0.08f, 6, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.74f, 0}});
    AppendMesh(mesh, MakeSphere(length * 0.03f, 6, 4), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.83f, 0}});
    ProjectUV(mesh, length);
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {0, 0, 1}, 0.15f, {0, -length * 0.05f, 0}});
    return mesh;
}

Mesh MakeShield(float radius)
{
    std::vector<ProfilePoint> dome = {{0, radius * 0.25f}, {radius * 0.5f, radius * 0.2f}, {radius * 0.9f, radius * 0.08f},
                                      {radius, 0}, {radius, 0}, {radius * 0.95f, -radius * 0.03f}, {0, -radius * 0.03f}};
    Mesh mesh = MakeLathe(dome, 16);
    // Mapped flat from above while the shield still lies level, so an emblem fills the disc
    // undistorted. After the tilt the same formula would squash it.
    for (MdlVertex& v : mesh.vertices) {
        v.u = 0.5f + 0.5f * v.x / radius;
        v.v = 0.5f + 0.5f * v.z / radius;
    }
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {1, 0, 0}, 0.35f, {0, radius * 0.4f, 0}});
    return mesh;
}

// Layers are squares of balls, each one ball narrower than the one below. Three levels give 9 + 4
// + 1 = 14 balls.
Mesh MakeShotPile(float radius, int levels)
{
    Mesh mesh;
    Mesh ball = MakeSphere(radius, 7, 4);
    for (int l = 0; l < levels; ++l) {
        int n = levels - l;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Centring each layer shifts it by one radius against the layer below, so balls
                // sit over the hollows. The rise of 1.41 radii, about the square root of 2, makes
                // a ball just touch the four beneath it.
                float x = (float(i) - float(n - 1) / 2) * 2 * radius, z = (float(j) - float(n - 1) / 2) * 2 * radius;
                AppendMesh(mesh, ball, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {x, radius + float(l) * radius * 1.41f, z}});
            }
    }
    return mesh;
}

// Thins the rock to 60% in z to make a slab. This changes the slopes, so the normals are rebuilt.
Mesh MakeMenhir(float width, float height, uint32_t seed)
{
    Mesh mesh = MakeRock(width, height, 0.12f, seed, 8, 6);
    for (MdlVertex& v : mesh.vertices) v.z *= 0.6f;
    RecomputeNormals(mesh);
    return mesh;
}

// A flat band lifted 0.8 above the floor so that it does not flicker against it. The picture
// repeats four times round the ring, with its top at the outer edge.
Mesh MakeRuneRing(float inner, float outer, int segments)
{
    Mesh mesh;
    for (int k = 0; k <= segments; ++k) {
        float a = 2 * kPi * float(k) / float(segments), u = float(k) / float(segments);
        // One more pair than segments is made: the last lies on the first but has u = 4, so the
        // picture runs on to the seam instead of jumping back to 0.
        PushVertex(mesh, {inner * std::cos(a), 0.8f, inner * std::sin(a)}, {0, 1, 0}, u * 4, 1);
        PushVertex(mesh, {outer * std::cos(a), 0.8f, outer * std::sin(a)}, {0, 1, 0}, u * 4, 0);
    }
    for (int k = 0; k < segments; ++k) {
        uint16_t a = uint16_t(2 * k), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        PushQuadFacing(mesh, a, b, d, c, {0, 1, 0});
    }
    return mesh;
}

// The first crystal has the full height and stands almost upright in the middle. The others reach
// 45% to 90% of it for a hash between 0 and 1 and lean outwards around it. The prisms go down to y
// = -3, which hides their feet in the floor.
Mesh MakeCrystals(float height, int count, uint32_t seed)
{
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        float h = height * (i == 0 ? 1.0f : 0.45f + 0.45f * HashUnit(i, 0, 0, seed));
        float r = h * 0.14f;
        std::vector<ProfilePoint> prism = {{0, h}, {r, h * 0.8f}, {r, h * 0.8f}, {r, 0}, {r, -3}};
        Mesh c = MakeLathe(prism, 6);
        float a = 2 * kPi * HashUnit(i, 1, 0, seed), lean = i == 0 ? 0.05f : 0.25f + 0.3f * HashUnit(i, 2, 0, seed);
        float d = i == 0 ? 0 : h * 0.12f;
        // The turning axis is level and at right angles to the direction a, so a positive lean
        // tips the crystal away from the centre. At a = 0 the axis is -z and the top moves towards
        // +x.
        AppendMesh(mesh, c, PartTransform{{1, 1, 1}, {std::sin(a), 0, -std::cos(a)}, lean, {d * std::cos(a), 0, d * std::sin(a)}});
    }
    return mesh;
}

// The two steps rise to 0.12 h, exactly where the seat's box begins, so the heights of steps and
// seat must change together.
Mesh MakeThrone(float height)
{
    Mesh mesh;
    const float h = height;
    AppendMesh(mesh, MakeSteps(2, h * 0.9f, h * 0.06f, h * 0.12f, h * 0.5f));
    AppendMesh(mesh, MakeBox({h * 0.3f, h * 0.12f, h * 0.24f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, h * 0.24f, h * 0.12f}});
    AppendMesh(mesh, MakeBox({h * 0.3f, h * 0.4f, h * 0.05f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, h * 0.6f, h * 0.33f}});
    for (int side = -1; side <= 1; side += 2) {
        AppendMesh(mesh, MakeBox({h * 0.04f, h * 0.1f, h * 0.22f}), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {side * h * 0.3f, h * 0.44f, h * 0.12f}});
        AppendMesh(mesh, MakeLathe({{0, h * 1.1f}, {h * 0.05f, h * 0.9f}, {h * 0.05f, h * 0.9f}, {h * 0.05f, 0}}, 6),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {side * h * 0.3f, 0, h * 0.33f}});
    }
    ProjectUV(mesh, h * 0.5f);
    return mesh;
}

// Reshapes a unit sphere into an egg, cuts its top at a jagged rim and scatters seven shards
// around it. Back faces are added before the shards are appended, so only the shell is doubled.
Mesh MakeCrackedEgg(float height, uint32_t seed)
{
    Mesh mesh = MakeSphere(1, 18, 12);
    for (MdlVertex& v : mesh.vertices) {
        float y = v.y;
        // Narrows only the upper half: at y = 0.6 the width is 91%. It is worked out before y is
        // cut off at the rim, so the cut does not change the width.
        float k = y > 0 ? 1 - 0.25f * y * y : 1;
        // The top broken off along a jagged line.
        float a = std::atan2(v.z, v.x);
        // The factors 7 and 13 are whole numbers so that the rim has the same height at -pi and
        // pi; otherwise there would be a step where atan2 jumps. The rim varies between 0.42 and
        // 0.68, about 0.71 to 0.84 of the full height.
        float rim = 0.55f + 0.08f * std::sin(a * 7 + float(seed % 5)) + 0.05f * std::sin(a * 13);
        if (y > rim) y = rim;
        v.x *= height * 0.36f * k;
        v.z *= height * 0.36f * k;
        v.y = (y + 1) * height * 0.5f;
        v.u = 0.5f + 0.5f * a / kPi;
        v.v = 1 - v.y / height;
    }
    RecomputeNormals(mesh);
    AddBackFaces(mesh);
    for (int i = 0; i < 7; ++i) {
        // Shards lie at 0.45 to 0.75 of the height from the centre, outside the shell, whose
        // radius is at most 0.36.
        float a = 2 * kPi * HashUnit(i, 0, 0, seed), r = height * (0.45f + 0.3f * HashUnit(i, 1, 0, seed));
        Mesh shard = MakeRock(height * 0.08f, height * 0.03f, 0.3f, seed + uint32_t(i), 6, 4);
        AppendMesh(mesh, shard, PartTransform{{1, 1, 1}, {0, 1, 0}, a, {r * std::cos(a), 0, r * std::sin(a)}});
    }
    return mesh;
}

// Stacks the parts by fractions of the radius: two discs up to 0.2, pillars from there to 0.6, and
// a dome that springs from 0.6 on a straight wall. The picture is projected once over the finished
// whole, so parts of different size share one texture scale.
Mesh MakeCommandCentre(float radius)
{
    Mesh mesh;
    const float r = radius;
    // A stepped base, a ring of pillars, the dome, a collar and masts with dishes.
    AppendMesh(mesh, MakeCylinder(r * 1.05f, r * 0.05f, 24, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, r * 0.05f, 0}});
    AppendMesh(mesh, MakeCylinder(r * 0.9f, r * 0.05f, 24, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, r * 0.15f, 0}});
    for (int i = 0; i < 10; ++i) {
        float a = 2 * kPi * float(i) / 10;
        // The pillars' inner sides are at 0.73 of the radius and the dome's wall at 0.72, so they
        // stand just clear of it.
        AppendMesh(mesh, MakeCylinder(r * 0.05f, r * 0.2f, 6, false),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {r * 0.78f * std::cos(a), r * 0.4f, r * 0.78f * std::sin(a)}});
    }
    std::vector<ProfilePoint> dome;
    for (int i = 0; i <= 8; ++i) {
        float a = 0.5f * kPi * float(i) / 8;
        dome.push_back({r * 0.72f * std::sin(a), r * 0.6f + r * 0.55f * std::cos(a)});
    }
    dome.push_back({r * 0.72f, r * 0.2f});
    AppendMesh(mesh, MakeLathe(dome, 20));
    AppendMesh(mesh, MakeTorus(r * 0.78f, r * 0.05f, 24, 6), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, r * 0.62f, 0}});
    for (int i = 0; i < 3; ++i) {
        float a = 2 * kPi * float(i) / 3 + 0.4f;
        V3 base{r * 0.45f * std::cos(a), r * 0.95f, r * 0.45f * std::sin(a)};
        // The mast's foot is at 0.9 of the radius, while the dome is about 1.03 high at that
        // distance from the centre, so the foot is buried and no gap shows on the curve.
        AppendMesh(mesh, MakeCylinder(r * 0.02f, r * 0.35f, 5, true), PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {base.x, base.y + r * 0.3f, base.z}});
        AppendMesh(mesh, MakeLathe({{0, r * 0.02f}, {r * 0.12f, r * 0.08f}, {r * 0.13f, r * 0.1f}, {r * 0.12f, r * 0.1f}, {0, r * 0.04f}}, 10),
                   PartTransform{{1, 1, 1}, {1, 0, 0}, 0.6f, {base.x, base.y + r * 0.62f, base.z}});
    }
    // Ice spikes round the foot.
    for (int i = 0; i < 12; ++i) {
        // Half a step is added so that no spike stands at angle 0. The axis below is like the one
        // used for the crystals but the angle is negative, so the spikes lean inwards.
        float a = 2 * kPi * (float(i) + 0.5f) / 12;
        AppendMesh(mesh, MakeLathe({{0, r * 0.45f}, {r * 0.06f, 0}, {r * 0.06f, 0}, {0, 0}}, 5),
                   PartTransform{{1, 1, 1}, {std::sin(a), 0, -std::cos(a)}, -0.35f, {r * 1.0f * std::cos(a), 0, r * 1.0f * std::sin(a)}});
    }
    ProjectUV(mesh, r * 0.8f);
    return mesh;
}
