// The map screen's rules: waypoints numbered by their names, selection and locking,
// unlocking after a won level, the profile's progress, what Start, Menu and the tutorial's
// OK lead to, the fade that hands the game its state, and a map made from a broken chart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/scene_writer.h"
#include "map_fixture.h"
#include "profile/settings.h"
#include "support/test_support.h"
#include "ui/gui.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/text.h"

namespace {

TEST(MapWaypointNames, TheNumberIsReadFromTheTwelfthCharacterAsFarAsItsDigitsGo)
{
    const struct {
        const char* name;
        int waypoint;
    } cases[] = {
        {"CheckPoint_07", 7}, {"CheckPoint_7x", 7},   {"CheckPoint_00", 0},  {"CheckPoint_50", 50},
        {"CheckPoint_7", 7},  {"CheckPoint_123", 12}, {"CheckPoint_51", -1}, {"CheckPoint_99", -1},
        {"CheckPoint_", -1},  {"CheckPoint_x1", -1},  {"CheckPoint_-1", -1}, {"Check", -1},
        {"", -1},             {nullptr, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(WaypointOfName(c.name), c.waypoint) << (c.name ? c.name : "null");
}

TEST_F(MapTest, TheChartGivesEveryWaypointItsMarker)
{
    ASSERT_TRUE(LoadMap());
    EXPECT_EQ(mapView.waypointCount, WaypointCount);
    for (int w = 0; w < WaypointCount; ++w) {
        ASSERT_NE(mapView.waypoints[w], nullptr) << w;
        EXPECT_EQ(WaypointOfName(mapView.waypoints[w]->name), w);
    }
    EXPECT_NE(mapView.trailBuffer, nullptr);
    for (Model* model : mapView.models) EXPECT_NE(model, nullptr);
    EXPECT_STREQ(mapView.texts[MapStartText].text, "Start");
    EXPECT_STREQ(mapView.texts[MapHintText].text, "[Hint!] You can replay any completed level");
    EXPECT_EQ(mapView.rays.count, 15);
    EXPECT_EQ(mapView.emitters.count, 1) << "the bubbles";
}

TEST_F(MapTest, TheProfileSetsTheOpenWaypointsTheSelectionAndTheTrail)
{
    const struct {
        int level;
        int unlocked, selected;
        float trail;
    } cases[] = {
        {0, 1, 1, 0},     // a new player: the first waypoint is open
        {20, 20, 20, 20},
        {13, 13, 12, 13},  // a bend: the waypoint before it is selected
        {77, 50, 50, 50},  // a hand-edited file
        {-4, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Level " + std::to_string(c.level));
        unlockedWaypoint = 44;  // a previous player's
        ProfileLevel = c.level;
        SyncMapWithProfile();
        EXPECT_EQ(unlockedWaypoint, c.unlocked);
        EXPECT_EQ(mapView.selectedWaypoint, c.selected);
        EXPECT_EQ(mapView.trailPosition, c.trail);
        EXPECT_EQ(mapView.trailTarget, c.trail);
    }
    // Loading the map reads the profile too.
    ProfileLevel = 9;
    ASSERT_TRUE(LoadMap());
    EXPECT_EQ(unlockedWaypoint, 9);
    // Entering the map opens the profile's waypoints, and keeps what the developer's key
    // opened besides.
    unlockedWaypoint = 3;
    EnterMap(false);
    EXPECT_EQ(unlockedWaypoint, 9);
    unlockedWaypoint = 60;
    EnterMap(true);
    EXPECT_EQ(unlockedWaypoint, 60);
    EXPECT_TRUE(mapView.inGameMode);
    EXPECT_TRUE(mapView.active);
    EXPECT_EQ(gameState, MapScreen);
    EnterMap(false);
    EXPECT_FALSE(mapView.inGameMode);
}

TEST_F(MapTest, MovingTheMapSelectsOnlyOpenWaypointsWithALevel)
{
    ProfileLevel = 10;
    SyncMapWithProfile();
    mapView.trailPosition = 10;
    MoveMapTo(8);
    EXPECT_EQ(mapView.selectedWaypoint, 8);
    EXPECT_EQ(mapView.trailStart, 10);
    EXPECT_EQ(mapView.trailTarget, 8);
    EXPECT_EQ(mapView.trailProgress, 0);
    for (int w : {11, 0, 13, 51, -3}) {
        SCOPED_TRACE(w);
        mapView.trailProgress = 0.5f;
        unlockedWaypoint = w == 13 ? 20 : 10;
        MoveMapTo(w);
        EXPECT_EQ(mapView.selectedWaypoint, 8);
        EXPECT_EQ(mapView.trailTarget, 8);
        EXPECT_EQ(mapView.trailProgress, 0.5f);
    }
}

TEST_F(MapTest, AClickOnALockedWaypointSaysSoAndChangesNothing)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 10;
    SyncMapWithProfile();
    OpenMap();
    StillMap();
    const float target = mapView.trailTarget, progress = mapView.trailProgress;
    PointAtWaypoint(12);
    EXPECT_FALSE(MapClick(pickerTransform));
    EXPECT_EQ(mapView.selectedWaypoint, 10);
    EXPECT_EQ(mapView.trailTarget, target);
    EXPECT_EQ(mapView.trailProgress, progress);
    EXPECT_EQ(selectedLevelNumber, 1);
    EXPECT_EQ(mapView.openRate, 0.5f);
    ASSERT_EQ(MapNotes(), std::vector<std::string>{"Locked!"});
    for (const TextObject* t : MapPopups.slots)
        if (t) {
            EXPECT_EQ(t->colour, 0xFFFF6666u);
        }

    // An open one is selected, and named.
    ClearPopupTexts(&MapPopups);
    PointAtWaypoint(8);
    EXPECT_TRUE(MapClick(pickerTransform));
    EXPECT_EQ(mapView.selectedWaypoint, 8);
    EXPECT_EQ(mapView.trailTarget, 8);
    EXPECT_EQ(MapNotes(), std::vector<std::string>{"Level 2-3  \"Mad Machine\""});
    // Through the cursor's click, as the player does it.
    PointAtWaypoint(9);
    gui.clicking = false;
    EXPECT_TRUE(ClickPicker());
    EXPECT_EQ(mapView.selectedWaypoint, 9);
}

TEST_F(MapTest, AfterAWonLevelTheNextWaypointWithALevelOpens)
{
    const struct {
        int won;         // level number
        int unlocked;    // before
        int profile;     // Level before
        int trail;       // after: the won level's waypoint
        int opened;      // the next waypoint with a level; -1: none
        int profileAfter;
    } cases[] = {
        {17, 12, 12, 12, 15, 15},  // waypoints 13 and 14 have no level
        {1, 1, 0, 1, 2, 2},
        {28, 22, 22, 22, 24, 24},
        {48, 39, 39, 39, 45, 45},
        {53, 49, 49, 49, 50, 50},
        {54, 50, 50, 50, -1, 50},  // the last level: nothing after it
        {1, 30, 30, 1, 2, 30},     // replaying the first level keeps the progress
        {17, 60, 12, 12, 15, 50},  // with every waypoint opened by the developer's key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.won));
        unlockedWaypoint = c.unlocked;
        ProfileLevel = c.profile;
        selectedLevelNumber = c.won;
        mapView.selectedWaypoint = 3;
        mapView.trailTarget = 3;
        mapView.trailAnimating = true;
        AdvanceMap();
        EXPECT_EQ(mapView.trailPosition, float(c.trail));
        EXPECT_EQ(ProfileLevel, c.profileAfter);
        if (c.opened < 0) {
            EXPECT_EQ(unlockedWaypoint, c.unlocked);
            EXPECT_EQ(mapView.selectedWaypoint, 3);
            continue;
        }
        EXPECT_EQ(unlockedWaypoint, std::max(c.unlocked, c.opened));
        EXPECT_EQ(mapView.selectedWaypoint, c.opened);
        EXPECT_EQ(mapView.trailStart, float(c.trail));
        EXPECT_EQ(mapView.trailTarget, float(c.opened));
        EXPECT_EQ(mapView.trailProgress, 0);
        EXPECT_FALSE(mapView.trailAnimating) << "the trail moves once the map has opened";
    }
    // A level on no waypoint changes nothing.
    unlockedWaypoint = 7;
    ProfileLevel = 7;
    mapView.trailPosition = 5;
    mapView.selectedWaypoint = 6;
    for (int level : {0, 9, 81, -1}) {
        selectedLevelNumber = level;
        AdvanceMap();
        EXPECT_EQ(unlockedWaypoint, 7);
        EXPECT_EQ(ProfileLevel, 7);
        EXPECT_EQ(mapView.trailPosition, 5);
        EXPECT_EQ(mapView.selectedWaypoint, 6);
    }
}

TEST_F(MapTest, OpenedTheTrailRunsToTheSelectionAndSparklesThere)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 12;
    SyncMapWithProfile();
    selectedLevelNumber = 17;
    AdvanceMap();
    StillMap();
    EnterMap(true);
    // The fade in: about 1.1 s to the middle, where the map takes the camera, and as long
    // again until it is fully open.
    int frames = 0;
    while (!mapView.showing && frames < 100) {
        Frame(0.05f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.05f, 0.5f / 0.45f, 0.06f);
    EXPECT_EQ(camera.eye.x, MapEye.x);
    EXPECT_EQ(camera.lookAt.z, MapLookAt.z);
    EXPECT_EQ(mapView.trailPosition, 12);
    while (mapView.openAmount < 1 && frames < 200) {
        Frame(0.05f);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.05f, 1 / 0.45f, 0.06f);
    // Then the trail takes 2.5 s to the newly opened waypoint, where sparkles rise.
    Frame(0.05f);
    EXPECT_TRUE(mapView.trailAnimating);
    Frame(1.0f);
    EXPECT_GT(mapView.trailPosition, 12);
    EXPECT_LT(mapView.trailPosition, 15);
    EXPECT_EQ(mapView.emitters.count, 0);
    for (int i = 0; i < 40 && mapView.trailProgress <= 0.99f; ++i) Frame(0.05f);
    EXPECT_EQ(mapView.trailPosition, 15);
    EXPECT_EQ(mapView.emitters.count, 1);
    Frame(0.05f);
    EXPECT_EQ(mapView.emitters.count, 1) << "one burst on arrival";
    // The trail runs from waypoint to waypoint up to where it has come, and on into the
    // next segment as far as it has come in it (here not at all).
    EXPECT_EQ(mapView.trailVertexCount, 16 * 6);
}

TEST_F(MapTest, MoreSchoolsSwimTheFartherThePlayerHasCome)
{
    ASSERT_TRUE(LoadMap());
    const int counts[MapFishLists] = {40, 150, 150, 150, 100, 100};
    for (int i = 0; i < MapFishLists; ++i) EXPECT_EQ(mapView.fish[i].count, counts[i]) << "list " << i;
    OpenMap();
    // Whether a list swims: its first fish has moved over a few frames (a new fish first
    // chooses where to go, then sets off).
    auto swimming = [&](int unlocked) {
        unlockedWaypoint = unlocked;
        Vec3 before[MapFishLists];
        for (int i = 0; i < MapFishLists; ++i) before[i] = mapView.fish[i].first->position;
        for (int frame = 0; frame < 4; ++frame) Frame(0.1f);
        std::vector<int> lists;
        for (int i = 0; i < MapFishLists; ++i) {
            const Vec3 now = mapView.fish[i].first->position;
            if (now.x != before[i].x || now.y != before[i].y || now.z != before[i].z) lists.push_back(i);
        }
        return lists;
    };
    EXPECT_EQ(swimming(5), (std::vector<int>{0}));
    EXPECT_EQ(swimming(6), (std::vector<int>{0, 1}));
    EXPECT_EQ(swimming(12), (std::vector<int>{0, 1}));
    EXPECT_EQ(swimming(13), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(swimming(40), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MapTest, StartGoesOnByTheLevelBehindTheMap)
{
    ASSERT_TRUE(LoadMap());
    const struct {
        int loaded;
        int waypoint;
        bool inGameMode;
        int result;
    } cases[] = {
        {11, 6, false, LevelIntro},   // the level already behind the map
        {5, 6, false, RestartLevel},  // another chapter: loaded in place
        {12, 6, false, StartLevel},   // the same chapter: scrolled in
        {11, 6, true, StartLevel},    // from the level's own menu: played anew
        {81, 9, false, RestartLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("loaded " + std::to_string(c.loaded) + ", waypoint " + std::to_string(c.waypoint));
        ProfileLevel = 20;
        SyncMapWithProfile();
        loadedLevel = c.loaded;
        OpenMap(c.inGameMode);
        MoveMapTo(c.waypoint);
        PointAtCameraPoint(ButtonCentre(MapStartPlacement));
        ASSERT_TRUE(MapClick(pickerTransform));
        EXPECT_EQ(selectedLevelNumber, WaypointLevels[c.waypoint]);
        EXPECT_EQ(mapView.result, c.result);
        EXPECT_LT(mapView.openRate, 0);
        EXPECT_FALSE(mapView.inGameMode) << "the level's menu no longer leads back to the map";
        // Clicks are over while the map fades out.
        PointAtWaypoint(8);
        EXPECT_FALSE(MapClick(pickerTransform));
        EXPECT_EQ(mapView.selectedWaypoint, c.waypoint);
        // The game takes the state when the map is half gone, and the map goes on fading.
        RunWhileShowing();
        EXPECT_EQ(gameState, c.result);
        EXPECT_TRUE(mapView.active);
        RunUntilClosed();
        EXPECT_FALSE(mapView.active);
        EXPECT_EQ(mapView.openAmount, 0);
    }
}

TEST_F(MapTest, TheTutorialAtTheFrontierKeepsTheMapOpenUntilItsOK)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 0;  // a new player
    SyncMapWithProfile();
    OpenMap();
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_TRUE(mapView.tutorialShown);
    EXPECT_EQ(mapView.tutorialPicture, LoadTexture("ru_intro.dds"));
    EXPECT_GT(mapView.openRate, 0) << "the map stays open";
    EXPECT_EQ(mapView.result, RestartLevel);
    // The window slides in, 400 units a second.
    Frame(0.5f);
    EXPECT_FLOAT_EQ(mapView.tutorialSlide, 100);
    Frame(0.5f);
    EXPECT_EQ(mapView.tutorialSlide, 0);
    // Start is not there while the tutorial is: its place does nothing.
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    EXPECT_FALSE(MapClick(pickerTransform));
    EXPECT_GT(mapView.openRate, 0);
    // OK hovers orange, and closes the map with Start's result.
    PointAtCameraPoint(OkButtonCentre());
    EXPECT_EQ(mapView.texts[MapOkText].colour, HoverColour);
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_LT(mapView.openRate, 0);
    EXPECT_EQ(mapView.tutorialSlide, 2200);
    RunWhileShowing();
    EXPECT_EQ(gameState, RestartLevel);
    EXPECT_FALSE(mapView.tutorialShown);
    EXPECT_EQ(mapView.tutorialSlide, 400);

    // Below the frontier the tutorial is not shown again.
    RunUntilClosed();
    ProfileLevel = 5;
    SyncMapWithProfile();
    OpenMap();
    MoveMapTo(1);
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_FALSE(mapView.tutorialShown);
    EXPECT_LT(mapView.openRate, 0);
}

TEST_F(MapTest, MenuLeavesForTheMenuTheMapWasOpenedFrom)
{
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 20;
    SyncMapWithProfile();

    // From a level's menu: back to that menu, which leads back to the level.
    loadedLevel = 12;
    gui.mainMenuMode = false;
    OpenMap(true);
    PointAtCameraPoint(ButtonCentre(MapMenuPlacement));
    EXPECT_EQ(mapView.texts[MapMenuText].colour, HoverColour);
    EXPECT_EQ(mapView.buttonTargetScale[MapMenuButton], 1.15f);
    EXPECT_EQ(mapView.buttonTargetScale[MapStartButton], 1);
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_EQ(mapView.result, Menu);
    EXPECT_STREQ(CurrentForm()->name, "IngameMenu");
    RunWhileShowing();
    EXPECT_EQ(gameState, Menu);
    EXPECT_TRUE(gui.visible);
    EXPECT_EQ(gui.stateAfterHide, LevelIntro);
    EXPECT_TRUE(mapView.inGameMode) << "its Continue opens the map again";
    RunUntilClosed();

    // From the main menu: back to it.
    loadedLevel = 81;
    gui.mainMenuMode = true;
    SelectForm("MainMenu");
    gui.visible = false;
    OpenMap(false);
    PointAtCameraPoint(ButtonCentre(MapMenuPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    RunWhileShowing();
    EXPECT_EQ(gameState, Menu);
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");
    EXPECT_EQ(gui.stateAfterHide, Menu);
    RunUntilClosed();

    // Outside both, straight back to the level.
    gui.mainMenuMode = false;
    loadedLevel = 12;
    OpenMap(false);
    PointAtCameraPoint(ButtonCentre(MapMenuPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_EQ(mapView.result, LevelIntro);
}

TEST_F(MapTest, ButtonsGrowUnderTheCursorAndShrinkAgain)
{
    ASSERT_TRUE(LoadMap());
    OpenMap();
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    EXPECT_EQ(mapView.texts[MapStartText].colour, HoverColour);
    for (int i = 0; i < 60; ++i) Frame(0.05f);
    EXPECT_NEAR(mapView.buttonScale[MapStartButton], 1.15f, 0.011f);
    EXPECT_EQ(mapView.buttonScale[MapMenuButton], 1);
    PointAtWaypoint(20);
    EXPECT_EQ(mapView.texts[MapStartText].colour, 0xFF074155u);
    for (int i = 0; i < 60; ++i) Frame(0.05f);
    EXPECT_NEAR(mapView.buttonScale[MapStartButton], 1, 0.011f);
}

// --- a map read from a chart that is not as it should be ---------------------------------

// An install folder of its own: the generated one's models, fonts and data, its textures
// but those left out, and the chart given.
struct MapInstallTest : MapTest {
    TempDir folder;
    std::string previous;

    void UseInstall(const std::vector<SceneObjectRecord>* chart, const char* missingTexture = nullptr)
    {
        namespace fs = std::filesystem;
        const fs::path game(GAME_DIR);
        for (const char* sub : {"Models", "Fonts", "Data", "Sound"})
            fs::create_directory_symlink(game / sub, fs::path(folder.path) / sub);
        fs::create_directories(fs::path(folder.path) / "Textures");
        for (const fs::directory_entry& e : fs::directory_iterator(game / "Textures"))
            if (!missingTexture || e.path().filename() != missingTexture)
                fs::create_symlink(e.path(), fs::path(folder.path) / "Textures" / e.path().filename());
        fs::create_directories(fs::path(folder.path) / "Levels");
        if (chart) {
            ASSERT_TRUE(WriteSceneFile(folder.File("Levels/Mini.a"), *chart));
        }
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        previous = cwd;
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
        // Nothing of the map is in the caches yet: it is all read from this folder.
    }
    void TearDown() override
    {
        ResetMapScreen();
        if (!previous.empty()) {
            EXPECT_EQ(chdir(previous.c_str()), 0);
        }
        MapTest::TearDown();
    }
};

SceneObjectRecord Marker(const std::string& name, float x)
{
    SceneObjectRecord o;
    o.name = name;
    o.model = "CheckPoint";
    SceneKeyRecord key;
    key.position[0] = x;
    o.keys.push_back(key);
    return o;
}

SceneObjectRecord Chart()
{
    SceneObjectRecord o;
    o.name = "MiniMap";
    o.tag = "Env";
    o.model = "MiniMap";
    o.texture = "MiniMap.dds";
    o.keys.push_back(SceneKeyRecord{});
    return o;
}

// A map that has lost its chart, its markers or a picture still opens, draws, answers
// clicks and closes.
void UseWhatThereIs()
{
    ProfileLevel = 20;
    SyncMapWithProfile();
    EnterMap(false);
    for (int i = 0; i < 60; ++i) {
        GfxBeginScene(Assets.device);
        UpdateMapScreen(0.05f);
        GfxEndScene(Assets.device);
    }
    EXPECT_TRUE(mapView.showing);
    for (int w = 0; w < WaypointCount; ++w) {
        MoveMapTo(w);
        const SceneObject* o = mapView.waypoints[w];
        if (o) {
            EXPECT_EQ(WaypointOfName(o->name), w);
        }
    }
    selectedLevelNumber = 17;
    AdvanceMap();
    EXPECT_EQ(mapView.selectedWaypoint, 15);
    EXPECT_EQ(unlockedWaypoint, 20);
}

TEST_F(MapInstallTest, WithoutItsChartTheMapStillOpensAndCloses)
{
    UseInstall(nullptr);
    EXPECT_FALSE(LoadMap());
    EXPECT_EQ(mapView.waypointCount, 0);
    UseWhatThereIs();
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    EXPECT_FALSE(MapClick(pickerTransform)) << "no button model was loaded";
    mapView.openRate = -0.5f;
    RunUntilClosed();
    EXPECT_FALSE(mapView.active);
}

TEST_F(MapInstallTest, AChartWithoutMarkersHasNoWaypointsToPickButItsButtonsWork)
{
    const std::vector<SceneObjectRecord> chart = {Chart()};
    UseInstall(&chart);
    ASSERT_TRUE(LoadMap());
    EXPECT_EQ(mapView.waypointCount, 0);
    UseWhatThereIs();
    Frame(0.05f);
    EXPECT_EQ(mapView.trailVertexCount, 0);
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    EXPECT_TRUE(MapClick(pickerTransform));
    EXPECT_EQ(selectedLevelNumber, WaypointLevels[15]);
}

TEST_F(MapInstallTest, MarkersNumberedTwiceOrBeyondTheTableAreKeptWithinIt)
{
    std::vector<SceneObjectRecord> chart = {Chart()};
    for (const char* name : {"CheckPoint_07", "CheckPoint_7x", "CheckPoint_51", "CheckPoint_99", "CheckPoint_123",
                             "CheckPoint_ab", "CheckPoint", "Marker"})
        chart.push_back(Marker(name, float(chart.size())));
    UseInstall(&chart);
    ASSERT_TRUE(LoadMap());
    EXPECT_EQ(mapView.waypointCount, 13);
    ASSERT_NE(mapView.waypoints[7], nullptr);
    EXPECT_STREQ(mapView.waypoints[7]->name, "CheckPoint_7x") << "the later one of a number";
    ASSERT_NE(mapView.waypoints[12], nullptr);
    EXPECT_STREQ(mapView.waypoints[12]->name, "CheckPoint_123");
    for (int w = 0; w < WaypointCount; ++w)
        if (w != 7 && w != 12) {
            EXPECT_EQ(mapView.waypoints[w], nullptr) << w;
        }
    UseWhatThereIs();

    // A hundred markers, numbered 0 to 99: the map keeps the first 51.
    ResetMapScreen();
    chart = {Chart()};
    for (int w = 0; w < 100; ++w) {
        char name[32];
        std::snprintf(name, sizeof name, "CheckPoint_%02d", w);
        chart.push_back(Marker(name, float(w)));
    }
    ASSERT_TRUE(WriteSceneFile("Levels/Mini.a", chart));
    ASSERT_TRUE(LoadMap());
    EXPECT_EQ(mapView.waypointCount, WaypointCount);
    UseWhatThereIs();
    unlockedWaypoint = 60;
    mapView.trailPosition = 50;
    mapView.trailProgress = 1;
    Frame(0.05f);
    EXPECT_EQ(mapView.trailVertexCount, 50 * 6);
}

TEST_F(MapInstallTest, WithoutItsPictureTheTutorialIsSkipped)
{
    UseInstall(nullptr, "ru_intro.dds");
    std::filesystem::create_symlink(std::filesystem::path(GAME_DIR) / "Levels" / "Mini.a", "Levels/Mini.a");
    ASSERT_TRUE(LoadMap());
    ProfileLevel = 0;
    SyncMapWithProfile();
    OpenMap();
    PointAtCameraPoint(ButtonCentre(MapStartPlacement));
    ASSERT_TRUE(MapClick(pickerTransform));
    EXPECT_FALSE(mapView.tutorialShown);
    EXPECT_LT(mapView.openRate, 0) << "the map closes at once";
    EXPECT_EQ(mapView.result, RestartLevel);
}

}  // namespace
