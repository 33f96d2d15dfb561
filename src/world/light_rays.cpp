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
    auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(
        set->vertexBuffer, 0, set->vertexCount * sizeof(GfxColouredVertex), GFX_LOCK_DISCARD));
    if (!v) return;
    for (int i = 0; i < set->count; i++) {
        const Ray& r = set->rays[i];
        float phi = r.phase;
        Vec3 far = Vec3Add(r.base, Vec3Scale(r.direction, r.length));
        far.x += 30.0f * std::sin(phi);
        far.z += 20.0f * std::cos(phi);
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
    // The fade lives in the material; the vertex colours play no part.
    GfxSetRenderState(device, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxSetTexture(device, 0, set->texture);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(device, GFX_RS_ALPHATESTENABLE, 1);
    GfxSetRenderState(device, GFX_RS_ALPHAREF, 48);
    GfxSetRenderState(device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(device, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxSetRenderState(device, GFX_RS_ZWRITEENABLE, 0);
    GfxSetVertexFormat(device, GFX_FVF_COLOURED);
    GfxSetStreamSource(device, set->vertexBuffer, sizeof(GfxColouredVertex));
    GfxDrawPrimitive(device, GFX_TRIANGLE_STRIP, 0, set->count * 6 - 2);
    GfxSetRenderState(device, GFX_RS_ALPHAREF, 16);
    GfxSetRenderState(device, GFX_RS_ALPHATESTENABLE, 0);
    GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 0);
    GfxSetRenderState(device, GFX_RS_ZWRITEENABLE, 1);
    GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_CW);
}
