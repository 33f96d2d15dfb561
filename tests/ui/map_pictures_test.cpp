// The map screen drawn by its own code from its camera: the chart with the trail that has
// just reached waypoint 8 and the window, the first tutorial, the waypoints in the colours
// of their states, the fade over the change of scenes, the trail after a device reset,
// and what a whole frame costs. The pictures go to the test-output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "map_fixture.h"
#include "platform/gfx.h"
#include "profile/settings.h"
#include "support/content_files.h"
#include "support/fake_clock.h"
#include "ui/gui.h"
#include "world/asset_store.h"
#include "world/game_state.h"

namespace {

constexpr uint32_t Unpainted = 0xFFFF00FF;

int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 255);
}

int Red(uint32_t c) { return Channel(c, 16); }
int Green(uint32_t c) { return Channel(c, 8); }
int Blue(uint32_t c) { return Channel(c, 0); }

struct MapPictureTest : MapTest {
    FakeClock clock;

    // The map as the frame leaves it: the target cleared only by what the map draws.
    std::vector<uint32_t> Draw(const char* name, uint32_t clearColour = Unpainted)
    {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, clearColour, 1);
        Frame(0);
        return ReadGfxPicture(gfx, name);
    }

    // The middle of the marker's head, averaged over 3 x 3 pixels.
    uint32_t HeadColour(const std::vector<uint32_t>& picture, int waypoint)
    {
        int x, y;
        EXPECT_TRUE(ProjectToPicture(WaypointHead(waypoint), &x, &y));
        int sum[3] = {};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                uint32_t c = PixelAt(gfx, picture, x + dx, y + dy);
                sum[0] += Red(c);
                sum[1] += Green(c);
                sum[2] += Blue(c);
            }
        return 0xFF000000u | uint32_t(sum[0] / 9) << 16 | uint32_t(sum[1] / 9) << 8 | uint32_t(sum[2] / 9);
    }

    // Where the trail runs between two waypoints, in the picture.
    void TrailPoint(int from, int to, float t, int* x, int* y)
    {
        const Mat4 &a = mapView.waypoints[from]->keyMatrix, &b = mapView.waypoints[to]->keyMatrix;
        Vec3 p{a.m[3][0] + (b.m[3][0] - a.m[3][0]) * t, a.m[3][1] + (b.m[3][1] - a.m[3][1]) * t + 3,
               a.m[3][2] + (b.m[3][2] - a.m[3][2]) * t};
        EXPECT_TRUE(ProjectToPicture(Vec3TransformCoord(p, mapView.mapMatrix), x, y));
    }

    // Pixels of a square around (x, y) that differ between two pictures.
    int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x, int y, int half, int tolerance)
    {
        int changed = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx)
                changed += !ColoursNear(PixelAt(gfx, a, x + dx, y + dy), PixelAt(gfx, b, x + dx, y + dy), tolerance);
        return changed;
    }

    // The picture's box of a camera-attached model at a placement.
    void ScreenBox(const char* model, const Mat4& placement, int* x0, int* y0, int* x1, int* y1)
    {
        Vec3 min, max;
        ASSERT_TRUE(ReadModelBounds((std::string("Models\\Common\\") + model).c_str(), &min, &max));
        Mat4 toWorld;
        ASSERT_TRUE(MatInverse(GfxGetTransform(gfx.device, GFX_VIEW), &toWorld, nullptr));
        const Mat4 world = MatMultiply(placement, toWorld);
        ASSERT_TRUE(ProjectToPicture(Vec3TransformCoord({min.x, max.y, 0}, world), x0, y0));
        ASSERT_TRUE(ProjectToPicture(Vec3TransformCoord({max.x, min.y, 0}, world), x1, y1));
    }
};

TEST_F(MapPictureTest, TheChartWithTheTrailJustArrivedAtWaypoint8AndTheWindow)
{
    ASSERT_TRUE(LoadMap());
    // Level 2-2 (waypoint 7) is won: the map opens and the trail runs on to waypoint 8.
    ProfileLevel = 7;
    SyncMapWithProfile();
    selectedLevelNumber = 12;
    AdvanceMap();
    EnterMap(true);
    for (int i = 0; i < 200 && !(mapView.openAmount >= 1 && mapView.trailProgress > 0.99f); ++i) {
        clock.Advance(50);
        Frame(0.05f);
    }
    ASSERT_EQ(mapView.trailPosition, 8);
    // The sparkles of the arrival die away.
    for (int i = 0; i < 120; ++i) {
        clock.Advance(50);
        Frame(0.05f);
    }
    const std::vector<uint32_t> shown = Draw("map_screen_trail8");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Unpainted), 0) << "the map paints the whole picture";
    // The checks look at the map without the fish that swim over it.
    StillMap();
    const std::vector<uint32_t> map = Draw(nullptr);

    // The trail shows from the harbour to waypoint 8, and not beyond.
    const float reached = mapView.trailPosition;
    mapView.trailPosition = 0;
    const std::vector<uint32_t> bare = Draw(nullptr);
    mapView.trailPosition = reached;
    for (int k = 1; k <= 8; ++k) {
        int x, y;
        TrailPoint(k - 1, k, 0.5f, &x, &y);
        EXPECT_GE(Changed(map, bare, x, y, 2, 40), 5) << "the trail between " << k - 1 << " and " << k;
    }
    int x, y;
    TrailPoint(8, 9, 0.5f, &x, &y);
    EXPECT_EQ(Changed(map, bare, x, y, 2, 40), 0) << "no trail past waypoint 8";

    // The window at the lower left, with its two light buttons.
    for (const Mat4* button : {&MapStartPlacement, &MapMenuPlacement}) {
        ASSERT_TRUE(ProjectToPicture([&] {
            Mat4 toWorld;
            MatInverse(GfxGetTransform(gfx.device, GFX_VIEW), &toWorld, nullptr);
            return Vec3TransformCoord(ButtonCentre(*button), toWorld);
        }(), &x, &y));
        EXPECT_LT(x, 200);
        EXPECT_GT(y, 450);
        const uint32_t c = PixelAt(gfx, map, x - 35, y);
        EXPECT_GT(Red(c) + Green(c) + Blue(c), 3 * 170) << ColourText(c);
    }
}

TEST_F(MapPictureTest, TheFirstTutorialIsLargeEnoughToRead)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 0;
    SyncMapWithProfile();
    OpenMap();
    StillMap();
    const std::vector<uint32_t> before = Draw(nullptr);
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    for (int i = 0; i < 30; ++i) Frame(0.05f);
    ASSERT_EQ(mapView.tutorialSlide, 0);
    const std::vector<uint32_t> shown = Draw("map_screen_tutorial");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), Unpainted), 0);

    // The picture covers the middle of the view, its smallest text (33 pixels high in the
    // picture) at least 17 pixels high on the screen.
    int x0, y0, x1, y1;
    ScreenBox("Tutor", mapView.tutorialPlacement, &x0, &y0, &x1, &y1);
    const GfxTextureInfo info = GfxGetTextureInfo(mapView.tutorialPicture);
    EXPECT_GE(33.0f * float(x1 - x0) / float(info.width), 17.0f);
    EXPECT_LT(x0, 150);
    EXPECT_GT(x1, 650);
    long covered = 0, area = 0;
    for (int y = y0; y < y1; y += 4)
        for (int x = x0; x < x1; x += 4) {
            ++area;
            covered += !ColoursNear(PixelAt(gfx, shown, x, y), PixelAt(gfx, before, x, y), 24);
        }
    EXPECT_GT(covered, area * 9 / 10) << "the picture is over the chart";
    // The window and its buttons are gone meanwhile.
    int sx0, sy0, sx1, sy1;
    ScreenBox("MapWindow", MapWindowPlacement, &sx0, &sy0, &sx1, &sy1);
    EXPECT_GT(Changed(shown, before, (sx0 + sx1) / 2, (sy0 + sy1) / 2, 4, 24), 40);
}

TEST_F(MapPictureTest, WaypointsAreColouredByTheirState)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 10;
    SyncMapWithProfile();
    OpenMap();
    StillMap();
    mapView.trailPosition = 7.4f;
    mapView.selectedWaypoint = 10;
    const std::vector<uint32_t> picture = Draw("map_screen_waypoint_states");
    // Reached: blue-grey.
    for (int w : {1, 4, 7}) {
        SCOPED_TRACE(w);
        const uint32_t c = HeadColour(picture, w);
        EXPECT_GT(Blue(c), Red(c) + 30) << ColourText(c);
        EXPECT_GT(Green(c), Red(c) + 10) << ColourText(c);
    }
    // Open: grey.
    for (int w : {8, 9}) {
        SCOPED_TRACE(w);
        const uint32_t c = HeadColour(picture, w);
        EXPECT_LT(std::abs(Red(c) - Blue(c)), 25) << ColourText(c);
        EXPECT_LT(std::abs(Red(c) - Green(c)), 25) << ColourText(c);
        EXPECT_GT(Red(c), 90) << ColourText(c);
    }
    // Selected: orange, drawn over its own grey.
    {
        const uint32_t c = HeadColour(picture, 10);
        EXPECT_GT(Red(c), Green(c) + 30) << ColourText(c);
        EXPECT_GT(Green(c), Blue(c) + 40) << ColourText(c);
    }
    // Locked: a faint warm tint over the chart.
    mapView.waypointCount = 11;
    const std::vector<uint32_t> without = Draw(nullptr);
    for (int w : {11, 12, 16}) {
        SCOPED_TRACE(w);
        const uint32_t c = HeadColour(picture, w), behind = HeadColour(without, w);
        EXPECT_FALSE(ColoursNear(c, behind, 8)) << ColourText(c) << " over " << ColourText(behind);
        EXPECT_GT(Red(c) - Red(behind), Blue(c) - Blue(behind) + 10) << ColourText(c) << " over " << ColourText(behind);
    }
}

TEST_F(MapPictureTest, TheFadeCoversTheChangeOfScenes)
{
    ASSERT_TRUE(LoadMap());
    StillMap();
    EnterMap(false);
    const uint32_t scenes[2] = {0xFF000000, 0xFFF0D0A0};
    // Opening: the game's scene behind, not yet the map.
    auto fade = [&](float amount, uint32_t scene) {
        mapView.openAmount = amount;
        mapView.showing = false;
        return Draw(nullptr, scene);
    };
    for (uint32_t scene : scenes) {
        std::vector<uint32_t> shut = fade(0, scene);
        EXPECT_EQ(PixelAt(gfx, shut, 400, 300), scene) << "invisible while the map is shut";
        std::vector<uint32_t> quarter = fade(0.25f, scene);
        EXPECT_FALSE(ColoursNear(PixelAt(gfx, quarter, 400, 300), scene, 20));
    }
    // Opaque at the half, whatever is behind, and over the whole view.
    std::vector<uint32_t> half[2] = {fade(0.5f, scenes[0]), fade(0.5f, scenes[1])};
    const uint32_t sea = PixelAt(gfx, half[0], 400, 300);
    for (int y : {5, 300, 595})
        for (int x : {5, 400, 795}) {
            EXPECT_TRUE(ColoursNear(PixelAt(gfx, half[0], x, y), sea, 1));
            EXPECT_TRUE(ColoursNear(PixelAt(gfx, half[1], x, y), sea, 1));
        }
    // The sea's own colour, lit by the ambient light alone.
    EXPECT_TRUE(ColoursNear(sea, 0xFF225272, 4)) << ColourText(sea);
    // All but gone at 0.98, and gone above it: the map shows as it is.
    mapView.showing = true;
    mapView.openAmount = 0.99f;
    const std::vector<uint32_t> open = Draw(nullptr);
    mapView.openAmount = 1;
    const std::vector<uint32_t> full = Draw(nullptr);
    mapView.openAmount = 0.98f;
    const std::vector<uint32_t> almost = Draw(nullptr);
    EXPECT_EQ(open, full);
    long near = 0, same = 0;
    for (size_t i = 0; i < open.size(); i += 97) {
        near += ColoursNear(almost[i], open[i], 16);
        same += almost[i] == open[i];
    }
    EXPECT_EQ(near, long((open.size() + 96) / 97));
    EXPECT_LT(same, near / 2) << "a trace of the fade is left at 0.98";
}

TEST_F(MapPictureTest, TheTrailSurvivesADeviceReset)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 9;
    SyncMapWithProfile();
    OpenMap();
    StillMap();
    const std::vector<uint32_t> before = Draw(nullptr);
    int x, y;
    TrailPoint(4, 5, 0.5f, &x, &y);

    const int dynamicBefore = GfxCountResetSensitiveObjects(gfx.device);
    ReleaseMapBuffers();
    EXPECT_EQ(mapView.trailBuffer, nullptr);
    EXPECT_EQ(GfxCountResetSensitiveObjects(gfx.device), dynamicBefore - 2) << "the trail and the rays";
    const std::vector<uint32_t> released = Draw(nullptr);  // drawn without them meanwhile
    EXPECT_GT(Changed(before, released, x, y, 1, 40), 3);

    ASSERT_EQ(GfxReset(gfx.device, GfxPresentParams{800, 600, true, 0, false}), GFX_OK);
    ApplyGameFixedStates(gfx.device);
    GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(MapEye, MapLookAt, {0, 1, 0}));
    SetProjection(gfx.device, 3.14159265f / 4, 10, 1650);
    RecreateMapBuffers();
    ASSERT_NE(mapView.trailBuffer, nullptr);
    const std::vector<uint32_t> after = Draw("map_screen_after_reset");
    EXPECT_EQ(Changed(before, after, x, y, 1, 12), 0) << "the trail is back where it was";
    EXPECT_EQ(mapView.trailVertexCount, 10 * 6);
}

TEST_F(MapPictureTest, AWholeMapFrameStaysWithinItsTriangleBudget)
{
    // The busiest map: every fish list swims, the window and the trail to the end.
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 50;
    SyncMapWithProfile();
    OpenMap();
    for (int i = 0; i < 10; ++i) Frame(0.05f);
    GfxResetStats(gfx.device);
    Frame(0.05f);
    const GfxStats stats = GfxGetStats(gfx.device);
    int fish = 0;
    for (const FishList& list : mapView.fish) fish += list.count;
    std::printf("a map frame: %u triangles in %u draws, %d fish\n", stats.triangles, stats.draws, fish);
    // llvmpipe lights about 6 million triangles a second on one core: this keeps the map
    // above 60 frames a second with room for the rest of the frame.
    EXPECT_LE(stats.triangles, 60000u);
    EXPECT_GT(stats.triangles, 15000u) << "the chart, its landmarks and the markers are drawn";
}

}  // namespace
