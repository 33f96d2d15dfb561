// The play field: trains of balls driven by pushers along the level's paths, the shots
// in flight and the explosion animations. One record shared by the ship, matching,
// bonuses, fish and train drawing. Positions along a path are path fractions; speeds
// are in 1/5000 of the path's length per second (a ball moves dt * speed / 5000).
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Model;
struct PathBuffer;
struct GfxVertexBuffer;

enum BallState : int32_t {
    Resting = 0,
    PusherNode = 1,
    Inserting = 2,  // a shot in flight, or a hit shot sliding into its place
    Returning = 3,  // rear ball of a segment pulled back to close a gap
    Landed = 4,     // match-tested this frame
};

// Ball colours: 0 .. ColourCount-1 ordinary; the special ones have their own materials.
constexpr int32_t BombColour = 13;
constexpr int32_t JokerColour = 666;
constexpr int32_t NeutralColour = 777;
constexpr int32_t MaxBallColours = 6;  // a level's colour count is clamped to 1 .. 6

constexpr float BallRadius = 13;    // world units; trains are spaced 26 apart
constexpr float PusherRadius = 10;

// One record for balls in trains, shots in flight, explosion animations and list heads.
struct Ball {
    Vec3 shotVelocity;      // a shot's velocity; only z is used
    Vec3 lookAhead;         // world point at position + 0.01, refreshed by drawing
    float insertProgress;   // 0..1 while sliding in; an explosion's frame counter
    float fishTimer;        // seconds the carried fish has waited
    int32_t targetSpeed;    // 0: none
    float speed;            // negative moves backwards
    float position;         // path fraction
    float bubblePhase;      // growth of a fish bubble, 0..1
    Quat orientation;       // rolling rotation
    Model* model;           // "Ball"; "Pusher"; "BombBody"
    Model* secondModel;     // "PusherMotor"; "BombLed"
    int32_t colour;
    int32_t state;          // BallState
    int32_t fishState;      // 0 none, 1 bubble growing, 3 fish waiting, 2 bubble shrinking
    Ball* prev;
    Ball* next;
    uint8_t joinedPrev;     // touches and moves with its predecessor
    uint8_t joinedNext;
    float radius;           // 13; 10 for a pusher; up to 16.25 with a bubble
    uint8_t exploding;      // marked by the match test, removed in the same pass
    int32_t chainLevel;     // depth of the chain reaction a returning ball carries
    int32_t trailEmitter;   // a shot's trail in the main emitter list; -1 none
    float wobblePhase;      // radians, a bubble's wobble
    int32_t explosionStyle; // 500 normal, 20 whirlpool
    Vec3 worldPos;          // refreshed by drawing; the live position of a shot
    Vec3 startPos;          // where a shot hit its train
    float scale;            // drawing scale, 1 normally
    uint8_t hidden;         // outside 0 .. 1.1: not drawn
    uint8_t isBomb;
    float bombTimer;        // seconds since the bomb was fired
    float bombNextTick;     // seconds
};

// A train's head: the first node of its list, behind its balls.
struct Pusher : Ball {
    PathBuffer* path;
    uint8_t finished;       // no balls left: runs to the end with flames
    uint8_t mayFollow;      // may still spawn the train that follows it
    int32_t fireEmitter;    // "ParticleFire.dds" flames, inactive until finished
    float bonusFrom;        // fraction of the last end-run bonus
    int32_t bonusTotal;     // end-run points paid so far
};

constexpr int MaxTrains = 32;  // a spawn request with 32 trains present is ignored

struct PlayField {
    Pusher* trains[MaxTrains];  // compacted, no holes
    Ball shots;                 // list head: shots.next is the first shot in flight; each
                                // shot's prev is the node before it (the head for the first)
    GfxVertexBuffer* shadowVertices;  // dynamic; released and made again around a device reset
    Ball explosions;            // list head of explosion animations, in the order they began
    Model* blowModel;           // "BallBlow"
    Model* blowModelWhirl;      // "BallBlow01"
    float followerThreshold;    // 0.6
    float fishCooldown;         // seconds until the next fish bubble may appear
    int32_t trainCount;
    int32_t colourCount;        // 4 until a level sets it; always 1 .. MaxBallColours
    float pathFronts[2];        // the foremost unfinished ball of each path (-30: none),
                                // stored at the end of every update
};

extern PlayField playField;  // for the whole run; emptied at every level start
extern bool EndReached;      // a ball reached the end: the life is lost; cleared by the level restart
extern int RetryCount;       // times the current level was lost since it was last won

// Balls and pushers come from fixed pools so that play allocates nothing. When the
// balls run out a train spawns shorter and a shot is not fired (4096 balls; 32 pushers).
constexpr int MaxBalls = 4096;

// A new ball with the starting values: radius 13, colour 0, scale 1, a random
// orientation, trail emitter -1, unlinked. Null when the pool is empty.
Ball* NewBall();
// Returns a ball to the pool; a fish riding in its bubble is released with it.
void FreeBall(Ball* ball);
// A pusher record for a new train, state PusherNode, radius 10; null when all 32 are used.
Pusher* NewPusher();
// Frees the pusher and every ball still linked after it.
void FreeTrain(Pusher* pusher);
// Balls of the pool in use (for tests and the soak).
int BallsInUse();

// At program start: empties everything; follower threshold 0.6, colour count 4.
void InitPlayField();
// At every level (re)start: frees every train, shot and explosion; fish cooldown 25;
// the crushers' danger targets and the brightness target back to rest.
void ClearPlayField();

// A new train wholly behind the start of the path. Nothing when 32 trains exist or the
// path has no length.
void SpawnTrain(PathBuffer* path);
// Frees the train in the slot with its balls (their fish go with them) and lets its
// flames die out; the later slots move down.
void RemoveTrain(int slot);

// Whether two nodes of the train overlap: a sliding ball counts at its worldPos, the
// others at their path point; a node at or past the path's end touches nothing.
bool BallsTouch(const Pusher* train, const Ball* a, const Ball* b);
// b becomes joined behind a; a returning b lands (bounces at -300 and is match-tested).
void JoinBalls(Ball* a, Ball* b);
// Keeps the balls joined to x at exact spacing, forwards and backwards.
void PropagateFrom(Pusher* train, Ball* x);
// Turns the ball for the way it rolled from oldPosition to newPosition.
void RollBall(const PathBuffer& path, Ball* ball, float newPosition, float oldPosition);

// Once per frame in play (nothing while Paused).
void UpdatePlayField(float dt);

// The end check: refreshes worldPos and lookAhead of every node between 0 and 1.02 that
// is not sliding in, and sets EndReached when a ball of an ordinary colour passes 1.005
// while no ball of its train slides in; then, in that frame or once the level is
// complete, the balls still behind -0.2 go. Drawing runs it every frame; tests run it
// without a device.
void CheckTrainEnds();
