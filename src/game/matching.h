// Insertion of hit shots, the match test that explodes runs of three or more, chains,
// combos and points, and the explosion animations.
#pragma once

#include <cstdint>

#include "platform/math3d.h"
// Score, the player's total, is kept with the profile that loads and saves it.
#include "profile/settings.h"

struct Ball;
struct Pusher;

// Level lifetime: read by the level's statistics, then cleared by ResetLevelScoring.
extern int SkillBonus;  // combo points of the current level, counted into the statistics
// The current combo. Ended only by its timer: a level start does not reset it.
extern int ComboCount;    // explosions in the current combo
extern float ComboTimer;  // seconds left for the next explosion to extend the combo

// The level's skill bonus to 0.
void ResetLevelScoring();

constexpr int32_t ExplosionNormal = 500;
constexpr int32_t ExplosionWhirlpool = 20;

// A shot hit ball `hit` of `train`: unlinks it from the shot list and places it in the
// train, where it slides in over 0.1 s.
void InsertShot(Ball* shot, Ball* hit, Pusher* train);
// Step 7 of the train update: match-tests the landed balls, explodes runs of three or
// more and removes the exploded balls.
void MatchAndExplode(Pusher* train);
// An explosion animation with its two particle bursts. style: ExplosionNormal or
// ExplosionWhirlpool.
void StartExplosion(Vec3 at, int32_t colour, int32_t style);
// The first step of every play-field update: ends the combo when its time is up and
// pays its skill bonus.
void UpdateComboTimer(float dt);
// Advances every explosion animation by dt and deletes the finished ones (drawing calls
// it; a missing explosion model ends an animation at once).
void AdvanceExplosions(float dt);
