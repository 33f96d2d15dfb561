// A level's start, from the frame that reads it (StartLevel) to that frame's finished
// picture of the level coming in, for the first level of every chapter and the last
// level; offscreen on llvmpipe with two rasteriser threads, bound to two processors.
// Also the process's resident size on the main menu and once the first level plays.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "harness/game_harness.h"
#include "platform/gfx.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"

namespace {

// Resident size in MiB, from the kernel's account of the process.
double ResidentMiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(status);
    return kib / 1024;
}

int WaypointOf(int level)
{
    for (int w = 0; w < WaypointCount; ++w)
        if (WaypointLevels[w] == level) return w;
    return 0;
}

void BM_LevelStartToItsFirstPicture(benchmark::State& state)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    sched_setaffinity(0, sizeof set, &set);
    char home[] = "/tmp/abyssara-levels-XXXXXX";
    if (!mkdtemp(home)) return;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    HarnessOptions options;
    options.gameFolder = GAME_DIR;
    options.frameMs = 50;
    if (!StartHarnessGame(options)) {
        state.SkipWithError("the game did not start");
        return;
    }
    RunHarnessUntil([] { return IsFormShown("Login"); }, 400);
    HarnessType("BENCH");
    HarnessPressKey(SDL_SCANCODE_RETURN);
    RunHarnessUntil([] { return IsFormShown("MainMenu"); }, 400);
    RunHarnessFrames(20);
    const double menuMiB = ResidentMiB();
    HideMenuWindow();
    gui.stateAfterHide = MapScreen;
    RunHarnessUntil([] { return !gui.visible; }, 400);

    const int levels[] = {1, 11, 21, 31, 41, 51, 54};
    double slowest = 0, firstLevelMiB = 0;
    for (auto _ : state) {
        for (int level : levels) {
            selectedLevelNumber = level;
            mapView.selectedWaypoint = WaypointOf(level);
            gameState = StartLevel;
            uint32_t pixel = 0;
            const auto start = std::chrono::steady_clock::now();
            HarnessFrame();
            // The picture is finished once it can be read back.
            GfxReadPixels(theApp.device, 0, 0, 1, 1, &pixel);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.counters["level_" + std::to_string(level) + "_ms"] = ms;
            if (ms > slowest) slowest = ms;
            RunHarnessUntil([] { return gameState == Playing; }, 400);
            if (level == 1) {
                RunHarnessFrames(40);
                firstLevelMiB = ResidentMiB();
            }
        }
        state.SetIterationTime(slowest / 1000);
    }
    state.counters["menu_rss_mib"] = menuMiB;
    state.counters["level1_rss_mib"] = firstLevelMiB;
    StopHarnessGame();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

}  // namespace

BENCHMARK(BM_LevelStartToItsFirstPicture)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
