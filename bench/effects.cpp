// What the effects of a ten-ball chain cost the frame that makes them, and the heap
// allocations they make there: the insertion puff, the sparks and colour burst of each of
// the ten exploding balls (21 emitters) and the score pop-ups of its three matches. With
// the effect pools made at start-up the goal is no allocation at all and no device
// buffer; the same chain without the pools is measured beside it for comparison.
//
// Allocations are counted by this program's own malloc family and operator new, which
// every allocation of the process passes through: "allocations" counts them all (the
// OpenGL driver's and the C library's too), "game_allocations" those called from the
// game's own code.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "lib/dds_writer.h"
#include "lib/gfd_writer.h"
#include "platform/gfx.h"
#include "platform/window.h"
#include "world/asset_store.h"
#include "world/particles.h"
#include "world/text.h"


namespace {

// A device on a hidden offscreen window, in a private install folder that holds one
// font, so that pop-ups have glyphs to lay out.
struct Stage {
    std::filesystem::path folder;
    std::filesystem::path previous;
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    bool ready = false;

    Stage()
    {
        previous = std::filesystem::current_path();
        char name[] = "/tmp/abyssara-bench-effects-XXXXXX";
        if (!mkdtemp(name)) return;
        folder = name;
        std::filesystem::create_directories(folder / "Fonts");
        std::filesystem::create_directories(folder / "Textures");
        GfdFont font{"+0123456789", "digits.dds", {}};
        for (int j = 0; j < 11; ++j) font.glyphs.push_back({j * 20, 0, 18, 24});
        std::vector<uint32_t> texels(256 * 256, 0xFFFFFFFF);
        if (!WriteGfdFile((folder / "Fonts/text_font.gfd").string(), font) ||
            !WriteDdsFile((folder / "Textures/digits.dds").string(), texels, 256, 256, DDS_WRITE_ARGB8888, false))
            return;
        std::filesystem::current_path(folder);

        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PlatformWindowDesc desc = {};
        desc.caption = "bench";
        desc.width = 320;
        desc.height = 240;
        desc.hidden = true;
        window = CreatePlatformWindow(desc);
        if (window) device = GfxCreateDevice(window, GfxPresentParams{320, 240, true, 0, false});
        if (!device) return;
        GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
        Assets.device = device;
        ready = true;
    }
    ~Stage()
    {
        FreeEmitters(&particleList);
        ClearPopupTexts(&LevelPopups);
        DestroyEmitterPool();
        DestroyPopupPool();
        ShutdownAssetStore();
        Assets.device = nullptr;
        if (device) GfxReleaseDevice(device);
        if (window) DestroyPlatformWindow(window);
        std::filesystem::current_path(previous);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
};

// The chain's effects, with the game's presets for them.
void MakeChainEffects(GfxDevice* device)
{
    AddEmitter(&particleList, {.capacity = 70, .velocity = {0, 0, -80}, .drift = {0, 0.5f, -0.5f},
                               .halfAngle = 1.2f, .lifeSpan = 0.7f, .duration = 0.05f, .startSize = 20,
                               .oneShot = true, .device = device, .matrix = MatTranslation(0, 0, -13)});
    for (int ball = 0; ball < 10; ++ball) {
        Mat4 at = MatTranslation(26.0f * ball - 130, 0, 0);
        AddEmitter(&particleList, {.capacity = 50, .velocity = {0, 60, 0}, .drift = {0, 0.2f, 0},
                                   .halfAngle = 1.8f, .lifeSpan = 0.5f, .duration = 0.1f,
                                   .startSize = 10, .oneShot = true, .device = device,
                                   .additive = true, .matrix = at});
        AddEmitter(&particleList, {.capacity = 45, .velocity = {0, 0, -100}, .drift = {0, 0.5f, 0.5f},
                                   .halfAngle = 1.2f, .lifeSpan = 2.5f, .duration = 0.15f,
                                   .startSize = 4, .oneShot = true, .device = device, .matrix = at});
    }
    const char* scores[3] = {"+180", "+720", "+1620"};
    for (int match = 0; match < 3; ++match)
        AddPopupText(&LevelPopups, "text_font.gfd", scores[match], 0xFFFFFFFF, 40.0f * match, 30, 0,
                     0, 0.5f, 1.33f);
}

void BM_ChainEffects(benchmark::State& state)
{
    const bool pooled = state.range(0) != 0;
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no drawing device");
        return;
    }
    GfxDevice* device = stage.device;
    if (pooled && (!CreateEmitterPool(device) || !CreatePopupPool(device))) {
        state.SkipWithError("the effect pools could not be made");
        return;
    }
    srand(1);
    // Loads the font and its texture once, as start-up does.
    MakeChainEffects(device);
    FreeEmitters(&particleList);
    ClearPopupTexts(&LevelPopups);

    uint64_t allocated = 0, ownAllocated = 0, buffers = 0, chains = 0;
    for (auto _ : state) {
        GfxResetStats(device);
        StartCountingAllocations();
        MakeChainEffects(device);
        countingAllocations = false;
        allocated += allocationsCounted;
        ownAllocated += gameAllocationsCounted;
        buffers += GfxGetStats(device).buffersCreated;
        ++chains;
        state.PauseTiming();
        FreeEmitters(&particleList);
        ClearPopupTexts(&LevelPopups);
        state.ResumeTiming();
    }
    state.counters["allocations"] = double(allocated) / double(chains);
    state.counters["game_allocations"] = double(ownAllocated) / double(chains);
    state.counters["device_buffers"] = double(buffers) / double(chains);
}
BENCHMARK(BM_ChainEffects)->ArgName("pooled")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What the pools cost start-up: every slot's buffers and particles.
void BM_CreateEffectPools(benchmark::State& state)
{
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no drawing device");
        return;
    }
    for (auto _ : state) {
        if (!CreateEmitterPool(stage.device) || !CreatePopupPool(stage.device)) {
            state.SkipWithError("the effect pools could not be made");
            return;
        }
        state.PauseTiming();
        DestroyEmitterPool();
        DestroyPopupPool();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateEffectPools)->Unit(benchmark::kMillisecond);

// The next frame with the chain's effects: their update, which rewrites the emitters'
// quads, and their drawing, which hands what changed to the driver.
void BM_ChainEffectsNextFrame(benchmark::State& state)
{
    Stage stage;
    if (!stage.ready || !CreateEmitterPool(stage.device) || !CreatePopupPool(stage.device)) {
        state.SkipWithError("no drawing device");
        return;
    }
    GfxDevice* device = stage.device;
    srand(1);
    // The driver compiles its shaders for these states in the first frames.
    auto frame = [&] {
        UpdateEmitters(&particleList, 0.016f);
        UpdatePopupTexts(&LevelPopups, 0.016f);
        DrawEmitters(&particleList);
        DrawPopupTexts(&LevelPopups);
    };
    for (int i = 0; i < 10; i++) {
        FreeEmitters(&particleList);
        ClearPopupTexts(&LevelPopups);
        MakeChainEffects(device);
        GfxBeginScene(device);
        frame();
        GfxEndScene(device);
        GfxPresent(device);
    }
    uint64_t allocated = 0, ownAllocated = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreeEmitters(&particleList);
        ClearPopupTexts(&LevelPopups);
        MakeChainEffects(device);
        GfxBeginScene(device);
        state.ResumeTiming();
        StartCountingAllocations();
        frame();
        countingAllocations = false;
        allocated += allocationsCounted;
        ownAllocated += gameAllocationsCounted;
        ++frames;
        state.PauseTiming();
        GfxEndScene(device);
        GfxPresent(device);
        state.ResumeTiming();
    }
    state.counters["allocations"] = double(allocated) / double(frames);
    state.counters["game_allocations"] = double(ownAllocated) / double(frames);
}
BENCHMARK(BM_ChainEffectsNextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
