#include "game_fixture.h"

#include <filesystem>

#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"

bool HaveLevelScenes()
{
    const std::string levels = std::string(GAME_DIR) + "/Levels/";
    return std::filesystem::exists(levels + "Menu.a") && std::filesystem::exists(levels + "Level01.a");
}

void GameTest::StartGame(HarnessOptions options, const char* player)
{
    if (player) {
        // The install's template with one more player, who is the current one.
        std::string settings = ReadTextFile(std::string(GAME_DIR) + "/Data/Settings.xml");
        const std::string profile = settings.substr(settings.find("<Profile>"), settings.find("</Profile>") -
                                                                                  settings.find("<Profile>") + 10);
        std::string mine = profile;
        mine.replace(mine.find("default"), 7, player);
        settings.replace(settings.find("<Settings>default"), 17, std::string("<Settings>") + player);
        settings.insert(settings.find("</Settings>"), "    " + mine + "\n");
        WriteTextFile(SettingsFile(), settings);
    }
    options.gameFolder = GAME_DIR;
    ASSERT_TRUE(StartHarnessGame(options));
}

namespace {

// Waiting for the slow parts goes faster in frames of the longest step the game takes.
struct LongFrames {
    uint32_t kept = HarnessFrameMs();
    LongFrames() { SetHarnessFrameMs(50); }
    ~LongFrames() { SetHarnessFrameMs(kept); }
};

}  // namespace

bool WaitForForm(const char* form, int maxFrames)
{
    LongFrames longFrames;
    return RunHarnessUntil([form] { return IsFormShown(form); }, maxFrames);
}

bool EnterLevel(int waypoint)
{
    LongFrames longFrames;
    // The menus slide away first, as they do before the map opens.
    HideMenuWindow();
    gui.stateAfterHide = MapScreen;
    if (!RunHarnessUntil([] { return !gui.visible; }, 400)) return false;
    selectedLevelNumber = WaypointLevels[waypoint];
    mapView.selectedWaypoint = waypoint;
    gameState = StartLevel;
    return RunHarnessUntil([] { return gameState == Playing; }, 1000);
}

void SavePicture(const char* name)
{
    SaveHarnessPicture(std::string(TEST_OUTPUT_DIR) + "/" + name + ".png");
}
