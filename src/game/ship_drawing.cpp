// Drawing the ship: the whirlpool's rays at its target, the hull with both manipulators
// and the propeller, the aiming beam, the next ball on its back and the held ball (or
// bomb) in the hands; and its silhouette for the shadow map.
#include <cmath>

#include "game/bonuses.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBeamStart = 650;  // world units the aiming beam reaches with nothing in its way
// Applied after the tail's spin and before the ship's matrix, so it is measured in the hull's own
// space.
const Vec3 kTailOffset = {0, 2, -36};
// Three points about a third of a turn apart round the tail's axis, all roughly 14 from it (the
// square root of 7 * 7 + 12 * 12 is 13.9), so the streams twist round each other as the tail
// spins.
const Vec3 kTailBubbles[3] = {{14, 0, 0}, {-7, 12, 0}, {-7, -12, 0}};

// The ship's place; during the entrance it is also turned towards the incoming level.
Mat4 ShipMatrix()
{
    const Mat4 at = MatTranslation(ship.position.x, ship.position.y, ship.position.z);
    // The left matrix acts first: the ship turns about its own centre and only then moves.
    // Swapped, it would swing round the world's origin.
    return ship.entering ? MatMultiply(MatRotationY(ship.entranceAngle), at) : at;
}

// The hull in plain white light, dimmed with the scene as the balls are.
void SetHullMaterial(GfxDevice* d)
{
    // A scene brightness of 0.2 still lights the hull at 0.53, while 0.8 is used as it is. The
    // highlight below is not dimmed.
    const float light = sceneBrightness > 0.53f ? sceneBrightness : 0.53f;
    GfxMaterial m = {};
    m.diffuse = {light, light, light, 1};
    m.ambient = {light, light, light, 1};
    m.specular = {1, 1, 1, 1};
    m.power = 100;
    GfxSetMaterial(d, m);
}

// Lets a model that is absent be left out while the rest is still drawn. Code that calls DrawModel
// directly tests the pointer itself.
void DrawModelIf(GfxDevice* d, const Mat4& world, const Model* model, int frame)
{
    if (model) DrawModel(d, world, model, frame, false);
}

// Three turning layers laid over each other at the aim point. The sand emitter follows the same
// threshold as the rays, so both start and stop together.
void DrawWhirlpoolRays(GfxDevice* d)
{
    // At this level the alpha would be only 7 of 255 (0.03 * 255 = 7.65, cut to 7), so nothing
    // visible is lost by leaving early.
    if (ship.whirlLevel <= 0.03f) {
        if (ship.sandEmitter >= 0) SetEmitterActive(&particleList, ship.sandEmitter, 0);
        return;
    }
    if (ship.sandEmitter >= 0) SetEmitterActive(&particleList, ship.sandEmitter, 1);
    // Added light, faded with the rays' level through the texture factor.
    GfxDrawStates s = GfxPresetAdditive;
    s.lighting = 0;
    s.colorArg2 = GFX_TA_TFACTOR;
    s.alphaArg2 = GFX_TA_TFACTOR;
    GfxApplyDrawStates(d, s);
    // The factor belongs to the whole device; it is put back after the last layer so that the fade
    // does not leak into other drawing.
    const uint32_t oldFactor = GfxGetRenderState(d, GFX_RS_TEXTUREFACTOR);
    // Alpha has one byte: a level of 1.2 would give 306, and the shift would keep only 50 of it.
    // The scaling of the first layer uses the unclamped level.
    const float level = ship.whirlLevel < 1 ? ship.whirlLevel : 1;
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, (uint32_t(level * 255) << 24) | 0xFFFFFFu);
    GfxSetTexture(d, 0, ship.rayTexture);
    // AimPoint is a point on the ground plane, so its y goes into the world's z.
    const Mat4 at = MatTranslation(AimPoint.x, 20, AimPoint.y);
    const float a = ship.whirlAngle;
    DrawModelIf(d, MatMultiply(MatMultiply(MatScaling(ship.whirlLevel, 1, ship.whirlLevel), MatRotationY(a * 0.002f)), at),
                ship.megaRays, 0);
    DrawModelIf(d, MatMultiply(MatRotationY(a * 0.01f), at), ship.raysWhirp, 0);
    // The same model again, 1.3 times wider, turning 2.5 times as fast and starting 1.9 radians
    // ahead, so that the two copies do not move as one.
    DrawModelIf(d, MatMultiply(MatMultiply(MatScaling(1.3f, 1, 1.3f), MatRotationY(a * 0.025f + 1.9f)), at), ship.raysWhirp, 0);
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, oldFactor);
}

// The right manipulator, and the left one as its mirror image (whose triangles then turn
// the other way on screen).
void DrawManipulators(GfxDevice* d, const Mat4& place, GfxDrawStates states)
{
    if (!ship.manipulator) return;
    // The fraction is cut off: a recoil of 3.7 shows frame 3. Both sides use the same frame and so
    // move together.
    const int frame = int(ship.recoilFrame);
    GfxApplyDrawStates(d, states);
    DrawModel(d, place, ship.manipulator, frame, false);
    GfxDrawStates mirrored = states;
    mirrored.cullMode = states.cullMode == GFX_CULL_CW ? GFX_CULL_CCW : GFX_CULL_CW;
    GfxApplyDrawStates(d, mirrored);
    DrawModel(d, MatMultiply(MatScaling(-1, 1, 1), place), ship.manipulator, frame, false);
    // The tail is drawn next with these states and needs the unmirrored culling back.
    GfxApplyDrawStates(d, states);
}

// Bubbles stream only during the entrance; at other times each emitter is switched off again on
// every frame. It needs this frame's tail matrix, so DrawShip calls it after building that.
void PlaceTailBubbles(const Mat4& tailWorld)
{
    // Backwards along the ship's own z, turned with the ship. It is transformed as a direction, so
    // the ship's place plays no part.
    const Vec3 velocity = Vec3TransformNormal({0, 0, -190}, MatRotationY(ship.entranceAngle));
    for (int i = 0; i < 3; ++i) {
        const int id = ship.tailEmitters[i];
        if (id < 0) continue;
        if (!ship.entering) {
            SetEmitterActive(&particleList, id, 0);
            continue;
        }
        if (Emitter* e = FindEmitter(&particleList, id)) e->velocity = velocity;
        // The offset comes before the tail's matrix, which makes each source ride round with the
        // spinning tail.
        const Mat4 at = MatMultiply(MatTranslation(kTailBubbles[i].x, kTailBubbles[i].y, kTailBubbles[i].z), tailWorld);
        SetEmitterMatrix(&particleList, id, &at.m[0][0]);
        SetEmitterActive(&particleList, id, 1);
    }
}

// The beam stops in front of the first ball on its line.
float AimBeamLength()
{
    float length = kBeamStart;
    const float launchZ = ship.position.z + LaunchAhead;
    const int trains = playField.trainCount < MaxTrains ? playField.trainCount : MaxTrains;
    for (int i = 0; i < trains; ++i)
        for (const Ball* node = playField.trains[i]; node; node = node->next) {
            // The beam runs parallel to z at the ship's x and the launch height, so the distance
            // in x and y alone tells whether a ball crosses it.
            const float dx = node->worldPos.x - ship.position.x, dy = node->worldPos.y - LaunchHeight;
            if (dx * dx + dy * dy >= node->radius * node->radius) continue;
            const float dz = node->worldPos.z - launchZ;
            // A ball of radius 25 centred 300 ahead cuts the beam to 275, its near side.
            if (length > dz) length = dz - node->radius;
        }
    // A near side behind the launch point gives a negative length, which would mirror the beam;
    // zero flattens it instead.
    return length > 0 ? length : 0;
}

void DrawAimBeam(GfxDevice* d)
{
    if (!(AimTimer > 0) || !ship.aimBeam) return;
    GfxDrawStates s = GfxPresetAdditive;
    s.lighting = 0;
    GfxApplyDrawStates(d, s);
    GfxSetTexture(d, 0, ship.beamTexture);
    // Only z is scaled, and before the move, so the beam keeps its thickness and stays rooted at
    // the launch point.
    const Mat4 world = MatMultiply(MatScaling(1, 1, 0.85f * AimBeamLength()),
                                   MatTranslation(ship.position.x, LaunchHeight, ship.position.z + LaunchAhead));
    DrawModel(d, world, ship.aimBeam, 0, false);
}

// During the recoil the ball slides out by 3 units a frame, 15 ahead at frame 5; otherwise it
// rests at LaunchAhead. The silhouette asks here too, which keeps the shadow with the ball.
Vec3 HeldBallPosition()
{
    const float ahead = ship.recoiling ? 3 * ship.recoilFrame : LaunchAhead;
    return {ship.position.x, ship.position.y - 7, ship.position.z + ahead};
}

// A show time of 0.25 gives frame 5; from 0.5 on the last frame, 10, is held.
int BombFrame()
{
    const int frame = int(20 * ship.bombShowTime);
    return frame < 10 ? frame : 10;
}

// Frames 0 to 15 within each second; the last one lasts only 40 ms, since 15 * 64 is already 960.
int LedFrame()
{
    return int((PlatformTicks() % 1000) / 64);
}

// The hands are empty outside play and while whirlpool shots are left. Picture and silhouette
// share this test, so no shadow falls from a ball that is not drawn.
bool HeldBallShown()
{
    return gameState == Playing && WhirlpoolShots <= 0;
}

// A ball-shaped model in the material of a colour; a joker takes its texture by signed
// add, as in the trains, and its colours may run round it.
void DrawInBallMaterial(GfxDevice* d, const Mat4& world, const Model* model, int colour, bool scrollJoker)
{
    // This binds the colour's texture as well, so none is set before the draws below.
    SetBallMaterial(colour, 1, 0);
    if (colour != JokerColour) {
        GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
        DrawModel(d, world, model, 0, false);
        return;
    }
    GfxDrawStates s = GfxPresetOpaqueTextured;
    s.colorOp = GFX_TOP_ADDSIGNED;
    GfxApplyDrawStates(d, s);
    if (scrollJoker) {
        Mat4 scroll = MatIdentity();
        // A two-part texture coordinate gets a 1 as its third part, so row 2 is the shift: 500 ms
        // into the 2000 ms cycle moves u by 0.25.
        scroll.m[2][0] = float(PlatformTicks() % 2000) / 2000.0f;
        GfxSetTransform(d, GFX_TEXTURE0, scroll);
        GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    }
    DrawModel(d, world, model, 0, false);
    // Left on, the transform would also slide the textures of whatever is drawn next on this
    // stage.
    if (scrollJoker) {
        GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
        GfxSetTransform(d, GFX_TEXTURE0, MatIdentity());
    }
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
}

// A loaded bomb takes the place of the current ball, whatever colour that has.
void DrawHeldBall(GfxDevice* d)
{
    if (!HeldBallShown()) return;
    const Vec3 p = HeldBallPosition();
    const Mat4 at = MatTranslation(p.x, p.y, p.z);
    if (BombLoaded) {
        GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
        SetBallMaterial(BombColour, 1, 0);
        DrawModelIf(d, at, ship.bombBody, BombFrame());
        DrawModelIf(d, at, ship.bombLed, LedFrame());
        return;
    }
    if (ship.ball) DrawInBallMaterial(d, at, ship.ball, CurrentBall, true);
}

}  // namespace

void DrawShip()
{
    GfxDevice* d = Assets.device;
    if (!d) return;
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    DrawWhirlpoolRays(d);

    const Mat4 place = ShipMatrix();
    // The rays leave added, unlit states behind, so the hull sets its states and material afresh.
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
    SetHullMaterial(d);
    // The players of the higher ranks get the shark livery.
    GfxTexture* skin = progressState.rank > 4 && ship.altBodyTexture ? ship.altBodyTexture : ship.bodyTexture;
    GfxSetTexture(d, 0, skin);
    DrawModelIf(d, place, ship.body, 0);
    DrawManipulators(d, place, GfxPresetOpaqueTextured);
    // Spin, then offset, then ship: with the offset first the tail would circle the hull's axis
    // instead of turning on its own.
    const Mat4 tailWorld = MatMultiply(
        MatMultiply(MatRotationZ(ship.tailAngle), MatTranslation(kTailOffset.x, kTailOffset.y, kTailOffset.z)), place);
    DrawModelIf(d, tailWorld, ship.tail, 0);
    PlaceTailBubbles(tailWorld);

    DrawAimBeam(d);

    if (ship.nextSocket) {
        // The next ball hops once per recoil: the lift is 0 at frame 0, 1 at frame 5 and back to 0
        // at frame 10.
        const float lift = ship.recoiling ? std::sin(ship.recoilFrame / 10 * kPi) : 0;
        DrawInBallMaterial(d, MatMultiply(MatTranslation(0, lift, 0), place), ship.nextSocket, NextBall, false);
    }
    DrawHeldBall(d);
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
}

// Sets no material or texture: the look belongs to the shadow pass that calls it. It uses the same
// matrices and frames as DrawShip so that shadow and ship agree.
void DrawShipSilhouette()
{
    GfxDevice* d = Assets.device;
    if (!d || (gameState != Playing && gameState != LevelScroll)) return;
    const Mat4 place = ShipMatrix();
    DrawModelIf(d, place, ship.body, 0);
    if (ship.manipulator) {
        const int frame = int(ship.recoilFrame);
        DrawModel(d, place, ship.manipulator, frame, false);
        // The culling is the caller's choice, so it is read from the device, flipped for the
        // mirrored copy and put back. With culling off it stays off.
        const uint32_t cull = GfxGetRenderState(d, GFX_RS_CULLMODE);
        GfxSetRenderState(d, GFX_RS_CULLMODE, cull == GFX_CULL_CW ? GFX_CULL_CCW : cull == GFX_CULL_CCW ? GFX_CULL_CW : cull);
        DrawModel(d, MatMultiply(MatScaling(-1, 1, 1), place), ship.manipulator, frame, false);
        GfxSetRenderState(d, GFX_RS_CULLMODE, cull);
    }
    if (!HeldBallShown()) return;
    const Vec3 p = HeldBallPosition();
    const Mat4 at = MatTranslation(p.x, p.y, p.z);
    if (BombLoaded) {
        DrawModelIf(d, at, ship.bombBody, BombFrame());
        DrawModelIf(d, at, ship.bombLed, LedFrame());
    } else {
        DrawModelIf(d, at, ship.ball, 0);
    }
}
