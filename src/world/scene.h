// Levels on screen: the scene read from a level's scene file, the two draw lists made
// from it, and the level record that the frame loop creates, loads, updates and destroys
// for every level it shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"
#include "world/scene_file.h"

struct GfxDevice;
struct GfxTexture;

struct SceneNode {
    SceneObject* object;
    SceneNode* next;
    SceneNode* prev;
};

struct SceneNodeList {
    SceneNode* first;
    SceneNode* last;
};

struct Level {
    SceneNodeList opaque;       // grouped by texture
    SceneNodeList blended;      // far to near
    GfxTexture* particleTexture;
    GfxTexture* explosionTexture;
    Scene* sceneRef;            // &scene once the draw lists exist
    int32_t causticFrame;       // 0..31
    Vec3 shadowEye;             // (-50, 350, 125)
    Vec3 shadowTarget;          // (50, 0, 225)
    float shadowWidth, shadowHeight;  // 1000, 950
    int32_t levelNumber;        // 0 until loaded
    uint32_t lastCausticStep;   // ms tick
    Scene scene;
};

// An empty level: lists empty, shadow camera at rest, caustic step now.
void InitLevel(Level* level);
// Reads level n's scene (its Filename in the level table) with its loading-bar frames,
// builds the draw lists and spawns the level's fish. False when n is 0 or not in the
// table, or its scene cannot be read; the level is then left empty (no scene, no lists)
// and so are the path buffers. Whatever the level (made with InitLevel) held before is
// destroyed first.
bool LoadLevel(Level* level, int n);
// Reads the scene file of level n for play: empties both path buffers (the scene's path
// files fill them again), shows the loading bar at 8 and then after every object (for
// levels up to 80), and parses the file. For a scene that is not a level (the map's),
// read the file and call ParseScene without progress instead.
bool ReadSceneFile(Scene* scene, const char* gamePath, int n);
// The caustic light's next frame every 50 ms of the tick clock, then the level drawn.
void UpdateLevel(Level* level, GfxDevice* device, float dt);
// Frees the scene's objects and the nodes of both lists (models and textures stay in
// their caches); the level is empty afterwards.
void DestroyLevel(Level* level);

// Fish spawning belongs to gameplay: the level load calls this for each fish of the
// level's groups (set at start-up; null spawns none).
using LevelFishSpawner = void (*)(const char* model, const char* texture, const float bounds[6],
                                  float scale1, float scale2, int env);
extern LevelFishSpawner SpawnLevelFish;
// A group's fish count beyond this is clamped: gameplay's fish pool holds no more.
constexpr int MaxFishPerGroup = 2048;
// A level load begins by setting back to 0 the fish rescued in the level, their points
// and the level's play clock, which gameplay and the level flow own (set at start-up;
// null resets nothing).
using LevelCountsResetter = void (*)();
extern LevelCountsResetter ResetLevelCounts;
