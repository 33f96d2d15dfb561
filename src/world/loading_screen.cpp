#include "world/loading_screen.h"

#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/model_file.h"

// Whole run; ResetLoadingScreen gives the start values back.
LoadingBar loadingBar;            // set up once at start-up
GfxTexture* splashTexture = nullptr;  // set and released by start-up around each splash image
float splashFade = 0.0f;          // driven by the splash fades of start-up
Model* logoModel = nullptr;       // loaded by start-up

namespace {

// A level usually reads in a few milliseconds, and a picture per object would cost far
// more than the reading (each waits for the display): the bar shows once a load has
// gone on for a tenth of a second, then at most twenty times a second.
constexpr uint32_t LevelLoadQuietMs = 100, LevelLoadFrameMs = 50;
uint32_t levelLoadStart = 0, lastLevelLoadFrame = 0;  // ms ticks of the load being read
int lastLevelLoadProgress = 100;                      // a lower progress begins a new load

}  // namespace

void ResetLoadingScreen()
{
    levelLoadStart = lastLevelLoadFrame = 0;
    lastLevelLoadProgress = 100;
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
    // Deep sea blue: it reads on the bright fill and on the empty glass alike.
    InitText("Loading", &bar->caption, "", "term2.gfd", LoadingCaptionColour, 0, 0, 0, 0, 0.32f);
    bar->position = {x, y, z};
    return true;
}

void DrawLoadingBar(LoadingBar* bar)
{
    GfxDevice* device = Assets.device;
    if (!device || !bar->bodyModel || !bar->barModel) return;
    if (bar->progress >= 99) bar->progress = 99;
    // Lit glass in the texture's own alpha; the body's back faces write depth so that
    // its front faces come out in front of them.
    GfxDrawStates states = GfxPresetAlphaBlended;
    states.zWrite = 1;
    states.colorArg2 = GFX_TA_DIFFUSE;
    states.alphaOp = GFX_TOP_SELECTARG1;
    states.alphaArg1 = GFX_TA_TEXTURE;
    GfxSetTexture(device, 0, bar->bodyTexture);
    Mat4 world = MatTranslation(bar->position.x, bar->position.y, bar->position.z);
    // The glass body is see-through: back faces first, then the front ones over them.
    states.cullMode = GFX_CULL_CCW;
    GfxApplyDrawStates(device, states);
    DrawModel(device, world, bar->bodyModel, 0, false);
    DrawModel(device, world, bar->barModel, bar->progress, false);
    states.cullMode = GFX_CULL_CW;
    GfxApplyDrawStates(device, states);
    DrawModel(device, world, bar->bodyModel, 0, false);
    DrawModel(device, world, bar->barModel, bar->progress, false);
    DrawText(&bar->caption, bar->position.x + 5, bar->position.y - 4, bar->position.z - 5, false, false);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
}

void RenderLoadingFrame()
{
    GfxDevice* device = Assets.device;
    if (!device) return;
    GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0078A0u, 1.0f);
    GfxBeginScene(device);
    // A whole picture: whatever drew last, it starts from the frame's default states.
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    GfxMaterial material{};
    material.diffuse = {1, 1, 1, splashFade};
    material.ambient = {1, 1, 1, splashFade};
    GfxSetMaterial(device, material);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    if (splashTexture && logoModel) {
        // The splash image shows as it is, faded by the material's alpha.
        GfxDrawStates states = GfxPresetAlphaBlended;
        states.colorOp = GFX_TOP_SELECTARG1;
        states.alphaOp = GFX_TOP_SELECTARG1;
        states.alphaArg1 = GFX_TA_DIFFUSE;
        GfxApplyDrawStates(device, states);
        GfxSetTexture(device, 0, splashTexture);
        Mat4 logo = MatScaling(3.6975f, 1.3575f, 0.75f);
        logo.m[3][0] = -5.5f;
        DrawModel(device, logo, logoModel, 0, false);
        GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    }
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
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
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
    const uint32_t now = PlatformTicks();
    if (bar->progress <= lastLevelLoadProgress) levelLoadStart = lastLevelLoadFrame = now;
    lastLevelLoadProgress = bar->progress;
    if (now - levelLoadStart < LevelLoadQuietMs || now - lastLevelLoadFrame < LevelLoadFrameMs) return;
    if (RenderLevelLoadFrame(bar, level)) {
        GfxPresent(Assets.device);
        lastLevelLoadFrame = now;
    }
}
