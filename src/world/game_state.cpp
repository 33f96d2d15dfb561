#include "world/game_state.h"

int gameState = Menu;
bool Paused = false;
float slideOffset = 0.0f;
float sceneBrightness = 1.0f;
bool displayModeChangeRequested = false;
