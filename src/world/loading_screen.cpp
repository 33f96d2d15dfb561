#include "world/loading_screen.h"

#include "platform/gfx.h"
#include "world/asset_store.h"
#include "world/model_file.h"

// Whole run; ResetLoadingScreen gives the start values back.
LoadingBar loadingBar;            // set up once at start-up
GfxTexture* splashTexture = nullptr;  // set and released by start-up around each splash image
float splashFade = 0.0f;          // driven by the splash fades of start-up
Model* logoModel = nullptr;       // loaded by start-up

void ResetLoadingScreen()
{
    FreeText(&loadingBar.caption);
    loadingBar = LoadingBar{};
    splashTexture = nullptr;
    splashFade = 0.0f;
    logoModel = nullptr;
}

bool InitLoadingBar(LoadingBar* bar, float x, float y, float z)
{
    Model* body = LoadModel("Models\\Common\\ProgressBody");
    Model* fill = LoadModel("Models\\Common\\ProgressBar");
    if (!body || !fill) return false;
    bar->bodyModel = body;
    bar->barModel = fill;
    bar->bodyTexture = LoadTexture(body->textureName);
    bar->barTexture = LoadTexture(fill->textureName);
    InitText("Loading", &bar->caption, "", "term2.gfd", 0xFF00FFFFu, 0, 0, 0, 0, 0.32f);
    bar->position = {x, y, z};
    return true;
}

void DrawLoadingBar(LoadingBar* bar)
{
    GfxDevice* device = Assets.device;
    if (!device || !bar->bodyModel || !bar->barModel) return;
    if (bar->progress >= 99) bar->progress = 99;
    GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(device, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GfxSetTexture(device, 0, bar->bodyTexture);
    Mat4 world = MatTranslation(bar->position.x, bar->position.y, bar->position.z);
    // The glass body is see-through: back faces first, then the front ones over them.
    GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_CCW);
    DrawModel(device, world, bar->bodyModel, 0, false);
    DrawModel(device, world, bar->barModel, bar->progress, false);
    GfxSetRenderState(device, GFX_RS_CULLMODE, GFX_CULL_CW);
    DrawModel(device, world, bar->bodyModel, 0, false);
    DrawModel(device, world, bar->barModel, bar->progress, false);
    DrawText(&bar->caption, bar->position.x + 5, bar->position.y - 4, bar->position.z - 5, false, false);
    GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 0);
}

void RenderLoadingFrame()
{
    GfxDevice* device = Assets.device;
    if (!device) return;
    GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0078A0u, 1.0f);
    GfxBeginScene(device);
    GfxSetRenderState(device, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxMaterial material{};
    material.diffuse = {1, 1, 1, splashFade};
    material.ambient = {1, 1, 1, splashFade};
    GfxSetMaterial(device, material);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    // The splash image shows as it is, faded by the material's alpha.
    GfxSetStageState(device, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(device, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(device, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    if (splashTexture && logoModel) {
        GfxSetTexture(device, 0, splashTexture);
        GfxSetRenderState(device, GFX_RS_ZWRITEENABLE, 0);
        Mat4 logo = MatScaling(3.6975f, 1.3575f, 0.75f);
        logo.m[3][0] = -5.5f;
        DrawModel(device, logo, logoModel, 0, false);
        GfxSetRenderState(device, GFX_RS_ZWRITEENABLE, 1);
    }
    GfxSetStageState(device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    if (loadingBar.progress < 100) DrawLoadingBar(&loadingBar);
    GfxEndScene(device);
}

void DrawLoadingFrame()
{
    if (!Assets.device) return;
    RenderLoadingFrame();
    GfxPresent(Assets.device);
}

bool RenderLevelLoadFrame(LoadingBar* bar, int level)
{
    GfxDevice* device = Assets.device;
    if (!device || !bar->bodyModel || !bar->barModel || level > 80) return false;
    bar->position = {0, 200, -200};
    GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3C5064u, 1.0f);
    GfxBeginScene(device);
    GfxSetRenderState(device, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxSetStageState(device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxMaterial white{};
    white.diffuse = {1, 1, 1, 1};
    white.ambient = {1, 1, 1, 1};
    GfxSetMaterial(device, white);
    DrawLoadingBar(bar);
    GfxEndScene(device);
    return true;
}

void DrawLevelLoadFrame(LoadingBar* bar, int level)
{
    if (RenderLevelLoadFrame(bar, level)) GfxPresent(Assets.device);
}
