// The designs of the level scenes, one function per level, grouped by chapter. Each lays
// its paths, calls LayGround and places its scenery; GenerateLevels runs them for every
// level of the level table.
#pragma once

#include "content/level_scene.h"

using LevelDesign = void (*)(SceneBuild& scene);

// Filler around a level's own pieces: clusters of stones with weeds growing round them
// along the back and the sides, and small things (tufts, shells, starfish) in the open.
struct FillPlan {
    int clusters = 6;
    int stones = 8;
    int plants = 4;
    int small = 12;
};
void FillScene(SceneBuild& scene, const FillPlan& plan);

// Two paths as serpentines side by side, `lanes` runs each, `spacing` apart from z0 down,
// between x0 and x1, every run waving by `wave` (all in step, so the gap stays). Their
// turns nest: at each end one path turns round the outside of the other.
void NestedSerpentines(int lanes, float z0, float spacing, float x0, float x1, float wave, std::vector<P2>* first,
                       std::vector<P2>* second);

// The design of a level number, or null when there is none.
LevelDesign FindLevelDesign(int number);

// Designs by chapter (levels_e1.cpp ... levels_e6.cpp) and the menu scene.
LevelDesign FindChapter1Design(int number);
LevelDesign FindChapter2Design(int number);
LevelDesign FindChapter3Design(int number);
LevelDesign FindChapter4Design(int number);
LevelDesign FindChapter5Design(int number);
LevelDesign FindChapter6Design(int number);
void DesignMenuScene(SceneBuild& scene);
