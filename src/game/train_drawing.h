// Drawing the play field: balls in their colour sets with decals, the special balls,
// shots, pushers, fish bubbles, explosions and the flat ball shadows; and the particle
// presets of gameplay.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Ball;
struct GfxTexture;

// The colour set of a level: min(level / 10, 5).
int ColourSetOfLevel(int levelNumber);
extern int CurrentColourSet;  // set by the level start

// The device material and texture of a ball colour (0..5 in the current set; 13, 666,
// 777 special), lit by the scene brightness (never below 0.53).
void SetBallMaterial(int colour, float alpha, int stage);
const char* ParticleTextureOf(int colour);

void DrawPlayField(float dt);
void DrawBall(Ball* ball, float dt);
// For the shadow pass: shots, then at most 200 flat quads under the balls, turned to
// the shadow camera whose view matrix is given.
void DrawBallShadows(const Mat4& shadowView);
// The shadow vertex buffer (dynamic) and the explosion models; again after a device reset.
bool LoadPlayFieldResources();
void ReleasePlayFieldResources();

// The particle effects of gameplay, each a fixed preset of the main emitter list.
enum GameplayEffect : int32_t {
    EffectThrusterLeft,
    EffectThrusterRight,
    EffectShipTail,
    EffectWhirlpoolSand,
    EffectPusherFlames,
    EffectShotTrail,
    EffectInsertionPuff,
    EffectExplosionSparks,
    EffectExplosionColour,  // texture: the colour's particle texture
    EffectBonusTrail,
    EffectMissedBonus,
    EffectRescuedFish,
};
// Adds the preset's emitter at the point; texture null: the preset's own. Returns its
// id, -1 when none could be made.
int AddGameplayEmitter(GameplayEffect effect, Vec3 at, GfxTexture* texture);
