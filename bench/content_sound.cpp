// What the sound content costs the build: every effect with the crusher loop and the
// volume table, the two music loops, and the synthesis of one minute of pad chords
// without the encoder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "content/content.h"
#include "lib/sequencer.h"

namespace {

std::string MakeFolder()
{
    char pattern[] = "/tmp/abyssara-bench-sound-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

void BM_GenerateSounds(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    for (auto _ : state) benchmark::DoNotOptimize(GenerateSounds(folder));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateSounds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GenerateMusic(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    for (auto _ : state) benchmark::DoNotOptimize(GenerateMusic(folder));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateMusic)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PadMinute(benchmark::State& state)
{
    for (auto _ : state) {
        Song song;
        MakeSong(&song, 60, 4, 15, 44100, 7);
        for (int bar = 0; bar < song.bars; ++bar)
            PlayPad(&song, bar, 4, VoiceNear(ChordOnDegree(62, MajorScale, bar % 7, 4), 64), 0.1f, 1400);
        benchmark::DoNotOptimize(song.pads.samples.data());
    }
}
BENCHMARK(BM_PadMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
