// Start-up of the game: the installation check, the drawing device with its
// presentation parameters and fixed states, and everything that all levels share, read
// while the loading screen shows its progress; then the splash cards and the first
// menu window over the menu scene.
#pragma once

#include <cstdint>

#include "platform/gfx.h"

class CApplication;
struct PlatformWindow;

// How the device presents; refilled from the settings and the window for every reset.
extern GfxPresentParams presentParams;

// The steps of start-up that a benchmark times, in their order.
enum StartupStep : int {
    StartupDevice,      // device, shared device objects, fixed states
    StartupAudio,       // audio device, volume table, the logo sound
    StartupPanel,       // the in-game panel, HUD texts, ship, cursor, input
    StartupStreams,     // the three streams and the level table
    StartupMenuScene,   // level 81 behind the menus
    StartupCaustics,    // the 32 caustic frames
    StartupModels,      // shared models and textures
    StartupEffects,     // every sound effect decoded
    StartupGui,         // the menu windows
    StartupSplash,      // the splash cards, mostly waiting
    StartupDone,
};
// Called as each step begins (and with StartupDone at the end); null normally.
extern void (*StartupStepHook)(int step);

// The presentation parameters from the video settings and the window: full screen at the
// configured size, else the window's client size; 2 samples when the driver offers 8,
// else none; synchronised only in a window. Also sets anisotropyAvailable. Leaves both
// as they were when the adapter cannot be asked.
void FillPresentParameters(CApplication* app);

// The installation check: 0, or (after half a second and a message box) AppFail.
int32_t CheckInstallation(PlatformWindow* window);
// The whole start-up of the game into the application's window: 0, or AppFail after a
// message box that tells why.
int32_t InitGame(CApplication* app);

// Releases everything start-up and play made (levels, caches, device objects, sound,
// input, the device itself) and puts every lifetime back to the start of the run. The
// window stays with its owner. For tests and the tools that run the game in-process.
void ReleaseGame(CApplication* app);

// The loading bar's share of the start-up work: the steps add up their fixed shares,
// and the bar shows them scaled so that it stays below 100 until the menus are loaded.
void AddLoadingProgress(int share);
constexpr int LoadingShares = 132;  // all shares of the steps before the menus
