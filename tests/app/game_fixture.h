// Cases that run the real game through the harness: a private home, the build's install
// folder, and the steps most cases begin with.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "harness/game_harness.h"
#include "support/test_support.h"

// Whether the install folder holds the level scenes the game needs to start and play.
bool HaveLevelScenes();

struct GameTest : ::testing::Test {
    IsolatedHome home;
    // Starts the game. With a player named, the settings file names that player as the
    // current one, so that the game opens with the main menu instead of the login.
    void StartGame(HarnessOptions options, const char* player = nullptr);
    void TearDown() override { StopHarnessGame(); }
    std::string SettingsFile() const { return home.data + "/Korvath/Vemra/Settings.xml"; }
};

// Skips the case when the level scenes are missing.
#define REQUIRE_LEVEL_SCENES()                                                     \
    do {                                                                           \
        if (!HaveLevelScenes()) GTEST_SKIP() << "the install folder has no level scenes"; \
    } while (0)

// Frames until the form is shown at rest.
bool WaitForForm(const char* form, int maxFrames = 600);
// From the main menu into the level of the waypoint, as the map's Start leads there,
// until the level is played (still paused, as every level begins).
bool EnterLevel(int waypoint);
// Saves the last frame under the test-output folder.
void SavePicture(const char* name);

// An X server of the case's own (Xvfb, 1280 x 1024), named by DISPLAY for the life of the
// object, so that windows of cases running beside it can neither cover its windows nor
// take their focus. SDL's video is stopped before and after, so that it connects anew.
struct PrivateXServer {
    int display = -1;
    int pid = -1;
    std::string previousDisplay;
    bool hadDisplay = false;
    PrivateXServer();
    ~PrivateXServer();
    bool Running() const { return pid > 0; }
};
