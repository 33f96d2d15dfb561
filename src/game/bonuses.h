// Bonuses thrown by combos and rescued fish: capsules that fly to the ship, their effect
// timers, the bomb and the whirlpool.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Ball;
struct GfxTexture;

enum BonusKind : int32_t {
    BonusAim = 0,
    BonusStop = 1,
    BonusBomb = 2,
    BonusJoker = 3,
    BonusBack = 4,
    BonusSlow = 5,
    BonusWhirlpool = 6,
};

struct Bonus {
    float spin;             // radians about y
    float tumble;           // radians about x
    float spinSpeed;
    GfxTexture* texture;
    Vec3 velocity;
    Vec3 position;
    int32_t trailEmitter;
    int32_t kind;
    Mat4 matrix;
    const char* caption;
    uint8_t attached;       // sits on its ball (only at the moment of the drop)
    Ball* ball;
    uint8_t sinking;        // missed: sinks and is removed below -5
    Bonus* next;
};

// Bonuses in creation order, from a pool of 64; a drop with the pool empty is lost.
constexpr int MaxBonuses = 64;
extern Bonus* firstBonus;

// Level lifetime: cleared by ResetBonusValues when a level starts or ends and when a life
// is lost. Timers in seconds, active above 0.01 (the aim beam above 0).
extern float AimTimer;    // aiming beam
extern float SlowTimer;   // slow-down
extern float StopTimer;   // trains stopped
extern float StopSecond;  // the whole seconds of the stop counted down with a tick
extern float BackTimer;   // trains moving back
extern int WhirlpoolShots;  // whirlpool shots left; 3 at the start of the run

// Every timer and the whirlpool shots to 0.
void ResetBonusValues();

// kind -1: a random kind by the trains' progress. Null when the pool is empty.
Bonus* DropBonus(int kind, Ball* ball);
void LaunchBonus(Bonus* bonus);
void UpdateBonuses(float dt);
void DrawBonuses();
// One bonus, as the shadow pass draws those higher than 4.
void DrawBonus(const Bonus* bonus);
void ApplyTimerBonus(int kind);
// The start of every play-field update: Slow, Back and Stop count down, Stop ticking.
void CountDownBonusTimers(float dt);
// A bomb ball in a train: its countdown and the 3-2-1 pop-ups (the train update).
void AdvanceBomb(Ball* bomb, float dt);
// Blows up every ball near the bomb, the bomb included. The caller's train lists change:
// it must not hold node pointers across the call.
void ExplodeBomb(Ball* bomb);
// A whirlpool strike at AimPoint (the fire button while strikes remain).
void WhirlpoolStrike();
// Removes every bonus (level changes).
void ClearBonuses();
