// The player's submarine: the aim, the held and next balls, firing and swapping, the
// shots in flight and the test that finds the ball a shot hits.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Model;
struct GfxTexture;
struct GfxDevice;

struct Ship {
    Vec3 position;              // base (0, 18, -230); x follows the aim; y bobs near 39.5
    float tailAngle;            // radians
    float bobPhase;             // seconds
    GfxTexture* bodyTexture;    // "ShipBody"'s own
    GfxTexture* altBodyTexture; // "bite2.dds", above rank 4
    GfxTexture* sparkTexture;   // "particle.dds"
    GfxTexture* rayTexture;     // "MegaRays.dds"
    Model* megaRays;
    Model* raysWhirp;
    Model* body;
    Model* manipulator;
    Model* nextSocket;
    Model* tail;
    Model* aimBeam;             // "BonusAim"
    Model* bombBody;
    Model* bombLed;
    Model* ball;
    int32_t sandEmitter;        // marks the whirlpool target
    int32_t thrusterEmitters[2];
    int32_t tailEmitters[3];    // only during the entrance
    uint8_t entering;
    float entranceTime;         // 0 .. 4 s
    float entranceAngle;
    uint8_t recoiling;
    float recoilFrame;
    float whirlTarget, whirlLevel, whirlSpin, whirlAngle;
    int32_t colourCount;        // the level's colour count
    float bombShowTime;         // seconds since the bomb was loaded
    Vec3 aim;                   // the aim point of the last HandleAim (x, z used)
};

extern Ship ship;            // for the whole run
// Level lifetime: both balls become colour 0 when a level ends or a life is lost.
extern int CurrentBall;      // colour of the held ball (13 bomb, 666 joker)
extern int NextBall;         // colour of the ball a swap brings
extern int BombLoaded;       // the held ball is a bomb
extern Vec2 AimPoint;        // x, z of the whirlpool target

// Both held balls to colour 0, no bomb loaded.
void ClearHeldBalls();

constexpr float FireRepeat = 0.4f;  // seconds between shots while the button is held
constexpr float SwapRepeat = 0.3f;

void InitShip();
void ResetShip();
// Starts the entrance animation at the beginning of a level scroll.
void StartShipEntrance();
// Clears the whirlpool ray values (level start, restart, end).
void ClearShipWhirlpool();
void UpdateShip(float dt);
// The mouse ray through a point of the window (client pixels) with the device's viewport,
// projection and view: origin at depth 0, direction to depth 1 (not normalised).
void MouseRay(GfxDevice* device, float x, float y, Vec3* origin, Vec3* direction);
// Each frame of play: the aim from the cursor ray (origin, normalised direction), the
// ball validation, and the fish scared by the ray.
void HandleAim(Vec3 rayOrigin, Vec3 rayDirection);
// Each frame of play with no click taken by the menus: fire on the left button, swap
// on the right one.
void FireOrSwap();
bool ColourAllowed(int colour);
// Replaces held ordinary colours that the rule refuses (each frame of play).
void ValidateHeldBalls();
void CreateShot(Vec3 at, float velocityZ, int colour);
// The first step of the play field's update: shots fly in steps of at most 2.6 units,
// are lost past z 400 or inserted where they hit.
void MoveShots(float dt);
void DrawShip();
// The simplified ship for the level's shadow pass.
void DrawShipSilhouette();
