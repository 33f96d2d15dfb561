#include "app/hotkeys.h"

#include "world/camera.h"
#include "world/game_state.h"
#include "world/input.h"
#include "app/level_flow.h"
#include "game/bonuses.h"
#include "game/ship.h"
#include "platform/input_device.h"
#include "ui/gui.h"
#include "ui/map_screen.h"

// The developer keys work only together with the right Shift key.
static void RunDeveloperKeys()
{
    if (!KeyPressed(kKeyRightShift, 0)) return;
    if (KeyPressed(kKeyF1, 0)) AimTimer = 15;
    if (KeyPressed(kKeyF2, 0)) {
        BombLoaded = 1;
        CurrentBall = 13;
    }
    if (KeyPressed(kKeyF3, 0)) SlowTimer = 5;
    if (KeyPressed(kKeyF4, 0)) {
        StopTimer = 5;
        StopSecond = 5;
    }
    if (KeyPressed(kKeyF5, 0)) CurrentBall = 666;
    if (KeyPressed(kKeyF6, 0)) WhirlpoolShots = 3;
    if (KeyPressed(kKeyF9, 0)) unlockedWaypoint = 60;
    if (KeyPressed(kKeyF7, 0.2f)) developerWinFlag = true;
}

void RunHotkeys(GfxDevice* device, Camera* camera)
{
    // Keys belong to the menu while a form is shown.
    if (gui.visible) return;
    RunDeveloperKeys();
    // Holding P pauses again every frame; only a click or the countdown unpauses.
    if (KeyPressed(kKeyP, 0)) Paused = true;
    else if (KeyPressed(kKeyPause, 0) || KeyPressed(kKeySpace, 0)) Paused = true;
    if (camera) UpdateView(device, camera);
}
