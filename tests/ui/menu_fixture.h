// The menus as the game runs them, for the interface tests: the install folder's
// description and models on an offscreen device seen from the camera over a level, a
// private home with its own settings file, and every menu global put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "ui/gui.h"

// The settings file of a player "default" with the given options, and of further players.
std::string SettingsWithProfiles(const std::string& current, const std::string& profiles);
std::string ProfileXml(const std::string& name, int width, int height, bool fullscreen, int sound, int music,
                       int score = 0, int level = 0);

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's settings file before the game reads it; SetUp writes one with "default".
    void WriteUserSettings(const std::string& xml);
    // Reads the user's settings file afresh, as a new start of the game would.
    void ReloadSettings();
    std::string UserFile() const;

    // Shows the form at rest, as after its slide and flip.
    void ShowFormAtRest(const char* name);
    // Runs the window's animation at 60 frames a second until the window is at rest (or
    // the frames run out); false when it is not.
    bool Settle(int frames = 600);
    // One frame of the menus: animation and drawing.
    void DrawFrame(float dt = 1.0f / 60);
    // Puts the mouse pointer and the cursor on the centre of the current form's button and
    // moves the picker there.
    void PointAtButton(const char* name);
    void PointAtWorld(Vec3 at);
    bool Press(const char* buttonName);

    GuiForm* Form(const char* name);
    TextObject* Label(const char* form, const char* name);
    GuiButton* Button(const char* form, const char* name);

    IsolatedHome home;
    GfxFixture gfx;
    std::string previousFolder;
};
