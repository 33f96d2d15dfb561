#include "game/ship.h"

// Level lifetime; see ClearHeldBalls.
int CurrentBall = 0;
int NextBall = 0;
int BombLoaded = 0;

void ClearHeldBalls()
{
    CurrentBall = NextBall = BombLoaded = 0;
}
