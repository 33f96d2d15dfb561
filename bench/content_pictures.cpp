// What the pictures, fonts and models cost the build: each family as the generator writes
// it, and the two builders that dominate, one caustic frame and one font atlas.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "content/content.h"
#include "lib/font_raster.h"
#include "lib/texture_builders.h"

namespace {

// mkdtemp fills in the X's in place, so the pattern must be a writable array and not a literal.
std::string MakeFolder()
{
    char pattern[] = "/tmp/abyssara-bench-art-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// The generator is a template argument, so each one gets a benchmark of its own. The folder is
// made once and removed after the loop, outside the timing.
template <bool (*Generate)(const std::string&)>
void BM_Generate(benchmark::State& state)
{
    const std::string folder = MakeFolder();
    for (auto _ : state) benchmark::DoNotOptimize(Generate(folder));
    std::filesystem::remove_all(folder);
}
// Fixed iteration counts keep the library from repeating slow generators until its minimum time is
// reached.
BENCHMARK(BM_Generate<GenerateTextures>)->Name("GenerateTextures")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Generate<GenerateFonts>)->Name("GenerateFonts")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Generate<GenerateModels>)->Name("GenerateModels")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CausticFrame(benchmark::State& state)
{
    int frame = 0;
    // The frame index runs 0 to 31 and wraps, so iteration 33 asks for frame 0 again and the time
    // averages over the whole cycle.
    for (auto _ : state) benchmark::DoNotOptimize(MakeCausticFrame(256, frame++ % 32, 32, 1234).argb.data());
}
BENCHMARK(BM_CausticFrame)->Unit(benchmark::kMillisecond);

void BM_FontAtlas(benchmark::State& state)
{
    FontFacePtr face = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    std::string printable;
    // '!' to '~' is the 94 printable ASCII characters without the space.
    for (char c = '!'; c <= '~'; ++c) printable += c;
    for (auto _ : state) {
        FontAtlas atlas;
        benchmark::DoNotOptimize(face && BuildFontAtlas(*face, {printable, "f.dds", 30, 2, 1.2f}, &atlas));
    }
}
BENCHMARK(BM_FontAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
