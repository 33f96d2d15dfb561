// The menu commands: options with their steps and limits, the login with its refusals,
// new players and the profile arrows, the keyboard, and the commands that leave the menus.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "audio/audio_device.h"
#include "game/play_field.h"
#include "menu_fixture.h"
#include "platform/messages.h"
#include "platform/shell_open.h"
#include "profile/settings.h"
#include "ui/map_screen.h"
#include "ui/menu_commands.h"
#include "world/game_state.h"

namespace {

// An attribute of a profile as the settings file on disk holds it; empty when missing.
std::string Stored(const std::string& file, const char* profile, const char* element, const char* attribute)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(file.c_str())) return "";
    const TiXmlElement* settings = doc.FirstChildElement("Settings");
    for (const TiXmlElement* p = settings ? settings->FirstChildElement("Profile") : nullptr; p;
         p = p->NextSiblingElement("Profile")) {
        if (!p->GetText() || std::strcmp(p->GetText(), profile) != 0) continue;
        const TiXmlElement* e = p->FirstChildElement(element);
        const char* value = e ? e->Attribute(attribute) : nullptr;
        return value ? value : "";
    }
    return "";
}

std::string StoredCurrent(const std::string& file)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(file.c_str())) return "";
    const TiXmlElement* settings = doc.FirstChildElement("Settings");
    return settings && settings->GetText() ? settings->GetText() : "";
}

int CountProfiles()
{
    int n = 0;
    for (TiXmlElement* p = FindProfile("default"); p; p = p->NextSiblingElement("Profile")) ++n;
    return n;
}

float ListenerGain()
{
    float gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

struct CommandTest : MenuTest {
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) HandleMenuKey(*k);
    }
    const char* Field() { return Label("Login", "Edit")->text; }
    void OpenOptions()
    {
        ShowFormAtRest("MainMenu");
        ASSERT_TRUE(Press("Options"));
        ShowFormAtRest("Options");
    }
};

}  // namespace

TEST_F(CommandTest, VolumesStepByTwentyWithinZeroToAHundred)
{
    ASSERT_TRUE(InitAudioLoopback(22050));
    const struct {
        int stored;
        const char* button;
        int presses;
        int want;
    } cases[] = {
        {0, "SoundLeft", 1, 0},     {100, "SoundRight", 1, 100}, {100, "SoundLeft", 5, 0},
        {50, "SoundLeft", 3, 0},    {50, "SoundRight", 3, 100},  {40, "SoundRight", 1, 60},
        // A hand-edited file: the value is brought onto the scale first.
        {130, "SoundLeft", 1, 80},  {-10, "SoundRight", 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.button << " x" << c.presses);
        SoundVol = c.stored;
        OpenOptions();
        for (int i = 0; i < c.presses; ++i) ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(gui.options.sound, c.want);
        EXPECT_EQ(std::string(Label("Options", "SoundLabel")->text), "Sound " + std::to_string(c.want) + "%");
        // Heard at once.
        EXPECT_FLOAT_EQ(ListenerGain(), float(c.want) / 100);
    }
    // The music steps the same way, and Cancel gives back the stored volumes.
    MusicVol = 100;
    SoundVol = 60;
    OpenOptions();
    ASSERT_TRUE(Press("MusicLeft"));
    ASSERT_TRUE(Press("SoundLeft"));
    EXPECT_EQ(gui.options.music, 80);
    EXPECT_STREQ(Label("Options", "MusicLabel")->text, "Music 80%");
    ASSERT_TRUE(Press("Cancel"));
    EXPECT_FLOAT_EQ(ListenerGain(), 0.6f);
    EXPECT_EQ(SoundVol, 60);
    EXPECT_EQ(MusicVol, 100);
    ShutdownAudio();
}

TEST_F(CommandTest, ResolutionsStepRoundTheListAndAnUnknownSizeCountsAsTheFirst)
{
    const struct {
        int width, height;
        const char* button;
        int wantWidth, wantHeight;
    } cases[] = {
        {1280, 960, "ResRight", 800, 600},  {800, 600, "ResLeft", 1280, 960},  {1024, 768, "ResRight", 1280, 720},
        {1280, 720, "ResLeft", 1024, 768},  {1000, 700, "ResRight", 1024, 768}, {1000, 700, "ResLeft", 1280, 960},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.button);
        VideoSettings = {c.width, c.height, false};
        OpenOptions();
        ASSERT_TRUE(Press(c.button));
        EXPECT_EQ(gui.options.width, c.wantWidth);
        EXPECT_EQ(gui.options.height, c.wantHeight);
        EXPECT_EQ(std::string(Label("Options", "ResLabel")->text),
                  std::to_string(c.wantWidth) + "x" + std::to_string(c.wantHeight));
    }
    VideoSettings = {800, 600, false};
    OpenOptions();
    EXPECT_STREQ(Label("Options", "FSLabel")->text, "Windowed");
    ASSERT_TRUE(Press("FSRight"));
    EXPECT_STREQ(Label("Options", "FSLabel")->text, "Full Screen");
    ASSERT_TRUE(Press("FSLeft"));
    EXPECT_EQ(gui.options.fullscreen, 0);
}

TEST_F(CommandTest, OptionsOkChangesTheDisplayModeOnlyForANewHeightOrWindowMode)
{
    const struct {
        const char* what;
        int width, height;
        bool fullscreen;
        bool wantChange;
    } cases[] = {
        {"nothing changed", 800, 600, false, false},
        {"only full screen", 800, 600, true, true},
        {"a new size", 1024, 768, false, true},
        // The width alone is stored without a change of mode.
        {"only the width", 1024, 600, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoSettings = {800, 600, false};
        displayModeChangeRequested = false;
        savedDisplayMode = {1, 1, true};
        OpenOptions();
        ASSERT_TRUE(Press("SoundLeft"));
        gui.options.width = c.width;
        gui.options.height = c.height;
        gui.options.fullscreen = c.fullscreen ? 1 : 0;
        ASSERT_TRUE(Press("OK"));
        EXPECT_EQ(displayModeChangeRequested, c.wantChange);
        EXPECT_EQ(VideoSettings.Width, c.width);
        EXPECT_EQ(VideoSettings.Height, c.height);
        EXPECT_EQ(VideoSettings.Fullscreen, c.fullscreen);
        EXPECT_EQ(SoundVol, 80);
        // The mode before, for the frame to fall back to.
        EXPECT_EQ(savedDisplayMode.Width, 800);
        EXPECT_EQ(savedDisplayMode.Height, 600);
        EXPECT_FALSE(savedDisplayMode.Fullscreen);
        // Saved at once; before a change of mode with the old mode, which the frame saves
        // again once the change is made.
        EXPECT_EQ(Stored(UserFile(), "default", "Options", "SoundVol"), "80");
        EXPECT_EQ(Stored(UserFile(), "default", "Options", "Width"), c.wantChange ? "800" : std::to_string(c.width));
        // Back to the menu it came from.
        EXPECT_STREQ(CurrentForm()->name, "MainMenu");
        EXPECT_TRUE(gui.flipping);
        SoundVol = 100;
    }
}

TEST_F(CommandTest, TheNameFieldTakesThirteenLettersOrDigitsAndReplacesItsPlaceholder)
{
    ShowFormAtRest("Login");
    ASSERT_STREQ(Field(), "/");
    const float left = Label("Login", "Edit")->x;
    Type("A");
    EXPECT_STREQ(Field(), "A");
    Type("BCDEFGHIJKLM");
    EXPECT_STREQ(Field(), "ABCDEFGHIJKLM");
    Type("N");  // the 14th
    EXPECT_STREQ(Field(), "ABCDEFGHIJKLM");
    // The field keeps its left edge as it grows.
    EXPECT_FLOAT_EQ(Label("Login", "Edit")->x, left);
    HandleMenuKey(VkBack);
    Type("9");
    EXPECT_STREQ(Field(), "ABCDEFGHIJKL9");
    // Keys that are no letter or digit code do nothing.
    for (int key : {int(VkSpace), int(VkLeft), 47, 91, int(VkF1)}) HandleMenuKey(key);
    EXPECT_STREQ(Field(), "ABCDEFGHIJKL9");
    for (int i = 0; i < 20; ++i) HandleMenuKey(VkBack);
    EXPECT_STREQ(Field(), "");
    // Nothing is typed while the window is on its way or the game runs.
    gui.phase = MenuShowing;
    Type("X");
    gui.phase = MenuShown;
    gameState = Playing;
    Type("Y");
    EXPECT_STREQ(Field(), "");
}

TEST_F(CommandTest, LoginRefusesAnEmptyNameAndDefault)
{
    ShowFormAtRest("Login");
    for (const char* name : {"", "/", "default", "DEFAULT", "DeFaUlT"}) {
        SCOPED_TRACE(name);
        SetLabelText("Login", "Edit", name, false);
        EXPECT_FALSE(Press("OK"));
        HandleMenuKey(VkReturn);
        EXPECT_STREQ(CurrentForm()->name, "Login");
        EXPECT_FALSE(gui.flipping);
        EXPECT_STREQ(CurrentProfileName, "default");
        EXPECT_EQ(CountProfiles(), 1);
    }
    EXPECT_FALSE(displayModeChangeRequested);
}

TEST_F(CommandTest, ANewNameBecomesAPlayerWithTheDefaultValuesAndSurvivesARestart)
{
    WriteUserSettings(SettingsWithProfiles("ANNA", ProfileXml("ANNA", 1280, 720, true, 20, 40, 5000, 9)));
    ReloadSettings();
    // The template's values are the default player's in this file.
    TiXmlElement* options = FindProfile("default")->FirstChildElement("Options");
    options->SetAttribute("Width", 1024);
    options->SetAttribute("Height", 768);
    options->SetAttribute("SoundVol", 60);
    ASSERT_EQ(SoundVol, 20);

    ShowFormAtRest("Login");
    Type("NEMO");
    HandleMenuKey(VkReturn);
    EXPECT_STREQ(CurrentProfileName, "NEMO");
    EXPECT_EQ(SoundVol, 60);
    EXPECT_EQ(VideoSettings.Width, 1024);
    EXPECT_FALSE(VideoSettings.Fullscreen);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(ProfileLevel, 0);
    EXPECT_TRUE(displayModeChangeRequested);
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");
    EXPECT_TRUE(gui.flipping);
    EXPECT_STREQ(Label("MainMenu", "Player")->text, "[NEMO]");
    EXPECT_EQ(StoredCurrent(UserFile()), "NEMO");
    EXPECT_EQ(Stored(UserFile(), "NEMO", "Options", "SoundVol"), "60");
    EXPECT_EQ(Stored(UserFile(), "ANNA", "Options", "SoundVol"), "20");

    // The next start of the game finds the new player as the current one.
    ReloadSettings();
    EXPECT_STREQ(CurrentProfileName, "NEMO");
    ASSERT_NE(FindProfile("NEMO"), nullptr);
    EXPECT_EQ(SoundVol, 60);
    EXPECT_EQ(VideoSettings.Height, 768);

    // Logging in as a saved player loads that player.
    ShowFormAtRest("Login");
    SetLabelText("Login", "Edit", "ANNA", false);
    ASSERT_TRUE(Press("OK"));
    EXPECT_STREQ(CurrentProfileName, "ANNA");
    EXPECT_EQ(SoundVol, 20);
    EXPECT_EQ(Score, 5000);
    EXPECT_TRUE(VideoSettings.Fullscreen);
}

// The arrows show the other players' names; the game keeps the values of the player it
// has until a login, so nobody's values end up in another's profile.
TEST_F(CommandTest, TheProfileArrowsChangeOnlyTheShownName)
{
    WriteUserSettings(SettingsWithProfiles(
        "ANNA", ProfileXml("ANNA", 1024, 768, false, 20, 40) + ProfileXml("BOB", 800, 600, false, 80, 80)));
    ReloadSettings();
    ShowFormAtRest("MainMenu");
    ASSERT_TRUE(Press("Player"));
    ShowFormAtRest("Login");
    EXPECT_STREQ(Field(), "ANNA");
    ASSERT_TRUE(Press("ProfileRight"));
    EXPECT_STREQ(Field(), "BOB");
    ASSERT_TRUE(Press("ProfileRight"));  // round past "default"
    EXPECT_STREQ(Field(), "ANNA");
    ASSERT_TRUE(Press("ProfileLeft"));
    EXPECT_STREQ(Field(), "BOB");
    EXPECT_STREQ(CurrentProfileName, "ANNA");
    EXPECT_EQ(SoundVol, 20);

    // Away from the login without logging in, and an option changed: only ANNA's
    // profile holds it.
    OpenOptions();
    ASSERT_TRUE(Press("SoundRight"));
    ASSERT_TRUE(Press("OK"));
    EXPECT_EQ(Stored(UserFile(), "ANNA", "Options", "SoundVol"), "40");
    EXPECT_EQ(Stored(UserFile(), "ANNA", "Options", "Width"), "1024");
    EXPECT_EQ(Stored(UserFile(), "BOB", "Options", "SoundVol"), "80");
    EXPECT_EQ(Stored(UserFile(), "BOB", "Options", "Width"), "800");
    EXPECT_EQ(StoredCurrent(UserFile()), "ANNA");

    // With the name shown, the login makes BOB current with his own values.
    ShowFormAtRest("Login");
    ASSERT_TRUE(Press("OK"));
    EXPECT_STREQ(CurrentProfileName, "BOB");
    EXPECT_EQ(SoundVol, 80);
    EXPECT_EQ(Stored(UserFile(), "ANNA", "Options", "SoundVol"), "40");
}

TEST_F(CommandTest, WithOnlyTheDefaultPlayerTheArrowsChangeNothing)
{
    ShowFormAtRest("Login");
    Type("SAM");
    ASSERT_TRUE(Press("ProfileLeft"));
    ASSERT_TRUE(Press("ProfileRight"));
    EXPECT_STREQ(Field(), "SAM");
    EXPECT_STREQ(CurrentProfileName, "default");
}

TEST_F(CommandTest, NamesWithMarkupCharactersAreStoredAndReadBackAsTheyStand)
{
    const char* names[] = {"O'Brien \"Fin\"", "Salt&Pepper", "<Deep>", "a&amp;b", "<!--x-->"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ShowFormAtRest("Login");
        SetLabelText("Login", "Edit", name, false);
        ASSERT_TRUE(Press("OK"));
        ReloadSettings();
        EXPECT_STREQ(CurrentProfileName, name);
        ASSERT_NE(FindProfile(name), nullptr);
        EXPECT_STREQ(ProfileName(FindProfile(name)), name);
    }
    // Angle brackets can be typed as well.
    ShowFormAtRest("Login");
    SetLabelText("Login", "Edit", "/", false);
    Type("<A>");
    ASSERT_TRUE(Press("OK"));
    ReloadSettings();
    EXPECT_STREQ(CurrentProfileName, "<A>");
}

TEST_F(CommandTest, EscapeGoesBackWhereThePlayerExpects)
{
    // During play: the in-game menu, which the frame then shows.
    gui.mainMenuMode = false;
    gameState = Playing;
    SelectForm("Statistics");
    HandleMenuKey(VkEscape);
    EXPECT_EQ(gameState, ToMenu);
    EXPECT_STREQ(CurrentForm()->name, "IngameMenu");

    // On the in-game menu: back to the game.
    ShowFormAtRest("IngameMenu");
    HandleMenuKey(VkEscape);
    EXPECT_EQ(gui.phase, MenuHiding);

    // On the main menu: its Back button, to the quit question; on a form without one,
    // nothing.
    ShowFormAtRest("MainMenu");
    HandleMenuKey(VkEscape);
    EXPECT_STREQ(CurrentForm()->name, "Quit");
    EXPECT_TRUE(gui.flipping);
    ShowFormAtRest("Options");
    HandleMenuKey(VkEscape);
    EXPECT_STREQ(CurrentForm()->name, "Options");
    EXPECT_FALSE(gui.flipping);

    // Not while the window moves, nor while the map runs with the menu put away.
    ShowFormAtRest("MainMenu");
    gui.phase = MenuHiding;
    HandleMenuKey(VkEscape);
    gui.phase = MenuShown;
    gameState = MapScreen;
    gui.visible = false;
    HandleMenuKey(VkEscape);
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");
    // Play from the main menu's scene has no in-game menu.
    gui.mainMenuMode = true;
    gameState = Playing;
    HandleMenuKey(VkEscape);
    EXPECT_EQ(gameState, Playing);
}

TEST_F(CommandTest, ButtonsWithoutACommandGoToTheirTargetOrJustCount)
{
    ShowFormAtRest("MainMenu");
    ASSERT_TRUE(Press("HowTo"));
    EXPECT_STREQ(CurrentForm()->name, "HowToPlay");
    EXPECT_TRUE(gui.flipping);
    ShowFormAtRest("Login");
    EXPECT_TRUE(Press("NameBox"));
    EXPECT_STREQ(CurrentForm()->name, "Login");
    EXPECT_FALSE(gui.flipping);
    EXPECT_FALSE(Press("NoSuchButton"));
    // Names are matched exactly, commands in any case.
    EXPECT_FALSE(Press("namebox"));
}

TEST_F(CommandTest, CommandsThatLeaveTheMenus)
{
    // Start: the window goes, the map opens at the player's waypoint with its level.
    ProfileLevel = 7;  // waypoint 7 holds level 12
    ShowFormAtRest("MainMenu");
    ASSERT_TRUE(Press("Start"));
    EXPECT_EQ(gameState, MapScreen);
    EXPECT_EQ(gui.stateAfterHide, MapScreen);
    EXPECT_EQ(gui.phase, MenuHiding);
    EXPECT_EQ(selectedLevelNumber, 12);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gameState, MapScreen);
    EXPECT_FALSE(gui.visible);
    // A waypoint without a level leaves the selection to the map.
    ProfileLevel = 13;
    ShowFormAtRest("MainMenu");
    ASSERT_TRUE(Press("Start"));
    EXPECT_EQ(selectedLevelNumber, 12);

    // The in-game menu: continue where the menu was opened, or on the map it was opened
    // from.
    gui.mainMenuMode = false;
    gameState = LevelIntro;
    SelectForm("IngameMenu");
    gui.flipping = false;
    ShowMenuWindow();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Press("Continue"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gameState, LevelIntro);
    mapView.inGameMode = true;
    ShowFormAtRest("IngameMenu");
    ASSERT_TRUE(Press("Continue"));
    EXPECT_EQ(gameState, MapScreen);
    EXPECT_EQ(gui.stateAfterHide, MapScreen);
    mapView.inGameMode = false;

    // Restart runs the level out as lost, which starts it again.
    ShowFormAtRest("IngameMenu");
    EndReached = false;
    ASSERT_TRUE(Press("Restart"));
    EXPECT_TRUE(EndReached);
    EXPECT_EQ(gui.stateAfterHide, Playing);
    EXPECT_EQ(gui.phase, MenuHiding);
    EndReached = false;

    ProfileLevel = 20;  // waypoint 20 holds level 26
    ShowFormAtRest("IngameMenu");
    ASSERT_TRUE(Press("Map"));
    EXPECT_EQ(gameState, MapScreen);
    EXPECT_EQ(selectedLevelNumber, 26);

    // Quit and Cancel go back to the menu the game is in.
    ShowFormAtRest("Quit");
    ASSERT_TRUE(Press("Cancel"));
    EXPECT_STREQ(CurrentForm()->name, "IngameMenu");
    gui.mainMenuMode = true;
    ShowFormAtRest("Quit");
    ASSERT_TRUE(Press("Cancel"));
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");

    // After a won level: Menu leaves for the main menu, OK counts the bonuses.
    gui.mainMenuMode = false;
    mapView.inGameMode = true;
    ShowFormAtRest("Statistics");
    ASSERT_TRUE(Press("Menu"));
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");
    EXPECT_TRUE(gui.mainMenuMode);
    EXPECT_FALSE(mapView.inGameMode);
    ShowFormAtRest("Statistics");
    ASSERT_TRUE(Press("OK"));
    EXPECT_EQ(gui.phase, MenuCounting);

    ShowFormAtRest("LostLife");
    ASSERT_TRUE(Press("OK"));
    EXPECT_EQ(gui.phase, MenuHiding);
}

TEST_F(CommandTest, QuitOpensThePlayPageAndEndsTheGame)
{
    static std::string opened;
    opened.clear();
    SetUrlOpenHook([](const char* url) {
        opened = url;
        return true;
    });
    ShowFormAtRest("Quit");
    ASSERT_TRUE(Press("Quit"));
    SetUrlOpenHook(nullptr);
    EXPECT_EQ(opened, "https://abyssara.example.org/");
    WindowMessage m;
    while (GetWindowMessage(&m)) {
    }
    EXPECT_EQ(m.id, uint32_t(MsgQuit));
    EXPECT_EQ(m.wParam, 0u);
}
