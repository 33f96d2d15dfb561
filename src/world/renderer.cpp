#include "world/renderer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/scene.h"
#include "world/scene_animation.h"

// For the whole run; ResetRenderer gives back the start values (ReleaseShadowMap the map).
ShadowMap shadowMap = {};               // a device object: released around resets
GfxTexture* causticTextures[32] = {};   // loaded once by start-up
bool anisotropyAvailable = false;       // set with the device
bool crusherPresent[2] = {};            // cleared at every level drawing
float finalAnimation = 0;               // the final level's ending; 0 otherwise
ShadowCasterDrawer DrawShadowCasters = nullptr;  // set at start-up
SceneObjectDrawer DrawSceneObject = AnimateAndDraw;

namespace {

constexpr float kPi = 3.14159265358979f;

// Texture coordinates from the projections' -1..1: the caustics as they come, the shadow
// map with v turned so that its top row is the far side.
constexpr Mat4 kCausticBias = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}}};
constexpr Mat4 kShadowBias = {{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}}};
// Reflection vectors (-1..1 in each axis) onto the map.
constexpr Mat4 kReflectionBias = {
    {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}}};

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// While the final level's ending plays, the ice monster's scene objects are gone.
bool HiddenByEnding(const SceneObject* o) { return finalAnimation > 0 && Contains(o->name, "Icekill"); }

bool IsBackdrop(const SceneObject* o)
{
    return SameTextIgnoringCase(o->name, "bg") || SameTextIgnoringCase(o->name, "dno");
}

void SetAnisotropic(GfxDevice* d)
{
    if (!anisotropyAvailable) return;
    GfxSetStageState(d, 0, GFX_TSS_MAXANISOTROPY, 2);
    GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_ANISOTROPIC);
}

void SetMaterialColour(GfxDevice* d, float alpha)
{
    GfxMaterial m = {};
    m.diffuse = m.ambient = {1, 1, 1, alpha};
    GfxSetMaterial(d, m);
}

// Stage 1 looks the reflection vector up in the map (gems and ice).
void SetReflectionStage(GfxDevice* d)
{
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1 | GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    GfxSetTransform(d, GFX_TEXTURE1, kReflectionBias);
}

// Stage 1 back to its own coordinates, off.
void ClearSecondStage(GfxDevice* d)
{
    GfxSetTexture(d, 1, nullptr);
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
    GfxSetStageState(d, 1, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
}

// Pass 1: the opaque scene, with the caustic light added on stage 1 of "Env" objects.
void DrawOpaquePass(GfxDevice* d, Level* level, float dt)
{
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxSetRenderState(d, GFX_RS_AMBIENT, GfxFrameAmbient);

    GfxSetTransform(d, GFX_TEXTURE1, CausticTextureMatrix(GfxGetTransform(d, GFX_VIEW), slideOffset));
    GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1 | GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    SetAnisotropic(d);

    GfxTexture* caustic = causticTextures[unsigned(level->causticFrame) % 32];
    crusherPresent[0] = crusherPresent[1] = false;
    for (SceneNode* node = level->opaque.first; node; node = node->next) {
        SceneObject* o = node->object;
        if (HiddenByEnding(o)) continue;
        // The lists are grouped by texture; the device skips a texture already set.
        GfxSetTexture(d, 0, o->texture);
        // Without a caustic frame the stage adds nothing, rather than a blank texture.
        const bool caustics = caustic && SameTextIgnoringCase(o->tag, "Env");
        if (caustics) {
            GfxSetTexture(d, 1, caustic);
            GfxSetStageState(d, 1, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
            GfxSetStageState(d, 1, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
            GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_ADD);
        }
        // The backdrop, the floor and full-ambient plants take all the ambient light; the
        // frame's own comes back after each, so the scene looks the same every frame.
        const bool fullAmbient = IsBackdrop(o) || (o->model && (o->model->type & ModelBitFullAmbient));
        if (fullAmbient) GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFFFFFFF);
        const bool canal = SameTextIgnoringCase(o->modelName, "Canal");
        if (canal) GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
        for (int c = 0; c < 2; ++c) {
            if (!SameTextIgnoringCase(o->name, c == 0 ? "Crusher_1" : "Crusher_2")) continue;
            GfxSetTexture(d, 0, o->texture);
            PlaceCrusher(o->worldMatrix, &Crushers[c]);
            DrawCrusher(&Crushers[c]);
            crusherPresent[c] = true;
        }
        // Gems come in the third pass.
        if (!Contains(o->name, "Gem")) {
            const bool shiny = Contains(o->name, "Sphere") || Contains(o->name, "Fontain");
            if (shiny) GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
            if (!SameTextIgnoringCase(o->modelName, "Crusher")) DrawSceneObject(o, d, dt);
            if (shiny) GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
        }
        if (caustics) {
            GfxSetTexture(d, 1, nullptr);
            GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        }
        if (canal) GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
        if (fullAmbient) GfxSetRenderState(d, GFX_RS_AMBIENT, GfxFrameAmbient);
    }
}

// Pass 2: the floor multiplied by the shadow map, thrown down from the shadow camera.
void DrawFloorShadowPass(GfxDevice* d, Level* level, float dt)
{
    if (anisotropyAvailable) {
        GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, 0, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
    }
    GfxSetTexture(d, 0, shadowMap.texture);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    // Clamped to the edge texel: the map's border is the white it was cleared to.
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSV, GFX_TADDRESS_CLAMP);
    GfxSetTransform(d, GFX_TEXTURE0, ShadowTextureMatrix(GfxGetTransform(d, GFX_VIEW), *level, slideMatrix.m[3][0]));
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ZERO);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_SRCCOLOR);
    for (SceneNode* node = level->opaque.first; node; node = node->next)
        if (SameTextIgnoringCase(node->object->name, "dno") && !HiddenByEnding(node->object))
            DrawSceneObject(node->object, d, dt);
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
    GfxSetStageState(d, 0, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
    GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, 0);
    GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
}

// Pass 3: gems, half see-through, with the gem reflection added signed and doubled;
// back faces first, then front faces, each with the frame's time.
void DrawGemPass(GfxDevice* d, Level* level, float dt)
{
    SetMaterialColour(d, 0.5f);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
    GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
    GfxSetStageState(d, 1, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 1, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    SetReflectionStage(d);
    bool first = true;
    for (SceneNode* node = level->opaque.first; node; node = node->next) {
        SceneObject* o = node->object;
        if (!Contains(o->name, "Gem") || HiddenByEnding(o)) continue;
        if (first) {
            // Without the map the stage adds nothing, rather than a blank texture.
            GfxTexture* reflection = LoadTexture("ReflGem.dds");
            GfxSetTexture(d, 1, reflection);
            GfxSetStageState(d, 1, GFX_TSS_COLOROP, reflection ? GFX_TOP_ADDSIGNED2X : GFX_TOP_DISABLE);
            first = false;
        }
        // Each gem in its own texture (free while they share one).
        GfxSetTexture(d, 0, o->texture);
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
        DrawSceneObject(o, d, dt);
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
        DrawSceneObject(o, d, dt);
    }
    ClearSecondStage(d);
}

// Pass 4: the blended list, far to near as the load ordered it.
void DrawBlendedPass(GfxDevice* d, Level* level, float dt)
{
    GfxSetRenderState(d, GFX_RS_ALPHAREF, 16);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    SetMaterialColour(d, sceneBrightnessPhase);
    SetAnisotropic(d);
    for (SceneNode* node = level->blended.first; node; node = node->next) {
        SceneObject* o = node->object;
        if ((o->model && (o->model->type & ModelBitFlare)) || HiddenByEnding(o)) continue;
        GfxSetTexture(d, 0, o->texture);
        if (Contains(o->name, "Jelly")) {
            // Jellyfish glow: added, both sides, their clocks advanced once.
            GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
            GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
            DrawSceneObject(o, d, dt);
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
            DrawSceneObject(o, d, 0);
            GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
            GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        } else if (std::strncmp(o->name, "E6Ice", 5) == 0) {
            // Ice: lit, with the ice reflection added on top.
            GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
            GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
            GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
            GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
            GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
            GfxTexture* reflection = LoadTexture("ReflIce.dds");
            GfxSetStageState(d, 1, GFX_TSS_COLOROP, reflection ? GFX_TOP_ADD : GFX_TOP_DISABLE);
            GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
            GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
            GfxSetStageState(d, 1, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
            GfxSetStageState(d, 1, GFX_TSS_ALPHAARG1, GFX_TA_CURRENT);
            SetReflectionStage(d);
            GfxSetTexture(d, 1, reflection);
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
            DrawSceneObject(o, d, dt);
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
            DrawSceneObject(o, d, 0);
            GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
            ClearSecondStage(d);
        } else {
            DrawSceneObject(o, d, dt);
        }
    }
}

// Pass 5: flares twinkle (grow and shrink over half a second, turning) and then rest for
// about a thousand frames.
void DrawFlarePass(GfxDevice* d, Level* level, float dt)
{
    bool textured = false;  // the flare texture is looked up once a flare shows
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
    for (SceneNode* node = level->blended.first; node; node = node->next) {
        SceneObject* o = node->object;
        if (!o->model || !(o->model->type & ModelBitFlare) || HiddenByEnding(o)) continue;
        if (o->flarePhase > kPi) {
            if (GameRandom() % 1000 == 4) o->flarePhase = 0;
            continue;
        }
        if (!textured) {
            GfxSetTexture(d, 0, LoadTexture("Flare.dds"));
            textured = true;
        }
        o->flarePhase += 2 * kPi * dt;
        const float size = 4 * std::sin(o->flarePhase);
        const Mat4& key = o->keyMatrix;
        Mat4 m = MatMultiply(MatMultiply(MatScaling(size, size, size), MatRotationZ(o->flarePhase)),
                             MatTranslation(key.m[3][0], key.m[3][1], key.m[3][2]));
        DrawModel(d, m, o->model, 0, true);
    }
    if (anisotropyAvailable) GfxSetStageState(d, 0, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
    SetMaterialColour(d, 1);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
}

}  // namespace

bool LoadCausticTextures()
{
    bool all = true;
    for (int i = 0; i < 32; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "noise%d%d.dds", i / 10, i % 10);
        causticTextures[i] = LoadTexture(name);
        all = all && causticTextures[i];
    }
    return all;
}

void ResetRenderer()
{
    for (GfxTexture*& t : causticTextures) t = nullptr;
    anisotropyAvailable = false;
    crusherPresent[0] = crusherPresent[1] = false;
    finalAnimation = 0;
    DrawShadowCasters = nullptr;
    DrawSceneObject = AnimateAndDraw;
}

bool CreateShadowMap(GfxDevice* device)
{
    ReleaseShadowMap();
    shadowMap.surface = GfxCreateRenderSurface(device, ShadowMapWidth, ShadowMapHeight, GFX_FMT_R5G6B5);
    shadowMap.texture = GfxCreateTexture(device, ShadowMapWidth, ShadowMapHeight, 1, GFX_FMT_R5G6B5, true);
    if (!shadowMap.surface || !shadowMap.texture ||
        GfxBeginRenderSurface(shadowMap.surface, shadowMap.texture) != GFX_OK) {
        ReleaseShadowMap();
        return false;
    }
    GfxClear(device, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1);
    GfxEndRenderSurface(shadowMap.surface);
    return true;
}

void ReleaseShadowMap()
{
    if (shadowMap.surface) GfxReleaseRenderSurface(shadowMap.surface);
    if (shadowMap.texture) GfxReleaseTexture(shadowMap.texture);
    shadowMap = {};
}

uint32_t ShadowGrey(float slide)
{
    float x = std::fabs(slide + 650) / 650;
    if (x > 1) x = 0.99f;
    const uint32_t grey = 0xCC + uint32_t(51 * (1 - x));
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

Mat4 CausticTextureMatrix(const Mat4& view, float slide)
{
    // The view moved by the slide, so the light stays on the sliding scenery.
    Mat4 moved = view;
    moved.m[3][0] += slide;
    Mat4 toWorld;
    if (!MatInverse(moved, &toWorld, nullptr)) toWorld = MatIdentity();
    const Mat4 projector = MatMultiply(MatLookAtLH({0, 300, 0}, {0, 0, 0}, {0, 0, 1}), MatOrthoLH(300, 300, 270, 300));
    return MatMultiply(MatMultiply(toWorld, projector), kCausticBias);
}

Mat4 ShadowTextureMatrix(const Mat4& view, const Level& level, float slideX)
{
    Mat4 toWorld;
    if (!MatInverse(view, &toWorld, nullptr)) toWorld = MatIdentity();
    const Vec3 eye = {level.shadowEye.x + slideX, level.shadowEye.y, level.shadowEye.z};
    const Vec3 target = {level.shadowTarget.x + slideX, level.shadowTarget.y, level.shadowTarget.z};
    const Mat4 projector = MatMultiply(MatLookAtLH(eye, target, {0, 0, 1}),
                                       MatOrthoLH(level.shadowWidth, level.shadowHeight, 1, 250));
    return MatMultiply(MatMultiply(toWorld, projector), kShadowBias);
}

void RenderShadowMap(GfxDevice* device, Level* level)
{
    if (!device || !level) return;
    const Mat4 view = GfxGetTransform(device, GFX_VIEW);
    const Mat4 projection = GfxGetTransform(device, GFX_PROJECTION);
    const Mat4 world = GfxGetTransform(device, GFX_WORLD);
    const Mat4 shadowView = MatLookAtLH(level->shadowEye, level->shadowTarget, {0, 0, 1});
    GfxSetTransform(device, GFX_VIEW, shadowView);
    GfxSetTransform(device, GFX_PROJECTION, MatOrthoLH(level->shadowWidth, level->shadowHeight, 1, 800));
    if (shadowMap.surface && shadowMap.texture &&
        GfxBeginRenderSurface(shadowMap.surface, shadowMap.texture) == GFX_OK) {
        GfxClear(device, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1);
        // Silhouettes in one flat grey.
        GfxDrawStates flat = GfxPresetOpaqueTextured;
        flat.lighting = 0;
        flat.zEnable = 0;
        flat.srcBlend = GFX_BLEND_SRCALPHA;
        flat.destBlend = GFX_BLEND_INVSRCALPHA;
        flat.colorOp = GFX_TOP_SELECTARG1;
        flat.colorArg1 = GFX_TA_TFACTOR;
        flat.alphaOp = GFX_TOP_DISABLE;
        GfxApplyDrawStates(device, flat);
        GfxSetVertexFormat(device, GFX_FVF_MESH);
        GfxSetTexture(device, 0, nullptr);
        GfxSetTexture(device, 1, nullptr);
        GfxSetRenderState(device, GFX_RS_TEXTUREFACTOR, ShadowGrey(slideOffset));
        for (SceneNode* node = level->opaque.first; node; node = node->next) {
            SceneObject* o = node->object;
            if (IsBackdrop(o) || HiddenByEnding(o)) continue;
            DrawSceneObject(o, device, 0);
        }
        if (DrawShadowCasters) DrawShadowCasters(device, shadowView);
        GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
        GfxEndRenderSurface(shadowMap.surface);
    }
    GfxSetTransform(device, GFX_VIEW, view);
    GfxSetTransform(device, GFX_PROJECTION, projection);
    GfxSetTransform(device, GFX_WORLD, world);
}

void DrawLevel(GfxDevice* device, Level* level, float dt)
{
    if (!device || !level) return;
    // The passes build on each other's states, from the frame's defaults on.
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    DrawOpaquePass(device, level, dt);
    DrawFloorShadowPass(device, level, dt);
    DrawGemPass(device, level, dt);
    DrawBlendedPass(device, level, dt);
    DrawFlarePass(device, level, dt);
    // What comes after the level finds the frame's defaults.
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetTexture(device, 0, nullptr);
}
