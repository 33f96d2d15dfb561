// Reading the menu description: what is taken from the file, what is left out and why,
// and files that are no description at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/messages.h"
#include "support/test_support.h"
#include "ui/gui.h"
#include "ui/gui_description.h"
#include "ui/menu_commands.h"
#include "world/game_state.h"

namespace {

// The result owns its description through the pointer, so returning it by value moves the pointer
// and the tables stay where they are.
struct Parsed {
    std::unique_ptr<GuiDescription> d{new GuiDescription};
    bool ok = false;
};

// Success is handed back instead of being asserted here, so that the tests of refused text can
// look at what the description holds afterwards.
Parsed Parse(const std::string& xml)
{
    Parsed p;
    p.ok = ParseGuiDescription(xml.c_str(), p.d.get());
    return p;
}

// These come first in each document that uses them, so Button is font 0 and Text is font 1. The
// tests rely on these indexes and on the names.
const std::string TwoFonts =
    "<Font FontFamily=\"main_font.gfd\" FontSize=\"0.42\" FontColor=\"FFEEDD11\">Button</Font>"
    "<Font FontFamily=\"text_font.gfd\" FontSize=\"0.3\" FontColor=\"80112233\">Text</Font>";

std::string GuiXml(const std::string& inner)
{
    return "<?xml version=\"1.0\" ?>\n<GUI>" + TwoFonts + inner + "</GUI>\n";
}

}  // namespace

TEST(GuiDescription, ReadsFontsFormsLabelsAndButtonsInTheirOrder)
{
    // The form mixes its elements on purpose: a button comes before the only Label, Menu has no
    // Caption at all, and Name has an empty one. One Label and two captions make three labels. The
    // font names are written in another case than their declarations and must still be found.
    Parsed p = Parse(GuiXml("<Form ModelName=\"info\">Statistics"
                         "<Button Left=\"-54\" Top=\"-76\" ModelName=\"Button\" OnClick=\"\" Caption=\"Go\" "
                         "Font=\"BUTTON\">OK</Button>"
                         "<Label Left=\"20\" Top=\"11\" Caption=\"00:00\" Font=\"text\">Time</Label>"
                         "<Button Left=\"54\" Top=\"-76\" ModelName=\"ButtonLeft\" OnClick=\"MainMenu\">Menu</Button>"
                         "<Button Left=\"0\" Top=\"4\" ModelName=\"Editbox\" OnClick=\"\" Caption=\"\" "
                         "Font=\"Button\">Name</Button>"
                         "</Form>"
                         "<Form><Label Left=\"1\" Top=\"2\" Caption=\"x\" Font=\"Text\"/></Form>"));
    ASSERT_TRUE(p.ok);
    const GuiDescription& d = *p.d;
    EXPECT_EQ(d.skipped, 0);
    ASSERT_EQ(d.fontCount, 2);
    EXPECT_STREQ(d.fonts[0].name, "Button");
    EXPECT_STREQ(d.fonts[0].family, "main_font.gfd");
    EXPECT_FLOAT_EQ(d.fonts[0].size, 0.42f);
    EXPECT_EQ(d.fonts[0].colour, 0xFFEEDD11u);
    EXPECT_EQ(d.fonts[1].colour, 0x80112233u);

    ASSERT_EQ(d.formCount, 2);
    const GuiFormDesc& stats = d.forms[0];
    EXPECT_STREQ(stats.name, "Statistics");
    EXPECT_STREQ(stats.modelName, "info");
    // Labels first, then the captions in button order; a caption is named like its
    // button, sits 5 lower and 5 in front, and an empty one still counts.
    ASSERT_EQ(stats.labelCount, 3);
    // Time is first although the OK button stands before it in the file, so captions are added
    // after the form's own labels.
    EXPECT_STREQ(stats.labels[0].name, "Time");
    EXPECT_EQ(stats.labels[0].font, 1);
    EXPECT_EQ(stats.labels[0].position.x, 20);
    EXPECT_EQ(stats.labels[0].position.y, 11);
    EXPECT_EQ(stats.labels[0].position.z, 0);
    EXPECT_STREQ(stats.labels[1].name, "OK");
    EXPECT_STREQ(stats.labels[1].caption, "Go");
    EXPECT_EQ(stats.labels[1].font, 0);
    EXPECT_EQ(stats.labels[1].position.x, -54);
    // The button's Top of -76 less 5 gives -81.
    EXPECT_EQ(stats.labels[1].position.y, -81);
    EXPECT_EQ(stats.labels[1].position.z, -5);
    EXPECT_STREQ(stats.labels[2].name, "Name");
    EXPECT_STREQ(stats.labels[2].caption, "");
    ASSERT_EQ(stats.buttonCount, 3);
    EXPECT_STREQ(stats.buttons[0].name, "OK");
    EXPECT_STREQ(stats.buttons[0].modelName, "Button");
    EXPECT_STREQ(stats.buttons[0].target, "");
    EXPECT_STREQ(stats.buttons[1].target, "MainMenu");
    EXPECT_EQ(stats.buttons[1].left, 54);
    EXPECT_EQ(stats.buttons[1].top, -76);

    // Names and the model fall back to their defaults.
    EXPECT_STREQ(d.forms[1].name, "None");
    // The second form has neither a text nor a ModelName, and its label has no text either.
    EXPECT_STREQ(d.forms[1].modelName, "window");
    EXPECT_STREQ(d.forms[1].labels[0].name, "None");
}

TEST(GuiDescription, LeavesOutUnusableElementsAndKeepsTheRest)
{
    // Each element lacks or spoils just one thing, so a case fails for the reason given in its
    // second field.
    const struct {
        const char* element;
        const char* why;
    } cases[] = {
        {"<Label Top=\"1\" Caption=\"a\" Font=\"Text\">L</Label>", "no Left"},
        {"<Label Left=\"1\" Top=\"up\" Caption=\"a\" Font=\"Text\">L</Label>", "a Top that is no number"},
        {"<Label Left=\"1\" Top=\"1\" Font=\"Text\">L</Label>", "no Caption"},
        {"<Label Left=\"1\" Top=\"1\" Caption=\"a\">L</Label>", "no Font"},
        {"<Label Left=\"1\" Top=\"1\" Caption=\"a\" Font=\"Huge\">L</Label>", "a font nobody declared"},
        {"<Button Left=\"1\" Top=\"1\" OnClick=\"\">B</Button>", "no ModelName"},
        {"<Button Left=\"1\" Top=\"1\" ModelName=\"Button\">B</Button>", "no OnClick"},
        {"<Button Top=\"1\" ModelName=\"Button\" OnClick=\"\">B</Button>", "no Left"},
        {"<Button Left=\"1\" Top=\"1\" ModelName=\"Button\" OnClick=\"\" Caption=\"c\">B</Button>",
         "a caption without a font"},
        {"<Button Left=\"1\" Top=\"1\" ModelName=\"Button\" OnClick=\"\" Caption=\"c\" Font=\"Huge\">B</Button>",
         "a caption in an unknown font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The bad element stands between a good label and a good button, with another form after
        // it. This shows that reading goes on both within the form and beyond it.
        Parsed p = Parse(GuiXml(std::string("<Form>F") +
                                "<Label Left=\"0\" Top=\"0\" Caption=\"kept\" Font=\"Text\">K</Label>" +
                             c.element +
                             "<Button Left=\"0\" Top=\"0\" ModelName=\"Button\" OnClick=\"\">Kept</Button></Form>"
                             "<Form>After</Form>"));
        ASSERT_TRUE(p.ok);
        // A button with an unusable caption counts once: it is left out whole, and its caption is
        // not counted as a second loss.
        EXPECT_EQ(p.d->skipped, 1);
        // The form After has no labels or buttons and is kept all the same.
        ASSERT_EQ(p.d->formCount, 2);
        const GuiFormDesc& f = p.d->forms[0];
        ASSERT_EQ(f.labelCount, 1);
        EXPECT_STREQ(f.labels[0].caption, "kept");
        ASSERT_EQ(f.buttonCount, 1);
        EXPECT_STREQ(f.buttons[0].name, "Kept");
    }
}

TEST(GuiDescription, FullTablesLeaveOutWhatDoesNotFit)
{
    std::string fonts, forms, buttons, labels;
    // With the two fonts in front there are 19 for 16 places. F13 lands at index 2 + 13 = 15, and
    // F14 to F16 are left out. They give no size or colour, which does not count against them.
    for (int i = 0; i < 17; ++i) fonts += "<Font FontFamily=\"f.gfd\">F" + std::to_string(i) + "</Font>";
    // Big takes the first place, so Form30 lands at index 31, while Form31 and Form32 do not fit.
    for (int i = 0; i < 33; ++i) forms += "<Form>Form" + std::to_string(i) + "</Form>";
    for (int i = 0; i < 20; ++i) labels += "<Label Left=\"0\" Top=\"0\" Caption=\"l\" Font=\"Text\">L</Label>";
    // 33 buttons, each but the last with a caption: 20 labels and 12 captions fill the
    // 32 labels, so 20 captions are left out, and the 33rd button.
    for (int i = 0; i < 33; ++i)
        buttons += "<Button Left=\"0\" Top=\"0\" ModelName=\"Button\" OnClick=\"\"" +
                   std::string(i < 32 ? " Caption=\"c\" Font=\"Text\"" : "") + ">B" + std::to_string(i) + "</Button>";
    Parsed p = Parse("<GUI>" + TwoFonts + fonts + "<Form>Big" + labels + buttons + "</Form>" + forms + "</GUI>");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.d->fontCount, MaxGuiFonts);
    EXPECT_STREQ(p.d->fonts[15].name, "F13");
    EXPECT_EQ(p.d->formCount, MaxGuiForms);
    EXPECT_STREQ(p.d->forms[31].name, "Form30");
    const GuiFormDesc& big = p.d->forms[0];
    EXPECT_EQ(big.labelCount, MaxFormLabels);
    // The 20 labels fill indexes 0 to 19 and the captions of B0 to B11 fill 20 to 31.
    EXPECT_STREQ(big.labels[31].name, "B11");
    EXPECT_EQ(big.buttonCount, MaxFormButtons);
    // B12 to B31 lose their captions but stay as buttons. A full label table costs only the
    // caption, unlike a caption in an unknown font, which costs the button. The 33rd button has no
    // caption, so it adds exactly one to the count.
    EXPECT_STREQ(big.buttons[31].name, "B31");
    // 3 fonts, 2 forms, 20 captions and 1 button.
    EXPECT_EQ(p.d->skipped, 3 + 2 + 20 + 1);
}

TEST(GuiDescription, FontSizesAndColoursReadAsTheGameReadsThem)
{
    // The good rows show what is tolerated: leading blanks, an exponent, an optional 0x, either
    // letter case, and trailing letters after a number, so 12abc reads as 12. In the bad rows,
    // 1FFFFFFFF needs 33 bits and 1e300 is beyond a float.
    const struct {
        const char* size;
        const char* colour;
        float wantSize;
        uint32_t wantColour;
    } cases[] = {
        {"0.25", "FF00FF00", 0.25f, 0xFF00FF00u},
        {" 1.5e0", "0xff00ff00", 1.5f, 0xFF00FF00u},
        {"12abc", " 7f", 12, 0x7Fu},
        // Not a number, or not one that fits: the defaults.
        {"big", "zz", 0.5f, 0xFFFFFFFFu},
        {"nan", "1FFFFFFFF", 0.5f, 0xFFFFFFFFu},
        {"1e300", "", 0.5f, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " / " + c.colour);
        Parsed p = Parse(std::string("<GUI><Font FontFamily=\"a.gfd\" FontSize=\"") + c.size + "\" FontColor=\"" +
                         c.colour + "\">A</Font></GUI>");
        ASSERT_TRUE(p.ok);
        // A bad size or colour falls back to its default without costing the font its place.
        ASSERT_EQ(p.d->fontCount, 1);
        EXPECT_FLOAT_EQ(p.d->fonts[0].size, c.wantSize);
        EXPECT_EQ(p.d->fonts[0].colour, c.wantColour);
    }
}

TEST(GuiDescription, LongTextsStayWithinTheirFields)
{
    // 129 and 128 sit on either side of the caption limit, while 100 is well over what a name can
    // hold.
    const std::string longName(100, 'N'), longCaption(129, 'c'), fullCaption(128, 'c');
    Parsed p = Parse(GuiXml("<Form>" + longName + "<Label Left=\"0\" Top=\"0\" Caption=\"" + longCaption +
                         "\" Font=\"Text\">" + longName + "</Label><Label Left=\"0\" Top=\"0\" Caption=\"" +
                         fullCaption + "\" Font=\"Text\">Full</Label><Button Left=\"0\" Top=\"0\" ModelName=\"" +
                         longName + "\" OnClick=\"" + longName + "\">B</Button></Form>"));
    ASSERT_TRUE(p.ok);
    const GuiFormDesc& f = p.d->forms[0];
    // Names are cut to 63 characters, whereas an overlong caption is emptied and an overlong model
    // name costs the whole button.
    EXPECT_EQ(std::string(f.name), longName.substr(0, 63));
    EXPECT_EQ(std::string(f.labels[0].name), longName.substr(0, 63));
    // A text shows at most 128 characters: a longer caption would never show, so it is
    // kept empty; one of 128 is kept whole.
    EXPECT_STREQ(f.labels[0].caption, "");
    EXPECT_EQ(std::string(f.labels[1].caption), fullCaption);
    // A model name that does not fit could only load another model: the button is left out.
    EXPECT_EQ(f.buttonCount, 0);
    // Only the button counts as skipped; the cut names and the emptied caption do not.
    EXPECT_EQ(p.d->skipped, 1);
}

TEST(GuiDescription, TextThatIsNoDescriptionIsRefused)
{
    for (const char* text : {"", "<Other><Form>A</Form></Other>", "<GUI><Form>A</Form>", "not xml at all", "<GUI"}) {
        SCOPED_TRACE(text);
        Parsed p = Parse(text);
        EXPECT_FALSE(p.ok);
        // The third text contains a form before it breaks off, so this also proves that a refused
        // description keeps nothing of what came before the error.
        EXPECT_EQ(p.d->formCount, 0);
        EXPECT_EQ(p.d->fontCount, 0);
    }
}

// A broken description leaves the game without menus, and everything that works the
// menus goes on without them.
TEST(GuiDescription, ABrokenFileLeavesTheGameRunningWithoutMenus)
{
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<Form>";
    // The form and label carry the names used by the calls below, so those calls would find
    // something if any part of a broken file were kept.
    const std::string valid =
        GuiXml("<Form>Login<Label Left=\"0\" Top=\"0\" Caption=\"/\" Font=\"Text\">Edit</Label></Form>");
    // The flag tells a missing file from an empty one, as both have an empty text. The oversized
    // case pads a well-formed document with a comment of MaxGuiFileBytes blanks, so its size is
    // the only thing wrong with it.
    const struct {
        const char* what;
        std::string text;
        bool write;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"truncated", valid.substr(0, valid.size() / 2), true},
        {"deeply nested", "<GUI>" + deep + "</GUI>", true},
        {"over the size limit", GuiXml("<!--" + std::string(MaxGuiFileBytes, ' ') + "-->"), true},
        {"with an internal DOCTYPE subset", "<!DOCTYPE GUI [<!ENTITY a \"b\">]>" + valid, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // LoadGuiDescription takes no path, so the folder has to be in place before the file is
        // written and loaded.
        TempWorkingFolder folder;
        if (c.write) WriteTextFile(folder.dir.File("Data/GUI.xml"), c.text);
        EXPECT_FALSE(LoadGuiDescription());
        EXPECT_EQ(gui.formCount, 0);
        EXPECT_EQ(CurrentForm(), nullptr);

        SelectForm("Login");
        SetLabelText("Login", "Edit", "A", false);
        ShowMenuWindow();
        // 200 steps of 1/60 s are about 3.3 s, by which time the window must have finished coming
        // in even without a form.
        for (int i = 0; i < 200; ++i) AnimateMenuWindow(1.0f / 60);
        EXPECT_EQ(gui.phase, MenuShown);
        DrawMenuWindow();
        HandleMenuKey('A');
        HandleMenuKey(VkReturn);
        HandleMenuKey(VkEscape);
        EXPECT_FALSE(DispatchCommand(nullptr, "OK"));
        EXPECT_FALSE(ClickPicker());
        MovePicker(10, 10);
        // Neither Return nor Escape nor the click may have left the menu state.
        EXPECT_EQ(gameState, Menu);
        // The menu and the game state are shared by all rounds, so both are reset here; otherwise
        // the next case would start with the window already shown.
        ResetGui();
        ResetFrameState();
    }
}
