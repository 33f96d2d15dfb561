#include "ui/panel.h"

Panel panel;                   // for the whole run
int statisticsTimeBonus = 0;   // level lifetime: set when a level is won
int statisticsFishBonus = 0;
int statisticsSkillBonus = 0;

// Stand-ins until the panel lands.
bool InitPanel() { return false; }
void DrawPanel() {}
void UpdatePanelHover(const Mat4&) {}
bool ClickPanel() { return false; }
void CountStatistics(float) {}
