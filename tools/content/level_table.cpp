// "Data\levels.xml": the scene and the tuning of every level. Difficulty rises along the
// chapters like a saw tooth: each chapter starts a little easier than the last one ended
// and climbs above it, so a new chapter is a breather before it gets hard.
#include "content/level_table.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/content.h"

namespace {

// The level numbers of each chapter that the map's waypoints lead to.
struct Chapter {
    int first, count;
};
const Chapter Chapters[] = {{1, 5}, {11, 7}, {21, 8}, {31, 8}, {41, 8}, {51, 4}};
const int ChapterCount = 6;
const int MenuLevel = 81;

// Free-swimming fish stay high and behind the play field: seen from the camera (at
// y 282, z -520, looking down the field) a fish there can only hide floor far beyond the
// paths, never a train.
const int BackSchool[6] = {-420, 80, 380, 420, 200, 620};
const int BackLoners[6] = {-460, 120, 340, 460, 260, 560};

FishPlan Bubble(const char* model, const char* texture, int scale1, int scale2)
{
    return FishPlan{model, texture, 0, scale1, scale2, 1, {0, 0, 0, 0, 0, 0}};
}

FishPlan Free(const char* model, const char* texture, int count, int scale1, int scale2,
              const int* bounds)
{
    FishPlan fish{model, texture, count, scale1, scale2, 0, {}};
    std::copy(bounds, bounds + 6, fish.bounds);
    return fish;
}

// Each chapter has its own sea life: one kind the bubbles catch, a school of small fish
// and a few larger ones. The models and textures are the ones the map's fish use.
int ChapterFish(int chapter, FishPlan* out)
{
    switch (chapter) {
    case 1:
        out[0] = Bubble("FishButterflyOrange", "FishButterflyOrange.dds", 20, 27);
        out[1] = Free("FishSmall", "FishSmall1.dds", 12, 36, 46, BackSchool);
        out[2] = Free("FishButterflyOrange", "FishButterflyBlue.dds", 3, 22, 27, BackLoners);
        return 3;
    case 2:
        out[0] = Bubble("FishOrangeGreen", "FishOrangeGreen.dds", 20, 27);
        out[1] = Free("FishSmall", "FishSmall2.dds", 14, 36, 46, BackSchool);
        out[2] = Free("Krivetka", "Krivetka.dds", 3, 27, 36, BackLoners);
        return 3;
    case 3:
        out[0] = Bubble("FishWhiteBlue", "FishWhiteBlue.dds", 16, 21);
        out[1] = Free("FishSmall", "FishSmall3.dds", 16, 36, 46, BackSchool);
        out[2] = Free("FishOrangeGreen", "FishOrangeGreen.dds", 3, 22, 27, BackLoners);
        return 3;
    case 4:
        out[0] = Bubble("Krivetka", "Krivetka.dds", 27, 36);
        out[1] = Free("FishSmall", "FishSmall4.dds", 16, 36, 46, BackSchool);
        out[2] = Free("FishWhiteBlue", "FishWhitePink.dds", 3, 16, 21, BackLoners);
        return 3;
    case 5:
        out[0] = Bubble("FishButterflyOrange", "FishButterflyBlue.dds", 20, 27);
        out[1] = Free("FishSmall", "FishSmall5.dds", 18, 36, 46, BackSchool);
        out[2] = Free("FishButterflyOrange", "FishButterflyOrange.dds", 4, 22, 27, BackLoners);
        return 3;
    case 6:
        out[0] = Bubble("FishWhiteBlue", "FishWhitePink.dds", 16, 21);
        out[1] = Free("FishSmall", "FishSmall1.dds", 18, 36, 46, BackSchool);
        out[2] = Free("Krivetka", "Krivetka.dds", 4, 27, 36, BackLoners);
        return 3;
    default: // the menu scene: plenty of life and nothing to catch
        out[0] = Free("FishSmall", "FishSmall3.dds", 20, 36, 46, BackSchool);
        out[1] = Free("FishButterflyOrange", "FishButterflyOrange.dds", 4, 22, 27, BackLoners);
        out[2] = Free("Krivetka", "Krivetka.dds", 3, 27, 36, BackLoners);
        return 3;
    }
}

// What a level's own scene changes in its chapter's sea life: the free fish that suit it
// (the bubble fish stay the chapter's).
void SceneFish(int number, LevelPlan* plan)
{
    auto replace = [&](int group, const FishPlan& fish) {
        if (group < plan->fishCount) plan->fish[group] = fish;
    };
    auto add = [&](const FishPlan& fish) {
        if (plan->fishCount < MaxPlannedFish) plan->fish[plan->fishCount++] = fish;
    };
    switch (number) {
    case 2:  // Lucky Fish: butterfly fish gather round the bronze fish.
        replace(2, Free("FishButterflyOrange", "FishButterflyOrange.dds", 6, 22, 27, BackLoners));
        add(Free("FishButterflyOrange", "FishButterflyBlue.dds", 3, 22, 27, BackLoners));
        break;
    case 4:  // Shipwreck: a big school lives in the wreck.
        replace(1, Free("FishSmall", "FishSmall2.dds", 20, 36, 46, BackSchool));
        break;
    case 5:  // Giant Crab: shrimps pick round the crab.
        replace(2, Free("Krivetka", "Krivetka.dds", 4, 27, 36, BackLoners));
        break;
    case 11:  // Corals: the reef's colours.
        replace(2, Free("FishButterflyOrange", "FishButterflyBlue.dds", 4, 22, 27, BackLoners));
        add(Free("FishOrangeGreen", "FishOrangeGreen.dds", 3, 22, 27, BackLoners));
        break;
    case 12:  // Strange Jellyfish: the fish keep away from the jellies.
        replace(1, Free("FishSmall", "FishSmall2.dds", 8, 36, 46, BackSchool));
        replace(2, Free("Krivetka", "Krivetka.dds", 1, 27, 36, BackLoners));
        break;
    case 14:  // Underwater Port: schools under the piers.
        replace(1, Free("FishSmall", "FishSmall4.dds", 22, 36, 46, BackSchool));
        break;
    case 15:  // Treasures.
        replace(2, Free("FishOrangeGreen", "FishOrangeGreen.dds", 4, 22, 27, BackLoners));
        break;
    case 22:
    case 23:  // Snails: slow white fish of the old city.
        replace(2, Free("FishWhiteBlue", "FishWhiteBlue.dds", 3, 16, 21, BackLoners));
        break;
    case 33:  // Prisoner: a few fish looking in at the cage.
        replace(2, Free("FishOrangeGreen", "FishOrangeGreen.dds", 2, 22, 27, BackLoners));
        break;
    case 43:  // Fearful Creatures: hardly a fish dares.
        replace(1, Free("FishSmall", "FishSmall5.dds", 6, 36, 46, BackSchool));
        replace(2, Free("Krivetka", "Krivetka.dds", 1, 27, 36, BackLoners));
        break;
    case 44:  // Fire!: the warm water keeps them off.
        replace(1, Free("FishSmall", "FishSmall5.dds", 8, 36, 46, BackSchool));
        break;
    case 45:  // Hidden Place: a shoal hiding in the cave.
        replace(1, Free("FishSmall", "FishSmall3.dds", 22, 36, 46, BackSchool));
        break;
    case 52:  // The King: his white court.
        replace(2, Free("FishWhiteBlue", "FishWhiteBlue.dds", 4, 16, 21, BackLoners));
        break;
    case 54:  // Command Centre: the monster's deep, nearly empty.
        replace(1, Free("FishSmall", "FishSmall1.dds", 6, 36, 46, BackSchool));
        replace(2, Free("Krivetka", "Krivetka.dds", 1, 27, 36, BackLoners));
        break;
    case 81:  // The menu's clearing: plenty of life and nothing to catch.
        add(Free("FishWhiteBlue", "FishWhiteBlue.dds", 2, 16, 21, BackLoners));
        break;
    default:
        break;
    }
}

int RoundTo(double value, int step) { return int(std::lround(value / step)) * step; }

// d runs from 0 (the first level) to 1 (the last).
void TuneLevel(double d, LevelPlan* plan)
{
    plan->numColors = d < 0.12 ? 3 : d < 0.45 ? 4 : d < 0.9 ? 5 : 6;
    plan->ballsInTrain = int(std::lround(30 + 55 * d));
    // The goal grows more slowly than the effort that more colours and faster trains
    // demand, so the par time (the same number, in seconds) gets tighter.
    plan->needs = RoundTo(70 + 90 * d, 5);
    plan->power = int(std::lround(26 + 26 * d));
    plan->acc = int(std::lround(10 + 20 * d));
    plan->trainSpawnPercent = 60;
    plan->bonusSpawnMs = RoundTo(20000 - 8000 * d, 500);
    // Shots fly a little faster as the trains do, so that aiming stays fair.
    plan->throwSpeed = RoundTo(800 + 250 * d, 10);
}

bool WriteLevelTable(const LevelPlan* plans, int count, const std::string& path)
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* levels = new TiXmlElement("LEVELS");
    doc.LinkEndChild(levels);
    for (int i = 0; i < count; ++i) {
        const LevelPlan& p = plans[i];
        TiXmlElement* level = new TiXmlElement("LEVEL");
        level->SetAttribute("Filename", p.sceneFile);
        level->SetAttribute("NumColors", p.numColors);
        level->SetAttribute("NumBallsInTrain", p.ballsInTrain);
        level->SetAttribute("NumNeeds", p.needs);
        level->SetAttribute("Power", p.power);
        level->SetAttribute("Acc", p.acc);
        level->SetAttribute("TrainSpawnPercent", p.trainSpawnPercent);
        level->SetAttribute("BonusSpawnMs", p.bonusSpawnMs);
        level->SetAttribute("ThrowSpeed", p.throwSpeed);
        level->SetAttribute("Env", p.env);
        char number[16];
        std::snprintf(number, sizeof number, "%d", p.number);
        level->LinkEndChild(new TiXmlText(number));
        for (int f = 0; f < p.fishCount; ++f) {
            const FishPlan& fish = p.fish[f];
            TiXmlElement* group = new TiXmlElement("FISH");
            group->SetAttribute("InBubble", fish.inBubble);
            group->SetAttribute("Model", fish.model);
            group->SetAttribute("Texture", fish.texture);
            group->SetAttribute("Num", fish.count);
            group->SetAttribute("Scale1", fish.scale1);
            group->SetAttribute("Scale2", fish.scale2);
            if (!fish.inBubble) {
                char bounds[96];
                std::snprintf(bounds, sizeof bounds, "%d %d %d %d %d %d", fish.bounds[0],
                              fish.bounds[1], fish.bounds[2], fish.bounds[3], fish.bounds[4],
                              fish.bounds[5]);
                group->SetAttribute("Bounds", bounds);
            }
            level->LinkEndChild(group);
        }
        levels->LinkEndChild(level);
    }
    return doc.SaveFile(path.c_str());
}

} // namespace

int MakeLevelPlans(LevelPlan* plans, int capacity)
{
    int count = 0;
    for (int c = 0; c < ChapterCount; ++c) {
        for (int k = 0; k < Chapters[c].count && count < capacity; ++k) {
            LevelPlan& plan = plans[count++];
            plan = LevelPlan{};
            plan.number = Chapters[c].first + k;
            std::snprintf(plan.sceneFile, sizeof plan.sceneFile, "Level%02d.a", plan.number);
            const double base = c / double(ChapterCount - 1);
            const double within = k / double(Chapters[c].count - 1);
            TuneLevel(std::min(1.0, 0.78 * base + 0.22 * within), &plan);
            plan.env = c + 1;
            plan.fishCount = ChapterFish(c + 1, plan.fish);
            SceneFish(plan.number, &plan);
        }
    }
    if (count < capacity) {
        // The scene behind the main menu: nobody plays it, gentle numbers keep any train
        // that rolls there calm.
        LevelPlan& menu = plans[count++];
        menu = LevelPlan{};
        menu.number = MenuLevel;
        std::snprintf(menu.sceneFile, sizeof menu.sceneFile, "Menu.a");
        TuneLevel(0.2, &menu);
        menu.env = (MenuLevel - 1) / 10 + 1;
        menu.fishCount = ChapterFish(0, menu.fish);
        SceneFish(menu.number, &menu);
    }
    return count;
}

bool GenerateLevelTable(const std::string& root)
{
    LevelPlan plans[MaxLevelPlans];
    const int count = MakeLevelPlans(plans, MaxLevelPlans);
    std::error_code error;
    std::filesystem::create_directories(root + "/Data", error);
    if (error) return false;
    return WriteLevelTable(plans, count, root + "/Data/levels.xml");
}
