// The level table "Data\\levels.xml": for every level number the scene file to load and
// the tuning numbers of that level. The file is parsed once and kept; each level load
// looks its number up and fills the one level record.
#pragma once

#include <cstdint>

// One group of fish of a level.
struct FishGroup {
    char modelName[64];
    char textureName[64];
    float scale1;
    float scale2;
    float bounds[6];  // the box free-swimming fish stay in (world units); unused in bubbles
    int32_t count;    // fish created when the level loads
    int32_t inBubble; // 1: the group supplies the fish that ride in bubbles
};

enum { MaxFishGroups = 10 };  // a LEVEL with more FISH elements is rejected

struct LevelRecord {
    char fileName[260];  // scene file, relative to the Levels folder
    int32_t numColors;
    int32_t numBallsInTrain;
    int32_t numNeeds;    // progress goal; also the par time in seconds
    int32_t power;
    int32_t acc;
    int32_t trainSpawnPercent;
    int32_t bonusSpawnMs;
    int32_t throwSpeed;
    int32_t env;
    int32_t fishGroupCount;  // 0 .. MaxFishGroups
    FishGroup fishGroups[MaxFishGroups];
};

extern LevelRecord levelRecord;  // overwritten by every lookup; read while the level runs
extern int ColourCount;          // ball colours in play (0 .. ColourCount-1); set by the level start
// ColourCount is of the level's lifetime: 0 between levels.
void ResetColourCount();

// Parses "Data\\levels.xml" into the held document, replacing any earlier one. False (and
// no document held) when the file is missing or is not well-formed XML.
bool LoadLevelTable();
// Drops the held document; later lookups fail.
void FreeLevelTable();

// Fills the record from the LEVEL element whose text is the number n. Attributes missing
// from an element keep the values of the LEVEL elements before it (and of earlier
// lookups). False when n is 0, no table is held or no element matches, and also when
// the matching level is unusable: no Filename or one longer than 259 characters, a FISH
// without Model or Texture (or one longer than 63 characters), a free-swimming FISH
// without six Bounds numbers, or more than MaxFishGroups FISH elements.
bool FindLevel(int n, LevelRecord* record);
