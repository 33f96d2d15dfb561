// The two counters of the player's progress: the level progress towards the level's
// goal, which ends a level once it is full, and the rank that follows from the total
// score, with the texts that announce a promotion.
#pragma once

#include <cstdint>

#include "world/text.h"

struct RankEntry {
    const char* name;      // shown by the panel, spaces as they stand
    int32_t scoreNeeded;   // total score that reaches this rank
    const char* bonus;     // what the rank brings, shown after a promotion
};

enum { RankCount = 10 };
extern const RankEntry rankTable[RankCount];

// The number of rank thresholds the score reaches: 0 .. 9.
int RankOfScore(int32_t score);
// How far the score has come from its rank's threshold towards the next one, 0..100;
// 100 at the top rank.
float RankPercentOfScore(int32_t score);

struct ProgressState {
    float levelPercent;       // 0..100
    float rankPercent;        // 0..100
    int32_t levelGoal;        // count that fills the level bar
    int32_t levelCount;       // progress so far, at most the goal
    uint32_t levelDoneTime;   // ms tick when the level bar filled; 0 when not blinking
    uint32_t promotionTime;   // ms tick of the last promotion; 0 when not blinking
    bool LevelComplete;       // the goal was met (the finish sound has played)
    int32_t rank;             // recomputed from the score, never saved
    TextObject rankText;      // the rank's name
    TextObject bonusText;     // what the newest rank brings
    TextObject headingText;   // "New rank bonus:"
};

// For the whole run. Its level part (level percent, count, LevelComplete) is of the
// level's lifetime (ResetLevelProgress), the rank of the profile's (recomputed by
// UpdateRank when a profile loads); ResetProgress empties the whole record.
extern ProgressState progressState;
// The panel's level-percent text, rewritten by AddLevelProgress; made with the HUD texts.
extern TextObject levelPercentText;

// Sets up the three rank texts; the level bar aims at 100 from zero.
void InitRankTexts();
// Back to the start of the run: the four texts released, rank 0 and both bars empty,
// the level bar aiming at 100.
void ResetProgress();
// Follows the rank to the score. Silent: only stores it. Otherwise a new rank plays the
// promotion sound, starts the panel's blinking and shows the rank's bonus; the rank
// percent and the rank's name are brought up to date.
void UpdateRank(bool silent);

// Adds n to the level progress; the first time the goal is met the finish sound plays and
// LevelComplete is set. Rewrites the level-percent text of the panel; n = 0 only
// refreshes it.
void AddLevelProgress(int n);
// A fish freed by a match counts a fixed 5.
void AddFishLevelProgress();
// Empties the level bar and clears LevelComplete; the goal stays.
void ResetLevelProgress();
// A new level: the bar aims at goal from zero and its text is rewritten.
void StartLevelProgress(int32_t goal);
