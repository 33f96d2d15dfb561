// Fish: scenery that swims in every level and over the map, and the fish caught in
// bubbles that ride on the balls until a match sets them free.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Ball;
struct Model;
struct GfxTexture;

enum FishState : int32_t {
    FishInBubble = 0,
    FishRescued = 1,     // set free this frame: pays out and heads off
    FishSwimming = 2,
    FishChoosing = 3,    // picks a new target in its box
};

struct Fish {
    int32_t state;          // FishState
    float speed;            // at least 40 while swimming (before scale and scare)
    float size;             // current scale
    Quat orientation;       // swims along its local +x
    Vec3 position;
    Vec3 target;
    Quat targetOrientation;
    float turnWeight;       // 1 when a target is chosen, falling to 0
    Model* model;
    GfxTexture* texture;    // null: the fish is not drawn
    float frame;            // animation frame, below the model's frame count
    uint8_t dashing;
    float dashTime;         // seconds / 2 into the dash, or since the last one
    float scare;            // 1, or 2.5 while the mouse ray is on it
    uint8_t rescued;        // was in a bubble
    int32_t env;            // the level's Env value
    int32_t levelCounter;   // level starts the fish has lived through
    float fullSize;         // the size it grows to
    float bounds[6];        // min x, y, z, max x, y, z of its swimming box
    Ball* ball;             // the ball whose bubble holds it (state 0), else null
    Fish* next;             // list order
};

// A list of fish in creation order. Fish come from one pool for the whole run (2048);
// a spawn with the pool empty fails like a fish without its model.
struct FishList {
    Fish* first;
    Fish* last;
    int count;
};

constexpr int MaxFish = 2048;

// The box of a fish made without one of its own.
constexpr float DefaultFishBounds[6] = {-300, 100, 100, 300, 400, 300};
// Where a rescued bubble fish may swim.
constexpr float BubbleFishBounds[6] = {-500, 100, 100, 500, 300, 300};
// A spawn position with x above this asks for a random place inside the bounds.
constexpr float RandomFishPlace = 99998;
// The width the level scroll moves a level by.
constexpr float LevelScrollWidth = 1626;

extern FishList levelFish;    // the fish of the levels on screen; emptied by ClearFish
extern int fishSavedCount;    // fish rescued in this level (level lifetime; ResetFishCounts)
extern int fishBonus;         // 1500 per rescued fish (level lifetime; ResetFishCounts)

// Appends a fish; position.x above RandomFishPlace asks for a random place inside the
// bounds. The model is "Models\Common\" + modelName; texture null or empty: the model's
// own texture. A box with min above max on an axis is turned the right way round, and a
// box with no room at all (all six zero, as the level table leaves bubble groups) is
// replaced by the default box. Null (nothing added) when the model cannot be loaded or
// the pool is empty.
Fish* SpawnFish(FishList* list, const char* modelName, const char* textureName, Vec3 position,
                const float bounds[6], float scale1, float scale2, int env);
// The level load's spawner (SpawnLevelFish): one fish of a level's group into levelFish
// at a random place in its box.
void SpawnLevelGroupFish(const char* model, const char* texture, const float bounds[6], float scale1,
                         float scale2, int env);
// The fish rescued in the level and their points back to 0 (a level load).
void ResetFishCounts();

// A bubble has just started on the ball: catch the level's in-bubble fish in it (none
// when the level has no in-bubble group or the fish cannot be made).
void CatchFishInBubble(Ball* ball);
// The bubble life cycle of one ball (growing 1 s, waiting 20 s, shrinking 1 s, after
// which its fish is gone); step 9 of the train update.
void UpdateBubble(Ball* ball, float dt);
// Sets free every fish held by the ball: "FISH SAVED!", and the fish pays out and swims
// off in its next update. The ball no longer holds it.
void RescueFish(Ball* ball);
// Deletes every fish held by the ball (the ball is going away without a rescue). Every
// ball that is freed comes through here.
void ReleaseFishOfBall(Ball* ball);
// The last step of the play field's update: maybe start a bubble on one ball.
void SpawnBubbles();

void UpdateFish(Fish* fish, float dt);
void UpdateFishList(FishList* list, float dt);
// Draws every fish of the list with its texture, in the caller's material; leaves the
// frame's opaque defaults. A fish without a texture is not drawn.
void DrawFish(FishList* list);
// One fish as the shadow pass draws it: the model only, no texture or state changes.
void DrawOneFish(const Fish* fish);
// Fish whose 30-unit sphere the ray passes through are scared (swim and animate 2.5
// times as fast) and, if they were calm, pick a new target at once; the others calm down.
void ScareFish(FishList* list, Vec3 rayOrigin, Vec3 rayDirection);

// Level changes. ClearFish keeps, for env 0 or more, the fish of that env made for the new
// level (never in a bubble, level counter 0) and each rescued fish of that env with an
// even chance; everything else goes, a fish still in its bubble always. -1 removes all.
void ClearFish(FishList* list, int env);
// The rescued fish that stayed move back by the scroll width (position and box min x).
void ShiftRescuedFish(FishList* list);
// A level start: every fish of the list has lived through one more.
void RaiseFishLevelCounters(FishList* list);
// Returns every fish of the list to the pool.
void FreeFishList(FishList* list);
// Fish of the pool in use, in all lists (for tests).
int FishInUse();
