// Insertion, matching and scoring.
#pragma once

// Score, the player's total, is kept with the profile that loads and saves it.
#include "profile/settings.h"

extern int SkillBonus;  // combo points of the current level, counted into the statistics
