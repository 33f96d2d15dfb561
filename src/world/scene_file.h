// Scene files (".a"): the objects of a scene with their names, models, textures,
// placements and key frames. The reader checks every count against the bytes left and
// refuses a short or corrupt file; models and textures come from the asset store.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"
#include "world/model_file.h"

struct ByteReader;
struct GfxTexture;
struct Model;

constexpr uint32_t SceneFileMagic = 0x02229222;
// An object record without its keys: three names of 64 bytes, a texture name of 260, the
// placement and the key count. Each key adds SceneKeyBytes.
constexpr size_t SceneObjectFixedBytes = 64 * 3 + 260 + 44 + 4;
constexpr size_t SceneKeyBytes = 44;

// 44 bytes in the file: the time in animation frames, then scale, rotation, position.
struct SceneKey {
    uint32_t time;
    float scale[3];  // stored order: the matrix scales y by scale[2] and z by scale[1]
    Quat rotation;
    Vec3 position;
};
static_assert(sizeof(SceneKey) == SceneKeyBytes);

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

// Levels above 80 (the menu background) search their models as level n - 80.
int SceneAssetLevel(int n);

enum class SceneObjectRead {
    Loaded,   // a complete object with its model
    Dropped,  // the record was whole, but it has no keys or its model is found nowhere
    Corrupt,  // the record runs past the end of the file or a name has no terminator
};

// Reads one object record at the cursor into an empty object (zeroed): its texture, its
// keys, its model resolved for the asset level, and the matrices and clocks it starts
// with. A dropped or corrupt object may hold keys: free it with FreeSceneObject.
SceneObjectRead ReadSceneObject(ByteReader* reader, SceneObject* object, int assetLevel);
void FreeSceneObject(SceneObject* object);

// Told the loading bar's progress before each object is read: min(92 i / C + 8, 99) for
// object i of C (for the level n being read).
using SceneProgress = void (*)(int progress, int level);

// A whole scene file held in memory, for level n (models searched as SceneAssetLevel(n)).
// Objects whose model is missing or is a path or marker, and objects without keys, are
// left out; the rest load in file order. False for a wrong magic, a count the file
// cannot hold, or a short or corrupt record: the scene is then left empty. Whatever the
// scene held before is freed first. progress may be null.
bool ParseScene(Scene* scene, const uint8_t* data, size_t size, int n, SceneProgress progress);
// Frees every object with its keys; the scene is empty afterwards.
void FreeScene(Scene* scene);
