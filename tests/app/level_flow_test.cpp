#include <gtest/gtest.h>

#include "app/level_flow.h"
#include "game/ranks.h"
#include "world/level_table.h"

// A level start aims the progress at the level's goal from zero and takes its colours.
TEST(LevelStart, AimsTheProgressAtTheGoal)
{
    LevelRecord record{};
    record.numColors = 4;
    record.numNeeds = 80;
    progressState.levelCount = 30;
    progressState.levelPercent = 30;
    progressState.LevelComplete = true;
    ApplyLevelStart(record);
    EXPECT_EQ(ColourCount, 4);
    EXPECT_EQ(progressState.levelGoal, 80);
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_EQ(progressState.levelPercent, 0.0f);
    EXPECT_FALSE(progressState.LevelComplete);
}
