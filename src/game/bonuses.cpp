#include "game/bonuses.h"

// All cleared when a life is lost or a level is won.
float AimTimer = 0;
float SlowTimer = 0;
float StopTimer = 0;
float StopSecond = 0;
float BackTimer = 0;
int WhirlpoolShots = 3;
