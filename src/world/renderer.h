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
struct SceneObject;

// The 1024 x 512 shadow map; a device object, released before a reset and made again.
constexpr int ShadowMapWidth = 1024, ShadowMapHeight = 512;
struct ShadowMap {
    GfxTexture* texture;
    GfxRenderSurface* surface;
};
extern ShadowMap shadowMap;
// Makes the render target and its surface (releasing earlier ones) and clears it white,
// so that a floor drawn before the first shadow pass stays unshaded. False, with
// neither made, when the device cannot make them.
bool CreateShadowMap(GfxDevice* device);
void ReleaseShadowMap();

extern GfxTexture* causticTextures[32];  // "noise00.dds" .. "noise31.dds", loaded by start-up
extern bool anisotropyAvailable;         // the device's anisotropy is above 2
extern bool crusherPresent[2];           // "Crusher_1" / "Crusher_2" drawn in this frame
extern float finalAnimation;             // above 0 during the final level's ending: "Icekill" objects hidden

// Loads the 32 caustic frames through the asset store; false when any is missing (that
// frame then shows no caustics).
bool LoadCausticTextures();
// Forgets the caustic textures, the flags, the ending counter and the drawers set at
// start-up (the run's start values); the shadow map is released separately, with the
// device.
void ResetRenderer();

// The game's moving things drawn into the shadow map (bonuses, fish, the ship, the balls),
// set up at start-up by the layer that owns them; null draws none.
using ShadowCasterDrawer = void (*)(GfxDevice* device, const Mat4& shadowView);
extern ShadowCasterDrawer DrawShadowCasters;

// How the passes draw one scene object: AnimateAndDraw, which advances its clocks by dt
// and draws it. Tests that follow each object's draws put a recorder here.
using SceneObjectDrawer = void (*)(SceneObject* object, GfxDevice* device, float dt);
extern SceneObjectDrawer DrawSceneObject;

void RenderShadowMap(GfxDevice* device, Level* level);
void DrawLevel(GfxDevice* device, Level* level, float dt);

// The texture matrices of the projections, from camera space (what the device generates
// from the camera-space position) to texture coordinates: the caustic light thrown down
// from above, tiling every 300 units and moving with the slide; and the shadow map seen
// through the level's shadow camera moved along x by slideX.
Mat4 CausticTextureMatrix(const Mat4& view, float slide);
Mat4 ShadowTextureMatrix(const Mat4& view, const Level& level, float slideX);
// The grey the casters are drawn in: 0xFFCCCCCC at rest, fading to white as the slide
// nears -650.
uint32_t ShadowGrey(float slide);
