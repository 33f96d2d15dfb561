// The real game played through its own message loop: from the login through a won
// level, its statistics and back to the map; a lost life; a level that cannot load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/level_flow.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game_fixture.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "ui/panel.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/scene.h"

namespace {

// The states the frames went through, each once in the order first seen.
struct StateTrail {
    std::vector<int> states;
    void Note()
    {
        if (states.empty() || states.back() != gameState) states.push_back(gameState);
    }
};

// Frames until done() holds, noting the states on the way.
bool RunNoting(StateTrail* trail, const std::function<bool()>& done, int maxFrames)
{
    return RunHarnessUntil(
        [&] {
            trail->Note();
            return done();
        },
        maxFrames);
}

const char* Label(const char* form, const char* label)
{
    GuiForm* f = FindForm(form);
    for (int i = 0; f && i < f->labelCount; ++i)
        if (std::string(f->labels[i].name) == label) return f->labels[i].text;
    return "";
}

// A key held with the right Shift, as the developer keys are.
void PressDeveloperKey(SDL_Scancode key)
{
    HarnessKey(SDL_SCANCODE_RSHIFT, true);
    HarnessFrame();
    HarnessPressKey(key);
    HarnessKey(SDL_SCANCODE_RSHIFT, false);
    HarnessFrame();
}

std::string Attribute(const std::string& file, const char* player, const char* name)
{
    const size_t at = file.find(std::string("<Profile>") + player);
    if (at == std::string::npos) return "";
    const size_t key = file.find(std::string(name) + "=\"", at);
    if (key == std::string::npos) return "";
    const size_t from = key + std::string(name).size() + 2;
    return file.substr(from, file.find('"', from) - from);
}

}  // namespace

TEST_F(GameTest, FromTheLoginThroughAWonLevelToTheMap)
{
    REQUIRE_LEVEL_SCENES();
    StartGame(HarnessOptions{});
    ASSERT_TRUE(WaitForForm("Login"));
    EXPECT_EQ(gameState, Menu);
    SavePicture("game_login");
    HarnessType("ANNA");
    HarnessPressKey(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitForForm("MainMenu"));
    EXPECT_STREQ(CurrentProfileName, "ANNA");
    EXPECT_EQ(Attribute(ReadTextFile(SettingsFile()), "ANNA", "Scores"), "0");
    SavePicture("game_main_menu");
    // The map chooses its way into a level by the level loaded: the menu's scene now.
    ASSERT_NE(LoadedLevelNumber, nullptr);
    EXPECT_EQ(LoadedLevelNumber(), MenuLevelNumber);

    StateTrail trail;
    ASSERT_TRUE(HarnessClickFormButton("Start"));
    EXPECT_EQ(gameState, MapScreen);
    // The level of the first waypoint, as the map's Start chooses it.
    ASSERT_TRUE(EnterLevel(1));
    EXPECT_EQ(currentLevel->levelNumber, 1);
    EXPECT_EQ(LoadedLevelNumber(), 1);
    EXPECT_EQ(nextLevel, nullptr);
    SavePicture("game_level_start");

    // Won at once with the developer key.
    SetHarnessFrameMs(50);
    const int score = Score;
    ASSERT_EQ(gameState, Playing);
    PressDeveloperKey(SDL_SCANCODE_F7);
    EXPECT_EQ(gameState, ToMenu);  // the panel slides up before the statistics show
    ASSERT_TRUE(RunNoting(&trail, [] { return IsFormShown("Statistics"); }, 400));
    EXPECT_EQ(trail.states, (std::vector<int>{ToMenu, Menu}));
    SavePicture("game_statistics");
    EXPECT_STREQ(Label("Statistics", "AceTime"), "01:10");
    EXPECT_EQ(statisticsTimeBonus, TimeBonusOf(70, levelSeconds));
    EXPECT_GT(statisticsTimeBonus, 6000);
    const std::string saved = ReadTextFile(SettingsFile());
    EXPECT_EQ(Attribute(saved, "ANNA", "Lifes"), "3");

    // The count-up adds the bonuses into the score and opens the map; the profile keeps it.
    const int bonuses = statisticsTimeBonus + statisticsFishBonus + statisticsSkillBonus;
    trail = {};
    ASSERT_TRUE(HarnessClickFormButton("OK"));
    ASSERT_TRUE(RunNoting(&trail, [] { return gameState == MapScreen; }, 400));
    EXPECT_EQ(Score, score + bonuses);
    EXPECT_EQ(Attribute(ReadTextFile(SettingsFile()), "ANNA", "Scores"), std::to_string(Score));
    SavePicture("game_map_after_win");
}

TEST_F(GameTest, AWonLevelStaysWonWhenTheGameStartsAgain)
{
    REQUIRE_LEVEL_SCENES();
    StartGame(HarnessOptions{}, "ANNA");
    ASSERT_TRUE(WaitForForm("MainMenu"));
    ASSERT_TRUE(EnterLevel(1));
    SetHarnessFrameMs(50);
    PressDeveloperKey(SDL_SCANCODE_F7);
    ASSERT_TRUE(RunHarnessUntil([] { return IsFormShown("Statistics"); }, 400));
    ASSERT_TRUE(HarnessClickFormButton("OK"));
    ASSERT_TRUE(RunHarnessUntil([] { return gameState == MapScreen; }, 400));
    const int level = ProfileLevel, score = Score;
    ASSERT_GE(level, 2);
    ASSERT_GT(score, 0);

    // The game goes away without a word (as a crash would) and starts again: what is on
    // disk is the whole of what the player keeps.
    StopHarnessGame();
    StartGame(HarnessOptions{});
    ASSERT_TRUE(WaitForForm("MainMenu"));
    EXPECT_STREQ(CurrentProfileName, "ANNA");
    EXPECT_EQ(ProfileLevel, level);
    EXPECT_EQ(Score, score);
    ASSERT_TRUE(HarnessClickFormButton("Start"));
    EXPECT_EQ(gameState, MapScreen);
    EXPECT_GE(unlockedWaypoint, 2);
}

TEST_F(GameTest, ALostLifeCostsALifeEmptiesTheProgressAndShowsTheNotice)
{
    REQUIRE_LEVEL_SCENES();
    StartGame(HarnessOptions{}, "ANNA");
    ASSERT_TRUE(WaitForForm("MainMenu"));
    ASSERT_TRUE(EnterLevel(1));
    SetHarnessFrameMs(50);
    HarnessClickAt(400, 330);
    ASSERT_FALSE(Paused);
    // A full level bar does not win a level that is lost.
    AddLevelProgress(progressState.levelGoal);
    ASSERT_TRUE(progressState.LevelComplete);

    // Restarting from the in-game menu runs the trains out like a lost life.
    HarnessPressKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(WaitForForm("IngameMenu"));
    ASSERT_TRUE(HarnessClickFormButton("Restart"));
    ASSERT_TRUE(WaitForForm("LostLife", 1200));
    SavePicture("game_lost_life");
    EXPECT_EQ(Lifes, 2);
    EXPECT_EQ(RetryCount, 1);
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_FALSE(progressState.LevelComplete);
    EXPECT_FALSE(EndReached);
    EXPECT_EQ(levelSeconds, 0);
    EXPECT_EQ(Attribute(ReadTextFile(SettingsFile()), "ANNA", "Lifes"), "2");

    // The notice closes and the level goes on with new trains.
    ASSERT_TRUE(HarnessClickFormButton("OK"));
    ASSERT_TRUE(RunHarnessUntil([] { return gameState == Playing && playField.trainCount > 0; }, 600));
    EXPECT_EQ(currentLevel->levelNumber, 1);
}

TEST_F(GameTest, ALevelThatCannotLoadIsNeverEntered)
{
    REQUIRE_LEVEL_SCENES();
    StartGame(HarnessOptions{}, "ANNA");
    ASSERT_TRUE(WaitForForm("MainMenu"));
    Level* shown = currentLevel;
    const LevelRecord record = levelRecord;
    HideMenuWindow();
    gui.stateAfterHide = MapScreen;
    ASSERT_TRUE(RunHarnessUntil([] { return !gui.visible; }, 400));
    for (int state : {StartLevel, RestartLevel}) {
        selectedLevelNumber = 99;  // not in the table
        gameState = state;
        HarnessFrame();
        EXPECT_EQ(gameState, MapScreen) << state;
        EXPECT_EQ(currentLevel, shown);
        EXPECT_EQ(currentLevel->levelNumber, MenuLevelNumber);
        EXPECT_EQ(nextLevel, nullptr);
        EXPECT_EQ(levelRecord.numNeeds, record.numNeeds);
        EXPECT_STREQ(levelRecord.fileName, record.fileName);
        EXPECT_FALSE(Paused);
    }
}
