/*
 * Runs the bonus capsules from drop to disappearance, and the two area blasts, bomb and whirlpool.
 * A bonus rides on its ball while attached, flies towards the ship once launched, and is then
 * either caught or sinks away; its record comes from a fixed pool and returns there. UpdateBonuses
 * moves the list each frame and hands a catch to ApplyBonusEffect, which acts only through shared
 * game state: timers, whirlpool shots and what the ship holds. Both blasts first collect their
 * victims from the trains and then delete them through one shared routine. Drawing only reads the
 * list and the matrices left by the last update.
 */
#include "game/bonuses.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound_bank.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/text.h"

Bonus* firstBonus = nullptr;  // emptied at level changes
// Level lifetime; see ResetBonusValues.
float AimTimer = 0;
float SlowTimer = 0;
float StopTimer = 0;
// The last whole second of the stop already ticked off. It starts level with StopTimer and drops
// by one each time the timer passes below it.
float StopSecond = 0;
float BackTimer = 0;
int WhirlpoolShots = 3;

void ResetBonusValues()
{
    AimTimer = SlowTimer = StopTimer = StopSecond = BackTimer = 0;
    WhirlpoolShots = 0;
}

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
// The countdown leaves a timer alone once it is at or below this, so an expired timer rests near
// zero, on either side of it, rather than exactly at 0.
constexpr float TimerActive = 0.01f;
constexpr float SinkSpeed = 14;
constexpr float MissHeight = 5;       // a bonus lower than this was not caught
constexpr float GoneHeight = -5;
constexpr float ShadowHeight = 4;     // lower bonuses cast no shadow
constexpr int CatchPoints = 2500;
constexpr float SettledSpin = 5.9832f;
constexpr int BlastPoints = 150;      // the k-th victim of one blast is worth k times this
constexpr float WhirlpoolRadius = 50;
constexpr uint32_t CaptionColour = 0xcc8888eeu;
constexpr uint32_t BlastColour = 0xdd8888eeu;
constexpr uint32_t CountdownColour = 0xccff8888u;

struct KindRow {
    const char* texture;
    const char* caption;
    const char* sound;
};
// Indexed by bonus kind, so the rows must keep the order of the kind constants. Bonuses hold the
// caption pointer itself, which works because the strings live for the whole run.
const KindRow kKinds[BonusKindCount] = {
    {"BonusAim.dds", "AIM", "Sound\\Bonus_Aim.ogg"},
    {"BonusStop.dds", "STOP", "Sound\\Bonus_Stop.ogg"},
    {"BonusBomb.dds", "BOMB", "Sound\\Bonus_Blow.ogg"},
    {"BonusJoker.dds", "JOKER BALL", "Sound\\Bonus_Joker.ogg"},
    {"BonusBack.dds", "MOVE BACK", "Sound\\Bonus_Back.ogg"},
    {"BonusSlow.dds", "SLOW", "Sound\\Bonus_Slow.ogg"},
    {"BonusMega.dds", "WHIRLPOOL", "Sound\\whirp_up.ogg"},
};

// The pool: a free list threaded through the unused records' next links.
Bonus bonusPool[MaxBonuses];
Bonus* freeBonuses = nullptr;
int bonusesInUse = 0;
bool poolReady = false;

// Takes a cleared record off the free list, or returns null when all MaxBonuses are in use. The
// list is threaded on the first call, from the last record down, so that the first bonus gets
// bonusPool[0].
Bonus* NewBonus()
{
    if (!poolReady) {
        freeBonuses = nullptr;
        for (int i = MaxBonuses - 1; i >= 0; --i) {
            bonusPool[i].next = freeBonuses;
            freeBonuses = &bonusPool[i];
        }
        bonusesInUse = 0;
        poolReady = true;
    }
    if (!freeBonuses) return nullptr;
    Bonus* bonus = freeBonuses;
    freeBonuses = bonus->next;
    ++bonusesInUse;
    // Clearing also nulls the next link, which DropBonus relies on when it appends the record to
    // the list. It must follow the read of the free link above. It leaves trailEmitter at 0, which
    // counts as an emitter here, so the caller has to set that field.
    std::memset(static_cast<void*>(bonus), 0, sizeof(Bonus));
    return bonus;
}

// Unlinks the bonus (before is its predecessor, null for the first) and frees it; its
// trail stops spawning and dies out.
void RemoveBonus(Bonus* before, Bonus* bonus)
{
    if (before) before->next = bonus->next;
    else firstBonus = bonus->next;
    if (bonus->trailEmitter >= 0) StopEmitter(&particleList, bonus->trailEmitter);
    // The link now leads into the free list, so a loop over the bonuses must read next before it
    // removes one.
    bonus->next = freeBonuses;
    freeBonuses = bonus;
    --bonusesInUse;
}

// Brings an angle into 0 to two pi. fmod keeps the sign of its argument, so a negative remainder
// is lifted by a full turn.
float Wrap(float angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

void StartShake()
{
    if (!shakeCamera) return;
    shakeCamera->shakeStrength = 500;
    shakeCamera->shakeDuration = 0.1f;
    shakeCamera->shakeTimer = 0;
}

// Victims of one blast, collected before any is deleted (a blast can take every ball).
Ball* victims[MaxBalls];

// Deletes the collected balls in order, each worth 150 more than the one before; a fish
// in a victim's bubble is saved, but without a match's extra progress and bonus.
void DestroyVictims(int count, int32_t style)
{
    // Grows by 150 per victim and is added to the score each time: three balls show 150, 300 and
    // 450 and bring 900 in all.
    int points = 0;
    char text[16];
    for (int i = 0; i < count; ++i) {
        Ball* n = victims[i];
        Ball* before = n->prev;
        Ball* after = n->next;
        // Each victim is unlinked before the next is handled, so a run of neighbouring victims
        // closes up step by step. The survivors on both sides end up linked but not marked as
        // joined, as the balls between them are gone.
        if (before) {
            before->next = after;
            before->joinedNext = 0;
        }
        if (after) {
            after->prev = before;
            after->joinedPrev = 0;
        }
        points += BlastPoints;
        // Copied because the popup and the explosion need the place, and the ball is freed at the
        // end of the pass.
        const Vec3 at = n->worldPos;
        std::snprintf(text, sizeof text, "%d", points);
        AddPopupText(&LevelPopups, "text_font.gfd", text, BlastColour, at.x, at.y + 15, at.z, 0, 0.7f, 1.33f);
        Score += points;
        RescueFish(n);
        AddLevelProgress(1);
        StartExplosion(at, n->colour, style);
        FreeBall(n);
    }
}

// The balls of every train (never a pusher) past the path's start that the test takes,
// and the extra node when it lies in a train, in list order.
template <typename Inside>
int CollectVictims(const Ball* extra, Inside inside)
{
    // Starting at train->next skips the pusher. The extra node is taken without the position and
    // range tests, but only if the walk meets it; the count stops at MaxBalls, the size of
    // victims.
    int count = 0;
    for (int t = 0; t < playField.trainCount; ++t) {
        Pusher* train = playField.trains[t];
        for (Ball* n = train->next; n && count < MaxBalls; n = n->next)
            if (n == extra || (n->position > 0 && inside(n->worldPos))) victims[count++] = n;
    }
    return count;
}

}  // namespace

const char* BonusTextureName(int kind) { return kind >= 0 && kind < BonusKindCount ? kKinds[kind].texture : nullptr; }
const char* BonusCaption(int kind) { return kind >= 0 && kind < BonusKindCount ? kKinds[kind].caption : nullptr; }
const char* BonusCatchSound(int kind) { return kind >= 0 && kind < BonusKindCount ? kKinds[kind].sound : nullptr; }

Bonus* DropBonus(int kind, Ball* ball)
{
    // Kind -1 asks for a random one, and the train front farthest along either path decides the
    // choice. The whirlpool is the seventh row and neither draw reaches it, so it comes only when
    // asked for by kind.
    if (kind == -1) {
        const int rc = GameRandom();
        const float m = std::fmax(playField.pathFronts[0], playField.pathFronts[1]);
        // Far in, every timer bonus can come; early on only aim, stop, bomb and joker.
        kind = m > 0.3f ? GameRandom() % 6 : rc & 3;
        // Near the end a move back is likely.
        if (m > 0.95f && GameRandomUnit() < 0.5f) kind = BonusBack;
    }
    // Checked before a record is taken, so a refused drop uses up nothing from the pool.
    if (kind < 0 || kind >= BonusKindCount || !ball) return nullptr;
    Bonus* bonus = NewBonus();
    if (!bonus) return nullptr;
    bonus->spin = float(GameRandom() % 100) / 100;
    // In half turns per second, since UpdateBonus multiplies it by pi: 15 is seven and a half
    // turns a second.
    bonus->spinSpeed = 15;
    bonus->kind = kind;
    bonus->texture = LoadTexture(kKinds[kind].texture);
    bonus->caption = kKinds[kind].caption;
    bonus->attached = 1;
    // While attached, every update reads the ball's place through this pointer, so LaunchBonus has
    // to cut the link before the ball's record is reused.
    bonus->ball = ball;
    bonus->position = ball->worldPos;
    bonus->trailEmitter = AddGameplayEmitter(EffectBonusTrail, ball->worldPos, nullptr);
    Bonus** tail = &firstBonus;
    while (*tail) tail = &(*tail)->next;
    *tail = bonus;
    PlaySound("Sound\\Bonus_Create.ogg", 1);
    // A step of no time builds the matrix, so the bonus can be drawn before its first regular
    // update.
    UpdateBonus(bonus, 0);
    return bonus;
}

// Aims the throw to reach BonusLandingY and BonusLandingZ after exactly two seconds, with x
// unchanged. Height after t seconds is y + v*t - g*t*t/2; with v = g + (landing - y)/2 the gravity
// terms cancel at t = 2 and leave the landing height. The ball's last place is fetched before the
// link to it is dropped.
void LaunchBonus(Bonus* bonus)
{
    if (!bonus) return;
    if (bonus->attached && bonus->ball) bonus->position = bonus->ball->worldPos;
    bonus->attached = 0;
    bonus->ball = nullptr;
    bonus->velocity.x = 0;
    bonus->velocity.z = (BonusLandingZ - bonus->position.z) / 2;
    bonus->velocity.y = BonusGravity + (BonusLandingY - bonus->position.y) / 2;
}

void UpdateBonus(Bonus* b, float dt)
{
    b->spin = Wrap(b->spin + b->spinSpeed * kPi * dt);
    b->matrix = MatRotationY(b->spin);
    if (b->sinking) {
        b->position.y -= SinkSpeed * dt;
        b->matrix = MatMultiply(MatRotationY(b->spin), MatRotationX(b->tumble));
    } else if (b->attached) {
        if (b->ball) b->position = b->ball->worldPos;
    } else {
        // Only flight slows the spin: from 15 at 12 per second it reaches the floor of 0.09 after
        // about 1.24 seconds. That floor lies below the 0.1 tested further down, which is what
        // starts the settling; an attached bonus keeps its 15 and never settles.
        b->spinSpeed = std::fmax(b->spinSpeed - 12 * dt, 0.09f);
        b->tumble = Wrap(b->tumble + b->spinSpeed * kPi * dt);
        b->matrix = MatMultiply(MatRotationY(b->spin), MatRotationX(b->tumble));
        // The exact step of a throw under gravity, so that the bonus comes down where the
        // launch aimed it whatever the frame rate.
        b->position.x += b->velocity.x * dt;
        b->position.y += (b->velocity.y - 0.5f * BonusGravity * dt) * dt;
        b->position.z += b->velocity.z * dt;
        // Has to follow the height step, which needs the speed from the start of the frame. Two
        // steps of half a second then rise v - g/2 in total, the same as one step of a second.
        b->velocity.y -= BonusGravity * dt;
        if (b->trailEmitter >= 0) {
            const Mat4 at = MatTranslation(b->position.x, b->position.y, b->position.z);
            SetEmitterMatrix(&particleList, b->trailEmitter, &at.m[0][0]);
        }
    }
    if (!b->sinking && b->spinSpeed < 0.1f) {
        // The capsule settles facing the player.
        if (b->tumble < kPi / 2 || b->tumble > kPi / 2 + 0.2f) b->tumble += kTwoPi * dt;
        if (b->spin < SettledSpin) b->spin += kPi * dt;
    }
    // Each branch above may replace the whole matrix with a pure rotation, so the position is
    // written in last.
    b->matrix.m[3][0] = b->position.x;
    b->matrix.m[3][1] = b->position.y;
    b->matrix.m[3][2] = b->position.z;
}

void UpdateBonuses(float dt)
{
    Bonus* before = nullptr;
    Bonus* b = firstBonus;
    while (b) {
        // Read first because RemoveBonus reuses the link for the free list.
        Bonus* next = b->next;
        UpdateBonus(b, dt);
        bool gone = false;
        // The catch is tested before the miss, so a bonus that is both near the ship and too low
        // still counts as caught. A sinking one can no longer be caught.
        if (!b->sinking && !b->attached && Vec3Length(Vec3Sub(b->position, ship.position)) < BonusCatchDistance) {
            PlaySound(kKinds[b->kind].sound, 1);
            ApplyBonusEffect(b->kind);
            Score += CatchPoints;
            AddPopupText(&LevelPopups, "text_font.gfd", b->caption, CaptionColour, b->position.x, b->position.y,
                         b->position.z, 0, 0.65f, 1.33f);
            gone = true;
        } else if (!b->sinking && !b->attached && b->position.y < MissHeight) {
            PlaySound("Sound\\Bonus_Lost.ogg", 1);
            b->sinking = 1;
            AddGameplayEmitter(EffectMissedBonus, {b->position.x, 0, b->position.z - 10}, nullptr);
        }
        // A missed bonus stays in the list while it sinks; from height 5 to -5 at 14 per second
        // takes about 0.7 seconds.
        if (gone || b->position.y < GoneHeight) {
            RemoveBonus(before, b);
        } else {
            before = b;
        }
        b = next;
    }
}

void ApplyBonusEffect(int kind)
{
    const int rank = progressState.rank;
    switch (kind) {
    case BonusBomb:
        // The bomb takes the place of whatever the ship held, a joker too.
        BombLoaded = 1;
        CurrentBall = BombColour;
        ship.bombShowTime = 0;
        break;
    case BonusJoker:
        BombLoaded = 0;
        CurrentBall = JokerColour;
        ship.bombShowTime = 0;
        break;
    case BonusWhirlpool:
        // Shots add up over several catches, unlike the timers, which a new catch sets afresh.
        WhirlpoolShots += rank < 4 ? 1 : rank < 9 ? 2 : 3;
        ship.whirlTarget = 1;
        break;
    default:
        break;
    }
    // The range also spans bomb and joker, which ApplyTimerBonus passes over in its default case.
    if (kind >= BonusAim && kind <= BonusSlow) ApplyTimerBonus(kind);
}

void ApplyTimerBonus(int kind)
{
    const int rank = progressState.rank;
    switch (kind) {
    case BonusAim: AimTimer = rank > 7 ? 40.0f : rank > 5 ? 30.0f : rank > 1 ? 20.0f : 10.0f; break;
    case BonusStop:
        StopTimer = 5;
        StopSecond = 5;
        break;
    case BonusBack: BackTimer = 5; break;
    case BonusSlow: SlowTimer = 5; break;
    default: break;
    }
}

// Counts down slow, move back and stop; AimTimer is not touched here.
void CountDownBonusTimers(float dt)
{
    if (SlowTimer > TimerActive) SlowTimer -= dt;
    if (BackTimer > TimerActive) BackTimer -= dt;
    if (StopTimer > TimerActive) {
        // Both start at 5, so the first tick comes on the call after the timer first drops.
        // StopSecond then goes 4, 3, 2, 1, 0 with factors -1/3, 0, 1/3, 2/3 and 1, so only the
        // last three ticks are heard.
        if (StopSecond > StopTimer) {
            StopSecond -= 1;
            // Louder towards the end; the first tick's factor is below 0 and plays silent.
            PlaySound("Sound\\Second.ogg", (3 - StopSecond) / 3);
        }
        StopTimer -= dt;
    }
}

// Shows the bomb's countdown, one number per 0.6 seconds and at most one per call. When
// bombNextTick rises from 0 to 0.6 the number is 5 - 1 = 4, at 1.2 it is 3; from zero down nothing
// is shown, though the ticks go on. The blast itself is not started here.
void AdvanceBomb(Ball* bomb, float dt)
{
    if (!bomb) return;
    bomb->bombTimer += dt;
    if (bomb->bombTimer < bomb->bombNextTick) return;
    bomb->bombNextTick += 0.6f;
    const int m = 5 - int(std::trunc(bomb->bombNextTick / 0.6f));
    if (m <= 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", m);
    const Vec3 at = bomb->worldPos;
    AddPopupText(&LevelPopups, "text_font.gfd", text, CountdownColour, at.x, at.y, at.z, 0, 0.75f, 1.33f);
}

void ExplodeBomb(Ball* bomb)
{
    if (!bomb) return;
    const int rank = progressState.rank;
    // Ranks 0 to 2 reach 60, 3 to 6 reach 100, and higher ones 130. The distance includes height
    // and must be strictly less.
    const float radius = rank > 6 ? 130.0f : rank > 2 ? 100.0f : 60.0f;
    StartShake();
    PlaySound("Sound\\Bonus_Bomb_Explode.ogg", 1);
    // The bomb goes with its blast wherever it is; a bomb left behind would blow again
    // every frame.
    const Vec3 centre = bomb->worldPos;
    const int count = CollectVictims(bomb, [centre, radius](Vec3 p) {
        return Vec3Length(Vec3Sub(p, centre)) < radius;
    });
    DestroyVictims(count, ExplosionNormal);
}

// Takes the balls around the aim point, measured on the ground plane only: AimPoint.y holds a
// world z. A ball 30 off in x and 40 in z is exactly at 50 and stays. WhirlpoolShots is left as it
// is.
void WhirlpoolStrike()
{
    StartShake();
    const Vec2 aim = AimPoint;
    const int count = CollectVictims(nullptr, [aim](Vec3 p) {
        const float dx = p.x - aim.x, dz = p.z - aim.y;
        return dx * dx + dz * dz < WhirlpoolRadius * WhirlpoolRadius;
    });
    DestroyVictims(count, ExplosionWhirlpool);
}

// Sets no texture or render state, so the model is drawn with whatever the caller has in force;
// the shadow pass depends on that.
void DrawBonus(const Bonus* bonus)
{
    GfxDevice* device = Assets.device;
    if (!device || !bonus) return;
    if (Model* model = LoadModel("Models\\Common\\bonus")) DrawModel(device, bonus->matrix, model, 0, true);
}

void DrawBonusShadows()
{
    for (const Bonus* b = firstBonus; b; b = b->next)
        if (b->position.y > ShadowHeight) DrawBonus(b);
}

void DrawBonuses()
{
    GfxDevice* device = Assets.device;
    if (!device || !firstBonus) return;
    Model* model = LoadModel("Models\\Common\\bonus");
    if (!model) return;
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxDrawStates states = GfxPresetOpaqueTextured;
    // The gloss map is mid grey where it leaves the picture alone.
    states.stage1ColorOp = GFX_TOP_ADDSIGNED;
    GfxApplyDrawStates(device, states);
    // Stage 1 is remembered here and put back after the loop, because later drawing would
    // otherwise inherit the generated coordinates and their transform.
    const uint32_t arg1 = GfxGetStageState(device, 1, GFX_TSS_COLORARG1);
    const uint32_t arg2 = GfxGetStageState(device, 1, GFX_TSS_COLORARG2);
    const uint32_t coordinates = GfxGetStageState(device, 1, GFX_TSS_TEXCOORDINDEX);
    const uint32_t transformFlags = GfxGetStageState(device, 1, GFX_TSS_TEXTURETRANSFORMFLAGS);
    const Mat4 transform = GfxGetTransform(device, GFX_TEXTURE1);
    GfxSetStageState(device, 1, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 1, GFX_TSS_COLORARG2, GFX_TA_CURRENT);
    GfxSetStageState(device, 1, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACENORMAL);
    GfxSetStageState(device, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    // Maps the camera-space normal to texture coordinates: x and y run from -1 to 1, and halving
    // and adding 0.5 turns -1, 0 and 1 into 0, 0.5 and 1.
    Mat4 sphereMap = MatScaling(0.5f, 0.5f, 1);
    sphereMap.m[3][0] = 0.5f;
    sphereMap.m[3][1] = 0.5f;
    GfxSetTransform(device, GFX_TEXTURE1, sphereMap);
    GfxSetTexture(device, 1, LoadTexture("BonusEnv.dds"));
    GfxMaterial white = {};
    white.diffuse = white.ambient = {1, 1, 1, 1};
    GfxSetMaterial(device, white);

    for (int pass = 0; pass < 2; ++pass)
        for (const Bonus* b = firstBonus; b; b = b->next) {
            // The first pass draws every other kind, the second only whirlpools, so these come
            // last whatever their place in the list.
            if ((b->kind == BonusWhirlpool) != (pass == 1)) continue;
            GfxSetTexture(device, 0, b->texture);
            DrawModel(device, b->matrix, model, 0, true);
        }

    GfxSetTexture(device, 0, nullptr);
    GfxSetTexture(device, 1, nullptr);
    GfxSetStageState(device, 1, GFX_TSS_TEXCOORDINDEX, coordinates);
    GfxSetStageState(device, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, transformFlags);
    GfxSetTransform(device, GFX_TEXTURE1, transform);
    GfxSetStageState(device, 1, GFX_TSS_COLORARG1, arg1);
    GfxSetStageState(device, 1, GFX_TSS_COLORARG2, arg2);
    // Also undoes the signed add on stage 1, which was part of the changed preset and not among
    // the values saved above.
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
}

// Returns every record to the pool and stops the trails. Timers and whirlpool shots keep their
// values; ResetBonusValues clears those.
void ClearBonuses()
{
    while (firstBonus) RemoveBonus(nullptr, firstBonus);
}

int BonusesInUse() { return bonusesInUse; }
