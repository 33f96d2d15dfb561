#include "game/matching.h"

int Score = 0;       // loaded with the profile
int SkillBonus = 0;  // cleared when a level's statistics are shown
