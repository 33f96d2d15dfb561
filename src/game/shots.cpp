// Shots in flight: made by the ship, moved in short steps so that none passes through a
// ball between two frames, lost past the far end of the field or handed to the train
// they hit.
#include <cmath>

#include "audio/sound_bank.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/system.h"
#include "world/particles.h"
#include "world/paths.h"

namespace {

// The list starts at the head node playField.shots, so even the first shot has a prev and needs no
// special case.
void Unlink(Ball* shot)
{
    if (shot->prev) shot->prev->next = shot->next;
    if (shot->next) shot->next->prev = shot->prev;
    shot->prev = shot->next = nullptr;
}

// The ball's place is passed in because FindShotHit works it out afresh from the path instead of
// trusting the stored worldPos.
bool Overlaps(const Ball* shot, const Ball* node, Vec3 point)
{
    return Vec3Length(Vec3Sub(point, shot->worldPos)) < shot->radius + node->radius;
}

void PlayHitSound(const Ball* shot)
{
    static const char* const kHits[4] = {"Sound\\Balls_Hit_1.ogg", "Sound\\Balls_Hit_2.ogg", "Sound\\Balls_Hit_3.ogg",
                                         "Sound\\Balls_Hit_4.ogg"};
    // The mask keeps the index within 0 to 3, the four hit sounds.
    PlaySound(shot->isBomb ? "Sound\\Bomb_Timer.ogg" : kHits[GameRandom() & 3], 1);
}

}  // namespace

// Appends at the end of the list, so older shots are moved and tested first. Returns null when no
// ball can be had.
Ball* CreateShot(Vec3 at, float velocityZ, int colour)
{
    Ball* shot = NewBall();
    if (!shot) return nullptr;
    shot->worldPos = at;
    shot->shotVelocity = {0, 0, velocityZ};
    shot->colour = colour;
    shot->model = ship.ball;
    shot->state = Inserting;
    // The id may be negative when no emitter was added, so later uses test it first.
    shot->trailEmitter = AddGameplayEmitter(EffectShotTrail, at, nullptr);
    Ball* last = &playField.shots;
    while (last->next) last = last->next;
    last->next = shot;
    shot->prev = last;
    shot->next = nullptr;
    return shot;
}

Ball* FindShotHit(const Ball* shot, Pusher** train)
{
    // With the end reached nothing can be hit, and shots fly on until they are lost.
    if (EndReached) return nullptr;
    const int trains = playField.trainCount < MaxTrains ? playField.trainCount : MaxTrains;
    // Slot order decides: where two trains overlap the shot, the lower slot is hit.
    for (int i = 0; i < trains; ++i) {
        Pusher* pusher = playField.trains[i];
        if (!pusher || pusher->finished || !pusher->path) continue;
        for (Ball* node = pusher; node; node = node->next) {
            // A negative position lies before the start of the path, so there is no point to test
            // yet.
            if (node->position < 0) continue;
            const Vec3 point = PathPointAt(*pusher->path, node->position);
            if (!Overlaps(shot, node, point)) continue;
            // Between two balls the one nearer the ship is the one the shot meets first.
            Ball* hit = node;
            // Shots fly towards larger z, so the smaller z is met first: with two touched balls at
            // 300 and 290, the one at 290 is returned.
            if (Ball* after = node->next) {
                const Vec3 afterPoint = PathPointAt(*pusher->path, after->position);
                if (after->position >= 0 && Overlaps(shot, after, afterPoint) && afterPoint.z < point.z) hit = after;
            }
            if (train) *train = pusher;
            return hit;
        }
    }
    return nullptr;
}

// Cuts the frame's distance into pieces of at most ShotStep and tests after each one; two and a
// half steps' worth gives two full moves and a half one.
void MoveShots(float dt)
{
    Ball* shot = playField.shots.next;
    while (shot) {
        // Taken before the move, since the shot may be freed or handed to a train and its next
        // link is then no longer the shot list's.
        Ball* following = shot->next;
        float left = shot->shotVelocity.z * dt;
        while (left > 0) {
            const float step = left < ShotStep ? left : ShotStep;
            left -= step;
            shot->worldPos.z += step;
            // The roll follows from z itself and is not added up: 100 units make 2 radians,
            // whatever the frame rate.
            shot->orientation = QuatRotationAxis({1, 0, 0}, shot->worldPos.z * 0.02f);
            if (shot->trailEmitter >= 0) {
                const Mat4 at = MatTranslation(shot->worldPos.x, shot->worldPos.y, shot->worldPos.z);
                SetEmitterMatrix(&particleList, shot->trailEmitter, &at.m[0][0]);
            }
            if (shot->worldPos.z > ShotLostZ) {
                PlaySound("Sound\\Balls_Out.ogg", 1);
                if (shot->trailEmitter >= 0) StopEmitter(&particleList, shot->trailEmitter);
                StartExplosion(shot->worldPos, shot->colour, ExplosionNormal);
                // Must come before the ball is freed, or its neighbours would keep pointing at it.
                Unlink(shot);
                FreeBall(shot);
                break;
            }
            Pusher* train = nullptr;
            if (Ball* hit = FindShotHit(shot, &train)) {
                PlayHitSound(shot);
                // From here the shot belongs to the train, so the rest of this frame's distance is
                // dropped.
                InsertShot(shot, hit, train);
                break;
            }
        }
        shot = following;
    }
}
