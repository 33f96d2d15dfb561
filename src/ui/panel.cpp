/*
 * Draws the board, bars, buttons and texts of the panel from places given in camera space, which
 * the inverse of the device's view matrix carries into the world, so they hold still on screen
 * while the camera moves. Drawing and hit testing share one board transform, so a button is
 * touched exactly where it is drawn. UpdatePanelHover leaves its result in the hover flags;
 * DrawPanel lights by them and ClickPanel acts on them, so the hover has to be brought up to date
 * before a click is handled. CountStatistics is separate: frame by frame it empties the three
 * bonuses into Score, then opens the map and saves.
 */
#include "ui/panel.h"

#include <cstdio>

#include "game/ranks.h"
#include "platform/gfx.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/hud_texts.h"
#include "ui/map_screen.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/model_file.h"

Panel panel;                   // for the whole run
int statisticsTimeBonus = 0;   // level lifetime: set when a level is won
int statisticsFishBonus = 0;
int statisticsSkillBonus = 0;
void (*DeactivateApplicationHook)() = nullptr;  // set by start-up

namespace {

constexpr float Pi = 3.14159265f;
constexpr int PanelLight = 2;
constexpr GfxColor PanelLightColour{0.9f, 0.99f, 0.99f, 0};
constexpr GfxColor HoverLightColour{0.99f, 0.09f, 0.09f, 0};
// After the level's goal is met the level bar blinks for 3 s in 300 ms periods; after a
// promotion the rank texts blink for 10 s in 700 ms periods.
constexpr uint32_t LevelBlinkMs = 3000, LevelBlinkPeriodMs = 300;
constexpr uint32_t PromotionBlinkMs = 10000, PromotionBlinkPeriodMs = 700;
constexpr float CountRate = 26000;  // points per second of the statistics count-up

Model* LoadCommonModel(const char* name)
{
    char path[96];
    std::snprintf(path, sizeof path, "Models\\Common\\%s", name);
    return LoadModel(path);
}

// The matrix from camera space to world space. It inverts the view the device holds now, so the
// camera's view must reach the device before the panel is placed; without a device it is the
// identity.
Mat4 ToWorld()
{
    Mat4 toWorld = MatIdentity();
    if (Assets.device) MatInverse(GfxGetTransform(Assets.device, GFX_VIEW), &toWorld, nullptr);
    return toWorld;
}

// Whether a blink that began at `since` shows now; clears since once it is over.
bool BlinkShows(uint32_t* since, uint32_t now, uint32_t length, uint32_t period)
{
    // Zero means that no blink is running, and the thing is shown steadily.
    if (*since == 0) return true;
    // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped
    // round since the start.
    const uint32_t elapsed = now - *since;
    if (elapsed >= length) {
        *since = 0;
        return true;
    }
    // Even periods show and odd ones hide. With a 300 ms period, 0 to 299 ms is shown, 300 to 599
    // ms hidden, 600 to 899 ms shown again.
    return (elapsed / period) % 2 == 0;
}

// A light from behind the eye, so the board faces it wherever the camera looks.
GfxLight PanelLightFor(const Mat4& toWorld, GfxColor diffuse)
{
    GfxLight light = {};
    light.diffuse = diffuse;
    light.direction = Vec3Normalize(Vec3TransformNormal(Vec3Normalize({0.2f, -0.5f, 1}), toWorld));
    light.range = 1000;
    return light;
}

// A text upright in front of the camera at (x, y, z) of camera space.
void DrawPanelText(GfxDevice* device, TextObject* text, float x, float y, float z, const Mat4& toWorld)
{
    // The whole placement is in the world matrix, so the text itself is drawn at the origin.
    GfxSetTransform(device, GFX_WORLD, MatMultiply(MatTranslation(x, y, z), toWorld));
    DrawText(text, 0, 0, 0, false, true);
}

bool Touches(const Mat4& picker, const Model* button, const Mat4& world)
{
    // A button whose model failed to load is null and can never be touched.
    return button && PickerTouches(picker, button, world);
}

// The count-up takes at most what is left, so the score gains the bonuses exactly.
int CountDown(int* bonus, int step, const char* label)
{
    // With a step of 407 and 186 points left it takes 186, writes "0000" into the label and
    // returns 186 for the score.
    const int taken = step < *bonus ? step : *bonus;
    *bonus -= taken;
    char text[16];
    std::snprintf(text, sizeof text, "%04d", *bonus);
    SetLabelText("Statistics", label, text, false);
    return taken;
}

}  // namespace

void ResetPanel()
{
    // The model and texture pointers are dropped without being released, because the asset store
    // owns what they point to.
    panel = Panel{};
    statisticsTimeBonus = statisticsFishBonus = statisticsSkillBonus = 0;
    DeactivateApplicationHook = nullptr;
}

bool InitPanel()
{
    InitRankTexts();
    panel.board = LoadCommonModel("UI");
    panel.levelBar = LoadCommonModel("UIProgress");
    panel.rankBar = LoadCommonModel("UIProgressExp");
    panel.menuButton = LoadCommonModel("UIMenuBut");
    panel.closeButton = LoadCommonModel("UICloseBut");
    panel.windowButton = LoadCommonModel("UIWinBut");
    panel.minimiseButton = LoadCommonModel("UIMinBut");
    // The texture's name comes from the board model, so the board has to be loaded first.
    panel.boardTexture = panel.board ? LoadTexture(panel.board->textureName) : nullptr;
    panel.position = {0, 85.5f, 220};
    return panel.board != nullptr;
}

Mat4 PanelTransform()
{
    const Vec3& p = panel.position;
    // The order matters: the board is tilted by 18 degrees about its own origin, then moved to its
    // place before the camera, then taken into the world. Moved first, it would swing round the
    // camera instead of tilting in place. The lift is added here, so hit testing follows the board
    // while it slides.
    return MatMultiply(MatMultiply(MatRotationX(-Pi / 10), MatTranslation(p.x, p.y + panel.lift, p.z)), ToWorld());
}

void DrawPanel()
{
    GfxDevice* device = Assets.device;
    if (!device || !panel.board || !panel.levelBar) return;
    const Mat4 toWorld = ToWorld();
    const Mat4 world = PanelTransform();
    const uint32_t now = PlatformTicks();

    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetLight(device, PanelLight, PanelLightFor(toWorld, PanelLightColour));
    // Lights 0 and 1 go off so that the panel's own light alone colours it; they are switched on
    // again at the end for whatever is drawn next.
    GfxEnableLight(device, 0, false);
    GfxEnableLight(device, 1, false);
    GfxEnableLight(device, PanelLight, true);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxSetTexture(device, 0, panel.boardTexture);

    if (BlinkShows(&progressState.levelDoneTime, now, LevelBlinkMs, LevelBlinkPeriodMs))
        DrawModel(device, world, panel.levelBar, int(progressState.levelPercent), false);
    if (panel.rankBar) DrawModel(device, world, panel.rankBar, int(progressState.rankPercent), false);
    DrawModel(device, world, panel.board, 0, false);
    // Both arrays must keep the same order. It differs from that of PanelButton, which is why the
    // flags are picked by name and not by the loop index.
    Model* const buttons[4] = {panel.menuButton, panel.closeButton, panel.windowButton, panel.minimiseButton};
    const bool hovered[4] = {panel.hover[PanelMenu], panel.hover[PanelClose], panel.hover[PanelWindow],
                             panel.hover[PanelMinimise]};
    for (int i = 0; i < 4; ++i) {
        if (!buttons[i]) continue;
        // All the panel's models share one light, so it turns red for the hovered button only and
        // is put back before the next one is drawn.
        if (hovered[i]) GfxSetLight(device, PanelLight, PanelLightFor(toWorld, HoverLightColour));
        DrawModel(device, world, buttons[i], 0, false);
        if (hovered[i]) GfxSetLight(device, PanelLight, PanelLightFor(toWorld, PanelLightColour));
    }

    // The texts lie 5 units nearer the camera than the board, at depth 215 against 220, so that
    // the board does not cover them. They include the lift and so slide with it.
    const float x = panel.position.x, y = panel.position.y + panel.lift, z = panel.position.z - 5;
    DrawPanelText(device, &levelPercentText, x - 70, y - 5.5f, z, toWorld);
    DrawPanelText(device, &scoreText, x + 45, y - 6, z, toWorld);
    DrawPanelText(device, &levelTimeText, x - 112, y - 7, z, toWorld);
    // BlinkShows clears promotionTime once the 10 s are over, and the test inside reads it after
    // that. From then on the rank stays up alone, without heading and bonus.
    if (BlinkShows(&progressState.promotionTime, now, PromotionBlinkMs, PromotionBlinkPeriodMs)) {
        DrawPanelText(device, &progressState.rankText, x + 39, y - 12.3f, z, toWorld);
        // The new rank's bonus stays up while the promotion blinks.
        if (progressState.promotionTime != 0) {
            DrawPanelText(device, &progressState.headingText, progressState.headingText.x + x - 2, y - 6, z, toWorld);
            DrawPanelText(device, &progressState.bonusText, progressState.bonusText.x + x - 2, y - 12.5f, z, toWorld);
        }
    }

    GfxEnableLight(device, PanelLight, false);
    GfxEnableLight(device, 0, true);
    GfxEnableLight(device, 1, true);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
}

void UpdatePanelHover(const Mat4& picker)
{
    // Clearing all the flags first means that at most one is set afterwards, and none when the
    // picker touches no button.
    for (bool& h : panel.hover) h = false;
    const Mat4 world = PanelTransform();
    // In this order; the first button the picker touches is the one under it.
    const struct {
        Model* model;
        PanelButton flag;
    } tests[] = {{panel.menuButton, PanelMenu},
                 {panel.closeButton, PanelClose},
                 {panel.minimiseButton, PanelMinimise},
                 {panel.windowButton, PanelWindow}};
    for (const auto& t : tests)
        if (Touches(picker, t.model, world)) {
            panel.hover[t.flag] = true;
            return;
        }
}

// Takes no position of its own: it acts on the flags of the last UpdatePanelHover. False means
// that no button was under the picker and nothing was done.
bool ClickPanel()
{
    if (panel.hover[PanelMenu]) {
        gameState = ToMenu;
        SelectForm("IngameMenu");
    } else if (panel.hover[PanelClose]) {
        PostQuit(0);
    } else if (panel.hover[PanelMinimise]) {
        Paused = true;
        if (DeactivateApplicationHook) DeactivateApplicationHook();
        if (input.window) MinimizePlatformWindow(input.window);
    } else if (panel.hover[PanelWindow]) {
        // Only the setting is flipped here; the request flag leaves the actual change of the
        // display to the frame.
        displayModeChangeRequested = true;
        Paused = true;
        VideoSettings.Fullscreen = !VideoSettings.Fullscreen;
    } else {
        return false;
    }
    return true;
}

void CountStatistics(float dt)
{
    // The 1 keeps the count moving however short the frame is. At 1/64 s the step is 1 + 406 =
    // 407, so a bonus of 1000 goes in three frames: 407, 407 and 186.
    int step = 1 + int(CountRate * dt);
    // One bonus is counted per frame, and what a step has to spare is not carried over to the next
    // bonus. The last branch therefore runs on a frame of its own, after all three have reached
    // zero.
    if (statisticsTimeBonus >= 1) {
        step = CountDown(&statisticsTimeBonus, step, "TimeBonus");
    } else if (statisticsFishBonus >= 1) {
        step = CountDown(&statisticsFishBonus, step, "FishesBonus");
    } else if (statisticsSkillBonus >= 1) {
        step = CountDown(&statisticsSkillBonus, step, "SkillBonus");
    } else {
        gui.stateAfterHide = MapScreen;
        HideMenuWindow();
        EnterMap(true);
        gameState = MapScreen;
        // The bonuses are in the score now: keep them even if the player quits on the map.
        SaveProfile(FindProfile(CurrentProfileName));
        SaveSettingsFile();
        // The step still holds this frame's share; left as it is, it would add points to the score
        // that no bonus gave.
        step = 0;
    }
    Score += step;
    char text[16];
    std::snprintf(text, sizeof text, "%d", Score);
    SetLabelText("Statistics", "TotalBonus", text, false);
}
