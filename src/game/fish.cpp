/*
 * Spawns, moves, draws and frees the game's fish. Records come from a fixed pool and hang in
 * linked FishLists; levelFish is the list that the level groups and the bubbles fill. SpawnBubbles
 * starts a bubble on a resting ball and tries to put a fish in it, UpdateBubble grows, holds and
 * shrinks it, and RescueFish or ReleaseFishOfBall ends the hold. UpdateFish steps each fish
 * through its states and books the reward of a rescue. A held fish points at its ball, so it must
 * be rescued or released before that ball's memory is reused.
 */
#include "game/fish.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound_bank.h"
#include "game/play_field.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/scene.h"
#include "world/text.h"

static_assert(MaxFishPerGroup >= MaxFish, "a level group may fill the whole pool");

// The fish of the levels on screen: emptied by the level changes.
FishList levelFish = {};
int fishSavedCount = 0;  // level lifetime; see ResetFishCounts
int fishBonus = 0;       // level lifetime; see ResetFishCounts

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float BubbleTurn = 0.0087266f;     // radians per frame a caught fish turns about y
constexpr float BubbleGrowth = 0.25f;        // the bubble's scale grows by this per second
constexpr float BubbleWait = 20;             // seconds a fish waits to be rescued
// The scale at the end of the growth: 1 + BubbleGrowth * 1. Change the two together, or the bubble
// jumps when it reaches its full size.
constexpr float FullBubbleScale = 1.25f;
constexpr int FishPoints = 1500;
constexpr float MinSwimSpeed = 40;
constexpr float ScareRadius = 30;
// Multiplies both the swimming step and the animation rate of a fish that ScareFish has hit; 1 is
// the calm value.
constexpr float Scared = 2.5f;
constexpr float CullX = 700;                 // fish this far to either side are off screen
constexpr uint32_t SavedColour = 0xbb44bbbbu;

// The pool: a free list threaded through the unused records' next links.
Fish fishPool[MaxFish];
Fish* freeFish = nullptr;
int fishInUse = 0;
bool poolReady = false;
// Must equal the number of levelFish records with a ball: RescueFish and ReleaseFishOfBall return
// at once on 0, so a count too low would leave fish pointing at balls that are gone.
int heldFish = 0;  // fish of levelFish held by a ball: most frees need not look

// Takes a zeroed record off the free list, or gives null when the pool is used up. The zeroing
// matters to callers: ball, speed, rescued and levelCounter all start at 0 without being set
// again.
Fish* NewFish()
{
    if (!poolReady) {
        freeFish = nullptr;
        // Threaded from the back, so that record 0 is handed out first.
        for (int i = MaxFish - 1; i >= 0; --i) {
            fishPool[i].next = freeFish;
            freeFish = &fishPool[i];
        }
        fishInUse = 0;
        poolReady = true;
    }
    if (!freeFish) return nullptr;
    Fish* fish = freeFish;
    freeFish = fish->next;
    ++fishInUse;
    std::memset(static_cast<void*>(fish), 0, sizeof(Fish));
    return fish;
}

// The record must already be out of its list, because its next link now serves the free list.
// Filter sees to that.
void DropFish(Fish* fish)
{
    if (fish->ball) --heldFish;
    fish->ball = nullptr;
    fish->next = freeFish;
    freeFish = fish;
    --fishInUse;
}

void Append(FishList* list, Fish* fish)
{
    fish->next = nullptr;
    if (list->last) list->last->next = fish;
    else list->first = fish;
    list->last = fish;
    ++list->count;
}

// Removes and frees every fish of the list for which keep says no.
template <typename Keep>
void Filter(FishList* list, Keep keep)
{
    Fish* before = nullptr;
    Fish* fish = list->first;
    while (fish) {
        // Read before the fish is dropped, since DropFish overwrites next.
        Fish* next = fish->next;
        if (keep(fish)) {
            before = fish;
        } else {
            if (before) before->next = next;
            else list->first = next;
            // Dropping the tail moves last back to the fish kept before it, or to null when none
            // was kept; Append relies on last to find the end.
            if (list->last == fish) list->last = before;
            --list->count;
            DropFish(fish);
        }
        fish = next;
    }
}

// min + rand() % trunc(max - min); a box without room on the axis gives min.
float RandomIn(float min, float max)
{
    // From -5 to 5.7 the range is 10, so a non-negative draw lands on -5, -4 and so on up to 4.
    const double range = std::trunc(double(max) - double(min));
    // Written as a negation so that NaN also ends here; it keeps the modulo below from dividing by
    // 0 as well.
    if (!(range >= 1)) return min;
    const long long span = range > 2147483647.0 ? 2147483647LL : (long long)range;
    return min + float(GameRandom() % span);
}

void ChooseTarget(Fish* fish)
{
    const float* b = fish->bounds;
    fish->target.z = RandomIn(b[2], b[5]);
    fish->target.y = RandomIn(b[1], b[4]);
    fish->target.x = RandomIn(b[0], b[3]);
}

// The rotation that points the fish's +x at its target, its z level. False where no such
// frame exists (the target straight above, below or at the fish): the fish keeps its way.
bool FacingTarget(const Fish* fish, Quat* out)
{
    // Builds three axes at right angles: x along the way to the target, z level and square to it,
    // y from their cross product. A target straight along +x gives the identity.
    const Vec3 d = Vec3Sub(fish->target, fish->position);
    const float length = Vec3Length(d);
    if (!(length > 1e-4f)) return false;
    const Vec3 x = Vec3Scale(d, 1 / length);
    Vec3 z = {-x.z, 0, x.x};
    // The level part of the unit direction. Near 0 the way is vertical and z would have no
    // direction to normalize to.
    const float side = Vec3Length(z);
    if (!(side > 1e-4f)) return false;
    z = Vec3Scale(z, 1 / side);
    const Vec3 y = Vec3Normalize(Vec3Cross(z, x));
    // The axes go in as rows, which fits the scale, rotation, translation order of
    // FishWorldMatrix.
    Mat4 m = MatIdentity();
    m.m[0][0] = x.x, m.m[0][1] = x.y, m.m[0][2] = x.z;
    m.m[1][0] = y.x, m.m[1][1] = y.y, m.m[1][2] = y.z;
    m.m[2][0] = z.x, m.m[2][1] = z.y, m.m[2][2] = z.z;
    *out = QuatNormalize(QuatFromMatrix(m));
    return true;
}

float WrapFrame(float frame, const Model* model)
{
    const float frames = model ? float(model->frameCount) : 0;
    if (!(frames > 0)) return 0;
    frame = std::fmod(frame, frames);
    // fmod keeps the sign of its input: with 12 frames, -1 stays -1 and becomes 11 here. A null
    // model or one without frames has already given 0.
    return frame < 0 ? frame + frames : frame;
}

// Where and how big a fish is drawn; false when it is not drawn at all.
bool FishWorldMatrix(const Fish* fish, Mat4* world)
{
    if (!fish->model) return false;
    float s = fish->size;
    if (fish->state == FishInBubble) {
        const Ball* ball = fish->ball;
        // A held fish is drawn during unpaused play only, and not while its ball is hidden.
        if (!ball || gameState != Playing || Paused || ball->hidden) return false;
        // The fish grows with its bubble; while the bubble is still small it is not there.
        s = fish->size - (FullBubbleScale - ball->scale);
        // A fish of size 0.2 shows once the ball's scale passes 1.05, and has its whole 0.2 at
        // 1.25.
        if (!(s > 0)) return false;
    }
    float x = fish->position.x + slideOffset;
    // The fish of the incoming level arrive with it.
    if (gameState == LevelScroll && fish->levelCounter == 0) x += LevelScrollWidth;
    // Tested after the scroll offsets, so it is the place on screen that counts and not the fish's
    // own position.
    if (!(std::fabs(x) < CullX)) return false;
    *world = MatMultiply(MatMultiply(MatScaling(s, s, s), MatRotationQuat(fish->orientation)),
                         MatTranslation(x, fish->position.y, fish->position.z));
    return true;
}

}  // namespace

Fish* SpawnFish(FishList* list, const char* modelName, const char* textureName, Vec3 position,
                const float bounds[6], float scale1, float scale2, int env)
{
    // Gives null, with nothing appended, on a missing list or name, a path too long for the
    // buffer, a model that fails to load or an empty pool.
    if (!list || !modelName || !modelName[0]) return nullptr;
    // Nothing to load when there is no record to give it.
    if (poolReady && !freeFish) return nullptr;
    char path[300];
    if (std::snprintf(path, sizeof path, "Models\\Common\\%s", modelName) >= int(sizeof path)) return nullptr;
    Model* model = LoadModel(path);
    if (!model) return nullptr;
    Fish* fish = NewFish();
    if (!fish) return nullptr;

    fish->state = FishChoosing;
    fish->orientation = fish->targetOrientation = QuatIdentity();
    fish->scare = 1;
    fish->env = env;
    fish->model = model;
    const char* skin = textureName && textureName[0] ? textureName : model->textureName;
    fish->texture = skin[0] ? LoadTexture(skin) : nullptr;
    std::memcpy(fish->bounds, bounds ? bounds : DefaultFishBounds, sizeof fish->bounds);
    // A box of six zeros counts as not given and takes the default one.
    bool empty = true;
    for (float v : fish->bounds) empty &= v == 0;
    if (empty) std::memcpy(fish->bounds, DefaultFishBounds, sizeof fish->bounds);
    // Swaps reversed limits. RandomIn needs min below max: a reversed axis would pin every target
    // to one value.
    for (int axis = 0; axis < 3; ++axis)
        if (fish->bounds[axis] > fish->bounds[axis + 3]) {
            const float low = fish->bounds[axis + 3];
            fish->bounds[axis + 3] = fish->bounds[axis];
            fish->bounds[axis] = low;
        }

    // An x above RandomFishPlace is a request for a random place in the box, not a position;
    // SpawnLevelGroupFish asks this way.
    if (position.x > RandomFishPlace) {
        const float* b = fish->bounds;
        position.x = b[0] + (b[3] - b[0]) * GameRandomUnit();
        position.y = b[1] + (b[4] - b[1]) * GameRandomUnit();
        position.z = b[2] + (b[5] - b[2]) * GameRandomUnit();
    }
    fish->position = fish->target = position;
    // The fish starts at scale1 and grows to fullSize while it swims, by 0.3 a second.
    fish->size = scale1;
    fish->fullSize = scale1 + (scale2 - scale1) * GameRandomUnit();
    fish->frame = WrapFrame(GameRandomUnit() * 60, model);
    // A random start keeps fish spawned together from dashing together.
    fish->dashTime = GameRandomUnit();
    Append(list, fish);
    return fish;
}

void SpawnLevelGroupFish(const char* model, const char* texture, const float bounds[6], float scale1,
                         float scale2, int env)
{
    SpawnFish(&levelFish, model, texture, {RandomFishPlace + 1, 0, 0}, bounds, scale1, scale2, env);
}

void ResetFishCounts()
{
    fishSavedCount = 0;
    fishBonus = 0;
}

// Uses the first group marked inBubble and does nothing when the level has none. The ball pointer
// and heldFish are set together, as DropFish and RescueFish undo them together.
void CatchFishInBubble(Ball* ball)
{
    if (!ball) return;
    const FishGroup* group = nullptr;
    for (int g = 0; g < levelRecord.fishGroupCount && g < MaxFishGroups && !group; ++g)
        if (levelRecord.fishGroups[g].inBubble == 1) group = &levelRecord.fishGroups[g];
    if (!group) return;
    Fish* fish = SpawnFish(&levelFish, group->modelName, group->textureName, {0, 0, 0}, BubbleFishBounds,
                           group->scale1, group->scale2, levelRecord.env);
    // Without its model or a free record the bubble rises empty.
    if (!fish) return;
    fish->ball = ball;
    ++heldFish;
    fish->state = FishInBubble;
    fish->rescued = 1;
    // Replaces the size SpawnFish drew: with scale2 at 2 and a draw of 0.5 it is 0.95 * 2 = 1.9.
    fish->fullSize = (0.8f + 0.3f * GameRandomUnit()) * group->scale2;
}

// Steps fishState 1 (growing, one second), 3 (full, waiting), 2 (shrinking, one second) and back
// to 0. The radius follows the scale throughout: at phase 0.5 both are 1.125 times normal.
void UpdateBubble(Ball* ball, float dt)
{
    if (!ball) return;
    if (ball->fishState == 1) {
        ball->bubblePhase += dt;
        ball->scale = 1 + BubbleGrowth * ball->bubblePhase;
        ball->radius = BallRadius * ball->scale;
        if (ball->bubblePhase > 1) {
            ball->fishState = 3;
            ball->scale = FullBubbleScale;
            ball->radius = BallRadius * FullBubbleScale;
        }
    } else if (ball->fishState == 3) {
        ball->fishTimer += dt;
        if (ball->fishTimer > BubbleWait) {
            PlaySound("Sound\\Fish_Out.ogg", 1);
            // Shrinking runs the same formula backwards from phase 1, so it starts at the full
            // scale without a jump.
            ball->bubblePhase = 1;
            ball->fishState = 2;
        }
    } else if (ball->fishState == 2) {
        ball->bubblePhase -= dt;
        ball->scale = 1 + BubbleGrowth * ball->bubblePhase;
        ball->radius = BallRadius * ball->scale;
        if (ball->bubblePhase < 0) {
            ball->scale = 1;
            ball->fishState = 0;
            ball->radius = BallRadius;
            // The fish slipped out and is gone.
            ReleaseFishOfBall(ball);
        }
    }
}

// Detaches the fish and marks it; the points and the count follow in its next UpdateFish. With
// ball null, a later ReleaseFishOfBall for this ball leaves the fish alive.
void RescueFish(Ball* ball)
{
    if (!ball || heldFish == 0) return;
    for (Fish* fish = levelFish.first; fish; fish = fish->next) {
        if (fish->ball != ball) continue;
        PlaySound("Sound\\Fish_Explode.ogg", 1);
        const Vec3 at = ball->worldPos;
        AddPopupText(&LevelPopups, "text_font.gfd", "FISH SAVED!", SavedColour, at.x, at.y + 60, at.z, 0, 0.95f,
                     1.33f);
        fish->ball = nullptr;
        --heldFish;
        fish->state = FishRescued;
    }
}

void ReleaseFishOfBall(Ball* ball)
{
    if (!ball || heldFish == 0) return;
    Filter(&levelFish, [ball](const Fish* fish) { return fish->ball != ball; });
}

void SpawnBubbles()
{
    if (Paused) return;
    for (int t = 0; t < playField.trainCount; ++t) {
        Pusher* train = playField.trains[t];
        // Checked again for each train: a bubble started on one train sets the cooldown, which
        // stops the scan here at the next. One call thus starts one bubble at most.
        if (playField.fishCooldown > 0) return;
        for (const Ball* b = train->next; b; b = b->next)
            if (b->fishState == 3) return;
        for (Ball* b = train->next; b; b = b->next) {
            if (b->state != Resting || b->fishState != 0 || b->colour >= 10 || b->colour < 0 || !(b->position > 0))
                continue;
            b->fishTimer = 0;
            // One chance in 400 for each fitting ball on each call, so the rate grows with the
            // length of the trains.
            if (GameRandom() % 400 != 3) continue;
            PlaySound("Sound\\Fish_In.ogg", 1);
            b->bubblePhase = 0;
            b->fishState = 1;
            CatchFishInBubble(b);
            // Each rescue makes the next bubble wait a little longer.
            playField.fishCooldown = 55 + 5 * float(fishSavedCount);
            break;
        }
    }
}

void UpdateFish(Fish* fish, float dt)
{
    if (!fish) return;
    // The weight takes 180 seconds to fall from 1 to 0, so the share of the turn made per update
    // starts tiny and grows.
    if (fish->turnWeight > 0) fish->turnWeight -= dt / 180;
    else fish->turnWeight = 0;

    float boost = 0;
    switch (fish->state) {
    case FishInBubble:
        fish->orientation = QuatNormalize(QuatMultiply(fish->orientation, QuatRotationAxis({0, 1, 0}, BubbleTurn)));
        if (fish->ball) {
            const Ball* ball = fish->ball;
            // Lifts the fish with the growing ball, by 6.25 at scale 1.25. A rescued fish sets off
            // from this position.
            fish->position = Vec3Add(ball->worldPos, {0, (ball->scale - 1) * 25, 0});
        }
        break;
    // Lasts a single update, so that the points and the count are added once; the fish then swims
    // on as any other.
    case FishRescued: {
        fishBonus += FishPoints;
        ++fishSavedCount;
        fish->state = FishSwimming;
        fish->rescued = 1;
        // Away to the right and up.
        const float dx = 600 + float(GameRandom() % 100 - 50);
        const float dz = float(GameRandom() % 100 - 50);
        fish->target = Vec3Add(fish->position, {dx, 200, dz});
        fish->turnWeight = 1;
        // Above the normal 40; the swimming state takes it back down at 40 a second, in 0.75
        // seconds.
        fish->speed = 70;
        AddGameplayEmitter(EffectRescuedFish, fish->position, nullptr);
        break;
    }
    case FishChoosing:
        ChooseTarget(fish);
        fish->turnWeight = 1;
        fish->state = FishSwimming;
        break;
    case FishSwimming: {
        // At half a unit per second a dash lasts two seconds, and its boost rises to 50 at the
        // middle and falls back to 0. Between dashes the timer runs past 1, and each update then
        // has one chance in 10 to start the next.
        fish->dashTime += 0.5f * dt;
        if (fish->dashTime > 1) {
            if (fish->dashing) {
                fish->dashing = 0;
                fish->dashTime = 0;
            } else if (GameRandom() % 10 == 5) {
                fish->dashing = 1;
                fish->dashTime = 0;
            }
        }
        if (fish->dashing) boost = 50 * std::sin(kPi * fish->dashTime);

        Quat facing;
        if (FacingTarget(fish, &facing)) {
            fish->targetOrientation = facing;
            // A weight near 1 keeps most of the old way: the fish turns gradually.
            fish->orientation = QuatNormalize(QuatSlerp(fish->targetOrientation, fish->orientation, fish->turnWeight));
        }
        const Vec3 forward = Vec3Normalize(Vec3TransformNormal({1, 0, 0}, MatRotationQuat(fish->orientation)));
        fish->position =
            Vec3Add(fish->position, Vec3Scale(forward, (fish->speed + boost) * fish->fullSize * fish->scare * dt));
        if (fish->speed > MinSwimSpeed) fish->speed -= MinSwimSpeed * dt;
        else fish->speed = MinSwimSpeed;
        if (fish->size < fish->fullSize) fish->size = std::fmin(fish->size + 0.3f * dt, fish->fullSize);
        // Near enough: the next update picks a new target. Without this margin a fish could circle
        // a point it cannot hit exactly.
        if (Vec3Length(Vec3Sub(fish->target, fish->position)) < 20) fish->state = FishChoosing;
        break;
    }
    default:
        fish->state = FishChoosing;
        break;
    }
    // Uses the same factors as the swimming step, about 1.5 frames per unit swum, so the strokes
    // keep pace with the movement. A fish in a bubble has speed 0 and holds its frame.
    fish->frame = WrapFrame(fish->frame + fish->scare * dt * (fish->speed + boost) * 1.5f * fish->fullSize,
                            fish->model);
}

void UpdateFishList(FishList* list, float dt)
{
    if (!list) return;
    for (Fish* fish = list->first; fish; fish = fish->next) UpdateFish(fish, dt);
}

// Sets no draw states and binds no texture: the caller must have done so. A fish without a texture
// is skipped, as in DrawFish.
void DrawOneFish(const Fish* fish)
{
    GfxDevice* device = Assets.device;
    Mat4 world;
    if (!device || !fish || !fish->texture || !FishWorldMatrix(fish, &world)) return;
    DrawModel(device, world, fish->model, int(fish->frame), false);
}

void DrawFish(FishList* list)
{
    GfxDevice* device = Assets.device;
    if (!device || !list || !list->first) return;
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    for (const Fish* fish = list->first; fish; fish = fish->next) {
        Mat4 world;
        if (!fish->texture || !FishWorldMatrix(fish, &world)) continue;
        GfxSetTexture(device, 0, fish->texture);
        DrawModel(device, world, fish->model, int(fish->frame), false);
    }
    GfxSetTexture(device, 0, nullptr);
}

void ScareFish(FishList* list, Vec3 rayOrigin, Vec3 rayDirection)
{
    if (!list) return;
    for (Fish* fish = list->first; fish; fish = fish->next) {
        if (SphereBoundProbe(fish->position, ScareRadius, rayOrigin, rayDirection)) {
            // A new target on the first hit only; a fish that stays in the ray keeps its course
            // instead of choosing again on every call.
            if (fish->scare < 1.1f) ChooseTarget(fish);
            fish->scare = Scared;
        } else {
            fish->scare = 1;
        }
    }
}

// A negative env removes every fish. Otherwise a fish stays only if it shares env and is out of
// its bubble: rescued ones by an even chance, the others while their levelCounter is 0.
void ClearFish(FishList* list, int env)
{
    if (!list) return;
    Filter(list, [env](const Fish* fish) {
        // A fish still in its bubble goes with its level's balls.
        if (env < 0 || fish->env != env || fish->state == FishInBubble) return false;
        if (fish->rescued) return (GameRandom() & 1) != 0;
        return fish->levelCounter == 0;
    });
}

void ShiftRescuedFish(FishList* list)
{
    if (!list) return;
    for (Fish* fish = list->first; fish; fish = fish->next)
        if (fish->rescued) {
            fish->position.x -= LevelScrollWidth;
            fish->bounds[0] -= LevelScrollWidth;
        }
}

// A spawned fish starts at 0, which FishWorldMatrix and ClearFish read as belonging to the newest
// level. Raising the counters before the next level's fish spawn keeps the two sets apart.
void RaiseFishLevelCounters(FishList* list)
{
    if (!list) return;
    for (Fish* fish = list->first; fish; fish = fish->next) ++fish->levelCounter;
}

void FreeFishList(FishList* list)
{
    if (!list) return;
    // Goes through Filter so that the records return to the pool and heldFish stays right;
    // clearing the list alone would lose them.
    Filter(list, [](const Fish*) { return false; });
    *list = {};
}

int FishInUse() { return fishInUse; }
