// One frame of the game: the device kept usable (lost, reset, display-mode changes), the
// time step, the music, the state logic of the level flow, input and the menu cursor,
// then every update and draw in a fixed order, and the picture presented.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

class CApplication;

constexpr float MaxFrameStep = 0.05f;  // seconds: a longer stall moves the game this far

// For the whole run; ResetFrameLoop gives the start values back.
extern uint32_t lastFrameTick;        // ms tick of the last frame
extern float frameStep;               // seconds of game time this frame moves
extern bool autoUnpause;              // Paused ends by itself once the countdown runs out
extern float pauseCountdown;          // seconds
extern float logoFade;                // 0 .. 0.4: the logo behind the in-game menus
extern bool deviceObjectsReleased;    // the device objects wait for a successful reset
extern bool clickTaken;               // the menus, the map or the panel used this frame's click
extern Vec3 cursorRayOrigin;          // the ray through the pointer, this frame
extern Vec3 cursorRayDirection;       // unit length

// One frame: 0, or AppFail when the driver fails, a reset fails or the shadow map cannot
// be made again.
int32_t RunFrame(CApplication* app);
// The device's reset sequence: the device objects released (once per loss), the reset,
// the fixed states, the camera, the device objects made again, the profile saved.
int32_t ResetDevice(CApplication* app);

// Start-up ends with this: the first frame takes its tick afresh.
void StartFrameLoop();
void ResetFrameLoop();
// The next time step counts from now (after a load).
void MarkFrameTick();
// Paused ends by itself after the seconds (or at a click before).
void SetAutoUnpause(float seconds);

// The game music's pitch while a slow-down runs (S = the Slow timer, seconds): it falls
// steeply from 0.5 to 0 in the last half second of a 5 s slow-down, then climbs from 0.5
// back to 1 as the timer runs out. Never negative.
float GameMusicPitch(float slowTimer);
// The pause hints' colour at a tick: white, pulsing in alpha between 0 and 205.
uint32_t PauseHintColour(uint32_t ticks);
// The scene's light level: down during a level change, back up after it, and towards the
// target the trains set.
void StepSceneBrightness(float step);
