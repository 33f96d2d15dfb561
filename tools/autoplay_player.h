// A player for the real game, run in this process through the game harness: it goes
// through the menus and the map into a level and plays it to the end. Every decision
// comes from what a player sees on the screen (the balls of the trains and their
// colours, the held and the next ball, the ship, bonuses coming down, fish in bubbles);
// every action is a mouse movement or a button of the harness's desktop input.
//
//   AutoplayOptions options;
//   options.gameFolder = "build/game";
//   if (!AutoplayStart(options)) return 1;
//   AutoplayResult result;
//   if (AutoplayEnterLevel(12)) AutoplayLevel(600, &result);
//   AutoplayStop();
#pragma once

#include <cstdint>

struct AutoplayOptions {
    const char* gameFolder = nullptr;  // the install folder (with Data\gui.xml)
    uint32_t seed = 1;                 // the game's random sequence
    bool render = false;               // draw every frame as the game does; off: only the game's work
    uint32_t frameMs = 20;             // game time of one frame
    // The player's profile: waypoints up to this one are open on the map (50: all of them).
    int openWaypoints = 50;
    // A private home for the settings file: HOME and XDG_DATA_HOME point into a new
    // temporary folder, removed again by AutoplayStop. Off: the caller's are used, and a
    // settings file already there is kept as it is (a login is typed when it names no
    // current player); only when there is none is the player's written.
    bool privateHome = true;
};

struct AutoplayResult {
    bool won;        // false: a life was lost, the time ran out or the game left play
    double seconds;  // game time played in the level (pauses not counted)
    int score;       // points the level brought, its statistics bonuses included
    int shots;       // balls fired and whirlpool strikes
    int maxCombo;    // the longest combo
    int fish;        // fish rescued
    float closest;   // the furthest any ball came along its path (1: the crusher's hole)
    int bonusesCaught, bonusesMissed;
};

// Starts the game with a player whose profile has the waypoints open, and waits for the
// main menu. False when the game cannot start.
bool AutoplayStart(const AutoplayOptions& options);
// Stops the game and removes the private home.
void AutoplayStop();

// From the main menu, the map, a menu over a level or a level in play, into level n (its
// number in the level table: 1 .. 5, 11 .. 17, ..., 51 .. 54) the way a player goes
// there: the map, its waypoint, Start, the tutorial's OK; then frames until the level is
// in play. False when it cannot (no such level, or the game does not get there).
bool AutoplayEnterLevel(int level);

// One frame of play: looks, aims, fires or swaps, catches, then runs one harness frame.
// False once the level is over (won, a life lost, or the game left play).
bool AutoplayFrame();

// Plays the level in play to its end or until gameSeconds of game time have passed, then
// goes through the statistics (or the lost-life notice and the in-game menu) back to the
// map. False when the game did not get back to the map. The result is filled either way.
bool AutoplayLevel(double gameSeconds, AutoplayResult* result);

// Figures of the level in play so far (shots, combo, fish, time), for the timed replay.
AutoplayResult AutoplayProgress();
