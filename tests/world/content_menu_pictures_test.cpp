// The generated menus and panel drawn through the real device the way the game draws
// them: forms of "Data\GUI.xml" on the window or the info board as seen from the
// camera over a level, with their buttons and labels in the GUI's fonts, the logo and
// the footer below, and the in-game panel fixed to the top of the picture. The pictures
// go to the test-output folder; the checks read captions, glass and bars off them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/gui_file.h"
#include "support/world_reset.h"
#include "world/text.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

// Single-precision pi for the camera's field of view, the half turn of the window and the tilt of
// the panel and its texts.
constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
// Both points are in world units. SetUp builds the view from them, and
// FirstStartShowsTheLoginUnderTheStartCamera replaces that view.
const Vec3 kEye{0, 282, -520}, kLookAt{0, 0, 145};  // the camera over a level and its menus
// Where a form's model stands. Button and label offsets from the GUI file are added to this point,
// so moving it moves the whole form.
const Vec3 kWindowAt{0, 200, -200}, kInfoAt{0, 180, -200};

// Shift 16 gives red, 8 green and 0 blue: 0xFFD9C79C yields 217, 199 and 156.
int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
// The weights 3, 6 and 1 add up to the divisor 10, so the result stays within 0 to 255. For
// 0xFFD9C79C it is (651 + 1194 + 156) / 10 = 200 in whole numbers.
int Luma(uint32_t argb) { return (Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0)) / 10; }

// Undoes the ball tints that DrawLevel leaves in the material. DrawForm calls it as well, because
// a picture over black skips DrawLevel.
void SetPlainMaterial(GfxDevice* d)
{
    GfxMaterial m = {};
    m.diffuse = m.ambient = m.specular = {1, 1, 1, 1};
    m.power = 100;
    GfxSetMaterial(d, m);
}

// Picture draws one form and returns its pixels, while DrawForm notes in `shown` where each text
// landed. The tests then look up those boxes in the pixels, so `shown` and the pixels belong
// together only until the next Picture call.
struct MenuPictures : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    GuiFile gui;
    // Owns the objects made by Text. They pile up over the pictures of a test and are released in
    // TearDown.
    std::vector<TextObject*> texts;
    struct ShownText {
        std::string name;
        // True for a button's caption, false for a label of the form itself; the expected ink
        // depends on it.
        bool caption;
        int x0, y0, x1, y1;  // where its glyph cells landed in the picture
    };
    // Holds the texts of the latest picture. The logo and the footer are not entered.
    std::vector<ShownText> shown;

    void SetUp() override
    {
        // The old folder has to be stored before the change of folder, since TearDown returns to
        // it.
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        // LoadModel and LoadTexture take no device, so the shared asset store gets this fixture's
        // device before the first load.
        Assets.device = gfx.device;
        GfxApplyFrameDefaults(gfx.device);
        ASSERT_TRUE(ReadGuiFile("Data\\GUI.xml", &gui));
        // Project and the panel test read this matrix back from the device, so the checks follow
        // whichever camera is set there.
        GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(kEye, kLookAt, {0, 1, 0}));
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    }
    void TearDown() override
    {
        for (TextObject* t : texts) {
            // FreeText does not release the object itself, so the delete follows it.
            FreeText(t);
            delete t;
        }
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }

    // A fatal assertion needs a function returning void, so a failed load is reported here and
    // null goes back to the caller.
    Model* Common(const char* name)
    {
        Model* m = LoadModel((std::string("Models\\Common\\") + name).c_str());
        EXPECT_NE(m, nullptr) << name;
        return m;
    }

    TextObject* Text(const char* text, const char* font, uint32_t colour, float x, float y, float z, float angle,
                     float scale)
    {
        // Put in the list before InitText runs, so that TearDown releases it even when InitText
        // fails.
        TextObject* t = new TextObject;
        texts.push_back(t);
        EXPECT_TRUE(InitText(text, t, "", font, colour, x, y, z, angle, scale)) << text;
        return t;
    }

    // Takes a world point to a pixel through the device's current view and projection. After the
    // division by w, -1 to 1 spans the picture, with y flipped because rows count downwards: 0.5
    // in both gives x = 0.75 * 800 = 600 and y = 0.25 * 600 = 150. The point must lie in front of
    // the eye. The cast cuts towards zero, so a point less than a pixel outside the left or top
    // edge also gives 0.
    void Project(Vec3 p, int* x, int* y)
    {
        Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        Vec4 clip = Vec3Transform(p, all);
        *x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *y = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    }

    // A stand-in for a level: water fading into the distance over a sandy floor, and a
    // short train of balls.
    void DrawLevel()
    {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0B4A66, 1);
        // Lighting off, no texture and the second colour argument selected: the vertex colours
        // reach the picture unchanged.
        GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 0);
        GfxSetTexture(gfx.device, 0, nullptr);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG2);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetTransform(gfx.device, GFX_WORLD, MatIdentity());
        const uint32_t nearSand = 0xFFD9C79C, farSand = 0xFF6F8E86, water = 0xFF1D7FA3, deep = 0xFF06324A;
        // Four triangles in world coordinates: the first two form the floor at height 0 from z
        // -300 to 1200, the other two an upright wall at z 1200. The colours blend between the
        // corners.
        GfxColouredVertex v[] = {
            {-900, 0, -300, nearSand, 0, 0}, {-900, 0, 1200, farSand, 0, 0}, {900, 0, 1200, farSand, 0, 0},
            {-900, 0, -300, nearSand, 0, 0}, {900, 0, 1200, farSand, 0, 0}, {900, 0, -300, nearSand, 0, 0},
            {-1600, 0, 1200, water, 0, 0}, {-1600, 1400, 1200, deep, 0, 0}, {1600, 1400, 1200, deep, 0, 0},
            {-1600, 0, 1200, water, 0, 0}, {1600, 1400, 1200, deep, 0, 0}, {1600, 0, 1200, water, 0, 0},
        };
        GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, GFX_CULL_NONE);
        DrawColouredTriangles(gfx.device, v, 12);
        // The models need the fixed cull mode, lighting and texture times diffuse again, so these
        // states are put back before the first ball.
        GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, GFX_CULL_CW);
        GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 1);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
        Model* ball = Common("Ball");
        const char* decals[] = {"Decal01.dds", "Decal02.dds", "Decal03.dds", "Decal04.dds"};
        const uint32_t tints[] = {0xFFFF9A80, 0xFFA0E070, 0xFF70B0F0, 0xFFF0D060};
        for (int i = 0; i < 12; ++i) {
            GfxMaterial m = {};
            const uint32_t c = tints[(i * 7 / 3) % 4];
            m.diffuse = m.ambient = {Channel(c, 16) / 255.0f, Channel(c, 8) / 255.0f, Channel(c, 0) / 255.0f, 1};
            // Decal and tint share one index, so a decal always comes with the same tint. The
            // whole-number division mixes the order: i = 0 to 5 gives 0, 2, 0, 3, 1, 3.
            m.specular = {1, 1, 1, 1};
            m.power = 100;
            GfxSetMaterial(gfx.device, m);
            GfxSetTexture(gfx.device, 0, LoadTexture(decals[(i * 7 / 3) % 4]));
            // The angle runs from 0 to 1.76, which bends the train from (-260, 13, 240) to about
            // (-44, 13, 78).
            const float a = float(i) * 0.16f;
            DrawModel(gfx.device, MatTranslation(-260 + 220 * std::sin(a), 13, 80 + 160 * std::cos(a * 0.9f)), ball, 0,
                      false);
        }
        SetPlainMaterial(gfx.device);
    }

    // One form as the menus draw it, at rest: the logo, the window (turned half round)
    // or the info board with its rotors, the buttons at their resting scale and the
    // labels; `hover` names a button whose caption shows the hover colour.
    void DrawForm(const GuiFileForm& form, const char* hover, const char* playerName)
    {
        GfxDevice* d = gfx.device;
        SetPlainMaterial(d);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
        // The logo stands at height -200, below the level's floor at 0, and the floor lies between
        // it and the camera. With the depth test on it would be hidden.
        GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
        GfxSetTexture(d, 0, LoadTexture("minilogo1.dds"));
        // The factors apply from left to right: the model is stretched, tipped a quarter turn
        // about x, then moved into place.
        DrawModel(d, MatMultiply(MatMultiply(MatScaling(3, 4, 3), MatRotationX(-kPi / 2)), MatTranslation(0, -200, 20)),
                  Common("minilogo"), 0, false);
        GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
        Model* rotor = Common("Rotor");
        // The texture name is read from this model next. A failure here leaves DrawForm only;
        // Picture still ends the scene and returns its pixels.
        ASSERT_NE(rotor, nullptr);
        // Stays bound for the window or board, the rotors and the buttons, none of which binds a
        // texture of its own here.
        GfxSetTexture(d, 0, LoadTexture(rotor->textureName));
        const bool window = form.model == "window";
        const Vec3 at = window ? kWindowAt : kInfoAt;
        // A fixed angle keeps the rotors alike in two pictures of the same form, which the glass
        // test compares.
        const float spin = 0.6f;
        if (window) {
            // The glass is blended over what is already in the picture, so level and logo must be
            // drawn before it, and rotor, buttons and texts after it.
            DrawModel(d, MatMultiply(MatRotationY(kPi), MatTranslation(at.x, at.y, at.z)), Common("Window"), 0, false);
            DrawModel(d, MatMultiply(MatRotationY(spin), MatTranslation(at.x, at.y, at.z)), rotor, 0, false);
        } else {
            // The board is drawn without blending, so nothing behind it may show through.
            // WindowGlassIsSeeThroughAndTheBoardIsNot depends on this, and the buttons need
            // blending on again afterwards.
            GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
            DrawModel(d, MatMultiply(MatRotationX(spin), MatTranslation(at.x, at.y + 81, at.z)), Common("Rotors"), 0,
                      false);
            DrawModel(d, MatTranslation(at.x, at.y, at.z), Common("Info"), 0, false);
            GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        }
        for (const GuiFileButton& b : form.buttons) {
            // The hovered button is drawn slightly smaller, at 0.86 instead of 0.9. A null hover
            // leaves them all at 0.9.
            const float s = hover && b.name == hover ? 0.86f : 0.9f;
            DrawModel(d, MatMultiply(MatScaling(s, s, s), MatTranslation(at.x + b.left, at.y + b.top, at.z)),
                      Common(b.model.c_str()), 0, false);
        }
        // Draws one text and records its box. z doubles as the kind of text: 0 for a form's label,
        // -5 for a button caption, which puts the caption nearer the camera than its button's
        // origin.
        auto label = [&](const std::string& name, const std::string& caption, const std::string& fontName, float x,
                         float y, float z) {
            const GuiFileFont* font = FindGuiFont(gui, fontName);
            ASSERT_NE(font, nullptr) << fontName;
            // Only a label named Player is replaced, so "MARINA" shows as "[MARINA]". A button of
            // that name, or a null player name, keeps the caption from the file.
            std::string text = name == "Player" && playerName && z == 0 ? std::string("[") + playerName + "]" : caption;
            TextObject* t = Text(text.c_str(), font->family.c_str(), font->colour, x, y, z, 0, float(font->size));
            if (hover && name == hover) SetTextStyle(t, nullptr, HoverColour, t->scale, false);
            DrawText(t, at.x, at.y, at.z, false, false);
            int ax, ay, bx, by;
            // The box reaches from y up to 24 units times the scale above it, so a scale of 0.5
            // gives 12 units. Its horizontal start is read back from the text object, not taken
            // from the x passed in.
            Project({at.x + t->x, at.y + y + 0.8f * 30 * t->scale, at.z + z}, &ax, &ay);
            Project({at.x + t->x + t->width, at.y + y, at.z + z}, &bx, &by);
            shown.push_back({name, z != 0, ax, ay, bx, by});
        };
        for (const GuiFileLabel& l : form.labels) label(l.name, l.caption, l.font, float(l.left), float(l.top), 0);
        for (const GuiFileButton& b : form.buttons)
            if (b.hasCaption) label(b.name, b.caption, b.font, float(b.left), float(b.top - 5), -5);
        // Drawn directly rather than through the label helper, so it gets no box in `shown` and
        // the text checks pass over it.
        DrawText(Text("Abyssara 0.1", "main_font.gfd", 0xAAFFFFFF, 0, -245, 0, kPi / 6, 0.5f), 0, 0, 0, false, false);
    }

    std::vector<uint32_t> Picture(const char* formName, const char* hover, const char* playerName, const char* file,
                                  bool overBlack = false)
    {
        const GuiFileForm* form = FindGuiForm(gui, formName);
        EXPECT_NE(form, nullptr) << formName;
        // An unknown form gives an empty picture, which the tests assert against before they read
        // pixels.
        if (!form) return {};
        shown.clear();
        GfxBeginScene(gfx.device);
        // Either branch clears colour and depth, so nothing of the previous picture remains. The
        // black branch skips the states DrawLevel sets, so those stay as the last drawing left
        // them.
        if (overBlack) GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1);
        else DrawLevel();
        DrawForm(*form, hover, playerName);
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, file);
    }
};

enum class Ink { White, Orange, Dark };

// The share of pixels in a box that show the ink: near white, near the hover colour, or
// dark.
float ShareOf(const GfxFixture& gfx, const std::vector<uint32_t>& p, int x0, int y0, int x1, int y1, Ink ink)
{
    int hits = 0, all = 0;
    // Both corners count, and the box is cut to the picture. A box wholly outside it, or one with
    // its corners swapped, has no pixels and yields a share of 0.
    for (int y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(kWidth - 1, x1); ++x) {
            uint32_t c = PixelAt(gfx, p, x, y);
            const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
            // The panel colour 0xFFD1591F (209, 89, 31) counts as orange; 0xFF074155 has luma 49
            // and counts as dark. A middle grey of 128 is none of the three.
            bool hit = ink == Ink::Orange ? r > 190 && g > 80 && g < 160 && b < 90
                       : ink == Ink::White ? r > 215 && g > 215 && b > 215
                                           : Luma(c) < 90;
            hits += hit;
            ++all;
        }
    return all ? float(hits) / float(all) : 0;
}

}  // namespace

// Each form is drawn once and its texts are checked twice: the box must lie inside the picture,
// and enough of its pixels must have the expected ink.
TEST_F(MenuPictures, FormsReadOnTheirWindows)
{
    struct Shot {
        const char* form;
        const char* hover;
        const char* file;
    } shots[] = {
        {"Login", nullptr, "menu_login"},        {"MainMenu", "Options", "menu_main"},
        {"Options", nullptr, "menu_options"},    {"IngameMenu", nullptr, "menu_ingame"},
        {"Quit", nullptr, "menu_quit"},          {"HowToPlay", nullptr, "menu_how_to_play"},
        {"Credits", nullptr, "menu_credits"},    {"Statistics", nullptr, "menu_statistics"},
        {"LostLife", nullptr, "menu_lost_life"},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.form);
        std::vector<uint32_t> p = Picture(shot.form, shot.hover, "MARINA", shot.file);
        ASSERT_FALSE(p.empty());
        // The lookup cannot be null here, because Picture returns an empty picture for an unknown
        // form and that was ruled out just above.
        const bool info = FindGuiForm(gui, shot.form)->model == "info";
        for (const ShownText& t : shown) {
            SCOPED_TRACE(t.name);
            EXPECT_GT(t.x0, 0);
            EXPECT_LT(t.x1, kWidth);
            EXPECT_GT(t.y0, 0);
            EXPECT_LT(t.y1, kHeight);
            if (t.x1 - t.x0 < 4) continue;  // an empty caption
            // Captions are white on their buttons (the one under the cursor orange);
            // the board's own texts are dark, the glass's light.
            const bool hovered = shot.hover && t.name == shot.hover;
            // A caption is orange when hovered and otherwise white; a label is dark on the info
            // board and white on the window.
            const Ink ink = t.caption ? (hovered ? Ink::Orange : Ink::White) : info ? Ink::Dark : Ink::White;
            const float share = ShareOf(gfx, p, t.x0, t.y0, t.x1, t.y1, ink);
            // Among the labels on the glass only the title is held to white. The others have had
            // their position checked by now and skip the ink check.
            if (ink == Ink::White && !t.caption && t.name != "Title") continue;  // tinted texts
            // In a box of 100 by 20 pixels more than 240 must show the ink.
            EXPECT_GT(share, 0.12f) << "the text does not stand out";
            if (hovered) {
                // The hover colour has to replace the white rather than lie beside it, so under 2
                // % of the box may still be white.
                EXPECT_LT(ShareOf(gfx, p, t.x0, t.y0, t.x1, t.y1, Ink::White), 0.02f);
            }
        }
    }
}

TEST_F(MenuPictures, WindowGlassIsSeeThroughAndTheBoardIsNot)
{
    // The spots are written as the form's origin plus an offset, so they must move along with
    // kWindowAt and kInfoAt.
    struct Spot {
        const char* form;
        Vec3 at;  // an empty spot on the glass or the board
        bool seeThrough;
    } spots[] = {{"MainMenu", {0, 200 - 17, -200}, true}, {"Statistics", {-62, 180 + 28, -200}, false}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.form);
        std::vector<uint32_t> overLevel = Picture(spot.form, nullptr, nullptr, nullptr);
        // The same form with only the background changed: a difference at the spot can come only
        // from what lies behind it.
        std::vector<uint32_t> overBlack = Picture(spot.form, nullptr, nullptr, nullptr, true);
        ASSERT_FALSE(overLevel.empty() || overBlack.empty());
        int x, y;
        Project(spot.at, &x, &y);
        const uint32_t a = PixelAt(gfx, overLevel, x, y), b = PixelAt(gfx, overBlack, x, y);
        if (spot.seeThrough) {
            EXPECT_FALSE(ColoursNear(a, b, 12)) << ColourText(a) << " " << ColourText(b);
            // Tinted blue-green, and not black where nothing is behind it.
            EXPECT_GT(Channel(b, 0), Channel(b, 16) + 20) << ColourText(b);
            EXPECT_GT(Luma(b), 30) << ColourText(b);
        } else {
            EXPECT_TRUE(ColoursNear(a, b, 2)) << ColourText(a) << " " << ColourText(b);
            // Two dark pixels would match as well, so the board must also be bright.
            EXPECT_GT(Luma(a), 150) << ColourText(a);
        }
    }
}

TEST_F(MenuPictures, PanelSitsAtTheTopOverALevel)
{
    GfxDevice* d = gfx.device;
    const Mat4 view = GfxGetTransform(d, GFX_VIEW);
    Mat4 toWorld;
    // The inverse view takes camera space to the world. Panel, light and texts are placed in
    // camera space and passed through it, which pins them to the picture wherever the camera
    // stands.
    ASSERT_TRUE(MatInverse(view, &toWorld, nullptr));
    const Vec3 at{0, 85.5f, 220};
    const Mat4 panel = MatMultiply(MatMultiply(MatRotationX(-kPi / 10), MatTranslation(at.x, at.y, at.z)), toWorld);
    // The order matters: entries 0 and 1 are the bars, drawn with their own frames before the
    // board at 2, and 4 is the close button that gets the red light.
    Model* parts[7] = {Common("UIProgress"), Common("UIProgressExp"), Common("UI"),      Common("UIMenuBut"),
                       Common("UICloseBut"), Common("UIWinBut"),      Common("UIMinBut")};
    for (Model* m : parts) ASSERT_NE(m, nullptr);

    GfxBeginScene(d);
    DrawLevel();
    // The panel's own light: one directional light from behind the eye.
    GfxLight light = {};
    light.diffuse = {0.9f, 0.99f, 0.99f, 0};
    // Transformed as a direction, so the camera's position does not enter into it.
    light.direction = Vec3Normalize(Vec3TransformNormal(Vec3Normalize({0.2f, -0.5f, 1}), toWorld));
    light.range = 1000;
    GfxSetLight(d, 2, light);
    // The level's two lights would add to the panel's colours. They go off while the panel is
    // drawn and come back on before the texts.
    GfxEnableLight(d, 0, false);
    GfxEnableLight(d, 1, false);
    GfxEnableLight(d, 2, true);
    GfxSetTexture(d, 0, LoadTexture(parts[2]->textureName));
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    // The frame number is the percentage, so frame 57 matches the "57%" written below.
    DrawModel(d, panel, parts[0], 57, false);
    DrawModel(d, panel, parts[1], 35, false);
    for (int i = 2; i < 7; ++i) {
        const bool hovered = i == 4;  // the close button, under the cursor
        if (hovered) {
            // A light affects the draws that follow it, so it turns red just before this button
            // and goes back right after. Otherwise the buttons drawn later would be red too.
            light.diffuse = {0.99f, 0.09f, 0.09f, 0};
            GfxSetLight(d, 2, light);
        }
        DrawModel(d, panel, parts[i], 0, false);
        if (hovered) {
            light.diffuse = {0.9f, 0.99f, 0.99f, 0};
            GfxSetLight(d, 2, light);
        }
    }
    GfxEnableLight(d, 2, false);
    GfxEnableLight(d, 0, true);
    GfxEnableLight(d, 1, true);
    struct PanelText {
        const char* text;
        uint32_t colour;
        float scale, dx, dy;
        bool centred;
    } panelTexts[] = {
        {"01:35", 0xFFD1591F, 0.26f, -112, -7, false},
        {"57%", 0xAA074155, 0.22f, -70, -5.5f, false},
        {"00123456", 0xFF074155, 0.24f, 45, -6, false},
        {"Rank: 3.Goldfish", 0xAAFFFFFF, 0.17f, 39, -12.3f, false},
        {"New rank bonus:", 0xFFFFCCCC, 0.25f, -2, -6, true},
        {"x1.5 to Bomb Range", 0xFFFFFFFF, 0.2f, -2, -12.5f, true},
    };
    for (const PanelText& pt : panelTexts) {
        TextObject* t = Text(pt.text, "main_font.gfd", pt.colour, 0, 0, 0, kPi / 3, pt.scale);
        // Centred texts add the x that InitText stored for a start at 0; the others use the offset
        // alone, so "01:35" begins at -112.
        const float x = (pt.centred ? t->x : 0) + at.x + pt.dx;
        // Five units nearer the eye than the panel's origin, then taken to the world like the
        // panel itself.
        GfxSetTransform(d, GFX_WORLD, MatMultiply(MatTranslation(x, at.y + pt.dy, at.z - 5), toWorld));
        DrawText(t, 0, 0, 0, false, true);
    }
    GfxEndScene(d);
    std::vector<uint32_t> p = ReadGfxPicture(gfx, "menu_panel");
    ASSERT_FALSE(p.empty());
    // The board spans the top of the picture and leaves the level below it.
    for (int x = 10; x < kWidth - 10; x += 20)
        for (int y : {4, 30, 55}) EXPECT_FALSE(ColoursNear(PixelAt(gfx, p, x, y), 0xFF0B4A66, 12)) << x << ", " << y;
    const uint32_t below = PixelAt(gfx, p, 400, 110);
    // The wall's water colour and the clear colour both have more blue than red (163 to 29 and 102
    // to 11); the near sand has not (156 to 217).
    EXPECT_EQ(Channel(below, 0) > Channel(below, 16), true) << ColourText(below);
    // The level bar at 57 %: filled on its left part, empty on its right.
    auto onBoard = [&](float x, float y) {
        // Takes a point in the panel model's own coordinates through the panel matrix to its
        // pixel. The z of -2 lies on the side facing the viewer.
        int sx, sy;
        Project(Vec3TransformCoord({x, y, -2}, panel), &sx, &sy);
        return PixelAt(gfx, p, sx, sy);
    };
    // Both points are at the same height on the bar, so they differ only in how far along it they
    // lie.
    const uint32_t filled = onBoard(-80, -0.5f), empty = onBoard(-42, -0.5f);
    EXPECT_GT(Channel(filled, 8), Channel(filled, 16) + 40) << ColourText(filled);  // sea-green
    EXPECT_FALSE(ColoursNear(filled, empty, 30)) << ColourText(filled) << " " << ColourText(empty);
    // The hovered close button is lit red, the window button beside it is not.
    const uint32_t close = onBoard(110.5f, -1.5f), window = onBoard(102, -1.5f);
    EXPECT_GT(Channel(close, 16), Channel(close, 8) + 20) << ColourText(close);
    EXPECT_LT(Channel(window, 16), Channel(window, 8)) << ColourText(window);
}

// Only the view changes; the projection from SetUp stays. Project reads both from the device, so
// the recorded boxes fit this camera too.
TEST_F(MenuPictures, FirstStartShowsTheLoginUnderTheStartCamera)
{
    // The very first menu is seen from the start-up camera, higher and nearer.
    GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH({0.1f, 400, -400}, {0, 0, 0}, {0, 1, 0}));
    std::vector<uint32_t> p = Picture("Login", "OK", nullptr, "menu_login_first_start");
    ASSERT_FALSE(p.empty());
    for (const ShownText& t : shown) {
        EXPECT_GT(t.x0, 0) << t.name;
        EXPECT_LT(t.x1, kWidth) << t.name;
        EXPECT_GT(t.y0, 0) << t.name;
        if (t.name == "OK") {
            EXPECT_GT(ShareOf(gfx, p, t.x0, t.y0, t.x1, t.y1, Ink::Orange), 0.12f);
        }
    }
    // The logo below the window is not hidden by it.
    int x, y;
    // The same point at which DrawForm places the logo; the two must change together.
    Project({0, -200, 20}, &x, &y);
    float gold = 0;
    // Samples 61 pixels along one row and counts those with strong red and limited blue. At least
    // 9 must qualify, and white pixels do not, because their blue is too high.
    for (int dx = -60; dx <= 60; dx += 2) {
        uint32_t c = PixelAt(gfx, p, x + dx, y);
        gold += Channel(c, 16) > 200 && Channel(c, 0) < 170;
    }
    EXPECT_GT(gold, 8);
}
