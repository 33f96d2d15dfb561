// The 3D cursor: a point in front of the camera moved by the mouse, and the picker, a
// long thin mesh from that point along the ray through the pointer, that finds what the
// player points at.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/sound_bank.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "ui/menu_commands.h"
#include "ui/panel.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/pick_tree.h"

namespace {

constexpr float MickeyScale = 0.004f;  // cursor units per mickey
constexpr float MaxStep = 0.3f;        // a larger jump right or down in one frame is a glitch
constexpr float HoverScale = 0.86f, RestScale = 0.9f;
constexpr float ClickFramesPerSecond = 60;

const char* const ClickSounds[4] = {"Sound\\Button_Click_01.ogg", "Sound\\Button_Click_02.ogg",
                                    "Sound\\Button_Click_03.ogg", "Sound\\Button_Click_04.ogg"};

float Clamp(float v, bool* clamped)
{
    if (v < -1 || v > 1) {
        *clamped = true;
        return std::clamp(v, -1.0f, 1.0f);
    }
    return v;
}

// A rotation that takes the x axis onto d (a unit vector); its roll about d is of no
// account for the round picker.
Mat4 RotationOntoX(Vec3 d)
{
    Vec3 up = std::fabs(d.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
    Vec3 side = Vec3Normalize(Vec3Sub(up, Vec3Scale(d, Vec3Dot(up, d))));
    Vec3 third = Vec3Cross(d, side);
    Mat4 r = MatIdentity();
    const Vec3 rows[3] = {d, side, third};
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = rows[i].x;
        r.m[i][1] = rows[i].y;
        r.m[i][2] = rows[i].z;
    }
    return r;
}

void StartClickAnimation()
{
    gui.clicking = true;
    gui.clickFrame = 0;
}

}  // namespace

bool PickerTouches(const Mat4& picker, const Model* model, const Mat4& world)
{
    const PickNode* tree = PickerTree();
    if (!tree || !model) return false;
    Mat4 inverse;
    if (!MatInverse(world, &inverse, nullptr)) return false;
    Vec3 normal;
    return TestPickTrees(tree, &model->pickRoot, MatMultiply(picker, inverse), world, &normal);
}

bool MovePicker(float dx, float dy)
{
    dx *= MickeyScale;
    dy *= MickeyScale;
    // Only jumps right or down are tested, as the game always did.
    if (dx > MaxStep || dy > MaxStep) dx = dy = 0;
    bool clamped = false;
    gui.cursorX = Clamp(gui.cursorX + dx, &clamped);
    gui.cursorY = Clamp(gui.cursorY - dy, &clamped);

    GfxDevice* device = Assets.device;
    Mat4 toWorld = MatIdentity();
    if (device) MatInverse(GfxGetTransform(device, GFX_VIEW), &toWorld, nullptr);
    const Vec3 at = Vec3TransformCoord({6.2f * gui.cursorX, 5 * gui.cursorY, 12}, toWorld);
    // The picker reaches from the cursor along the ray through the pointer: the pointer
    // unprojected at the near and the far plane, as the ship aims.
    Vec3 direction = Vec3TransformNormal({0, 0, 1}, toWorld);
    if (device) {
        const Viewport viewport = GfxGetViewport(device);
        const Mat4 projection = GfxGetTransform(device, GFX_PROJECTION), view = GfxGetTransform(device, GFX_VIEW);
        const Mat4 world = MatIdentity();
        const float px = float(cursorPointX), py = float(cursorPointY);
        const Vec3 ray = Vec3Sub(Vec3Unproject({px, py, viewport.maxZ}, viewport, projection, view, world),
                                 Vec3Unproject({px, py, viewport.minZ}, viewport, projection, view, world));
        if (Vec3Length(ray) > 1e-6f) direction = ray;
    }
    direction = Vec3Normalize(direction);
    pickerTransform = MatMultiply(MatMultiply(MatScaling(3, 1, 1), RotationOntoX(direction)),
                                  MatTranslation(at.x, at.y, at.z));

    UpdatePanelHover(pickerTransform);
    if (gameState == Menu) UpdateHover(pickerTransform);
    else if (gameState == MapScreen) MapHover(pickerTransform);
    return clamped;
}

void UpdateHover(const Mat4& picker)
{
    GuiForm* form = CurrentForm();
    if (!form) return;
    for (int i = 0; i < form->buttonCount; ++i) {
        GuiButton& b = form->buttons[i];
        const bool hit = PickerTouches(picker, b.model, b.world);
        b.targetScale = hit ? HoverScale : RestScale;
        for (int j = 0; j < form->labelCount; ++j) {
            TextObject& label = form->labels[j];
            if (std::strcmp(label.name, b.name) != 0) continue;
            const uint32_t colour = hit ? HoverColour : label.baseColour;
            if (label.colour != colour) SetTextStyle(&label, nullptr, colour, 0, false);
        }
    }
}

bool ClickPicker()
{
    if (gui.clicking) return false;
    const int state = gameState;
    if (state == Menu) {
        if (!DispatchCommand(&pickerTransform, nullptr)) return false;
        StartClickAnimation();
        for (int k = GameRandom() % 4; k < 4; ++k) PlaySound(ClickSounds[k], 1.0f);
        return true;
    }
    bool used = false;
    if (state == MapScreen) {
        used = MapClick(pickerTransform);
        if (used) StartClickAnimation();
    } else if (state == Playing) {
        used = ClickPanel();
    }
    if (used) PlaySound(ClickSounds[1], 1.0f);
    return used;
}

void AnimateCursor(float dt)
{
    if (!gui.clicking) return;
    const float last = gui.cursorModel && gui.cursorModel->frameCount > 0 ? float(gui.cursorModel->frameCount - 1) : 0;
    gui.clickFrame += ClickFramesPerSecond * dt;
    if (gui.clickFrame >= last) {
        gui.clickFrame = last;
        gui.clicking = false;
    }
}
