#include "game/matching.h"

int SkillBonus = 0;  // level lifetime; see ResetLevelScoring

void ResetLevelScoring()
{
    SkillBonus = 0;
}
