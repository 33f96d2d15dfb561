#include "game/matching.h"

int SkillBonus = 0;  // cleared when a level's statistics are shown
