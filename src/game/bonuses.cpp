#include "game/bonuses.h"

// Level lifetime; see ResetBonusValues.
float AimTimer = 0;
float SlowTimer = 0;
float StopTimer = 0;
float StopSecond = 0;
float BackTimer = 0;
int WhirlpoolShots = 3;

void ResetBonusValues()
{
    AimTimer = SlowTimer = StopTimer = StopSecond = BackTimer = 0;
    WhirlpoolShots = 0;
}
