#include "game/play_field.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "game/train_motion.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/particles.h"
#include "world/paths.h"

// For the whole run; emptied at every level start.
PlayField playField = {};
bool EndReached = false;  // level lifetime
int RetryCount = 0;       // kept until the level is won

namespace {

// The ball pool: a free list threaded through the unused records' next links.
Ball ballPool[MaxBalls];
Ball* freeBalls = nullptr;
int ballsInUse = 0;
bool poolReady = false;

Pusher pusherPool[MaxTrains];
bool pusherInUse[MaxTrains];

void PreparePool()
{
    if (poolReady) return;
    freeBalls = nullptr;
    for (int i = MaxBalls - 1; i >= 0; --i) {
        ballPool[i].next = freeBalls;
        freeBalls = &ballPool[i];
    }
    ballsInUse = 0;
    poolReady = true;
}

Quat RandomOrientation()
{
    Vec3 axis = {float(GameRandom() % 1000) / 1000.0f, float(GameRandom() % 1000) / 1000.0f,
                 float(GameRandom() % 1000) / 1000.0f};
    float angle = float(GameRandom() % 314) / 100.0f;
    return QuatRotationAxis(Vec3Normalize(axis), angle);
}

void SetNewBallValues(Ball* ball)
{
    std::memset(static_cast<void*>(ball), 0, sizeof(Ball));
    ball->radius = BallRadius;
    ball->scale = 1;
    ball->trailEmitter = -1;
    ball->orientation = RandomOrientation();
}

}  // namespace

Ball* NewBall()
{
    PreparePool();
    if (!freeBalls) return nullptr;
    Ball* ball = freeBalls;
    freeBalls = ball->next;
    ++ballsInUse;
    SetNewBallValues(ball);
    return ball;
}

static bool IsPusherRecord(const Ball* ball)
{
    return ball >= pusherPool && ball < pusherPool + MaxTrains;
}

void FreeBall(Ball* ball)
{
    if (!ball) return;
    ReleaseFishOfBall(ball);
    if (IsPusherRecord(ball)) {
        pusherInUse[static_cast<Pusher*>(ball) - pusherPool] = false;
        return;
    }
    ball->next = freeBalls;
    ball->prev = nullptr;
    freeBalls = ball;
    --ballsInUse;
}

int BallsInUse() { return ballsInUse; }

// A pusher record for a new train; null when all 32 are in use.
Pusher* NewPusher()
{
    for (int i = 0; i < MaxTrains; ++i)
        if (!pusherInUse[i]) {
            pusherInUse[i] = true;
            Pusher* pusher = &pusherPool[i];
            std::memset(static_cast<void*>(pusher), 0, sizeof(Pusher));
            pusher->radius = PusherRadius;
            pusher->scale = 1;
            pusher->trailEmitter = -1;
            pusher->fireEmitter = -1;
            pusher->state = PusherNode;
            pusher->orientation = QuatIdentity();
            return pusher;
        }
    return nullptr;
}

void FreeTrain(Pusher* pusher)
{
    if (!pusher) return;
    Ball* ball = pusher->next;
    while (ball) {
        Ball* next = ball->next;
        FreeBall(ball);
        ball = next;
    }
    pusher->next = nullptr;
    FreeBall(pusher);
}

namespace {

constexpr float SpawnSpacing = 26;         // world units per ball when a train is laid out behind the start
constexpr float EndPosition = 1.005f;      // a ball past this has reached the hole: the life is lost
constexpr float RemovalPosition = 1.02f;   // a pusher past this has left the path
constexpr float EarlyBallCut = -0.2f;      // balls still this far behind the start go when the level ends
constexpr float MergeBounce = -150;        // the rear train's front ball after a merge
constexpr float NoFront = -30;             // the front of a path without trains
constexpr float BombFuse = 2.44f;          // seconds from the shot to the blast

int PathIndex(const PathBuffer* path) { return path == &PathBuffers[1] ? 1 : 0; }

// The crusher a path's file name linked it to; the slot's own when the path has no link.
Crusher* CrusherOf(const PathBuffer* path)
{
    return path->crusher ? path->crusher : &Crushers[PathIndex(path)];
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

void FreeList(Ball* head, bool stopTrails)
{
    Ball* ball = head->next;
    while (ball) {
        Ball* next = ball->next;
        if (stopTrails && ball->trailEmitter >= 0) StopEmitter(&particleList, ball->trailEmitter);
        FreeBall(ball);
        ball = next;
    }
    head->next = nullptr;
}

bool TrainAhead(const Pusher* train)
{
    for (int i = 0; i < playField.trainCount; ++i) {
        const Pusher* other = playField.trains[i];
        if (other != train && other->path == train->path && other->position > train->position) return true;
    }
    return false;
}

// Appends the balls of the train in slot j after e, the front of the train behind it; the
// junction stays open and e bounces back. Returns true when the trains merged.
bool MergeInto(Pusher* train, Ball* e, int j)
{
    Pusher* other = playField.trains[j];
    if (other == train || other->path != train->path || other->finished) return false;
    const float length = train->path->totalLength;
    if (!BallsTouch(train, e, other) || std::fabs(other->position - e->position) > SpawnSpacing / length)
        return false;
    Ball* first = other->next;
    e->next = first;
    e->joinedNext = 0;
    if (first) {
        first->prev = e;
        first->joinedPrev = 0;
    }
    e->speed = MergeBounce;
    other->next = nullptr;
    other->joinedNext = 0;
    RemoveTrain(j);
    return true;
}

// The level is over (won, or lost this frame): balls that have not rolled in yet go, and
// the pusher moves up behind the first ball that stays.
void RemoveEarlyBalls()
{
    for (int i = 0; i < playField.trainCount; ++i) {
        Ball* ball = playField.trains[i]->next;
        while (ball) {
            Ball* next = ball->next;
            if (ball->position < EarlyBallCut) {
                Ball* before = ball->prev;
                before->position = ball->position;
                before->next = next;
                before->joinedNext = ball->joinedNext;
                if (next) next->prev = before;
                FreeBall(ball);
            }
            ball = next;
        }
    }
}

}  // namespace

void InitPlayField()
{
    // Back to the start of the run: whatever is still alive goes the normal way (its fish
    // with it), then every record of both pools is free again.
    if (poolReady) ClearPlayField();
    poolReady = false;
    PreparePool();
    std::memset(pusherInUse, 0, sizeof pusherInUse);
    std::memset(static_cast<void*>(&playField), 0, sizeof playField);
    playField.followerThreshold = 0.6f;
    playField.colourCount = 4;
    playField.pathFronts[0] = playField.pathFronts[1] = NoFront;
}

void ClearPlayField()
{
    while (playField.trainCount > 0) RemoveTrain(playField.trainCount - 1);
    FreeList(&playField.shots, true);
    FreeList(&playField.explosions, false);
    playField.fishCooldown = 25;  // the first bubble of a level comes after 25 s at the earliest
    playField.pathFronts[0] = playField.pathFronts[1] = NoFront;
    // Nothing is near an end any more: the crushers close and the light comes back.
    for (Crusher& crusher : Crushers) crusher.dangerTarget = 0;
    sceneBrightnessTarget = 1;
}

void SpawnTrain(PathBuffer* path)
{
    if (!path || playField.trainCount >= MaxTrains || !(path->totalLength > 0)) return;
    Pusher* pusher = NewPusher();
    if (!pusher) return;
    const float length = path->totalLength;
    const int count = std::max(levelRecord.numBallsInTrain, 0);
    const int colours = std::clamp(playField.colourCount, 1, MaxBallColours);

    pusher->path = path;
    pusher->finished = 0;
    pusher->mayFollow = 1;
    pusher->targetSpeed = levelRecord.power;
    pusher->model = LoadModel("Models\\Common\\Pusher");
    pusher->secondModel = LoadModel("Models\\Common\\PusherMotor");
    pusher->position = -(SpawnSpacing / length) * float(count + 3);
    pusher->fireEmitter = AddGameplayEmitter(EffectPusherFlames, {-1500, 0, 0}, nullptr);
    if (pusher->fireEmitter >= 0) SetEmitterActive(&particleList, pusher->fireEmitter, 0);

    Model* ballModel = LoadModel("Models\\Common\\Ball");
    Ball* last = pusher;
    for (int i = 0; i < count; ++i) {
        Ball* ball = NewBall();
        if (!ball) break;  // the pool is dry: the train comes shorter
        ball->colour = GameRandom() % colours;
        ball->state = Resting;
        ball->model = ballModel;
        ball->prev = last;
        last->next = ball;
        last->joinedNext = 1;
        ball->joinedPrev = 1;
        last = ball;
    }
    PropagateFrom(pusher, pusher);
    PlaySound("Sound\\Balls_Create.ogg", 1);
    playField.trains[playField.trainCount++] = pusher;
}

void RemoveTrain(int slot)
{
    if (slot < 0 || slot >= playField.trainCount) return;
    Pusher* train = playField.trains[slot];
    // The flames burn out by themselves.
    if (train->fireEmitter >= 0)
        if (Emitter* fire = FindEmitter(&particleList, train->fireEmitter)) fire->oneShot = 1;
    FreeTrain(train);
    for (int i = slot + 1; i < playField.trainCount; ++i) playField.trains[i - 1] = playField.trains[i];
    playField.trains[--playField.trainCount] = nullptr;
}

void UpdatePlayField(float dt)
{
    if (Paused) return;
    playField.fishCooldown -= dt;
    UpdateComboTimer(dt);
    CountDownBonusTimers(dt);
    MoveShots(dt);

    bool unfinished[2] = {false, false};
    bool hasTrains[2] = {false, false};
    float frontAll[2] = {NoFront, NoFront};   // the foremost node of every train of a path
    float frontOpen[2] = {NoFront, NoFront};  // the same over the unfinished trains

    // trainCount changes inside the loop: followers are appended, runs-off and merges
    // remove slots.
    for (int i = 0; i < playField.trainCount;) {
        Pusher* train = playField.trains[i];
        const int p = PathIndex(train->path);

        if (!train->next) {
            const bool ahead = TrainAhead(train);
            if (!train->finished) {
                PlaySound(ahead ? "Sound\\Pusher_Explode.ogg" : "Sound\\Pusher_Acc.ogg", 1);
                train->finished = 1;
                train->bonusFrom = train->position;
                train->bonusTotal = 0;
            }
            if (!EndReached && (ahead || train->position > RemovalPosition)) {
                if (!ahead) PlaySound("Sound\\Pusher_Die.ogg", 1);
                CrusherOf(train->path)->dangerTarget = 0;
                RemoveTrain(i);
                continue;
            }
        }
        if (EndReached && train->position > RemovalPosition) {
            CrusherOf(train->path)->dangerTarget = 0;
            RemoveTrain(i);
            continue;
        }
        // Noted once this frame's run-off has been decided, so that a train that has just
        // lost its last ball lets the next one spawn in the same frame.
        if (!train->finished) unfinished[p] = true;

        if (train->mayFollow && !train->finished && train->position > playField.followerThreshold &&
            !progressState.LevelComplete && !EndReached) {
            SpawnTrain(train->path);
            train->mayFollow = 0;
        }
        UpdateTrain(train, dt);

        Ball* e = LastNode(train);
        hasTrains[p] = true;
        frontAll[p] = std::max(frontAll[p], e->position);
        if (!train->finished) frontOpen[p] = std::max(frontOpen[p], e->position);

        int next = i + 1;
        for (int j = 0; j < playField.trainCount; ++j) {
            if (j == i || !MergeInto(train, e, j)) continue;
            // A merged train before this one moved every later train down a slot: the
            // one now in slot i has not run this frame yet.
            if (j < i) next = i;
            break;
        }
        i = next;
    }

    if (playField.trainCount > 0)
        for (int p = 0; p < 2; ++p)
            if (hasTrains[p]) CrusherOf(&PathBuffers[p])->dangerTarget = Clamp01((frontAll[p] - 0.9f) / 0.05f);
    const float nearest = std::max(frontOpen[0], frontOpen[1]);
    sceneBrightnessTarget = 1 - 0.6f * Clamp01((nearest - 0.9f) / 0.05f);

    // An explosion in this update may just have met the goal: nothing more comes then.
    if (!progressState.LevelComplete && !EndReached) {
        if (!unfinished[0]) SpawnTrain(&PathBuffers[0]);
        if (PathFileCount > 1 && !unfinished[1]) SpawnTrain(&PathBuffers[1]);
    }

    // At most one blast per train and frame; a blast changes the lists, so nothing is
    // held across it.
    for (int i = 0; i < playField.trainCount; ++i)
        for (Ball* ball = playField.trains[i]->next; ball; ball = ball->next)
            if (ball->isBomb && ball->bombTimer > BombFuse) {
                ExplodeBomb(ball);
                break;
            }

    SpawnBubbles();
    playField.pathFronts[0] = frontOpen[0];
    playField.pathFronts[1] = frontOpen[1];
}

void CheckTrainEnds()
{
    bool reachedNow = false;
    for (int i = 0; i < playField.trainCount; ++i) {
        Pusher* train = playField.trains[i];
        if (!train->path) continue;
        const PathBuffer& path = *train->path;
        bool sliding = false;
        for (const Ball* n = train; n; n = n->next) sliding |= n->state == Inserting;
        for (Ball* n = train; n; n = n->next) {
            if (!(n->position > 0 && n->position < RemovalPosition)) continue;
            // Bombs and jokers are refreshed too: the blast and the aim beam measure them.
            if (n->state != Inserting) {
                n->worldPos = PathPointAt(path, n->position);
                n->lookAhead = PathPointAt(path, n->position + 0.01f);
            }
            // Only ordinary colours end the level.
            if (n->colour >= playField.colourCount || n == train) continue;
            if (n->position > EndPosition && !EndReached && !sliding) {
                PlaySound("Sound\\Crusher_Eat.ogg", 1);
                EndReached = true;
                reachedNow = true;
            }
        }
    }
    if (reachedNow || progressState.LevelComplete) RemoveEarlyBalls();
}
