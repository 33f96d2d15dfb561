/*
 * Holds the screen state, brightness and cursor values that the subsystems share, and puts them
 * back to their start values.
 */
#include "world/game_state.h"

// For the whole run; ResetFrameState gives them their start values again.
int gameState = Menu;
bool Paused = false;
float slideOffset = 0.0f;
float sceneBrightness = 1.0f;
float sceneBrightnessPhase = 1.0f;
float sceneBrightnessTarget = 1.0f;
bool displayModeChangeRequested = false;
VideoSettingsRecord savedDisplayMode;
int32_t cursorPointX = 0;
int32_t cursorPointY = 0;

// The start values stand both here and in the definitions above; a change has to be made in both.
void ResetFrameState()
{
    gameState = Menu;
    Paused = false;
    slideOffset = 0.0f;
    sceneBrightness = sceneBrightnessPhase = sceneBrightnessTarget = 1.0f;
    displayModeChangeRequested = false;
    savedDisplayMode = VideoSettingsRecord{};
    cursorPointX = cursorPointY = 0;
}
