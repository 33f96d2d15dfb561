// The level flow: starting, playing, losing and winning levels.
#pragma once

struct LevelRecord;

extern bool developerWinFlag;  // the level counts as won on the next frame of play

// The start of play of a level: the level progress aims at the level's NumNeeds from
// zero, and random ball colours are drawn from its NumColors.
void ApplyLevelStart(const LevelRecord& record);
