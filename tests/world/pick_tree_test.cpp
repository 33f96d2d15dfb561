/*
 * Checks the triangle tree used for picking: its shape after building, its release, and the
 * intersection tests that run on it. Mesh gathers triangles in an indexed vertex buffer and Tree
 * builds from that; the tests then walk the nodes or hand two roots to TestPickTrees, with a
 * matrix from the first tree's space to the second's and the second's world matrix. Leaves hold
 * nine packed floats per triangle, while inner nodes hold no triangles and have both children.
 */
#include "world/pick_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

struct Mesh {
    std::vector<float> vertices;  // 8 floats per vertex, as in a model's vertex buffer
    std::vector<uint16_t> indices;

    // Each triangle gets three vertices of its own. The index is taken before the insert, so it
    // names the vertex about to be written; 16 bits reach 65536 vertices.
    void Add(Vec3 a, Vec3 b, Vec3 c)
    {
        for (Vec3 p : {a, b, c}) {
            indices.push_back(uint16_t(vertices.size() / 8));
            vertices.insert(vertices.end(), {p.x, p.y, p.z, 0, 0, 0, 0, 0});
        }
    }
    uint32_t Triangles() const { return uint32_t(indices.size() / 3); }
};

// A tree built from a mesh, freed at the end of the test.
struct Tree {
    PickNode root{};
    // Some tests pass a temporary mesh, as in Tree button(Cube(10)), so the tree may keep no
    // pointer into the mesh's buffers. The root is a member, so freeing must release only what
    // hangs below it.
    explicit Tree(const Mesh& mesh)
    {
        BuildPickTree(mesh.Triangles(), &root, mesh.vertices.data(), mesh.indices.data(),
                      uint32_t(mesh.vertices.size() / 8));
    }
    ~Tree() { FreePickTree(&root); }
};

// The cube [-h, h]^3 as 12 triangles.
Mesh Cube(float h)
{
    Mesh m;
    Vec3 c[8];
    // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5 is (h, -h, h).
    for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h};
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // The corners run round the face, so both halves share the diagonal f[0]-f[2] and wind the
    // same way.
    for (const auto& f : faces) {
        m.Add(c[f[0]], c[f[1]], c[f[2]]);
        m.Add(c[f[0]], c[f[2]], c[f[3]]);
    }
    return m;
}

// A thin vertical spike from `tip` reaching `length` along +y (x-y plane).
Mesh Spike(Vec3 tip, float length, float halfWidth = 1)
{
    Mesh m;
    m.Add(tip, {tip.x + halfWidth, tip.y + length, tip.z}, {tip.x - halfWidth, tip.y + length, tip.z});
    return m;
}

void CollectLeaves(const PickNode* n, std::vector<const PickNode*>* out)
{
    if (!n->left) {
        out->push_back(n);
        return;
    }
    CollectLeaves(n->left, out);
    CollectLeaves(n->right, out);
}

// Bounds are inclusive and have no tolerance: a flat triangle can give a box of zero thickness,
// which must still hold its own corners.
bool Contains(const PickNode* outer, const float* p)
{
    for (int k = 0; k < 3; ++k)
        if (p[k] < outer->boxMin[k] || p[k] > outer->boxMax[k]) return false;
    return true;
}

// Every node's box holds everything below it.
void ExpectBoxesNest(const PickNode* n)
{
    if (!n->left) {
        for (int t = 0; t < n->triangleCount; ++t)
            for (int v = 0; v < 3; ++v) EXPECT_TRUE(Contains(n, n->triangles + 9 * t + 3 * v));
        return;
    }
    EXPECT_EQ(n->triangleCount, 0);
    for (const PickNode* child : {n->left, n->right}) {
        ASSERT_NE(child, nullptr);
        // Two opposite corners are enough: a box that holds both holds the whole child box.
        EXPECT_TRUE(Contains(n, child->boxMin));
        EXPECT_TRUE(Contains(n, child->boxMax));
        ExpectBoxesNest(child);
    }
}

}  // namespace

TEST(BuildPickTree, OneOrTwoTrianglesMakeASingleLeaf)
{
    Mesh mesh;
    mesh.Add({0, 0, 0}, {4, 0, 0}, {0, 3, -2});
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        if (n == 2) mesh.Add({-1, 5, 0}, {0, 0, 7}, {1, 1, 1});
        Tree tree(mesh);
        EXPECT_EQ(tree.root.left, nullptr);
        EXPECT_EQ(tree.root.right, nullptr);
        ASSERT_EQ(tree.root.triangleCount, n);
        // Index 3 is the x of the first triangle's second corner, (4, 0, 0), so the mesh's order
        // is kept in the leaf.
        EXPECT_EQ(tree.root.triangles[3], 4);
        const float lo = n == 1 ? 0 : -1, hi = n == 1 ? 3 : 5;
        EXPECT_EQ(tree.root.boxMin[0], lo);
        EXPECT_EQ(tree.root.boxMax[1], hi);
        EXPECT_EQ(tree.root.boxMin[2], -2);
        EXPECT_EQ(tree.root.boxMax[2], n == 1 ? 0 : 7);
    }
}

TEST(BuildPickTree, CentroidsAllAboveTheCentreSplitOneToTwo)
{
    // Each triangle reaches far down to one corner but has its centroid high up.
    Mesh mesh;
    // The box spans -10 to 10 on each axis, so its centre is 0, while the centroids lie at (10 -
    // o) / 3 on each axis: about 3.33, 3 and 2.67. Splitting at the centre would leave one side
    // empty, so the build has to divide the three another way.
    for (int i = 0; i < 3; ++i) {
        float o = float(i);
        mesh.Add({-10, -10, -10}, {10, 10 - o, 10}, {10 - o, 10, 10 - o});
    }
    Tree tree(mesh);
    ASSERT_NE(tree.root.left, nullptr);
    EXPECT_EQ(tree.root.left->left, nullptr);
    EXPECT_EQ(tree.root.left->triangleCount, 1);
    EXPECT_EQ(tree.root.right->left, nullptr);
    EXPECT_EQ(tree.root.right->triangleCount, 2);
}

TEST(BuildPickTree, EveryTriangleLandsInExactlyOneLeafInsideNestedBoxes)
{
    Mesh mesh;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 7; ++j) {
            float x = i * 5.0f, z = j * 3.0f, y = float((i * j) % 4);
            mesh.Add({x, y, z}, {x + 5, y + 1, z}, {x, y, z + 3});
        }
    Tree tree(mesh);
    ExpectBoxesNest(&tree.root);
    std::vector<const PickNode*> leaves;
    CollectLeaves(&tree.root, &leaves);
    // A multiset keeps duplicates, so a triangle stored in two leaves fails the comparison just as
    // a lost one does. Corner order counts too.
    std::multiset<std::vector<float>> seen;
    for (const PickNode* leaf : leaves) {
        EXPECT_GE(leaf->triangleCount, 1);
        EXPECT_LE(leaf->triangleCount, 2);
        for (int t = 0; t < leaf->triangleCount; ++t)
            seen.insert(std::vector<float>(leaf->triangles + 9 * t, leaf->triangles + 9 * t + 9));
    }
    std::multiset<std::vector<float>> expected;
    for (uint32_t t = 0; t < mesh.Triangles(); ++t) {
        std::vector<float> tri;
        for (int k = 0; k < 3; ++k) {
            const float* v = &mesh.vertices[mesh.indices[3 * t + k] * 8];
            tri.insert(tri.end(), v, v + 3);
        }
        expected.insert(tri);
    }
    EXPECT_EQ(seen, expected);
}

TEST(TrianglesIntersect, ExactTestWithoutTheCoplanarCase)
{
    // In the crossing case the second triangle meets the plane z = 0 from (2, 2) to (3, -8), and
    // (2, 2) lies inside the first. Coplanar triangles count as a miss even when they overlap.
    struct Case {
        const char* what;
        Vec3 a[3], b[3];
        bool hit;
    } cases[] = {
        {"crossing", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{2, 2, -5}, {2, 2, 5}, {3, -8, 0}}, true},
        {"parallel planes", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}, false},
        {"coplanar and overlapping", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{1, 1, 0}, {9, 1, 0}, {1, 9, 0}}, false},
        {"planes cross beside the triangles",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0.2f, 5, -1}, {0.2f, 6, -1}, {0.2f, 5.5f, 1}},
         false},
        {"edge pierces a face", {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {{0, 0, -3}, {0, 0, 3}, {0, 20, 3}}, true},
        {"one vertex on the plane, inside", {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {{0, 0, 0}, {0, 1, 5}, {1, 0, 5}}, true},
        // Its other edges would cross the plane, extended, inside the triangle.
        {"one vertex on the plane, beside", {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {{8, 0, 0}, {8, 1, 5}, {-2, 0, 5}}, false},
        // The stretches meet at one point, which counts.
        {"touching at a point", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{-4, 2, -5}, {-4, 2, 5}, {0, 2, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrianglesIntersect(c.a, c.b), c.hit);
        EXPECT_EQ(TrianglesIntersect(c.b, c.a), c.hit);
    }
}

TEST(TestPickTrees, SideFacesCountAndFlatTopsDoNot)
{
    Tree button(Cube(10));
    Tree picker(Spike({0, 0, 0}, 10));
    struct Case {
        const char* what;
        // The side case turns the spike first and then shifts it, so it spans x = 5 to 15 and
        // crosses the face at x = 10.
        Mat4 aToB;
        // Flatness is judged by the face's normal in the world, so this matrix can turn the same
        // local overlap from a miss into a hit.
        Mat4 bWorld;
        bool hit;
    } cases[] = {
        // The spike stands up through the top face only.
        {"through the top", MatTranslation(0, 5, 0), MatIdentity(), false},
        // Lying on its side the spike pokes out of the +x face.
        {"through a side", MatMultiply(MatRotationZ(-1.5707963f), MatTranslation(5, 0, 0)), MatIdentity(), true},
        {"far away", MatTranslation(50, 0, 0), MatIdentity(), false},
        // Turned a quarter about x in the world, the top face becomes a front face.
        {"top turned to the front", MatTranslation(0, 5, 0), MatRotationX(1.5707963f), true},
        // Where the button stands does not tilt its faces.
        {"through the top of a button placed far off", MatTranslation(0, 5, 0), MatTranslation(300, 40, 900), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 normal = {0, 0, 0};
        EXPECT_EQ(TestPickTrees(&picker.root, &button.root, c.aToB, c.bWorld, &normal), c.hit);
        if (c.hit) {
            float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            EXPECT_GT(length, 0);
        }
    }
}

TEST(TestPickTrees, TiltBeyondSixteenDegreesCounts)
{
    Tree picker(Spike({0, -5, 0}, 10, 0.5f));
    // A single face through the origin whose normal leans away from +y by the angle.
    for (float cosine : {0.95f, 0.97f}) {
        SCOPED_TRACE(cosine);
        float s = std::sqrt(1 - cosine * cosine);
        // Plane with normal (s, cosine, 0): points (x, y) with y = -s/cos * x.
        Vec3 along = {cosine, -s, 0};
        Mesh face;
        Vec3 p0 = {-20 * along.x, -20 * along.y, -20};
        Vec3 p1 = {20 * along.x, 20 * along.y, -20};
        Vec3 p2 = {0, 0, 20};
        // In this order (p2 - p0) x (p1 - p0) is 1600 * (s, cosine, 0), so the face's normal
        // points upwards.
        face.Add(p0, p2, p1);
        Tree target(face);
        Vec3 normal;
        EXPECT_EQ(TestPickTrees(&picker.root, &target.root, MatIdentity(), MatIdentity(), &normal),
                  cosine < 0.96f);
        // The normal is read for 0.97 as well, so the call has to write it even when the face is
        // too flat to count. It need not have unit length, hence the division.
        float len = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        EXPECT_NEAR(std::fabs(normal.y) / len, cosine, 1e-4);
    }
}

TEST(FreePickTree, LeavesTheRootEmpty)
{
    Mesh mesh = Cube(3);
    // Held without Tree because the root is inspected after freeing. The cube's twelve triangles
    // exceed a leaf's two, so there are children to release.
    PickNode root{};
    BuildPickTree(mesh.Triangles(), &root, mesh.vertices.data(), mesh.indices.data(),
                  uint32_t(mesh.vertices.size() / 8));
    ASSERT_NE(root.left, nullptr);
    FreePickTree(&root);
    EXPECT_EQ(root.left, nullptr);
    EXPECT_EQ(root.right, nullptr);
    EXPECT_EQ(root.triangles, nullptr);
}
