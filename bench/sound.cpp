// What sound costs a frame: a play of a preloaded effect (one source and one cache
// lookup, no decoding) and the refill of a music stream.
#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "lib/ogg_writer.h"

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string folder;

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
