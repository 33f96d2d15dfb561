/*
 * Simulates particle emitters on the CPU and draws them as camera-facing quads. AddEmitter borrows
 * a pool slot or makes buffers of its own and links the emitter into a list; UpdateEmitters moves
 * the particles, writes their quads and packs the indices of the visible ones; DrawEmitters draws
 * from those buffers in two blending passes. Slot emitters live inside emitterPool, so lists must
 * be freed before the pool is destroyed or made again. Around a device reset,
 * ReleaseEmitterPoolBuffers and RecreateEmitterPoolBuffers replace the slots' buffers while the
 * particles keep their state.
 */
#include "world/particles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx.h"
#include "platform/system.h"

EmitterList particleList;  // the game's main list, for the whole run
EmitterPool emitterPool;   // made at start-up, kept for the run

static int nextEmitterId = 0;  // rises by one for every emitter made; never reset

// 16-bit indices reach 65536 vertices, four per particle; a larger emitter gets no buffers.
static const uint32_t MaxParticlesPerEmitter = 16384;

static const float TwoPi = 6.28318530718f;

static uint8_t ParticleAlpha(float lifeLeft)
{
    // Full opacity until the last 0.3 of life, then linear: 0.15 left gives 127. lifeLeft can go
    // below zero while a particle waits for its spawn, and the absolute value keeps the cast
    // within 0..255.
    float a = std::fabs(lifeLeft) / 0.3f;
    if (a > 1) a = 1;
    return static_cast<uint8_t>(a * 255.0f);
}

static void SpawnParticle(Emitter* e, Particle* p)
{
    // Subtracting 0.5 centres each angle on zero. cone is twice the half-angle, so a half-angle of
    // 0.2 makes it 0.4 and a random 1.0 turns by 0.2.
    float roll = (GameRandomUnit() - 0.5f) * e->cone;
    float pitch = (GameRandomUnit() - 0.5f) * e->cone;
    float yaw = (GameRandomUnit() - 0.5f) * e->cone;
    p->velocity = Vec3TransformCoord(e->velocity, MatYawPitchRoll(yaw, pitch, roll));
    // A negative cone comes from a negative halfAngle and doubles as the switch for the start
    // position; the emitter's matrix is then unused.
    if (e->cone < 0) {
        // Scatter mode: anywhere over the floor of the play area.
        float x = static_cast<float>(GameRandom() % 1000 - 500);
        float z = static_cast<float>(GameRandom() % 600 - 300);
        p->position = {x, 0, z};
    } else {
        p->position = {e->matrix.m[3][0], e->matrix.m[3][1], e->matrix.m[3][2]};
    }
    p->lifeLeft = GameRandomUnit() * e->lifeSpan;
    p->dead = 0;
    p->hidden = 0;
    p->spawned = 1;
    p->size = e->startSize;
}

// One step of an emitter. False when it is finished and should leave its list.
static bool UpdateEmitter(Emitter* e, float dt)
{
    e->duration -= dt;
    if (e->finishedCount == e->capacity) return false;
    // Without buffers the emitter can never show anything, unless its pool slot only
    // waits for them to be made again after a device reset.
    if (!e->vertexBuffer || !e->indexBuffer) return e->slot != nullptr;

    auto* vertices = static_cast<GfxColouredVertex*>(
        GfxLockVertexBuffer(e->vertexBuffer, 0, e->capacity * 4 * sizeof(GfxColouredVertex), 0));
    if (!vertices) return true;
    Mat4 facing = MatIdentity();
    // The inverse view matrix holds the camera's axes in world space, which turns the quads
    // towards the viewer.
    MatInverse(GfxGetTransform(e->device, GFX_VIEW), &facing, nullptr);

    e->finishedCount = 0;
    // At least 1, even for dt 0; a dt of 0.016 allows 4 spawns (3.2 + 1, cut).
    int budget = static_cast<int>(200.0f * dt + 1.0f);  // spreads the start of a large emitter
    for (uint32_t i = 0; i < e->capacity; i++) {
        Particle* p = &e->particles[i];
        if (p->dead && p->spawned) {
            e->finishedCount++;
            continue;
        }
        p->lifeLeft -= dt;
        if (!(p->lifeLeft > 0)) {
            if (!e->oneShot) {
                // A looping emitter refills expired particles while active and hides them
                // otherwise. It does not count them as finished, so switching it off leaves it in
                // its list, ready to spawn again.
                if (e->active) {
                    if (budget > 0) {
                        SpawnParticle(e, p);
                        budget--;
                    }
                } else {
                    p->hidden = 1;
                }
            } else {
                // One-shot emitters respawn too, until the duration runs out or StopEmitter is
                // called.
                if (!(e->duration > 0) || e->stopped) {
                    // Finished for good; counted now so that an emitter whose last
                    // particle just died leaves on the next update.
                    p->dead = 1;
                    // Set also for a particle that never had its turn to spawn: the skip at the
                    // top of the loop needs both flags.
                    p->spawned = 1;
                    e->finishedCount++;
                    continue;
                }
                if (budget > 0) SpawnParticle(e, p);
                budget--;
            }
        }
        p->position = Vec3Add(p->position, Vec3Scale(p->velocity, dt));
        // A push of length 1 in a random horizontal direction, added like drift once per update,
        // not per second.
        float theta = GameRandomUnit() * TwoPi;
        p->velocity.x += std::sin(theta) + e->drift.x;
        p->velocity.y += e->drift.y;
        p->velocity.z += std::cos(theta) + e->drift.z;
        p->size += e->growth * dt;

        Mat4 m = facing;
        m.m[3][0] = p->position.x;
        m.m[3][1] = p->position.y;
        m.m[3][2] = p->position.z;
        float s = p->size;
        // size is half the quad's edge: 2 gives a quad 4 wide. The third coordinate also moves it
        // by size along the camera's depth axis.
        const Vec3 corners[4] = {{s, s, s}, {s, -s, s}, {-s, -s, s}, {-s, s, s}};
        uint32_t alpha = static_cast<uint32_t>(ParticleAlpha(p->lifeLeft)) << 24;
        GfxColouredVertex* v = &vertices[i * 4];
        for (int c = 0; c < 4; c++) {
            Vec3 at = Vec3TransformCoord(corners[c], m);
            v[c].x = at.x;
            v[c].y = at.y;
            v[c].z = at.z;
            // Swaps only the top byte: alpha 127 over white gives 0x7FFFFFFF. The colour and
            // texture coordinates from FillCorners must survive in the buffer between locks.
            v[c].colour = (v[c].colour & 0x00FFFFFFu) | alpha;
        }
    }
    GfxUnlockVertexBuffer(e->vertexBuffer);

    auto* indices = static_cast<uint16_t*>(
        GfxLockIndexBuffer(e->indexBuffer, 0, e->capacity * 6 * sizeof(uint16_t), 0));
    if (!indices) {
        e->visibleCount = 0;
        return true;
    }
    // Packs the shown quads at the front. With particle 1 of 0..2 hidden, particles 0 and 2 fill
    // indices 0..5 and 6..11, from bases 0 and 8.
    uint32_t visible = 0;
    for (uint32_t i = 0; i < e->capacity; i++) {
        const Particle& p = e->particles[i];
        if (p.dead || p.hidden) continue;
        uint16_t base = static_cast<uint16_t>(4 * i);
        uint16_t* q = &indices[visible * 6];
        q[0] = base;
        q[1] = base + 2;
        q[2] = base + 1;
        q[3] = base;
        q[4] = base + 3;
        q[5] = base + 2;
        visible++;
    }
    e->visibleCount = visible;
    GfxUnlockIndexBuffer(e->indexBuffer);
    return true;
}

static void ReleaseEmitter(Emitter* e)
{
    // A slot's emitter, buffers and particles stay with the pool for the next user; only an
    // emitter with its own memory is deleted.
    if (EmitterSlot* slot = e->slot) {
        slot->inUse = false;
        emitterPool.inUse--;
        return;
    }
    if (e->vertexBuffer) GfxReleaseVertexBuffer(e->vertexBuffer);
    if (e->indexBuffer) GfxReleaseIndexBuffer(e->indexBuffer);
    delete[] e->particles;
    delete e;
}

// Writes the fixed texture coordinates of the first quads of a buffer; the colours
// start white.
static bool FillCorners(GfxVertexBuffer* buffer, uint32_t quads)
{
    uint32_t bytes = quads * 4 * sizeof(GfxColouredVertex);
    auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(buffer, 0, bytes, 0));
    if (!v) return false;
    // Same corner order as in UpdateEmitter: corner 0 at (s, s) gets (1, 0), corner 2 at (-s, -s)
    // gets (0, 1).
    static const float uv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (uint32_t i = 0; i < quads * 4; i++) {
        v[i] = GfxColouredVertex{0, 0, 0, 0xFFFFFFFFu, uv[i % 4][0], uv[i % 4][1]};
    }
    GfxUnlockVertexBuffer(buffer);
    return true;
}

static void ReleaseSlotBuffers(EmitterSlot* slot)
{
    if (slot->vertexBuffer) GfxReleaseVertexBuffer(slot->vertexBuffer);
    if (slot->indexBuffer) GfxReleaseIndexBuffer(slot->indexBuffer);
    slot->vertexBuffer = nullptr;
    slot->indexBuffer = nullptr;
    // The emitter in the slot holds copies of these pointers, which must be cleared with them or
    // an update would lock a released buffer.
    if (slot->inUse) {
        slot->emitter.vertexBuffer = nullptr;
        slot->emitter.indexBuffer = nullptr;
        slot->emitter.visibleCount = 0;
    }
}

static bool MakeSlotBuffers(GfxDevice* device, EmitterSlot* slot)
{
    slot->vertexBuffer = GfxCreateVertexBuffer(device, slot->capacity * 4 * sizeof(GfxColouredVertex),
                                               GFX_USAGE_DYNAMIC, GFX_FVF_COLOURED);
    slot->indexBuffer = GfxCreateIndexBuffer(device, slot->capacity * 6 * sizeof(uint16_t), GFX_USAGE_DYNAMIC);
    if (!slot->vertexBuffer || !slot->indexBuffer || !FillCorners(slot->vertexBuffer, slot->capacity)) {
        ReleaseSlotBuffers(slot);
        return false;
    }
    if (slot->inUse) {
        // Nothing is drawn until the next update writes the quads again.
        slot->emitter.vertexBuffer = slot->vertexBuffer;
        slot->emitter.indexBuffer = slot->indexBuffer;
        slot->emitter.visibleCount = 0;
    }
    return true;
}

bool CreateEmitterPool(GfxDevice* device)
{
    // Also resets every slot's emitter, so no list may still link to one.
    DestroyEmitterPool();
    if (!device) return false;
    for (int i = 0; i < EmitterSlots; i++) {
        EmitterSlot* slot = &emitterPool.slots[i];
        slot->capacity = i < EmitterSmallSlots ? EmitterSlotSmall : EmitterSlotLarge;
        slot->particles = new Particle[slot->capacity]();
        if (!MakeSlotBuffers(device, slot)) {
            DestroyEmitterPool();
            return false;
        }
    }
    emitterPool.device = device;
    return true;
}

void DestroyEmitterPool()
{
    for (EmitterSlot& slot : emitterPool.slots) {
        ReleaseSlotBuffers(&slot);
        delete[] slot.particles;
        slot = EmitterSlot{};
    }
    emitterPool.device = nullptr;
    emitterPool.inUse = 0;
    emitterPool.buffersReleased = false;
}

void ReleaseEmitterPoolBuffers()
{
    if (!emitterPool.device) return;
    for (EmitterSlot& slot : emitterPool.slots) ReleaseSlotBuffers(&slot);
    emitterPool.buffersReleased = true;
}

bool RecreateEmitterPoolBuffers()
{
    if (!emitterPool.device) return false;
    if (!emitterPool.buffersReleased) return true;
    bool all = true;
    // The call stands before && so that one failure does not keep the later slots from being made.
    for (EmitterSlot& slot : emitterPool.slots) all = MakeSlotBuffers(emitterPool.device, &slot) && all;
    emitterPool.buffersReleased = !all;
    return all;
}

// The smallest free slot that holds capacity particles, or none.
static EmitterSlot* TakeSlot(GfxDevice* device, uint32_t capacity)
{
    if (!device || device != emitterPool.device || emitterPool.buffersReleased) return nullptr;
    // A small request starts at slot 0 and may run on into the large slots when the small ones are
    // taken; a bigger one starts at the first large slot.
    int first = capacity <= EmitterSlotSmall ? 0 : EmitterSmallSlots;
    if (capacity > EmitterSlotLarge) return nullptr;
    for (int i = first; i < EmitterSlots; i++) {
        EmitterSlot* slot = &emitterPool.slots[i];
        if (slot->inUse || !slot->vertexBuffer) continue;
        slot->inUse = true;
        emitterPool.inUse++;
        return slot;
    }
    return nullptr;
}

int AddEmitter(EmitterList* list, const EmitterDesc& desc)
{
    uint32_t capacity = desc.capacity;
    GfxDevice* device = desc.device;
    EmitterSlot* slot = capacity > 0 ? TakeSlot(device, capacity) : nullptr;
    Emitter* e;
    if (slot) {
        e = &slot->emitter;
        *e = Emitter{};
        // The assignment above wiped this link, by which ReleaseEmitter knows to return the slot
        // rather than delete.
        e->slot = slot;
    } else {
        e = new Emitter();
    }
    e->texture = desc.texture;
    e->capacity = capacity;
    e->velocity = desc.velocity;
    e->drift = desc.drift;
    e->cone = 2 * desc.halfAngle;
    e->lifeSpan = desc.lifeSpan;
    e->duration = desc.duration;
    e->startSize = desc.startSize;
    e->growth = desc.growth;
    e->oneShot = desc.oneShot ? 1 : 0;
    e->additive = desc.additive ? 1 : 0;
    e->device = device;
    e->matrix = desc.matrix;

    bool made = false;
    if (slot) {
        // The slot's quads already carry their texture coordinates.
        e->vertexBuffer = slot->vertexBuffer;
        e->indexBuffer = slot->indexBuffer;
        e->particles = slot->particles;
        // The previous user's particles are still here; only the first capacity are cleared, since
        // no others are read.
        for (uint32_t i = 0; i < capacity; i++) e->particles[i] = Particle{};
        made = true;
    } else if (device && capacity > 0 && capacity <= MaxParticlesPerEmitter) {
        e->vertexBuffer = GfxCreateVertexBuffer(device, capacity * 4 * sizeof(GfxColouredVertex),
                                                GFX_USAGE_STATIC, GFX_FVF_COLOURED);
        if (e->vertexBuffer) e->indexBuffer = GfxCreateIndexBuffer(device, capacity * 6 * sizeof(uint16_t), GFX_USAGE_STATIC);
        made = e->vertexBuffer && e->indexBuffer && FillCorners(e->vertexBuffer, capacity);
        if (!made) {
            if (e->vertexBuffer) GfxReleaseVertexBuffer(e->vertexBuffer);
            if (e->indexBuffer) GfxReleaseIndexBuffer(e->indexBuffer);
            e->vertexBuffer = nullptr;
            e->indexBuffer = nullptr;
        }
        // Zeroed, so that particles not yet spawned move from nothing rather than garbage.
        if (made) e->particles = new Particle[capacity]();
    }

    // Linked even when no buffers could be made. The call then returns -1 and the next
    // UpdateEmitters drops the emitter, as it has neither buffers nor slot.
    Emitter** tail = &list->first;
    while (*tail) tail = &(*tail)->next;
    *tail = e;
    list->count++;
    if (!made) return -1;

    // A step of no time spawns at most one particle and fills both buffers, so the emitter can be
    // drawn before its first real update.
    UpdateEmitter(e, 0);
    e->id = nextEmitterId++;
    return e->id;
}

Emitter* FindEmitter(EmitterList* list, int id)
{
    for (Emitter* e = list->first; e; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

void SetEmitterMatrix(EmitterList* list, int id, const float matrix[16])
{
    // An id whose emitter has left the list is ignored, here and in the two calls below.
    if (Emitter* e = FindEmitter(list, id)) memcpy(e->matrix.m, matrix, sizeof e->matrix.m);
}

void SetEmitterActive(EmitterList* list, int id, uint8_t active)
{
    if (Emitter* e = FindEmitter(list, id)) e->active = active;
}

void StopEmitter(EmitterList* list, int id)
{
    if (Emitter* e = FindEmitter(list, id)) {
        // Turning a looping emitter into a one-shot lets its particles die and be counted, so it
        // leaves the list once the living ones have run out.
        e->oneShot = 1;
        e->stopped = 1;
    }
}

void UpdateEmitters(EmitterList* list, float dt)
{
    // Points at the pointer that leads to e, so the head needs no special case. After a removal it
    // stays put, as it already leads to the next emitter.
    Emitter** link = &list->first;
    while (Emitter* e = *link) {
        if (UpdateEmitter(e, dt)) {
            link = &e->next;
            continue;
        }
        *link = e->next;
        list->count--;
        ReleaseEmitter(e);
    }
}

static void DrawPass(GfxDevice* device, EmitterList* list, bool additive)
{
    for (Emitter* e = list->first; e; e = e->next) {
        if ((e->additive != 0) != additive || e->visibleCount == 0 || !e->vertexBuffer) continue;
        GfxSetStreamSource(device, e->vertexBuffer, sizeof(GfxColouredVertex));
        GfxSetIndices(device, e->indexBuffer, 0);
        GfxSetTexture(device, 0, e->texture);
        // The vertex range spans the whole capacity, since shown quads can lie anywhere in it;
        // each shown quad is two triangles.
        GfxDrawIndexedPrimitive(device, GFX_TRIANGLE_LIST, 0, e->capacity * 4, 0, e->visibleCount * 2);
    }
}

void DrawEmitters(EmitterList* list)
{
    GfxDevice* device = nullptr;
    for (Emitter* e = list->first; e && !device; e = e->next)
        if (e->vertexBuffer) device = e->device;
    if (!device) return;

    // UpdateEmitter already wrote the corners in world space.
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxSetVertexFormat(device, GFX_FVF_COLOURED);
    // Unlit, colour from the texture alone; the vertex alpha fades it.
    GfxDrawStates states = GfxPresetAlphaBlended;
    states.lighting = 0;
    states.diffuseSource = GFX_MCS_COLOR1;
    states.colorOp = GFX_TOP_SELECTARG1;
    GfxApplyDrawStates(device, states);
    DrawPass(device, list, false);
    states.destBlend = GfxPresetAdditive.destBlend;
    GfxApplyDrawStates(device, states);
    DrawPass(device, list, true);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
}

void FreeEmitters(EmitterList* list)
{
    Emitter* e = list->first;
    while (e) {
        // Read before the release, which may delete e.
        Emitter* next = e->next;
        ReleaseEmitter(e);
        e = next;
    }
    list->first = nullptr;
    list->count = 0;
}
