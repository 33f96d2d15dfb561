#include "app/level_flow.h"

#include "game/ranks.h"
#include "world/level_table.h"

bool developerWinFlag = false;  // cleared when the level's statistics are shown

void ApplyLevelStart(const LevelRecord& record)
{
    StartLevelProgress(record.numNeeds);
    ColourCount = record.numColors;
}
