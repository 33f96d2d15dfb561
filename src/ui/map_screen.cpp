#include "ui/map_screen.h"

const int32_t WaypointLevels[WaypointCount] = {
    0,  1,  2,  3,  4,  5,  11, 12, 13, 14, 15, 16, 17, 0,  0,  21, 22, 23, 24, 25, 26, 27, 28, 0,  31, 32,
    33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 0,  0,  0,  0,  0,  51, 0,  52, 0,  53, 54,
};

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

int unlockedWaypoint = 0;     // set from the profile, raised by winning levels
int selectedLevelNumber = 1;  // set by the map's Start and the menu commands
MapView mapView = {};         // for the whole run

// Stand-ins until the map lands.
void ResetMapScreen() {}
bool LoadMapScreen() { return false; }
void UpdateMapScreen(float) {}
void MoveMapTo(int) {}
void AdvanceMap() {}
void EnterMap(bool) {}
void SyncMapWithProfile() {}
bool MapClick(const Mat4&) { return false; }
void MapHover(const Mat4&) {}
void ReleaseMapBuffers() {}
void RecreateMapBuffers() {}
void FreeMapScreen() {}
void ScareMapFish(Vec3, Vec3) {}
