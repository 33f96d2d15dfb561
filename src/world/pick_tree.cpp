/*
 * Builds a binary tree of axis-aligned boxes over a mesh's triangles and uses two such trees to
 * find out whether their meshes touch. BuildPickTree copies the usable triangles out of the mesh
 * and BuildNodes sorts them into leaves, so the tree does not need the mesh data afterwards.
 * TestPickTrees then walks two trees together, drops pairs whose boxes are apart, and leaves exact
 * contact to TrianglesIntersect. FreePickTree must run before a root is built again, because
 * building overwrites the pointers in it.
 */
#include "world/pick_tree.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Three corners as x, y, z in a row. Leaves copy whole Tri records into plain float arrays, so the
// struct must have no padding.
struct Tri {
    float v[9];
};
static_assert(sizeof(Tri) == 9 * sizeof(float));

// Divides by the length rather than scaling by its inverse: the plane tests below
// compare distances with zero, so the exact bits of the normal matter.
Vec3 Normalised(Vec3 v)
{
    float len = std::sqrt(Vec3Dot(v, v));
    // A triangle without area keeps a zero normal. All distances to its plane are then zero and
    // Interval refuses it, where a division would have spread NaN.
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}
float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vec3 Vertex(const float* tri, int k) { return {tri[3 * k], tri[3 * k + 1], tri[3 * k + 2]}; }

struct BuildRange {
    PickNode* node;
    // Both ends are inclusive, so a mesh without triangles starts as 0 .. -1 and becomes a leaf
    // with nothing in it.
    int start, end;
};

// Builds the node for each range and queues its two halves. An explicit stack instead of
// recursion: a mesh of many coincident triangles splits off one triangle per level.
void BuildNodes(PickNode* root, Tri* tris, Vec3* centroids, int count)
{
    std::vector<BuildRange> work;
    work.push_back({root, 0, count - 1});
    while (!work.empty()) {
        // Taken by value, because the pushes below may move the vector's storage.
        BuildRange range = work.back();
        work.pop_back();
        PickNode* node = range.node;
        int start = range.start, end = range.end;
        for (int k = 0; k < 3; ++k) {
            // Starts inside out so that the first corner sets both sides. An empty range stays
            // inside out and overlaps no ordinary box.
            node->boxMin[k] = 999999.0f;
            node->boxMax[k] = -999999.0f;
        }
        for (int t = start; t <= end; ++t)
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 3; ++k) {
                    float c = tris[t].v[3 * v + k];
                    if (c < node->boxMin[k]) node->boxMin[k] = c;
                    if (c > node->boxMax[k]) node->boxMax[k] = c;
                }

        int n = end - start + 1;
        if (n <= 2) {
            node->triangleCount = n > 0 ? n : 0;
            if (n > 0) {
                node->triangles = new float[size_t(n) * 9];
                std::memcpy(node->triangles, &tris[start], size_t(n) * sizeof(Tri));
            }
            // The children stay null, which is how TestPickTrees recognises a leaf.
            continue;
        }

        float centre[3];
        for (int k = 0; k < 3; ++k) centre[k] = (node->boxMin[k] + node->boxMax[k]) / 2;

        // Split on the axis that halves the triangles most evenly.
        int balance[3] = {0, 0, 0};
        // Above the centre counts +1, otherwise -1, so a sum near zero means an even split: 3 of 5
        // above gives 1, all 5 above gives 5.
        for (int t = start; t <= end; ++t)
            for (int k = 0; k < 3; ++k) balance[k] += Axis(centroids[t], k) > centre[k] ? 1 : -1;
        int bx = std::abs(balance[0]), by = std::abs(balance[1]), bz = std::abs(balance[2]);
        int axis = (bx < by && bx < bz) ? 0 : (by < bz ? 1 : 2);
        float c = centre[axis];

        // Centroids above the centre move to the end; those equal to it stay put.
        int j = start, i = end;
        while (j < i) {
            if (Axis(centroids[j], axis) > c) {
                while (i > j && !(Axis(centroids[i], axis) < c)) --i;
                if (i <= j) break;
                std::swap(tris[j], tris[i]);
                // Both arrays must be swapped together, since centroids[t] has to go on describing
                // tris[t].
                std::swap(centroids[j], centroids[i]);
            }
            ++j;
        }
        // The search begins at start + 1 and falls back to end, so neither half is ever empty and
        // the work shrinks each time. If no later centroid lies above the centre, 0 .. 4 becomes 0
        // .. 3 and 4 .. 4.
        int split = end;
        for (int t = start + 1; t <= end; ++t)
            if (Axis(centroids[t], axis) > c) {
                split = t;
                break;
            }

        node->left = new PickNode{};
        node->right = new PickNode{};
        work.push_back({node->right, split, end});
        work.push_back({node->left, start, split - 1});
    }
}

// The crossing points of a triangle's edges with the other plane, projected on the
// axis: the two edges from the vertex that lies alone on its side. False when all
// three distances are zero (the triangles are coplanar).
bool Interval(const float p[3], const float d[3], float* lo, float* hi)
{
    int alone;
    // Two distances with the same sign leave the third vertex alone. The later cases pick a vertex
    // off the plane, so the divisions below never see equal distances: 0, 2, -3 picks vertex 1.
    if (d[0] * d[1] > 0) alone = 2;
    else if (d[0] * d[2] > 0) alone = 1;
    else if (d[1] * d[2] > 0 || d[0] != 0) alone = 0;
    else if (d[1] != 0) alone = 1;
    else if (d[2] != 0) alone = 2;
    else return false;
    int k1 = (alone + 1) % 3, k2 = (alone + 2) % 3;
    // Linear interpolation to the point where the distance is zero: positions 0 and 4 with
    // distances 1 and -3 cross at 0 + 4 * 1 / 4 = 1.
    float a = p[k1] + (p[alone] - p[k1]) * d[k1] / (d[k1] - d[alone]);
    float b = p[k2] + (p[alone] - p[k2]) * d[k2] / (d[k2] - d[alone]);
    if (a > b) std::swap(a, b);
    *lo = a;
    *hi = b;
    return true;
}

bool LeafTest(const PickNode* a, const PickNode* b, const Mat4& aToB, const Mat4& bWorld,
              Vec3* outNormal)
{
    for (int i = 0; i < a->triangleCount; ++i) {
        const float* ta = a->triangles + 9 * i;
        Vec3 va[3] = {Vec3TransformCoord(Vertex(ta, 0), aToB),
                      Vec3TransformCoord(Vertex(ta, 1), aToB),
                      Vec3TransformCoord(Vertex(ta, 2), aToB)};
        for (int j = 0; j < b->triangleCount; ++j) {
            const float* tb = b->triangles + 9 * j;
            Vec3 vb[3] = {Vertex(tb, 0), Vertex(tb, 1), Vertex(tb, 2)};
            if (!TrianglesIntersect(va, vb)) continue;
            Vec3 n = Vec3Cross(Vec3Sub(vb[1], vb[0]), Vec3Sub(vb[2], vb[0]));
            // Written before the slope check, so it can change even when the result is false.
            if (outNormal) *outNormal = n;
            Vec3 world = Normalised(Vec3TransformNormal(n, bWorld));
            // At unit length, y is the cosine of the angle to the vertical. A 45 degree slope
            // gives 0.71 and counts; a flat floor gives 1 and the search goes on.
            if (std::fabs(world.y) < 0.96f) return true;
        }
    }
    return false;
}

// Boxes A's eight transformed corners again along B's axes. Under rotation the result is larger
// than the real box, which may cost extra descents but misses no contact.
bool BoxesOverlap(const PickNode* a, const PickNode* b, const Mat4& aToB)
{
    float lo[3] = {999999.0f, 999999.0f, 999999.0f};
    float hi[3] = {-999999.0f, -999999.0f, -999999.0f};
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks max or min on one axis: 5 is max x, min y, max z.
        Vec3 p = {(corner & 1) ? a->boxMax[0] : a->boxMin[0],
                  (corner & 2) ? a->boxMax[1] : a->boxMin[1],
                  (corner & 4) ? a->boxMax[2] : a->boxMin[2]};
        Vec3 q = Vec3TransformCoord(p, aToB);
        for (int k = 0; k < 3; ++k) {
            float c = Axis(q, k);
            if (c < lo[k]) lo[k] = c;
            if (c > hi[k]) hi[k] = c;
        }
    }
    for (int k = 0; k < 3; ++k)
        if (hi[k] < b->boxMin[k] || lo[k] > b->boxMax[k]) return false;
    return true;
}

}  // namespace

void BuildPickTree(uint32_t triangleCount, PickNode* root, const void* vertices,
                   const void* indices, uint32_t vertexCount)
{
    // The root stays empty and so acts as a leaf without triangles, which never reports a hit.
    if (triangleCount > MaxPickTriangles) return;
    std::vector<Tri> tris;
    tris.reserve(triangleCount);
    const uint8_t* base = static_cast<const uint8_t*>(vertices);
    for (uint32_t t = 0; t < triangleCount; ++t) {
        Tri tri;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            uint16_t index;
            std::memcpy(&index, static_cast<const uint8_t*>(indices) + 2 * (3 * size_t(t) + k), 2);
            if (index >= vertexCount) inside = false;
            else std::memcpy(tri.v + 3 * k, base + size_t(index) * 32, 12);
        }
        if (inside) tris.push_back(tri);
    }
    std::vector<Vec3> centroids(tris.size());
    for (size_t t = 0; t < tris.size(); ++t) {
        const float* v = tris[t].v;
        // Centroids only steer the split, so the rounded third affects balance and not which
        // contacts are found.
        centroids[t] = {(v[0] + v[3] + v[6]) * 0.33333f, (v[1] + v[4] + v[7]) * 0.33333f,
                        (v[2] + v[5] + v[8]) * 0.33333f};
    }
    BuildNodes(root, tris.data(), centroids.data(), int(tris.size()));
}

// Rejects the pair if either triangle lies wholly on one side of the other's plane, then compares
// the stretches both cut from the planes' common line.
bool TrianglesIntersect(const Vec3 a[3], const Vec3 b[3])
{
    Vec3 n1 = Normalised(Vec3Cross(Vec3Sub(a[1], a[0]), Vec3Sub(a[2], a[0])));
    float d1 = -Vec3Dot(n1, a[0]);
    float db[3] = {Vec3Dot(n1, b[0]) + d1, Vec3Dot(n1, b[1]) + d1, Vec3Dot(n1, b[2]) + d1};
    // Strict comparisons: a vertex exactly on the plane does not separate the triangles, so mere
    // touching can count.
    if ((db[0] > 0 && db[1] > 0 && db[2] > 0) || (db[0] < 0 && db[1] < 0 && db[2] < 0))
        return false;

    Vec3 n2 = Normalised(Vec3Cross(Vec3Sub(b[1], b[0]), Vec3Sub(b[2], b[0])));
    float d2 = -Vec3Dot(n2, b[0]);
    float da[3] = {Vec3Dot(n2, a[0]) + d2, Vec3Dot(n2, a[1]) + d2, Vec3Dot(n2, a[2]) + d2};
    if ((da[0] > 0 && da[1] > 0 && da[2] > 0) || (da[0] < 0 && da[1] < 0 && da[2] < 0))
        return false;

    // Both triangles cross the line where the planes meet; compare their stretches of it
    // along the axis the line follows most closely.
    Vec3 line = Vec3Cross(n1, n2);
    float lx = std::fabs(line.x), ly = std::fabs(line.y), lz = std::fabs(line.z);
    int axis;
    // The largest component keeps the stretches from collapsing to a point: 0.1, 0.7, 0.2 selects
    // y.
    if (lx <= ly) axis = lz >= ly ? 2 : 1;
    else axis = lz >= lx ? 2 : 0;
    float pa[3] = {Axis(a[0], axis), Axis(a[1], axis), Axis(a[2], axis)};
    float pb[3] = {Axis(b[0], axis), Axis(b[1], axis), Axis(b[2], axis)};

    float aLo, aHi, bLo, bHi;
    if (!Interval(pa, da, &aLo, &aHi) || !Interval(pb, db, &bLo, &bHi)) return false;
    // Written so that an undefined (NaN) stretch never counts as an overlap.
    return aLo <= bHi && bLo <= aHi;
}

bool TestPickTrees(const PickNode* a, const PickNode* b, const Mat4& aToB, const Mat4& bWorld,
                   Vec3* outNormal)
{
    if (!a || !b) return false;
    bool aLeaf = !a->left, bLeaf = !b->left;
    // Two leaves hold at most four triangle pairs, so they skip the box test.
    if (aLeaf && bLeaf) return LeafTest(a, b, aToB, bWorld, outNormal);
    if (!BoxesOverlap(a, b, aToB)) return false;
    if (!aLeaf && !bLeaf)
        return TestPickTrees(a->left, b->left, aToB, bWorld, outNormal) ||
               TestPickTrees(a->left, b->right, aToB, bWorld, outNormal) ||
               TestPickTrees(a->right, b->left, aToB, bWorld, outNormal) ||
               TestPickTrees(a->right, b->right, aToB, bWorld, outNormal);
    // Only the inner node is descended while the leaf waits. The first accepted contact ends the
    // whole search.
    if (!aLeaf)
        return TestPickTrees(a->left, b, aToB, bWorld, outNormal) ||
               TestPickTrees(a->right, b, aToB, bWorld, outNormal);
    return TestPickTrees(a, b->left, aToB, bWorld, outNormal) ||
           TestPickTrees(a, b->right, aToB, bWorld, outNormal);
}

void FreePickTree(PickNode* node)
{
    if (!node) return;
    delete[] node->triangles;
    node->triangles = nullptr;
    node->triangleCount = 0;
    for (PickNode** child : {&node->left, &node->right}) {
        if (*child) {
            // PickNode has no destructor, so the subtree must be emptied before its node is
            // deleted.
            FreePickTree(*child);
            delete *child;
            *child = nullptr;
        }
    }
}
