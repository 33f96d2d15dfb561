// Every level scene of the level table, with its models and textures.
#include "content/levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "content/content.h"
#include "content/level_looks.h"
#include "content/level_table.h"
#include "lib/noise.h"

void FillScene(SceneBuild& s, const FillPlan& plan)
{
    const ChapterLook& look = *s.look;
    if (look.stones.empty()) return;
    const ScatterKind& pile = look.stones.back();
    // The great masses first: along the back, then out at the sides.
    for (size_t i = 0; i < 5 && !look.masses.empty(); ++i) {
        const ScatterKind& m = look.masses[i % look.masses.size()];
        if (i < 3)
            Scatter(s, m, 1, -760 + 507 * float(i), 470, -253 + 507 * float(i), 760);
        else
            Scatter(s, m, 1, i == 3 ? -760 : 430, 150, i == 3 ? -430 : 760, 470);
    }
    // Clusters: a pile of stones, weeds round it, tufts at its foot.
    int made = 0;
    for (int attempt = 0; attempt < plan.clusters * 30 && made < plan.clusters; ++attempt) {
        uint32_t h = HashU32(s.seed * 31u + uint32_t(attempt) * 977u);
        bool back = (attempt & 1) == 0;
        float x = (float(h & 0xFFFF) / 65535.0f * 2 - 1) * (back ? 700.0f : 620.0f);
        float z = back ? 390 + 330 * float(h >> 16) / 65535.0f : -150 + 700 * float(h >> 16) / 65535.0f;
        if (!FloorIsFree(s, x, z, pile.radius * 1.2f, pile.height * 1.2f)) continue;
        if (s.sceneryTriangles + 900 > s.fillerBudget) break;
        PutObject(s, "Pile" + std::to_string(s.objects.size()), pile.model, pile.texture,
                  At(x, 0, z, float(h % 628) / 100, 0.9f + 0.3f * float((h >> 8) & 255) / 255), true);
        TakeFloor(s, x, z, pile.radius, pile.height);
        for (const ScatterKind& p : look.plants) ScatterAround(s, p, 2, x, z, pile.radius * 0.8f, pile.radius * 1.7f);
        for (const ScatterKind& p : look.small) ScatterAround(s, p, 1, x, z, pile.radius, pile.radius * 2.0f);
        ++made;
    }
    for (size_t i = 0; i + 1 < look.stones.size(); ++i) {
        int n = plan.stones / int(look.stones.size() - 1);
        int back = Scatter(s, look.stones[i], n / 2, -700, 380, 700, 720);
        Scatter(s, look.stones[i], n - back, -560, -120, 560, 720);
    }
    for (const ScatterKind& p : look.plants) Scatter(s, p, plan.plants / int(look.plants.size()), -700, -100, 700, 700);
    for (const ScatterKind& p : look.small) Scatter(s, p, plan.small / int(look.small.size()), -460, -120, 460, 560);
    // Low things in the open floor before the paths, where nothing tall may stand and
    // nothing big should fill the picture's bottom.
    for (const ScatterKind& p : look.small)
        if (p.height <= 36 && p.radius <= 20) Scatter(s, p, plan.small / int(look.small.size()), -330, -250, 330, -100);
    if (look.stones.size() > 3) Scatter(s, look.stones[3], plan.stones / 2, -330, -250, 330, -110);
}

void NestedSerpentines(int lanes, float z0, float s, float x0, float x1, float wave, std::vector<P2>* first,
                       std::vector<P2>* second)
{
    constexpr float kPi = 3.14159265358979f;
    // Lane indices (in steps of s below z0) of each path: the outer turn spans three steps,
    // the inner one a single step, and the two swap at every end.
    int row[2] = {0, 1};
    std::vector<P2>* out[2] = {first, second};
    for (int p = 0; p < 2; ++p) out[p]->push_back({x0 - 30, z0 - s * float(row[p])});
    for (int lane = 0; lane < lanes; ++lane) {
        bool right = lane % 2 == 0;
        for (int p = 0; p < 2; ++p) {
            float z = z0 - s * float(row[p]);
            for (int k = 1; k <= 8; ++k) {
                float t = float(k) / 8;
                float x = right ? x0 + (x1 - x0) * t : x1 - (x1 - x0) * t;
                out[p]->push_back({x, z + wave * std::sin((x - x0) / (x1 - x0) * 2 * kPi)});
            }
        }
        if (lane + 1 == lanes) break;
        // The path on the upper row of the pair turns outside, the lower one inside.
        int upper = row[0] < row[1] ? 0 : 1, lower = 1 - upper;
        float xe = right ? x1 : x0;
        float rOut = 1.5f * s, rIn = 0.5f * s;
        float zu = z0 - s * float(row[upper]), zl = z0 - s * float(row[lower]);
        AddArc(*out[upper], {xe, zu - rOut}, rOut, rOut, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 8);
        AddArc(*out[lower], {xe, zl - rIn}, rIn, rIn, 0.5f * kPi, right ? -0.5f * kPi : 1.5f * kPi, 5);
        row[upper] += 3;
        row[lower] += 1;
    }
}

LevelDesign FindLevelDesign(int number)
{
    if (number > 80) return DesignMenuScene;
    switch ((number - 1) / 10 + 1) {
    case 1: return FindChapter1Design(number);
    case 2: return FindChapter2Design(number);
    case 3: return FindChapter3Design(number);
    case 4: return FindChapter4Design(number);
    case 5: return FindChapter5Design(number);
    case 6: return FindChapter6Design(number);
    default: return nullptr;
    }
}

namespace {

bool GenerateLevel(const std::string& root, const LevelPlan& plan)
{
    LevelDesign design = FindLevelDesign(plan.number);
    if (!design) return true;
    const int assetNumber = plan.number > 80 ? plan.number - 80 : plan.number;
    const ChapterLook* look = BuildChapterLook(root, (assetNumber - 1) / 10 + 1);
    SceneBuild scene = BeginScene(root, plan.number, look);
    scene.minPathLength = 26.0f * float(plan.ballsInTrain) + 150;
    if (scene.ok) design(scene);
    if (!FinishScene(scene, plan.sceneFile)) {
        std::fprintf(stderr, "levels: level %d failed\n", plan.number);
        return false;
    }
    return true;
}

}  // namespace

bool GenerateLevels(const std::string& root)
{
    LevelPlan plans[MaxLevelPlans];
    const int count = MakeLevelPlans(plans, MaxLevelPlans);
    // The chapter folders hold the level scenes' models alone: start them afresh, so that
    // nothing left from an earlier build (a path file, a model since renamed) is found
    // before what the scenes name.
    for (int c = 1; c <= 6; ++c) {
        std::error_code error;
        std::filesystem::remove_all(root + "/Models/E" + std::to_string(c), error);
        if (error) return false;
    }
    // The chapters are made side by side; the menu scene, which shows models of the first
    // level, after them. Every level's files depend on its own plan alone.
    std::vector<std::vector<const LevelPlan*>> chapters(6);
    std::vector<const LevelPlan*> later;
    for (int i = 0; i < count; ++i) {
        const int chapter = (plans[i].number - 1) / 10;
        if (plans[i].number > 80 || chapter >= 6)
            later.push_back(&plans[i]);
        else
            chapters[size_t(chapter)].push_back(&plans[i]);
    }
    std::atomic<bool> ok{true};
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (size_t c = next++; c < chapters.size(); c = next++)
                for (const LevelPlan* plan : chapters[c])
                    if (!GenerateLevel(root, *plan)) ok = false;
        });
    for (std::thread& t : threads) t.join();
    for (const LevelPlan* plan : later)
        if (!GenerateLevel(root, *plan)) ok = false;
    return ok;
}
