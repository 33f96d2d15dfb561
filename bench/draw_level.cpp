// One whole frame of a level (the first unless --level=N) at 800 x 600, offscreen on
// llvmpipe: the shadow pass, the level's five passes, the play field with two trains of
// 60 balls, the particles (ambient bubbles, the crushers' sparks, the pushers' flames)
// and the crusher flames; finished on the device and presented before the clock stops.
//
// BM_DrawLevel reports beside the time (whose CPU column is the calling thread's: the
// game's code and the driver's vertex work, while the rasteriser's threads fill the
// pixels): frames per second, the 50th and 99th percentile frame times, and per frame
// the draw calls, state changes, triangles and heap allocations from the shadow pass to
// the finished picture (all of the process, most of them the software rasteriser's, and
// those called from the game's own code).
//
// BM_DrawLevelPasses draws the same frame but waits for the device at the end of every
// pass, and reports the median milliseconds of each: where a frame's time goes. Waiting
// costs a little, so their sum is above BM_DrawLevel's frame time. With --objects it
// also waits around every scene object and prints the costliest objects.
//
// --frames=N skips the benchmark library: it draws N frames of BM_DrawLevelPasses after
// --warmup=W frames (60) and prints the median of each part. Run so under callgrind, it
// dumps the instructions of every part of every frame under the part's name, which the
// machine's load does not disturb:
//   valgrind --tool=callgrind build/bench/bench_draw_level --frames=3 --warmup=2
//
// --picture=FILE.png writes the finished frame after the warm-up, with the caustic light
// at its first frame, to compare pictures before and after a change.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "allocation_counter.h"
#include "game/play_field.h"
#include "game/train_drawing.h"
#include "lib/image.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/system.h"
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
#include "world/scene_animation.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#define CALLGRIND_ZERO_STATS ((void)0)
#endif


namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kBallsPerTrain = 60;
constexpr float kStep = 0.016f;

// From the command line (see main).
int levelNumber = 1;
const char* picturePath = nullptr;
bool timeObjects = false;
int warmUpFrames = 60;
int framesOnly = 0;  // frames of the passes without the benchmark library; 0 runs the library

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
        // As the game's start-up decides it.
        GfxAdapterInfo adapter;
        anisotropyAvailable = GfxQueryAdapter(window, &adapter) && adapter.maxAnisotropy > 2;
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
        SeedGameRandom(1);
        if (!LoadLevel(&level, levelNumber)) return;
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

// Waits until the device has drawn everything it was given.
void Finish(GfxDevice* d)
{
    uint32_t pixel;
    GfxReadPixels(d, 0, 0, 1, 1, &pixel);
}

using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Writes the back buffer as a PNG.
void SavePicture(GfxDevice* d, const char* path)
{
    Image picture = MakeImage(kWidth, kHeight);
    if (GfxReadPixels(d, 0, 0, kWidth, kHeight, picture.argb.data())) WritePngFile(path, picture);
}

// Textures reach the driver and it compiles its code for every state combination the
// frame uses (the driver's compiler allocates, through string code of this program, so
// it must be done before counting). The flares twinkle once in it. The picture, when
// asked for, is the frame after it with the caustics at their first frame.
void WarmUp(Stage* s)
{
    for (SceneNode* n = s->level.blended.first; n; n = n->next)
        if (n->object->model && (n->object->model->type & ModelBitFlare)) n->object->flarePhase = 0;
    for (int i = 0; i < warmUpFrames; ++i) DrawOneFrame(s);
    if (picturePath) {
        s->level.causticFrame = 0;
        s->level.lastCausticStep = ~0u / 2;  // no step this frame
        DrawOneFrame(s);
        SavePicture(s->device, picturePath);
        picturePath = nullptr;  // once per run
        s->level.lastCausticStep = 0;
    }
    Finish(s->device);
}

void BM_DrawLevel(benchmark::State& state)
{
    Stage stage;
    if (!stage.ready) {
        state.SkipWithError("no offscreen device, or the level's scene is not in the game folder");
        return;
    }
    uint32_t pixel = 0;
    WarmUp(&stage);

    constexpr int kMaxSamples = 1 << 16;
    static double samples[kMaxSamples];  // milliseconds, one per frame
    int sampleCount = 0;
    GfxStats totals = {};
    allocationsCounted = gameAllocationsCounted = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        countingAllocations = true;
        GfxResetStats(stage.device);
        DrawOneFrame(&stage);
        // Reading one pixel waits for the frame to be finished.
        GfxReadPixels(stage.device, 400, 300, 1, 1, &pixel);
        GfxStats stats = GfxGetStats(stage.device);
        // The copy to the window is the driver's; its blit compiles code now and then
        // (through string code of this program), so it is timed but not counted.
        countingAllocations = false;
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
    state.counters["allocations/frame"] = double(allocationsCounted) / frames;
    state.counters["game_allocations/frame"] = double(gameAllocationsCounted) / frames;
}
BENCHMARK(BM_DrawLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The parts of a frame BM_DrawLevelPasses times.
enum Part {
    PartShadow,
    PartOpaque,       // the clear and the first pass: the scene with its caustics, the crushers
    PartFloorShadow,  // the shadow map multiplied onto the floor
    PartGems,
    PartBlended,      // the blended objects and the flares
    PartPlayField,
    PartParticles,
    PartFlames,
    PartPresent,
    PartCount
};
const char* const kPartNames[PartCount] = {"shadow", "opaque", "floorShadow", "gems", "blended",
                                           "playField", "particles", "flames", "present"};

struct PassClock {
    GfxDevice* device;
    Level* level;
    Part part;
    Clock::time_point since;
    double ms[PartCount];
    GfxStats stats[PartCount];  // summed over the frames
    GfxStats statsSince;
    const SceneObject* floorSeen[16];  // "dno" objects drawn in the first pass of this frame
    int floorSeenCount;
    // Per object, with --objects: milliseconds summed over the frames.
    struct Cost {
        const SceneObject* object;
        Part part;
        double ms;
        int draws;
    } costs[1024];
    int costCount;
};
PassClock passClock;

// Closes the running part at the device's finish and starts the next.
void StartPart(Part next)
{
    PassClock& c = passClock;
    Finish(c.device);
    const Clock::time_point now = Clock::now();
    CALLGRIND_DUMP_STATS_AT(kPartNames[c.part]);
    c.ms[c.part] += Milliseconds(c.since, now);
    const GfxStats stats = GfxGetStats(c.device);
    GfxStats& sum = c.stats[c.part];
    sum.draws += stats.draws - c.statsSince.draws;
    sum.stateChanges += stats.stateChanges - c.statsSince.stateChanges;
    sum.triangles += stats.triangles - c.statsSince.triangles;
    c.statsSince = stats;
    c.part = next;
    c.since = now;
}

bool InList(const SceneNodeList& list, const SceneObject* o)
{
    for (const SceneNode* n = list.first; n; n = n->next)
        if (n->object == o) return true;
    return false;
}

// Which pass draws o now: the renderer's order told from the object.
Part PartOf(const SceneObject* o)
{
    PassClock& c = passClock;
    if (c.part == PartShadow) return PartShadow;
    if (InList(c.level->blended, o)) return PartBlended;
    if (std::strstr(o->name, "Gem")) return PartGems;
    if (SameTextIgnoringCase(o->name, "dno")) {
        for (int i = 0; i < c.floorSeenCount; ++i)
            if (c.floorSeen[i] == o) return PartFloorShadow;
        if (c.floorSeenCount < 16) c.floorSeen[c.floorSeenCount++] = o;
    }
    return c.part == PartFloorShadow ? PartFloorShadow : PartOpaque;
}

void TimedDraw(SceneObject* o, GfxDevice* d, float dt)
{
    PassClock& c = passClock;
    const Part part = PartOf(o);
    if (part != c.part) StartPart(part);
    if (!timeObjects) {
        AnimateAndDraw(o, d, dt);
        return;
    }
    Finish(d);
    const Clock::time_point start = Clock::now();
    AnimateAndDraw(o, d, dt);
    Finish(d);
    const double ms = Milliseconds(start, Clock::now());
    int i = 0;
    while (i < c.costCount && (c.costs[i].object != o || c.costs[i].part != part)) ++i;
    if (i == c.costCount) {
        if (c.costCount == 1024) return;
        c.costs[c.costCount++] = {o, part, 0, 0};
    }
    c.costs[i].ms += ms;
    ++c.costs[i].draws;
}

// The frame of DrawOneFrame, with the device finished at the end of every part.
void DrawTimedFrame(Stage* s)
{
    GfxDevice* d = s->device;
    PassClock& c = passClock;
    c.floorSeenCount = 0;
    Finish(d);
    CALLGRIND_ZERO_STATS;
    c.part = PartShadow;
    c.since = Clock::now();
    RenderShadowMap(d, &s->level);
    StartPart(PartOpaque);
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0E5570, 1);
    GfxBeginScene(d);
    GfxMaterial plain = {};
    plain.diffuse = plain.ambient = plain.specular = {1, 1, 1, 1};
    plain.power = 100;
    GfxSetMaterial(d, plain);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetTransform(d, GFX_WORLD, MatIdentity());
    for (Crusher& cr : Crushers) UpdateCrusher(&cr, kStep);
    UpdateLevel(&s->level, d, kStep);
    StartPart(PartPlayField);
    DrawPlayField(0);
    StartPart(PartParticles);
    UpdateEmitters(&particleList, kStep);
    DrawEmitters(&particleList);
    StartPart(PartFlames);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    for (int i = 0; i < 2; ++i)
        if (crusherPresent[i]) DrawCrusherFlame(&Crushers[i]);
    GfxEndScene(d);
    StartPart(PartPresent);
    GfxPresent(d);
    StartPart(PartPresent);
}

// Draws frames of DrawTimedFrame with every scene object timed through the drawer hook;
// afterwards each part's median is in medians. False without a stage.
constexpr int kMaxTimedFrames = 1 << 14;
double partSamples[PartCount][kMaxTimedFrames];

struct TimedRun {
    Stage stage;
    int frames = 0;
    TimedRun()
    {
        if (!stage.ready) return;
        WarmUp(&stage);
        passClock = {};
        passClock.device = stage.device;
        passClock.level = &stage.level;
        passClock.statsSince = GfxGetStats(stage.device);
        DrawSceneObject = TimedDraw;
    }
    ~TimedRun() { DrawSceneObject = AnimateAndDraw; }
    void Frame()
    {
        for (double& ms : passClock.ms) ms = 0;
        DrawTimedFrame(&stage);
        if (frames == kMaxTimedFrames) return;
        for (int p = 0; p < PartCount; ++p) partSamples[p][frames] = passClock.ms[p];
        ++frames;
    }
    double Median(int part)
    {
        std::sort(partSamples[part], partSamples[part] + frames);
        return frames ? partSamples[part][frames / 2] : 0;
    }
    void PrintObjects()
    {
        PassClock& c = passClock;
        if (!timeObjects || frames == 0) return;
        std::sort(c.costs, c.costs + c.costCount,
                  [](const PassClock::Cost& a, const PassClock::Cost& b) { return a.ms > b.ms; });
        std::printf("the costliest objects, milliseconds per frame (%d frames):\n", frames);
        for (int i = 0; i < c.costCount && i < 25; ++i) {
            const PassClock::Cost& k = c.costs[i];
            std::printf("  %7.3f  %-12s %-24s %-20s %s\n", k.ms / frames, kPartNames[k.part], k.object->name,
                        k.object->modelName, k.object->textureName);
        }
    }
};

void BM_DrawLevelPasses(benchmark::State& state)
{
    TimedRun run;
    if (!run.stage.ready) {
        state.SkipWithError("no offscreen device, or the level's scene is not in the game folder");
        return;
    }
    for (auto _ : state) run.Frame();
    for (int p = 0; p < PartCount; ++p) state.counters[std::string(kPartNames[p]) + "_ms"] = run.Median(p);
    if (state.iterations() > 10) run.PrintObjects();
}
BENCHMARK(BM_DrawLevelPasses)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

// --level=N draws level N; --picture=FILE.png saves the frame; --objects times every
// scene object. The rest goes to the benchmark library.
int main(int argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--level=", 8) == 0) levelNumber = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--picture=", 10) == 0) picturePath = argv[i] + 10;
        else if (std::strcmp(argv[i], "--objects") == 0) timeObjects = true;
        else if (std::strncmp(argv[i], "--frames=", 9) == 0) framesOnly = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--warmup=", 9) == 0) warmUpFrames = std::atoi(argv[i] + 9);
        else argv[kept++] = argv[i];
    }
    argc = kept;
    if (framesOnly > 0) {
        TimedRun run;
        if (!run.stage.ready) return 1;
        for (int i = 0; i < framesOnly; ++i) run.Frame();
        double sum = 0;
        std::printf("%-12s %11s %7s %9s %10s\n", "part", "median", "draws", "changes", "triangles");
        for (int p = 0; p < PartCount; ++p) {
            const double ms = run.Median(p);
            const GfxStats& k = passClock.stats[p];
            std::printf("%-12s %8.3f ms %7.1f %9.1f %10.1f\n", kPartNames[p], ms, double(k.draws) / framesOnly,
                        double(k.stateChanges) / framesOnly, double(k.triangles) / framesOnly);
            sum += ms;
        }
        std::printf("%-12s %8.3f ms\n", "sum", sum);
        run.PrintObjects();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
