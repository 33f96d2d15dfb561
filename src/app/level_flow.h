// The level flow: starting, scrolling in, restarting, playing, losing and winning levels,
// the panel's slide in and out around the menus, the final level's ending and the
// statistics that close a won level. The frame runs each part at its place.
#pragma once

#include <cstdint>

class CApplication;
struct Level;
struct LevelRecord;
struct Model;

constexpr int MenuLevelNumber = 81;   // the scene behind the menus
constexpr int FinalLevelNumber = 54;  // winning it plays the ending first
constexpr float ScrollDistance = 1626;  // world units between two levels side by side
constexpr float ScrollSpeed = 400;      // world units per second
constexpr float PanelLiftSpeed = 50;    // units per second; the panel travels 30
constexpr float EndingSeconds = 20;     // the final level's ending before the statistics

// For the whole run: the level shown (the menu scene at first) and the one scrolling in.
extern Level* currentLevel;
extern Level* nextLevel;
extern bool transitionFlag;         // a level is being changed: the scene dims
// Level lifetime: the play time of the level; reset by every level load and lost life.
extern float levelTimeAccumulator;  // seconds
extern int levelSeconds;            // whole seconds of it
extern float levelEndTimer;         // seconds of the final level's ending still to run
extern Model* finalModel;           // the ending's animation, once it has begun
extern bool developerWinFlag;       // the level counts as won on the next frame of play

// Everything of the level's lifetime back to its between-levels value: the bonus timers
// and whirlpool shots, the held balls, the skill bonus, the level progress, the colour
// count and colour set, the path buffers, the level's pop-ups and the developer's win.
// Called when a level starts, before its scene is read.
void ResetLevelState();
// The play time back to zero.
void ResetLevelClock();

// The start of play of a level: the level progress aims at the level's NumNeeds (at least
// 1) from zero, random ball colours are drawn from its NumColors, kept within 1 .. 6 (the
// play field and the ship take the same count), and the balls wear the colour set of
// the level number.
void ApplyLevelStart(const LevelRecord& record, int levelNumber);

// The frame's state logic (its step 7) for StartLevel, RestartLevel, LevelIntro, ToMenu
// and Playing.
void RunLevelStates(CApplication* app, float step);
// While LevelScroll: both levels slide left, the next one drawn 1626 to the right; at
// the end it becomes the current level and the panel comes down.
void RunLevelScroll(CApplication* app, float step);
// Each frame of play: the time and score texts and the rank (the frame's step 17).
void UpdatePlayTexts(float step);
// Each frame of play after the camera step: the camera follows the ship's aim.
void FollowShipWithCamera(CApplication* app);
// The final level's ending animation (the frame's step 21).
void DrawEndingAnimation(float step);

// "%d%d:%d%d": minutes in two digits (more after 99) and seconds.
void FormatClock(int seconds, char* out, int outSize);
// Points for a level won faster than its par time (NumNeeds seconds).
int TimeBonusOf(int numNeeds, int seconds);

// Frees both levels and forgets the flow's state: the start of the run again.
void ReleaseLevels();
void ResetLevelFlow();
