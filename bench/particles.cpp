// What the particle effects cost a frame: the list update (respawn, movement, the
// camera-facing quads written into every emitter's buffers) for a busy moment of play,
// the five colour bursts of a crusher with the ambient bubbles, the sparks and the game's
// light rays.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "platform/gfx.h"
#include "platform/window.h"
#include "world/light_rays.h"
#include "world/particles.h"

namespace {

struct Device {
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    Device()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PlatformWindowDesc desc = {};
        desc.caption = "bench";
        desc.width = 320;
        desc.height = 240;
        desc.hidden = true;
        window = CreatePlatformWindow(desc);
        if (window) device = GfxCreateDevice(window, GfxPresentParams{320, 240, true, 0, false});
        if (device) GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
    }
    ~Device()
    {
        if (device) GfxReleaseDevice(device);
        if (window) DestroyPlatformWindow(window);
    }
};

void BM_UpdateBusyEmitterList(benchmark::State& state)
{
    Device d;
    if (!d.device) {
        state.SkipWithError("no drawing device");
        return;
    }
    srand(1);
    EmitterList list;
    // Looping emitters, so that the load stays the same however long the benchmark runs.
    for (int i = 0; i < 5; i++)
        AddEmitter(&list, {.capacity = 190, .velocity = {0, 200, 0}, .drift = {0, 0.2f, 0},
                           .halfAngle = 2.2f, .lifeSpan = 1.99f, .duration = 5, .startSize = 3.9f,
                           .device = d.device});
    AddEmitter(&list, {.capacity = 150, .velocity = {0, 12, 0}, .drift = {0, 0.2f, 0},
                       .halfAngle = 0.6f, .lifeSpan = 1.2f, .duration = 0.2f, .startSize = 7,
                       .device = d.device, .additive = true});
    AddEmitter(&list, {.capacity = 50, .velocity = {0, 20, 0}, .drift = {0, 0.1f, 0},
                       .halfAngle = -0.1f, .lifeSpan = 10, .duration = 3, .startSize = 2,
                       .device = d.device});
    for (int i = 0; i < 200; i++) UpdateEmitters(&list, 0.016f);  // every particle alive
    for (auto _ : state) UpdateEmitters(&list, 0.016f);
    FreeEmitters(&list);
}
BENCHMARK(BM_UpdateBusyEmitterList)->Unit(benchmark::kMicrosecond);

void BM_UpdateGameRays(benchmark::State& state)
{
    Device d;
    if (!d.device) {
        state.SkipWithError("no drawing device");
        return;
    }
    RaySet rays;
    CreateRays(&rays, d.device, {0, 1000, 300}, {-300, 300, 300}, {300, 300, 300}, 20, 270, 30, 1.2f);
    for (auto _ : state) UpdateRays(&rays, 0.016f);
    ReleaseRayBuffer(&rays);
}
BENCHMARK(BM_UpdateGameRays)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
