// Drawing the play field: balls in their colour sets with decals, the special balls,
// shots, pushers, fish bubbles, explosions and the flat ball shadows; and the particle
// presets of gameplay.
#pragma once

#include <cstdint>

#include "platform/gfx.h"
#include "platform/math3d.h"

struct Ball;
struct Pusher;
struct GfxTexture;

// The colour set of a level: min(level / 10, 5).
int ColourSetOfLevel(int levelNumber);
extern int CurrentColourSet;  // level lifetime: set by the level start; read as 0 .. 5

// The material of a ball colour (0..5 in the current set; 13 bomb, 666 joker whose
// ambient cycles through the spectrum once a second, 777 neutral), lit by the scene
// brightness but never below 0.53. Colours the table does not know get the neutral one.
GfxMaterial BallMaterial(int colour, float alpha);
// The colour's texture: its decal in the current set, the bomb's or the joker's map;
// null for the neutral material.
const char* BallTextureOf(int colour);
// Sets the device material and binds the colour's texture on the given stage. Also used
// by the ship and the explosions.
void SetBallMaterial(int colour, float alpha, int stage);
// The particle texture of an explosion of this colour ("Particle.dds" outside 0 .. 5).
const char* ParticleTextureOf(int colour);

// Once per frame after UpdatePlayField: refreshes the balls' positions, runs the end
// check and draws the trains, explosions, special balls, shots, pushers and fish bubbles.
// Leaves the frame's default draw states and the neutral material.
void DrawPlayField(float dt);
// One ball, pusher or bomb at its worldPos; a ball outside 0 .. 1.1 is marked hidden.
void DrawBall(Ball* ball, float dt);
// Where a pusher is drawn: its x axis along the path towards lookAhead, y up. Past the
// path's end, or with no distance to its look-ahead, along the path's last segment.
Mat4 PusherWorldMatrix(const Pusher* pusher);

constexpr int MaxBallShadows = 200;  // quads per frame; further balls cast none
// For the shadow pass: shots, then flat quads under the balls, turned to the shadow
// camera whose view matrix is given, shaded by the pass's texture factor. Leaves the
// states as it found them.
void DrawBallShadows(const Mat4& shadowView);
// The shadow vertex buffer (dynamic) and the explosion models; again after a device
// reset. False when the device, the buffer or a model is missing.
bool LoadPlayFieldResources();
// Releases the shadow vertex buffer before a device reset.
void ReleasePlayFieldResources();

// The particle effects of gameplay, each a fixed preset of the main emitter list.
enum GameplayEffect : int32_t {
    EffectThrusterLeft,
    EffectThrusterRight,
    EffectShipTail,
    EffectWhirlpoolSand,    // created inactive
    EffectPusherFlames,     // created inactive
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
