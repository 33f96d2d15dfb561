// A timed replay of play: the automated player plays the busiest level of the game (two
// trains, the most balls of a two-path level, a full scene) in the real game, drawn at
// 800 x 600 offscreen, for a fixed number of frames on a fixed time step and a fixed
// seed, so that two runs draw the same pictures. It reports the frame rate, the 50th,
// 90th and 99th percentile frame times, the time the frame spends updating the game
// against drawing it, the draw calls, state changes and triangles per frame, and the
// heap allocations per frame of play (counted by the allocator replaced below).
//
//   timedemo [--frames N] [--level N] [--seed S] [--step-ms MS] [--warmup N]
//            [--picture FILE.png]
//
// A frame is the game's own frame (the state logic, the updates, the drawing and the
// present), timed until the device has finished it; the player's looking and aiming and
// the test harness's message pump and sound mixing around it are left out of the frame
// time (the wall-clock rate with them is reported too). Only frames of play count; the
// warm-up frames first let the driver compile its code for the states the level uses.
// When the level ends before the frames are done, the player enters it again.
//
// ABYSSARA_ALLOC_TRACE=N prints the call stacks of the first N allocations counted as the
// game's (with ABYSSARA_ALLOC_TRACE_DRIVER set, of the driver's as well).
#include <errno.h>
#include <execinfo.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/application.h"
#include "autoplay_player.h"
#include "harness/game_harness.h"
#include "platform/gfx.h"
#include "platform/window.h"
#include "ui/map_screen.h"
#include "world/game_state.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
extern char __executable_start, etext;  // this program's code, the game's included
}

namespace {

// Counting is on only inside the game's frames of play, and only on the thread that runs
// them: the driver's rasteriser threads and the sound device work for themselves. The
// OpenGL driver (Mesa's software rasteriser and the compiler it builds its code with)
// allocates for itself in every draw; what it does there is its own business, so its
// calls are counted apart. Everything else, the game's own code, the C and C++ runtimes,
// SDL, OpenAL and the rest, counts as the game's.
std::atomic<bool> counting{false};
pthread_t countedThread;
uint64_t newCount = 0, mallocCount = 0, driverCount = 0;
int tracesLeft = 0;
bool traceDriver = false;
thread_local bool inCounter = false;

struct CodeRange {
    uintptr_t from, to;
};
CodeRange driverCode[16], runtimeCode[24];
int driverRanges = 0, runtimeRanges = 0;

bool InRanges(const void* caller, const CodeRange* ranges, int count)
{
    const uintptr_t at = uintptr_t(caller);
    for (int i = 0; i < count; ++i)
        if (at >= ranges[i].from && at < ranges[i].to) return true;
    return false;
}

bool InProgram(const void* at)
{
    return at >= (const void*)&__executable_start && at < (const void*)&etext;
}

// The C and C++ runtimes and the small libraries everyone calls (unwinding, compression,
// XML), and the copies of the C++ library's templates in this program that the C++
// library itself calls: an allocation there belongs to whoever called them.
bool InRuntime(const void* at)
{
    if (InRanges(at, runtimeCode, runtimeRanges)) return true;
    if (!InProgram(at)) return false;
    Dl_info info;
    if (!dladdr(at, &info) || !info.dli_sname) return false;
    const char* name = info.dli_sname;
    return std::strncmp(name, "_ZNSt", 5) == 0 || std::strncmp(name, "_ZNKSt", 6) == 0 ||
           std::strncmp(name, "_ZSt", 4) == 0 || std::strncmp(name, "_ZN9__gnu_cxx", 13) == 0;
}

// Whose allocation it is, from the code that called the allocator: the driver's when the
// first caller outside the runtime is the driver.
bool InDriver(const void* caller)
{
    if (!InRuntime(caller)) return InRanges(caller, driverCode, driverRanges);
    void* frames[24];
    const int n = backtrace(frames, 24);
    int i = 0;
    while (i < n && frames[i] != caller) ++i;
    while (i < n && InRuntime(frames[i])) ++i;
    return i < n && InRanges(frames[i], driverCode, driverRanges);
}

// The executable segments of the driver's libraries, once the device has loaded them,
// and of the C and C++ runtimes.
void FindDriverCode()
{
    driverRanges = runtimeRanges = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name ? info->dlpi_name : "";
            const bool driver = std::strstr(name, "/dri/") || std::strstr(name, "libLLVM") ||
                                std::strstr(name, "libgallium") || std::strstr(name, "libglapi");
            const bool runtime = std::strstr(name, "/libc.so") || std::strstr(name, "/libstdc++.so") ||
                                 std::strstr(name, "/libgcc_s.so") || std::strstr(name, "/libzstd.so") ||
                                 std::strstr(name, "/libz.so") || std::strstr(name, "/libexpat.so");
            CodeRange* ranges = driver ? driverCode : runtimeCode;
            int* count = driver ? &driverRanges : &runtimeRanges;
            for (int i = 0; (driver || runtime) && i < info->dlpi_phnum && *count < (driver ? 16 : 24); ++i) {
                const ElfW(Phdr)& h = info->dlpi_phdr[i];
                if (h.p_type != PT_LOAD || !(h.p_flags & PF_X)) continue;
                ranges[(*count)++] = {info->dlpi_addr + h.p_vaddr, info->dlpi_addr + h.p_vaddr + h.p_memsz};
            }
            return 0;
        },
        nullptr);
}

void Count(const void* caller, bool viaNew)
{
    if (!counting.load(std::memory_order_relaxed) || inCounter) return;
    if (!pthread_equal(pthread_self(), countedThread)) return;
    inCounter = true;
    const bool driver = InDriver(caller);
    if (driver) ++driverCount;
    else ++(viaNew ? newCount : mallocCount);
    if (tracesLeft > 0 && (!driver || traceDriver)) {
        --tracesLeft;
        void* frames[32];
        const int n = backtrace(frames, 32);
        static const char header[] = "timedemo: an allocation during play from\n";
        if (write(2, header, sizeof header - 1) < 0) {
        }
        backtrace_symbols_fd(frames, n, 2);
    }
    inCounter = false;
}

}  // namespace

#define CALLER __builtin_return_address(0)

extern "C" {
void* malloc(size_t n)
{
    Count(CALLER, false);
    return __libc_malloc(n);
}
void* calloc(size_t count, size_t n)
{
    Count(CALLER, false);
    return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n)
{
    Count(CALLER, false);
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n)
{
    Count(CALLER, false);
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n)
{
    Count(CALLER, false);
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n)
{
    Count(CALLER, false);
    *out = __libc_memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
}

void* operator new(size_t n)
{
    Count(CALLER, true);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    Count(CALLER, true);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }

// The game's frame and its updates, reached through the linker's wrapping (see the
// build): each one timed, the updates only at the outermost call.
using Clock = std::chrono::steady_clock;

namespace {

bool timing = false;         // inside a frame of play being measured
int updateDepth = 0;
double updateSeconds = 0;    // of the frame being measured

struct UpdateTimer {
    Clock::time_point start;
    bool outer;
    UpdateTimer() : outer(timing && updateDepth++ == 0)
    {
        if (outer) start = Clock::now();
    }
    ~UpdateTimer()
    {
        if (!timing) return;
        if (outer) updateSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        --updateDepth;
    }
};

}  // namespace

struct CApplication;
struct Camera;
struct Crusher;
struct FishList;
struct EmitterList;
struct PopupList;
struct RaySet;
struct Vec3;

// Every update of the frame: what moves the game on, as against what draws it.
#define WRAP_UPDATE(mangled, params, args)     \
    extern "C" void __real_##mangled params;   \
    extern "C" void __wrap_##mangled params    \
    {                                          \
        UpdateTimer timer;                     \
        __real_##mangled args;                 \
    }

WRAP_UPDATE(_Z14RunLevelStatesP12CApplicationf, (CApplication * a, float s), (a, s))
WRAP_UPDATE(_Z14RunLevelScrollP12CApplicationf, (CApplication * a, float s), (a, s))
WRAP_UPDATE(_Z9HandleAim4Vec3S_, (Vec3 o, Vec3 d), (o, d))
WRAP_UPDATE(_Z10FireOrSwapv, (), ())
WRAP_UPDATE(_Z15UpdatePlayTextsf, (float s), (s))
WRAP_UPDATE(_Z10StepCameraP6Cameraf, (Camera * c, float s), (c, s))
WRAP_UPDATE(_Z10UpdateShipf, (float s), (s))
WRAP_UPDATE(_Z20FollowShipWithCameraP12CApplication, (CApplication * a), (a))
WRAP_UPDATE(_Z13UpdateBonusesf, (float s), (s))
WRAP_UPDATE(_Z13UpdateCrusherP7Crusherf, (Crusher * c, float s), (c, s))
WRAP_UPDATE(_Z14UpdateFishListP8FishListf, (FishList * f, float s), (f, s))
WRAP_UPDATE(_Z15UpdatePlayFieldf, (float s), (s))
WRAP_UPDATE(_Z14UpdateEmittersP11EmitterListf, (EmitterList * e, float s), (e, s))
WRAP_UPDATE(_Z16UpdatePopupTextsP9PopupListf, (PopupList * p, float s), (p, s))
WRAP_UPDATE(_Z10UpdateRaysP6RaySetf, (RaySet * r, float s), (r, s))
WRAP_UPDATE(_Z17AnimateMenuWindowf, (float s), (s))
WRAP_UPDATE(_Z15UpdateMapScreenf, (float s), (s))

namespace {

struct Totals {
    std::vector<double> frameMs;
    double updateMs = 0, frameSum = 0;
    double draws = 0, stateChanges = 0, triangles = 0;
};

Totals totals;
bool measureNext = false;  // the next frame is a frame of play to measure

}  // namespace

extern "C" int32_t __real__Z8RunFrameP12CApplication(CApplication* app);
extern "C" int32_t __wrap__Z8RunFrameP12CApplication(CApplication* app)
{
    const bool measure = measureNext && gameState == Playing && theApp.device;
    if (!measure) return __real__Z8RunFrameP12CApplication(app);
    GfxDevice* device = theApp.device;
    GfxResetStats(device);
    updateSeconds = 0;
    updateDepth = 0;
    timing = true;
    counting = true;
    const Clock::time_point start = Clock::now();
    const int32_t result = __real__Z8RunFrameP12CApplication(app);
    counting = false;
    // Reading a pixel waits until the device has drawn everything it was given.
    uint32_t pixel = 0;
    GfxReadPixels(device, 0, 0, 1, 1, &pixel);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    timing = false;
    const GfxStats stats = GfxGetStats(device);
    totals.frameMs.push_back(ms);
    totals.frameSum += ms;
    totals.updateMs += updateSeconds * 1000;
    totals.draws += stats.draws;
    totals.stateChanges += stats.stateChanges;
    totals.triangles += stats.triangles;
    return result;
}

namespace {

struct Options {
    int frames = 3000;
    int level = 35;
    uint32_t seed = 1;
    uint32_t stepMs = 20;
    int warmup = 150;
    std::string picture;
};

bool ParseOptions(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--frames" && hasValue) o->frames = std::atoi(argv[++i]);
        else if (a == "--level" && hasValue) o->level = std::atoi(argv[++i]);
        else if (a == "--seed" && hasValue) o->seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--step-ms" && hasValue) o->stepMs = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--warmup" && hasValue) o->warmup = std::atoi(argv[++i]);
        else if (a == "--picture" && hasValue) o->picture = argv[++i];
        else return false;
    }
    return o->frames > 0 && o->stepMs > 0 && o->stepMs <= 50 && o->warmup >= 0;
}

int WaypointOf(int level)
{
    for (int w = 1; w < WaypointCount; ++w)
        if (WaypointLevels[w] == level) return w;
    return -1;
}

double Percentile(const std::vector<double>& sorted, double p)
{
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

uint64_t PictureHash(const std::vector<uint32_t>& picture)
{
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : picture) {
        for (int b = 0; b < 4; ++b) {
            h ^= (p >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: timedemo [--frames N] [--level N] [--seed S] [--step-ms 1..50] [--warmup N] "
                     "[--picture FILE.png]\n");
        return 2;
    }
    if (WaypointOf(options.level) < 0) {
        std::fprintf(stderr, "timedemo: level %d has no waypoint on the map\n", options.level);
        return 2;
    }
    countedThread = pthread_self();
    if (const char* trace = getenv("ABYSSARA_ALLOC_TRACE")) tracesLeft = std::atoi(trace);
    traceDriver = getenv("ABYSSARA_ALLOC_TRACE_DRIVER") != nullptr;
    if (tracesLeft > 0) {
        // The first call loads the unwinder, which allocates.
        void* frames[4];
        backtrace(frames, 4);
    }

    AutoplayOptions autoplay;
    autoplay.gameFolder = GAME_DIR;
    autoplay.seed = options.seed;
    autoplay.frameMs = options.stepMs;
    autoplay.render = true;
    if (!AutoplayStart(autoplay)) {
        std::fprintf(stderr, "timedemo: the game did not start (no display, or no data in %s)\n", GAME_DIR);
        return 1;
    }
    int width = 0, height = 0;
    GetPlatformWindowClientSize(theApp.hwnd, &width, &height);

    totals.frameMs.reserve(size_t(options.frames));
    int entries = 0, played = 0, warm = 0;
    double wallSeconds = 0;
    FindDriverCode();
    while (int(totals.frameMs.size()) < options.frames) {
        if (gameState != Playing || played == 0) {
            if (entries == 8 || !AutoplayEnterLevel(options.level)) {
                std::fprintf(stderr, "timedemo: the player could not enter level %d\n", options.level);
                AutoplayStop();
                return 1;
            }
            ++entries;
            played = 0;
        }
        measureNext = warm >= options.warmup;
        const Clock::time_point start = Clock::now();
        const size_t before = totals.frameMs.size();
        const bool goesOn = AutoplayFrame();
        if (totals.frameMs.size() > before) wallSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        measureNext = false;
        ++played;
        ++warm;
        if (!goesOn) played = 0;
    }
    const double frames = double(totals.frameMs.size());
    const uint64_t allocations = newCount + mallocCount;

    std::vector<uint32_t> picture = HarnessPicture(&width, &height);
    const uint64_t hash = PictureHash(picture);
    if (!options.picture.empty() && !SaveHarnessPicture(options.picture))
        std::fprintf(stderr, "timedemo: could not write %s\n", options.picture.c_str());
    AutoplayStop();

    std::vector<double> sorted = totals.frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double fps = 1000.0 * frames / totals.frameSum;
    std::printf("level %d at %dx%d, seed %u, step %u ms, %d warm-up frames, entered %d times\n", options.level,
                width, height, options.seed, options.stepMs, options.warmup, entries);
    std::printf("frame %.2f ms mean: update %.3f ms, drawing and present %.3f ms\n", totals.frameSum / frames,
                totals.updateMs / frames, (totals.frameSum - totals.updateMs) / frames);
    std::printf("with the player and the harness: %.1f frames per second\n", frames / wallSeconds);
    std::printf("per frame: %.1f draws, %.1f state changes, %.0f triangles\n", totals.draws / frames,
                totals.stateChanges / frames, totals.triangles / frames);
    std::printf("allocations: the game %llu by operator new and %llu by malloc, the OpenGL driver %llu (%.1f a frame)\n",
                (unsigned long long)newCount, (unsigned long long)mallocCount, (unsigned long long)driverCount,
                double(driverCount) / frames);
    std::printf("final picture %dx%d hash %016llx\n", width, height, (unsigned long long)hash);
    std::printf("timedemo: frames %d fps %.1f p50 %.1f ms p90 %.1f ms p99 %.1f ms allocs/frame %.3g\n",
                int(frames), fps, Percentile(sorted, 0.50), Percentile(sorted, 0.90), Percentile(sorted, 0.99),
                double(allocations) / frames);
    return 0;
}
