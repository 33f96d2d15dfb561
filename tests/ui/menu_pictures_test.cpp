// Pictures of the menus and the panel as the game draws them over a level: the login,
// the main menu with a button under the cursor, the options and the panel in play. They
// go to the test-output folder; the checks read the captions and the window off them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/ranks.h"
#include "menu_fixture.h"
#include "profile/settings.h"
#include "support/fake_clock.h"
#include "ui/hud_texts.h"
#include "ui/menu_commands.h"
#include "ui/panel.h"
#include "world/game_state.h"
#include "world/model_file.h"

namespace {

constexpr int Width = 800, Height = 600;
constexpr uint32_t Water = 0xFF0B4A66;

int Channel(uint32_t argb, int shift)
{
    return int((argb >> shift) & 255);
}

struct Box {
    int x0, y0, x1, y1;
};

struct MenuPictureTest : MenuTest {
    // A stand-in for the level behind the menus: sand fading into deep water.
    void DrawLevel()
    {
        GfxDevice* d = gfx.device;
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, Water, 1);
        GfxDrawStates s;
        s.lighting = 0;
        s.cullMode = GFX_CULL_NONE;
        s.colorOp = GFX_TOP_SELECTARG1;
        s.colorArg1 = GFX_TA_DIFFUSE;
        s.alphaArg1 = GFX_TA_DIFFUSE;
        GfxApplyDrawStates(d, s);
        GfxSetTexture(d, 0, nullptr);
        GfxSetTransform(d, GFX_WORLD, MatIdentity());
        const uint32_t nearSand = 0xFFD9C79C, farSand = 0xFF6F8E86, sea = 0xFF1D7FA3, deep = 0xFF06324A;
        GfxColouredVertex v[] = {
            {-900, 0, -300, nearSand, 0, 0}, {-900, 0, 1200, farSand, 0, 0}, {900, 0, 1200, farSand, 0, 0},
            {-900, 0, -300, nearSand, 0, 0}, {900, 0, 1200, farSand, 0, 0},  {900, 0, -300, nearSand, 0, 0},
            {-1600, 0, 1200, sea, 0, 0},     {-1600, 1400, 1200, deep, 0, 0}, {1600, 1400, 1200, deep, 0, 0},
            {-1600, 0, 1200, sea, 0, 0},     {1600, 1400, 1200, deep, 0, 0}, {1600, 0, 1200, sea, 0, 0},
        };
        DrawColouredTriangles(d, v, 12);
        GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
        // The frame's plain material, which the menus are drawn with.
        GfxMaterial m = {};
        m.diffuse = m.ambient = m.specular = {1, 1, 1, 1};
        m.power = 100;
        GfxSetMaterial(d, m);
    }

    std::vector<uint32_t> MenuPicture(const char* file)
    {
        GfxBeginScene(gfx.device);
        DrawLevel();
        AnimateMenuWindow(0);
        DrawMenuWindow();
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, file);
    }

    // Brings a form in as the game does: shown, slid in and turned round.
    void BringIn(const char* form)
    {
        SelectForm(form);
        ShowMenuWindow();
        ASSERT_TRUE(Settle());
        ASSERT_STREQ(CurrentForm()->name, form);
    }

    Box Project(Vec3 a, Vec3 b)
    {
        const Mat4 all =
            MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        auto screen = [&](Vec3 p, int* x, int* y) {
            const Vec4 c = Vec3Transform(p, all);
            *x = int((c.x / c.w * 0.5f + 0.5f) * Width);
            *y = int((0.5f - c.y / c.w * 0.5f) * Height);
        };
        Box box;
        screen(a, &box.x0, &box.y1);
        screen(b, &box.x1, &box.y0);
        return box;
    }

    // Where a label of the current form lands in the picture.
    Box LabelBox(const TextObject* t)
    {
        const Vec3& w = gui.windowPosition;
        return Project({w.x + t->x, w.y + t->y, w.z + t->z},
                       {w.x + t->x + t->width, w.y + t->y + 0.8f * 30 * t->scale, w.z + t->z});
    }
};

// The share of a box's pixels that show the ink.
template <typename Test>
float Share(const GfxFixture& gfx, const std::vector<uint32_t>& p, Box b, Test ink)
{
    int hits = 0, all = 0;
    for (int y = std::max(0, b.y0); y <= std::min(Height - 1, b.y1); ++y)
        for (int x = std::max(0, b.x0); x <= std::min(Width - 1, b.x1); ++x) {
            hits += ink(PixelAt(gfx, p, x, y));
            ++all;
        }
    return all ? float(hits) / float(all) : 0;
}

bool Orange(uint32_t c)
{
    return Channel(c, 16) > 190 && Channel(c, 8) > 80 && Channel(c, 8) < 160 && Channel(c, 0) < 90;
}

bool White(uint32_t c)
{
    return Channel(c, 16) > 215 && Channel(c, 8) > 215 && Channel(c, 0) > 215;
}

bool Gold(uint32_t c)
{
    return Channel(c, 16) > 200 && Channel(c, 8) > 170 && Channel(c, 0) < 170;
}

}  // namespace

TEST_F(MenuPictureTest, TheLoginShowsTheTypedNameOnTheWindow)
{
    BringIn("Login");
    for (char k : std::string("MARINA")) HandleMenuKey(k);
    std::vector<uint32_t> p = MenuPicture("ui_login");
    ASSERT_FALSE(p.empty());
    const TextObject* name = Label("Login", "Edit");
    ASSERT_STREQ(name->text, "MARINA");
    // The field keeps its left edge as the name grows: the name starts there.
    const Vec3& w = gui.windowPosition;
    const Box field = Project({w.x + name->x, w.y + name->y, w.z}, {w.x + name->x + 60, w.y + name->y + 10, w.z});
    EXPECT_GT(Share(gfx, p, field, White), 0.15f);
    // The window stands out from the water behind it, the footer is there below.
    EXPECT_FALSE(ColoursNear(PixelAt(gfx, p, 400, 200), Water, 20));
    const Box footer = Project({-40, -245, 0}, {40, -235, 0});
    EXPECT_GT(Share(gfx, p, footer, [](uint32_t c) { return Channel(c, 16) > 150 && Channel(c, 8) > 150; }), 0.05f);
}

TEST_F(MenuPictureTest, TheMainMenuLightsTheButtonUnderTheCursor)
{
    SetLabelText("MainMenu", "Player", "[MARINA]", true);
    BringIn("MainMenu");
    PointAtButton("Options");
    for (int i = 0; i < 90; ++i) DrawFrame(1.0f / 60);  // the button eases to its hover size
    std::vector<uint32_t> p = MenuPicture("ui_main_menu");
    ASSERT_FALSE(p.empty());
    const Box options = LabelBox(Label("MainMenu", "Options"));
    const Box credits = LabelBox(Label("MainMenu", "Credits"));
    EXPECT_GT(Share(gfx, p, options, Orange), 0.12f);
    EXPECT_LT(Share(gfx, p, options, White), 0.02f);
    EXPECT_GT(Share(gfx, p, credits, White), 0.12f);
    EXPECT_LT(Share(gfx, p, credits, Orange), 0.02f);

    // Away from the button its caption is white again.
    PointAtWorld({0, 450, -200});
    std::vector<uint32_t> after = MenuPicture(nullptr);
    EXPECT_GT(Share(gfx, after, options, White), 0.12f);
    EXPECT_LT(Share(gfx, after, options, Orange), 0.02f);
}

TEST_F(MenuPictureTest, TheOptionsShowTheEditedValues)
{
    SoundVol = 60;
    VideoSettings = {1024, 768, false};
    BringIn("MainMenu");
    ASSERT_TRUE(Press("Options"));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Press("SoundLeft"));
    ASSERT_TRUE(Press("FSRight"));
    std::vector<uint32_t> p = MenuPicture("ui_options");
    ASSERT_FALSE(p.empty());
    EXPECT_STREQ(Label("Options", "SoundLabel")->text, "Sound 40%");
    EXPECT_STREQ(Label("Options", "ResLabel")->text, "1024x768");
    EXPECT_STREQ(Label("Options", "FSLabel")->text, "Full Screen");
    // The values are drawn in their gold on the glass.
    for (const char* name : {"SoundLabel", "MusicLabel", "ResLabel", "FSLabel"}) {
        SCOPED_TRACE(name);
        const Box b = LabelBox(Label("Options", name));
        EXPECT_GT(Share(gfx, p, b, Gold), 0.1f);
    }
}

TEST_F(MenuPictureTest, ThePanelSitsAtTheTopOfThePlay)
{
    FakeClock clock;
    ASSERT_TRUE(InitPanel());
    ASSERT_TRUE(CreateHudTexts());
    panel.lift = 0;
    Score = 450000;  // a fresh Goldfish
    UpdateRank(false);
    StartLevelProgress(100);
    AddLevelProgress(57);
    SetText(&scoreText, "00450000", false);
    SetText(&levelTimeText, "01:35", false);
    gameState = Playing;
    const PickNode& close = panel.closeButton->pickRoot;
    const Vec3 closeCentre{(close.boxMin[0] + close.boxMax[0]) / 2, (close.boxMin[1] + close.boxMax[1]) / 2,
                           close.boxMin[2]};
    auto picture = [&](bool hover, const char* file) {
        // The picker on the close button, or off the panel.
        PointAtWorld(hover ? Vec3TransformCoord(closeCentre, PanelTransform()) : Vec3{0, 0, 300});
        EXPECT_EQ(panel.hover[PanelClose], hover);
        GfxBeginScene(gfx.device);
        DrawLevel();
        DrawPanel();
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, file);
    };
    const std::vector<uint32_t> plain = picture(false, nullptr);
    const std::vector<uint32_t> p = picture(true, "ui_panel");
    ASSERT_FALSE(p.empty());
    // The board spans the top; the level shows below it.
    for (int x = 20; x < Width - 20; x += 40) EXPECT_FALSE(ColoursNear(PixelAt(gfx, p, x, 20), Water, 12)) << x;
    const uint32_t below = PixelAt(gfx, p, 400, 300);
    EXPECT_GT(Channel(below, 16), 120);  // sand
    // The close button under the picker is lit red.
    const Vec3 centre = Vec3TransformCoord(closeCentre, PanelTransform());
    const Box at = Project(centre, centre);
    const uint32_t lit = PixelAt(gfx, p, at.x0, at.y0), unlit = PixelAt(gfx, plain, at.x0, at.y0);
    auto redness = [](uint32_t c) { return Channel(c, 16) - Channel(c, 8); };
    EXPECT_GT(redness(lit), redness(unlit) + 40) << ColourText(lit) << " " << ColourText(unlit);
}
