// Fish: scenery that swims in every level and over the map, and the fish caught in
// bubbles that ride on the balls until a match sets them free.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Ball;
struct Model;
struct GfxTexture;

struct Fish {
    int32_t state;          // 0 in a bubble, 1 just rescued, 2 swimming, 3 choosing a target
    float speed;            // at least 40 while swimming
    float size;             // current scale
    Quat orientation;       // swims along its local +x
    Vec3 position;
    Vec3 target;
    Quat targetOrientation;
    float turnWeight;       // 1 when a target is chosen, falling to 0
    Model* model;
    GfxTexture* texture;
    float frame;            // animation frame
    uint8_t dashing;
    float dashTime;
    float scare;            // 1, or 2.5 while the mouse ray is on it
    uint8_t rescued;        // was in a bubble
    int32_t env;            // the level's Env value
    int32_t levelCounter;   // level starts the fish has lived through
    float fullSize;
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

extern FishList levelFish;    // the fish of the levels on screen
extern int fishSavedCount;    // fish rescued in this level (reset by the level load)
extern int fishBonus;         // 1500 per rescued fish (reset by the level load)

// Appends a fish; position.x above 99998 asks for a random place inside the bounds.
// texture null: the model's own texture. Null (nothing added) when the model cannot be
// loaded or the pool is empty.
Fish* SpawnFish(FishList* list, const char* modelName, const char* textureName, Vec3 position,
                const float bounds[6], float scale1, float scale2, int env);
// A bubble has just started on the ball: catch the level's in-bubble fish in it (none
// when the level has no in-bubble group or the fish cannot be made).
void CatchFishInBubble(Ball* ball);
// The bubble life cycle of one ball (growing, waiting 20 s, shrinking); step 9 of the
// train update.
void UpdateBubble(Ball* ball, float dt);
// Sets free every fish held by the ball.
void RescueFish(Ball* ball);
// Deletes every fish held by the ball (the ball is going away without a rescue).
void ReleaseFishOfBall(Ball* ball);
// The last step of the play field's update: maybe start a bubble on one ball per train.
void SpawnBubbles();

void UpdateFish(Fish* fish, float dt);
void UpdateFishList(FishList* list, float dt);
void DrawFish(FishList* list);
// One fish, as the shadow pass draws it (no texture changes of its own).
void DrawOneFish(const Fish* fish);
void ScareFish(FishList* list, Vec3 rayOrigin, Vec3 rayDirection);

// Level changes: keep only the new level's fish of this env (and half the rescued
// ones); -1 removes all. Then the rescued ones that stayed move back by 1626.
void ClearFish(FishList* list, int env);
void ShiftRescuedFish(FishList* list);
void FreeFishList(FishList* list);
