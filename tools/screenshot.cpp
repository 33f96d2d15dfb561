// Plays the first level for a while through the game harness, aiming at the train's
// front balls, and saves a picture of the play as a PNG of half the window's size: the
// screenshot of the README (docs/screenshot.png), made again whenever the look changes.
//   build/tools/take_screenshot docs/screenshot.png
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/play_field.h"
#include "harness/game_harness.h"
#include "lib/image.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"

namespace {

// The foremost ball of the first train, where the player would aim.
const Ball* FrontBall()
{
    if (playField.trainCount <= 0) return nullptr;
    const Ball* front = nullptr;
    for (const Ball* b = playField.trains[0]->next; b; b = b->next)
        if (!b->hidden && b->position > 0.02f) front = b;
    return front;
}

// The ball nearest the middle of the picture, so that the submarine under it is too.
const Ball* MiddleBall()
{
    const Ball* best = nullptr;
    int bestDistance = 1 << 30;
    for (int t = 0; t < playField.trainCount; ++t)
        for (const Ball* b = playField.trains[t]->next; b; b = b->next) {
            int x = 0, y = 0;
            if (b->hidden || b->position <= 0.02f || !HarnessScreenPoint(b->worldPos, &x, &y)) continue;
            const int distance = std::abs(x - 400) + std::abs(y - 200);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = b;
            }
        }
    return best;
}

int CountVisibleBalls()
{
    int n = 0;
    for (int t = 0; t < playField.trainCount; ++t)
        for (const Ball* b = playField.trains[t]->next; b; b = b->next) n += !b->hidden && b->position > 0;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const std::string output = std::filesystem::absolute(argv[1]).string();
    char home[] = "/tmp/abyssara-screenshot-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);

    HarnessOptions options;
    options.gameFolder = GAME_DIR;
    options.frameMs = 50;
    bool ok = StartHarnessGame(options);
    ok = ok && RunHarnessUntil([] { return IsFormShown("Login"); }, 400);
    if (ok) {
        HarnessType("DIVER");
        HarnessPressKey(SDL_SCANCODE_RETURN);
        ok = RunHarnessUntil([] { return IsFormShown("MainMenu"); }, 400);
    }
    if (ok) {
        // Into the first level as the map's Start leads there.
        HideMenuWindow();
        gui.stateAfterHide = MapScreen;
        RunHarnessUntil([] { return !gui.visible; }, 400);
        selectedLevelNumber = WaypointLevels[1];
        mapView.selectedWaypoint = 1;
        gameState = StartLevel;
        ok = RunHarnessUntil([] { return gameState == Playing; }, 1000);
    }
    if (ok) {
        HarnessClickAt(400, 330);
        // Until the train has rolled well in, firing at its front now and then.
        for (int frame = 0; frame < 1200 && CountVisibleBalls() < 24; ++frame) {
            int x = 0, y = 0;
            const Ball* front = FrontBall();
            if (frame % 20 == 0 && front && HarnessScreenPoint(front->worldPos, &x, &y)) HarnessClickAt(x, y, 1);
            else HarnessFrame();
        }
        // A shot on its way to the middle of the train.
        int x = 0, y = 0;
        if (const Ball* middle = MiddleBall(); middle && HarnessScreenPoint(middle->worldPos, &x, &y)) {
            HarnessGlideTo(x, y);
            RunHarnessFrames(15);
            HarnessClickAt(x, y, 1);
        }
        Image picture;
        picture.argb = HarnessPicture(&picture.width, &picture.height);
        ok = !picture.argb.empty() && WritePngFile(output, ResizeImage(picture, picture.width / 2, picture.height / 2));
    }
    StopHarnessGame();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!ok) std::fprintf(stderr, "take_screenshot: the game could not be played to a picture\n");
    return ok ? 0 : 1;
}
