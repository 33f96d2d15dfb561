#include "game/ship.h"

Ship ship = {};        // for the whole run
// Level lifetime; see ClearHeldBalls.
int CurrentBall = 0;
int NextBall = 0;
int BombLoaded = 0;
Vec2 AimPoint = {0, 0};

void ClearHeldBalls()
{
    CurrentBall = NextBall = BombLoaded = 0;
}

// Stand-ins until the ship lands.
void InitShip() {}
void ResetShip() {}
void StartShipEntrance() {}
void ClearShipWhirlpool() {}
void UpdateShip(float) {}
void MouseRay(GfxDevice*, float, float, Vec3* origin, Vec3* direction)
{
    *origin = {0, 0, 0};
    *direction = {0, 0, 1};
}
void HandleAim(Vec3, Vec3) {}
void FireOrSwap() {}
bool ColourAllowed(int) { return true; }
void ValidateHeldBalls() {}
void CreateShot(Vec3, float, int) {}
void MoveShots(float) {}
void DrawShip() {}
void DrawShipSilhouette() {}
