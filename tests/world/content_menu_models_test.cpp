// The generated menu and panel models, read by the game's model reader: each loads with
// the frames its user steps through, a texture that exists and a picking tree exactly
// when it is meant to be pointed at; every frame is wound for the fixed cull mode; the
// bars fill their trays from nothing; and the picker, placed along the mouse ray the way
// the cursor places it, picks exactly the button under the mouse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/mesh_builder.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/gui_file.h"
#include "support/world_reset.h"
#include "world/pick_tree.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;

struct MenuModel {
    const char* name;
    uint32_t frames;
    bool pickable;
};

// The cursor's frames are the click clock (60 a second); the bars show a frame per
// percent, 0 to 100.
const MenuModel kModels[] = {
    {"Window", 1, false},     {"Rotor", 1, false},       {"Info", 1, false},        {"Rotors", 1, false},
    {"minilogo", 1, true},    {"Cursor", 16, false},     {"Picker", 1, true},       {"Button", 1, true},
    {"ButtonLarge", 1, true}, {"ButtonLeft", 1, true},   {"ButtonRight", 1, true},  {"Editbox", 1, true},
    {"UI", 1, true},          {"UIProgress", 101, true}, {"UIProgressExp", 101, true}, {"UIMenuBut", 1, true},
    {"UICloseBut", 1, true},  {"UIWinBut", 1, true},     {"UIMinBut", 1, true},
};

struct InstalledMenuModels : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
        Assets.device = gfx.device;
    }
    void TearDown() override
    {
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    Model* Common(const std::string& name)
    {
        Model* m = LoadModel(("Models\\Common\\" + name).c_str());
        EXPECT_NE(m, nullptr) << name;
        return m;
    }
};

std::vector<Mesh> Frames(const char* name)
{
    const std::string path = std::string("Models\\Common\\") + name;
    std::vector<uint8_t> bytes;
    ModelFileContents c;
    if (!ReadGameFile((path + ".mdl").c_str(), &bytes) || !ParseModelFile(path.c_str(), bytes.data(), bytes.size(), &c) ||
        !c.hasMesh)
        return {};
    std::vector<Mesh> frames(c.frameCount);
    for (uint32_t f = 0; f < c.frameCount; ++f) {
        frames[f].indices.resize(c.triangleCount * 3);
        std::memcpy(frames[f].indices.data(), c.indices, frames[f].indices.size() * 2);
        frames[f].vertices.resize(c.vertexCount);
        std::memcpy(frames[f].vertices.data(), c.vertices + size_t(f) * c.vertexCount * 32, c.vertexCount * 32);
    }
    return frames;
}

float Extent(const Mesh& m, float MdlVertex::*axis, bool highest)
{
    float best = highest ? -1e30f : 1e30f;
    for (const MdlVertex& v : m.vertices) best = highest ? std::max(best, v.*axis) : std::min(best, v.*axis);
    return best;
}

float Area(const Mesh& m)
{
    double area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MdlVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        Vec3 n = Vec3Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        area += Vec3Length(n) / 2;
    }
    return float(area);
}

// The picker's world matrix when the mouse points along `dir` from `eye`: stretched
// threefold along its x axis, turned onto the ray, and placed 12 units in front of the
// eye, where the cursor moves.
Mat4 PickerAlong(Vec3 eye, Vec3 forward, Vec3 dir)
{
    dir = Vec3Normalize(dir);
    Vec3 side = Vec3Normalize(Vec3Cross({0, 1, 0}, dir));
    Vec3 up = Vec3Cross(dir, side);
    Mat4 turn = MatIdentity();
    const Vec3 rows[3] = {dir, side, up};
    for (int r = 0; r < 3; ++r) {
        turn.m[r][0] = rows[r].x;
        turn.m[r][1] = rows[r].y;
        turn.m[r][2] = rows[r].z;
    }
    const Vec3 at = Vec3Add(eye, Vec3Scale(dir, 12 / Vec3Dot(dir, Vec3Normalize(forward))));
    return MatMultiply(MatMultiply(MatScaling(3, 1, 1), turn), MatTranslation(at.x, at.y, at.z));
}

bool Picks(const Model* picker, const Mat4& pickerWorld, const Model* target, const Mat4& targetWorld)
{
    Mat4 inverse;
    if (!MatInverse(targetWorld, &inverse, nullptr)) return false;
    Vec3 normal;
    return TestPickTrees(&picker->pickRoot, &target->pickRoot, MatMultiply(pickerWorld, inverse), targetWorld, &normal);
}

}  // namespace

TEST_F(InstalledMenuModels, MenuModelsLoadWithTheirFramesTexturesAndTrees)
{
    for (const MenuModel& c : kModels) {
        SCOPED_TRACE(c.name);
        Model* m = Common(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->frameCount, c.frames);
        EXPECT_GT(m->triangleCount, 0u);
        EXPECT_EQ(m->type, 0);
        EXPECT_NE(LoadTexture(m->textureName), nullptr) << m->textureName;
        const bool tree = m->pickRoot.left || m->pickRoot.triangleCount > 0;
        EXPECT_EQ(tree, c.pickable);
    }
    // The menus bind the logo's own texture, and the rotor's for the window and board.
    EXPECT_NE(LoadTexture("minilogo1.dds"), nullptr);
    EXPECT_STREQ(Common("Rotor")->textureName, Common("Window")->textureName);
    EXPECT_STREQ(Common("Rotor")->textureName, Common("Info")->textureName);
    EXPECT_STREQ(Common("Rotor")->textureName, Common("Rotors")->textureName);
    // The click blocks further clicks for a moment, not longer.
    const float clickSeconds = float(Common("Cursor")->frameCount - 1) / 60;
    EXPECT_GT(clickSeconds, 0.1f);
    EXPECT_LT(clickSeconds, 0.5f);
}

TEST_F(InstalledMenuModels, EveryMenuFrameIsWoundForTheFixedCullMode)
{
    for (const MenuModel& c : kModels) {
        std::vector<Mesh> frames = Frames(c.name);
        ASSERT_EQ(frames.size(), c.frames) << c.name;
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_EQ(FindMisWoundTriangle(frames[f]), -1) << c.name << " frame " << f;
            for (const MdlVertex& v : frames[f].vertices)
                ASSERT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f) << c.name << " frame " << f;
        }
    }
}

TEST_F(InstalledMenuModels, BarsFillFromNothingToTheirTrayInFrontOfTheBoard)
{
    const Mesh board = Frames("UI")[0];
    for (const char* name : {"UIProgress", "UIProgressExp"}) {
        SCOPED_TRACE(name);
        std::vector<Mesh> frames = Frames(name);
        ASSERT_EQ(frames.size(), 101u);
        EXPECT_LT(Area(frames[0]), 1e-3f);
        EXPECT_GT(Area(frames[100]), 50.0f);
        const float left = Extent(frames[100], &MdlVertex::x, false);
        float previous = 0;
        for (int f = 1; f <= 100; ++f) {
            const float length = Extent(frames[f], &MdlVertex::x, true) - left;
            EXPECT_GT(length, previous) << "frame " << f;
            EXPECT_NEAR(Extent(frames[f], &MdlVertex::x, false), left, 0.01f) << "frame " << f;
            previous = length;
        }
        EXPECT_GT(previous, 40.0f);
        EXPECT_GT(left, Extent(board, &MdlVertex::x, false));
        EXPECT_LT(Extent(frames[100], &MdlVertex::x, true), Extent(board, &MdlVertex::x, true));
        // In front of the board's face, which the game draws after the bars.
        EXPECT_LT(Extent(frames[100], &MdlVertex::z, false), Extent(board, &MdlVertex::z, false));
    }
    // The cursor's click ends where it began.
    std::vector<Mesh> cursor = Frames("Cursor");
    ASSERT_GE(cursor.size(), 3u);
    EXPECT_NEAR(Extent(cursor.back(), &MdlVertex::y, false), Extent(cursor[0], &MdlVertex::y, false), 1e-4f);
    EXPECT_GT(Extent(cursor[cursor.size() / 2], &MdlVertex::y, false), Extent(cursor[0], &MdlVertex::y, false) + 0.01f);
}

TEST_F(InstalledMenuModels, PickerAlongTheMouseRayPicksTheButtonUnderIt)
{
    GuiFile gui;
    ASSERT_TRUE(ReadGuiFile("Data\\GUI.xml", &gui));
    Model* picker = Common("Picker");
    ASSERT_NE(picker, nullptr);
    // The menus are seen from the start-up camera and from the camera over a level.
    const struct {
        Vec3 eye, at;
    } cameras[] = {{{0.1f, 400, -400}, {0, 0, 0}}, {{0, 282, -520}, {0, 0, 145}}};
    // Each form with a point between its buttons.
    const struct {
        const char* form;
        float gapX, gapY;
    } forms[] = {{"MainMenu", 0, -6}, {"Options", 0, 24}, {"Login", 0, -38}, {"Statistics", 0, -76}};
    for (const auto& f : forms) {
        const char* formName = f.form;
        const GuiFileForm* form = FindGuiForm(gui, formName);
        ASSERT_NE(form, nullptr);
        const Vec3 window = form->model == "window" ? Vec3{0, 200, -200} : Vec3{0, 180, -200};
        std::vector<Model*> models;
        std::vector<Mat4> worlds;
        for (const GuiFileButton& b : form->buttons) {
            models.push_back(Common(b.model));
            ASSERT_NE(models.back(), nullptr);
            worlds.push_back(MatMultiply(MatScaling(0.9f, 0.9f, 0.9f),
                                         MatTranslation(window.x + b.left, window.y + b.top, window.z)));
        }
        for (const auto& cam : cameras) {
            const Vec3 forward = Vec3Sub(cam.at, cam.eye);
            for (size_t i = 0; i < form->buttons.size(); ++i) {
                SCOPED_TRACE(std::string(formName) + "." + form->buttons[i].name);
                const Vec3 centre{window.x + form->buttons[i].left, window.y + form->buttons[i].top, window.z - 1};
                const Mat4 pw = PickerAlong(cam.eye, forward, Vec3Sub(centre, cam.eye));
                for (size_t j = 0; j < models.size(); ++j)
                    EXPECT_EQ(Picks(picker, pw, models[j], worlds[j]), i == j) << form->buttons[j].name;
            }
            // Between the buttons, nothing.
            const Vec3 gap{window.x + f.gapX, window.y + f.gapY, window.z - 1};
            const Mat4 pw = PickerAlong(cam.eye, forward, Vec3Sub(gap, cam.eye));
            for (size_t j = 0; j < models.size(); ++j) EXPECT_FALSE(Picks(picker, pw, models[j], worlds[j]));
        }
    }

    // The panel's buttons, fixed to the camera over a level.
    const Vec3 eye{0, 282, -520}, at{0, 0, 145};
    Mat4 toWorld;
    ASSERT_TRUE(MatInverse(MatLookAtLH(eye, at, {0, 1, 0}), &toWorld, nullptr));
    const Mat4 panel = MatMultiply(MatMultiply(MatRotationX(-kPi / 10), MatTranslation(0, 85.5f, 220)), toWorld);
    const char* panelButtons[] = {"UIMenuBut", "UICloseBut", "UIMinBut", "UIWinBut"};
    for (const char* name : panelButtons) {
        SCOPED_TRACE(name);
        const Mesh m = Frames(name)[0];
        const Vec3 centre = Vec3TransformCoord(
            {(Extent(m, &MdlVertex::x, false) + Extent(m, &MdlVertex::x, true)) / 2,
             (Extent(m, &MdlVertex::y, false) + Extent(m, &MdlVertex::y, true)) / 2, Extent(m, &MdlVertex::z, false)},
            panel);
        const Mat4 pw = PickerAlong(eye, Vec3Sub(at, eye), Vec3Sub(centre, eye));
        for (const char* other : panelButtons)
            EXPECT_EQ(Picks(picker, pw, Common(other), panel), std::strcmp(name, other) == 0) << other;
    }
}
