#include "game/ship.h"

// Reset when a level is left.
int CurrentBall = 0;
int NextBall = 0;
int BombLoaded = 0;
