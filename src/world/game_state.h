// The frame's shared globals: the screen state and the values the renderers read.
// They live for the whole run; other subsystems set them directly.
#pragma once

#include <cstdint>

#include "profile/settings.h"

enum GameState : int {
    Menu = 0,
    StartLevel = 1,
    LevelScroll = 2,
    LevelIntro = 3,
    Playing = 4,
    ToMenu = 5,
    MapScreen = 6,
    RestartLevel = 7,
};

extern int gameState;
extern bool Paused;                       // stops the trains
extern float slideOffset;                 // world units the scene is slid along x
extern float sceneBrightness;             // 0.4 .. 1: the light level of the ball materials
extern float sceneBrightnessPhase;        // 0 .. 1: read by the scene renderer and the light rays
extern float sceneBrightnessTarget;       // the value moves towards it; the trains set it
extern bool displayModeChangeRequested;   // the next frame resets the device
// The mode to fall back to when resets fail: updated after every successful reset, and by
// the options just before they ask for a change.
extern VideoSettingsRecord savedDisplayMode;
// The mouse in the window's pixels (the screen's in full screen), stored by the frame each
// frame: the menu picker aims through it.
extern int32_t cursorPointX, cursorPointY;

// Puts all of them back to their values at the start of the run.
void ResetFrameState();
