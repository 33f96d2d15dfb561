// The menu window and the cursor: forms found by name, the half turn between forms, the
// slide in and out, the picker pointing at buttons, hover and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "menu_fixture.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "ui/menu_commands.h"
#include "world/game_state.h"
#include "world/input.h"

namespace {

constexpr float Pi = 3.14159265f;

int PlayingSounds()
{
    int n = 0;
    for (qcSound* s = soundBank.head.next; s; s = s->next) ++n;
    return n;
}

}  // namespace

TEST_F(MenuTest, FormsAreFoundByNameInAnyCaseAndLabelsByTheirExactName)
{
    SelectForm("options");
    ASSERT_NE(CurrentForm(), nullptr);
    EXPECT_STREQ(CurrentForm()->name, "Options");
    SelectForm("No such form");
    EXPECT_STREQ(CurrentForm()->name, "Options");
    EXPECT_EQ(FindForm("MAINMENU"), Form("MainMenu"));

    SetLabelText("options", "SoundLabel", "Sound 40%", true);
    EXPECT_STREQ(Label("Options", "SoundLabel")->text, "Sound 40%");
    SetLabelText("Options", "soundlabel", "Sound 0%", true);
    EXPECT_STREQ(Label("Options", "SoundLabel")->text, "Sound 40%");
}

TEST_F(MenuTest, AButtonWithAnEmptyCaptionStillGetsItsLabel)
{
    std::unique_ptr<GuiDescription> d(new GuiDescription);
    ASSERT_TRUE(ParseGuiDescription(
        "<GUI><Font FontFamily=\"main_font.gfd\" FontSize=\"0.4\" FontColor=\"FFFFFFFF\">Button</Font>"
        "<Form>Blank<Button Left=\"0\" Top=\"0\" ModelName=\"Button\" OnClick=\"\" Caption=\"\" "
        "Font=\"Button\">Empty</Button></Form></GUI>",
        d.get()));
    BuildGuiForms(*d);
    ShowFormAtRest("Blank");
    TextObject* caption = Label("Blank", "Empty");
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(caption->text, "");
    EXPECT_NE(caption->vertexBuffer, nullptr);
    PointAtButton("Empty");
    EXPECT_EQ(caption->colour, HoverColour);
}

TEST_F(MenuTest, TheWindowFlipsHalfRoundToEachNewForm)
{
    // The first menu comes with a half turn, and rests turned round.
    EXPECT_TRUE(gui.flipping);
    ASSERT_TRUE(Settle());
    EXPECT_FLOAT_EQ(gui.flipAngle, Pi);
    EXPECT_FALSE(gui.flipSide);
    // The next turns it back to the front, about 0.8 s later at 4 radians a second.
    StartFlip();
    int frames = 0;
    while (gui.flipping && frames < 600) {
        AnimateMenuWindow(1.0f / 60);
        ++frames;
    }
    EXPECT_FLOAT_EQ(gui.flipAngle, 0);
    EXPECT_TRUE(gui.flipSide);
    EXPECT_EQ(frames, 48);
}

TEST_F(MenuTest, DuringAFlipNoButtonIsDrawnOrPressed)
{
    ShowFormAtRest("MainMenu");
    GuiForm* form = CurrentForm();
    int texts = 0;
    for (int i = 0; i < form->labelCount; ++i) texts += form->labels[i].triangleCount > 0;
    ASSERT_GT(form->buttonCount, 0);
    ASSERT_GT(texts, 0);

    GfxResetStats(gfx.device);
    DrawFrame(0);
    const uint32_t atRest = GfxGetStats(gfx.device).draws;
    PointAtButton("Options");
    StartFlip();
    GfxResetStats(gfx.device);
    DrawFrame(0);
    EXPECT_EQ(GfxGetStats(gfx.device).draws + uint32_t(form->buttonCount + texts), atRest);
    EXPECT_FALSE(ClickPicker());
    EXPECT_FALSE(Press("Options"));
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");

    ASSERT_TRUE(Settle());
    PointAtButton("Options");
    EXPECT_TRUE(ClickPicker());
    EXPECT_STREQ(CurrentForm()->name, "Options");
}

TEST_F(MenuTest, LargeJumpsRightOrDownAreIgnoredButNotLeftOrUp)
{
    const struct {
        float dx, dy;
        float wantX, wantY;  // where the cursor goes from the centre
    } cases[] = {
        {75, 0, 0.3f, 0},       {76, 0, 0, 0},          {0, 76, 0, 0},     {100, -10, 0, 0},
        {-76, 0, -0.304f, 0},   {0, -76, 0, 0.304f},    {-200, -200, -0.8f, 0.8f},
        {10, 20, 0.04f, -0.08f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        gui.cursorX = gui.cursorY = 0;
        EXPECT_FALSE(MovePicker(c.dx, c.dy));
        EXPECT_NEAR(gui.cursorX, c.wantX, 1e-5f);
        EXPECT_NEAR(gui.cursorY, c.wantY, 1e-5f);
    }
    // The cursor stops at the edges of the view, and says so.
    gui.cursorX = gui.cursorY = 0.9f;
    EXPECT_TRUE(MovePicker(-600, 0));
    EXPECT_FLOAT_EQ(gui.cursorX, -1);
    EXPECT_TRUE(MovePicker(0, -60));
    EXPECT_FLOAT_EQ(gui.cursorY, 1);
}

TEST_F(MenuTest, HoveringAButtonTurnsItsCaptionOrangeAndLeavingItRestoresIt)
{
    ShowFormAtRest("MainMenu");
    TextObject* options = Label("MainMenu", "Options");
    TextObject* start = Label("MainMenu", "Start");
    ASSERT_NE(options, nullptr);
    const uint32_t base = options->colour;
    ASSERT_NE(base, HoverColour);

    PointAtButton("Options");
    EXPECT_EQ(options->colour, HoverColour);
    EXPECT_EQ(Button("MainMenu", "Options")->targetScale, 0.86f);
    EXPECT_NE(start->colour, HoverColour);
    EXPECT_EQ(Button("MainMenu", "Start")->targetScale, 0.9f);
    // The button eases towards its hover size as it is drawn.
    DrawFrame(0);
    EXPECT_NEAR(Button("MainMenu", "Options")->scale, 0.9f - 0.04f * 0.05f, 1e-6f);

    // Off the window: every caption has its own colour again.
    PointAtWorld({0, 400, -200});
    EXPECT_EQ(options->colour, base);
    EXPECT_EQ(options->baseColour, base);
    EXPECT_EQ(Button("MainMenu", "Options")->targetScale, 0.9f);

    // Every label named like the button lights up with it: the "Players" button and
    // the "[name]" label above it share the name "Player".
    PointAtButton("Player");
    int lit = 0;
    GuiForm* form = CurrentForm();
    for (int i = 0; i < form->labelCount; ++i)
        if (std::strcmp(form->labels[i].name, "Player") == 0) lit += form->labels[i].colour == HoverColour;
    EXPECT_EQ(lit, 2);
}

TEST_F(MenuTest, TheWindowSlidesInAndOutAndTheGameGoesOnWhereItWas)
{
    const struct {
        const char* form;
        int from;
        bool pausedAfter;
    } cases[] = {
        {"IngameMenu", LevelIntro, false},  // back to a level: its pause ends
        {"LostLife", LevelIntro, false},
        {"MainMenu", MapScreen, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        SelectForm(c.form);
        gui.flipping = false;
        gameState = c.from;
        Paused = true;
        ShowMenuWindow();
        EXPECT_EQ(gameState, Menu);
        EXPECT_TRUE(gui.visible);
        EXPECT_EQ(gui.stateAfterHide, c.from);
        const bool window = CurrentFormIsWindow();
        // A window comes down from above the view, the board from the right.
        EXPECT_FLOAT_EQ(window ? gui.windowPosition.y : gui.windowPosition.x, window ? 530.0f : 500.0f);
        ASSERT_TRUE(Settle());
        EXPECT_NEAR(window ? gui.windowPosition.y : gui.windowPosition.x, window ? 200 : 0, 1.0f);
        EXPECT_EQ(gameState, Menu);

        HideMenuWindow();
        EXPECT_EQ(gui.phase, MenuHiding);
        ASSERT_TRUE(Settle());
        EXPECT_FALSE(gui.visible);
        EXPECT_EQ(gameState, c.from);
        EXPECT_EQ(Paused, c.pausedAfter);
        EXPECT_NEAR(window ? gui.windowPosition.y : gui.windowPosition.x, window ? 530 : -500, 1.0f);
    }
}

TEST_F(MenuTest, ShowingTheMenuPutsThePointerInTheWindowsMiddle)
{
    input.window = gfx.window;
    WarpCursor(gfx.window, 10, 20);
    ShowMenuWindow();
    int x = 0, y = 0;
    EXPECT_TRUE(GetCursorPosition(gfx.window, &x, &y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    input.window = nullptr;
}

TEST_F(MenuTest, AClickPlaysTheClickSoundsAndTheNextWaitsForTheCursor)
{
    ASSERT_TRUE(InitAudioLoopback(22050));
    ShowFormAtRest("Login");
    // The name field's backdrop is a button of no command and no target: the click still
    // counts.
    PointAtButton("NameBox");
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        SeedGameRandom(seed);
        const int first = GameRandom() % 4;
        SeedGameRandom(seed);
        ResetSoundBank();
        ASSERT_TRUE(ClickPicker());
        // From a random one of the four clicks to the last, all at once.
        EXPECT_EQ(PlayingSounds(), 4 - first);
        EXPECT_STREQ(CurrentForm()->name, "Login");
        // The cursor's click runs its 16 frames at 60 a second before the next click.
        EXPECT_FALSE(ClickPicker());
        AnimateCursor(14.5f / 60);
        EXPECT_FALSE(ClickPicker());
        AnimateCursor(1.0f / 60);
        EXPECT_FALSE(gui.clicking);
    }
    // Pointing at nothing is no click.
    PointAtWorld({0, 400, -200});
    EXPECT_FALSE(ClickPicker());
    ResetSoundBank();
    ShutdownAudio();
}

TEST_F(MenuTest, WithoutThePickerModelNothingIsUnderTheCursor)
{
    ShowFormAtRest("MainMenu");
    gui.pickerModel = nullptr;
    EXPECT_EQ(PickerTree(), nullptr);
    PointAtButton("Options");
    EXPECT_NE(Label("MainMenu", "Options")->colour, HoverColour);
    EXPECT_EQ(Button("MainMenu", "Options")->targetScale, 0.9f);
    EXPECT_FALSE(ClickPicker());
    EXPECT_STREQ(CurrentForm()->name, "MainMenu");
    // The keyboard still works the menus.
    EXPECT_TRUE(Press("Options"));
}
