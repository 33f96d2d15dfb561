#include "game/train_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "world/level_table.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr float RollRadius = 13;          // the ball turns by the distance over its radius
constexpr float RollingInFront = 0.02f;   // below this front the train enters at double speed
constexpr float SlowingFrom = 0.8f;
constexpr float EndRunBonusSpacing = 26;  // world units a finished pusher runs per bonus
constexpr int EndRunBonusPoints = 100;
constexpr int LandingSpeed = -300;        // a returning segment bounces off the one behind

bool Active(float timer) { return timer > 0.01f; }

Vec3 WorldPointOf(const PathBuffer& path, const Ball* ball)
{
    return ball->state == Inserting ? ball->worldPos : PathPointAt(path, ball->position);
}

// Moves n after b at the spacing the propagation keeps; a sliding b opens the gap
// gradually so that the balls ahead make room as it comes in.
float PositionAfter(const Ball* b, const Ball* n, float length)
{
    if (b->state == Inserting)
        return b->position + ((2 * b->radius + BallGap) / length) * b->insertProgress +
               (n->radius - b->radius) / length;
    return b->position + (b->radius + n->radius + BallGap) / length;
}

float PositionBefore(const Ball* q, const Ball* b, float length)
{
    if (q->state == Inserting)
        return b->position - ((2 * q->radius + BallGap) / length) * q->insertProgress -
               (b->radius - q->radius) / length;
    return b->position - (q->radius + b->radius + BallGap) / length;
}

// A finished pusher (or any pusher once the level is lost) burns and, on a won level,
// pays 100 points for every 26 units it runs.
void RunToTheEnd(Pusher* train, float front, float length)
{
    Mat4 at = MatTranslation(train->worldPos.x, train->worldPos.y, train->worldPos.z);
    if (train->fireEmitter >= 0) {
        SetEmitterMatrix(&particleList, train->fireEmitter, &at.m[0][0]);
        SetEmitterActive(&particleList, train->fireEmitter, 1);
    }
    if (!progressState.LevelComplete || EndReached) return;
    if (front * length - train->bonusFrom * length <= EndRunBonusSpacing) return;
    train->bonusFrom = front;
    train->bonusTotal += EndRunBonusPoints;
    Score += EndRunBonusPoints;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(train->bonusTotal));
    AddPopupText(&LevelPopups, "main_font.gfd", text, 0x99999999u, train->worldPos.x, train->worldPos.y,
                 train->worldPos.z, 0, 0.4f, 1.33f);
}

// Accelerates towards the node's target speed. A node still moving against its target
// (a pusher knocked back by an explosion behind it) always gains; otherwise it gains only
// while that keeps it below the target, so friction holds it just under. A racing train
// keeps gaining up to the cap.
void Accelerate(Ball* node, float dt, bool racing)
{
    if (node->targetSpeed == 0) return;
    const float target = float(node->targetSpeed);
    const float step = target * 10 * dt;
    const float next = node->speed + step;
    if (std::fabs(next) < std::fabs(target) || next * target <= 0 || racing) node->speed = next;
    if (node->speed > SpeedCap) node->speed = SpeedCap;
}

void ApplyFriction(Ball* node, float power, float dt)
{
    if (std::fabs(node->speed) <= 0.001f) return;
    if (node->speed > 0) {
        node->speed = std::max(0.0f, node->speed - power * dt);
        // Moving balls creep on at 8 at least, unless the trains are stopped.
        if (!Active(StopTimer) && node->speed < 8) node->speed = 8;
    } else {
        node->speed = std::min(0.0f, node->speed + power * dt);
    }
}

// A segment whose rear ball sees its own colour (or the pusher) behind the gap is pulled
// back, faster the deeper the chain it carries.
void CloseGaps(Pusher* train, int power)
{
    for (Ball* b = train->next; b; b = b->next) {
        const Ball* q = b->prev;
        if (!b->joinedPrev && b->state == Resting &&
            ((q->state == Resting && q->colour == b->colour) || q == train)) {
            b->state = Returning;
            b->targetSpeed = int(std::trunc(-power * 1.5f - b->chainLevel * power * 0.75f));
        }
        if (b->state != Returning) b->chainLevel = 0;
    }
}

}  // namespace

int PusherTargetSpeed(float r, int retries, float g)
{
    // Each retry takes 5 % off; r * k / 20 keeps whole numbers whole (40, 2 -> 36).
    const double e = std::trunc(double(r) - double(r) * retries / 20.0);
    const int target = int(std::trunc(e * double(g)));
    return std::max(target, 4);
}

float PositionFactor(float front)
{
    if (front < RollingInFront) return 2.0f;
    if (front <= SlowingFrom) return 1 - (front / SlowingFrom) * 0.45f;
    return 0.4f - ((front - SlowingFrom) / 0.2f) * 0.28f;
}

Ball* LastNode(Pusher* train)
{
    Ball* last = train;
    while (last->next) last = last->next;
    return last;
}

bool BallsTouch(const Pusher* train, const Ball* a, const Ball* b)
{
    if (!train || !train->path || !a || !b) return false;
    if (a->position >= 1 || b->position >= 1) return false;
    const Vec3 pa = WorldPointOf(*train->path, a), pb = WorldPointOf(*train->path, b);
    return Vec3Length(Vec3Sub(pa, pb)) <= a->radius + b->radius;
}

void JoinBalls(Ball* a, Ball* b)
{
    b->joinedPrev = 1;
    a->joinedNext = 1;
    if (b->state == Returning) {
        b->state = Landed;
        b->speed = float(LandingSpeed);
        b->targetSpeed = 0;
    }
}

void RollBall(const PathBuffer& path, Ball* ball, float newPosition, float oldPosition)
{
    // Past the end there is no point to roll towards.
    if (newPosition >= 1 || oldPosition >= 1) return;
    const Vec3 d = Vec3Sub(PathPointAt(path, newPosition), PathPointAt(path, oldPosition));
    const Vec3 axis = {-d.z, 0, d.x};
    if (axis.x * axis.x + axis.z * axis.z < 1e-12f) return;  // no way along the ground
    const Quat turn = QuatRotationAxis(axis, -Vec3Length(d) / RollRadius);
    ball->orientation = QuatNormalize(QuatMultiply(ball->orientation, turn));
}

void PropagateFrom(Pusher* train, Ball* x)
{
    if (!train || !train->path || !x) return;
    const PathBuffer& path = *train->path;
    const float length = path.totalLength;
    if (!(length > 0)) return;

    if (x->state == Inserting) {
        if (x->prev && !x->joinedPrev && BallsTouch(train, x->prev, x)) JoinBalls(x->prev, x);
        if (x->next && !x->next->joinedPrev && BallsTouch(train, x, x->next)) JoinBalls(x, x->next);
        if (x->insertProgress < 1)
            x->worldPos = Vec3Lerp(x->startPos, PathPointAt(path, x->position), x->insertProgress);
        else
            x->state = Landed;
    }
    for (Ball *b = x, *n = x->next; n; b = n, n = n->next) {
        if (!n->joinedPrev) {
            if (!BallsTouch(train, b, n)) break;
            JoinBalls(b, n);
        }
        const float old = n->position;
        n->position = PositionAfter(b, n, length);
        RollBall(path, n, n->position, old);
    }
    for (Ball *b = x, *q = x->prev; q; b = q, q = q->prev) {
        if (!b->joinedPrev) {
            if (!BallsTouch(train, q, b)) break;
            JoinBalls(q, b);
        }
        const float old = q->position;
        q->position = PositionBefore(q, b, length);
        RollBall(path, q, q->position, old);
    }
}

void UpdateTrain(Pusher* train, float dt)
{
    const PathBuffer& path = *train->path;
    const float length = path.totalLength;
    const int power = levelRecord.power;
    const bool racing = train->finished || EndReached;

    // The front of the pushed segment decides the speed.
    const Ball* front = train;
    while (front->joinedNext && front->next) front = front->next;
    const float f = front->position;

    float r = float(power);
    if (!racing) {
        if (Active(SlowTimer)) r = power * 0.5f;
        if (Active(StopTimer) && f > RollingInFront) r = 0;
        if (Active(BackTimer)) {
            r = 0;
            Ball* last = LastNode(train);
            if (last != train) last->speed = -float(power);
            if (std::max(playField.pathFronts[0], playField.pathFronts[1]) < -0.02f) BackTimer = 0;
        }
    }
    float g = PositionFactor(f);
    if (racing) {
        g = 0.5f;
        r = float(power);
        RunToTheEnd(train, f, length);
    }
    train->targetSpeed = PusherTargetSpeed(r, RetryCount, g);

    for (Ball* n = train; n; n = n->next) {
        if (n->isBomb) AdvanceBomb(n, dt);
        Accelerate(n, dt, racing);
        if (n->state == Inserting) n->insertProgress = std::min(1.0f, n->insertProgress + 10 * dt);
        if (n->state == Returning && n->joinedPrev) {
            n->state = Resting;
            n->targetSpeed = 0;
        }
        ApplyFriction(n, float(power), dt);
        if (std::fabs(n->speed) > 0.001f || n->state == Inserting) {
            const float old = n->position;
            n->position += dt * n->speed / SpeedUnits;
            RollBall(path, n, n->position, old);
            PropagateFrom(train, n);
        }
    }

    MatchAndExplode(train);
    CloseGaps(train, power);
    for (Ball* b = train->next; b; b = b->next) UpdateBubble(b, dt);
}
