/*
 * Keeps a set of swaying light beams and draws them as one strip. CreateRays lays out the beams
 * and makes the buffer, UpdateRays advances the phases and rewrites the vertices, and DrawRays
 * draws what the last update wrote. Around a device reset the buffer is released and made again
 * while the rays keep their state. Without a buffer, updating still moves the phases and drawing
 * does nothing.
 */
#include "world/light_rays.h"

#include <cmath>
#include <cstdlib>

#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"

RaySet gameRays;  // made at start-up, kept for the run

static const float TwoPi = 6.28318530718f;

void ReleaseRayBuffer(RaySet* set)
{
    if (set->vertexBuffer) GfxReleaseVertexBuffer(set->vertexBuffer);
    set->vertexBuffer = nullptr;
}

void RecreateRayBuffer(RaySet* set)
{
    ReleaseRayBuffer(set);
    if (!set->device || set->count == 0) return;
    // A new buffer has no strip in it until UpdateRays fills it, so an update belongs between this
    // and the next DrawRays.
    set->vertexBuffer = GfxCreateVertexBuffer(set->device, set->count * 6 * sizeof(GfxColouredVertex),
                                              GFX_USAGE_DYNAMIC, GFX_FVF_COLOURED);
}

void CreateRays(RaySet* set, GfxDevice* device, Vec3 source, Vec3 start, Vec3 end, int count,
                float length, float halfWidth, float baseSpeed)
{
    if (count < 0) count = 0;
    if (count > MaxRays) count = MaxRays;
    set->count = count;
    set->vertexCount = count * 6;
    for (int i = 0; i < count; i++) {
        Ray& r = set->rays[i];
        // Dividing by count leaves the end itself out: 4 rays from 0 to 100 stand at 0, 25, 50 and
        // 75.
        r.base = {start.x + i * (end.x - start.x) / count, start.y, start.z};
        Vec3 dir = Vec3Sub(r.base, source);
        dir.z += GameRandomUnit() * 30.0f - 15.0f;
        r.direction = Vec3Normalize(dir);
        r.length = length;
        r.halfWidth = halfWidth;
        r.phase = GameRandomUnit() * TwoPi;
        r.speed = baseSpeed + GameRandomUnit() * 3.0f;
    }
    set->device = device;
    set->texture = LoadTexture("Ray1.dds");
    RecreateRayBuffer(set);
}

void UpdateRays(RaySet* set, float dt)
{
    for (int i = 0; i < set->count; i++) set->rays[i].phase += set->rays[i].speed * dt;
    if (!set->vertexBuffer) return;
    // Discarding drops the old contents, so the loop below has to write all six vertices of every
    // ray.
    auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(
        set->vertexBuffer, 0, set->vertexCount * sizeof(GfxColouredVertex), GFX_LOCK_DISCARD));
    if (!v) return;
    for (int i = 0; i < set->count; i++) {
        const Ray& r = set->rays[i];
        float phi = r.phase;
        Vec3 far = Vec3Add(r.base, Vec3Scale(r.direction, r.length));
        far.x += 30.0f * std::sin(phi);
        far.z += 20.0f * std::cos(phi);
        // The half width swings between 0.7 and 1.7 times halfWidth; adding i keeps neighbours of
        // equal phase from pulsing together.
        Vec3 w = {r.halfWidth * (0.5f * std::sin(i + phi) + 1.2f), 0, 0};
        // The first and last vertices repeat so that the rays join into one strip.
        const Vec3 at[6] = {Vec3Add(far, w), Vec3Add(far, w), Vec3Add(r.base, w),
                            Vec3Sub(far, w), Vec3Sub(r.base, w), Vec3Sub(r.base, w)};
        static const float uv[6][2] = {{0.98f, 0.98f}, {0.98f, 0.98f}, {0.98f, 0}, {0, 0.98f}, {0, 0}, {0, 0}};
        for (int k = 0; k < 6; k++)
            v[i * 6 + k] = GfxColouredVertex{at[k].x, at[k].y, at[k].z, 0xFFFFFFFFu, uv[k][0], uv[k][1]};
    }
    GfxUnlockVertexBuffer(set->vertexBuffer);
}

void DrawRays(const RaySet* set, float fade)
{
    if (!set->vertexBuffer || set->count == 0) return;
    GfxDevice* device = set->device;
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxMaterial material{};
    material.diffuse = {1, 1, 1, fade};
    material.ambient = {1, 1, 1, fade};
    GfxSetMaterial(device, material);
    // The fade lives in the lit material; the vertex colours play no part. Both sides of
    // the strip show; its faintest texels are dropped.
    GfxDrawStates states = GfxPresetAdditive;
    states.cullMode = GFX_CULL_NONE;
    states.colorOp = GFX_TOP_SELECTARG1;
    states.alphaTest = 1;
    states.alphaFunc = GFX_CMP_GREATEREQUAL;
    states.alphaRef = 48;
    GfxApplyDrawStates(device, states);
    GfxSetTexture(device, 0, set->texture);
    GfxSetVertexFormat(device, GFX_FVF_COLOURED);
    GfxSetStreamSource(device, set->vertexBuffer, sizeof(GfxColouredVertex));
    // A strip of n vertices makes n - 2 triangles: two rays have 12 vertices and 10 triangles, of
    // which 4 are visible beam and 6 are flat joins and ends.
    GfxDrawPrimitive(device, GFX_TRIANGLE_STRIP, 0, set->count * 6 - 2);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
}
