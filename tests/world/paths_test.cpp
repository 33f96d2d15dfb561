/*
 * Checks how a list of points is measured, given a tail, looked up by fraction and stored on load.
 * Most tests send hand-built points through PreparePath and compare the result with worked
 * coordinates or with ScanPointAt, a linear version of the lookup. The load test works on the
 * global buffers and their counter instead, and resets the counter whenever it relies on buffer 0
 * coming next.
 */
#include "world/paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "world/crusher.h"

namespace {

// For two points or more PreparePath appends a tail, so count ends up larger than the list: two
// points become six. The list must leave room for it.
void Fill(PathBuffer* path, std::initializer_list<Vec3> raw)
{
    path->count = 0;
    for (Vec3 p : raw) path->points[path->count++] = p;
    PreparePath(path);
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The lookup as a scan from the start: the smallest segment end beyond s.
Vec3 ScanPointAt(const PathBuffer& path, float u)
{
    float s = u * path.totalLength;
    for (int i = 1; i < path.count; ++i) {
        // The strict comparison lets a fraction of 1 run past the last segment to the fallback. A
        // negative s matches the first segment, and its negative t extends the path backwards.
        if (s < path.arcLength[i]) {
            // The results are compared for exact equality, so this must round just as PathPointAt
            // does, the 0.0001 included.
            float t = (s - path.arcLength[i - 1]) /
                      (path.arcLength[i] - path.arcLength[i - 1] + 0.0001f);
            Vec3 a = path.points[i - 1], b = path.points[i];
            return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
        }
    }
    return {0, -900, 0};
}

}  // namespace

TEST(PreparePath, StraightPathGetsASinkingTailAlongItsHeading)
{
    static PathBuffer path;
    Fill(&path, {{0, 10, 0}, {100, 10, 0}});
    ASSERT_EQ(path.count, 6);
    ExpectNear(path.points[2], {107, 9, 0});
    ExpectNear(path.points[3], {116, 5, 0});
    ExpectNear(path.points[4], {120, -1, 0});
    ExpectNear(path.points[5], {122, -24, 0});
    float tail = std::sqrt(49.f + 1) + std::sqrt(81.f + 16) + std::sqrt(16.f + 36) +
                 std::sqrt(4.f + 529);
    EXPECT_NEAR(path.totalLength, 100 + tail, 1e-3);
    EXPECT_FLOAT_EQ(path.arcLength[0], 0);
    EXPECT_FLOAT_EQ(path.arcLength[1], 100);
    EXPECT_FLOAT_EQ(path.totalLength, path.arcLength[5]);
}

TEST(PreparePath, TailIgnoresTheHeightOfTheLastSegment)
{
    static PathBuffer path;
    // The last segment climbs steeply while heading along +z.
    Fill(&path, {{5, 0, 0}, {5, 0, 30}, {5, 30, 70}});
    // Only the horizontal heading counts, so the first tail point lies a full 7 further in z, at
    // 77. Normalising with the climb included (length 50) would give 75.6.
    ExpectNear(path.points[3], {5, 29, 77});
    ExpectNear(path.points[6], {5, -4, 92});
}

TEST(PreparePath, FewerThanTwoPointsMakeAnEmptyPath)
{
    static PathBuffer path;
    Fill(&path, {{3, 4, 5}});
    EXPECT_EQ(path.count, 1);
    EXPECT_EQ(path.totalLength, 0);
    ExpectNear(PathPointAt(path, 0), {0, -900, 0});
    Fill(&path, {});
    ExpectNear(PathPointAt(path, 0.5f), {0, -900, 0});
}

TEST(PathPointAt, FractionsMapOntoTheMeasuredPath)
{
    static PathBuffer path;
    Fill(&path, {{0, 0, 0}, {100, 0, 0}});
    // The segment's 100 plus about 47.2 of tail, so a fraction of -0.1 lands about 14.7 before the
    // start.
    const float L = path.totalLength;
    struct Case {
        const char* what;
        float u;
        Vec3 expected;
    } cases[] = {
        {"start", 0, {0, 0, 0}},
        {"on the first segment", 40 / L, {40, 0, 0}},
        {"behind the start", -0.1f, {-0.1f * L, 0, 0}},
        {"the end of the tail", 1, {0, -900, 0}},
        {"beyond the end", 1.5f, {0, -900, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectNear(PathPointAt(path, c.u), c.expected, 0.01f);
    }
    // Just below 1 lies on the last tail segment, close to the bottom of the hole.
    Vec3 p = PathPointAt(path, 0.9999f);
    EXPECT_GT(p.x, 120);
    EXPECT_LT(p.y, -11);
    EXPECT_NEAR(p.x, 122, 0.1);
    EXPECT_NEAR(p.y, -34, 0.5);
}

TEST(PathPointAt, BisectionFindsTheSameSegmentsAsAScan)
{
    static PathBuffer path;
    // A winding path with repeated points (zero-length segments) and height changes.
    std::srand(7);
    path.count = 0;
    Vec3 p = {0, 0, 0};
    for (int i = 0; i < 500; ++i) {
        if (i % 37 != 0) {
            p.x += float(std::rand() % 41 - 20);
            p.y += float(std::rand() % 5 - 2);
            p.z += float(std::rand() % 31);
        }
        path.points[path.count++] = p;
    }
    PreparePath(&path);
    // From -0.02 to 1.02, so the stretch before the start and the fallback beyond the end are
    // compared too.
    for (int k = -200; k <= 10200; ++k) {
        float u = k / 10000.0f;
        Vec3 a = PathPointAt(path, u), b = ScanPointAt(path, u);
        ASSERT_EQ(a.x, b.x) << "u=" << u;
        ASSERT_EQ(a.y, b.y) << "u=" << u;
        ASSERT_EQ(a.z, b.z) << "u=" << u;
    }
}

TEST(StorePathFile, FillsBuffersInLoadOrderAndLinksCrushersByName)
{
    const float pts[3][6] = {{0, 0, 0, 10, 0, 0}, {0, 0, 0, 0, 0, 20}, {0, 0, 0, 0, 30, 0}};
    PathFileCount = 0;

    // A level whose only path is called Path2 fills the first buffer.
    EXPECT_EQ(StorePathFile("Path2", pts[0], 2), &PathBuffers[0]);
    EXPECT_EQ(PathBuffers[0].crusher, &Crushers[1]);
    EXPECT_EQ(PathFileCount, 1);

    EXPECT_EQ(StorePathFile("PATH1", pts[1], 2), &PathBuffers[1]);
    EXPECT_EQ(PathBuffers[1].crusher, &Crushers[0]);

    // A third path is counted and stored nowhere.
    EXPECT_EQ(StorePathFile("Path1", pts[2], 2), nullptr);
    EXPECT_EQ(PathFileCount, 3);
    ExpectNear(PathBuffers[0].points[1], {10, 0, 0});
    ExpectNear(PathBuffers[1].points[1], {0, 0, 20});
    EXPECT_EQ(PathBuffers[1].count, 6);

    // An impossible point count is refused without being counted.
    EXPECT_EQ(StorePathFile("Path1", pts[2], MaxPathPoints + 1), nullptr);
    EXPECT_EQ(StorePathFile("Path1", pts[2], -1), nullptr);
    // Both buffers are taken by now, so nullptr alone would not tell a refused path from a surplus
    // one. The unchanged counter does.
    EXPECT_EQ(PathFileCount, 3);

    PathFileCount = 0;
    EXPECT_EQ(StorePathFile("path1", pts[2], 2), &PathBuffers[0]);
    EXPECT_EQ(PathBuffers[0].crusher, &Crushers[0]);
}
