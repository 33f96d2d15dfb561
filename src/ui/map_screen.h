// The map of waypoints between levels: the sea chart "Levels\Mini.a" with a waypoint per
// level, the trail as far as the player has come, the Start and Menu window and the
// tutorial pictures.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

constexpr int WaypointCount = 51;  // waypoints 0 .. 50; 0 has no level

// The level of each waypoint; 0: none.
extern const int32_t WaypointLevels[WaypointCount];
// The captions of the levels by waypoint ("1-1  \"The Old Boat\""); empty where none.
extern const char* const LevelNames[WaypointCount];

extern int unlockedWaypoint;     // the highest waypoint the player may select
extern int selectedLevelNumber;  // the level the map's Start chose; the level flow loads it

// Only the flags other modules read so far; the map fills in the rest.
struct MapView {
    bool active;      // updated at all
    bool showing;     // drawn, and owns the camera (open amount above 0.5)
    bool inGameMode;  // opened from the in-game menu
    int32_t selectedWaypoint;
};
extern MapView mapView;  // for the whole run

void ResetMapScreen();
bool LoadMapScreen();
// Every frame while active: the fade, trail, fish, and the drawing of the map.
void UpdateMapScreen(float dt);
void MoveMapTo(int waypoint);
// After a won level: unlocks and selects the waypoint after the level just won.
void AdvanceMap();
// Opens the map (open rate 0.5, active, gameState MapScreen) at the profile's waypoint.
void EnterMap(bool inGameMode);
// The unlocked waypoint and the trail from the current profile's Level (profile load,
// login, map entry).
void SyncMapWithProfile();
// The picker's world transform; true when the click was used.
bool MapClick(const Mat4& picker);
void MapHover(const Mat4& picker);
// The map's fish shy away from the ray through the pointer (each frame the map is active).
void ScareMapFish(Vec3 rayOrigin, Vec3 rayDirection);
void ReleaseMapBuffers();
void RecreateMapBuffers();
void FreeMapScreen();
