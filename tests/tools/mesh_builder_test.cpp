#include <gtest/gtest.h>

#include <cmath>

#include "lib/mesh_builder.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Signed volume of a closed mesh by the divergence theorem. Stored triangles turn
// negatively about their outward normal, so a well-wound closed mesh gives minus its volume.
double SignedVolume(const Mesh& mesh)
{
    double sum = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MdlVertex& a = mesh.vertices[mesh.indices[i]];
        const MdlVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MdlVertex& c = mesh.vertices[mesh.indices[i + 2]];
        sum += a.x * (double(b.y) * c.z - double(b.z) * c.y) - a.y * (double(b.x) * c.z - double(b.z) * c.x) +
               a.z * (double(b.x) * c.y - double(b.y) * c.x);
    }
    return sum / 6;
}

}  // namespace

TEST(MeshBuilder, ClosedShapesAreWoundForTheGameAndEncloseTheirVolume)
{
    struct Case {
        const char* name;
        Mesh mesh;
        double volume;
    } cases[] = {
        {"sphere", MakeSphere(13, 40, 20), 4.0 / 3 * kPi * 13 * 13 * 13},
        {"capsule", MakeCapsule(5, 10, 32, 8), kPi * 25 * 20 + 4.0 / 3 * kPi * 125},
        {"cylinder", MakeCylinder(4, 3, 48, true), kPi * 16 * 6},
        {"torus", MakeTorus(10, 2, 64, 24), 2 * kPi * kPi * 10 * 4},
        {"box", MakeBox({1, 2, 3}), 48},
        {"extrusion", MakeExtrusion({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1), 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMisWoundTriangle(c.mesh), -1);
        // Faceting makes the polygonal volume a little smaller than the true one.
        EXPECT_NEAR(-SignedVolume(c.mesh), c.volume, c.volume * 0.02);
        for (const MdlVertex& v : c.mesh.vertices)
            ASSERT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-4f);
    }
}

TEST(MeshBuilder, OpenSurfacesFaceWhereTheirNormalsPoint)
{
    Mesh quad = MakeQuad(-1, -1, 1, 1, 5);
    EXPECT_EQ(FindMisWoundTriangle(quad), -1);
    for (const MdlVertex& v : quad.vertices) EXPECT_EQ(v.nz, -1.0f);
    // The top left corner of the quad shows the top left of the texture.
    for (const MdlVertex& v : quad.vertices) {
        if (v.x < 0 && v.y > 0) {
            EXPECT_EQ(v.u + v.v, 0.0f);
        }
    }

    Mesh floor = MakeTerrain(100, 100, 8, 8, [](float x, float z) { return 3 * std::sin(x * 0.1f) + z * 0.05f; });
    EXPECT_EQ(FindMisWoundTriangle(floor), -1);
    for (const MdlVertex& v : floor.vertices) EXPECT_GT(v.ny, 0.5f);
}

TEST(MeshBuilder, PlacedAndMirroredPartsStayVisible)
{
    Mesh merged;
    ASSERT_TRUE(AppendMesh(merged, MakeBox({1, 1, 1}), {{2, 1, 0.5f}, {0, 1, 0}, 0.7f, {10, 0, 0}}));
    ASSERT_TRUE(AppendMesh(merged, MakeSphere(3, 12, 6), {{-1, 1, 1}, {1, 0, 0}, 1.0f, {-10, 2, 0}}));
    EXPECT_EQ(merged.vertices.size(), 24u + 13u * 7u);
    EXPECT_EQ(FindMisWoundTriangle(merged), -1);
    // A part turned inside out by the mirror would subtract its volume instead.
    EXPECT_NEAR(-SignedVolume(merged), 8.0 - SignedVolume(MakeSphere(3, 12, 6)), 1e-3);
    EXPECT_NEAR(merged.vertices[0].x, 10, 2.3f);  // the box went to +10
}

TEST(MeshBuilder, ReversedTriangleIsFound)
{
    Mesh sphere = MakeSphere(1, 8, 4);
    ASSERT_EQ(FindMisWoundTriangle(sphere), -1);
    size_t t = sphere.indices.size() / 3 / 2;
    std::swap(sphere.indices[t * 3 + 1], sphere.indices[t * 3 + 2]);
    EXPECT_EQ(FindMisWoundTriangle(sphere), int(t));
}

TEST(MeshBuilder, SphereTextureWrapsOnceWithTheFrontAtAQuarter)
{
    Mesh sphere = MakeSphere(13, 40, 20);
    for (const MdlVertex& v : sphere.vertices) {
        ASSERT_GE(v.u, 0.0f);
        ASSERT_LE(v.u, 1.0f);
        // v runs from the top (0) to the bottom (1).
        EXPECT_NEAR(v.v, std::acos(std::clamp(v.y / 13.0f, -1.0f, 1.0f)) / kPi, 1e-3f);
        if (std::fabs(v.u - 0.25f) < 1e-6f && std::fabs(v.y) < 1e-3f) {
            EXPECT_NEAR(v.z, -13, 1e-3f);
        }
    }
}

TEST(MeshBuilder, AnimationFramesMustShareOneTopology)
{
    auto grow = MakeFrames(5, false, [](float t) { return MakeSphere(1 + t, 8, 4); });
    ASSERT_EQ(grow.size(), 5u);
    EXPECT_FLOAT_EQ(grow[4].vertices[5].y / grow[0].vertices[5].y, 2.0f);  // t = 1 on the last frame
    auto looping = MakeFrames(4, true, [](float t) { return MakeSphere(1 + t, 8, 4); });
    EXPECT_FLOAT_EQ(looping[3].vertices[5].y / looping[0].vertices[5].y, 1.75f);  // stops short of 1
    auto changing = MakeFrames(3, false, [](float t) { return MakeSphere(1, t < 0.5f ? 8 : 10, 4); });
    EXPECT_TRUE(changing.empty());
}
