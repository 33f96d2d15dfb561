// What the train rules cost a frame: the play field's update for two trains of 150 balls
// on a long spiral path, and the heap allocations one update makes (counted by the
// replaced global operator new; the goal is none).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/play_field.h"
#include "platform/system.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/paths.h"

namespace {

long heapAllocations = 0;

void* CountedAllocation(std::size_t size)
{
    ++heapAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A spiral inside the play area: 4000 points from radius 280 inwards to 40, about 12 800
// units long.
void MakeSpiralPath(PathBuffer* path)
{
    const int count = 4000;
    for (int i = 0; i < count; ++i) {
        const float angle = 0.02f * float(i);
        const float radius = 280 - 0.06f * float(i);
        path->points[i] = {radius * std::cos(angle), 40, 130 + radius * std::sin(angle)};
    }
    path->count = count;
    PreparePath(path);
}

void MoveTrainTo(Pusher* train, float frontPosition)
{
    Ball* front = train;
    while (front->next) front = front->next;
    const float delta = frontPosition - front->position;
    for (Ball* b = train; b; b = b->next) b->position += delta;
}

struct Layout {
    std::vector<Ball*> nodes;
    std::vector<float> positions;
    void Store()
    {
        nodes.clear();
        positions.clear();
        for (int i = 0; i < playField.trainCount; ++i)
            for (Ball* b = playField.trains[i]; b; b = b->next) {
                nodes.push_back(b);
                positions.push_back(b->position);
            }
    }
    // Puts every node back where it started, so that the trains neither close up nor
    // reach the end however long the benchmark runs.
    void Restore() const
    {
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->position = positions[i];
            nodes[i]->speed = 0;
        }
    }
};

void BM_UpdatePlayFieldTwoLongTrains(benchmark::State& state)
{
    SeedGameRandom(1);
    InitPlayField();
    MakeSpiralPath(&PathBuffers[0]);
    PathFileCount = 1;
    levelRecord.power = 40;
    levelRecord.numBallsInTrain = 150;
    playField.colourCount = 4;
    Paused = false;
    EndReached = false;
    SpawnTrain(&PathBuffers[0]);
    SpawnTrain(&PathBuffers[0]);
    if (playField.trainCount != 2) {
        state.SkipWithError("the trains could not be made");
        return;
    }
    const float length = PathBuffers[0].totalLength;
    MoveTrainTo(playField.trains[0], 0.7f);
    MoveTrainTo(playField.trains[1], 0.7f - (150 * 26.1f + 23.1f + 150) / length);
    for (int i = 0; i < 2; ++i) playField.trains[i]->mayFollow = 0;
    playField.fishCooldown = 1e9f;  // the train rules alone
    Layout layout;
    layout.Store();

    long iterations = 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = heapAllocations;
        UpdatePlayField(0.016f);
        allocations += heapAllocations - before;
        if (++iterations % 256 == 0) layout.Restore();
    }
    state.counters["heap_allocations_per_update"] =
        benchmark::Counter(double(allocations) / double(iterations ? iterations : 1));
    state.counters["trains"] = playField.trainCount;
    ClearPlayField();
    ResetPaths();
}
BENCHMARK(BM_UpdatePlayFieldTwoLongTrains)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
