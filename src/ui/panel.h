// The in-game panel fixed to the camera (level and rank bars, score, time, rank and four
// small buttons) and the statistics count-up after a won level.
#pragma once

#include "platform/math3d.h"

struct Model;
struct GfxTexture;

enum PanelButton { PanelMenu = 0, PanelClose = 1, PanelMinimise = 2, PanelWindow = 3 };

struct Panel {
    Model* board = nullptr;       // "UI"; without it nothing of the panel is drawn
    Model* levelBar = nullptr;    // "UIProgress": frame n shows n percent
    Model* rankBar = nullptr;     // "UIProgressExp"
    Model* menuButton = nullptr;  // "UIMenuBut"
    Model* closeButton = nullptr; // "UICloseBut"
    Model* windowButton = nullptr;   // "UIWinBut": full screen or windowed
    Model* minimiseButton = nullptr; // "UIMinBut"
    GfxTexture* boardTexture = nullptr;
    Vec3 position{0, 85.5f, 220};  // camera space
    bool hover[4] = {};           // by PanelButton
    float lift = 30;              // added to the panel's y: 30 out of sight, 0 in place
};
extern Panel panel;  // for the whole run; ResetPanel gives the start of the run back

// The three bonuses of a won level, set by the level's end and counted into the score by
// the statistics form.
extern int statisticsTimeBonus;
extern int statisticsFishBonus;
extern int statisticsSkillBonus;

// Set by start-up: the minimise button takes the application out of its frame loop, as
// losing the window's focus would.
extern void (*DeactivateApplicationHook)();

// Back to the start of the run: no models, no hover, the panel lifted away, no bonuses.
void ResetPanel();
// The rank texts, then the panel's models; false without the board.
bool InitPanel();
// The panel's place in the world: fixed to the camera of the device's view.
Mat4 PanelTransform();
void DrawPanel();
void UpdatePanelHover(const Mat4& picker);
bool ClickPanel();
// The statistics count-up, every frame of the menus' counting phase: the bonuses move into
// the score, then the map opens and the profile is saved.
void CountStatistics(float dt);
