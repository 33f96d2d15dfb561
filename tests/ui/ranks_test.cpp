/*
 * Checks how a score maps to a rank and a percent within it, and how the level bar held in the
 * global progressState fills, stops at its goal and resets.
 */
#include <gtest/gtest.h>

#include "ui/ranks.h"

TEST(RankOfScore, ThresholdsAndPercent)
{
    // The percent restarts at 0 on each threshold: rank 1 runs from 100000 to 220000, so 160000
    // gives 60000 / 120000 = 50. At 4000000 and beyond it stays at 100.
    struct Case {
        int score;
        int rank;
        float percent;
    } cases[] = {
        {0, 0, 0.0f},          {99999, 0, 99.999f},     {100000, 1, 0.0f},
        {160000, 1, 50.0f},    {219999, 1, 99.99917f},  {220000, 2, 0.0f},
        {450000, 3, 0.0f},     {799999, 3, 99.99971f},  {1300000, 5, 0.0f},
        {2500000, 6, 50.0f},   {3399999, 7, 99.99983f}, {3999999, 8, 99.99983f},
        {4000000, 9, 100.0f},  {9000000, 9, 100.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RankOfScore(c.score), c.rank) << c.score;
        EXPECT_NEAR(RankPercentOfScore(c.score), c.percent, 0.0005f) << c.score;
    }
}

TEST(LevelProgress, FillsToTheGoalAndCompletesOnce)
{
    StartLevelProgress(40);
    AddLevelProgress(10);
    EXPECT_EQ(progressState.levelCount, 10);
    EXPECT_FLOAT_EQ(progressState.levelPercent, 25.0f);
    EXPECT_FALSE(progressState.LevelComplete);
    // A fish is worth 5 points: 10 becomes 15.
    AddFishLevelProgress();
    EXPECT_EQ(progressState.levelCount, 15);
    // 15 + 30 would pass the goal, so the count is held at 40.
    AddLevelProgress(30);
    EXPECT_EQ(progressState.levelCount, 40);
    EXPECT_EQ(progressState.levelPercent, 100.0f);
    EXPECT_TRUE(progressState.LevelComplete);
    AddLevelProgress(7);
    EXPECT_EQ(progressState.levelCount, 40);
    EXPECT_EQ(progressState.levelPercent, 100.0f);

    // A reset clears the progress but keeps the goal.
    ResetLevelProgress();
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_EQ(progressState.levelPercent, 0.0f);
    EXPECT_FALSE(progressState.LevelComplete);
    EXPECT_EQ(progressState.levelGoal, 40);
}

TEST(LevelProgress, AGoalOfZeroIsMetWithoutDividing)
{
    // Dividing 0 by 0 would give NaN, which never equals 100.
    StartLevelProgress(0);
    AddLevelProgress(0);
    EXPECT_TRUE(progressState.LevelComplete);
    EXPECT_EQ(progressState.levelPercent, 100.0f);
}
