// Model files (".mdl"): one indexed triangle mesh with vertex-animation frames, or one
// of the two ball paths, with a texture name and a transform block. Models are read
// only through the asset store (LoadModel) and live until shut-down.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"
#include "world/pick_tree.h"

struct GfxDevice;
struct GfxVertexBuffer;
struct GfxIndexBuffer;

constexpr uint32_t ModelFileMagic = 0x00622535;
constexpr int32_t ModelTypePath = 100;  // paths and markers: never drawn, never in a scene

// Bits added to the stored type word from the model's name.
enum : int32_t {
    ModelBitShadow = 0x04,      // exactly "Shadow" or "shadow"
    ModelBitRay = 0x08,         // begins with "Ray"
    ModelBitFishBubble = 0x10,  // "FishBubble", any case
    ModelBitFlare = 0x20,       // "Flare", any case
    ModelBitFullAmbient = 0x80, // begins with "E2LongGras"
};

// 44 bytes, in model files and in the key records of scene files.
struct TransformBlock {
    uint32_t unused;  // a time in scene keys; nothing reads it in model files
    float scale[3];   // s0, s1, s2 as stored: the matrix scales y by s2 and z by s1
    Quat rotation;
    Vec3 position;
};
static_assert(sizeof(TransformBlock) == 44);

// Scaling (s0, s2, s1) x rotation, with the position as translation.
Mat4 TransformBlockMatrix(const TransformBlock& block);

struct Model {
    GfxVertexBuffer* vertexBuffer;  // owned; null for a model without geometry
    GfxIndexBuffer* indexBuffer;    // owned
    char name[64];                  // file base name without ".mdl"
    char textureName[260];
    uint32_t frameCount;
    uint32_t triangleCount;
    uint32_t vertexCount;           // per frame
    int32_t type;                   // stored word with the name bits
    PickNode pickRoot;              // empty unless the path marks the model pickable
    TransformBlock transform;
    Mat4 localMatrix;               // identity until scene set-up places the model
    Mat4 inverseLocalMatrix;
    Model* next;                    // model cache order
    char cacheKey[260];             // the path it was loaded under (whole, so keys never collide)
};

// The scene's sideways slide, applied by DrawModel when asked. Identity at start; the
// frame loop sets it every frame.
extern Mat4 slideMatrix;

// What a model file holds, checked against the file's size. Pointers go into the
// parsed bytes; nothing is copied.
struct ModelFileContents {
    char name[64];
    int32_t type;  // with the name bits
    char textureName[260];
    TransformBlock transform;
    bool hasMesh;
    uint32_t frameCount, vertexCount, triangleCount;
    const uint8_t* indices;   // triangleCount * 3 16-bit words, possibly unaligned
    const uint8_t* vertices;  // frameCount * vertexCount * 32 bytes, possibly unaligned
    bool pickable;            // the path names a button, picker, stamp, logo ...
    bool hasPath;
    int32_t pointCount;
    const uint8_t* points;    // pointCount * 3 floats
};

// The model name from a path without extension: the text after the last backslash,
// cut to 63 characters.
void ModelNameFromPath(const char* path, char out[64]);
// The stored type word with the bits that the name adds.
int32_t ModelTypeWithNameBits(int32_t stored, const char* name);
// Whether a model loaded from this path (without extension) gets a picking tree.
bool IsPickablePath(const char* path);

// Parses a whole model file. False for a wrong magic, a short file, counts that do not
// fit the file or a buffer size, an index outside its frame, a mesh without frames or a
// path of more than MaxPathPoints points.
bool ParseModelFile(const char* path, const uint8_t* data, size_t size, ModelFileContents* out);

// An empty model: counts 0, no buffers, empty names, identity matrices.
Model* CreateModel();
// Reads path + ".mdl" into an empty model: the mesh into the device's buffers, a path
// into the path buffers (counted in PathFileCount). False on any failure, with nothing
// registered; the caller then destroys the model.
bool ReadModelFile(const char* path, Model* model, GfxDevice* device);
// The frame DrawModel shows for a requested index: one at or beyond the frame count, and
// any negative one, shows the last frame (0 for a model without frames).
int ModelFrameToDraw(uint32_t frameCount, int frame);
// Draws one frame as a triangle list; frames out of range draw the last one. The caller
// sets the vertex format, textures and states.
void DrawModel(GfxDevice* device, const Mat4& world, const Model* model, int frame, bool slide);
// Releases the buffers and the picking tree, and frees the model.
void DestroyModel(Model* model);
