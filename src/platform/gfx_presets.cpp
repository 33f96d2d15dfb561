// The draw-state presets and the game's fixed frame states. Everything goes through the
// ordinary state setters, so the state cache drops what is already set.
#include "platform/gfx.h"

// Turns a preset record into individual render and stage state calls, and sets up the fixed states
// and lights of a frame on top of one such preset. Stage 0 receives its full colour and alpha
// setup, while stage 1 receives just its two operations, so its arguments keep whatever was set
// before. Both functions do nothing for a null device.
void GfxApplyDrawStates(GfxDevice* d, const GfxDrawStates& s)
{
    if (!d) return;
    GfxSetRenderState(d, GFX_RS_ZENABLE, s.zEnable);
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, s.zWrite);
    GfxSetRenderState(d, GFX_RS_CULLMODE, s.cullMode);
    GfxSetRenderState(d, GFX_RS_LIGHTING, s.lighting);
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, s.diffuseSource);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, s.alphaBlend);
    GfxSetRenderState(d, GFX_RS_SRCBLEND, s.srcBlend);
    GfxSetRenderState(d, GFX_RS_DESTBLEND, s.destBlend);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, s.alphaTest);
    GfxSetRenderState(d, GFX_RS_ALPHAFUNC, s.alphaFunc);
    GfxSetRenderState(d, GFX_RS_ALPHAREF, s.alphaRef);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, s.colorOp);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, s.colorArg1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, s.colorArg2);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, s.alphaOp);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, s.alphaArg1);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAARG2, s.alphaArg2);
    GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, s.mipFilter);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, s.stage1ColorOp);
    GfxSetStageState(d, 1, GFX_TSS_ALPHAOP, s.stage1AlphaOp);
}

void GfxApplyFrameDefaults(GfxDevice* d)
{
    if (!d) return;
    // Comes first because the filter loop below overrides the mip filter that the preset gives
    // stage 0; in the other order the preset's value would win.
    GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
    GfxSetRenderState(d, GFX_RS_AMBIENT, GfxFrameAmbient);
    GfxSetRenderState(d, GFX_RS_NORMALIZENORMALS, 1);
    GfxSetRenderState(d, GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_MATERIAL);
    for (int s = 0; s < 2; ++s) {
        GfxSetStageState(d, s, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, s, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, s, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
    }
    GfxSetStageState(d, 1, GFX_TSS_ADDRESSW, GFX_TADDRESS_CLAMP);

    // Two white directional lights from opposite sides above; the second has a dimmer
    // highlight.
    GfxLight light = {};
    light.diffuse = {0.99f, 0.99f, 0.99f, 0.0f};
    light.specular = {1, 1, 1, 1};
    // The vector has length about 1.136, so normalising gives roughly (0.44, -0.88, -0.18).
    light.direction = Vec3Normalize({0.5f, -1.0f, -0.2f});
    light.range = 1000.0f;
    GfxSetLight(d, 0, light);
    GfxEnableLight(d, 0, true);
    // Changing signs keeps the length at one, so no second normalising is needed. Diffuse colour
    // and range carry over from the first light.
    light.direction.x = -light.direction.x;
    light.direction.y = -light.direction.y;
    light.specular = {0.8f, 0.8f, 0.8f, 1};
    GfxSetLight(d, 1, light);
    GfxEnableLight(d, 1, true);
}
