/*
 * Runs the map from one shared record, mapView, which the entry points and clicks change and the
 * frame update carries out. LoadMapScreen fills it, EnterMap starts it opening, and MapClick
 * stores the next game state in result and turns the open rate negative. UpdateMapScreen moves
 * openAmount by that rate, and as it crosses 0.5 the map takes the camera on the way up or writes
 * result to gameState on the way down. Waypoint numbers and level numbers differ: ProfileLevel and
 * unlockedWaypoint hold waypoints, selectedLevelNumber holds a level, and WaypointLevels links the
 * two.
 */
#include "ui/map_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/map_drawing.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/game_state.h"
#include "world/model_file.h"

// The tens of a level number are its chapter counted from 0, so waypoint 15 has level 21 and the
// caption "3-1". AdvanceMap searches this table backwards and takes the first match, so a level
// must stand here only once.
const int32_t WaypointLevels[WaypointCount] = {
    0,  1,  2,  3,  4,  5,  11, 12, 13, 14, 15, 16, 17, 0,  0,  21, 22, 23, 24, 25, 26, 27, 28, 0,  31, 32,
    33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 0,  0,  0,  0,  0,  51, 0,  52, 0,  53, 54,
};

// Indexed like WaypointLevels: a caption must be moved together with its level number.
const char* const LevelNames[WaypointCount] = {
    "",
    "1-1  \"The Old Boat\"", "1-2  \"Lucky Fish\"", "1-3  \"Triple Loop\"", "1-4  \"Shipwreck\"",
    "1-5  \"Giant Crab\"", "2-1  \"Corals\"", "2-2  \"Strange Jellyfish\"", "2-3  \"Mad Machine\"",
    "2-4  \"Underwater Port\"", "2-5  \"Treasures\"", "2-6  \"Under the Sand\"", "2-7  \"Two Routes\"",
    "", "",
    "3-1  \"Ancient Site\"", "3-2  \"Snailpower\"", "3-3  \"The God of Snails\"", "3-4  \"Columns\"",
    "3-5  \"Ruins\"", "3-6  \"Shortcuts\"", "3-7  \"Temple\"", "3-8  \"Crimson Sail\"",
    "",
    "4-1  \"Man and Woman\"", "4-2  \"Sundial\"", "4-3  \"Prisoner\"", "4-4  \"Idol\"",
    "4-5  \"The Mayan Snakes\"", "4-6  \"Obelisks\"", "4-7  \"Warriors\"", "4-8  \"Labyrinth\"",
    "5-1  \"The Dark Castle\"", "5-2  \"Siege\"", "5-3  \"Fearful Creatures\"", "5-4  \"Fire!\"",
    "5-5  \"Hidden Place\"", "5-6  \"After the War\"", "5-7  \"Mystical Sign\"", "5-8  \"Deserted Armoury\"",
    "", "", "", "", "",
    "6-1  \"Glittering Route\"", "", "6-2  \"The King\"", "", "6-3  \"Surprise\"", "6-4  \"Command Centre\"",
};

// Entries past the last one written are zero-filled and so count as empty. A name has at most 15
// characters, as the terminator needs the sixteenth.
const char TutorialPictures[WaypointCount][16] = {
    "", "ru_intro.dds", "ru_fishes.dds", "ru_short.dds", "ru_slow.dds", "", "", "ru_long.dds", "ru_fast.dds",
};

int unlockedWaypoint = 0;     // set from the profile, raised by winning levels
int selectedLevelNumber = 1;  // set by the map's Start and the menu commands
LoadedLevelQuery LoadedLevelNumber = nullptr;  // set at start-up
MapView mapView = {};         // for the whole run; see ResetMapScreen

namespace {

constexpr int LastWaypoint = WaypointCount - 1;
constexpr float MapTextTilt = 1.0471976f;   // 60 degrees, kept with the texts
constexpr float HoverScale = 1.15f;

// Takes any int: the range is tested before the table is read, so callers may pass a waypoint they
// have not checked.
bool HasLevel(int w)
{
    return w > 0 && w < WaypointCount && WaypointLevels[w] != 0;
}

// The world matrix of a waypoint's marker.
Mat4 WaypointWorld(const SceneObject* o)
{
    // The object's own matrix applies first, then the chart's. With the default mapMatrix, a
    // marker at height 5 in the file stands at 3 * 5 + 10 = 25 in the world.
    return MatMultiply(o->keyMatrix, mapView.mapMatrix);
}

// --- loading -----------------------------------------------------------------------------

struct FishGroup {
    // Index into mapView.fish. Groups may share a list, as the first three do; MapFishListFrom
    // then holds them all back or lets them all swim together.
    int list;
    int count;
    bool choice;             // an even chance of the two; else the first
    const char* model[2];
    const char* texture[2];
    float scale2Base[2], scale2Spread[2];
    // Three lows, then the three matching highs.
    float bounds[6];
};

// The schools of small fish use "FishSchool", a light cut of the small reef fish that
// wears its skins: there are hundreds of them over the chart at once.
constexpr FishGroup MapFishGroups[] = {
    {0, 15, true, {"FishButterflyOrange", "FishButterflyOrange"}, {"FishButterflyOrange.dds", "FishButterflyBlue.dds"},
     {0.22f, 0.22f}, {0.05f, 0.05f}, {-350, 100, 200, -10, 200, 300}},
    {0, 20, true, {"Krivetka", "FishOrangeGreen"}, {"Krivetka.dds", "FishOrangeGreen.dds"}, {0.27f, 0.22f},
     {0.09f, 0.05f}, {0, 50, 200, 450, 150, 400}},
    {0, 5, true, {"FishWhiteBlue", "FishWhiteBlue"}, {"FishWhiteBlue.dds", "FishWhitePink.dds"}, {0.16f, 0.16f},
     {0.05f, 0.05f}, {0, 50, -400, 250, 150, 100}},
    {1, 150, false, {"FishSchool", "FishSchool"}, {"FishSmall3.dds", "FishSmall3.dds"}, {0.36f, 0.36f}, {0.1f, 0.1f},
     {-230, 40, 50, -120, 170, 150}},
    {2, 150, false, {"FishSchool", "FishSchool"}, {"FishSmall4.dds", "FishSmall4.dds"}, {0.36f, 0.36f}, {0.1f, 0.1f},
     {-100, 40, 50, 70, 170, 150}},
    {3, 150, false, {"FishSchool", "FishSchool"}, {"FishSmall5.dds", "FishSmall5.dds"}, {0.36f, 0.36f}, {0.1f, 0.1f},
     {120, 40, -30, 230, 150, 30}},
    {4, 100, false, {"FishSchool", "FishSchool"}, {"FishSmall2.dds", "FishSmall2.dds"}, {0.36f, 0.36f}, {0.1f, 0.1f},
     {80, 30, -230, 200, 150, -180}},
    {5, 100, false, {"FishSchool", "FishSchool"}, {"FishSmall1.dds", "FishSmall1.dds"}, {0.36f, 0.36f}, {0.1f, 0.1f},
     {-100, 30, -230, 100, 90, -180}},
};

void SpawnMapFish()
{
    for (const FishGroup& g : MapFishGroups)
        for (int i = 0; i < g.count; ++i) {
            // The skin, model and size base all follow this one draw, so a fish never mixes the
            // two variants. A group without a choice draws no random number here.
            const int pick = g.choice ? GameRandom() % 2 : 0;
            const float scale2 = g.scale2Base[pick] + g.scale2Spread[pick] * GameRandomUnit();
            SpawnFish(&mapView.fish[g.list], g.model[pick], g.texture[pick], {99999, 0, 0}, g.bounds, 0.07f, scale2, 0);
        }
}

bool CreateTrailBuffer()
{
    // An existing buffer is kept and counts as success, so this may be called again at any time;
    // with no buffer and no device it fails.
    if (mapView.trailBuffer || !Assets.device) return mapView.trailBuffer != nullptr;
    mapView.trailBuffer =
        GfxCreateVertexBuffer(Assets.device, MapTrailVertices * sizeof(GfxMeshVertex), GFX_USAGE_DYNAMIC, GFX_FVF_MESH);
    return mapView.trailBuffer != nullptr;
}

void ReleaseTrailBuffer()
{
    if (mapView.trailBuffer) GfxReleaseVertexBuffer(mapView.trailBuffer);
    mapView.trailBuffer = nullptr;
    // The count goes to zero with the buffer, so it never promises vertices that are gone.
    mapView.trailVertexCount = 0;
}

void FindWaypoints()
{
    // Cleared first, because the pointers lead into miniScene and numbers missing from the chart
    // must read as null. If two objects give the same number, the later one in the scene's list is
    // kept.
    std::fill(std::begin(mapView.waypoints), std::end(mapView.waypoints), nullptr);
    mapView.waypointCount = 0;
    for (SceneObject* o = mapView.miniScene.first; o; o = o->next) {
        if (!SameTextIgnoringCase(o->modelName, "CheckPoint")) continue;
        const int w = WaypointOfName(o->name);
        if (w < 0) continue;
        mapView.waypoints[w] = o;
        // Highest number plus one, not how many were found: with waypoints 0, 1 and 5 it is 6, and
        // entries 2 to 4 are null. Loops up to it must test each pointer.
        mapView.waypointCount = std::max(mapView.waypointCount, w + 1);
    }
}

void MakeTexts()
{
    struct Line {
        const char* text;
        uint32_t colour;
        float scale;
    };
    // The rows stand in the order of MapTextIndex, since row i fills texts[i] and SetButtonColour
    // finds a caption by that index.
    const Line lines[MapTextCount] = {
        {"[Map]", 0xCCFFFFFF, 0.11f},
        {"Start", mapView.buttonColours[MapStartButton], 0.1f},
        {"Menu", mapView.buttonColours[MapMenuButton], 0.1f},
        {"[Hint!] You can replay any completed level", 0x66EEEEFF, 0.25f},
        {"by selecting its waypoint", 0x66EEEEFF, 0.25f},
        {"OK", mapView.buttonColours[MapOkButton], 0.26f},
    };
    // The texts are drawn at their placements; their own position stays at the origin.
    for (int i = 0; i < MapTextCount; ++i)
        InitText(lines[i].text, &mapView.texts[i], "", "main_font.gfd", lines[i].colour, 0, 0, 0, MapTextTilt,
                 lines[i].scale);
}

// Everything LoadMapScreen makes, released; the record's values stay.
void ReleaseMapContent()
{
    ReleaseTrailBuffer();
    ReleaseRayBuffer(&mapView.rays);
    // Only after the buffer has been released, as this overwrites the set that holds it.
    mapView.rays = RaySet{};
    FreeEmitters(&mapView.emitters);
    ClearPopupTexts(&MapPopups);
    for (FishList& list : mapView.fish) FreeFishList(&list);
    for (TextObject& text : mapView.texts) {
        FreeText(&text);
        text = TextObject{};
    }
    // These point at objects of miniScene, which is freed just below, so they are cleared along
    // with it.
    std::fill(std::begin(mapView.waypoints), std::end(mapView.waypoints), nullptr);
    mapView.waypointCount = 0;
    FreeScene(&mapView.miniScene);
    // From here on only the pointers are dropped, since the asset caches own the models and
    // textures.
    std::fill(std::begin(mapView.models), std::end(mapView.models), nullptr);
    mapView.trailTexture = mapView.windowTexture = mapView.rippleTexture = mapView.sparkleTexture = nullptr;
    mapView.tutorialPicture = nullptr;
    mapView.fadeModel = nullptr;
}

// --- selection and clicks ----------------------------------------------------------------

// Where the picker's line passes closest to a point: where it touches what it points at.
Vec3 PickerContact(const Mat4& picker, Vec3 target)
{
    // The picker's position is the last row of its matrix and it points along its own x axis, the
    // first row.
    const Vec3 origin{picker.m[3][0], picker.m[3][1], picker.m[3][2]};
    const Vec3 along = Vec3Normalize({picker.m[0][0], picker.m[0][1], picker.m[0][2]});
    // Projects the target onto the line. From the origin along x, a target at (5, 2, 0) gives (5,
    // 0, 0).
    return Vec3Add(origin, Vec3Scale(along, Vec3Dot(Vec3Sub(target, origin), along)));
}

Mat4 ButtonPlacement(int button)
{
    if (button == MapStartButton) return MapStartPlacement;
    if (button == MapMenuButton) return MapMenuPlacement;
    // The OK button moves with the tutorial, so what can be hit follows the slide. With the
    // default placement and a slide of 300 its x is 0 + 300 - 6 = 294, and it comes to rest at -6.
    // Only the position of the tutorial's matrix is used.
    const Mat4& t = mapView.tutorialPlacement;
    return MatTranslation(t.m[3][0] + mapView.tutorialSlide + MapOkOffset.x, t.m[3][1] + MapOkOffset.y,
                          t.m[3][2] + MapOkOffset.z);
}

// The picker in the camera's space, where the window and the tutorial hang.
Mat4 PickerInCameraSpace(const Mat4& picker)
{
    return Assets.device ? MatMultiply(picker, GfxGetTransform(Assets.device, GFX_VIEW)) : picker;
}

bool ButtonHit(const Mat4& cameraPicker, int button)
{
    // Tests the resting placement, without buttonScale, so the area that answers does not grow
    // while the button swells under the pointer.
    return PickerTouches(cameraPicker, mapView.models[MapButtonModel], ButtonPlacement(button));
}

void Close()
{
    // Only turns the fade round. The update needs about 1.1 seconds to bring openAmount from 1 to
    // 0.5, and result must be set by then.
    mapView.openRate = -0.5f;
}

void SetButtonColour(int button, uint32_t colour)
{
    static constexpr int textOf[3] = {MapStartText, MapMenuText, MapOkText};
    TextObject& text = mapView.texts[textOf[button]];
    // MapHover comes through here for every button on each call, so the text is restyled only when
    // its colour really changes.
    if (text.colour != colour) SetTextStyle(&text, nullptr, colour, 0, false);
}

bool ClickWaypoint(const Mat4& picker)
{
    // The lowest-numbered marker touched wins, not the nearest to the picker.
    for (int k = 0; k < mapView.waypointCount; ++k) {
        const SceneObject* o = mapView.waypoints[k];
        if (!o || !HasLevel(k)) continue;
        const Mat4 world = WaypointWorld(o);
        if (!PickerTouches(picker, o->model, world)) continue;
        // The note rises from where the picker meets the marker.
        const PickNode& box = o->model->pickRoot;
        // The middle of the model's bounding box, in the model's own space until the marker's
        // world matrix is applied below.
        const Vec3 middle{(box.boxMin[0] + box.boxMax[0]) / 2, (box.boxMin[1] + box.boxMax[1]) / 2,
                          (box.boxMin[2] + box.boxMax[2]) / 2};
        const Vec3 at = PickerContact(picker, Vec3TransformCoord(middle, world));
        if (k > unlockedWaypoint) {
            AddPopupText(&MapPopups, "text_font.gfd", "Locked!", 0xFFFF6666, at.x, at.y, at.z, 0, 0.86f, 1.33f);
            // A locked marker shows its note but does not use up the click, so MapClick goes on to
            // try the buttons.
            return false;
        }
        // Only selects; the level is started by the Start button. The tests above already meet
        // what MoveMapTo demands, so it will not refuse.
        MoveMapTo(k);
        char caption[64];
        std::snprintf(caption, sizeof caption, "Level %s", LevelNames[k]);
        AddPopupText(&MapPopups, "main_font.gfd", caption, 0xFF888888, at.x, at.y, at.z, 0, 0.68f, 2);
        return true;
    }
    return false;
}

// Start: the level of the selected waypoint, and how the game goes there.
bool ClickStart()
{
    const int w = std::clamp(mapView.selectedWaypoint, 0, LastWaypoint);
    selectedLevelNumber = WaypointLevels[w];
    const int loaded = LoadedLevelNumber ? LoadedLevelNumber() : 0;
    // Remembered before the flag is cleared below, because the next test still needs it.
    const bool fromLevel = mapView.inGameMode;
    // Whichever way the map leaves for the level, the menu of that level no longer leads
    // back to the map.
    mapView.inGameMode = false;
    // The chosen level is already loaded behind the map and the map was not opened from play, so
    // the fade leads to its intro with neither a new start nor a tutorial.
    if (selectedLevelNumber == loaded && !fromLevel) {
        mapView.result = LevelIntro;
        Close();
        return true;
    }
    // Compares chapters: from level 17 to 21 the tens go from 1 to 2 and give RestartLevel, while
    // 12 to 13 gives StartLevel. With nothing loaded, 0 counts as the first chapter.
    mapView.result = selectedLevelNumber / 10 != loaded / 10 ? RestartLevel : StartLevel;
    // Waypoints below the unlocked one have been passed already, so replaying them skips the
    // picture.
    if (TutorialPictures[w][0] && w >= unlockedWaypoint) {
        // Without its picture the tutorial has nothing to show: the map just closes.
        mapView.tutorialPicture = LoadTexture(TutorialPictures[w]);
        if (mapView.tutorialPicture) {
            // Starts 300 units to the right; at 400 units a second it arrives after 0.75 seconds.
            // The map stays open meanwhile, and the OK button later closes it with the result set
            // above.
            mapView.tutorialSlide = 300;
            mapView.tutorialShown = true;
            return true;
        }
    }
    Close();
    return true;
}

bool ClickMenu()
{
    Close();
    // The default, which also holds for the in-game menu. Outside both that and main menu mode the
    // map goes back to the level's intro instead.
    mapView.result = Menu;
    if (mapView.inGameMode) SelectForm("IngameMenu");
    else if (!gui.mainMenuMode) mapView.result = LevelIntro;
    return true;
}

// --- the update ----------------------------------------------------------------------------

void BuildTrail()
{
    // Zeroed first, so that each early return below leaves no trail to draw.
    mapView.trailVertexCount = 0;
    if (!mapView.trailBuffer) return;
    const int last = std::min(mapView.waypointCount, WaypointCount) - 1;
    // At position 3.4 this is 3: segments 1 to 3 are drawn whole and the fourth ends 0.4 of the
    // way from waypoint 3 to 4.
    const int reached = int(std::floor(mapView.trailPosition));
    int segments = 0;
    // Counts the segments in advance because the lock needs a size. The conditions must match
    // those of the loop that writes, or it would fill more or less than was locked.
    for (int k = 1; k - 1 <= reached && k <= last; ++k)
        if (mapView.waypoints[k - 1] && mapView.waypoints[k]) ++segments;
    segments = std::min(segments, MapTrailSegments);
    if (segments == 0) return;
    // Discarding gives up the old contents, so the whole trail is written anew every time.
    auto* v = static_cast<GfxMeshVertex*>(
        GfxLockVertexBuffer(mapView.trailBuffer, 0, uint32_t(segments * 6 * sizeof(GfxMeshVertex)), GFX_LOCK_DISCARD));
    if (!v) return;
    // The pattern scrolls along the trail once every two seconds.
    const float scroll = -float(PlatformTicks() % 2000) * 0.0005f;
    int written = 0;
    for (int k = 1; k - 1 <= reached && k <= last && written < segments; ++k) {
        const SceneObject *a = mapView.waypoints[k - 1], *b = mapView.waypoints[k];
        if (!a || !b) continue;
        // Positions stay in the chart's own units, before mapMatrix; the 3 lifts the ribbon above
        // the waypoints' origins.
        Vec3 p0{a->keyMatrix.m[3][0], a->keyMatrix.m[3][1] + 3, a->keyMatrix.m[3][2]};
        Vec3 p1{b->keyMatrix.m[3][0], b->keyMatrix.m[3][1] + 3, b->keyMatrix.m[3][2]};
        if (k - 1 == reached) p1 = Vec3Lerp(p0, p1, mapView.trailPosition - float(reached));
        const Vec3 d = Vec3Sub(p1, p0);
        const float length = Vec3Length(d);
        // Level and at right angles to the segment. Scaled to length 2 on either side, it makes a
        // ribbon 4 units wide.
        Vec3 side{d.z, 0, -d.x};
        const float sideLength = Vec3Length(side);
        // A segment has no length when the trail stands exactly on a waypoint; it then gets no
        // width either, instead of a division by zero.
        side = sideLength > 1e-6f ? Vec3Scale(side, 2 / sideLength) : Vec3{0, 0, 0};
        // One repeat of the pattern for every 10 units, so a segment 25 long shows two and a half.
        const float u0 = scroll, u1 = scroll + length / 10;
        const GfxMeshVertex q[4] = {
            {p0.x - side.x, p0.y, p0.z - side.z, 0, 1, 0, u0, 0},
            {p0.x + side.x, p0.y, p0.z + side.z, 0, 1, 0, u0, 1},
            {p1.x - side.x, p1.y, p1.z - side.z, 0, 1, 0, u1, 0},
            {p1.x + side.x, p1.y, p1.z + side.z, 0, 1, 0, u1, 1},
        };
        // Two triangles sharing the edge between corners 1 and 2, both wound the same way.
        for (int i : {0, 1, 2, 2, 1, 3}) *v++ = q[i];
        ++written;
    }
    GfxUnlockVertexBuffer(mapView.trailBuffer);
    mapView.trailVertexCount = written * 6;
}

void AddArrivalSparkles()
{
    const int w = mapView.selectedWaypoint;
    if (w < 0 || w > LastWaypoint || !mapView.waypoints[w]) return;
    Mat4 at = WaypointWorld(mapView.waypoints[w]);
    // Raised after mapMatrix has been applied, so these are 5 world units.
    at.m[3][1] += 5;
    AddEmitter(&mapView.emitters, {.capacity = 60, .velocity = {0, 80, 0}, .drift = {0, 0.2f, 0}, .halfAngle = 1.3f,
                                   .lifeSpan = 0.5f, .duration = 4.3f, .startSize = 9, .oneShot = true,
                                   .texture = mapView.sparkleTexture, .device = Assets.device, .additive = true,
                                   .growth = -15.5f, .matrix = at});
}

void AnimateTrail(float dt)
{
    // Progress past 0.99 means arrived. This keeps the sparkles to one burst for each move, and
    // SyncMapWithProfile sets 1 so that loading a profile causes none.
    if (!mapView.trailAnimating || mapView.trailProgress > 0.99f) return;
    // Works in both directions: from 3 to 5 the position is 4 at half progress, and a lower target
    // draws the trail back.
    mapView.trailPosition = mapView.trailStart + mapView.trailProgress * (mapView.trailTarget - mapView.trailStart);
    // A move takes about 2.5 seconds whatever its distance.
    mapView.trailProgress += 0.4f * dt;
    if (mapView.trailProgress > 0.99f) {
        // The interpolation stops just short, so the position is set exactly; otherwise the last
        // segment would end before its waypoint.
        mapView.trailPosition = mapView.trailTarget;
        AddArrivalSparkles();
    }
}

// The map takes the camera over when it covers the scene, and hands the game its state
// when it leaves.
void SwitchShowing()
{
    // Here showing still holds the previous frame's answer, so each block runs once, on the frame
    // where openAmount crosses the middle.
    if (!mapView.showing && mapView.openAmount > 0.5f && zoomCamera) {
        SetCameraEye(zoomCamera, MapEye.x, MapEye.y, MapEye.z);
        zoomCamera->lookAt = zoomCamera->lookAtTarget = MapLookAt;
        UpdateView(Assets.device, zoomCamera);
    }
    if (mapView.showing && mapView.openAmount <= 0.5f) {
        // Put aside here, once the map is no longer drawn, so that the next opening starts without
        // a tutorial.
        mapView.tutorialSlide = 400;
        mapView.tutorialShown = false;
        gameState = mapView.result;
        if (mapView.result == Menu) {
            ShowMenuWindow();
            // The menu, once closed, goes back to the level behind the map, if any.
            const int loaded = LoadedLevelNumber ? LoadedLevelNumber() : 0;
            gui.stateAfterHide = (loaded > 0 && loaded <= 80) ? LevelIntro : Menu;
        }
    }
    // Must come last, since both tests above compare against the old value.
    mapView.showing = mapView.openAmount > 0.5f;
}

// Waypoints up to the profile's Level are open; the first is open from the start.
int ProfileWaypoint()
{
    // ProfileLevel holds a waypoint number despite its name; the clamp keeps a value out of range
    // from indexing past the tables.
    return std::clamp(ProfileLevel, 0, LastWaypoint);
}

}  // namespace

int WaypointOfName(const char* name)
{
    // With at least 12 characters, name[11] is a real character, and the one after it is at worst
    // the terminator, which fails the digit test.
    if (!name || std::strlen(name) < 12) return -1;
    const char* digits = name + 11;
    if (digits[0] < '0' || digits[0] > '9') return -1;
    int w = digits[0] - '0';
    if (digits[1] >= '0' && digits[1] <= '9') w = w * 10 + (digits[1] - '0');
    // "CheckPoint_12" gives 12 and "CheckPoint_51" gives -1. A third digit is not read.
    return w <= LastWaypoint ? w : -1;
}

void ResetMapScreen()
{
    // Must precede the assignment, which would otherwise overwrite the only pointers to the
    // buffers, fish and scene.
    FreeMapScreen();
    mapView = MapView{};
    unlockedWaypoint = 0;
    selectedLevelNumber = 1;
}

bool LoadMapScreen()
{
    // Makes a second load start from nothing; otherwise the fish and emitters would be added to
    // those already there.
    ReleaseMapContent();
    // Done before anything can fail, so the selection and trail suit the profile even when this
    // returns false.
    SyncMapWithProfile();
    std::vector<uint8_t> bytes;
    if (!ReadGameFile("Levels\\Mini.a", &bytes)) return false;
    // The chart's models come from the common folder (asset level 0).
    if (!ParseScene(&mapView.miniScene, bytes.data(), bytes.size(), 0, nullptr)) return false;
    // Needs the parsed scene, whose objects it points to.
    FindWaypoints();

    mapView.trailTexture = LoadTexture("Tracer.dds");
    if (!CreateTrailBuffer()) return false;
    CreateRays(&mapView.rays, Assets.device, {0, 1000, 1200}, {-190, 285, 0}, {190, 285, 0}, 15, 300, 37, 0.2f);
    SpawnMapFish();

    // In the order of MapModelIndex, as the loop stores by position.
    static const char* const modelNames[MapModelCount] = {"MapSelEffect", "MapButton", "MapWindow", "Tutor",
                                                          "TutorWin"};
    for (int i = 0; i < MapModelCount; ++i) {
        char path[96];
        std::snprintf(path, sizeof path, "Models\\Common\\%s", modelNames[i]);
        mapView.models[i] = LoadModel(path);
    }
    mapView.fadeModel = LoadModel("Models\\Common\\LogoKv");
    mapView.windowTexture = LoadTexture("gui_1024.dds");
    mapView.rippleTexture = LoadTexture("RippleM.dds");
    mapView.sparkleTexture = LoadTexture("particleflare.dds");
    MakeTexts();

    AddEmitter(&mapView.emitters, {.capacity = 200, .velocity = {0, 20, 0}, .drift = {0, 0.04f, 0}, .halfAngle = -0.1f,
                                   .lifeSpan = 10, .duration = 3, .startSize = 3,
                                   .texture = LoadTexture("particle.dds"), .device = Assets.device});
    return true;
}

void UpdateMapScreen(float dt)
{
    MapView& m = mapView;
    if (!m.active) return;
    // Moves only while the tutorial is shown, so a hidden one keeps its place off to the side.
    if (m.tutorialShown && m.tutorialSlide > 0) m.tutorialSlide = std::max(0.0f, m.tutorialSlide - 400 * dt);
    // Eases each button by a share of what is left: with dt 0.05, a gap of 0.15 shrinks by a
    // fifth, 0.03. Within 0.01 it stops.
    for (int b = 0; b < 2; ++b)
        if (std::fabs(m.buttonTargetScale[b] - m.buttonScale[b]) > 0.01f)
            m.buttonScale[b] += (m.buttonTargetScale[b] - m.buttonScale[b]) * 4 * dt;
    // Closing, the camera dives towards the chart while the picture fades.
    if (m.showing && m.openRate < 0) ZoomCamera((1 - m.openAmount) * -dt * 2000);
    const uint32_t now = PlatformTicks();
    // The unsigned difference stays right when the tick counter wraps. There is at most one step a
    // frame, so the 32 pictures take at least 2.2 seconds.
    if (now - m.lastCausticStep > 70) {
        m.causticFrame = (m.causticFrame + 1) % 32;
        m.lastCausticStep = now;
    }
    // At a rate of 0.5 this is 0.45 a second, so a full fade takes about 2.2 seconds.
    m.openAmount += dt * m.openRate * 0.9f;
    AnimateTrail(dt);
    if (m.openAmount > 1) {
        m.openAmount = 1;
        // The trail moves only from the frame after the map is fully open, so the player sees the
        // whole move after a win.
        m.trailAnimating = true;
    } else if (m.openAmount < 0) {
        m.openAmount = 0;
        // The rest of this frame still runs, including the drawing; the next call returns at the
        // top.
        m.active = false;
    }

    // After AnimateTrail, so the vertices match this frame's position.
    BuildTrail();
    // The test is strict: list 1 has the threshold 5 and starts to swim at waypoint 6.
    for (int i = 0; i < MapFishLists; ++i)
        if (unlockedWaypoint > MapFishListFrom[i]) UpdateFishList(&m.fish[i], dt);
    // Before the drawing, so the first frame that shows the map already has its camera.
    SwitchShowing();
    DrawMapScreen(dt);
}

void MoveMapTo(int waypoint)
{
    // The harbour and the bends have no level to start.
    if (waypoint > unlockedWaypoint || !HasLevel(waypoint)) return;
    mapView.selectedWaypoint = std::min(waypoint, LastWaypoint);
    mapView.trailTarget = float(waypoint);
    // Starts from wherever the trail is now, so choosing another waypoint in mid-move causes no
    // jump.
    mapView.trailStart = mapView.trailPosition;
    mapView.trailProgress = 0;
}

void AdvanceMap()
{
    // Finds the waypoint of the level just won. Zeros are skipped, and a level that is not on the
    // map changes nothing.
    int won = -1;
    for (int w = 1; w < WaypointCount && won < 0; ++w)
        if (WaypointLevels[w] != 0 && WaypointLevels[w] == selectedLevelNumber) won = w;
    if (won < 0) return;
    mapView.trailPosition = float(won);
    // Passes over waypoints without a level: after level 17 at waypoint 12 comes waypoint 15, and
    // the trail runs through 13 and 14 on its way.
    int next = won + 1;
    while (next < WaypointCount && WaypointLevels[next] == 0) ++next;
    // After the last level there is nothing to unlock, so the selection stays as it was.
    if (next >= WaypointCount) return;
    // Winning an old level again must not lock later ones, hence the maximum here and for the
    // profile.
    unlockedWaypoint = std::max(unlockedWaypoint, next);
    ProfileLevel = std::max(ProfileLevel, std::min(unlockedWaypoint, LastWaypoint));
    mapView.trailAnimating = false;  // it runs again once the map has opened
    mapView.selectedWaypoint = std::min(next, LastWaypoint);
    mapView.trailTarget = float(next);
    mapView.trailStart = mapView.trailPosition;
    mapView.trailProgress = 0;
}

void EnterMap(bool inGameMode)
{
    mapView.inGameMode = inGameMode;
    // A profile loaded behind the map's back still opens its waypoints.
    unlockedWaypoint = std::max(unlockedWaypoint, std::max(1, ProfileWaypoint()));
    // openAmount is left alone, so a map reopened while fading out turns back from where it is.
    mapView.openRate = 0.5f;
    mapView.active = true;
    gameState = MapScreen;
}

void SyncMapWithProfile()
{
    const int level = ProfileWaypoint();
    unlockedWaypoint = std::max(1, level);
    // A profile may stand on a waypoint without a level: 14 leads back to 12 for the selection,
    // while the trail still reaches 14.
    int at = level;
    while (at > 1 && !HasLevel(at)) --at;
    mapView.selectedWaypoint = std::max(1, at);
    mapView.trailPosition = mapView.trailStart = mapView.trailTarget = float(level);
    mapView.trailProgress = 1;
}

bool MapClick(const Mat4& picker)
{
    // Nothing answers before the map is on screen, nor once it is on its way out.
    if (!mapView.active || !mapView.showing || mapView.openRate < 0) return false;
    // Markers stand in the world and take the picker as it comes; the buttons below hang before
    // the camera and need it converted.
    if (mapView.pickingEnabled && ClickWaypoint(picker)) return true;
    const Mat4 cameraPicker = PickerInCameraSpace(picker);
    // While the tutorial is up, Start and Menu do not answer, so the result it is waiting to use
    // cannot be changed through them.
    if (!mapView.tutorialShown) {
        if (ButtonHit(cameraPicker, MapStartButton)) return ClickStart();
        if (ButtonHit(cameraPicker, MapMenuButton)) return ClickMenu();
    }
    if (ButtonHit(cameraPicker, MapOkButton)) {
        Close();
        // Throws the tutorial out of view at once. It slides back at 400 a second, but the map is
        // gone after about 1.1 seconds, when more than 1700 is still left.
        mapView.tutorialSlide = 2200;
        return true;
    }
    return false;
}

void ScareMapFish(Vec3 rayOrigin, Vec3 rayDirection)
{
    for (FishList& list : mapView.fish) ScareFish(&list, rayOrigin, rayDirection);
}

void MapHover(const Mat4& picker)
{
    if (!mapView.active) return;
    const Mat4 cameraPicker = PickerInCameraSpace(picker);
    for (int b = MapStartButton; b <= MapMenuButton; ++b) {
        const bool hit = ButtonHit(cameraPicker, b);
        SetButtonColour(b, hit ? HoverColour : mapView.buttonColours[b]);
        // Sets only the goal; UpdateMapScreen moves the scale towards it.
        mapView.buttonTargetScale[b] = hit ? HoverScale : 1;
    }
    // The OK button changes only its colour, as the scale arrays have entries for Start and Menu
    // alone.
    SetButtonColour(MapOkButton, ButtonHit(cameraPicker, MapOkButton) ? HoverColour : mapView.buttonColours[MapOkButton]);
}

void ReleaseMapBuffers()
{
    // The trail needs no saving: BuildTrail writes it again on the next update after the buffer is
    // back.
    ReleaseTrailBuffer();
    ReleaseRayBuffer(&mapView.rays);
}

void RecreateMapBuffers()
{
    // If this fails the buffer stays null and BuildTrail leaves the trail empty, while the rest of
    // the map goes on.
    CreateTrailBuffer();
    RecreateRayBuffer(&mapView.rays);
}

void FreeMapScreen()
{
    ReleaseMapContent();
    // Stops updates, clicks and hovering, which all test active first. The selection and trail
    // position survive, unlike after ResetMapScreen.
    mapView.active = mapView.showing = false;
}
