// The map of waypoints between levels: the sea chart "Levels\Mini.a" with a waypoint per
// level, the trail as far as the player has come, fish over it, the Start and Menu window
// and the tutorial pictures. It fades in over the game's scene, takes the camera, and
// fades out again into the state the player's choice leads to.
#pragma once

#include <cstdint>

#include "game/fish.h"
#include "platform/math3d.h"
#include "world/light_rays.h"
#include "world/particles.h"
#include "world/scene_file.h"
#include "world/text.h"

struct GfxTexture;
struct GfxVertexBuffer;
struct Model;

constexpr int WaypointCount = 51;  // waypoints 0 .. 50; 0 is the harbour, without a level

// The level of each waypoint; 0: none.
extern const int32_t WaypointLevels[WaypointCount];
// The captions of the levels by waypoint ("1-1  \"The Old Boat\""); empty where none.
extern const char* const LevelNames[WaypointCount];
// The picture shown before the level of a waypoint the first time it is started; empty
// where none.
extern const char TutorialPictures[WaypointCount][16];

extern int unlockedWaypoint;     // the highest waypoint the player may select
extern int selectedLevelNumber;  // the level the map's Start chose; the level flow loads it

// The level shown behind the map (its number, 0 when none), which Start may go back to.
// Set at start-up by the level flow, which holds the level; null counts as none.
using LoadedLevelQuery = int (*)();
extern LoadedLevelQuery LoadedLevelNumber;

constexpr int MapFishLists = 6;
// Fish list i swims and shows once the unlocked waypoint is above this (list 0 always).
inline constexpr int MapFishListFrom[MapFishLists] = {-1, 5, 12, 22, 31, 39};
constexpr int MapTrailSegments = 101;                  // more than the route needs
constexpr int MapTrailVertices = 6 * MapTrailSegments;  // two triangles a segment

enum MapModelIndex { MapSelEffectModel, MapButtonModel, MapWindowModel, TutorModel, TutorWinModel, MapModelCount };
enum MapTextIndex { MapTitleText, MapStartText, MapMenuText, MapHintText, MapHint2Text, MapOkText, MapTextCount };
enum MapButtonIndex { MapStartButton, MapMenuButton, MapOkButton };

// Placements relative to the camera: the window bottom left, the tutorial in the middle.
inline constexpr Mat4 MapWindowPlacement{{{0.3f, 0, 0, 0}, {0, 0.3f, 0, 0}, {0, 0, 0.3f, 0}, {-40, -28, 100, 1}}};
inline constexpr Mat4 MapStartPlacement{{{0.3f, 0, 0, 0}, {0, 0.3f, 0, 0}, {0, 0, 0.3f, 0}, {-39, -29, 99, 1}}};
inline constexpr Mat4 MapMenuPlacement{{{0.3f, 0, 0, 0}, {0, 0.3f, 0, 0}, {0, 0, 0.3f, 0}, {-39, -34, 99, 1}}};
inline constexpr Mat4 MapTutorialPlacement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 10, 270, 1}}};
inline constexpr Vec3 MapOkOffset{-6, -45, -30};        // the OK button from the tutorial
inline constexpr Vec3 MapOkTextOffset{-6, -3, -3};      // its caption from the button
// The left ends of "[Map]", "Start", "Menu" and the two hint lines.
inline constexpr Vec3 MapTextAt[5] = {{-44, -25, 99}, {-42.8f, -31, 99}, {-43.5f, -36, 99}, {-70, 115, 300}, {-30, 107, 300}};
// The chart: three times its own size, raised by 10.
inline constexpr Mat4 MapSceneMatrix{{{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 10, 0, 1}}};
// The map's camera.
inline constexpr Vec3 MapEye{-69.6f, 377, -510.3f};
inline constexpr Vec3 MapLookAt{9.5f, -25.5f, 81.4f};

struct MapView {
    EmitterList emitters;              // the bubbles and the arrival sparkles
    RaySet rays;                       // 15 light rays over the chart
    Scene miniScene = {};              // the objects of Levels\Mini.a
    SceneObject* waypoints[WaypointCount] = {};  // the "CheckPoint" objects by number; null where none
    int32_t result = 0;                // GameState entered when the map has faded out
    int32_t waypointCount = 0;         // highest waypoint found + 1
    float trailPosition = 0;           // in waypoints: the trail is drawn up to here
    float trailTarget = 0, trailStart = 0;
    float trailProgress = 0;           // 0 .. 1 of the way from start to target
    bool pickingEnabled = true;        // waypoints answer clicks
    GfxVertexBuffer* trailBuffer = nullptr;  // dynamic: lost with the device
    GfxTexture* trailTexture = nullptr;      // "Tracer.dds"
    int32_t trailVertexCount = 0;
    float openAmount = 0;              // 0 invisible .. 1 fully open
    float openRate = 0.5f;             // +0.5 opening, -0.5 closing
    bool showing = false;              // drawn, and owns the camera (open amount above 0.5)
    bool active = false;               // updated at all
    Mat4 mapMatrix = MapSceneMatrix;
    int32_t selectedWaypoint = 1;      // at most 50
    int32_t causticFrame = 0;          // 0 .. 31
    uint32_t lastCausticStep = 0;      // ms tick
    bool trailAnimating = false;
    Model* models[MapModelCount] = {};
    GfxTexture* tutorialPicture = nullptr;
    Mat4 tutorialPlacement = MapTutorialPlacement;
    float tutorialSlide = 300;         // the window slides in while above 0
    bool tutorialShown = false;
    GfxTexture* windowTexture = nullptr;      // "gui_1024.dds"
    GfxTexture* rippleTexture = nullptr;      // "RippleM.dds"
    GfxTexture* sparkleTexture = nullptr;     // "particleflare.dds"
    Model* fadeModel = nullptr;               // "LogoKv": a surface over the whole view
    TextObject texts[MapTextCount];
    uint32_t buttonColours[3] = {0xFF074155, 0xFF074155, 0xFF074155};  // Start, Menu, OK at rest
    float buttonScale[2] = {1, 1};            // Start and Menu
    float buttonTargetScale[2] = {1, 1};
    FishList fish[MapFishLists] = {};
    bool inGameMode = false;                  // opened from a level (its menu or its statistics)
};
extern MapView mapView;  // for the whole run

// The waypoint a "CheckPoint" object's name gives: the digits from its twelfth character
// (two at most, "CheckPoint_07" and "CheckPoint_7x" are both 7); -1 when there is no
// digit there or the number is above 50.
int WaypointOfName(const char* name);

// Frees everything the map holds and gives back the start of the run: closed, waypoint 1
// selected, nothing unlocked.
void ResetMapScreen();
// Reads the chart and makes the trail, rays, fish, models, texts and bubbles. False when
// Levels\Mini.a cannot be read or the trail buffer cannot be made (what follows it is
// then not made); the map still opens and closes with what it has.
bool LoadMapScreen();
// Every frame while active: the fade, trail, fish, and the drawing of the map.
void UpdateMapScreen(float dt);
// Selects a waypoint up to the unlocked one that has a level, and sends the trail there.
void MoveMapTo(int waypoint);
// After a won level: unlocks and selects the waypoint after the level just won, and keeps
// it as the profile's Level (which never goes down).
void AdvanceMap();
// Opens the map (open rate 0.5, active, gameState MapScreen); inGameMode when a level is
// behind it.
void EnterMap(bool inGameMode);
// The unlocked waypoint, the selection and the trail from the current profile's Level
// (profile load and login).
void SyncMapWithProfile();
// The picker's world transform; true when the click was used.
bool MapClick(const Mat4& picker);
void MapHover(const Mat4& picker);
// The map's fish shy away from the ray through the pointer (each frame the map is active).
void ScareMapFish(Vec3 rayOrigin, Vec3 rayDirection);
// The trail and ray buffers are dynamic: released before a device reset, made again after.
void ReleaseMapBuffers();
void RecreateMapBuffers();
// Releases everything the map made (models and textures stay in their caches).
void FreeMapScreen();
