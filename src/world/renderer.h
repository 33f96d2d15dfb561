// The scene renderer: a level drawn in five passes (opaque scene with moving caustics,
// the shadow multiplied onto the floor, gems with reflections, blended objects far to
// near, flares), and the shadow map of the scene and of the game's moving things.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct GfxDevice;
struct GfxTexture;
struct GfxRenderSurface;
struct Level;

// The 1024 x 512 shadow map; a device object, released before a reset and made again.
struct ShadowMap {
    GfxTexture* texture;
    GfxRenderSurface* surface;
};
extern ShadowMap shadowMap;
bool CreateShadowMap(GfxDevice* device);
void ReleaseShadowMap();

extern GfxTexture* causticTextures[32];  // "noise00.dds" .. "noise31.dds", loaded by start-up
extern bool anisotropyAvailable;         // the device's anisotropy is above 2
extern bool crusherPresent[2];           // "Crusher_1" / "Crusher_2" drawn in this frame
extern float finalAnimation;             // above 0 during the final level's ending: "Icekill" objects hidden

// The game's moving things drawn into the shadow map (bonuses, fish, the ship, the balls),
// set up at start-up by the layer that owns them; null draws none.
using ShadowCasterDrawer = void (*)(GfxDevice* device, const Mat4& shadowView);
extern ShadowCasterDrawer DrawShadowCasters;

void RenderShadowMap(GfxDevice* device, Level* level);
void DrawLevel(GfxDevice* device, Level* level, float dt);
