// System services the game asks of the operating system: the millisecond clock, sleeping,
// the warning beep, message boxes, the current directory, the executable's path and the
// screen size.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformWindow;

// Milliseconds, counted from an hour before the program started; wraps after about 49
// days like any 32-bit tick count, so callers compare with unsigned differences.
uint32_t PlatformTicks();
void PlatformSleep(uint32_t milliseconds);
// Wall-clock time in whole seconds since 1970, for seeding the random numbers.
uint32_t PlatformTimeSeconds();
// Tests run start-up (which sleeps for seconds), the frame loop and the level flow on a
// clock of their own: with a hook set, the call goes to the hook instead of the system.
// Null restores the real clock. Everything in the game that reads the time or sleeps
// goes through these three calls.
using TicksHook = uint32_t (*)();
using SleepHook = void (*)(uint32_t milliseconds);
using TimeSecondsHook = uint32_t (*)();
void SetTicksHook(TicksHook hook);
void SetSleepHook(SleepHook hook);
void SetTimeSecondsHook(TimeSecondsHook hook);

// A sine tone of the given pitch for the given time; blocks until it has played. Where
// no audio output exists nothing is heard and it returns at once.
void PlatformBeep(uint32_t frequency, uint32_t milliseconds);
// Tests catch beeps instead of sounding them. Null restores the real beep.
using BeepHook = void (*)(uint32_t frequency, uint32_t milliseconds);
void SetBeepHook(BeepHook hook);

// A modal box with one OK button. owner may be null. The text always goes to standard
// error as well, also where no box can be shown. Tests install a hook so that no box
// ever blocks; with the hook set no box is shown.
void ShowMessageBox(PlatformWindow* owner, const char* caption, const char* text);
using MessageBoxHook = void (*)(PlatformWindow* owner, const char* caption, const char* text);
void SetMessageBoxHook(MessageBoxHook hook);

// False when the folder does not fit in out (out is then empty).
bool GetCurrentFolder(char* out, size_t outSize);
bool SetCurrentFolder(const char* path);
// The running program's absolute path; false when unknown or too long for out.
bool GetExecutablePath(char* out, size_t outSize);
// Size of the primary display in pixels; false when no video driver is available.
bool GetScreenSize(int* width, int* height);

// The game's random numbers: 0 .. 32767 from the C library's generator (seeded with
// srand), whatever the library's own RAND_MAX. Per-frame chances and the "/ 32768"
// fractions of the game depend on this range.
int GameRandom();
// GameRandom() / 32768: a fraction from 0 up to (never reaching) 1.
float GameRandomUnit();
// Starts the sequence of GameRandom again; the same seed gives the same numbers.
void SeedGameRandom(uint32_t seed);
