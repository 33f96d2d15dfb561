/*
 * Builds plants, corals, shells and sea animals, either as one still mesh or as a list of
 * animation frames. Still shapes join tubes, ribbons, lathes, spheres and hand-indexed grids;
 * animated ones hand MakeFrames a function that builds the whole mesh for a time t. In those
 * functions t enters through sines that make whole cycles per unit of t, so t = 0 and t = 1 give
 * the same pose. Vertex counts and order do not depend on t, so frames match vertex for vertex.
 * Where a final loop sets texture coordinates from positions, it has to follow the last append.
 */
#include "lib/scenery_life.h"

#include <algorithm>
#include <cmath>

#include "lib/noise.h"
#include "lib/scenery.h"

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

// The leaves are drawn from the seed once, before the frames, so size, place and lean hold through
// the animation and the sway alone changes with t.
std::vector<Mesh> MakeKelpFrames(int leaves, float height, float width, int frames, uint32_t seed)
{
    struct Leaf {
        float x, z, angle, lean, height, width, phase;
    };
    std::vector<Leaf> set;
    for (int i = 0; i < leaves; ++i) {
        // The jitter is a fraction of one leaf's share of the circle, so the leaves stay spread
        // around the ring.
        float a = 2 * kPi * (float(i) + 0.4f * HashUnit(i, 0, 0, seed)) / float(leaves);
        set.push_back({3 * std::cos(a), 3 * std::sin(a), a, 0.12f + 0.2f * HashUnit(i, 1, 0, seed),
                       height * (0.65f + 0.35f * HashUnit(i, 2, 0, seed)), width * (0.8f + 0.4f * HashUnit(i, 3, 0, seed)),
                       HashUnit(i, 4, 0, seed)});
    }
    // One direction for the whole plant: the leaves lean outwards each their own way but sway
    // along the same line.
    const float current = 2 * kPi * HashUnit(9, 9, 9, seed);
    const int segments = 7;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        for (const Leaf& leaf : set) {
            std::vector<V3> spine;
            std::vector<float> widths;
            for (int j = 0; j <= segments; ++j) {
                float s = float(j) / float(segments);
                float y = leaf.height * s;
                float lean = leaf.lean * leaf.height * std::pow(s, 1.5f);
                // The factor s * s holds the root still and gives the tip up to 0.22 of the leaf's
                // height. Subtracting s * 1.6 makes the upper parts lag, so the sway runs up the
                // leaf as a wave.
                float sway = std::sin(2 * kPi * (t + leaf.phase) - s * 1.6f) * 0.22f * leaf.height * s * s;
                spine.push_back({leaf.x + std::cos(leaf.angle) * lean + std::cos(current) * sway, y,
                                 leaf.z + std::sin(leaf.angle) * lean + std::sin(current) * sway});
                // A thin stipe, then a broad blade that ends round.
                float blade = std::sin(kPi * 0.5f * std::min(1.0f, s * 2.2f));
                // Stays 1 up to s = 0.75, then falls along a quarter circle to 0 at the end. The
                // inner max keeps the lower part out of the curve, the outer one keeps rounding
                // from handing sqrt a negative number.
                float tip = std::sqrt(std::max(0.0f, 1 - std::pow(std::max(0.0f, s - 0.75f) / 0.25f, 2.0f)));
                // The root has blade 0 and tip 1, giving 0.15 of the width; the end has blade 1
                // and tip 0, giving 0.35, so the leaf ends blunt rather than in a point.
                widths.push_back(leaf.width * (0.15f + 0.85f * blade) * (0.35f + 0.65f * tip));
            }
            // Runs along the ring, so the leaf's flat side faces outwards, with a slight upward
            // tilt. MakeRibbon normalises it, so it need not have unit length.
            V3 across{-std::sin(leaf.angle), 0.15f, std::cos(leaf.angle)};
            AppendMesh(mesh, MakeRibbon(spine, widths, across));
        }
        return mesh;
    });
}

std::vector<Mesh> MakeStarfishFrames(float radius, int frames, uint32_t seed)
{
    // 30 points around give six to each of the five arms, so arm tips and the notches between them
    // both fall exactly on vertices.
    const int around = 30, rings = 3;
    const float inner = radius * 0.32f, thick = radius * 0.2f;
    const float turn = 2 * kPi * HashUnit(1, 2, 3, seed);
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        uint16_t centre = PushVertex(mesh, {0, thick, 0}, {0, 1, 0}, 0.5f, 0.5f);
        for (int r = 1; r <= rings; ++r) {
            float f = float(r) / float(rings);
            for (int k = 0; k < around; ++k) {
                float a = 2 * kPi * float(k) / float(around) + turn;
                // 1 along the middle of an arm, 0 halfway between two arms; the power narrows the
                // arms. The edge below therefore swings between 0.32 of the radius and the full
                // radius.
                float arm = std::pow(0.5f + 0.5f * std::cos(5 * (a - turn)), 2.2f);
                float edge = inner + (radius - inner) * arm;
                float d = edge * f;
                // Arms stay round in section: higher along their middle.
                float y = thick * (1 - f * f) * (0.45f + 0.55f * arm) + (r == rings ? 0.4f : 1.2f * (1 - f));
                // Each arm lifts its tip in turn.
                int nearest = int(std::lround(float(k) / float(around) * 5)) % 5;
                // Each arm runs a fifth of a cycle apart from the next, and the max leaves it
                // lying flat for half the cycle. With f cubed the lift stays near the tip: the
                // first ring gets 1/27 of it. `nearest` changes from one arm to the next at the
                // notches, where `arm` is 0, so no step shows; the % 5 sends the last points, such
                // as k = 28, back to arm 0.
                float lift = std::max(0.0f, std::sin(2 * kPi * (t + float(nearest) / 5))) * arm * f * f * f * radius * 0.18f;
                V3 p{d * std::cos(a), y + lift, d * std::sin(a)};
                PushVertex(mesh, p, {0, 1, 0}, 0.5f + p.x / (2 * radius), 0.5f + p.z / (2 * radius));
            }
        }
        // Ring vertices start at index 1, after the centre. The remainder joins the last point to
        // the first, which needs no doubled seam because the texture is projected from above.
        for (int k = 0; k < around; ++k)
            PushFacing(mesh, centre, uint16_t(1 + k), uint16_t(1 + (k + 1) % around), {0, 1, 0});
        for (int r = 1; r < rings; ++r)
            for (int k = 0; k < around; ++k) {
                uint16_t a = uint16_t(1 + (r - 1) * around + k), b = uint16_t(1 + (r - 1) * around + (k + 1) % around);
                uint16_t c = uint16_t(a + around), d = uint16_t(b + around);
                PushQuadFacing(mesh, a, b, d, c, {0, 1, 0});
            }
        RecomputeNormals(mesh);
        return mesh;
    });
}

// Joins a body tube, extruded fins and eye spheres. The parts are placed from entries of `spine`
// and `radii`, so they follow the body when its curve changes, but their indices assume n = 14.
Mesh MakeFishStatue(float length)
{
    Mesh mesh;
    // The body: a tube along a spine that arches up, flattened from side to side.
    std::vector<V3> spine;
    std::vector<float> radii;
    const int n = 14;
    for (int i = 0; i <= n; ++i) {
        float t = float(i) / float(n);
        float x = (t - 0.5f) * length;
        // The tail end lies at 0.2 × length, the middle at about 0.68 and the head end at 0.55, so
        // the fish rises from its tail and arches over.
        float y = length * (0.55f + 0.22f * std::sin(kPi * t) - 0.35f * (1 - t) * (1 - t));
        spine.push_back({x, y, 0});
        // The limit of 0.98 keeps the sine above zero at the head. At a full pi it could round to
        // a negative number, and pow with a fractional exponent would then return NaN.
        float r = length * 0.17f * std::pow(std::sin(kPi * std::min(0.98f, 0.08f + 0.92f * t)), 0.75f);
        radii.push_back(std::max(r, length * 0.02f));
    }
    Mesh body = MakeTube(spine, radii, 10, true, length);
    for (MdlVertex& v : body.vertices) {
        v.z *= 0.62f;
        v.nz /= 0.62f;
    }
    // The flattening above changes which way the surface faces, so the normals are worked out
    // again from the triangles.
    RecomputeNormals(body);
    AppendMesh(mesh, body);
    // The tail fin at the low end, the head at the high end (+x).
    const V3 root = spine.front();
    std::vector<ProfilePoint> lobe = {{0, 0}, {length * 0.2f, -length * 0.05f}, {length * 0.26f, length * 0.02f},
                                      {length * 0.05f, length * 0.04f}};
    // Both angles point the lobe backwards, 2.2 radians (126 degrees) to one side of the body line
    // and 3.9 (223 degrees) to the other, which forks the tail.
    for (int side = 0; side < 2; ++side) {
        Mesh fin = MakeExtrusion(lobe, length * 0.015f);
        float a = side == 0 ? 2.2f : 3.9f;
        AppendMesh(mesh, fin, PartTransform{{1, 1, 1}, {0, 0, 1}, a, {root.x + length * 0.02f, root.y, 0}});
    }
    std::vector<ProfilePoint> dorsal = {{0, 0}, {length * 0.2f, 0}, {length * 0.04f, length * 0.14f}};
    AppendMesh(mesh, MakeExtrusion(dorsal, length * 0.012f),
               PartTransform{{1, 1, 1}, {0, 0, 1}, -0.35f, {spine[6].x - length * 0.08f, spine[6].y + radii[6] * 0.9f, 0}});
    // Pectoral fin and eye are placed once for each side; `side` mirrors both the z offset and the
    // fin's tilt.
    for (int side = -1; side <= 1; side += 2) {
        std::vector<ProfilePoint> pectoral = {{0, 0}, {length * 0.12f, -length * 0.02f}, {length * 0.02f, length * 0.05f}};
        Mesh fin = MakeExtrusion(pectoral, length * 0.01f);
        AppendMesh(mesh, fin, PartTransform{{1, 1, 1}, {1, 0, 0}, side * 0.9f,
                                            {spine[10].x, spine[10].y - radii[10] * 0.5f, side * radii[10] * 0.55f}});
        AppendMesh(mesh, MakeSphere(length * 0.028f, 8, 5),
                   PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {spine[13].x, spine[13].y + radii[13] * 0.25f, side * radii[13] * 0.5f}});
    }
    // One side view covers the whole statue and replaces the coordinates the parts came with. Both
    // flanks get the same picture; v is 1 on the floor and 0 at 1.1 × length.
    for (MdlVertex& v : mesh.vertices) {
        v.u = 0.5f + v.x / length;
        v.v = 1 - v.y / (length * 1.1f);
    }
    return mesh;
}

// A fan of rings that opens from the hinge towards +z, with 29 points to a ring. It is not closed
// around, so the index loops stop one short of the row instead of wrapping.
Mesh MakeScallop(float radius)
{
    Mesh mesh;
    const int ribs = 14, rings = 4;
    // The angle of the fan in radians, about 132 degrees, half of it on each side of +z.
    const float spread = 2.3f;
    uint16_t hinge = PushVertex(mesh, {0, radius * 0.12f, -radius * 0.45f}, {0, 1, 0}, 0.5f, 0.95f);
    for (int r = 1; r <= rings; ++r) {
        float f = float(r) / float(rings);
        for (int k = 0; k <= ribs * 2; ++k) {
            float a = -spread / 2 + spread * float(k) / float(ribs * 2);
            float rib = (k % 2 == 0) ? 1.0f : 0.0f;
            float d = radius * f;
            // Domed at the hinge and falling towards the rim, where furrows lie at 0.5 and ribs
            // 0.04 × radius higher. Ribs grow with f, so they fade out towards the hinge.
            float y = radius * (0.3f * (1 - f * f) + 0.04f * rib * f) + 0.5f;
            V3 p{d * std::sin(a), y, -radius * 0.45f + d * std::cos(a)};
            PushVertex(mesh, p, {0, 1, 0}, 0.5f + p.x / (2 * radius), 0.5f - p.z / (2 * radius));
        }
    }
    const int row = ribs * 2 + 1;
    for (int k = 0; k + 1 < row; ++k) PushFacing(mesh, hinge, uint16_t(1 + k), uint16_t(2 + k), {0, 1, 0});
    for (int r = 1; r < rings; ++r)
        for (int k = 0; k + 1 < row; ++k) {
            uint16_t a = uint16_t(1 + (r - 1) * row + k), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            PushQuadFacing(mesh, a, b, d, c, {0, 1, 0});
        }
    RecomputeNormals(mesh);
    return mesh;
}

std::vector<Mesh> MakeCrabFrames(float width, int frames)
{
    const float w = width;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        const float phase = 2 * kPi * t;
        // The shell: a wide flattened dome with a lip.
        Mesh shell = MakeSphere(1, 14, 8);
        for (MdlVertex& v : shell.vertices) {
            float lip = 1 + 0.06f * std::cos(std::atan2(v.z, v.x) * 6);
            v.x *= w * 0.5f * lip;
            // The lip factor makes six shallow bulges around the outline. It is computed before x
            // and z are changed, as its angle comes from the unit sphere.
            v.z *= w * 0.36f * lip;
            // The lower half is flattened to 0.35 of the upper one, then all is raised: the shell
            // spans 0.15 to 0.42 × width above the floor, leaving room for the legs.
            v.y = v.y * w * 0.2f * (v.y > 0 ? 1.0f : 0.35f) + w * 0.22f;
        }
        RecomputeNormals(shell);
        AppendMesh(mesh, shell);
        // Four legs a side, jointed twice, stepping a little in turn.
        for (int side = -1; side <= 1; side += 2)
            for (int k = 0; k < 4; ++k) {
                // Spreads the legs from 45 degrees, near the front (-z), to about 142 degrees,
                // near the back.
                float a = (0.25f + 0.18f * float(k)) * kPi;
                // Each leg is 1.7 radians out of step with its neighbour, and the two sides are
                // half a cycle apart, so opposite legs step in turn.
                float shift = 0.08f * std::sin(phase + float(k) * 1.7f + (side > 0 ? 0 : kPi));
                V3 hip{side * w * 0.42f * std::sin(a), w * 0.2f, -w * 0.3f * std::cos(a)};
                float out = w * 0.32f;
                V3 knee{hip.x + side * out * std::sin(a + shift), w * 0.38f, hip.z - out * std::cos(a + shift)};
                // The foot takes twice the knee's shift, so the lower leg swings further, while y
                // = 0 keeps it on the floor in every frame.
                V3 foot{knee.x + side * out * 0.9f * std::sin(a + shift * 2), 0, knee.z - out * 0.9f * std::cos(a + shift * 2)};
                AppendMesh(mesh, MakeTube({hip, knee, foot}, {w * 0.045f, w * 0.035f, w * 0.012f}, 5, true, w));
            }
        // The claws reach forward (-z) and open and close.
        for (int side = -1; side <= 1; side += 2) {
            // Opens twice in each loop; a whole number is needed for the loop to close. The value
            // runs from 0.05 to 0.45 and stays positive, so the jaws do not pass through each
            // other.
            float open = 0.25f + 0.2f * std::sin(phase * 2 + (side > 0 ? 0.5f : 0));
            V3 shoulder{side * w * 0.3f, w * 0.24f, -w * 0.3f};
            V3 elbow{side * w * 0.55f, w * 0.32f, -w * 0.55f};
            V3 wrist{side * w * 0.38f, w * 0.3f, -w * 0.82f};
            AppendMesh(mesh, MakeTube({shoulder, elbow, wrist}, {w * 0.06f, w * 0.06f, w * 0.08f}, 6, true, w));
            for (int jaw = 0; jaw < 2; ++jaw) {
                // The upper jaw takes the full angle, the lower one 0.6 of it the other way.
                float a = (jaw == 0 ? open : -open * 0.6f);
                V3 tip{wrist.x - side * w * 0.18f * std::sin(0.4f), wrist.y + w * 0.22f * std::sin(a), wrist.z - w * 0.24f};
                V3 mid{(wrist.x + tip.x) / 2, (wrist.y + tip.y) / 2 + (jaw == 0 ? 1 : -1) * w * 0.03f, (wrist.z + tip.z) / 2};
                AppendMesh(mesh, MakeTube({wrist, mid, tip}, {w * 0.075f, w * 0.05f, w * 0.01f}, 6, true, w));
            }
        }
        // Eyes on stalks.
        for (int side = -1; side <= 1; side += 2)
            AppendMesh(mesh, MakeTube({{side * w * 0.1f, w * 0.36f, -w * 0.3f}, {side * w * 0.12f, w * 0.48f, -w * 0.34f}},
                                      {w * 0.02f, w * 0.03f}, 5, true, w));
        // Projects the texture from above, with the shell filling roughly the unit square. Legs
        // and claws reach further out than half the width, so their coordinates leave the range 0
        // to 1.
        for (MdlVertex& v : mesh.vertices) {
            v.u = 0.5f + v.x / w;
            v.v = 0.5f + v.z / w;
        }
        return mesh;
    });
}

Mesh MakeGiantClam(float radius, float open)
{
    Mesh mesh;
    const int around = 16, rings = 4;
    // One half: a shallow bowl with a wavy rim, rim at y = 0, hinge at z = +radius.
    auto half = [&](bool lid) {
        Mesh h;
        for (int r = 0; r <= rings; ++r) {
            float f = float(r) / float(rings);
            for (int k = 0; k <= around; ++k) {
                float a = kPi * float(k) / float(around);
                // Ripples the outline more strongly towards the rim, as it grows with f. Over the
                // half circle cos(a * 10) makes five full waves.
                float wave = 1 + 0.08f * std::cos(a * 10) * f;
                // The straight edge, at a = 0 and a = pi, lies at z = 0.75 × radius; the shifts
                // that open the lid below depend on that value.
                float x = radius * f * std::cos(a) * wave, z = radius * 0.75f - radius * f * std::sin(a) * 1.3f * wave;
                float depth = radius * 0.35f * (1 - f * f) + radius * 0.04f * std::cos(a * 10) * f;
                PushVertex(h, {x, lid ? depth : -depth, z}, {0, lid ? 1.0f : -1.0f, 0}, 0.5f + x / (2 * radius),
                           0.5f + z / (2 * radius));
            }
        }
        const int row = around + 1;
        for (int r = 0; r < rings; ++r)
            for (int k = 0; k < around; ++k) {
                uint16_t a = uint16_t(r * row + k), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
                PushQuadFacing(h, a, b, d, c, {0, lid ? 1.0f : -1.0f, 0});
            }
        RecomputeNormals(h);
        // The bowls are thin and seen from inside when open, so each gets its back faces here,
        // after the normals they are copied from are final.
        AddBackFaces(h);
        return h;
    };
    Mesh bottom = half(false);
    // The bowl reaches 0.35 × radius down, so this lift leaves its lowest point just above the
    // floor.
    TransformMesh(bottom, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, radius * 0.36f, 0}});
    AppendMesh(mesh, bottom);
    Mesh lid = half(true);
    // Opened about the hinge line along x at the back.
    TransformMesh(lid, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, 0, -radius * 0.75f}});
    // The step before moved the hinge line onto the x axis, so this turn leaves it in place. The
    // shift then returns it to z = 0.75 × radius, at the height of the lower half's rim.
    TransformMesh(lid, PartTransform{{1, 1, 1}, {1, 0, 0}, open, {0, radius * 0.36f, radius * 0.75f}});
    AppendMesh(mesh, lid);
    return mesh;
}

// Grows branches from a stack: each one taken off adds its tube and pushes two or three forks,
// down to depth 2. The last fork pushed grows first, and `made` numbers the branches for the hash,
// so a change in the order of growth changes the coral for a given seed.
Mesh MakeBranchCoral(float height, uint32_t seed)
{
    Mesh mesh;
    struct Branch {
        V3 from, dir;
        float length, radius;
        int depth;
    };
    // The trunk starts 2 units below the floor, which hides its open lower end.
    std::vector<Branch> todo = {{{0, -2, 0}, {0, 1, 0}, height * 0.34f, height * 0.11f, 0}};
    int made = 0;
    // Three levels with at most three forks make 1 + 3 + 9 = 13 branches, so the limit of 15 is a
    // backstop that would matter if depth or forks were raised.
    while (!todo.empty() && made < 15) {
        Branch b = todo.back();
        todo.pop_back();
        ++made;
        V3 to{b.from.x + b.dir.x * b.length, b.from.y + b.dir.y * b.length, b.from.z + b.dir.z * b.length};
        // The middle point is pushed sideways, at a right angle to the branch on the floor plan,
        // for a slight bow. The upright trunk has no sideways direction and stays straight.
        V3 mid{(b.from.x + to.x) / 2 + b.dir.z * b.length * 0.08f, (b.from.y + to.y) / 2, (b.from.z + to.z) / 2 - b.dir.x * b.length * 0.08f};
        // Only the outermost branches are capped. A fork starts at 0.75 of the parent's radius, a
        // little wider than the parent's end at 0.7, so the joint is covered.
        AppendMesh(mesh, MakeTube({b.from, mid, to}, {b.radius, b.radius * 0.85f, b.radius * 0.7f}, 5, b.depth >= 2, height));
        if (b.depth >= 2) continue;
        int forks = 2 + (HashUnit(made, 1, 0, seed) > 0.6f ? 1 : 0);
        for (int k = 0; k < forks; ++k) {
            float a = 2 * kPi * (float(k) + HashUnit(made, k, 2, seed) * 0.5f) / float(forks);
            float lean = 0.45f + 0.25f * HashUnit(made, k, 3, seed);
            // Mixes the parent's direction with a sideways one; the added 0.2 keeps pulling growth
            // upwards. The result has no fixed length, so it is normalised before it is stored.
            V3 d{b.dir.x * (1 - lean) + std::cos(a) * lean, b.dir.y * (1 - lean * 0.5f) + 0.2f, b.dir.z * (1 - lean) + std::sin(a) * lean};
            float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = {d.x / l, d.y / l, d.z / l};
            todo.push_back({to, d, b.length * (0.8f + 0.15f * HashUnit(made, k, 4, seed)), b.radius * 0.75f, b.depth + 1});
        }
    }
    return mesh;
}

Mesh MakeTableCoral(float width, float height, uint32_t seed)
{
    Mesh mesh;
    // The stem needs no caps: its foot is below the floor and its top ends between the two faces
    // of the plate.
    AppendMesh(mesh, MakeTube({{0, -2, 0}, {2, height * 0.5f, 1}, {0, height, 0}}, {width * 0.1f, width * 0.07f, width * 0.09f}, 7, false,
                              height));
    // The plate: a disc that dips and waves towards its rim, thick enough to read.
    const int around = 18, rings = 3;
    const float o = float(seed % 29);
    // The plate is built as two separate faces, top and underside, each with its own vertices, so
    // the normals are not blended over the rim.
    for (int side = 0; side < 2; ++side) {
        Mesh plate;
        uint16_t centre = PushVertex(plate, {0, height + (side == 0 ? 3.0f : -1.0f), 0}, {0, side == 0 ? 1.0f : -1.0f, 0}, 0.5f, 0.5f);
        for (int r = 1; r <= rings; ++r)
            for (int k = 0; k < around; ++k) {
                float f = float(r) / float(rings), a = 2 * kPi * float(k) / float(around);
                // The noise is read along a circle, so the outline meets itself after a full turn.
                float rr = width * 0.5f * f * (1 + 0.15f * PeriodicNoise(std::cos(a) * 2 + o, std::sin(a) * 2, 0, 0, 0, 0));
                // The last term sets the two faces apart near the middle and vanishes at f = 1.
                // Nothing else in the radius or height depends on `side`, so both rims coincide
                // and the plate is closed.
                float y = height - width * 0.08f * f * f + width * 0.03f * std::sin(a * 5 + o) * f + (side == 0 ? 2.0f : -2.0f) * (1 - f);
                PushVertex(plate, {rr * std::cos(a), y, rr * std::sin(a)}, {0, side == 0 ? 1.0f : -1.0f, 0}, 0.5f + 0.5f * f * std::cos(a),
                           0.5f + 0.5f * f * std::sin(a));
            }
        V3 n{0, side == 0 ? 1.0f : -1.0f, 0};
        for (int k = 0; k < around; ++k) PushFacing(plate, centre, uint16_t(1 + k), uint16_t(1 + (k + 1) % around), n);
        for (int r = 1; r < rings; ++r)
            for (int k = 0; k < around; ++k) {
                uint16_t a = uint16_t(1 + (r - 1) * around + k), b = uint16_t(1 + (r - 1) * around + (k + 1) % around);
                PushQuadFacing(plate, a, b, uint16_t(b + around), uint16_t(a + around), n);
            }
        RecomputeNormals(plate);
        AppendMesh(mesh, plate);
    }
    return mesh;
}

Mesh MakeBrainCoral(float radius, uint32_t seed)
{
    Mesh mesh = MakeSphere(radius, 18, 10);
    const float o = float(seed % 17);
    for (MdlVertex& v : mesh.vertices) {
        float y = v.y;
        // Flattens the lower half; with the scale and lift below, the foot ends about 0.04 ×
        // radius under the floor and the top near 0.8 × radius.
        if (y < 0) y *= 0.2f;
        // Sampled from the untouched sphere position, so it has to come before x, y and z are
        // rewritten.
        float n = PeriodicNoise(v.x * 0.12f + o, v.y * 0.12f, v.z * 0.12f, 0, 0, 0);
        // Falls to 0 along lines where the noise passes certain values, which draws winding
        // furrows. There k is 0.94, so a furrow is 6 percent deep, and ridges keep the full
        // radius.
        float groove = std::fabs(std::sin(n * 9));
        float k = 1 - 0.06f * (1 - groove);
        v.x *= k;
        v.z *= k;
        v.y = y * 0.7f * k + radius * 0.1f;
        v.u = 0.5f + v.x / (2 * radius) + 0.02f * groove;
        v.v = 0.5f + v.z / (2 * radius);
    }
    RecomputeNormals(mesh);
    return mesh;
}

Mesh MakeTubeSponges(float height, int count, uint32_t seed)
{
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        float a = 2 * kPi * float(i) / float(count) + HashUnit(i, 0, 0, seed);
        // The first tube stands in the middle, the others in a ring around it.
        float d = i == 0 ? 0 : height * 0.18f * (0.6f + 0.4f * HashUnit(i, 1, 0, seed));
        float h = height * (0.55f + 0.45f * HashUnit(i, 2, 0, seed));
        float r = height * (0.08f + 0.04f * HashUnit(i, 3, 0, seed));
        // Runs from inside the mouth over the lip and down the outer wall to 2 units below the
        // floor. It starts away from the axis, so the tube stays open at the top.
        std::vector<ProfilePoint> profile = {{r * 0.7f, h - 2}, {r * 0.95f, h}, {r * 0.95f, h}, {r * 1.05f, h},
                                             {r * 1.05f, h},   {r * 1.1f, h * 0.6f}, {r * 0.9f, 0}, {r * 0.9f, -2}};
        Mesh tube = MakeLathe(profile, 9);
        float lean = 0.12f * HashUnit(i, 4, 0, seed);
        // The axis is at a right angle to the tube's direction from the middle, so the lean lies
        // in line with that direction.
        AppendMesh(mesh, tube, PartTransform{{1, 1, 1}, {std::sin(a), 0, -std::cos(a)}, lean, {d * std::cos(a), 0, d * std::sin(a)}});
    }
    return mesh;
}

// A single upright card in the plane z = 0, with v = 1 at the foot and 0 at the top, so the
// texture stands upright.
Mesh MakeSeaFan(float width, float height)
{
    Mesh mesh;
    uint16_t a = PushVertex(mesh, {-width / 2, 0, 0}, {0, 0, -1}, 0, 1);
    uint16_t b = PushVertex(mesh, {width / 2, 0, 0}, {0, 0, -1}, 1, 1);
    uint16_t c = PushVertex(mesh, {width / 2, height, 0}, {0, 0, -1}, 1, 0);
    uint16_t d = PushVertex(mesh, {-width / 2, height, 0}, {0, 0, -1}, 0, 0);
    PushQuadFacing(mesh, a, b, c, d, {0, 0, -1});
    AddBackFaces(mesh);
    return mesh;
}

// The upright tuft is built once; each frame bends a fresh copy, so the bends do not add up from
// frame to frame.
std::vector<Mesh> MakeSwayingGrassFrames(float width, float height, int cards, int frames, uint32_t seed)
{
    Mesh still;
    for (int i = 0; i < cards; ++i) {
        float a = kPi * float(i) / float(cards) + 0.3f * HashUnit(i, 0, 0, seed);
        V3 right{std::cos(a), 0, std::sin(a)}, n{-std::sin(a), 0, std::cos(a)};
        // Two rows of quads up each card, so it can bend.
        uint16_t base = uint16_t(still.vertices.size());
        // Three rows are needed because the bend grows with the square of the height: the middle
        // row moves a quarter as far as the top, which gives a curve instead of a straight slant.
        for (int r = 0; r <= 2; ++r) {
            float y = height * float(r) / 2;
            PushVertex(still, {-right.x * width / 2, y, -right.z * width / 2}, n, 0, 1 - float(r) / 2);
            PushVertex(still, {right.x * width / 2, y, right.z * width / 2}, n, 1, 1 - float(r) / 2);
        }
        for (int r = 0; r < 2; ++r) {
            uint16_t p = uint16_t(base + 2 * r);
            PushQuadFacing(still, p, uint16_t(p + 1), uint16_t(p + 3), uint16_t(p + 2), n);
        }
    }
    // Done before the frames are made, so front and back faces are bent by the same amount and
    // stay together.
    AddBackFaces(still);
    const float dir = 2 * kPi * HashUnit(5, 5, 5, seed);
    return MakeFrames(frames, true, [&](float t) {
        Mesh m = still;
        // The sine takes the bend to both sides of upright, at most 0.16 × height at the top; at t
        // = 0 the grass stands straight.
        BendMesh(m, height, {std::cos(dir), 0, std::sin(dir)}, height * 0.16f * std::sin(2 * kPi * t));
        return m;
    });
}

std::vector<Mesh> MakeAnemoneFrames(float radius, int frames, uint32_t seed)
{
    const int arms = 14;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        std::vector<ProfilePoint> column = {{0, radius * 0.9f}, {radius * 0.55f, radius * 0.9f}, {radius * 0.55f, radius * 0.9f},
                                            {radius * 0.5f, radius * 0.4f}, {radius * 0.62f, 0}, {radius * 0.62f, -1}};
        AppendMesh(mesh, MakeLathe(column, 10));
        for (int k = 0; k < arms; ++k) {
            float a = 2 * kPi * float(k) / float(arms) + 0.2f * HashUnit(k, 0, 0, seed);
            // Alternates the arms between an outer and an inner ring, so that neighbours do not
            // crowd each other.
            float ring = k % 2 == 0 ? 0.5f : 0.3f;
            // Each arm follows the one before it by 0.9 radians, so the motion travels around the
            // animal.
            float wave = std::sin(2 * kPi * t + float(k) * 0.9f);
            std::vector<V3> spine;
            std::vector<float> radii;
            for (int j = 0; j <= 3; ++j) {
                float s = float(j) / 3;
                float out = radius * (ring + 0.6f * s + 0.1f * wave * s);
                // The arm leaves the column at 0.9 × radius and levels off at 1.3, as the squared
                // term cancels the climb near the tip. The wave in `out` grows with s and moves
                // the arm in and out while its root stays fixed.
                spine.push_back({out * std::cos(a), radius * (0.9f + 0.9f * s - 0.5f * s * s), out * std::sin(a)});
                radii.push_back(radius * 0.08f * (1 - 0.7f * s));
            }
            AppendMesh(mesh, MakeTube(spine, radii, 4, true, radius * 2));
        }
        for (MdlVertex& v : mesh.vertices) {
            // A width of 4 × radius leaves a margin around the arms, which reach about 1.2 ×
            // radius from the axis.
            v.u = 0.5f + v.x / (4 * radius);
            v.v = 1 - v.y / (2 * radius);
        }
        return mesh;
    });
}

std::vector<Mesh> MakeJellyfishFrames(float radius, int frames, uint32_t seed)
{
    const int strands = 6;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        float pulse = 0.5f + 0.5f * std::sin(2 * kPi * t);
        // Width and height move against each other: the bell goes from 0.9 wide and 0.8 high to
        // 1.02 wide and 0.68 high, in units of the radius.
        float w = radius * (0.9f + 0.12f * pulse), h = radius * (0.8f - 0.12f * pulse);
        std::vector<ProfilePoint> bell;
        for (int i = 0; i <= 6; ++i) {
            float a = 0.5f * kPi * float(i) / 6;
            bell.push_back({w * std::sin(a), h * std::cos(a)});
        }
        // After the quarter ellipse from crown to rim, these two points fold the edge down and
        // back inwards. The profile stops short of the axis, so the bell is open below.
        bell.push_back({w * 0.92f, -h * 0.12f});
        bell.push_back({w * 0.75f, 0});
        AppendMesh(mesh, MakeLathe(bell, 14));
        for (int k = 0; k < strands; ++k) {
            float a = 2 * kPi * float(k) / float(strands) + HashUnit(k, 0, 0, seed);
            std::vector<V3> spine;
            std::vector<float> widths;
            for (int j = 0; j <= 5; ++j) {
                float s = float(j) / 5;
                // Zero at the top of the strand, which keeps it attached; lower parts lag by up to
                // 3 radians, and each strand is a radian apart from the next.
                float swing = radius * 0.25f * s * std::sin(2 * kPi * t - s * 3 + float(k));
                // The root sits at 0.6 of the current bell width, so the strands move in and out
                // with the pulse.
                spine.push_back({(w * 0.6f) * std::cos(a) + swing, -radius * 2.2f * s, (w * 0.6f) * std::sin(a)});
                widths.push_back(radius * 0.09f * (1 - 0.6f * s));
            }
            AppendMesh(mesh, MakeRibbon(spine, widths, {-std::sin(a), 0, std::cos(a)}));
        }
        // Planar mapping from the side: the bell in the top half, the strands below.
        for (MdlVertex& v : mesh.vertices) {
            v.u = 0.5f + (v.x + v.z * 0.3f) / (3 * radius);
            // Both branches give 0.5 at y = 0, so the texture has no jump there; the strands'
            // lower end at -2.2 × radius gets v = 1.
            v.v = v.y >= 0 ? 0.5f - 0.5f * v.y / radius : 0.5f - 0.5f * v.y / (radius * 2.2f);
        }
        return mesh;
    });
}

Mesh MakeSpiralShell(float length, float turns, uint32_t seed)
{
    // A turreted shell: whorls stacked along its axis, each bulging a little past the one
    // above, the body whorl largest; then laid down along +z with its mouth at the front.
    std::vector<ProfilePoint> profile;
    const float base = length * 0.3f;
    const int steps = 18;
    profile.push_back({0, length});
    for (int i = 1; i <= steps; ++i) {
        float f = float(i) / float(steps);
        // Makes one bulge per turn from tip to base. The seed has five distinct effects, each
        // moving the bulges by a tenth of a turn.
        float whorl = 0.5f + 0.5f * std::sin(2 * kPi * (turns * f + 0.1f * float(seed % 5)));
        // The bulge changes the cone's radius between 0.9 and 1 times its value, so it stays a
        // shallow ridge.
        profile.push_back({base * std::pow(f, 1.1f) * (0.9f + 0.1f * whorl), length * (1 - f)});
    }
    profile.push_back({base * 0.45f, -length * 0.08f});
    profile.push_back({0, -length * 0.1f});
    Mesh mesh = MakeLathe(profile, 12);
    // Tips the axis 0.25 radians short of a quarter turn, so the shell lies with its axis about 14
    // degrees off the floor.
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {1, 0, 0}, kPi / 2 - 0.25f, {0, base * 0.8f, -length * 0.4f}});
    return mesh;
}

Mesh MakeCoiledShell(float radius)
{
    // A round shell squashed along its axis (x); the texture paints the coil on it.
    Mesh mesh = MakeSphere(radius, 16, 10);
    // Projects along the shell's axis, so both flat sides show the same coil. MakeSnailFrames
    // rescales these coordinates and relies on their range of 0 to 1.
    for (MdlVertex& v : mesh.vertices) {
        v.u = 0.5f + 0.5f * v.z / radius;
        v.v = 0.5f - 0.5f * v.y / radius;
        v.x *= 0.62f;
    }
    RecomputeNormals(mesh);
    // Lifted by less than the radius, which leaves the lowest 0.08 × radius in the sand.
    TransformMesh(mesh, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, radius * 0.92f, 0}});
    return mesh;
}

Mesh MakeSkeleton(float length, int ribs, uint32_t seed)
{
    Mesh mesh;
    std::vector<V3> spine;
    std::vector<float> radii;
    for (int i = 0; i <= 12; ++i) {
        float s = float(i) / 12;
        spine.push_back({length * 0.04f * std::sin(s * 5), length * (0.05f + 0.04f * std::sin(kPi * s)), -length / 2 + length * s});
        radii.push_back(length * (0.018f + 0.012f * std::sin(kPi * s)));
    }
    AppendMesh(mesh, MakeTube(spine, radii, 6, true, length * 0.3f));
    for (int r = 0; r < ribs; ++r) {
        // Spreads the ribs over the middle of the spine: five stand at 0.2, 0.35, 0.5, 0.65 and
        // 0.8. The spacing divides by ribs - 1, so a skeleton with ribs needs at least two.
        float s = 0.2f + 0.6f * float(r) / float(ribs - 1);
        float span = length * (0.1f + 0.12f * std::sin(kPi * (s - 0.1f))) * (0.9f + 0.2f * HashUnit(r, 0, 0, seed));
        // Takes the nearest of the 13 spine points, so the rib starts on the bone's centre line: s
        // = 0.35 gives 4.2 and so point 4.
        V3 root = spine[size_t(std::lround(s * 12))];
        for (int side = -1; side <= 1; side += 2) {
            std::vector<V3> arc;
            std::vector<float> rr;
            for (int j = 0; j <= 6; ++j) {
                float a = 0.5f * kPi * float(j) / 6;
                // The rib rises beside the spine, bends over and ends 0.8 × span out, about 0.07 ×
                // span below its root.
                arc.push_back({root.x + side * span * std::sin(a) * 0.8f, root.y + span * std::sin(a * 1.6f) * 0.9f - span * 0.6f * (1 - std::cos(a)),
                               root.z + span * 0.15f * std::sin(a)});
                rr.push_back(length * 0.008f * (1.2f - 0.6f * float(j) / 6));
            }
            AppendMesh(mesh, MakeTube(arc, rr, 4, true, length * 0.2f));
        }
    }
    for (MdlVertex& v : mesh.vertices) {
        v.u = 0.5f + v.x / length;
        v.v = 0.5f + v.z / length;
    }
    return mesh;
}

// The shell is made once and copied unchanged into each frame; the foot is rebuilt so that it can
// ripple. The seed has no effect on the result.
std::vector<Mesh> MakeSnailFrames(float length, int frames, uint32_t seed)
{
    Mesh shell = MakeCoiledShell(length * 0.32f);
    TransformMesh(shell, PartTransform{{1, 1, 1}, {0, 1, 0}, 0, {0, length * 0.08f, -length * 0.1f}});
    for (MdlVertex& v : shell.vertices) {
        // Shrinks the shell's coordinates into one quarter of the texture, from 0 to 0.5; the foot
        // tube goes into the opposite quarter below.
        v.u *= 0.5f;
        v.v *= 0.5f;
    }
    (void)seed;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh = shell;
        std::vector<V3> spine;
        std::vector<float> radii;
        for (int i = 0; i <= 10; ++i) {
            float s = float(i) / 10;
            // One and a half waves along the foot, travelling from the tail towards the head as t
            // grows.
            float ripple = std::sin(2 * kPi * (t - s * 1.5f)) * length * 0.015f;
            float head = s > 0.85f ? (s - 0.85f) * length * 0.5f : 0;
            spine.push_back({0, length * 0.07f + ripple + head, -length * 0.5f + length * s});
            // The limit holds the sine at the end of its arch; beyond pi it would turn negative
            // and pinch the head thinner than 0.05 × length.
            radii.push_back(length * (0.05f + 0.09f * std::sin(kPi * std::min(1.0f, s * 1.05f + 0.05f))));
        }
        Mesh foot = MakeTube(spine, radii, 8, true, length);
        for (MdlVertex& v : foot.vertices) {
            v.x *= 1.25f;
            v.u = 0.5f + 0.5f * v.u;
            // The rippled spine is longer than `length`, so v can pass 1; fmod keeps it inside the
            // foot's quarter.
            v.v = 0.5f + 0.5f * std::fmod(v.v, 1.0f);
        }
        // The feelers start at the last spine point, so they ride on the ripple of the head.
        const V3 head = spine.back();
        for (int side = -1; side <= 1; side += 2)
            AppendMesh(foot, MakeTube({head, {head.x + side * length * 0.05f, head.y + length * 0.12f, head.z + length * 0.05f}},
                                      {length * 0.015f, length * 0.008f}, 4, true, length));
        AppendMesh(mesh, foot);
        return mesh;
    });
}

// Joins shell, head and four flippers anew for each frame, though the beat of the flippers is all
// that changes. The seed has no effect on the result.
std::vector<Mesh> MakeTurtleFrames(float length, int frames, uint32_t seed)
{
    const float L = length;
    (void)seed;
    return MakeFrames(frames, true, [&](float t) {
        Mesh mesh;
        Mesh shell = MakeSphere(1, 14, 8);
        for (MdlVertex& v : shell.vertices) {
            // Read from the unit sphere before it is scaled, while x and z still run from -1 to 1.
            v.u = 0.5f + 0.5f * v.x;
            v.v = 0.5f + 0.5f * v.z;
            v.x *= L * 0.36f;
            v.z *= L * 0.45f;
            // The shell is 0.18 × length high above y = 0 and 0.06 deep below it, so the model's
            // origin lies inside the body, not under the belly.
            v.y = v.y > 0 ? v.y * L * 0.18f : v.y * L * 0.06f;
        }
        RecomputeNormals(shell);
        AppendMesh(mesh, shell);
        Mesh head = MakeSphere(L * 0.1f, 8, 6);
        // A single texture point for every vertex gives the head one plain colour; the flippers do
        // the same with another point.
        for (MdlVertex& v : head.vertices) {
            v.u = 0.5f;
            v.v = 0.95f;
        }
        AppendMesh(mesh, head, PartTransform{{1, 0.8f, 1.3f}, {0, 1, 0}, 0, {0, L * 0.02f, L * 0.52f}});
        const float beat = std::sin(2 * kPi * t);
        for (int side = -1; side <= 1; side += 2)
            for (int pair = 0; pair < 2; ++pair) {
                Mesh flipper = MakeSphere(1, 8, 5);
                for (MdlVertex& v : flipper.vertices) {
                    v.u = 0.5f;
                    v.v = 0.9f;
                }
                bool front = pair == 0;
                float len = front ? L * 0.32f : L * 0.16f;
                // The rear pair beats half as far as the front one. Multiplying by `side` where it
                // is used mirrors the turn, so left and right rise together.
                float swing = (front ? 0.6f : 0.3f) * beat;
                // Flattened, swept back from the shoulder, beating up and down.
                TransformMesh(flipper, PartTransform{{len, L * 0.02f, len * 0.35f}, {0, 0, 1}, side * swing, {side * len * 0.8f, 0, 0}});
                // Sweeps the flipper around the origin, where its inner end lies. This has to come
                // before the last transform carries it to its place on the shell, or it would
                // swing around the turtle's middle.
                TransformMesh(flipper, PartTransform{{1, 1, 1}, {0, 1, 0}, side * (front ? 0.45f : 0.9f), {0, 0, 0}});
                AppendMesh(mesh, flipper, PartTransform{{1, 1, 1}, {0, 1, 0}, 0,
                                                        {side * L * (front ? 0.25f : 0.2f), 0, front ? L * 0.22f : -L * 0.32f}});
            }
        return mesh;
    });
}
