// What sound costs a frame: a play of a preloaded effect (one cache lookup, no decoding)
// with its collection once it has ended, and the refill of a music stream. Beside the
// time, the heap allocations of a play and its collection: "allocations" counts every
// one of the process made on this thread (OpenAL Soft's inside alSourcePlay too),
// "game_allocations" those called from the game's own code. The goal for the game is none.
#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "lib/ogg_writer.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
extern char __executable_start, etext;  // this program's code, the game's included
}

namespace {

// Only the benchmark's own thread is counted: a mixer thread of the library is not the frame.
thread_local bool counting = false;
thread_local uint64_t allocations = 0;
thread_local uint64_t gameAllocations = 0;

void Count(const void* caller)
{
    if (!counting) return;
    ++allocations;
    if (caller >= &__executable_start && caller < &etext) ++gameAllocations;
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

std::string folder;
const int kMixedEffects = 8;

void WriteTone(const std::string& path, int frames, int channels)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(9000 * std::sin(0.05 * static_cast<double>(i / channels)));
    OggEncodeParams params;
    params.channels = channels;
    params.rate = 22050;
    WriteOggVorbis(path, pcm.data(), frames, params);
}

bool SetUpSounds()
{
    char pattern[] = "/tmp/abyssara-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    std::string sound = folder + "/Sound";
    if (ec || !std::filesystem::create_directory(sound, ec)) return false;
    WriteTone(sound + "/Click.ogg", 4000, 1);
    WriteTone(sound + "/Tick.ogg", 400, 1);
    for (int i = 0; i < kMixedEffects; ++i) WriteTone(sound + "/Mixed" + std::to_string(i) + ".ogg", 300 + 50 * i, 1);
    WriteTone(sound + "/Music.ogg", 22050 * 20, 2);
    return InitAudioLoopback(22050);
}

void BM_PlayPreloadedEffect(benchmark::State& state)
{
    PlaySound("Sound\\Click.ogg", 0);  // the preload that decodes the file
    std::vector<int16_t> mix(2 * 441);
    int played = 0;
    for (auto _ : state) {
        PlaySound("Sound\\Click.ogg", 1.0f);
        // Keep the list as short as in play: let the effects end and collect them.
        if (++played % 16 == 0) {
            state.PauseTiming();
            for (int i = 0; i < 10; ++i) RenderAudio(mix.data(), 441);
            CollectFinishedSounds();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PlayPreloadedEffect);

// One play of a preloaded effect and, once it has ended, the collection that takes it
// back: the whole life of a fire-and-forget effect as a frame sees it. The mixing in
// between is not timed nor counted.
void BM_PlayAndCollectPreloadedEffect(benchmark::State& state)
{
    PlaySound("Sound\\Tick.ogg", 0);  // the preload that decodes the file
    std::vector<int16_t> mix(2 * 1000);
    RenderAudio(mix.data(), 1000);
    CollectFinishedSounds();
    uint64_t allocated = 0, ownAllocated = 0, plays = 0, failed = 0;
    for (auto _ : state) {
        allocations = gameAllocations = 0;
        counting = true;
        failed += !PlaySound("Sound\\Tick.ogg", 1.0f);
        counting = false;
        uint64_t playAllocations = allocations, playGameAllocations = gameAllocations;
        state.PauseTiming();
        RenderAudio(mix.data(), 1000);  // the 400 frames of the tick and then some
        state.ResumeTiming();
        allocations = gameAllocations = 0;
        counting = true;
        CollectFinishedSounds();
        counting = false;
        allocated += playAllocations + allocations;
        ownAllocated += playGameAllocations + gameAllocations;
        ++plays;
    }
    if (failed) state.SkipWithError("a play failed");
    state.counters["allocations"] = double(allocated) / double(plays);
    state.counters["game_allocations"] = double(ownAllocated) / double(plays);
}
BENCHMARK(BM_PlayAndCollectPreloadedEffect);

// A frame's worth of different effects, each twice at once (two hits, two explosions),
// played and collected over and over: the effects come back to the same sources, and
// the counts show whether a play still has to give a source another buffer.
void BM_PlayAndCollectMixedEffects(benchmark::State& state)
{
    char names[kMixedEffects][32];
    for (int i = 0; i < kMixedEffects; ++i) {
        std::snprintf(names[i], sizeof names[i], "Sound\\Mixed%d.ogg", i);
        PlaySound(names[i], 0);  // the preloads
    }
    std::vector<int16_t> mix(2 * 1000);
    RenderAudio(mix.data(), 1000);
    CollectFinishedSounds();
    uint64_t allocated = 0, ownAllocated = 0, plays = 0, failed = 0;
    for (auto _ : state) {
        allocations = gameAllocations = 0;
        counting = true;
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < kMixedEffects; ++i) failed += !PlaySound(names[i], 1.0f);
        counting = false;
        uint64_t playAllocations = allocations, playGameAllocations = gameAllocations;
        state.PauseTiming();
        RenderAudio(mix.data(), 1000);
        state.ResumeTiming();
        allocations = gameAllocations = 0;
        counting = true;
        CollectFinishedSounds();
        counting = false;
        allocated += playAllocations + allocations;
        ownAllocated += playGameAllocations + gameAllocations;
        plays += 2 * kMixedEffects;
    }
    if (failed) state.SkipWithError("a play failed");
    state.counters["allocations"] = double(allocated) / double(plays);
    state.counters["game_allocations"] = double(ownAllocated) / double(plays);
    state.SetItemsProcessed(static_cast<int64_t>(plays));
}
BENCHMARK(BM_PlayAndCollectMixedEffects);

void BM_RefillMusicStream(benchmark::State& state)
{
    static bool loaded = false;
    if (!loaded) loaded = menuMusic.Load("Sound\\Music.ogg", true, true);
    alSourcePlay(menuMusic.source);
    std::vector<int16_t> mix(2 * 441 * 8);
    for (auto _ : state) {
        state.PauseTiming();
        RenderAudio(mix.data(), 441 * 8);  // eight frames' worth of play: a buffer or so ends
        state.ResumeTiming();
        menuMusic.UpdateStream();
    }
}
BENCHMARK(BM_RefillMusicStream);

}  // namespace

int main(int argc, char** argv)
{
    if (!SetUpSounds()) {
        std::fprintf(stderr, "no loopback audio device\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ShutdownAudio();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
