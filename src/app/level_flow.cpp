#include "app/level_flow.h"

#include "game/bonuses.h"
#include "game/matching.h"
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
    ColourCount = record.numColors;
    ApplyShipLevelStart(record);
}
