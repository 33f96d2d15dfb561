// The two machines at the path ends. Each path buffer links to one of them by the name
// of its path file; gameplay sets the linked crusher's danger target.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Model;
struct GfxTexture;
class qcSound;

struct Crusher {
    Mat4 world{};                   // copied from its scene object each frame it is drawn
    Model* body = nullptr;
    Model* doors = nullptr;         // its frames open the doors
    Model* radar = nullptr;
    Model* flame = nullptr;
    GfxTexture* flameTexture = nullptr;
    float radarAngle = 0;           // radians
    float danger = 0;               // 0 .. 1, follows the target
    float dangerTarget = 0;         // 0 .. 1, set by gameplay
    int32_t sparksEmitter = -1;     // id in the main emitter list; -1 when there is none
    qcSound* noise = nullptr;       // not owned; only the first crusher has one
};

// Crushers[0] belongs to "Path1", Crushers[1] to "Path2". They live for the whole run.
extern Crusher Crushers[2];
// Both back to the start of the run: no models, no sparks, no noise, danger and radar 0.
void ResetCrushers();

// The doors' frame for a danger: 45 frames from shut (0) to wide open (1).
int CrusherDoorsFrame(float danger);

// Loads the four models and the flame texture and makes the sparks emitter in the main
// emitter list, on the asset store's device; noise may be null (only the first crusher
// has one). False when a model is missing: the crusher is then never drawn, and has no
// sparks and no noise.
bool InitCrusher(Crusher* crusher, qcSound* noise);
// Radar, danger towards its target (fast up, slow down), sparks and the working noise.
void UpdateCrusher(Crusher* crusher, float dt);
// The scene object's matrix, copied into the crusher and its sparks.
void PlaceCrusher(const Mat4& world, Crusher* crusher);
// Body, radar and the doors opened by the danger (inside the scene's opaque pass, with
// the scene object's texture set), on the asset store's device.
void DrawCrusher(Crusher* crusher);
// Two counter-turning additive flames scaled by the danger (after the scene).
void DrawCrusherFlame(Crusher* crusher);
// Five colour-burst emitters at the crusher (a won level, the ending). One of the two
// crushers whose scene object was not drawn in the last level frame has no place in this
// level, and bursts nothing.
void CrusherColourBurst(Crusher* crusher);
