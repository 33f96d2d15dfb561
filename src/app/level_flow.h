// The level flow: starting, playing, losing and winning levels.
#pragma once

extern int WhirlpoolShots;     // whirlpool shots left; cleared at every level start and end
extern bool developerWinFlag;  // the level counts as won on the next frame of play
