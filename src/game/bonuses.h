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
constexpr int BonusKindCount = 7;

struct Bonus {
    float spin;             // radians about y
    float tumble;           // radians about x
    float spinSpeed;        // half turns per second
    GfxTexture* texture;
    Vec3 velocity;          // units per second
    Vec3 position;
    int32_t trailEmitter;   // -1 none
    int32_t kind;
    Mat4 matrix;
    const char* caption;
    uint8_t attached;       // sits on its ball (only at the moment of the drop)
    Ball* ball;             // the ball it sits on while attached, else null
    uint8_t sinking;        // missed: sinks and is removed below -5
    Bonus* next;
};

// Bonuses in creation order, from a pool of 64; a drop with the pool empty is lost.
constexpr int MaxBonuses = 64;
extern Bonus* firstBonus;

constexpr float BonusGravity = 100;       // units per second squared
constexpr float BonusCatchDistance = 50;  // from the ship's position
// Where a launched bonus comes down, two seconds after its launch: in front of the ship.
constexpr float BonusLandingY = 18, BonusLandingZ = -190;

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

// The texture, caption and catch sound of a kind; null outside 0 .. 6.
const char* BonusTextureName(int kind);
const char* BonusCaption(int kind);
const char* BonusCatchSound(int kind);

// kind -1: a random kind by the trains' progress. The bonus sits on the ball until the
// caller launches it, which it does at once. Null when the pool is empty or no ball.
Bonus* DropBonus(int kind, Ball* ball);
// Releases the bonus from its ball: it comes down in front of the ship 2 s later.
void LaunchBonus(Bonus* bonus);
// One bonus's flight, spin, tumble and sinking; dt 0 only builds its matrix.
void UpdateBonus(Bonus* bonus, float dt);
// Moves every bonus; a bonus within 50 of the ship is caught and takes effect, one that
// comes down elsewhere sinks and is gone below -5.
void UpdateBonuses(float dt);
// The capsules with their kinds' pictures and a gloss, the whirlpool ones last. Leaves
// the frame's opaque defaults.
void DrawBonuses();
// One bonus as the shadow pass draws it: the model only, no texture or state changes.
void DrawBonus(const Bonus* bonus);
// The shadow pass's share: every bonus higher than 4.
void DrawBonusShadows();
// What a caught bonus does (the caught sound, points and caption aside): the timers of
// Aim, Stop, Move back and Slow through ApplyTimerBonus, the bomb or joker into the ship,
// whirlpool shots by rank.
void ApplyBonusEffect(int kind);
void ApplyTimerBonus(int kind);
// The start of every play-field update: Slow, Back and Stop count down, Stop ticking.
void CountDownBonusTimers(float dt);
// A bomb ball in a train: its countdown and the 3-2-1 pop-ups (the train update).
void AdvanceBomb(Ball* bomb, float dt);
// Blows up every ball near the bomb, the bomb included. The caller's train lists change:
// it must not hold node pointers across the call.
void ExplodeBomb(Ball* bomb);
// A whirlpool strike at AimPoint: every ball within 50 of it (across x and z) goes. The
// fire button calls it while strikes remain and counts the strike itself. The train
// lists change as with the bomb.
void WhirlpoolStrike();
// Removes every bonus (level changes).
void ClearBonuses();
// Bonuses of the pool in use (for tests).
int BonusesInUse();
