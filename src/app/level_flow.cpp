#include "app/level_flow.h"

int WhirlpoolShots = 3;
bool developerWinFlag = false;  // cleared when the level's statistics are shown
