#include "world/renderer.h"

ShadowMap shadowMap = {};               // a device object: released around resets
GfxTexture* causticTextures[32] = {};   // loaded once by start-up
bool anisotropyAvailable = false;       // set with the device
bool crusherPresent[2] = {};            // cleared at every level drawing
float finalAnimation = 0;               // the final level's ending; 0 otherwise
ShadowCasterDrawer DrawShadowCasters = nullptr;  // set at start-up

// Stand-ins until the renderer lands.
bool CreateShadowMap(GfxDevice*) { return false; }
void ReleaseShadowMap() {}
void RenderShadowMap(GfxDevice*, Level*) {}
void DrawLevel(GfxDevice*, Level*, float) {}
