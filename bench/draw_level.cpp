// One whole frame of the first level at 800 x 600, offscreen on llvmpipe: the shadow
// pass, the level's five passes, the play field with two trains of 60 balls, the
// particles (ambient bubbles, the crushers' sparks, the pushers' flames) and the crusher
// flames; finished on the device and presented before the clock stops. Reported beside
// the time: frames per second, the 50th and 99th percentile frame times, and per frame
// the draw calls, state changes, triangles and heap allocations from the shadow pass to
// the finished picture (all of the process, most of them the software rasteriser's, and
// those called from the game's own code).
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>

#include "game/play_field.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/window.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/renderer.h"
#include "world/scene.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
extern char __executable_start, etext;  // this program's code, the game's included
}

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> gameAllocations{0};

void Count(const void* caller)
{
    if (!counting.load(std::memory_order_relaxed)) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (caller >= &__executable_start && caller < &etext)
        gameAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#define CALLER __builtin_return_address(0)

extern "C" {
void* malloc(size_t n)
{
    Count(CALLER);
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t n)
{
    Count(CALLER);
    return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n)
{
    Count(CALLER);
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
    Count(CALLER);
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    Count(CALLER);
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    Count(CALLER);
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
}

void* operator new(size_t n)
{
    Count(CALLER);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    Count(CALLER);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBallsPerTrain = 60;
constexpr float kStep = 0.016f;

// The level's moving things in the shadow map: here the balls.
void DrawBallCasters(GfxDevice*, const Mat4& shadowView) { DrawBallShadows(shadowView); }

// Two trains: one on each path of a two-path level; on a level of one path the second
// waits right behind the first, as a new train does. Their balls stay where they are put.
void PlaceTrains()
{
    levelRecord.numBallsInTrain = kBallsPerTrain;
    playField.colourCount = 5;
    float front[2] = {0.95f, 0.95f};
    for (int t = 0; t < 2; ++t) {
        const int p = PathFileCount > 1 ? t : 0;
        PathBuffer* path = &PathBuffers[p];
        if (!(path->totalLength > 0)) continue;
        const int before = playField.trainCount;
        SpawnTrain(path);
        if (playField.trainCount == before) continue;
        Pusher* train = playField.trains[playField.trainCount - 1];
        Ball* last = train;
        while (last->next) last = last->next;
        const float shift = front[p] - last->position;
        for (Ball* b = train; b; b = b->next) b->position += shift;
        PropagateFrom(train, train);
        front[p] = train->position - 26 / path->totalLength;
    }
}

struct Stage {
    char previous[4096] = {};
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    Level level;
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
        GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
        GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(3.14159265f / 4, 1.3f, 10, 1650));
        if (!CreateShadowMap(device) || !CreateEmitterPool(device) || !LoadLevelTable()) return;
        LoadCausticTextures();
        InitPlayField();
        LoadPlayFieldResources();
        InitCrusher(&Crushers[0], nullptr);
        InitCrusher(&Crushers[1], nullptr);
        AddEmitter(&particleList, {.capacity = 50, .velocity = {0, 20, 0}, .drift = {0, 0.1f, 0},
                                   .halfAngle = -0.1f, .lifeSpan = 10, .duration = 3, .startSize = 2,
                                   .texture = LoadTexture("particle.dds"), .device = device});
        InitLevel(&level);
        if (!LoadLevel(&level, 1)) return;
        PlaceTrains();
        for (Crusher& c : Crushers) c.danger = c.dangerTarget = 0.7f;
        DrawShadowCasters = DrawBallCasters;
        ready = true;
    }
    ~Stage()
    {
        DrawShadowCasters = nullptr;
        ClearPlayField();
        DestroyLevel(&level);
        FreeEmitters(&particleList);
        DestroyEmitterPool();
        ReleasePlayFieldResources();
        ReleaseShadowMap();
        ResetCrushers();
        ResetRenderer();
        FreeLevelTable();
        ShutdownAssetStore();
        Assets.device = nullptr;
        if (device) GfxReleaseDevice(device);
        if (window) DestroyPlatformWindow(window);
        if (previous[0] && chdir(previous) != 0) std::perror("chdir");
    }
};

// One frame in the frame loop's order, from the shadow pass to the crusher flames.
void DrawOneFrame(Stage* s)
{
    GfxDevice* d = s->device;
    RenderShadowMap(d, &s->level);
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0E5570, 1);
    GfxBeginScene(d);
    GfxMaterial plain = {};
    plain.diffuse = plain.ambient = plain.specular = {1, 1, 1, 1};
    plain.power = 100;
    GfxSetMaterial(d, plain);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetTransform(d, GFX_WORLD, MatIdentity());
    for (Crusher& c : Crushers) UpdateCrusher(&c, kStep);
    UpdateLevel(&s->level, d, kStep);
    DrawPlayField(0);  // the trains stay where they are: every frame alike
    UpdateEmitters(&particleList, kStep);
    DrawEmitters(&particleList);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    for (int c = 0; c < 2; ++c)
        if (crusherPresent[c]) DrawCrusherFlame(&Crushers[c]);
    GfxEndScene(d);
}

void BM_DrawLevel(benchmark::State& state)
{
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no offscreen device, or no Levels\\Level01.a in the game folder");
        return;
    }
    // Warm up: textures reach the driver and it compiles its code for every state
    // combination the frame uses (the driver's compiler allocates, through string code of
    // this program, so it must be done before counting). The flares twinkle once in it.
    for (SceneNode* n = stage.level.blended.first; n; n = n->next)
        if (n->object->model && (n->object->model->type & ModelBitFlare)) n->object->flarePhase = 0;
    uint32_t pixel = 0;
    for (int i = 0; i < 60; ++i) DrawOneFrame(&stage);
    GfxReadPixels(stage.device, 400, 300, 1, 1, &pixel);

    constexpr int kMaxSamples = 1 << 16;
    static double samples[kMaxSamples];  // milliseconds, one per frame
    int sampleCount = 0;
    GfxStats totals = {};
    allocations = gameAllocations = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        counting = true;
        GfxResetStats(stage.device);
        DrawOneFrame(&stage);
        // Reading one pixel waits for the frame to be finished.
        GfxReadPixels(stage.device, 400, 300, 1, 1, &pixel);
        GfxStats stats = GfxGetStats(stage.device);
        // The copy to the window is the driver's; its blit compiles code now and then
        // (through string code of this program), so it is timed but not counted.
        counting = false;
        GfxPresent(stage.device);
        auto end = std::chrono::steady_clock::now();
        totals.draws += stats.draws;
        totals.stateChanges += stats.stateChanges;
        totals.triangles += stats.triangles;
        if (sampleCount < kMaxSamples)
            samples[sampleCount++] = std::chrono::duration<double, std::milli>(end - start).count();
    }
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
    state.counters["allocations/frame"] = double(allocations) / frames;
    state.counters["game_allocations/frame"] = double(gameAllocations) / frames;
}
BENCHMARK(BM_DrawLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
