#include <gtest/gtest.h>

#include "app/level_flow.h"
#include "game/bonuses.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "world/level_table.h"
#include "world/paths.h"
#include "world/text.h"

// A level start aims the progress at the level's goal from zero and takes its colours.
TEST(LevelStart, AimsTheProgressAtTheGoal)
{
    LevelRecord record{};
    record.numColors = 4;
    record.numNeeds = 80;
    progressState.levelCount = 30;
    progressState.levelPercent = 30;
    progressState.LevelComplete = true;
    ApplyLevelStart(record, 1);
    EXPECT_EQ(ColourCount, 4);
    EXPECT_EQ(progressState.levelGoal, 80);
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_EQ(progressState.levelPercent, 0.0f);
    EXPECT_FALSE(progressState.LevelComplete);
    ResetLevelState();
    progressState.levelGoal = 100;
}

// The colour count stays within the six colours of the tables, and the play field draws
// its trains' colours from the same count.
TEST(LevelStart, KeepsTheColourCountWithinTheColourTables)
{
    const int fieldColours = playField.colourCount;
    struct Case {
        int numColors, count;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {6, 6}, {7, 6}, {40, 6}};
    for (const Case& c : cases) {
        LevelRecord record{};
        record.numColors = c.numColors;
        record.numNeeds = 10;
        ApplyLevelStart(record, 1);
        EXPECT_EQ(ColourCount, c.count) << c.numColors;
        EXPECT_EQ(playField.colourCount, c.count) << c.numColors;
    }
    ResetLevelState();
    progressState.levelGoal = 100;
    playField.colourCount = fieldColours;
}

// Everything a level leaves behind is back to its between-levels value, and the values
// of the run and the profile are kept.
TEST(LevelState, ResetClearsTheLevelAndKeepsTheRunAndTheProfile)
{
    AimTimer = SlowTimer = StopTimer = StopSecond = BackTimer = 4;
    WhirlpoolShots = 2;
    CurrentBall = 13;
    NextBall = 3;
    BombLoaded = 1;
    SkillBonus = 750;
    Score = 1234;
    progressState.levelGoal = 50;
    progressState.levelCount = 20;
    progressState.levelPercent = 40;
    progressState.LevelComplete = true;
    progressState.rank = 2;
    ColourCount = 5;
    const float raw[] = {0, 0, 0, 10, 0, 0};
    PathFileCount = 0;
    ASSERT_NE(StorePathFile("Path1", raw, 2), nullptr);
    LevelPopups.slots[7] = new TextObject{};
    developerWinFlag = true;

    ResetLevelState();

    for (float timer : {AimTimer, SlowTimer, StopTimer, StopSecond, BackTimer}) EXPECT_EQ(timer, 0.0f);
    EXPECT_EQ(WhirlpoolShots, 0);
    EXPECT_EQ(CurrentBall, 0);
    EXPECT_EQ(NextBall, 0);
    EXPECT_EQ(BombLoaded, 0);
    EXPECT_EQ(SkillBonus, 0);
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_EQ(progressState.levelPercent, 0.0f);
    EXPECT_FALSE(progressState.LevelComplete);
    EXPECT_EQ(ColourCount, 0);
    EXPECT_EQ(PathFileCount, 0);
    for (const PathBuffer& path : PathBuffers) {
        EXPECT_EQ(path.count, 0);
        EXPECT_EQ(path.totalLength, 0.0f);
        EXPECT_EQ(path.crusher, nullptr);
    }
    for (TextObject* popup : LevelPopups.slots) EXPECT_EQ(popup, nullptr);
    EXPECT_FALSE(developerWinFlag);
    // Not of the level: the profile's score and rank, the goal the next start sets.
    EXPECT_EQ(Score, 1234);
    EXPECT_EQ(progressState.rank, 2);
    EXPECT_EQ(progressState.levelGoal, 50);
    Score = 0;
    progressState.rank = 0;
    progressState.levelGoal = 100;
}
