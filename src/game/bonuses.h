// Bonuses thrown by combos and their running timers (seconds).
#pragma once

extern float AimTimer;    // aiming beam
extern float SlowTimer;   // slow-down
extern float StopTimer;   // trains stopped
extern float StopSecond;  // the whole seconds of the stop counted down with a tick
extern float BackTimer;   // trains moving back
extern int WhirlpoolShots;  // whirlpool shots left; cleared at every level start and end
