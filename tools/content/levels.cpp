// Every level scene of the level table, with its models and textures.
#include "content/levels.h"

#include <cstdio>

#include "content/content.h"
#include "content/level_looks.h"
#include "content/level_table.h"
#include "lib/noise.h"

void FillScene(SceneBuild& s, const FillPlan& plan)
{
    const ChapterLook& look = *s.look;
    if (look.stones.empty()) return;
    const ScatterSpec& pile = look.stones.back();
    // The great masses first: along the back, then out at the sides.
    for (const ScatterSpec& m : look.masses) {
        Scatter(s, m, 3, -760, 470, 760, 760);
        Scatter(s, m, 1, -760, 150, -430, 470);
        Scatter(s, m, 1, 430, 150, 760, 470);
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
        for (const ScatterSpec& p : look.plants) ScatterAround(s, p, 2, x, z, pile.radius * 0.8f, pile.radius * 1.7f);
        for (const ScatterSpec& p : look.small) ScatterAround(s, p, 1, x, z, pile.radius, pile.radius * 2.0f);
        ++made;
    }
    for (size_t i = 0; i + 1 < look.stones.size(); ++i) {
        int n = plan.stones / int(look.stones.size() - 1);
        int back = Scatter(s, look.stones[i], n / 2, -700, 380, 700, 720);
        Scatter(s, look.stones[i], n - back, -560, -120, 560, 720);
    }
    for (const ScatterSpec& p : look.plants) Scatter(s, p, plan.plants / int(look.plants.size()), -700, -100, 700, 700);
    for (const ScatterSpec& p : look.small) Scatter(s, p, plan.small / int(look.small.size()), -460, -120, 460, 560);
    // Low things in the open floor before the paths, where nothing tall may stand.
    for (const ScatterSpec& p : look.small) Scatter(s, p, plan.small / int(look.small.size()), -330, -250, 330, -100);
    if (look.stones.size() > 3) Scatter(s, look.stones[3], plan.stones / 2, -330, -250, 330, -110);
}

LevelDesign FindLevelDesign(int number)
{
    if (number > 80) return DesignMenuScene;
    switch ((number - 1) / 10 + 1) {
    case 1: return FindChapter1Design(number);
    case 2: return FindChapter2Design(number);
    case 3: return FindChapter3Design(number);
    default: return nullptr;
    }
}

bool GenerateLevels(const std::string& root)
{
    LevelPlan plans[MaxLevelPlans];
    const int count = MakeLevelPlans(plans, MaxLevelPlans);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const LevelPlan& plan = plans[i];
        LevelDesign design = FindLevelDesign(plan.number);
        if (!design) continue;
        const int assetNumber = plan.number > 80 ? plan.number - 80 : plan.number;
        const ChapterLook* look = BuildChapterLook(root, (assetNumber - 1) / 10 + 1);
        SceneBuild scene = BeginScene(root, plan.number, look);
        if (scene.ok) design(scene);
        if (!FinishScene(scene, plan.sceneFile)) {
            std::fprintf(stderr, "levels: level %d failed\n", plan.number);
            ok = false;
        }
    }
    return ok;
}
