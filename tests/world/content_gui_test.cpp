// The generated menu description and menu models, read from the install folder by the
// game's own readers: the forms, buttons and labels the commands rely on exist under
// their exact names, every element is complete and within the game's tables, every font
// and model it names loads, every form can be reached and left, texts fit where they
// are shown, and the picker cast along the mouse ray picks exactly the button under it.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/gui_file.h"
#include "support/world_reset.h"
#include "world/pick_tree.h"
#include "world/text.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;

struct InstalledGuiDescription : ::testing::Test {
    char oldCwd[4096];
    GuiFile gui;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(ReadGuiFile("Data\\GUI.xml", &gui));
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }
};

// A model file's first frame as the game's parser sees it.
struct ParsedModel {
    std::vector<uint8_t> bytes;
    ModelFileContents contents{};
    bool ok = false;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
};

ParsedModel Parse(const std::string& name, uint32_t frame = 0)
{
    ParsedModel m;
    const std::string path = "Models\\Common\\" + name;
    if (!ReadGameFile((path + ".mdl").c_str(), &m.bytes)) return m;
    m.ok = ParseModelFile(path.c_str(), m.bytes.data(), m.bytes.size(), &m.contents) && m.contents.hasMesh &&
           frame < m.contents.frameCount;
    if (!m.ok) return m;
    for (uint32_t v = 0; v < m.contents.vertexCount; ++v) {
        float p[3];
        std::memcpy(p, m.contents.vertices + (size_t(frame) * m.contents.vertexCount + v) * 32, 12);
        m.lo = {std::min(m.lo.x, p[0]), std::min(m.lo.y, p[1]), std::min(m.lo.z, p[2])};
        m.hi = {std::max(m.hi.x, p[0]), std::max(m.hi.y, p[1]), std::max(m.hi.z, p[2])};
    }
    return m;
}

// Width of a text as the game lays it out with this font at this scale.
float TextWidth(const FontEntry& font, const std::string& text, float scale)
{
    float w = 0;
    for (char c : text) {
        int j = -1;
        for (int k = 0; k < font.glyphCount && j < 0; ++k)
            if (font.characters[k] == c) j = k;
        w += j >= 0 ? float(font.w[j]) * scale - 0.2f : 3.2f;
    }
    return w;
}

// What a form's commands do with the menus, beyond a button's OnClick: the forms a
// command goes to itself, and the commands that close the menus (to the game, the map or
// the desktop). Anything else falls back to the OnClick target.
const std::map<std::string, std::vector<std::string>> kCommandTargets = {
    {"login.ok", {"MainMenu"}},           {"options.ok", {"MainMenu", "IngameMenu"}},
    {"options.cancel", {"MainMenu", "IngameMenu"}}, {"quit.cancel", {"MainMenu", "IngameMenu"}},
    {"statistics.menu", {"MainMenu"}},
};
const std::set<std::string> kClosingCommands = {"mainmenu.start", "ingamemenu.continue", "ingamemenu.restart",
                                                "ingamemenu.map", "quit.quit", "statistics.ok", "lostlife.ok"};
// Commands that do their work and then still follow the OnClick target.
const std::set<std::string> kContinuingCommands = {"login.profileleft", "login.profileright", "mainmenu.options",
                                                   "ingamemenu.options", "mainmenu.player"};

std::string Lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST_F(InstalledGuiDescription, OneDescriptionFileServesBothNames)
{
    // Start-up finds the data by "Data\gui.xml"; the menus read "Data\GUI.xml".
    int spellings = 0;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadGameFile("Data\\GUI.xml", &bytes));
    char a[4096], b[4096];
    ASSERT_TRUE(ResolveGamePath("Data\\GUI.xml", a, sizeof a));
    ASSERT_TRUE(ResolveGamePath("Data\\gui.xml", b, sizeof b));
    EXPECT_STREQ(a, b);
    char folder[4096];
    ASSERT_TRUE(ResolveGamePath("Data", folder, sizeof folder));
    for (const char* name : {"GUI.xml", "gui.xml", "Gui.xml", "GUI.XML", "gui.XML"}) {
        std::string path = std::string(folder) + "/" + name;
        if (access(path.c_str(), F_OK) == 0) ++spellings;
    }
    EXPECT_EQ(spellings, 1);
    EXPECT_FALSE(gui.forms.empty());
}

TEST_F(InstalledGuiDescription, HoldsWhatTheCommandsUseUnderTheirExactNames)
{
    const struct {
        const char* form;
        std::vector<const char*> buttons, labels;
    } needed[] = {
        {"Login", {"OK", "ProfileLeft", "ProfileRight"}, {"Edit"}},
        {"MainMenu", {"Start", "Options", "Player"}, {"Player"}},
        {"IngameMenu", {"Continue", "Restart", "Map", "Options"}, {}},
        {"Options",
         {"SoundLeft", "SoundRight", "MusicLeft", "MusicRight", "ResLeft", "ResRight", "FSLeft", "FSRight", "OK",
          "Cancel"},
         {"SoundLabel", "MusicLabel", "ResLabel", "FSLabel"}},
        {"Quit", {"Quit", "Cancel"}, {}},
        {"Statistics",
         {"OK", "Menu"},
         {"Time", "AceTime", "TimeBonus", "Fishes", "FishesBonus", "Combos", "SkillBonus", "TotalBonus"}},
        {"LostLife", {"OK"}, {}},
    };
    for (const auto& n : needed) {
        SCOPED_TRACE(n.form);
        const GuiFileForm* form = FindGuiForm(gui, n.form);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->name, n.form);  // code selects and labels these by their exact names
        for (const char* b : n.buttons) EXPECT_NE(FindGuiButton(*form, b), nullptr) << b;
        for (const char* l : n.labels) EXPECT_NE(FindGuiLabel(*form, l), nullptr) << l;
    }
    // The empty name field shows "/" (typing replaces it).
    EXPECT_EQ(FindGuiLabel(*FindGuiForm(gui, "Login"), "Edit")->caption, "/");
    // Commands that go on to the button's target need the right one, and stepping
    // through the saved players must stay on the form.
    const struct {
        const char* form;
        const char* button;
        const char* target;
    } targets[] = {{"MainMenu", "Options", "Options"},
                   {"IngameMenu", "Options", "Options"},
                   {"MainMenu", "Player", "Login"},
                   {"Login", "ProfileLeft", ""},
                   {"Login", "ProfileRight", ""}};
    for (const auto& t : targets)
        EXPECT_EQ(FindGuiButton(*FindGuiForm(gui, t.form), t.button)->onClick, t.target) << t.form << "." << t.button;
    // Enter presses "OK" where a form has one; forms that Escape should leave have a
    // "Back" leading to a form.
    for (const char* form : {"HowToPlay", "Credits", "MainMenu"}) {
        const GuiFileButton* back = FindGuiButton(*FindGuiForm(gui, form), "Back");
        ASSERT_NE(back, nullptr) << form;
        EXPECT_NE(FindGuiForm(gui, back->onClick), nullptr) << form;
    }
}

TEST_F(InstalledGuiDescription, EveryElementIsCompleteAndWithinTheTables)
{
    GfxFixture gfx;
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    EXPECT_LE(gui.forms.size(), 32u);
    EXPECT_LE(gui.fonts.size(), 16u);
    // The font cache holds ten files, shared with the game's own three.
    std::set<std::string> files = {"main_font.gfd", "text_font.gfd", "term2.gfd"};
    for (const GuiFileFont& f : gui.fonts) {
        SCOPED_TRACE(f.name);
        EXPECT_GT(f.size, 0.1);
        EXPECT_NE(f.colour >> 24, 0u);
        EXPECT_NE(f.colour, HoverColour);  // the hover colour would never turn back
        EXPECT_NE(FindFont(f.family.c_str()), nullptr) << f.family;
        files.insert(f.family);
    }
    EXPECT_LE(files.size(), size_t(MaxFonts));
    std::set<std::string> formNames;
    for (const GuiFileForm& form : gui.forms) EXPECT_TRUE(formNames.insert(Lower(form.name)).second) << form.name;

    auto checkText = [&](const std::string& where, const std::string& caption, const std::string& fontName) {
        const GuiFileFont* font = FindGuiFont(gui, fontName);
        ASSERT_NE(font, nullptr) << where << " names the font " << fontName;
        const FontEntry* entry = FindFont(font->family.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_LE(caption.size(), size_t(MaxTextLength)) << where;
        for (char c : caption)
            EXPECT_TRUE(c == ' ' || std::memchr(entry->characters, c, size_t(entry->glyphCount)))
                << where << ": '" << c << "' has no glyph";
    };
    for (const GuiFileForm& form : gui.forms) {
        SCOPED_TRACE(form.name);
        EXPECT_TRUE(form.model == "window" || form.model == "info") << form.model;
        EXPECT_FALSE(form.buttons.empty());
        size_t labels = form.labels.size();
        for (const GuiFileLabel& l : form.labels) {
            EXPECT_TRUE(l.hasLeft && l.hasTop && l.hasCaption && l.hasFont) << l.name;
            checkText(l.name, l.caption, l.font);
        }
        std::set<std::string> names;
        for (const GuiFileButton& b : form.buttons) {
            SCOPED_TRACE(b.name);
            EXPECT_TRUE(names.insert(b.name).second) << "a second button of that name";
            EXPECT_TRUE(b.hasLeft && b.hasTop && b.hasModel && b.hasOnClick);
            EXPECT_TRUE(b.onClick.empty() || FindGuiForm(gui, b.onClick)) << b.onClick;
            const std::string path = "Models\\Common\\" + b.model;
            EXPECT_TRUE(IsPickablePath(path.c_str())) << b.model;
            Model* model = LoadModel(path.c_str());
            ASSERT_NE(model, nullptr) << b.model;
            EXPECT_TRUE(model->pickRoot.left || model->pickRoot.triangleCount > 0) << b.model << " has no picking tree";
            if (b.hasCaption) {
                ++labels;
                EXPECT_TRUE(b.hasFont);
                checkText(b.name, b.caption, b.font);
            }
        }
        EXPECT_LE(labels, 32u);
        EXPECT_LE(form.buttons.size(), 32u);
    }
}

TEST_F(InstalledGuiDescription, EveryFormCanBeReachedAndLeft)
{
    // Forms the game opens by itself: the first form at start, the in-game menu from a
    // level, the notices at a lost life and a won level.
    const std::vector<std::string> entries = {"Login", "MainMenu", "IngameMenu", "LostLife", "Statistics"};
    std::map<std::string, std::set<std::string>> next;
    std::set<std::string> closes;
    for (const GuiFileForm& form : gui.forms)
        for (const GuiFileButton& b : form.buttons) {
            const std::string command = Lower(form.name + "." + b.name);
            auto own = kCommandTargets.find(command);
            if (kClosingCommands.count(command)) closes.insert(Lower(form.name));
            else if (own != kCommandTargets.end())
                for (const std::string& to : own->second) next[Lower(form.name)].insert(Lower(to));
            else if (!b.onClick.empty() &&
                     (kContinuingCommands.count(command) || !kCommandTargets.count(command)))
                next[Lower(form.name)].insert(Lower(b.onClick));
        }
    std::set<std::string> reached;
    std::vector<std::string> todo;
    for (const std::string& e : entries) {
        ASSERT_NE(FindGuiForm(gui, e), nullptr) << e;
        todo.push_back(Lower(e));
    }
    while (!todo.empty()) {
        std::string f = todo.back();
        todo.pop_back();
        if (!reached.insert(f).second) continue;
        for (const std::string& to : next[f]) todo.push_back(to);
    }
    for (const GuiFileForm& form : gui.forms) {
        const std::string f = Lower(form.name);
        EXPECT_TRUE(reached.count(f)) << form.name << " cannot be reached";
        // From every form a way leads out of the menus.
        std::set<std::string> seen;
        std::vector<std::string> walk{f};
        bool out = false;
        while (!walk.empty() && !out) {
            std::string g = walk.back();
            walk.pop_back();
            if (!seen.insert(g).second) continue;
            out = closes.count(g) > 0;
            for (const std::string& to : next[g]) walk.push_back(to);
        }
        EXPECT_TRUE(out) << form.name << " leads nowhere";
    }
}

TEST_F(InstalledGuiDescription, TextsFitTheirButtonsAndWindowsWithoutCoveringEachOther)
{
    GfxFixture gfx;
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    struct Box {
        std::string what;
        float x0, y0, x1, y1;
    };
    auto overlap = [](const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
    for (const GuiFileForm& form : gui.forms) {
        SCOPED_TRACE(form.name);
        const ParsedModel board = Parse(form.model == "window" ? "Window" : "Info");
        ASSERT_TRUE(board.ok);
        std::vector<Box> texts, buttons;
        auto textBox = [&](const std::string& what, const std::string& caption, const std::string& fontName, float left,
                           float top) {
            const GuiFileFont* font = FindGuiFont(gui, fontName);
            const FontEntry* entry = font ? FindFont(font->family.c_str()) : nullptr;
            if (!entry) return Box{what, left, top, left, top};
            const float w = TextWidth(*entry, caption, float(font->size)), h = float(entry->h[0] * font->size);
            // Glyph cells hold the descenders at the bottom and some room above capitals.
            return Box{what, left - w / 2, top + 0.05f * h, left + w / 2, top + 0.8f * h};
        };
        for (const GuiFileLabel& l : form.labels) {
            Box b = textBox(l.name, l.caption, l.font, float(l.left), float(l.top));
            EXPECT_GE(b.x0, board.lo.x) << l.name;
            EXPECT_LE(b.x1, board.hi.x) << l.name;
            EXPECT_GE(b.y0, board.lo.y) << l.name;
            EXPECT_LE(b.y1, board.hi.y) << l.name;
            if (b.x1 > b.x0) texts.push_back(b);
        }
        for (const GuiFileButton& button : form.buttons) {
            const ParsedModel m = Parse(button.model);
            ASSERT_TRUE(m.ok) << button.model;
            Box solid{button.name, button.left + 0.9f * m.lo.x, button.top + 0.9f * m.lo.y, button.left + 0.9f * m.hi.x,
                      button.top + 0.9f * m.hi.y};
            EXPECT_GE(solid.x0, board.lo.x) << button.name;
            EXPECT_LE(solid.x1, board.hi.x) << button.name;
            if (button.model != "Editbox") buttons.push_back(solid);  // the name is written onto the field
            if (!button.hasCaption) continue;
            // Captions stay on their button while it shrinks under the cursor.
            Box c = textBox(button.name, button.caption, button.font, float(button.left), float(button.top - 5));
            EXPECT_LT(c.x1 - c.x0, 0.86f * (m.hi.x - m.lo.x) - (m.hi.y - m.lo.y) * 0.5f) << button.name;
            EXPECT_GE(c.y0, solid.y0) << button.name;
            EXPECT_LE(c.y1, solid.y1) << button.name;
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(overlap(texts[i], texts[j])) << texts[i].what << " covers " << texts[j].what;
            for (const Box& b : buttons) EXPECT_FALSE(overlap(texts[i], b)) << texts[i].what << " covers " << b.what;
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(overlap(buttons[i], buttons[j])) << buttons[i].what << " covers " << buttons[j].what;
    }
}
