// The in-game panel fixed to the camera (level and rank bars, score, time, rank and four
// small buttons) and the statistics count-up after a won level.
#pragma once

#include "platform/math3d.h"

// Only the fields other modules read so far; the panel fills in the rest.
struct Panel {
    float lift = 30;  // added to the panel's y: 30 out of sight, 0 in place
};
extern Panel panel;  // for the whole run

// The three bonuses of a won level, set by the level's end and counted into the score by
// the statistics form.
extern int statisticsTimeBonus;
extern int statisticsFishBonus;
extern int statisticsSkillBonus;

bool InitPanel();
void DrawPanel();
void UpdatePanelHover(const Mat4& picker);
bool ClickPanel();
// The statistics count-up, every frame of the menus' counting phase.
void CountStatistics(float dt);
