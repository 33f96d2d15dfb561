// Particle effects: sparks, bubbles, trails, fire and colour bursts. Each emitter owns a
// fixed set of camera-facing textured quads in one vertex and index buffer, spawns them
// from its position in a random cone, moves and fades them, and draws them in one call.
// Emitters live in lists; a list drops an emitter by itself once all its particles have
// died for good.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct GfxDevice;
struct GfxTexture;
struct GfxVertexBuffer;
struct GfxIndexBuffer;
struct EmitterSlot;

struct Particle {
    Vec3 position;
    Vec3 velocity;        // units per second
    float lifeLeft = -1;  // seconds
    float size = 0;       // half the quad's edge
    uint8_t dead = 1;
    uint8_t hidden = 0;
    uint8_t spawned = 0;  // dead and spawned: finished for good
};

struct Emitter {
    GfxTexture* texture = nullptr;            // not owned
    GfxVertexBuffer* vertexBuffer = nullptr;  // 4 coloured vertices per particle
    GfxIndexBuffer* indexBuffer = nullptr;    // 6 indices per particle
    Particle* particles = nullptr;
    uint32_t capacity = 0;
    uint32_t visibleCount = 0;   // quads written to the index buffer by the last update
    uint32_t finishedCount = 0;  // particles finished for good at the end of the last update
    Vec3 velocity{0, 0, 0};      // base velocity before the random cone, units per second
    Vec3 drift{0, 0, 0};         // added to every velocity on every update, not scaled by time
    Mat4 matrix = MatIdentity(); // its translation is where particles start
    float cone = 0;              // twice the half-angle; negative: scatter over the floor
    float lifeSpan = 0;          // a particle lives a random time below this, seconds
    float duration = 0;          // seconds, counts down on every update
    float startSize = 0;
    float growth = 0;            // size added per second
    uint8_t oneShot = 0;         // dead particles respawn only while the duration lasts
    uint8_t stopped = 0;         // a stopped one-shot emitter respawns nothing more
    uint8_t additive = 0;
    uint8_t active = 1;          // 0: a looping emitter hides its dead particles instead
    int32_t id = -1;
    GfxDevice* device = nullptr; // the device that made the buffers
    EmitterSlot* slot = nullptr; // the pool slot whose record and buffers these are; none: owned
    Emitter* next = nullptr;
};

struct EmitterList {
    Emitter* first = nullptr;
    int count = 0;  // emitters in the list
};

extern EmitterList particleList;  // the game's main list, for the whole run

// What an emitter is made from. Presets read best with designated initialisers:
//   AddEmitter(&particleList, {.capacity = 70, .velocity = {0, 0, -60}, .drift = {0, 0, -0.2f},
//                              .halfAngle = 0.2f, .lifeSpan = 0.55f, .duration = 2.55f,
//                              .startSize = 4.5f, .texture = ripple, .device = device,
//                              .additive = true, .growth = 40, .matrix = at});
struct EmitterDesc {
    uint32_t capacity = 0;          // particles
    Vec3 velocity{0, 0, 0};         // base velocity before the random cone, units per second
    Vec3 drift{0, 0, 0};            // added to every velocity on every update
    float halfAngle = 0;            // radians; negative scatters the particles over the floor
    float lifeSpan = 0;             // a particle lives a random time below this, seconds
    float duration = 0;             // seconds
    float startSize = 0;            // half the quad's edge
    bool oneShot = false;           // dead particles respawn only while the duration lasts
    GfxTexture* texture = nullptr;  // not owned
    GfxDevice* device = nullptr;
    bool additive = false;
    float growth = 0;               // size added per second
    Mat4 matrix = MatIdentity();    // its translation is where particles start
};

// Creates an emitter, appends it to the list and runs its first update (which spawns one
// particle). The result is its id, or -1 when its buffers could not be made; such an
// emitter draws nothing and the next list update drops it.
int AddEmitter(EmitterList* list, const EmitterDesc& desc);
// Both address the first emitter with the id; an unknown id changes nothing.
void SetEmitterMatrix(EmitterList* list, int id, const float matrix[16]);
void SetEmitterActive(EmitterList* list, int id, uint8_t active);
// No particle of the emitter respawns again; it leaves the list once all have died.
void StopEmitter(EmitterList* list, int id);
Emitter* FindEmitter(EmitterList* list, int id);

// Once per frame: moves, fades and respawns every emitter's particles with the view matrix
// of the emitter's device, and drops the emitters that are finished.
void UpdateEmitters(EmitterList* list, float dt);
// Once per frame after the scene: blended emitters first, then additive ones.
void DrawEmitters(EmitterList* list);
// Releases every emitter of the list.
void FreeEmitters(EmitterList* list);

// Emitters made during play come from a pool made at start-up, so that an explosion
// allocates nothing: each slot holds an emitter record, its particles and its device
// buffers, for up to its size of particles. An emitter takes the smallest free slot that
// fits. One larger than the large slots, one made before the pool or for another device,
// or one that finds every fitting slot taken makes buffers and particles of its own, as
// without a pool: slower, but no effect is lost.
constexpr uint32_t EmitterSlotSmall = 64;   // particles: the bursts of exploding balls
constexpr int EmitterSmallSlots = 128;
constexpr uint32_t EmitterSlotLarge = 256;  // trails, puffs and the crusher's bursts
constexpr int EmitterLargeSlots = 64;
constexpr int EmitterSlots = EmitterSmallSlots + EmitterLargeSlots;

struct EmitterSlot {
    Emitter emitter;
    Particle* particles = nullptr;
    GfxVertexBuffer* vertexBuffer = nullptr;  // dynamic: lost with the device
    GfxIndexBuffer* indexBuffer = nullptr;
    uint32_t capacity = 0;
    bool inUse = false;
};

struct EmitterPool {
    GfxDevice* device = nullptr;  // none: no pool
    EmitterSlot slots[EmitterSlots];  // the small ones first
    int inUse = 0;
    bool buffersReleased = false;  // between a release and a recreate for a device reset
};

extern EmitterPool emitterPool;  // made at start-up, kept for the run

// Makes every slot's particles and device buffers. False (and no pool) when a buffer
// cannot be made.
bool CreateEmitterPool(GfxDevice* device);
// Frees the pool; every list using it must have been freed first.
void DestroyEmitterPool();
// The pool's buffers are dynamic: the frame's reset sequence releases them before a
// device reset and makes them again after it. Emitters alive meanwhile keep their
// particles and show again from their next update.
void ReleaseEmitterPoolBuffers();
bool RecreateEmitterPoolBuffers();
