// Level scenes (".a" files): the objects of a level with their placements and key
// frames, the two draw lists made from them, and the level record that the frame loop
// creates, loads, updates and destroys for every level it shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"
#include "world/model_file.h"

struct GfxDevice;
struct GfxTexture;
struct Model;

constexpr uint32_t SceneFileMagic = 0x02229222;

// 44 bytes in the file: the time in animation frames, then scale, rotation, position.
struct SceneKey {
    uint32_t time;
    float scale[3];  // stored order: the matrix scales y by scale[2] and z by scale[1]
    Quat rotation;
    Vec3 position;
};
static_assert(sizeof(SceneKey) == 44);

struct SceneObject {
    Model* model;               // not owned
    char name[64];
    char tag[64];
    char modelName[64];
    char textureName[260];
    float keyTime;              // animation frames
    float modelFrame;
    int32_t speed;              // frames per second, by the name
    Mat4 keyMatrix;
    TransformBlock transform;
    float flarePhase;           // radians
    GfxTexture* texture;        // not owned; null when none
    uint32_t keyCount;
    uint32_t lastKeyTime;
    SceneKey* keys;             // owned
    SceneKey currentKey;        // the interpolated values
    Mat4 offsetMatrix;          // model's inverse local matrix * placement
    SceneObject* next;          // owned
    Mat4 worldMatrix;
    Mat4 placementMatrix;
};

struct Scene {
    uint32_t storedCount;   // as the file says
    SceneObject* first;     // loaded objects in file order
    SceneObject* last;
};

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
    SceneNodeList opaque;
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
// builds the draw lists and loads the level's fish. False when n is not in the table or
// its scene cannot be read; the level is then left empty (no half-built lists).
bool LoadLevel(Level* level, int n);
// Reads a scene file into scene; models are resolved for level n (n - 80 above 80).
bool ReadSceneFile(Scene* scene, const char* gamePath, int n);
// The same from bytes in memory (the fuzz target and tests use it); drawProgress false
// skips the loading-bar frames.
bool ParseScene(Scene* scene, const uint8_t* data, size_t size, int n, bool drawProgress);
void UpdateLevel(Level* level, GfxDevice* device, float dt);
void DestroyLevel(Level* level);
void FreeScene(Scene* scene);

// Fish spawning belongs to gameplay: the level load calls this for each fish of the
// level's groups (set at start-up; null spawns none).
using LevelFishSpawner = void (*)(const char* model, const char* texture, const float bounds[6],
                                  float scale1, float scale2, int env);
extern LevelFishSpawner SpawnLevelFish;
