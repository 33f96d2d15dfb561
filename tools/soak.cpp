// The soak driver: the real game, drawn offscreen, played and handled for a long time
// the way players do: levels played by the automated player, won, lost by neglect and
// restarted from the in-game menu, the menus and the map, new players, the resolution and
// the full screen changed through the options, the device lost and reset now and then,
// and the whole game shut down and started again. The settings are the user's own
// ($HOME, $XDG_DATA_HOME): the caller gives it a home of its own.
//
//   soak --seconds N [--seed S]       rounds until N seconds (wall clock) have passed
//   soak --setup                      makes the players SOAK and SOAK2 through the login
//   soak --seconds N --save-often     the kill test's run: menus, options and players
//                                     that save the profile again and again, on the
//                                     players --setup made (never rewriting the file)
//
// After every round it prints the figures so far in one line:
//   soak driver: 12 levels 40 saves 6 resets rss 310 MB to 330 MB
// where saves counts the settings file written completely, resets the forced device
// resets the game came through, and rss is the resident size after the first round and
// now. Game time runs in steps of 50 ms, the longest the frame takes.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "app/application.h"
#include "autoplay_player.h"
#include "game/play_field.h"
#include "harness/game_harness.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"
#include "world/scene.h"
#include "app/level_flow.h"
#include "world/model_file.h"

// Every complete save of the settings file, counted on its way through the linker's
// wrapping (see the build).
namespace {
int savesDone = 0;
}
extern "C" bool __real__Z16SaveSettingsFilev();
extern "C" bool __wrap__Z16SaveSettingsFilev()
{
    const bool saved = __real__Z16SaveSettingsFilev();
    if (saved) ++savesDone;
    return saved;
}

namespace {

using WallClock = std::chrono::steady_clock;

struct Figures {
    int levels = 0, resets = 0, rounds = 0;
    long rssStart = 0;
};

Figures figures;
std::mt19937 chance;
WallClock::time_point endTime;
const char* gameFolder = SOAK_GAME_DIR;

long ResidentMegabytes()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

void PrintFigures()
{
    if (figures.rssStart == 0) figures.rssStart = ResidentMegabytes();
    std::printf("soak driver: %d levels %d saves %d resets rss %ld MB to %ld MB\n", figures.levels, savesDone,
                figures.resets, figures.rssStart, ResidentMegabytes());
    std::fflush(stdout);
}

bool TimeLeft()
{
    return WallClock::now() < endTime;
}

int Between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(chance);
}

bool Chance(int percent)
{
    return Between(1, 100) <= percent;
}

// --- looking and clicking, as a player does -------------------------------------------

bool Step()
{
    return HarnessFrame();
}

bool WaitFor(const std::function<bool()>& done, int maxFrames)
{
    return RunHarnessUntil(done, maxFrames);
}

bool MenuAtRest()
{
    return gameState == Menu && gui.visible && gui.phase == MenuShown && !gui.flipping;
}

bool MapAtRest()
{
    return gameState == MapScreen && mapView.showing && mapView.openRate > 0 && mapView.openAmount >= 0.99f;
}

void ClickAt(int x, int y)
{
    HarnessClickAt(x, y);
}

bool ClickWorldPoint(Vec3 world)
{
    int x = 0, y = 0;
    if (!HarnessScreenPoint(world, &x, &y)) return false;
    ClickAt(x, y);
    return true;
}

Vec3 BoxMiddle(const Model* model)
{
    const PickNode& box = model->pickRoot;
    return {(box.boxMin[0] + box.boxMax[0]) / 2, (box.boxMin[1] + box.boxMax[1]) / 2,
            (box.boxMin[2] + box.boxMax[2]) / 2};
}

bool WaitForForm(const char* form, int maxFrames = 600)
{
    return WaitFor([form] { return IsFormShown(form); }, maxFrames);
}

// Clicks the button of the form shown and waits until the menus stand still again or
// have left; false when the form is not shown or has no such button.
bool verbose = false;

const char* ShownForm()
{
    const GuiForm* form = CurrentForm();
    return form ? form->name : "-";
}

bool Click(const char* form, const char* button)
{
    if (verbose)
        std::fprintf(stderr, "soak: click %s.%s (state %d, form %s, rest %d)\n", form, button, int(gameState),
                     ShownForm(), int(MenuAtRest()));
    if (!WaitForForm(form) || !HarnessClickFormButton(button)) {
        if (verbose) std::fprintf(stderr, "soak:   not there (state %d, form %s)\n", int(gameState), ShownForm());
        return false;
    }
    WaitFor([] { return gameState != Menu || MenuAtRest(); }, 400);
    return true;
}

// The map's own buttons and its tutorial hang in front of the camera.
bool ClickMapButton(const Mat4& placement)
{
    const Model* button = mapView.models[MapButtonModel];
    if (!button || !theApp.device) return false;
    Mat4 toWorld = MatIdentity();
    MatInverse(GfxGetTransform(theApp.device, GFX_VIEW), &toWorld, nullptr);
    return ClickWorldPoint(Vec3TransformCoord(Vec3TransformCoord(BoxMiddle(button), placement), toWorld));
}

// The tutorial picture's OK, once the picture has slid in.
bool CloseTutorial()
{
    if (!WaitFor([] { return !mapView.tutorialShown || mapView.tutorialSlide <= 0; }, 300)) return false;
    if (!mapView.tutorialShown) return true;
    if (verbose) std::fprintf(stderr, "soak: the tutorial's OK\n");
    const Mat4& t = mapView.tutorialPlacement;
    ClickMapButton(MatTranslation(t.m[3][0] + MapOkOffset.x, t.m[3][1] + MapOkOffset.y, t.m[3][2] + MapOkOffset.z));
    return WaitFor([] { return !mapView.tutorialShown; }, 200);
}

void PressDeveloperKey(SDL_Scancode key)
{
    HarnessKey(SDL_SCANCODE_RSHIFT, true);
    Step();
    HarnessPressKey(key);
    HarnessKey(SDL_SCANCODE_RSHIFT, false);
    Step();
}

// A forced loss of the device that the next frame resets; counted when the game came
// through it with a working device.
void ForceDeviceReset()
{
    GfxDevice* device = theApp.device;
    if (!device) return;
    GfxForceDeviceState(device, GFX_DEVICE_NOT_RESET);
    if (!Step()) return;
    Step();
    if (theApp.resetFailures == 0 && GfxTestCooperativeLevel(device) == GFX_OK) ++figures.resets;
}

// Now and then, in the middle of anything.
void MaybeReset()
{
    if (Chance(40)) ForceDeviceReset();
}

// From wherever the game stands to the main menu, by the buttons a player would use. A
// level in play has no way there but through its statistics: it is won with the
// developer key, and the statistics lead to the main menu.
bool ToMainMenu()
{
    for (int tries = 0; tries < 16 && !IsFormShown("MainMenu"); ++tries) {
        if (verbose)
            std::fprintf(stderr, "soak: to the main menu from state %d, form %s, map %d\n", int(gameState), ShownForm(),
                         int(MapAtRest()));
        if (HarnessGameQuit()) return false;
        if (gameState == Playing) {
            ClickAt(400, 330);  // a level's start waits paused for a click
            PressDeveloperKey(SDL_SCANCODE_F7);
            WaitForForm("Statistics", 900);
        } else if (MapAtRest()) {
            if (mapView.tutorialShown && !CloseTutorial()) return false;
            // The map opened from a level leads back to that level's menus only.
            ClickMapButton(mapView.inGameMode ? MapStartPlacement : MapMenuPlacement);
            WaitFor([] { return MenuAtRest() || gameState == Playing || mapView.tutorialShown; }, 1500);
            if (mapView.tutorialShown) CloseTutorial();
        } else if (MenuAtRest()) {
            const char* form = ShownForm();
            if (SameTextIgnoringCase(form, "Statistics")) Click("Statistics", "Menu");
            else if (SameTextIgnoringCase(form, "LostLife")) Click("LostLife", "OK");
            else if (SameTextIgnoringCase(form, "IngameMenu")) Click("IngameMenu", "Continue");
            else if (SameTextIgnoringCase(form, "Options")) Click("Options", "Cancel");
            else HarnessPressKey(SDL_SCANCODE_ESCAPE);
        } else {
            Step();
        }
        WaitFor([] { return MenuAtRest() || MapAtRest() || gameState == Playing; }, 1500);
    }
    return IsFormShown("MainMenu");
}

// --- what the rounds do ----------------------------------------------------------------

int OpenLevel()
{
    const int open = std::clamp(unlockedWaypoint, 1, WaypointCount - 1);
    for (int tries = 0; tries < 50; ++tries) {
        const int w = Between(1, open);
        if (WaypointLevels[w] != 0) return WaypointLevels[w];
    }
    return 1;
}

// The automated player's frames for a while of game time, or until the soak's time is
// up; false once the level is over.
bool PlayFor(double seconds)
{
    const int frames = int(seconds * 1000 / HarnessFrameMs());
    for (int i = 0; i < frames && TimeLeft(); ++i) {
        if (!AutoplayFrame()) return false;
        if (i == frames / 2) MaybeReset();
    }
    return true;
}

bool InFirstMode()
{
    return VideoSettings.Width == 800 && VideoSettings.Height == 600 && !VideoSettings.Fullscreen;
}

// The options changed through the form and OK (or Cancel): a new resolution, sometimes
// the full screen, a volume; a few frames in the new mode, then through the form again
// back to the window of 800 x 600, where the levels are played.
void ChangeOptions(const char* menu)
{
    if (!Click(menu, "Options")) return;
    Click("Options", Chance(50) ? "ResRight" : "ResLeft");
    if (Chance(40)) Click("Options", "FSRight");
    Click("Options", Chance(50) ? "SoundLeft" : "SoundRight");
    Click("Options", Chance(85) ? "OK" : "Cancel");
    WaitFor([menu] { return IsFormShown(menu); }, 600);
    for (int i = 0; i < 10; ++i) Step();
    MaybeReset();
    if (InFirstMode() || !Click(menu, "Options")) return;
    for (int i = 0; i < 8 && !(gui.options.width == 800 && gui.options.height == 600); ++i) Click("Options", "ResRight");
    if (gui.options.fullscreen == 1) Click("Options", "FSLeft");
    Click("Options", "OK");
    WaitFor([menu] { return IsFormShown(menu); }, 600);
    for (int i = 0; i < 10; ++i) Step();
}

void Round()
{
    const int kind = Between(0, 9);
    if (kind <= 5) {
        // A level: played to its end or for a while, by the automated player; sometimes
        // restarted from the in-game menu (a lost life), sometimes changed options in it.
        const int level = OpenLevel();
        if (!AutoplayEnterLevel(level)) {
            std::printf("soak: could not enter level %d (state %d, form %s, map %d, %dx%d)\n", level, int(gameState),
                        ShownForm(), int(MapAtRest()), VideoSettings.Width, VideoSettings.Height);
            ToMainMenu();
            return;
        }
        ++figures.levels;
        if (kind == 1 && PlayFor(Between(5, 20))) {
            HarnessPressKey(SDL_SCANCODE_ESCAPE);
            Click("IngameMenu", "Restart");
            if (WaitForForm("LostLife", 1500)) Click("LostLife", "OK");
            WaitFor([] { return gameState == Playing; }, 600);
        } else if (kind == 2 && PlayFor(Between(3, 10))) {
            HarnessPressKey(SDL_SCANCODE_ESCAPE);
            ChangeOptions("IngameMenu");
            if (IsFormShown("IngameMenu")) Click("IngameMenu", "Continue");
            WaitFor([] { return gameState == Playing; }, 600);
        } else if (kind == 3 && PlayFor(Between(3, 15))) {
            // Won at once with the developer key, then on to the main menu or the map.
            PressDeveloperKey(SDL_SCANCODE_F7);
            if (WaitForForm("Statistics", 900)) Click("Statistics", Chance(50) ? "Menu" : "OK");
            return;
        } else if (kind == 4) {
            // Nobody at the controls: the trains run into the crushers, undrawn (it takes
            // minutes of game time), until the soak's time is up.
            SetHarnessFrameMs(50);
            ClickAt(400, 330);  // unpauses the level's start
            if (theApp.device) GfxSkipDrawing(theApp.device, true);
            WaitFor([] { return IsFormShown("LostLife") || gameState != Playing || !TimeLeft(); }, 6000);
            if (theApp.device) GfxSkipDrawing(theApp.device, false);
        }
        // Most levels play on undrawn from here to the map: the software rasteriser
        // would otherwise take nearly all of the time, and the game's own work is what
        // is soaked. The menus, the map and the way into every level are drawn.
        const bool drawn = Chance(35);
        if (!drawn && theApp.device) GfxSkipDrawing(theApp.device, true);
        PlayFor(Between(10, 40));
        if (theApp.device) GfxSkipDrawing(theApp.device, false);
        AutoplayResult result = {};
        AutoplayLevel(0, &result);  // through the statistics or the in-game menu to the map
        return;
    }
    if (!ToMainMenu()) return;
    MaybeReset();
    switch (kind) {
    case 6:
        ChangeOptions("MainMenu");
        break;
    case 7: {
        // Another player through the login: one of two names, or a new one now and then.
        Click("MainMenu", "Player");
        if (!WaitForForm("Login")) break;
        if (Chance(70)) {
            Click("Login", Chance(50) ? "ProfileLeft" : "ProfileRight");
        } else {
            char name[16];
            std::snprintf(name, sizeof name, "SOAK%d", Between(1, 2));
            for (int i = 0; i < 14; ++i) HarnessPressKey(SDL_SCANCODE_BACKSPACE);
            HarnessType(name);
        }
        Click("Login", "OK");
        break;
    }
    case 8:
        Click("MainMenu", "HowTo");
        Click("HowToPlay", "Back");
        Click("MainMenu", "Credits");
        Click("Credits", "Back");
        break;
    default:
        // The map and back.
        Click("MainMenu", "Start");
        if (WaitFor(MapAtRest, 600) && CloseTutorial()) ClickMapButton(MapMenuPlacement);
        WaitFor(MenuAtRest, 600);
        break;
    }
}

bool StartGame(uint32_t seed)
{
    AutoplayOptions options;
    options.gameFolder = gameFolder;
    options.seed = seed;
    options.render = true;
    options.frameMs = 50;
    options.privateHome = false;
    return AutoplayStart(options);
}

// --- the players and the kill test's run, without the automated player ---------------

bool StartOwnGame(uint32_t seed)
{
    HarnessOptions options;
    options.gameFolder = gameFolder;
    options.seed = seed;
    return StartHarnessGame(options) && WaitFor([] { return MenuAtRest(); }, 1200);
}

bool LogIn(const char* name)
{
    if (IsFormShown("MainMenu") && !Click("MainMenu", "Player")) return false;
    if (!WaitForForm("Login")) return false;
    for (int i = 0; i < 14; ++i) HarnessPressKey(SDL_SCANCODE_BACKSPACE);
    HarnessType(name);
    HarnessPressKey(SDL_SCANCODE_RETURN);
    return WaitForForm("MainMenu") && SameTextIgnoringCase(CurrentProfileName, name);
}

int Setup()
{
    if (!StartOwnGame(1)) return 1;
    const bool made = LogIn("SOAK2") && LogIn("SOAK");
    StopHarnessGame();
    std::printf("soak: %s\n", made ? "players SOAK and SOAK2 made" : "the players could not be made");
    return made ? 0 : 1;
}

// The kill test's run: everything that saves, one after the other, until it is killed.
int SaveOften(uint32_t seed)
{
    if (!StartOwnGame(seed)) return 1;
    while (TimeLeft() && !HarnessGameQuit()) {
        if (!ToMainMenu()) break;
        switch (Between(0, 4)) {
        case 0: ChangeOptions("MainMenu"); break;
        case 1: LogIn(Chance(50) ? "SOAK" : "SOAK2"); break;
        case 2: ForceDeviceReset(); break;
        default:
            // The level of the player's waypoint, won with the developer key: the
            // progress and the statistics are saved on the way to the map.
            Click("MainMenu", "Start");
            if (!WaitFor(MapAtRest, 600)) break;
            if (!CloseTutorial()) break;
            if (verbose)
                std::fprintf(stderr, "soak: map Start (waypoint %d, tutorial %d)\n", mapView.selectedWaypoint,
                             int(mapView.tutorialShown));
            ClickMapButton(MapStartPlacement);
            // The first time at a waypoint its tutorial comes first.
            WaitFor([] { return gameState == Playing || mapView.tutorialShown; }, 1500);
            if (mapView.tutorialShown && !CloseTutorial()) break;
            if (!WaitFor([] { return gameState == Playing; }, 1500)) break;
            if (verbose) std::fprintf(stderr, "soak: playing level %d\n", currentLevel ? currentLevel->levelNumber : 0);
            ClickAt(400, 330);
            PressDeveloperKey(SDL_SCANCODE_F7);
            if (WaitForForm("Statistics", 900)) Click("Statistics", "OK");
            WaitFor(MapAtRest, 900);
            if (verbose) std::fprintf(stderr, "soak: back (state %d, map %d)\n", int(gameState), int(MapAtRest()));
            break;
        }
        PrintFigures();
    }
    StopHarnessGame();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 60;
    uint32_t seed = 1;
    bool setup = false, saveOften = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--setup") setup = true;
        else if (a == "--save-often") saveOften = true;
        else if (a == "--verbose") verbose = true;
        else if (a == "--game" && i + 1 < argc) gameFolder = argv[++i];
        else {
            std::fprintf(stderr, "usage: soak [--seconds N] [--seed S] [--setup | --save-often] [--game FOLDER] [--verbose]\n");
            return 2;
        }
    }
    // The figures and the notes stay in order with what the game writes to standard error.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    chance.seed(seed);
    endTime = WallClock::now() + std::chrono::milliseconds(long(seconds * 1000));
    if (setup) return Setup();
    if (saveOften) return SaveOften(seed);

    if (!StartGame(seed)) {
        std::fprintf(stderr, "soak: the game did not start\n");
        return 1;
    }
    while (TimeLeft()) {
        Round();
        ++figures.rounds;
        PrintFigures();
        // Now and then the whole game shuts down and starts again, as after a quit.
        if (HarnessGameQuit() || figures.rounds % 8 == 0) {
            AutoplayStop();
            if (!StartGame(seed + uint32_t(figures.rounds))) {
                std::fprintf(stderr, "soak: the game did not start again\n");
                return 1;
            }
        }
    }
    AutoplayStop();
    return 0;
}
