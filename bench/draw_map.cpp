// One whole frame of the map screen at its busiest, 800 x 600, offscreen on llvmpipe:
// every fish list swimming (690 fish), the chart with its landmarks and captions, the
// window, all the markers, the trail to the last waypoint, the rays, the bubbles and the
// fade's surface skipped (fully open); finished on the device before the clock stops.
// Reported beside the time: frames per second, the 50th and 99th percentile frame times,
// and per frame the draw calls, state changes, triangles and heap allocations (all of
// the process, and those called from the game's own code).
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>

#include "allocation_counter.h"
#include "platform/gfx.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/map_screen.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/particles.h"
#include "world/renderer.h"
#include "world/text.h"


namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kStep = 0.016f;

struct Stage {
    char previous[4096] = {};
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    Camera camera;
    bool ready = false;

    Stage()
    {
        if (!getcwd(previous, sizeof previous) || chdir(GAME_DIR) != 0) return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PlatformWindowDesc desc = {};
        desc.caption = "bench";
        desc.width = kWidth;
        desc.height = kHeight;
        desc.hidden = true;
        window = CreatePlatformWindow(desc);
        if (window) device = GfxCreateDevice(window, GfxPresentParams{kWidth, kHeight, true, 0, false});
        if (!device) return;
        Assets.device = device;
        GfxApplyFrameDefaults(device);
        GfxSetTransform(device, GFX_VIEW, MatLookAtLH(MapEye, MapLookAt, {0, 1, 0}));
        GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(3.14159265f / 4, 1.3f, 10, 1650));
        if (!CreateEmitterPool(device) || !CreatePopupPool(device)) return;
        LoadCausticTextures();
        zoomCamera = &camera;
        ProfileLevel = 50;  // every waypoint reached: every fish list swims
        if (!LoadMapScreen()) return;
        EnterMap(false);
        mapView.openAmount = 1;
        mapView.showing = true;
        ready = true;
    }
    ~Stage()
    {
        ResetMapScreen();
        zoomCamera = nullptr;
        ClearPopupTexts(&LevelPopups);
        DestroyPopupPool();
        DestroyEmitterPool();
        ResetRenderer();
        ClearFontCache();
        ShutdownAssetStore();
        Assets.device = nullptr;
        if (device) GfxReleaseDevice(device);
        if (window) DestroyPlatformWindow(window);
        if (previous[0] && chdir(previous) != 0) std::perror("chdir");
    }
};

void DrawOneFrame(Stage* s)
{
    GfxClear(s->device, GFX_CLEAR_ZBUFFER, 0, 1);
    GfxBeginScene(s->device);
    UpdateMapScreen(kStep);
    GfxEndScene(s->device);
}

void BM_DrawMap(benchmark::State& state)
{
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no offscreen device, or no Levels\\Mini.a in the game folder");
        return;
    }
    // Warm up: textures reach the driver, the bubbles and the trail fill.
    uint32_t pixel = 0;
    for (int i = 0; i < 60; ++i) DrawOneFrame(&stage);
    GfxReadPixels(stage.device, 400, 300, 1, 1, &pixel);

    constexpr int kMaxSamples = 1 << 16;
    static double samples[kMaxSamples];  // milliseconds, one per frame
    int sampleCount = 0;
    GfxStats totals = {};
    allocationsCounted = gameAllocationsCounted = 0;
    countingAllocations = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        GfxResetStats(stage.device);
        DrawOneFrame(&stage);
        // Reading one pixel waits for the frame to be finished.
        GfxReadPixels(stage.device, 400, 300, 1, 1, &pixel);
        GfxStats stats = GfxGetStats(stage.device);
        GfxPresent(stage.device);
        auto end = std::chrono::steady_clock::now();
        totals.draws += stats.draws;
        totals.stateChanges += stats.stateChanges;
        totals.triangles += stats.triangles;
        if (sampleCount < kMaxSamples)
            samples[sampleCount++] = std::chrono::duration<double, std::milli>(end - start).count();
    }
    countingAllocations = false;
    benchmark::DoNotOptimize(pixel);
    const double frames = double(state.iterations());
    std::sort(samples, samples + sampleCount);
    auto percentile = [&](double p) { return sampleCount ? samples[std::min(sampleCount - 1, int(p * sampleCount))] : 0.0; };
    double sum = 0;
    for (int i = 0; i < sampleCount; ++i) sum += samples[i];
    state.counters["fps"] = sampleCount ? 1000.0 * sampleCount / sum : 0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["draws/frame"] = totals.draws / frames;
    state.counters["stateChanges/frame"] = totals.stateChanges / frames;
    state.counters["triangles/frame"] = totals.triangles / frames;
    state.counters["allocations/frame"] = double(allocationsCounted) / frames;
    state.counters["game_allocations/frame"] = double(gameAllocationsCounted) / frames;
}
BENCHMARK(BM_DrawMap)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
