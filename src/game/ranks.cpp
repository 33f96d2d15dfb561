/*
 * Keeps two separate measures in one shared record: a rank looked up from the total score, and a
 * count that fills towards the level's goal. UpdateRank pulls the score and compares it with the
 * stored rank, while AddLevelProgress is pushed increments and latches LevelComplete when the goal
 * is met. Both write their results straight into panel texts, so the texts have to be set up
 * before either runs with output.
 */
#include "game/ranks.h"

#include <cstdio>
#include <initializer_list>

#include "audio/sound_bank.h"
#include "game/matching.h"
#include "platform/system.h"
#include "profile/settings.h"

// Thresholds must rise from entry to entry: the lookup keeps the last one reached, and the
// percentage divides by the gap between neighbours.
const RankEntry rankTable[RankCount] = {
    {"Rank: 0.Plankton", 0, ""},
    {"Rank:  1.Coral", 100000, "Nothing yet."},
    {"Rank:  2.Snail", 220000, "+10 sec. to Aim Bonus"},
    {"Rank: 3.Goldfish", 450000, "x1.5 to Bomb Range"},
    {"Rank:  4.Crab", 800000, "+1 shot to Whirlpool"},
    {"Rank: 5.Jellyfish", 1300000, "Abyss Armour"},
    {"Rank: 6.Crampfish", 2200000, "+20 sec. to Aim Bonus"},
    {"Rank: 7.Octopus", 2800000, "x2 to Bomb Range"},
    {"Rank:  8.Shark", 3400000, "+30 sec. to Aim Bonus"},
    {"Rank:  9.Whale", 4000000, "+2 shots to Whirlpool"},
};

TextObject levelPercentText;  // made with the HUD texts at start-up
ProgressState progressState = {0, 0, 100, 0, 0, 0, false, 0, {}, {}, {}};  // see ResetProgress

int RankOfScore(int32_t score)
{
    int rank = 0;
    // Starting at 1 leaves rank 0 as the fallback, even for a negative score.
    for (int r = 1; r < RankCount; r++)
        if (score >= rankTable[r].scoreNeeded) rank = r;
    return rank;
}

float RankPercentOfScore(int32_t score)
{
    int rank = RankOfScore(score);
    // The top rank has no following entry to measure against.
    if (rank == RankCount - 1) return 100.0f;
    double lower = rankTable[rank].scoreNeeded;
    double upper = rankTable[rank + 1].scoreNeeded;
    // For example, 160000 is rank 1, so (160000 - 100000) / (220000 - 100000) gives 50.
    return static_cast<float>((score - lower) / (upper - lower) * 100.0);
}

void InitRankTexts()
{
    const float tilt = 1.0471976f;  // the panel leans back by a third of pi
    ProgressState& p = progressState;
    InitText("Rank: None", &p.rankText, "", "main_font.gfd", 0xAAFFFFFFu, 0, 0, 0, tilt, 0.17f);
    SetText(&p.rankText, "Rank:  Plankton", false);
    InitText("", &p.bonusText, "", "main_font.gfd", 0xFFFFFFFFu, 0, 0, 0, tilt, 0.2f);
    SetText(&p.bonusText, "", true);
    InitText("New rank bonus:", &p.headingText, "", "main_font.gfd", 0xFFFFCCCCu, 0, 0, 0, tilt, 0.25f);
    SetText(&p.headingText, "New rank bonus:", true);
    p.levelGoal = 100;
    p.levelPercent = 0;
}

void ResetProgress()
{
    ProgressState& p = progressState;
    for (TextObject* text : {&p.rankText, &p.bonusText, &p.headingText, &levelPercentText}) {
        FreeText(text);
        *text = TextObject{};
    }
    p.levelPercent = p.rankPercent = 0;
    p.levelGoal = 100;
    p.levelCount = 0;
    p.levelDoneTime = p.promotionTime = 0;
    p.LevelComplete = false;
    p.rank = 0;
}

void UpdateRank(bool silent)
{
    ProgressState& p = progressState;
    int rank = RankOfScore(Score);
    // Leaves before the percentage and texts are touched; they stay as they were until the next
    // call that is not silent.
    if (silent) {
        p.rank = rank;
        return;
    }
    // Any difference counts, so a score that falls below its threshold is announced too.
    if (rank != p.rank) {
        p.rank = rank;
        PlaySound("Sound\\Game_Life.ogg", 1.0f);
        p.promotionTime = PlatformTicks();
        SetText(&p.bonusText, rankTable[rank].bonus, true);
    }
    p.rankPercent = RankPercentOfScore(Score);
    SetText(&p.rankText, rankTable[rank].name, false);
}

// Rewrites the panel's level-percent text from the count.
static void ShowLevelPercent()
{
    const ProgressState& p = progressState;
    // Widened before multiplying, since a count above about 21 million times 100 would overflow 32
    // bits.
    long long percent = p.levelGoal > 0 ? static_cast<long long>(p.levelCount) * 100 / p.levelGoal : 100;
    char text[32];
    snprintf(text, sizeof text, "%lld%%", percent);
    SetText(&levelPercentText, text, false);
}

void AddLevelProgress(int n)
{
    ProgressState& p = progressState;
    p.levelCount += n;
    // A goal of 0 or less is met at once; dividing by it would fault.
    if (p.levelGoal > 0) p.levelPercent += static_cast<float>(n) / p.levelGoal * 100.0f;
    // The count is capped, so a fish at 98 of 100 gives 103 and then 100. Later calls pass this
    // test again, and LevelComplete keeps the sound and the time stamp to the first.
    if (p.levelCount >= p.levelGoal) {
        p.levelPercent = 100.0f;
        p.levelCount = p.levelGoal;
        if (!p.LevelComplete) {
            PlaySound("Sound\\Game_Finish.ogg", 1.0f);
            p.levelDoneTime = PlatformTicks();
            p.LevelComplete = true;
        }
    }
    ShowLevelPercent();
}

void AddFishLevelProgress()
{
    AddLevelProgress(5);
}

void ResetLevelProgress()
{
    // The panel text is not rewritten here; callers that need it current must do so afterwards.
    progressState.levelPercent = 0;
    progressState.levelCount = 0;
    progressState.LevelComplete = false;
}

void StartLevelProgress(int32_t goal)
{
    progressState.levelGoal = goal;
    ResetLevelProgress();
    // Needs the new goal and the zeroed count. A goal of 0 or less shows 100% here, but
    // LevelComplete stays false until AddLevelProgress runs.
    ShowLevelPercent();
}
