// The pictures shown while the game loads and while a level's scene is read, when the
// frame loop is not running: a 3D progress bar with its caption and, at start-up, the
// splash images fading in and out on the logo model. Each call draws and presents one
// whole picture.
#pragma once

#include <cstdint>

#include "platform/math3d.h"
#include "world/text.h"

struct GfxTexture;
struct Model;

constexpr uint32_t LoadingCaptionColour = 0xFF06324Au;

struct LoadingBar {
    Vec3 position;               // world units
    int32_t progress = 0;        // 0..100; drawn values stop at 99, and 100 hides the start-up bar
    Model* bodyModel = nullptr;  // "ProgressBody"
    Model* barModel = nullptr;   // "ProgressBar", one animation frame per percent
    GfxTexture* bodyTexture = nullptr;
    GfxTexture* barTexture = nullptr;  // loaded with the model, not bound while drawing
    TextObject caption;          // "Loading"
};

extern LoadingBar loadingBar;       // set up once at start-up, kept for the run
extern GfxTexture* splashTexture;   // the splash image being shown, or none; owned by start-up
extern float splashFade;            // 0..1, the splash image's opacity
extern Model* logoModel;            // "LogoKv", which the splash image covers

// Back to the start of the run: the bar without models, textures or caption buffer, no
// splash image or logo, and no fade. The models and textures stay in their caches and
// the splash image with start-up, which owns it.
void ResetLoadingScreen();
// Loads the two bar models and their textures and makes the caption. False (and nothing
// more set up) when either model is missing.
bool InitLoadingBar(LoadingBar* bar, float x, float y, float z);
// Draws the bar into the current scene; nothing when a model is missing.
void DrawLoadingBar(LoadingBar* bar);
// One start-up picture: the splash image on the logo, and the bar until progress 100.
void DrawLoadingFrame();
// One picture with only the bar, for a level being read. Levels above 80 (the menu
// background) and a bar without models show nothing. A load shows its bar only once it
// has taken a tenth of a second, and then at most every 50 ms (a call with a progress
// not above the last one's begins a new load).
void DrawLevelLoadFrame(LoadingBar* bar, int level);

// The two pictures without the presentation, for tests and screenshots. The level-load
// one returns false when it draws nothing.
void RenderLoadingFrame();
bool RenderLevelLoadFrame(LoadingBar* bar, int level);
