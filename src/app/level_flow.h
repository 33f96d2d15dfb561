// The level flow: starting, playing, losing and winning levels.
#pragma once

struct LevelRecord;

extern bool developerWinFlag;  // the level counts as won on the next frame of play

// Everything of the level's lifetime back to its between-levels value: the bonus timers
// and whirlpool shots, the held balls, the skill bonus, the level progress, the colour
// count, the path buffers, the level's pop-ups and the developer's win. Called when a
// level starts (before its level start) and once a level has been left, after its
// statistics have been read.
void ResetLevelState();

// The start of play of a level: the level progress aims at the level's NumNeeds from
// zero, and random ball colours are drawn from its NumColors, kept within 1 .. 6 (the
// play field takes the same count).
void ApplyLevelStart(const LevelRecord& record);
