// Insertion, matching and scoring.
#pragma once

// Score, the player's total, is kept with the profile that loads and saves it.
#include "profile/settings.h"

// Level lifetime: read by the level's statistics, then cleared by ResetLevelScoring.
extern int SkillBonus;  // combo points of the current level, counted into the statistics

// The level's skill bonus to 0.
void ResetLevelScoring();
