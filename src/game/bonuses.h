// Bonuses thrown by combos and their running timers (seconds).
#pragma once

// Level lifetime: cleared by ResetBonusValues when a level starts or ends and when a life
// is lost.
extern float AimTimer;    // aiming beam
extern float SlowTimer;   // slow-down
extern float StopTimer;   // trains stopped
extern float StopSecond;  // the whole seconds of the stop counted down with a tick
extern float BackTimer;   // trains moving back
extern int WhirlpoolShots;  // whirlpool shots left; 3 at the start of the run

// Every timer and the whirlpool shots to 0.
void ResetBonusValues();
