// The ship's state and motion, the aim, the colour rule for the held balls, firing and
// swapping. The shots are in shots.cpp, the drawing in ship_drawing.cpp.
#include "game/ship.h"

#include <cmath>

#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/play_field.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/particles.h"

namespace {

// The ship as the run starts: nothing loaded, no emitters, the between-levels values.
Ship StartOfRunShip()
{
    Ship s = {};
    s.sandEmitter = -1;
    for (int32_t& id : s.thrusterEmitters) id = -1;
    for (int32_t& id : s.tailEmitters) id = -1;
    s.colourCount = 4;
    s.throwSpeed = DefaultThrowSpeed;
    return s;
}

}  // namespace

Ship ship = StartOfRunShip();  // for the whole run; see ShutdownShip
// Level lifetime; see ClearHeldBalls and ResetShipLevelValues.
int CurrentBall = 0;
int NextBall = 0;
int BombLoaded = 0;
Vec2 AimPoint = {0, 0};

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Vec3 kBase = {0, 18, -230};
constexpr float kEntranceSeconds = 4;
// Colours at or above this are the special balls (bomb, joker); they are never re-drawn.
constexpr int kSpecialColours = 10;
// Every draw has a chance of at least 1 in 6 to pass while some train ball has a colour
// in play, so this many tries all but never run out; when no ball has one, it ends the loop.
constexpr int kColourTries = 100;
constexpr float kNearEnd = 0.93f;  // balls beyond this make their colour favoured
// whirlAngle is used times 0.002, 0.01 and 0.025: all three turn whole circles over
// 2000 pi, so it wraps there without a jump and keeps its float precision.
constexpr float kWhirlPeriod = 2000 * kPi;

void SetEmitterAt(int id, Vec3 at)
{
    if (id < 0) return;
    Mat4 m = MatTranslation(at.x, at.y, at.z);
    SetEmitterMatrix(&particleList, id, &m.m[0][0]);
}

void SetEmitterOn(int id, bool on)
{
    if (id >= 0) SetEmitterActive(&particleList, id, on ? 1 : 0);
}

int ClampedColourCount()
{
    return ship.colourCount < 1 ? 1 : ship.colourCount > MaxBallColours ? MaxBallColours : ship.colourCount;
}

// A random colour of the level; redrawn while the rule refuses it when trains exist.
int DrawColour()
{
    const int count = ClampedColourCount();
    int colour = GameRandom() % count;
    if (playField.trainCount <= 0) return colour;
    for (int tries = 0; tries < kColourTries && !ColourAllowed(colour); ++tries) colour = GameRandom() % count;
    return colour;
}

// A held ordinary colour outside the level's colours is replaced like a refused one.
void ValidateHeldBall(int* colour)
{
    if (*colour >= kSpecialColours) return;  // a held bomb or joker stays
    const int count = ClampedColourCount();
    for (int tries = 0; tries < kColourTries && (*colour < 0 || *colour >= count || !ColourAllowed(*colour)); ++tries)
        *colour = GameRandom() % count;
}

void Fire()
{
    if (WhirlpoolShots > 0) {
        WhirlpoolStrike();
        WhirlpoolShots -= 1;
        PlaySound("Sound\\whirp_shot.ogg", 1);
        ship.whirlLevel = 0.8f;
        ship.whirlSpin = 10;
        if (WhirlpoolShots <= 0) {
            PlaySound("Sound\\whirp_down.ogg", 1);
            ship.whirlTarget = 0;
        }
        return;
    }
    const Vec3 launch = {ship.position.x, LaunchHeight, ship.position.z + LaunchAhead};
    Ball* shot = CreateShot(launch, ship.throwSpeed > 0 ? ship.throwSpeed : DefaultThrowSpeed, CurrentBall);
    if (!shot) return;  // the ball pool is empty: nothing leaves the ship
    if (BombLoaded) {
        shot->isBomb = 1;
        shot->bombTimer = 0;
        shot->bombNextTick = 0.7f;
        shot->model = ship.bombBody;
        shot->secondModel = ship.bombLed;
    }
    BombLoaded = 0;
    ship.bombShowTime = 0;
    ship.recoiling = 1;
    CurrentBall = NextBall;
    PlaySound("Sound\\Ship_Throw.ogg", 1);
    NextBall = DrawColour();
}

void Swap()
{
    if (BombLoaded) return;
    const int held = CurrentBall;
    CurrentBall = NextBall;
    NextBall = held;
    PlaySound("Sound\\Ship_Swap.ogg", 1);
}

Model* LoadCommonModel(const char* name)
{
    char path[96] = "Models\\Common\\";
    size_t n = 14;
    for (size_t i = 0; name[i] && n + 1 < sizeof path; ++i) path[n++] = name[i];
    path[n] = 0;
    return LoadModel(path);
}

}  // namespace

void ClearHeldBalls()
{
    CurrentBall = NextBall = BombLoaded = 0;
}

void ApplyShipLevelStart(const LevelRecord& record)
{
    // NumColors and ThrowSpeed come from a data file: a colour count outside the colour
    // table, or a speed that never carries a shot out of the field, is not played.
    ship.colourCount = record.numColors < 1 ? 1 : record.numColors > MaxBallColours ? MaxBallColours : record.numColors;
    ship.throwSpeed = record.throwSpeed > 0 ? float(record.throwSpeed) : DefaultThrowSpeed;
}

void ResetShipLevelValues()
{
    ship.colourCount = 4;
    ship.throwSpeed = DefaultThrowSpeed;
    AimPoint = {0, 0};
}

void InitShip()
{
    ship.megaRays = LoadCommonModel("MegaRays");
    ship.raysWhirp = LoadCommonModel("RaysWhirp");
    ship.body = LoadCommonModel("ShipBody");
    ship.manipulator = LoadCommonModel("ShipManip");
    ship.nextSocket = LoadCommonModel("ShipNext");
    ship.tail = LoadCommonModel("ShipTail");
    ship.aimBeam = LoadCommonModel("BonusAim");
    ship.bombBody = LoadCommonModel("BombBody");
    ship.bombLed = LoadCommonModel("BombLed");
    ship.ball = LoadCommonModel("Ball");
    ship.bodyTexture = ship.body ? LoadTexture(ship.body->textureName) : nullptr;
    ship.altBodyTexture = LoadTexture("bite2.dds");
    ship.sparkTexture = LoadTexture("particle.dds");
    ship.rayTexture = LoadTexture("MegaRays.dds");
    ship.beamTexture = ship.aimBeam ? LoadTexture(ship.aimBeam->textureName) : nullptr;
    ship.position = kBase;
    ship.sandEmitter = AddGameplayEmitter(EffectWhirlpoolSand, {0, -10, 0}, nullptr);
    SetEmitterOn(ship.sandEmitter, false);
    ship.thrusterEmitters[0] = AddGameplayEmitter(EffectThrusterLeft, {kBase.x - 24, kBase.y - 9, kBase.z - 14}, nullptr);
    ship.thrusterEmitters[1] = AddGameplayEmitter(EffectThrusterRight, {kBase.x + 24, kBase.y - 9, kBase.z - 14}, nullptr);
    for (int32_t& id : ship.tailEmitters) {
        id = AddGameplayEmitter(EffectShipTail, kBase, nullptr);
        SetEmitterOn(id, false);
    }
    ResetShip();
}

void ShutdownShip()
{
    ship = StartOfRunShip();
    ResetShipLevelValues();
}

void ResetShip()
{
    ship.position = kBase;
    ship.entering = 0;
    ship.entranceTime = 0;
    ship.entranceAngle = 0;
    SetShipThrusters(true);
}

void StartShipEntrance()
{
    ship.entering = 1;
    ship.entranceTime = 0;
    ship.entranceAngle = 0;
}

void ClearShipWhirlpool()
{
    ship.whirlTarget = ship.whirlLevel = ship.whirlSpin = ship.whirlAngle = 0;
}

void SetShipThrusters(bool on)
{
    for (int32_t id : ship.thrusterEmitters) SetEmitterOn(id, on);
}

void UpdateShip(float dt)
{
    AimTimer -= dt;
    if (BombLoaded) ship.bombShowTime += dt;

    if (ship.entering) {
        const float t = ship.entranceTime + dt < kEntranceSeconds ? ship.entranceTime + dt : kEntranceSeconds;
        ship.entranceTime = t;
        // A quarter turn towards the incoming level in the first second, back in the last.
        if (t < 1) ship.entranceAngle = kPi / 2 * t;
        else if (t <= 3) ship.entranceAngle = kPi / 2;
        else ship.entranceAngle = kPi / 2 * (1 - (t - 3));
        const float u = (t / kEntranceSeconds) * (t / kEntranceSeconds);
        ship.position.x = ship.position.x * (1 - u);
        ship.position.z = ship.position.z * (1 - u) - 230 * u;
        ship.tailAngle = 9 * t;
    }

    if (ship.recoiling) {
        ship.recoilFrame += 30 * dt;
        // A missing manipulator has no frames: its recoil ends at once.
        const float frames = ship.manipulator ? float(ship.manipulator->frameCount) : 0;
        if (ship.recoilFrame >= frames) {
            ship.recoiling = 0;
            ship.recoilFrame = 0;
        }
    }

    ship.position.y = 2 * std::sin(2 * ship.bobPhase) + 40 - 0.5f + 28 * ship.entranceAngle;
    ship.bobPhase += dt;
    ship.tailAngle -= 3 * dt;

    const Vec3 p = ship.position;
    SetEmitterAt(ship.thrusterEmitters[0], {p.x - 24, p.y - 9, p.z - 14});
    SetEmitterAt(ship.thrusterEmitters[1], {p.x + 24, p.y - 9, p.z - 14});

    ship.whirlLevel += dt * (ship.whirlTarget - ship.whirlLevel);
    ship.whirlSpin += dt * (1 - ship.whirlSpin) * 7;
    ship.whirlAngle = std::fmod(ship.whirlAngle + dt * ship.whirlSpin * 2000, kWhirlPeriod);
}

void MouseRay(GfxDevice* device, float x, float y, Vec3* origin, Vec3* direction)
{
    if (!device) {
        *origin = {0, 0, 0};
        *direction = {0, 0, 1};
        return;
    }
    const Viewport vp = GfxGetViewport(device);
    const Mat4 proj = GfxGetTransform(device, GFX_PROJECTION), view = GfxGetTransform(device, GFX_VIEW);
    const Mat4 world = MatIdentity();
    const Vec3 nearPoint = Vec3Unproject({x, y, 0}, vp, proj, view, world);
    const Vec3 farPoint = Vec3Unproject({x, y, 1}, vp, proj, view, world);
    *origin = nearPoint;
    *direction = Vec3Sub(farPoint, nearPoint);
}

void HandleAim(Vec3 rayOrigin, Vec3 rayDirection)
{
    const Vec3 d = Vec3Normalize(rayDirection);
    // The ray meets the plane the shots fly in, but never nearer than 460 or further than
    // 900 along it, so a pointer above the horizon still aims; a ray (nearly) parallel
    // to the plane takes the far limit, or the near one when it points up.
    float s;
    if (std::fabs(d.y) < 1e-6f) s = d.y > 0 ? 460.0f : 900.0f;
    else s = (LaunchHeight - rayOrigin.y) / d.y;
    if (!(s >= 460)) s = 460;  // also a ray of no length
    if (s > 900) s = 900;
    ship.aim = Vec3Add(rayOrigin, Vec3Scale(d, s));
    ship.position.x = ship.aim.x < -ShipXLimit ? -ShipXLimit : ship.aim.x > ShipXLimit ? ShipXLimit : ship.aim.x;
    if (WhirlpoolShots > 0) {
        AimPoint = {ship.aim.x, ship.aim.z < -150 ? -150 : ship.aim.z > 400 ? 400 : ship.aim.z};
        SetEmitterAt(ship.sandEmitter, {AimPoint.x, 0, AimPoint.y});
    }
    ScareFish(&levelFish, rayOrigin, d);
    ValidateHeldBalls();
}

void FireOrSwap()
{
    if (Paused) return;
    if (LeftButtonPressed(FireRepeat)) Fire();
    if (RightButtonPressed(SwapRepeat)) Swap();
}

bool ColourAllowed(int colour)
{
    if (playField.trainCount <= 0) return true;
    int counted = 0;
    bool exists = false;
    uint32_t nearEnd = 0;  // bit c: an ordinary colour c has a ball past kNearEnd
    const int trains = playField.trainCount < MaxTrains ? playField.trainCount : MaxTrains;
    for (int i = 0; i < trains; ++i) {
        const Pusher* train = playField.trains[i];
        if (!train) continue;
        for (const Ball* b = train->next; b; b = b->next) {
            if (b->isBomb || b->colour == BombColour || b->colour == JokerColour) continue;
            ++counted;
            if (b->colour == colour) exists = true;
            if (b->colour >= 0 && b->colour < kSpecialColours && b->position > kNearEnd) nearEnd |= 1u << b->colour;
        }
    }
    if (counted == 0) return true;
    if (!exists) return false;
    const bool marked = colour >= 0 && colour < kSpecialColours && (nearEnd & (1u << colour));
    if (nearEnd == 0 || marked) return true;
    return !(GameRandomUnit() < 0.7f);
}

void ValidateHeldBalls()
{
    if (playField.trainCount <= 0) return;
    ValidateHeldBall(&NextBall);
    ValidateHeldBall(&CurrentBall);
}
