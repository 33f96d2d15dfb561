#include "app/level_flow.h"

#include "game/bonuses.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "world/level_table.h"
#include "world/paths.h"
#include "world/text.h"

bool developerWinFlag = false;  // level lifetime; see ResetLevelState

void ResetLevelState()
{
    ResetBonusValues();
    ClearHeldBalls();
    ResetShipLevelValues();
    ResetLevelScoring();
    ResetLevelProgress();
    ResetColourCount();
    ResetPaths();
    ClearPopupTexts(&LevelPopups);
    developerWinFlag = false;
}

void ApplyLevelStart(const LevelRecord& record)
{
    StartLevelProgress(record.numNeeds);
    // The colour tables hold six colours, and a level needs one at least.
    ColourCount = record.numColors < 1 ? 1 : record.numColors > MaxBallColours ? MaxBallColours : record.numColors;
    playField.colourCount = ColourCount;
    ApplyShipLevelStart(record);
}
