// Insertion, matching and scoring.
#pragma once

extern int Score;       // the player's total points, carried from level to level; kept in the profile
extern int SkillBonus;  // combo points of the current level, counted into the statistics
