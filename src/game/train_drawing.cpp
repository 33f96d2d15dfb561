/*
 * Draws the trains, shots, explosions and ball shadows, and supplies the materials and particle
 * effects that go with them. A colour number picks a row of the level's colour set;
 * SetBallMaterial turns it into device state, and the models drawn next take it from there.
 * DrawPlayField first brings the trains up to date, then goes from solid balls to see-through
 * bubbles, so the order of its passes matters. DrawBallShadows is a pass of its own, writing quads
 * into the vertex buffer that LoadPlayFieldResources must have made. Both share the fallback
 * models, which are looked up anew in each call.
 */
#include "game/train_drawing.h"

#include <cmath>
#include <cstdlib>

#include "game/bonuses.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"

int CurrentColourSet = 0;  // level lifetime: set by the level start

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kLightFloor = 0.53f;  // the balls stay readable while the scene darkens

// One colour: ambient, diffuse and specular 0..255 (the bomb's diffuse blue is above),
// its texture and the texture of its explosion's particles.
struct ColourRow {
    // Plain ints, because a value may exceed a byte: 260 becomes about 1.02 after the division by
    // 255.
    int ambient[3], diffuse[3], specular[3];
    const char* texture;
    const char* particles;
};

// The table's size and both clamps, in RowOf and ColourSetOfLevel, hang on this number.
constexpr int kSetCount = 6;

// Indexed by set, then by ball colour. A set has a row for each of the MaxBallColours, though a
// level may use fewer; DrawOrdinaryBalls stops at the play field's colour count.
const ColourRow kColourTable[kSetCount][MaxBallColours] = {
    {
        {{190, 0, 0}, {250, 165, 140}, {250, 250, 240}, "Decal01.dds", "particleRed.dds"},
        {{20, 100, 50}, {160, 230, 100}, {230, 150, 120}, "Decal02.dds", "particleGreen.dds"},
        {{20, 80, 170}, {80, 180, 220}, {250, 250, 240}, "Decal03.dds", "particle.dds"},
        {{200, 135, 30}, {155, 150, 50}, {250, 250, 240}, "Decal04.dds", "particleYellow.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal01.dds", "particle.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal01.dds", "particle.dds"},
    },
    {
        {{230, 100, 130}, {220, 120, 80}, {250, 250, 140}, "Decal01.dds", "particlePink.dds"},
        {{150, 130, 100}, {130, 100, 60}, {250, 250, 140}, "Decal02.dds", "particleYellow.dds"},
        {{100, 90, 150}, {130, 90, 80}, {250, 250, 140}, "Decal03.dds", "particleRed.dds"},
        {{80, 170, 210}, {0, 50, 60}, {250, 250, 140}, "Decal04.dds", "particle.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal02.dds", "particle.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal02.dds", "particle.dds"},
    },
    {
        {{30, 60, 40}, {170, 200, 90}, {230, 150, 120}, "Decal01.dds", "particleGreen.dds"},
        {{0, 60, 100}, {130, 210, 110}, {250, 250, 240}, "Decal02.dds", "particle.dds"},
        {{190, 10, 10}, {220, 185, 20}, {250, 250, 240}, "Decal03.dds", "particleYellow.dds"},
        {{50, 50, 50}, {150, 0, 90}, {150, 250, 140}, "Decal04.dds", "particleRed.dds"},
        {{50, 50, 50}, {200, 200, 190}, {150, 250, 140}, "Decal04.dds", "particle.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal03.dds", "particle.dds"},
    },
    {
        {{40, 70, 90}, {40, 120, 130}, {250, 250, 140}, "Decal01.dds", "particle.dds"},
        {{110, 90, 70}, {190, 160, 120}, {250, 250, 140}, "Decal02.dds", "particleRed.dds"},
        {{70, 50, 30}, {10, 170, 10}, {230, 150, 120}, "Decal02.dds", "particleGreen.dds"},
        {{50, 30, 30}, {170, 10, 10}, {230, 150, 120}, "Decal02.dds", "particleRed.dds"},
        {{190, 10, 10}, {220, 185, 20}, {250, 250, 240}, "Decal03.dds", "particleYellow.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal04.dds", "particle.dds"},
    },
    {
        {{70, 70, 70}, {200, 200, 190}, {250, 150, 140}, "Decal01.dds", "particle.dds"},
        {{130, 30, 30}, {190, 60, 70}, {250, 250, 140}, "Decal04.dds", "particleRed.dds"},
        {{150, 50, 10}, {115, 130, 60}, {250, 250, 110}, "Decal03.dds", "particleYellow.dds"},
        {{20, 20, 30}, {20, 20, 19}, {250, 150, 140}, "Decal02.dds", "particleRed.dds"},
        {{30, 80, 90}, {110, 150, 140}, {230, 150, 120}, "Decal02.dds", "particle.dds"},
        {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal05.dds", "particle.dds"},
    },
    {
        {{100, 100, 130}, {200, 200, 190}, {250, 250, 240}, "Decal04.dds", "particle.dds"},
        {{140, 50, 110}, {40, 50, 110}, {250, 250, 240}, "Decal03.dds", "particleRed.dds"},
        {{0, 130, 110}, {100, 210, 30}, {250, 250, 240}, "Decal02.dds", "particle.dds"},
        {{0, 100, 170}, {0, 100, 180}, {250, 250, 240}, "Decal01.dds", "particle.dds"},
        {{50, 50, 50}, {130, 110, 110}, {250, 250, 240}, "Decal01.dds", "particle.dds"},
        {{0, 140, 120}, {70, 140, 230}, {250, 250, 240}, "Decal04.dds", "particle.dds"},
    },
};

// The particle texture can be null here because ParticleTextureOf reads that field for ordinary
// colours only.
const ColourRow kBombRow = {{230, 230, 230}, {225, 215, 260}, {255, 255, 255}, "BombTexMap.dds", nullptr};
// The joker's ambient is replaced by the cycling one.
const ColourRow kJokerRow = {{0, 0, 0}, {120, 120, 220}, {255, 255, 255}, "DecalJoker.dds", nullptr};
// Full white without a texture: SetBallMaterial then unbinds the stage, which leaves the next user
// a clean start.
const ColourRow kNeutralRow = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, nullptr, nullptr};

// Every number gets a row, unknown ones the neutral row. The rows are static, so the reference
// stays valid after the call.
const ColourRow& RowOf(int colour)
{
    if (colour >= 0 && colour < MaxBallColours) {
        // Clamped so that the table is not read outside its bounds: a set of -1 reads the first
        // one, 9 the last.
        int set = CurrentColourSet < 0 ? 0 : CurrentColourSet >= kSetCount ? kSetCount - 1 : CurrentColourSet;
        return kColourTable[set][colour];
    }
    if (colour == BombColour) return kBombRow;
    if (colour == JokerColour) return kJokerRow;
    return kNeutralRow;
}

// One channel of the joker's ambient: a triangle wave over 0..200 with a period of one
// second, shifted by p (in 1/2000 of a second).
int JokerWave(uint32_t milliseconds, int p)
{
    // Doubling is done in 64 bits, since in 32 it would wrap once the clock passes 2^31 ms, making
    // the colour jump. With p at 0, the start gives 200, 250 ms gives 100 and 500 ms gives 0.
    const int phase = int((2 * uint64_t(milliseconds) + uint64_t(p)) % 2000);
    return 2 * std::abs(phase / 10 - 100);
}

// Either mark is enough: the flag or the colour number.
bool IsBomb(const Ball* ball) { return ball->isBomb || ball->colour == BombColour; }
// Balls in these states are skipped by the solid passes and left to DrawBubbles; a change to the
// range affects all of them.
bool CarriesBubble(const Ball* ball) { return ball->fishState >= 1 && ball->fishState <= 3; }
// Exactly the colours that index the colour table.
bool IsOrdinary(int colour) { return colour >= 0 && colour < MaxBallColours; }

// The models a ball falls back on when its record names none (hand-made balls), found
// once per draw call: a cached pointer would not survive the asset store's shut-down.
struct FallbackModels {
    // A flag of its own instead of a null test, so that a model that fails to load is not looked
    // for again for each ball in the same call.
    bool resolved;
    Model* ball;
    Model* pusher;
    Model* motor;
    Model* bombBody;
    Model* bombLed;
};
FallbackModels fallback = {};  // valid during one draw call only

// Called at both ends of a draw call, so no pointer from an earlier frame is used.
void ForgetFallbackModels() { fallback = {}; }

// All five are fetched on the first need; a frame in which each record names its own models loads
// none.
const FallbackModels& Fallbacks()
{
    if (!fallback.resolved) {
        fallback.ball = LoadModel("Models\\Common\\Ball");
        fallback.pusher = LoadModel("Models\\Common\\Pusher");
        fallback.motor = LoadModel("Models\\Common\\PusherMotor");
        fallback.bombBody = LoadModel("Models\\Common\\BombBody");
        fallback.bombLed = LoadModel("Models\\Common\\BombLed");
        fallback.resolved = true;
    }
    return fallback;
}

// Sets no material or texture, because it serves two passes: the first in colour 0, the second in
// the pusher's own paint. The propeller is turned about local x before being placed, and
// PusherWorldMatrix lays that axis along the path; an advance of 0.01 turns it by 2.5 radians.
void DrawPusherModels(GfxDevice* device, const Pusher* pusher)
{
    const Mat4 place = PusherWorldMatrix(pusher);
    Model* body = pusher->model ? pusher->model : Fallbacks().pusher;
    Model* motor = pusher->secondModel ? pusher->secondModel : Fallbacks().motor;
    DrawModel(device, place, body, 0, true);
    // The propeller spins about the axis the train runs along as the train advances.
    DrawModel(device, MatMultiply(MatRotationX(pusher->position * 250), place), motor, 0, true);
}

// Joker balls take their texture by signed add, so that their own colour cycles
// through under the symbol; everything else modulates.
void ApplyBallStates(GfxDevice* device, int colour)
{
    GfxDrawStates states = GfxPresetOpaqueTextured;
    if (colour == JokerColour) states.colorOp = GFX_TOP_ADDSIGNED;
    GfxApplyDrawStates(device, states);
}

// Walks through the trains once per colour, so material and texture change once per colour instead
// of once per ball.
void DrawOrdinaryBalls()
{
    int colourCount = playField.colourCount;
    // At least one round is needed even with a count of 0, since the pushers are drawn in the
    // round of colour 0.
    colourCount = colourCount < 1 ? 1 : colourCount > MaxBallColours ? MaxBallColours : colourCount;
    for (int c = 0; c < colourCount; ++c) {
        SetBallMaterial(c, 1, 0);
        for (int t = 0; t < playField.trainCount; ++t)
            for (Ball* node = playField.trains[t]; node; node = node->next) {
                // A pusher counts as colour 0 whatever its own field says; DrawPusherOverlays
                // relies on that for the clear band.
                const int colour = node->state == PusherNode ? 0 : node->colour;
                // Balls at or before the start are not shown, and those from 1.02 on are past the
                // end. Bombs and jokers never equal c and wait for their own pass.
                if (colour != c || node->position <= 0 || node->position >= 1.02f) continue;
                if (!CarriesBubble(node)) DrawBall(node, 0);
            }
    }
}

void DrawExplosions(GfxDevice* device)
{
    for (Ball* e = playField.explosions.next; e; e = e->next) {
        // The style chooses between the two blow models; if the chosen one was not loaded, this
        // explosion alone is skipped.
        Model* model = e->explosionStyle < 50 ? playField.blowModelWhirl : playField.blowModel;
        if (!model) continue;
        ApplyBallStates(device, e->colour);
        SetBallMaterial(e->colour, 1, 0);
        const Vec3 p = e->worldPos;
        // The angle comes from the place, so explosions side by side look different without
        // storing an angle for each.
        const Mat4 world = MatMultiply(MatRotationY(p.x + p.y + p.z), MatTranslation(p.x, p.y, p.z));
        // An explosion uses insertProgress as its animation frame, with the fraction cut off.
        DrawModel(device, world, model, int(e->insertProgress), true);
    }
}

void DrawSpecialBalls(GfxDevice* device)
{
    // The walk starts behind the head, which is the pusher. Every slot below trainCount must hold
    // a train, as the head is read without a test.
    for (int t = 0; t < playField.trainCount; ++t)
        for (Ball* node = playField.trains[t]->next; node; node = node->next) {
            if (node->colour <= 9 || CarriesBubble(node)) continue;
            // Set for each ball, since a joker and a bomb may follow one another and blend their
            // textures differently.
            ApplyBallStates(device, node->colour);
            SetBallMaterial(node->colour, 1, 0);
            DrawBall(node, 0);
        }
}

// Shots use DrawBall like the balls of a train, so unless it is a bomb a shot must have a position
// within 0 to 1.1 to be seen, although it is on no path.
void DrawShots(GfxDevice* device)
{
    for (Ball* shot = playField.shots.next; shot; shot = shot->next) {
        ApplyBallStates(device, shot->colour);
        SetBallMaterial(shot->colour, 1, 0);
        DrawBall(shot, 0);
    }
}

// The pushers' own paint, blended by its alpha over the first pass: the band it leaves
// clear keeps colour 0 of the set.
void DrawPusherOverlays(GfxDevice* device)
{
    // Without this texture the pushers simply keep the look of the first pass.
    GfxTexture* overlay = LoadTexture("PusherM.dds");
    if (!overlay) return;
    GfxDrawStates states = GfxPresetAlphaBlended;
    states.zWrite = 1;
    GfxApplyDrawStates(device, states);
    SetBallMaterial(NeutralColour, 1, 0);
    // Must follow SetBallMaterial, which has just unbound the stage because the neutral row names
    // no texture.
    GfxSetTexture(device, 0, overlay);
    for (int t = 0; t < playField.trainCount; ++t) {
        Pusher* pusher = playField.trains[t];
        // Narrower than the first pass, which runs to 1.02: the paint goes on only while the
        // pusher is strictly between the path's two ends.
        if (pusher->position > 0 && pusher->position < 1) DrawPusherModels(device, pusher);
    }
}

// Bubbles: the ball's colour with the reflection of "Puz.dds" added signed, see-through
// as the bubble grows; back faces first so the far side shows through the near one.
void DrawBubbles(GfxDevice* device, float dt)
{
    // Looks for one bubble first, so that a frame without any leaves the device's states alone.
    bool any = false;
    for (int t = 0; t < playField.trainCount && !any; ++t)
        for (Ball* node = playField.trains[t]->next; node && !any; node = node->next) any = CarriesBubble(node);
    if (!any) return;
    GfxDrawStates states = GfxPresetAlphaBlended;
    states.colorOp = GFX_TOP_ADDSIGNED;
    // The transparency comes from the material alone; the alpha of the reflection texture is
    // ignored.
    states.alphaOp = GFX_TOP_SELECTARG1;
    states.alphaArg1 = GFX_TA_DIFFUSE;
    GfxApplyDrawStates(device, states);
    // The texture coordinates come from the camera-space reflection vector instead of the mesh, so
    // the reflection slides over the surface as the bubble moves.
    GfxSetStageState(device, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
    GfxSetStageState(device, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    // The parts of a reflection vector run from -1 to 1; halving them and adding 0.5 brings them
    // to the texture's 0 to 1, so -1 lands on 0 and 0 on the middle.
    Mat4 bias = MatScaling(0.5f, 0.5f, 1);
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    GfxSetTransform(device, GFX_TEXTURE0, bias);
    GfxTexture* reflection = LoadTexture("Puz.dds");
    for (int t = 0; t < playField.trainCount; ++t)
        for (Ball* node = playField.trains[t]->next; node; node = node->next) {
            if (!CarriesBubble(node)) continue;
            // Phase 0 is fully solid, and phase 1 leaves an alpha of 0.7.
            GfxSetMaterial(device, BallMaterial(node->colour, 1 - 0.3f * node->bubblePhase));
            GfxSetTexture(device, 0, reflection);
            GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_CCW);
            // Only this first of the two draws passes dt, so the wobble moves on once per frame
            // and not twice.
            DrawBall(node, dt);
            GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_CW);
            DrawBall(node, 0);
        }
    // The generated coordinates and the bias would spoil all later drawing on this stage, so the
    // mesh's own coordinates and the plain transform come back here.
    GfxSetStageState(device, 0, GFX_TSS_TEXCOORDINDEX, 0);
    GfxSetStageState(device, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
    GfxSetTransform(device, GFX_TEXTURE0, MatIdentity());
}

}  // namespace

// Ten levels share a set: 0 to 9 give set 0, 10 to 19 set 1, and from 50 on it stays at 5; level
// 73 would give 7 and is held to 5.
int ColourSetOfLevel(int levelNumber)
{
    int set = levelNumber / 10;
    return set < 0 ? 0 : set > kSetCount - 1 ? kSetCount - 1 : set;
}

// Only computes the material and touches no device state, so DrawBubbles can pass its own alpha
// and texture.
GfxMaterial BallMaterial(int colour, float alpha)
{
    const ColourRow& row = RowOf(colour);
    const float light = sceneBrightness > kLightFloor ? sceneBrightness : kLightFloor;
    int ambient[3] = {row.ambient[0], row.ambient[1], row.ambient[2]};
    if (colour == JokerColour) {
        const uint32_t now = PlatformTicks();
        // The channels run 0.6, 0 and 0.3 of a period apart, so the colour wanders instead of
        // pulsing in grey. At tick 0 they are 40, 200 and 80.
        ambient[0] = JokerWave(now, 1200);
        ambient[1] = JokerWave(now, 0);
        ambient[2] = JokerWave(now, 600);
    }
    GfxMaterial m = {};
    // Diffuse and ambient darken with the scene, the highlight does not. A diffuse 250 at the
    // floor of 0.53 becomes about 0.52.
    m.diffuse = {row.diffuse[0] * light / 255, row.diffuse[1] * light / 255, row.diffuse[2] * light / 255, alpha};
    m.ambient = {ambient[0] * light / 255, ambient[1] * light / 255, ambient[2] * light / 255, alpha};
    m.specular = {row.specular[0] / 255.0f, row.specular[1] / 255.0f, row.specular[2] / 255.0f, alpha};
    m.emissive = {0, 0, 0, 0};
    m.power = 100;
    return m;
}

// Null for the neutral colour and for unknown ones.
const char* BallTextureOf(int colour) { return RowOf(colour).texture; }

// The one place where a colour becomes device state; it must run before the models of that colour
// are drawn. Without a device it does nothing.
void SetBallMaterial(int colour, float alpha, int stage)
{
    GfxDevice* device = Assets.device;
    if (!device) return;
    GfxSetMaterial(device, BallMaterial(colour, alpha));
    const char* texture = BallTextureOf(colour);
    // A colour without a texture binds null on purpose, or the decal of the ball before would stay
    // on.
    GfxSetTexture(device, stage, texture ? LoadTexture(texture) : nullptr);
}

// Bombs, jokers and other special colours share one sprite, because their rows have none.
const char* ParticleTextureOf(int colour)
{
    return IsOrdinary(colour) ? RowOf(colour).particles : "Particle.dds";
}

// Builds three axes at right angles: x along the way ahead, z level and sideways, y completing
// them. For a pusher heading along world x this gives the world's own axes.
Mat4 PusherWorldMatrix(const Pusher* pusher)
{
    const Vec3 at = pusher->worldPos;
    Vec3 dir = Vec3Sub(pusher->lookAhead, at);
    // Within 0.01 of the end the look-ahead is the parking point far below the scene.
    if (pusher->position + 0.01f >= 1 || Vec3Length(dir) < 1e-4f) {
        // The last stretch of the path stands in for the direction; with fewer than two points it
        // is world x.
        const PathBuffer* path = pusher->path;
        dir = path && path->count >= 2 ? Vec3Sub(path->points[path->count - 1], path->points[path->count - 2])
                                       : Vec3{1, 0, 0};
        // The last two points may coincide, and a zero vector cannot be normalized.
        if (Vec3Length(dir) < 1e-4f) dir = {1, 0, 0};
    }
    const Vec3 x = Vec3Normalize(dir);
    Vec3 z = Vec3Cross(x, {0, 1, 0});
    // A pusher heading straight up or down has no level sideways direction, since the cross
    // product vanishes; world z is used then.
    z = Vec3Length(z) < 1e-4f ? Vec3{0, 0, 1} : Vec3Normalize(z);
    // Needs no normalizing: the cross product of two unit vectors at right angles already has
    // length 1.
    const Vec3 y = Vec3Cross(z, x);
    Mat4 m = MatIdentity();
    // The axes go into the rows and the place into the last row, the layout the other matrices
    // here use as well.
    m.m[0][0] = x.x, m.m[0][1] = x.y, m.m[0][2] = x.z;
    m.m[1][0] = y.x, m.m[1][1] = y.y, m.m[1][2] = y.z;
    m.m[2][0] = z.x, m.m[2][1] = z.y, m.m[2][2] = z.z;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    return m;
}

// Only places and draws: the caller sets states, material and texture beforehand. It also writes
// to the ball, its hidden mark and its wobble, so one call per frame should carry the real dt.
void DrawBall(Ball* ball, float dt)
{
    GfxDevice* device = Assets.device;
    if (!device || !ball) return;
    const Vec3 p = ball->worldPos;
    // Bombs come before the test of the position, so they are drawn wherever they are and their
    // hidden mark is left alone.
    if (IsBomb(ball)) {
        const Mat4 world = MatMultiply(MatRotationQuat(ball->orientation), MatTranslation(p.x, p.y, p.z));
        // Frame 10 is the one BombFrame ends on, so a bomb in flight looks like the fully shown
        // bomb in the hands.
        DrawModel(device, world, ball->model ? ball->model : Fallbacks().bombBody, 10, true);
        DrawModel(device, world, ball->secondModel ? ball->secondModel : Fallbacks().bombLed,
                  int(PlatformTicks() % 1000 / 64), true);
        return;
    }
    // The limit is wider than that of DrawOrdinaryBalls, so for ordinary balls the pass decides
    // first.
    if (ball->position < 0 || ball->position > 1.1f) {
        ball->hidden = 1;
        return;
    }
    ball->hidden = 0;
    if (ball->state == PusherNode) {
        // The cast relies on the state: only nodes that really are a Pusher may carry PusherNode.
        DrawPusherModels(device, static_cast<const Pusher*>(ball));
        return;
    }
    float lift = 0;
    if (WhirlpoolShots > 0) {
        // AimPoint lies on the ground plane, so its y is compared with the ball's z. The steady
        // part of the lift is 15 at the centre and 0.3 at a distance of 49; the random part comes
        // on top and changes with each draw.
        const float dx = p.x - AimPoint.x, dz = p.z - AimPoint.y;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // Balls near the whirlpool's target shake and rise.
        if (distance < 50) lift = 5 * GameRandomUnit() + (51 - (distance + 1)) * 0.3f;
    }
    const float s = ball->scale;
    Mat4 world = MatMultiply(MatScaling(s, s, s), MatRotationQuat(ball->orientation));
    if (CarriesBubble(ball)) {
        const float phi = ball->wobblePhase;
        // Applied after the ball's own rotation, so the squash keeps to the world's y and z while
        // the ball rolls inside. Sine and cosine make one axis swell, by a tenth at most, as the
        // other returns to normal.
        world = MatMultiply(world, MatScaling(1, 1 + 0.1f * std::cos(phi), 1 + 0.1f * std::sin(phi)));
        // One full turn per unit of dt; the remainder is kept small so that a long-lived bubble
        // does not lose precision.
        ball->wobblePhase = std::fmod(phi + kTwoPi * dt, kTwoPi);
    }
    // A shrunk ball is also lowered: at scale 0.5 the centre drops by 12.5, which keeps the
    // underside of a sphere of radius 25 at the same height.
    world = MatMultiply(world, MatTranslation(p.x, p.y + (s - 1) * 25 + lift, p.z));
    DrawModel(device, world, ball->model ? ball->model : Fallbacks().ball, 0, true);
}

void DrawPlayField(float dt)
{
    // Positions (bombs and jokers too), the end check and the removal at the level's
    // end run whether or not anything can be drawn.
    CheckTrainEnds();

    GfxDevice* device = Assets.device;
    if (!device) {
        // Explosions still age without a device, so they end on time.
        AdvanceExplosions(dt);
        return;
    }
    ForgetFallbackModels();
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    // The balls are glossy: the material's highlight is part of their look.
    const uint32_t specular = GfxGetRenderState(device, GFX_RS_SPECULARENABLE);
    GfxSetRenderState(device, GFX_RS_SPECULARENABLE, 1);

    // Solid things come first and fill the depth buffer. The paint needs the pushers already drawn
    // beneath it, and the bubbles come last so that what is behind them shows through.
    DrawOrdinaryBalls();
    DrawExplosions(device);
    // Advanced after drawing, so a new explosion shows its first frame before it moves on.
    AdvanceExplosions(dt);
    DrawSpecialBalls(device);
    DrawShots(device);
    DrawPusherOverlays(device);
    DrawBubbles(device, dt);

    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetRenderState(device, GFX_RS_SPECULARENABLE, specular);
    // Unbinds the last ball texture and leaves a plain white material for the code that draws
    // next.
    SetBallMaterial(NeutralColour, 1, 0);
    ForgetFallbackModels();
}

// Shots are drawn as whole models; the balls and pushers of the trains become flat quads gathered
// in one buffer and drawn with a single call.
void DrawBallShadows(const Mat4& shadowView)
{
    GfxDevice* device = Assets.device;
    if (!device) return;
    ForgetFallbackModels();
    for (Ball* shot = playField.shots.next; shot; shot = shot->next) DrawBall(shot, 0);

    Mat4 inverse;
    // Turns directions of the shadow camera back into the world. If the view has no inverse, the
    // quads face along world z instead.
    if (!MatInverse(shadowView, &inverse, nullptr)) inverse = MatIdentity();
    // A quad facing the shadow camera is the outline the ball casts along its view.
    const Vec3 corners[4] = {
        Vec3TransformNormal({-BallRadius, -BallRadius, 0}, inverse),
        Vec3TransformNormal({BallRadius, -BallRadius, 0}, inverse),
        Vec3TransformNormal({BallRadius, BallRadius, 0}, inverse),
        Vec3TransformNormal({-BallRadius, BallRadius, 0}, inverse),
    };
    // v runs downwards in the texture, so the lower corners get 1.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, six vertices a ball because no
    // index buffer is used.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    GfxVertexBuffer* buffer = playField.shadowVertices;
    GfxMeshVertex* out = nullptr;
    int quads = 0;
    for (int t = 0; t < playField.trainCount; ++t) {
        Pusher* train = playField.trains[t];
        for (Ball* node = train; node; node = node->next) {
            if (node->position <= 0 || node->position >= 1) continue;
            // Places the ball on its path for this frame. A ball still being inserted keeps its
            // own worldPos, as it has not reached the path's line yet.
            if (node->state != Inserting && train->path) node->worldPos = PathPointAt(*train->path, node->position);
            // Stands after the placing, so positions are brought up to date even when the buffer
            // is full or absent.
            if (quads >= MaxBallShadows || !buffer) continue;
            if (!out) {
                // Locked only when the first quad is due, so an empty field never touches the
                // buffer. Discarding hands out fresh memory, and the device can go on reading the
                // last frame's quads.
                out = static_cast<GfxMeshVertex*>(GfxLockVertexBuffer(
                    buffer, 0, MaxBallShadows * 6 * sizeof(GfxMeshVertex), GFX_LOCK_DISCARD));
                if (!out) {
                    // Clears the local pointer only: the lock is not tried again for each ball,
                    // while the loop goes on placing them.
                    buffer = nullptr;
                    continue;
                }
            }
            for (int k = 0; k < 6; ++k) {
                const int c = order[k];
                const Vec3 v = Vec3Add(node->worldPos, corners[c]);
                // The corners are offsets from a centre, since they were transformed as
                // directions; adding the ball's place completes them.
                out[quads * 6 + k] = {v.x, v.y, v.z, 0, 1, 0, uv[c][0], uv[c][1]};
            }
            ++quads;
        }
    }
    if (!out) return;
    GfxUnlockVertexBuffer(buffer);
    if (quads == 0) return;

    // The pass draws its casters in the texture factor's grey; the soft round texture
    // darkens that towards the middle and fades it out at the rim.
    struct Saved {
        // Tells whether the entry is a state of texture stage 0 or a render state, as the two are
        // set by different calls.
        bool stage;
        uint32_t state;
        uint32_t value;
    } saved[] = {
        {false, GFX_RS_ALPHABLENDENABLE, 1},          {false, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA},
        {false, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA}, {false, GFX_RS_CULLMODE, GFX_CULL_NONE},
        {false, GFX_RS_ZWRITEENABLE, 0},              {true, GFX_TSS_COLOROP, GFX_TOP_MODULATE},
        {true, GFX_TSS_COLORARG1, GFX_TA_TFACTOR},    {true, GFX_TSS_COLORARG2, GFX_TA_TEXTURE},
        {true, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1},  {true, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE},
    };
    for (Saved& s : saved) {
        const uint32_t old = s.stage ? GfxGetStageState(device, 0, GfxStageState(s.state))
                                     : GfxGetRenderState(device, GfxRenderState(s.state));
        if (s.stage) GfxSetStageState(device, 0, GfxStageState(s.state), s.value);
        else GfxSetRenderState(device, GfxRenderState(s.state), s.value);
        // From here value holds the old setting instead of the wanted one, so the second loop can
        // put everything back from the same table.
        s.value = old;
    }
    GfxSetTexture(device, 0, LoadTexture("BallShadow.dds"));
    // The vertices are already in world space, so the world transform left by the last model must
    // be cleared.
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxSetStreamSource(device, playField.shadowVertices, sizeof(GfxMeshVertex));
    // The count is in triangles: 10 balls make 20 of them from 60 vertices.
    GfxDrawPrimitive(device, GFX_TRIANGLE_LIST, 0, uint32_t(quads * 2));
    GfxSetTexture(device, 0, nullptr);
    for (const Saved& s : saved) {
        if (s.stage) GfxSetStageState(device, 0, GfxStageState(s.state), s.value);
        else GfxSetRenderState(device, GfxRenderState(s.state), s.value);
    }
    ForgetFallbackModels();
}

// May be called again: the buffer is made only if there is none. False means that a model, the
// buffer or the device is missing; what was obtained until then stays in playField.
bool LoadPlayFieldResources()
{
    GfxDevice* device = Assets.device;
    if (!device) return false;
    playField.blowModel = LoadModel("Models\\Common\\BallBlow");
    playField.blowModelWhirl = LoadModel("Models\\Common\\BallBlow01");
    if (!playField.shadowVertices)
        playField.shadowVertices = GfxCreateVertexBuffer(device, MaxBallShadows * 6 * sizeof(GfxMeshVertex),
                                                         GFX_USAGE_DYNAMIC, GFX_FVF_MESH);
    return playField.shadowVertices && playField.blowModel && playField.blowModelWhirl;
}

// Clearing the pointer makes a second call harmless and lets LoadPlayFieldResources build the
// buffer anew. The blow models are not released here.
void ReleasePlayFieldResources()
{
    if (playField.shadowVertices) GfxReleaseVertexBuffer(playField.shadowVertices);
    playField.shadowVertices = nullptr;
}

namespace {

// The fixed part of an emitter's description. AddGameplayEmitter copies it field by field and adds
// the place, the device and the texture.
struct EffectPreset {
    uint32_t capacity;
    Vec3 velocity;
    Vec3 drift;
    float halfAngle;
    float lifeSpan;
    float duration;
    float startSize;
    bool oneShot;
    // Kept as a name, because this static table exists before there is a device to load textures
    // with.
    const char* texture;
    bool additive;
    float growth;
    // Such an emitter is added but stays off until SetEmitterActive turns it on.
    bool startsInactive;
};

// In the order of GameplayEffect.
const EffectPreset kEffects[] = {
    {40, {-60, 0, -30}, {0, 0.06f, -1}, 1.5f, 0.4f, 80000, 2.5f, false, "particle.dds", false, 0, false},
    {40, {60, 0, -30}, {0, 0.06f, -1}, 1.5f, 0.4f, 80000, 2.5f, false, "particle.dds", false, 0, false},
    {80, {0, 0, -30}, {-0.2f, 1, 0}, 0.1f, 1.4f, 80000, 2, false, "particle.dds", false, 0, false},
    {150, {0, 65, -0.1f}, {0, 0.13f, -0.05f}, 3.6f, 1.6f, 80000, 24, false, "particleSand.dds", false, 0, true},
    {70, {0, 20, 0}, {0, 1, 0}, 1.0f, 0.7f, 1.7f, 17, false, "ParticleFire.dds", false, 0, true},
    {70, {0, 0, -60}, {0, 0, -0.2f}, 0.2f, 0.55f, 2.55f, 4.5f, false, "Ripple.dds", true, 40, false},
    {70, {0, 0, -80}, {0, 0.5f, -0.5f}, 1.2f, 0.7f, 0.05f, 20, true, "particlesand.dds", false, 0, false},
    {50, {0, 60, 0}, {0, 0.2f, 0}, 1.8f, 0.5f, 0.1f, 10, true, "ParticleExplode.dds", true, 0, false},
    {45, {0, 0, -100}, {0, 0.5f, 0.5f}, 1.2f, 2.5f, 0.15f, 4, true, "Particle.dds", false, 0, false},
    {20, {0, 40, 60}, {0, 0.6f, 0}, 0.7f, 0.8f, 2.5f, 2.5f, true, "Particle.dds", false, 0, false},
    {60, {0, 60, 0}, {0, 0.2f, 0}, 0.8f, 0.5f, 0.1f, 18, true, "particlesand.dds", false, 0, false},
    {60, {0, 100, 0}, {0, -0.9f, 0}, 1.8f, 0.3f, 0.1f, 6, true, "particle1.dds", true, 0, false},
};
// EffectRescuedFish has to stay the last effect, as the range test below relies on it too. A
// missing row stops the build, but two swapped rows would go unnoticed.
static_assert(sizeof kEffects / sizeof kEffects[0] == EffectRescuedFish + 1, "one preset per effect");

}  // namespace

// Returns the new emitter's id, or a negative number for an effect outside the table; callers keep
// the id and test it before use.
int AddGameplayEmitter(GameplayEffect effect, Vec3 at, GfxTexture* texture)
{
    if (effect < 0 || effect > EffectRescuedFish) return -1;
    const EffectPreset& p = kEffects[effect];
    EmitterDesc desc;
    desc.capacity = p.capacity;
    desc.velocity = p.velocity;
    desc.drift = p.drift;
    desc.halfAngle = p.halfAngle;
    desc.lifeSpan = p.lifeSpan;
    desc.duration = p.duration;
    desc.startSize = p.startSize;
    desc.oneShot = p.oneShot;
    // A texture from the caller goes before the preset's; CreateShot passes null and gets the
    // preset's own.
    desc.texture = texture ? texture : LoadTexture(p.texture);
    desc.device = Assets.device;
    desc.additive = p.additive;
    desc.growth = p.growth;
    // Only the starting place: an emitter that follows something is moved later through
    // SetEmitterMatrix, as MoveShots does with the trail.
    desc.matrix = MatTranslation(at.x, at.y, at.z);
    const int id = AddEmitter(&particleList, desc);
    // Switched off through its id, so this can only happen once the emitter has been added.
    if (id >= 0 && p.startsInactive) SetEmitterActive(&particleList, id, 0);
    return id;
}
