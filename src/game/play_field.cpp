#include "game/play_field.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/fish.h"
#include "platform/system.h"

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

// Stand-ins until the train rules land: they keep the records consistent and nothing more.
void InitPlayField()
{
    PreparePool();
    std::memset(static_cast<void*>(&playField), 0, sizeof playField);
    playField.followerThreshold = 0.6f;
    playField.colourCount = 4;
    playField.pathFronts[0] = playField.pathFronts[1] = -30;
}

void ClearPlayField()
{
    for (int i = 0; i < playField.trainCount; ++i) FreeTrain(playField.trains[i]);
    playField.trainCount = 0;
    for (Ball* list : {&playField.shots, &playField.explosions}) {
        Ball* ball = list->next;
        while (ball) {
            Ball* next = ball->next;
            FreeBall(ball);
            ball = next;
        }
        list->next = nullptr;
    }
    playField.fishCooldown = 25;
}

void SpawnTrain(PathBuffer*) {}
void RemoveTrain(int) {}
bool BallsTouch(const Pusher*, const Ball*, const Ball*) { return false; }
void JoinBalls(Ball*, Ball*) {}
void PropagateFrom(Pusher*, Ball*) {}
void RollBall(const PathBuffer&, Ball*, float, float) {}
void UpdatePlayField(float) {}
void CheckTrainEnds() {}
