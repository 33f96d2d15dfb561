// The real game, run in this process frame by frame: the game's own start-up and frame
// into an offscreen window (or one on an X server), on a clock that moves a fixed step
// per frame, with a seeded random sequence, the sound mixed on demand by a loopback
// device, and input given as desktop events through the same message loop the window
// uses. For tests and for programs that play the game by themselves.
//
//   HarnessOptions options;
//   options.gameFolder = GAME_DIR;
//   ASSERT_TRUE(StartHarnessGame(options));
//   HarnessType("ANNA");
//   HarnessPressKey(SDL_SCANCODE_RETURN);
//   ASSERT_TRUE(RunHarnessUntil([] { return IsFormShown("MainMenu"); }, 300));
//   StopHarnessGame();
//
// The settings and profiles are the user's: point HOME and XDG_DATA_HOME at a private
// folder first. One game at a time.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math3d.h"

struct FakeClock;

struct HarnessOptions {
    const char* gameFolder = nullptr;    // the install folder (with Data\gui.xml)
    const char* videoDriver = "offscreen";
    uint32_t seed = 1;                   // the random sequence's seed (start-up's clock)
    uint32_t frameMs = 20;               // game time between two frames
    uint32_t startupMsPerTickRead = 50;  // how fast the splash fades run out
    int audioRate = 22050;               // the loopback device's rate; 0: no sound device
};

// The game's start as the program's entry makes it (install folder, settings, profile,
// window, start-up) and the window given the focus. False when any part fails; the
// game is then stopped again.
bool StartHarnessGame(const HarnessOptions& options);
// Everything released, the working folder and the clocks as before the start.
void StopHarnessGame();
bool HarnessGameRunning();
// The quit message arrived (the player quit, or the device failed for good).
bool HarnessGameQuit();
FakeClock* HarnessClock();

// One turn for the game: the clock moves by a frame, every waiting message is handled,
// then one frame runs (when the window is active) and its sound is mixed. False once
// the game has quit.
bool HarnessFrame();
// The game time between two frames from now on.
void SetHarnessFrameMs(uint32_t milliseconds);
uint32_t HarnessFrameMs();
// n frames, or fewer if the game quits.
void RunHarnessFrames(int n);
// Frames until done() holds (checked before each); false when maxFrames pass first.
bool RunHarnessUntil(const std::function<bool()>& done, int maxFrames);

// Desktop events, queued for the next frame.
void HarnessKey(SDL_Scancode scancode, bool down);
// A key pressed, one frame, released, one frame.
void HarnessPressKey(SDL_Scancode scancode);
// Letters and digits typed one after the other, a frame per press and per release.
void HarnessType(const char* text);
// The pointer moved to (x, y) of the window, with the mouse movement to get there.
void HarnessMoveTo(int x, int y);
// The pointer moved there in steps of a few dozen pixels, a frame each, as a hand moves
// a mouse.
void HarnessGlideTo(int x, int y);
// A mouse button (SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT) pressed or released.
void HarnessButton(uint8_t button, bool down);
// Glides there, presses, holds for holdFrames, releases and runs a frame.
void HarnessClickAt(int x, int y, int holdFrames = 2);
void HarnessFocus(bool gained);
int HarnessPointerX();
int HarnessPointerY();

// Where a world point shows in the window (window pixels: the picture fills the window)
// with the device's present view; false when it is behind the camera.
bool HarnessScreenPoint(Vec3 world, int* x, int* y);
// Whether the menus show the form (by name, ignoring case) and stand still.
bool IsFormShown(const char* form);
// Clicks the button of the current form through the picker, as a player would, once the
// menus take clicks (the last click's animation over, the window at rest); false when
// the form has no such button.
bool HarnessClickFormButton(const char* button);

// The picture of the last frame, ARGB top row first, and its size.
std::vector<uint32_t> HarnessPicture(int* width, int* height);
// Saves it as a PNG; false when it cannot be written.
bool SaveHarnessPicture(const std::string& path);
// How many distinct colours a picture has: a blank or failed picture has one or two.
int CountColours(const std::vector<uint32_t>& picture);

// Every sample the loopback device mixed since the last call (stereo, 16 bits).
std::vector<int16_t> TakeHarnessAudio();
