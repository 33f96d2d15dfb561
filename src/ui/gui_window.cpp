// The window the forms are shown on: sliding in and out, the bob and spin of the rotor,
// the half turn between forms, and drawing the current form.
#include <cmath>

#include "audio/sound_bank.h"
#include "platform/gfx.h"
#include "platform/input_device.h"
#include "platform/window.h"
#include "ui/gui.h"
#include "ui/panel.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/model_file.h"
#include "world/particles.h"

namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 2 * Pi;
// The window form rests at y 200 and waits at 530, above the view; the info board rests
// at x 0 and comes in from 500, leaving towards -500.
constexpr float WindowRestY = 200, WindowAwayY = 530, WindowTravel = 330;
constexpr float InfoRestY = 180, InfoAwayX = 500;
constexpr float ButtonEase = 0.05f;  // of the way to the target scale, per drawn frame

// The offset (65, -73) is turned by the flip angle before the window's position is added, so the
// bubbles stay on the same spot of the window as it turns: at an angle of Pi they rise from w.x -
// 65.
void PlaceBubbles()
{
    const Vec3& w = gui.windowPosition;
    const Mat4 m = MatMultiply(MatMultiply(MatTranslation(65, -73, 0), MatRotationY(gui.flipAngle)),
                               MatTranslation(w.x, w.y, w.z));
    SetEmitterMatrix(&particleList, gui.bubbleEmitter, &m.m[0][0]);
}

// The hide animation has ended: the game goes on where the menu was opened.
void FinishHiding()
{
    // MenuShown also stands for a window that has finished leaving. ShowMenuWindow puts the window
    // at its starting place only in this phase, so a show that interrupts a slide carries on from
    // the current position.
    gui.phase = MenuShown;
    gameState = gui.stateAfterHide;
    gui.visible = false;
    if (gameState == LevelIntro) Paused = false;
}

}  // namespace

void ShowMenuWindow()
{
    if (input.window) {
        int width = 0, height = 0;
        GetPlatformWindowClientSize(input.window, &width, &height);
        WarpCursor(input.window, width / 2, height / 2);
    }
    if (!CurrentFormIsWindow()) {
        PlaySound("Sound\\Info_Show.ogg", 1.0f);
        SetEmitterActive(&particleList, gui.bubbleEmitter, 0);
        if (gui.phase == MenuShown) {
            gui.windowPosition.x = InfoAwayX;
            gui.windowPosition.y = InfoRestY;
        }
    } else {
        PlaySound("Sound\\Menu_Show.ogg", 1.0f);
        SetEmitterActive(&particleList, gui.bubbleEmitter, 1);
        if (gui.phase == MenuShown) {
            gui.windowPosition.x = 0;
            gui.windowPosition.y = WindowAwayY;
        }
    }
    // When the menu is already open, the state to return to must stay as it is; storing Menu here
    // would make FinishHiding return to the menu itself.
    if (gameState != Menu) gui.stateAfterHide = gameState;
    gui.visible = true;
    gameState = Menu;
    // Set last, because the placing above still needs the phase from before the call.
    gui.phase = MenuShowing;
}

// Only starts the slide. The game state and gui.visible stay as they are until AnimateMenuWindow
// brings the window to its far end and calls FinishHiding.
void HideMenuWindow()
{
    if (!CurrentFormIsWindow()) {
        PlaySound("Sound\\Info_Hide.ogg", 1.0f);
    } else {
        PlaySound("Sound\\Menu_Hide.ogg", 1.0f);
        SetEmitterActive(&particleList, gui.bubbleEmitter, 0);
    }
    gui.phase = MenuHiding;
}

// Flip, slide and bob come first and the bubbles last, so that the emitter gets the angle and
// position this step ends with.
void AnimateMenuWindow(float dt)
{
    if (gui.flipping) {
        gui.flipAngle += 4 * dt;
        // With flipSide set the turn runs from 0 to Pi, otherwise from Pi to TwoPi, which is
        // stored as 0. Setting the exact end angle drops the overshoot, so errors don't add up
        // over many flips.
        if (gui.flipSide && gui.flipAngle > Pi) {
            gui.flipAngle = Pi;
            gui.flipSide = false;
            gui.flipping = false;
        } else if (!gui.flipSide && gui.flipAngle > TwoPi) {
            gui.flipAngle = 0;
            gui.flipSide = true;
            gui.flipping = false;
        }
    }

    // The slides move by the distance left plus a tenth, so windows arrive fast and
    // settle softly; the rotor spins up with the distance (per frame, as the game always
    // had it).
    Vec3& w = gui.windowPosition;
    const bool window = CurrentFormIsWindow();
    if (gui.phase == MenuShowing) {
        if (window) {
            // c is 1 at y 530 and 0 at y 200, so the speed falls from 363 to 33 per unit of dt.
            // Without the added tenth the window would only creep closer to its rest and the phase
            // would not reach MenuShown.
            const float c = (w.y - WindowRestY) / WindowTravel;
            w.y -= dt * (c + 0.1f) * WindowTravel;
            gui.spinPhase += 0.5f * c;
            if (w.y < WindowRestY) {
                w.y = WindowRestY;
                gui.phase = MenuShown;
            }
        } else {
            const float c = w.x / InfoAwayX;
            w.x -= dt * (c + 0.1f) * InfoAwayX;
            gui.spinPhase += 0.5f * c;
            if (w.x < 0) {
                w.x = 0;
                gui.phase = MenuShown;
            }
        }
    } else if (gui.phase == MenuHiding) {
        if (window) {
            // Here c grows with the distance from rest, so the window starts slowly and speeds up.
            // At y 200 c is 0 and the added tenth alone sets it moving.
            const float c = (w.y - WindowRestY) / WindowTravel;
            w.y += dt * (c + 0.1f) * WindowTravel;
            gui.spinPhase += 0.5f * c;
            if (w.y > WindowAwayY) {
                w.y = WindowAwayY;
                FinishHiding();
            }
        } else {
            // The board leaves through negative x, so the distance needs fabs: with a signed value
            // c + 0.1 would be 0 at x -50 and the board would stop there.
            const float c = std::fabs(w.x) / InfoAwayX;
            w.x -= dt * (c + 0.1f) * InfoAwayX;
            gui.spinPhase += 0.5f * c;
            if (w.x < -InfoAwayX) {
                w.x = -InfoAwayX;
                FinishHiding();
            }
        }
    }

    gui.spinPhase += 2 * dt;
    while (gui.spinPhase > TwoPi) gui.spinPhase -= TwoPi;
    // The bob is added to the position itself, not to a drawing offset, so the next slide step
    // starts from the bobbed y. Over a whole turn of the phase the rises and falls largely cancel.
    w.y += 0.02f * std::sin(gui.spinPhase);
    PlaceBubbles();

    if (gui.phase == MenuCounting) CountStatistics(dt);
}

void DrawMenuWindow()
{
    GfxDevice* device = Assets.device;
    if (!device || !gui.windowModel) return;
    const Vec3& w = gui.windowPosition;

    GfxDrawStates states = GfxPresetAlphaBlended;
    states.zWrite = 1;
    // Without the depth test the logo covers whatever was drawn before it; the test is back on for
    // the menu models.
    states.zEnable = 0;
    GfxApplyDrawStates(device, states);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxSetTexture(device, 0, gui.logoTexture);
    if (gui.logoModel)
        DrawModel(device,
                  MatMultiply(MatMultiply(MatScaling(3, 4, 3), MatRotationX(-Pi / 2)), MatTranslation(0, -200, 20)),
                  gui.logoModel, 0, false);

    states.zEnable = 1;
    GfxApplyDrawStates(device, states);
    // Every menu model shares the rotor's texture.
    GfxSetTexture(device, 0, gui.rotorTexture);
    if (CurrentFormIsWindow()) {
        DrawModel(device, MatMultiply(MatRotationY(gui.flipAngle), MatTranslation(w.x, w.y, w.z)), gui.windowModel, 0,
                  false);
        if (gui.rotorModel)
            DrawModel(device, MatMultiply(MatRotationY(gui.spinPhase), MatTranslation(w.x, w.y, w.z)), gui.rotorModel,
                      0, false);
    } else {
        // The board is opaque.
        GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 0);
        if (gui.rotorsModel)
            DrawModel(device, MatMultiply(MatRotationX(gui.spinPhase), MatTranslation(w.x, w.y + 81, w.z)),
                      gui.rotorsModel, 0, false);
        if (gui.infoModel) DrawModel(device, MatTranslation(w.x, w.y, w.z), gui.infoModel, 0, false);
        // The buttons and texts below are drawn with blending again, whichever form is shown.
        GfxSetRenderState(device, GFX_RS_ALPHABLENDENABLE, 1);
    }

    GuiForm* form = CurrentForm();
    // During a half turn neither buttons nor labels are drawn, and the buttons' scales stand still
    // as well.
    if (!gui.flipping && form) {
        for (int i = 0; i < form->buttonCount; ++i) {
            GuiButton& b = form->buttons[i];
            // Each step closes a twentieth of the gap: from 1 towards 1.2 the scale goes to 1.01,
            // then 1.0195. Scaling comes before the translation, so a button grows about its own
            // origin.
            b.scale += (b.targetScale - b.scale) * ButtonEase;
            b.world = MatMultiply(MatScaling(b.scale, b.scale, b.scale),
                                  MatTranslation(w.x + b.position.x, w.y + b.position.y, w.z + b.position.z));
            DrawModel(device, b.world, b.model, 0, false);
        }
        for (int i = 0; i < form->labelCount; ++i) DrawText(&form->labels[i], w.x, w.y, w.z, false, false);
    }
    // The footer is placed at the origin instead of the window's position, so it takes no part in
    // the slides.
    DrawText(&gui.footerText, 0, 0, 0, false, false);
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
}
