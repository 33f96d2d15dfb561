// The plan of every level the game ships: its number, the scene file it loads and the
// tuning written into "Data\levels.xml". The scene generator reads the same table so that
// every scene the level table names gets built.
#pragma once

struct FishPlan {
    const char* model;
    const char* texture;
    int count;
    int scale1, scale2; // percent
    int inBubble;       // 1: the fish that bubbles catch during play
    int bounds[6];      // min x, y, z, max x, y, z of the swimming box (free fish only)
};

enum { MaxPlannedFish = 4 }; // fish groups of one plan; the chapter tables never name more

struct LevelPlan {
    int number;            // 10 x (chapter - 1) + level in chapter; 81 is the menu scene
    char sceneFile[32];    // relative to the Levels folder
    int numColors, ballsInTrain, needs, power, acc, trainSpawnPercent, bonusSpawnMs;
    int throwSpeed, env;
    int fishCount;
    FishPlan fish[MaxPlannedFish];
};

enum { MaxLevelPlans = 64 }; // the game has 41 levels; further plans are not made

// Fills plans with every level of the game in file order (the chapters in order, then the
// menu scene) and returns their count. The same call always gives the same plans.
int MakeLevelPlans(LevelPlan* plans, int capacity);
