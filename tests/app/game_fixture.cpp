/*
 * Gets the real game running for a test and drives it to a known point by stepping harness frames
 * until a condition holds or a frame limit runs out. Settings for a named player are written
 * before the game starts, since the game reads them on its way up. The private X server is
 * separate from that: it swaps DISPLAY for its own lifetime, so it has to exist before SDL opens
 * its video.
 */
#include "game_fixture.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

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
        // The 10 is the length of "</Profile>", so the copy keeps its closing tag.
        const std::string profile = settings.substr(settings.find("<Profile>"), settings.find("</Profile>") -
                                                                                  settings.find("<Profile>") + 10);
        std::string mine = profile;
        mine.replace(mine.find("default"), 7, player);
        // 17 characters cover "<Settings>" (10) and "default" (7); the template's own profile
        // stays in the list.
        settings.replace(settings.find("<Settings>default"), 17, std::string("<Settings>") + player);
        settings.insert(settings.find("</Settings>"), "    " + mine + "\n");
        WriteTextFile(SettingsFile(), settings);
    }
    options.gameFolder = GAME_DIR;
    // A failed ASSERT leaves only this function, so the caller runs on unless it checks for the
    // failure.
    ASSERT_TRUE(StartHarnessGame(options));
}

namespace {

// Waiting for the slow parts goes faster in frames of the longest step the game takes.
struct LongFrames {
    // Initialised before the constructor's body runs, so it holds the caller's step and not the
    // 50.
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
    // 400 frames of 50 ms give the menu up to 20 s of harness time to slide away.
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

namespace {

void StopVideo()
{
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

PrivateXServer::PrivateXServer()
{
    if (const char* d = getenv("DISPLAY")) {
        hadDisplay = true;
        previousDisplay = d;
    }
    StopVideo();
    // A display number no other server holds; Xvfb refuses a taken one.
    for (int n = 100 + getpid() % 400, tries = 0; tries < 40 && pid < 0; ++n, ++tries) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (std::filesystem::exists(lock)) continue;
        const std::string name = ":" + std::to_string(n);
        char program[] = "Xvfb";
        char screen[] = "-screen", which[] = "0", size[] = "1280x1024x24", nolisten[] = "-nolisten", tcp[] = "tcp";
        char* argv[] = {program, const_cast<char*>(name.c_str()), screen, which, size, nolisten, tcp, nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "Xvfb", nullptr, nullptr, argv, environ) != 0) return;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Waits up to 5 s (100 × 50 ms) for the socket, the sign that clients can connect.
        for (int wait = 0; wait < 100 && !std::filesystem::exists(socket); ++wait) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                // Already reaped here, so neither branch below may touch the process id; the loop
                // goes on to the next number.
                child = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (child > 0 && std::filesystem::exists(socket)) {
            pid = child;
            display = n;
            setenv("DISPLAY", name.c_str(), 1);
        } else if (child > 0) {
            // Still running but without a socket after the wait: ended and reaped before another
            // number is tried.
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }
}

PrivateXServer::~PrivateXServer()
{
    // SDL must disconnect first, because Xlib by default ends the whole process when its server
    // goes away.
    StopVideo();
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    if (hadDisplay) setenv("DISPLAY", previousDisplay.c_str(), 1);
    else unsetenv("DISPLAY");
}
