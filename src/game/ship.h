// The player's submarine: the aim, the held and next balls, firing and swapping, the
// shots in flight and the test that finds the ball a shot hits.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Model;
struct GfxTexture;
struct GfxDevice;
struct Ball;
struct Pusher;
struct LevelRecord;

struct Ship {
    Vec3 position;              // base (0, 18, -230); x follows the aim; y bobs near 39.5
    float tailAngle;            // radians
    float bobPhase;             // seconds
    GfxTexture* bodyTexture;    // "ShipBody"'s own
    GfxTexture* altBodyTexture; // "bite2.dds", above rank 4
    GfxTexture* sparkTexture;   // "particle.dds"
    GfxTexture* rayTexture;     // "MegaRays.dds"
    GfxTexture* beamTexture;    // "BonusAim"'s own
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
    int32_t sandEmitter;        // marks the whirlpool target; -1 none
    int32_t thrusterEmitters[2];
    int32_t tailEmitters[3];    // only during the entrance
    uint8_t entering;
    float entranceTime;         // 0 .. 4 s
    float entranceAngle;        // radians about y
    uint8_t recoiling;
    float recoilFrame;          // frames of "ShipManip", 30 a second
    float whirlTarget, whirlLevel, whirlSpin, whirlAngle;
    int32_t colourCount;        // the level's colour count, 1 .. MaxBallColours
    float throwSpeed;           // world units per second, above 0
    float bombShowTime;         // seconds since the bomb was loaded
    Vec3 aim;                   // the aim point of the last HandleAim (x, z used)
};

extern Ship ship;            // for the whole run; see InitShip and ShutdownShip
// Level lifetime: both balls become colour 0 when a level ends or a life is lost.
extern int CurrentBall;      // colour of the held ball (13 bomb, 666 joker)
extern int NextBall;         // colour of the ball a swap brings
extern int BombLoaded;       // the held ball is a bomb
extern Vec2 AimPoint;        // x, z of the whirlpool target

// Both held balls to colour 0, no bomb loaded.
void ClearHeldBalls();

constexpr float FireRepeat = 0.4f;  // seconds between shots while the button is held
constexpr float SwapRepeat = 0.3f;
// A level whose throw speed is missing or not above 0 throws at the slowest speed the
// level table uses, so that its shots still leave the field.
constexpr float DefaultThrowSpeed = 800;
constexpr float ShotStep = 2.6f;       // world units: a shot never moves further between hit tests
constexpr float ShotLostZ = 400;       // a shot past this depth has missed everything
constexpr float ShipXLimit = 280;
constexpr float LaunchHeight = 40;     // shots fly at this height
constexpr float LaunchAhead = 30;      // ... from this far in front of the ship

// The level start: the level's colour count (clamped to 1 .. MaxBallColours) and throw
// speed (DefaultThrowSpeed when not above 0).
void ApplyShipLevelStart(const LevelRecord& record);
// The level values back to their between-levels state: 4 colours, the default speed,
// the whirlpool target at the origin.
void ResetShipLevelValues();

// Once at program start, with the asset store's device set: models, textures and
// emitters, the ship at its base. Missing assets leave their parts undrawn.
void InitShip();
// Back to the start of the run: the record empty, emitter ids -1 (the emitters stay in
// the main list, whose owner frees it), the level values reset.
void ShutdownShip();
void ResetShip();
// Starts the entrance animation at the beginning of a level scroll.
void StartShipEntrance();
// Clears the whirlpool ray values (level start, restart, end).
void ClearShipWhirlpool();
// The frame switches the two thrusters on while playing and off otherwise.
void SetShipThrusters(bool on);
void UpdateShip(float dt);
// The mouse ray through a point of the window (client pixels) with the device's viewport,
// projection and view: origin at depth 0, direction to depth 1 (not normalised).
void MouseRay(GfxDevice* device, float x, float y, Vec3* origin, Vec3* direction);
// Each frame of play: the aim from the cursor ray (origin, normalised direction), the
// ball validation, and the fish scared by the ray.
void HandleAim(Vec3 rayOrigin, Vec3 rayDirection);
// Each frame of play with no click taken by the menus: fire on the left button, swap
// on the right one. Nothing while Paused (the frame's unpause takes the click).
void FireOrSwap();
bool ColourAllowed(int colour);
// Replaces held ordinary colours that the rule refuses (each frame of play).
void ValidateHeldBalls();
// Appends a shot flying along +z with its trail. Null (nothing fired) when the ball pool
// is empty.
Ball* CreateShot(Vec3 at, float velocityZ, int colour);
// The first step of the play field's update: shots fly in steps of at most 2.6 units,
// are lost past z 400 or inserted where they hit.
void MoveShots(float dt);
// The ball a shot at its worldPos hits, with its train; null when none (or EndReached).
Ball* FindShotHit(const Ball* shot, Pusher** train);
void DrawShip();
// The simplified ship for the level's shadow pass (the caller's states and textures).
void DrawShipSilhouette();
