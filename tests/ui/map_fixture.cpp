/*
 * Drives the map screen for tests without the game's main loop. SetUp installs the globals the map
 * reads, namely the level callback, the zoom camera and the device's view and projection, and
 * TearDown clears the map and both pointers. Pointing and projecting both work from the device's
 * current transforms, so a test that changes or loses those must set them again first.
 */
#include "map_fixture.h"

#include "game/fish.h"
#include "support/content_files.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/particles.h"
#include "world/renderer.h"
#include "world/text.h"

namespace {

constexpr float Pi = 3.14159265f;

}  // namespace

int MapTest::loadedLevel = 0;

void MapTest::SetUp()
{
    MenuTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the lines below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    ResetMapScreen();
    loadedLevel = 81;  // the menu background
    // Reads the static at each call, so a test can change loadedLevel after set-up.
    LoadedLevelNumber = [] { return loadedLevel; };
    SetCameraEye(&camera, 0, 282, -520);
    camera.lookAt = camera.lookAtTarget = {0, 0, 145};
    zoomCamera = &camera;
    // The map's own view, as the map sets it once it shows.
    GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(MapEye, MapLookAt, {0, 1, 0}));
    SetProjection(gfx.device, Pi / 4, 10, 1650);
    LoadCausticTextures();
}

void MapTest::TearDown()
{
    ResetMapScreen();
    ResetRenderer();
    LoadedLevelNumber = nullptr;
    // The camera is a member of the test object, so the pointer would dangle once the test ends.
    zoomCamera = nullptr;
    MenuTest::TearDown();
}

bool MapTest::LoadMap()
{
    return LoadMapScreen();
}

void MapTest::OpenMap(bool inGameMode)
{
    EnterMap(inGameMode);
    // Skips the fade; the zero step then draws without advancing time.
    mapView.openAmount = 1;
    mapView.showing = true;
    Frame(0);
}

void MapTest::Frame(float dt)
{
    GfxBeginScene(gfx.device);
    UpdateMapScreen(dt);
    GfxEndScene(gfx.device);
}

void MapTest::RunUntilClosed(int frames)
{
    // Running out of frames reports nothing, so callers check mapView.active themselves.
    for (int i = 0; i < frames && mapView.active; ++i) Frame(0.05f);
}

void MapTest::RunWhileShowing(int frames)
{
    for (int i = 0; i < frames && mapView.showing; ++i) Frame(0.05f);
}

void MapTest::PointAtWaypoint(int waypoint)
{
    PointAtWorld(WaypointHead(waypoint));
}

void MapTest::PointAtCameraPoint(Vec3 cameraPoint)
{
    Mat4 toWorld;
    ASSERT_TRUE(MatInverse(GfxGetTransform(gfx.device, GFX_VIEW), &toWorld, nullptr));
    PointAtWorld(Vec3TransformCoord(cameraPoint, toWorld));
}

Vec3 MapTest::ButtonCentre(const Mat4& placement)
{
    Vec3 min, max;
    EXPECT_TRUE(ReadModelBounds("Models\\Common\\MapButton", &min, &max));
    return Vec3TransformCoord({(min.x + max.x) / 2, (min.y + max.y) / 2, 0}, placement);
}

Vec3 MapTest::OkButtonCentre()
{
    const Mat4& t = mapView.tutorialPlacement;
    // Only the translation row is used: a slide of 100 moves the centre 100 along x.
    return ButtonCentre(MatTranslation(t.m[3][0] + mapView.tutorialSlide + MapOkOffset.x, t.m[3][1] + MapOkOffset.y,
                                       t.m[3][2] + MapOkOffset.z));
}

Vec3 MapTest::WaypointHead(int waypoint)
{
    const SceneObject* o = waypoint >= 0 && waypoint < WaypointCount ? mapView.waypoints[waypoint] : nullptr;
    EXPECT_NE(o, nullptr) << "waypoint " << waypoint;
    if (!o) return {0, 0, 0};
    return Vec3TransformCoord({0, 8, 0}, MatMultiply(o->keyMatrix, mapView.mapMatrix));
}

bool MapTest::ProjectToPicture(Vec3 world, int* x, int* y)
{
    const Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
    const Vec4 clip = Vec3Transform(world, all);
    // Behind the camera x and y stay unwritten. Otherwise -1..1 maps to pixels with y flipped: 0.5
    // across an 800-wide picture gives 600.
    if (clip.w <= 0) return false;
    *x = int((clip.x / clip.w * 0.5f + 0.5f) * float(gfx.width));
    *y = int((0.5f - clip.y / clip.w * 0.5f) * float(gfx.height));
    return true;
}

void MapTest::StillMap()
{
    for (FishList& list : mapView.fish) FreeFishList(&list);
    FreeEmitters(&mapView.emitters);
    ClearPopupTexts(&MapPopups);
}

std::vector<std::string> MapNotes()
{
    std::vector<std::string> notes;
    for (const TextObject* t : MapPopups.slots)
        if (t) notes.push_back(t->text);
    return notes;
}
