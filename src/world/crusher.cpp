/*
 * Runs the two machines at the path ends: loading, motion, noise, drawing and bursts. One value
 * drives most of it: UpdateCrusher eases danger towards the target set by gameplay, and from it
 * come the sparks, the noise gain, the doors' frame and the flame's size and brightness.
 * InitCrusher has to come first, since it fills in the models and the emitter. PlaceCrusher
 * supplies the matrix that drawing and bursts read.
 */
#include "world/crusher.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "audio/sound.h"
#include "platform/gfx.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"

// Set up once at start-up and kept for the whole run; ResetCrushers gives back the start.
Crusher Crushers[2] = {};

namespace {

constexpr float kPi = 3.14159265358979f;

// The noise stops below this danger, and the flame goes out.
constexpr float kQuietDanger = 0.05f;

bool HasModels(const Crusher* c) { return c->body && c->doors && c->radar && c->flame; }

}  // namespace

void ResetCrushers()
{
    for (Crusher& c : Crushers) c = Crusher{};
}

// The cast cuts off the fraction: danger 0.5 gives 22.5 and so frame 22, and frame 45 needs a
// danger of a full 1.
int CrusherDoorsFrame(float danger) { return int(danger * 45); }

bool InitCrusher(Crusher* crusher, qcSound* noise)
{
    // Cleared first, so that a failed load leaves neither sparks nor noise for UpdateCrusher to
    // touch.
    crusher->sparksEmitter = -1;
    crusher->noise = nullptr;
    char path[64];
    Model** slots[4] = {&crusher->body, &crusher->flame, &crusher->radar, &crusher->doors};
    const char* names[4] = {"Crusher", "CrusherFlame", "CrusherRadar", "CrusherDoors"};
    for (int i = 0; i < 4; ++i) {
        std::snprintf(path, sizeof path, "Models\\Common\\%s", names[i]);
        *slots[i] = LoadModel(path);
    }
    // Has to come before the texture load, which reads the name out of the flame model.
    if (!HasModels(crusher)) return false;
    crusher->flameTexture = LoadTexture(crusher->flame->textureName);
    // The sparks wait far off, switched off, until the crusher is first placed.
    crusher->sparksEmitter = AddEmitter(
        &particleList, {.capacity = 150, .velocity = {0, 12, 0}, .drift = {0, 0.2f, 0}, .halfAngle = 0.6f,
                        .lifeSpan = 1.2f, .duration = 0.2f, .startSize = 7,
                        .texture = LoadTexture("particleexplode.dds"), .device = Assets.device,
                        .additive = true, .matrix = MatTranslation(1500, 0, 0)});
    if (crusher->sparksEmitter >= 0) SetEmitterActive(&particleList, crusher->sparksEmitter, 0);
    crusher->noise = noise;
    return true;
}

void UpdateCrusher(Crusher* crusher, float dt)
{
    // A quarter turn per second. The flames use half this angle, so wrapping it at a full turn
    // would make them jump by half a turn.
    crusher->radarAngle += kPi * dt * 0.5f;
    // Quick to rise as the balls come, slow to calm down.
    const float rate = crusher->danger <= crusher->dangerTarget ? 10.0f : 2.0f;
    // Each step covers a share of the remaining gap: with dt 0.016, rising from 0 to 1 starts with
    // 0.16, falling from 1 to 0 with 0.032.
    crusher->danger += (crusher->dangerTarget - crusher->danger) * rate * dt;
    if (crusher->sparksEmitter >= 0)
        SetEmitterActive(&particleList, crusher->sparksEmitter, crusher->danger > 0.5f ? 1 : 0);
    qcSound* noise = crusher->noise;
    if (!noise) return;
    if (crusher->danger < kQuietDanger) {
        StopSound(noise);
        return;
    }
    SetSoundGain(noise, 0.5f * crusher->danger);
    if (IsSoundPlaying(noise)) noise->UpdateStream();
    else StartSound(noise);
}

void PlaceCrusher(const Mat4& world, Crusher* crusher)
{
    crusher->world = world;
    if (crusher->sparksEmitter >= 0) SetEmitterMatrix(&particleList, crusher->sparksEmitter, &world.m[0][0]);
}

void DrawCrusher(Crusher* crusher)
{
    GfxDevice* d = Assets.device;
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    if (!HasModels(crusher) || finalAnimation > 0) return;
    DrawModel(d, crusher->world, crusher->body, 0, true);
    Mat4 radar = MatRotationY(crusher->radarAngle);
    // Row 3 is the translation, set after the rotation: the radar spins about its own axis at (19,
    // 12, -40) in the crusher's space, and the crusher's matrix is applied last.
    radar.m[3][0] = 19;
    radar.m[3][1] = 12;
    radar.m[3][2] = -40;
    DrawModel(d, MatMultiply(radar, crusher->world), crusher->radar, 0, true);
    DrawModel(d, crusher->world, crusher->doors, CrusherDoorsFrame(crusher->danger), true);
}

void DrawCrusherFlame(Crusher* crusher)
{
    if (crusher->danger < kQuietDanger || !crusher->flame) return;
    GfxDevice* d = Assets.device;
    const float danger = crusher->danger;
    GfxMaterial m = {};
    // Blending is ONE plus ONE, so alpha would not dim the flame; danger has to go into the
    // colour.
    m.diffuse = m.ambient = {danger, danger, danger, 1};
    GfxSetMaterial(d, m);
    GfxDrawStates s = GfxPresetOpaqueTextured;
    s.alphaBlend = 1;
    s.srcBlend = GFX_BLEND_ONE;
    s.destBlend = GFX_BLEND_ONE;
    s.cullMode = GFX_CULL_NONE;
    s.zWrite = 0;
    s.colorArg1 = GFX_TA_DIFFUSE;
    s.colorArg2 = GFX_TA_TEXTURE;
    s.colorOp = GFX_TOP_MODULATE;
    s.alphaOp = GFX_TOP_DISABLE;
    GfxApplyDrawStates(d, s);
    GfxSetTexture(d, 0, crusher->flameTexture);
    // Danger 0.5 gives 0.6 and danger 1 gives 1; x keeps its full size.
    const float g = 0.8f * danger + 0.2f;
    const Mat4 scale = MatScaling(1, g, g);
    // Two copies turning against each other.
    for (float turn : {crusher->radarAngle / 2, -crusher->radarAngle / 2}) {
        Mat4 w = MatMultiply(MatMultiply(scale, MatRotationY(turn)), crusher->world);
        // Added after the world matrix, so the lift is 30 units along the world's y however the
        // crusher is turned.
        w.m[3][1] += 30;
        DrawModel(d, w, crusher->flame, 0, true);
    }
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
}

void CrusherColourBurst(Crusher* crusher)
{
    // A crusher with no scene object in this level would burst where the last level had it.
    for (int c = 0; c < 2; ++c)
        if (crusher == &Crushers[c] && !crusherPresent[c]) return;
    const char* textures[5] = {"Particle.dds", "ParticleRed.dds", "ParticleGreen.dds", "ParticleYellow.dds",
                               "ParticlePink.dds"};
    // The ids are not kept, so nothing here can move or stop a burst once it is added.
    for (const char* name : textures)
        AddEmitter(&particleList, {.capacity = 190, .velocity = {0, 200, 0}, .drift = {0, 0.2f, 0},
                                   .halfAngle = 2.2f, .lifeSpan = 1.99f, .duration = 5, .startSize = 3.9f,
                                   .oneShot = true, .texture = LoadTexture(name), .device = Assets.device,
                                   .matrix = crusher->world});
}
