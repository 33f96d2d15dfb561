#include "game/bonuses.h"

Bonus* firstBonus = nullptr;  // emptied at level changes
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

// Stand-ins until the bonuses land.
Bonus* DropBonus(int, Ball*) { return nullptr; }
void LaunchBonus(Bonus*) {}
void UpdateBonuses(float) {}
void DrawBonuses() {}
void DrawBonus(const Bonus*) {}
void ApplyTimerBonus(int) {}
void CountDownBonusTimers(float) {}
void AdvanceBomb(Ball*, float) {}
void ExplodeBomb(Ball*) {}
void WhirlpoolStrike() {}
void ClearBonuses() {}
