/*
 * Builds the text of "Data\GUI.xml" from tables of fonts and forms and writes it only after it has
 * passed two tests. The glyph metrics of the fonts are read back from "Fonts" under the root, so
 * the font files must exist before this runs. With them each form is laid out as boxes and tested
 * for limits, missing references, overlaps and texts that leave the window. The description is
 * then encoded, parsed again with TinyXML and compared with the tables. A failure at any step
 * returns false before the file is written.
 */
#include "content/gui_description.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "content/gui_layout.h"
#include "lib/file_bytes.h"
#include "lib/gfd_writer.h"

namespace {

using namespace gui_layout;

// The game's tables: more is dropped or refused by its reader.
constexpr int kMaxForms = 32;
// Counted per form, like the labels below.
constexpr int kMaxButtons = 32;
constexpr int kMaxLabels = 32;  // labels and button captions together
// Rows of kFonts, not files: several fonts may share one file.
constexpr int kMaxGuiFonts = 16;
// Counts distinct file names, so the 13 fonts below and the game's own three come to 3 files.
constexpr int kMaxFontFiles = 10;  // the font cache, shared with the game's own fonts
// In bytes of one caption; a caption of exactly 128 still passes.
constexpr int kMaxTextLength = 128;
// Fonts the game loads itself besides those named here.
const char* const kGameFonts[] = {"main_font.gfd", "text_font.gfd", "term2.gfd"};

// One named text style: a font file with a scale and a colour.
struct FontDef {
    // The key that labels and buttons give as their font. Names must differ, because CheckForms
    // looks fonts up by name.
    const char* name;
    // The file name under "Fonts", with its extension; it is also the key of the parsed metrics.
    const char* family;
    // Scale of the 30-unit glyph cell: 0.50 makes a cell 15 units high. Use at most two decimals,
    // since FormatSize writes no more and the layout would be checked at another size than the one
    // written.
    float size;
    uint32_t colour;
};

// Labels are centred on Left; Top is the bottom of the glyph cell (30 units high at
// scale 1), so a text of scale s centres its capitals about Top + 15.5 s.
struct LabelDef {
    const char* name;
    // Units of the form, with y growing upwards: a title at 38 stands above a hint at -46.
    int left, top;
    // May be empty but not null, as it is turned into a string without a test.
    const char* caption;
    const char* font;
};

// Buttons are centred on (Left, Top); their caption is drawn from Top - 5, in front.
struct ButtonDef {
    const char* name;
    // The centre in both directions, unlike a label's Top. To line up with a text of scale 0.42 a
    // button stands about 6 higher than the label: "SoundLabel" has Top 18, its arrows 24.
    int left, top;
    const char* model;
    // The name of a form in Forms(), or "" for none. It is dereferenced without a test, so it must
    // not be null.
    const char* onClick;
    const char* caption;  // null: the model carries its own symbol
    // May be null only together with the caption; a caption without a declared font is a fault.
    const char* font;
};

// One screen. The strings are literals and so outlive every copy of the form; labels and buttons
// are written in the order they have here, labels first.
struct FormDef {
    const char* name;
    const char* model;  // "window" or "info"
    std::vector<LabelDef> labels;
    std::vector<ButtonDef> buttons;
};

// The "Info" fonts are the darker ones, used for the labels of the "info" forms; the "window"
// forms use the light ones. Button captions take "Button" or "Large" on both.
const FontDef kFonts[] = {
    {"Title", "main_font.gfd", 0.50f, 0xFFE9F7FA},
    {"Heading", "main_font.gfd", 0.50f, 0xFFFFD98A},
    {"Button", "main_font.gfd", 0.42f, 0xFFFFFFFF},
    {"Large", "main_font.gfd", 0.46f, 0xFFFFFFFF},
    {"Value", "main_font.gfd", 0.42f, 0xFFFFD98A},
    {"Name", "main_font.gfd", 0.42f, 0xFFFFFFFF},
    {"Text", "text_font.gfd", 0.32f, 0xFFD8EEF2},
    {"Small", "text_font.gfd", 0.28f, 0xFF9CCBD8},
    {"InfoTitle", "main_font.gfd", 0.50f, 0xFF0B3D52},
    {"InfoText", "text_font.gfd", 0.34f, 0xFF1B4E63},
    {"InfoSmall", "text_font.gfd", 0.28f, 0xFF4F7482},
    {"InfoValue", "main_font.gfd", 0.40f, 0xFF8C3A16},
    {"InfoTotal", "main_font.gfd", 0.46f, 0xFF8C3A16},
};

// Positions are set by hand and proved by CheckForms, so a moved or longer text shows up as a
// fault when the menus are generated. A label whose text changes at run time also needs a row in
// kRuntimeTexts, or just the caption given here is measured.
std::vector<FormDef> Forms()
{
    std::vector<FormDef> forms;
    // The first form on a new player's first start: the name entry. The arrows step
    // through the saved players; Enter presses OK.
    forms.push_back({"Login", "window",
                     {{"Title", 0, 38, "Who is diving?", "Title"},
                      {"Prompt", 0, 22, "Type your name, then press Enter.", "Text"},
                      {"Edit", -70, -2, "/", "Name"},
                      {"Hint", 0, -46, "The arrows pick a saved player.", "Small"}},
                     {{"ProfileLeft", -100, 4, "ButtonLeft", "", nullptr, nullptr},
                      {"NameBox", 0, 4, "Editbox", "", nullptr, nullptr},
                      {"ProfileRight", 100, 4, "ButtonRight", "", nullptr, nullptr},
                      {"OK", 0, -22, "Button", "", "OK", "Button"}}});
    // The "Player" label shows "[name]"; Escape presses "Back", which asks to quit.
    forms.push_back({"MainMenu", "window",
                     {{"Player", 0, 40, "", "Heading"}},
                     {{"Start", 0, 18, "ButtonLarge", "", "Play", "Large"},
                      {"Options", -54, -6, "Button", "Options", "Options", "Button"},
                      {"Player", 54, -6, "Button", "Login", "Players", "Button"},
                      {"HowTo", -54, -28, "Button", "HowToPlay", "How to play", "Button"},
                      {"Credits", 54, -28, "Button", "Credits", "Credits", "Button"},
                      {"Back", 0, -50, "Button", "Quit", "Quit", "Button"}}});
    // Opened from a level; Escape closes it again.
    forms.push_back({"IngameMenu", "window",
                     {{"Title", 0, 38, "Game paused", "Title"},
                      {"Hint", 0, -52, "Restarting a level costs a life.", "Small"}},
                     {{"Continue", 0, 18, "ButtonLarge", "", "Continue", "Large"},
                      {"Restart", -54, -6, "Button", "", "Restart", "Button"},
                      {"Options", 54, -6, "Button", "Options", "Options", "Button"},
                      {"Map", -54, -28, "Button", "", "Map", "Button"},
                      {"Quit", 54, -28, "Button", "Quit", "Quit", "Button"}}});
    // Reached from both menus, so it has no "Back": Cancel knows which menu to return
    // to and undoes the volumes heard while editing.
    forms.push_back({"Options", "window",
                     {{"Title", 0, 38, "Options", "Title"},
                      {"SoundLabel", 0, 18, "Sound 100%", "Value"},
                      {"MusicLabel", 0, 0, "Music 100%", "Value"},
                      {"ResLabel", 0, -18, "800x600", "Value"},
                      {"FSLabel", 0, -36, "Windowed", "Value"}},
                     {{"SoundLeft", -64, 24, "ButtonLeft", "", nullptr, nullptr},
                      {"SoundRight", 64, 24, "ButtonRight", "", nullptr, nullptr},
                      {"MusicLeft", -64, 6, "ButtonLeft", "", nullptr, nullptr},
                      {"MusicRight", 64, 6, "ButtonRight", "", nullptr, nullptr},
                      {"ResLeft", -64, -12, "ButtonLeft", "", nullptr, nullptr},
                      {"ResRight", 64, -12, "ButtonRight", "", nullptr, nullptr},
                      {"FSLeft", -64, -30, "ButtonLeft", "", nullptr, nullptr},
                      {"FSRight", 64, -30, "ButtonRight", "", nullptr, nullptr},
                      {"OK", -54, -50, "Button", "", "OK", "Button"},
                      {"Cancel", 54, -50, "Button", "", "Cancel", "Button"}}});
    // Reached from both menus as well; Cancel returns to the right one.
    forms.push_back({"Quit", "window",
                     {{"Title", 0, 26, "Quit Abyssara?", "Title"},
                      {"Text", 0, 6, "The levels you have won are kept.", "Text"}},
                     {{"Quit", -54, -22, "Button", "", "Quit", "Button"},
                      {"Cancel", 54, -22, "Button", "", "Stay", "Button"}}});
    // Opened from the main menu alone, so "Back" can name its target, unlike the forms above that
    // two menus share. The lines are 10 units apart: at scale 0.32 the ink is 0.86 * 9.6 = 8.3
    // high, which leaves 1.7 between them.
    forms.push_back({"HowToPlay", "window",
                     {{"Title", 0, 40, "How to play", "Title"},
                      {"Line1", 0, 27, "Aim with the mouse: the submarine follows.", "Text"},
                      {"Line2", 0, 17, "Left button fires, right button swaps the ball.", "Text"},
                      {"Line3", 0, 7, "Three or more touching of a colour explode.", "Text"},
                      {"Line4", 0, -3, "Gaps close up again and can set off chains.", "Text"},
                      {"Line5", 0, -13, "Combos drop bonuses: catch them as they fall.", "Text"},
                      {"Line6", 0, -23, "Explode a ball carrying a fish to free it.", "Text"},
                      {"Line7", 0, -33, "Keep every train away from its crusher!", "Text"}},
                     {{"Back", 0, -50, "Button", "MainMenu", "Back", "Button"}}});
    // The step of 14 units between "Line3" and "Line4", against 10 elsewhere, parts the two
    // paragraphs.
    forms.push_back({"Credits", "window",
                     {{"Title", 0, 40, "Credits", "Title"},
                      {"Line1", 0, 26, "Abyssara was made entirely by its own tools:", "Text"},
                      {"Line2", 0, 16, "every model, picture, sound and tune is", "Text"},
                      {"Line3", 0, 6, "generated from code when the game is built.", "Text"},
                      {"Line4", 0, -8, "Built on SDL2, OpenGL (Mesa), OpenAL Soft,", "Text"},
                      {"Line5", 0, -18, "Ogg Vorbis, TinyXML and stb;", "Text"},
                      {"Line6", 0, -28, "text set in the DejaVu fonts.", "Text"}},
                     {{"Back", 0, -50, "Button", "MainMenu", "Back", "Button"}}});
    // After a won level: the level's end fills the values (the labels named like the
    // values they show); OK counts the bonuses into the score, Menu leaves without.
    forms.push_back({"Statistics", "info",
                     {{"Title", 0, 40, "Level complete!", "InfoTitle"},
                      {"ResultHead", 20, 26, "Result", "InfoSmall"},
                      {"BonusHead", 80, 26, "Bonus", "InfoSmall"},
                      {"TimeHead", -62, 11, "Time", "InfoText"},
                      {"Time", 20, 11, "00:00", "InfoValue"},
                      {"TimeBonus", 80, 11, "0000", "InfoValue"},
                      {"AceHead", -62, -4, "Par time", "InfoText"},
                      {"AceTime", 20, -4, "00:00", "InfoValue"},
                      {"FishHead", -62, -19, "Fish saved", "InfoText"},
                      {"Fishes", 20, -19, "0", "InfoValue"},
                      {"FishesBonus", 80, -19, "0000", "InfoValue"},
                      {"ComboHead", -62, -34, "Combos", "InfoText"},
                      {"Combos", 20, -34, "0", "InfoValue"},
                      {"SkillBonus", 80, -34, "0000", "InfoValue"},
                      {"TotalHead", -62, -55, "Score", "InfoTotal"},
                      {"TotalBonus", 50, -55, "0000000", "InfoTotal"}},
                     {{"OK", -54, -76, "Button", "", "Continue", "Button"},
                      {"Menu", 54, -76, "Button", "", "Main menu", "Button"}}});
    // A train reached its crusher (or the level was restarted, which counts the same).
    forms.push_back({"LostLife", "info",
                     {{"Title", 0, 30, "Life lost", "InfoTitle"},
                      {"Line1", 0, 6, "This try is over.", "InfoText"},
                      {"Line2", 0, -8, "The next trains roll a little slower.", "InfoText"}},
                     {{"OK", 0, -46, "Button", "", "Try again", "Button"}}});
    return forms;
}

// A rectangle in form units: (x0, y0) is the lower left corner, (x1, y1) the upper right. Overlap
// relies on x0 <= x1 and y0 <= y1.
struct Box {
    float x0, y0, x1, y1;
};

// The comparisons are strict, so boxes that merely touch do not overlap: one ending at x = 10 and
// one starting at x = 10 may stand side by side.
bool Overlap(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// For fault messages only; rounded to a tenth, so a box that leaves its limits by less can print
// the same number as the limit.
std::string Describe(const Box& b)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)-(%.1f, %.1f)", b.x0, b.y0, b.x1, b.y1);
    return text;
}

// The ink of a line of text: from the cell's bottom (descenders) to the tops of its
// capitals and ascenders, a little below the cell's top.
Box TextBox(const GfdFont& font, const std::string& text, float scale, float left, float top)
{
    // The 30 must agree with the line height the fonts are generated with. A title of scale 0.50
    // at Top 38 has h = 15 and covers y from 38 to 38 + 12.9 = 50.9.
    float w = GfdTextWidth(font, text, scale), h = 30 * scale;
    return {left - w / 2, top, left + w / 2, top + 0.86f * h};
}

// The longest texts the game puts into labels at run time, and whether it re-centres
// them or keeps their left edge.
struct RuntimeText {
    // Form and label must be spelled exactly as in Forms(), or the row matches nothing and has no
    // effect.
    const char* form;
    const char* label;
    const char* text;
    // False: the text starts where the description's caption starts, so the width of that
    // placeholder decides where the longer text begins and how far it reaches to the right.
    bool centred;
};
// Each row widens the box of its label in CheckForms, so that the space is kept free for the
// longest text and not just for the placeholder.
const RuntimeText kRuntimeTexts[] = {
    {"Login", "Edit", "WWWWWWWWWWWWW", false},  // 13 characters, the longest name
    {"MainMenu", "Player", "[WWWWWWWWWWWWW]", true},
    {"Options", "SoundLabel", "Sound 100%", true},
    {"Options", "MusicLabel", "Music 100%", true},
    {"Options", "ResLabel", "1280x960", true},
    {"Options", "FSLabel", "Full Screen", true},
    {"Statistics", "Time", "59:59", false},
    {"Statistics", "AceTime", "59:59", false},
    {"Statistics", "TimeBonus", "99999", false},
    {"Statistics", "Fishes", "99", false},
    {"Statistics", "FishesBonus", "99999", false},
    {"Statistics", "Combos", "99", false},
    {"Statistics", "SkillBonus", "99999", false},
    {"Statistics", "TotalBonus", "99999999", false},
};

// A model gets a picking tree, and so can be clicked, only when its path holds one of
// these (letter case counts).
const char* const kPickMarkers[] = {"utton", "icker", "UI", "tamp", "ditbox", "CheckPoint", "ogo"};

// "ButtonLeft" passes by "utton" and "Editbox" by "ditbox"; a model named "button" passes too, but
// "BUTTON" does not. The folder part holds none of the markers, so the model's name decides.
bool Pickable(const std::string& model)
{
    const std::string path = "Models\\Common\\" + model;
    for (const char* marker : kPickMarkers)
        if (path.find(marker) != std::string::npos) return true;
    return false;
}

// Exact match, letter case included. The result points into kButtonModels and is not to be freed;
// null means that no such model exists.
const ButtonModel* FindButtonModel(const std::string& name)
{
    for (const ButtonModel& m : kButtonModels)
        if (name == m.name) return &m;
    return nullptr;
}

// Everything the game's reader and the players need of one description; prints every
// fault it finds.
bool CheckForms(const std::vector<FormDef>& forms, const std::map<std::string, GfdFont>& families)
{
    bool ok = true;
    // Records the fault and lets the checks go on, so one run shows them all. Code after a fault
    // must therefore cope with what failed, mostly by skipping the item.
    auto fault = [&](const std::string& where, const std::string& what) {
        std::fprintf(stderr, "gui: %s: %s\n", where.c_str(), what.c_str());
        ok = false;
    };
    std::map<std::string, const FontDef*> fonts;
    for (const FontDef& f : kFonts) fonts[f.name] = &f;
    // Starts with the game's own files, as they take places in the same cache; the set counts a
    // file named by both sides once.
    std::set<std::string> files(std::begin(kGameFonts), std::end(kGameFonts));
    for (const FontDef& f : kFonts) {
        files.insert(f.family);
        if (!families.count(f.family)) fault(f.name, std::string("no font file ") + f.family);
    }
    if (int(std::size(kFonts)) > kMaxGuiFonts) fault("fonts", "more than the table holds");
    if (int(files.size()) > kMaxFontFiles) fault("fonts", "more font files than the font cache holds");
    if (int(forms.size()) > kMaxForms) fault("forms", "more than the table holds");

    // All names are gathered before any button is checked, because OnClick may name a form further
    // down the list: "MainMenu" opens "Options", which comes after it.
    std::set<std::string> formNames;
    for (const FormDef& form : forms) formNames.insert(form.name);
    for (const FormDef& form : forms) {
        const bool window = std::string(form.model) == "window";
        const Box inner = window ? Box{-kWindowInnerHalfWidth, kWindowInnerBottom, kWindowInnerHalfWidth, kWindowInnerTop}
                                 : Box{-kInfoInnerHalfWidth, kInfoInnerBottom, kInfoInnerHalfWidth, kInfoInnerTop};
        int labelCount = 0;
        // Texts, buttons and fields are kept apart because the rules differ: a text may lie on a
        // field (an input box) but not on a button.
        std::vector<std::pair<std::string, Box>> inks, solids, fields;
        // Checks one text and measures it into *out. On false *out is left unset, so the caller
        // must not use it; a missing glyph or an overlong caption is reported but still measured.
        auto text = [&](const std::string& where, const char* caption, const char* fontName, float left, float top,
                        Box* out) {
            // A null font becomes "", which no row of kFonts is called, so it ends as a fault and
            // not as a crash.
            auto f = fonts.find(fontName ? fontName : "");
            if (f == fonts.end()) {
                fault(where, "names no declared font");
                return false;
            }
            auto family = families.find(f->second->family);
            // Reported above already as a missing font file, hence no second message.
            if (family == families.end()) return false;
            std::string s = caption;
            if (s.size() > size_t(kMaxTextLength)) fault(where, "caption longer than a text holds");
            // Blanks are exempt because the fonts leave them out on purpose. The fonts hold
            // printable ASCII, so a letter encoded in several bytes is reported once for each
            // byte.
            for (char c : s)
                if (c != ' ' && family->second.characters.find(c) == std::string::npos)
                    fault(where, std::string("character '") + c + "' has no glyph");
            *out = TextBox(family->second, s, f->second->size, left, top);
            return true;
        };
        auto inside = [&](const std::string& where, const Box& b) {
            if (b.x0 < inner.x0 || b.x1 > inner.x1 || b.y0 < inner.y0 || b.y1 > inner.y1)
                fault(where, Describe(b) + " leaves the glass " + Describe(inner));
        };
        for (const LabelDef& label : form.labels) {
            // The suffix tells a label from a button of the same name: "MainMenu" has a "Player"
            // of each kind.
            std::string where = std::string(form.name) + "." + label.name + " (label)";
            // Counted before the text is checked, so a faulty label still counts towards the
            // limit.
            ++labelCount;
            Box box;
            if (!text(where, label.caption, label.font, float(label.left), float(label.top), &box)) continue;
            for (const RuntimeText& r : kRuntimeTexts) {
                if (std::string(r.form) != form.name || std::string(r.label) != label.name) continue;
                Box longest;
                // The result needs no test: the same font was found for the label's own caption
                // just above, so the box is set.
                text(where, r.text, label.font, float(label.left), float(label.top), &longest);
                // A text that keeps its left edge is moved to start at the placeholder's. If "/"
                // at -70 were 4 wide it would start at -72, and a name 60 wide would then cover
                // -72 to -12 instead of -100 to -40.
                if (!r.centred) longest = {box.x0, longest.y0, box.x0 + (longest.x1 - longest.x0), longest.y1};
                // Covers placeholder and longest text alike, since either may be on screen. The
                // height stays, as both share font and Top.
                box = {std::min(box.x0, longest.x0), box.y0, std::max(box.x1, longest.x1), box.y1};
            }
            inside(where, box);
            inks.push_back({where, box});
        }
        if (int(form.buttons.size()) > kMaxButtons) fault(form.name, "more buttons than the table holds");
        std::set<std::string> buttonNames;
        for (const ButtonDef& button : form.buttons) {
            std::string where = std::string(form.name) + "." + button.name;
            if (!buttonNames.insert(button.name).second) fault(where, "a second button of that name");
            // An empty OnClick is accepted; any other must be the name of a form.
            if (*button.onClick && !formNames.count(button.onClick)) fault(where, "OnClick names no form");
            const ButtonModel* model = FindButtonModel(button.model);
            // Without the model there is no size to test, so the rest of this button is skipped.
            if (!model) {
                fault(where, std::string("no button model ") + button.model);
                continue;
            }
            if (!Pickable(button.model)) fault(where, std::string(button.model) + " would get no picking tree");
            // Half sizes as shown on the form: the model's own, scaled by kButtonScale.
            const float hw = model->halfWidth * kButtonScale, hh = model->halfHeight * kButtonScale;
            Box solid{float(button.left) - hw, float(button.top) - hh, float(button.left) + hw, float(button.top) + hh};
            inside(where, solid);
            (model->field ? fields : solids).push_back({where, solid});
            // A button without a caption is complete here, provided its model is not one made to
            // carry text.
            if (!button.caption) {
                if (model->captioned) fault(where, "a captioned model without a caption");
                continue;
            }
            ++labelCount;
            // Not added to the inks, where it would clash with its own button. Since a caption has
            // to fit its button, the button's box stands for it in the overlap tests.
            Box caption;
            if (!text(where + " (caption)", button.caption, button.font, float(button.left), float(button.top - 5),
                      &caption))
                continue;
            // The caption stays on the button while it shrinks under the cursor, clear
            // of the rounded ends.
            const float room = 2 * (model->halfWidth * kButtonHoverScale - 0.6f * model->halfHeight);
            if (!model->captioned || caption.x1 - caption.x0 > room || caption.y0 < solid.y0 || caption.y1 > solid.y1)
                fault(where, "caption does not fit its button");
        }
        if (labelCount > kMaxLabels) fault(form.name, "more labels and captions than the table holds");
        // Nothing may cover anything else: texts over texts or buttons, buttons over
        // buttons.
        for (size_t i = 0; i < inks.size(); ++i) {
            // Starting at i + 1 tests each pair once and no text against itself.
            for (size_t j = i + 1; j < inks.size(); ++j)
                if (Overlap(inks[i].second, inks[j].second)) fault(inks[i].first, "overlaps " + inks[j].first);
            for (const auto& s : solids)
                if (Overlap(inks[i].second, s.second)) fault(inks[i].first, "overlaps " + s.first);
            // A text on a field lies wholly on it.
            for (const auto& f : fields) {
                // A text clear of the field passes; one that touches it must lie within it in both
                // directions. On a field from -80 to 80, a text from -72 to -12 passes and one
                // from -85 to -25 does not.
                const Box &a = inks[i].second, &b = f.second;
                if (Overlap(a, b) && (a.x0 < b.x0 || a.x1 > b.x1 || a.y0 < b.y0 || a.y1 > b.y1))
                    fault(inks[i].first, "reaches over the edge of " + f.first);
            }
        }
        // Fields join the buttons only now that the texts are done; earlier, every text on a field
        // would have counted as covered. From here on a field may not overlap a button or another
        // field.
        solids.insert(solids.end(), fields.begin(), fields.end());
        for (size_t i = 0; i < solids.size(); ++i)
            for (size_t j = i + 1; j < solids.size(); ++j)
                if (Overlap(solids[i].second, solids[j].second)) fault(solids[i].first, "overlaps " + solids[j].first);
    }
    return ok;
}

// Two decimals, trailing zeros kept: 0.5 becomes "0.50".
std::string FormatSize(float size)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(size));
    return text;
}

// Eight upper-case hex digits without a prefix; leading zeros are kept, so 0xFF00 becomes
// "0000FF00".
std::string FormatColour(uint32_t colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", colour);
    return text;
}

// One element with its name as its text, printed on one line.
std::string NamedElement(TiXmlElement& e, const char* name)
{
    // The element takes ownership of the new text node and frees it. The name is appended, so call
    // this once per element.
    e.LinkEndChild(new TiXmlText(name));
    TiXmlPrinter printer;
    // Stream printing leaves out indents and line breaks; the layout of the file comes from
    // EncodeDescription alone.
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.Str();
}

// Escapes what XML reserves, "&" becoming "&amp;". Needed for the form's own tag, which is put
// together by hand; the printer escapes the other elements itself.
std::string Encoded(const char* text)
{
    std::string out;
    TiXmlBase::EncodeString(text, &out);
    return out;
}

// A form's name is its first child, the way the reader takes it, so the first label
// follows it on the same line: no white space can slip into the name, whichever way a
// reader treats white space.
std::string EncodeDescription(const std::vector<FormDef>& forms)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GUI>\n";
    for (const FontDef& f : kFonts) {
        TiXmlElement e("Font");
        e.SetAttribute("FontFamily", f.family);
        e.SetAttribute("FontSize", FormatSize(f.size).c_str());
        e.SetAttribute("FontColor", FormatColour(f.colour).c_str());
        xml += "  " + NamedElement(e, f.name) + "\n";
    }
    for (const FormDef& form : forms) {
        std::vector<std::string> children;
        for (const LabelDef& label : form.labels) {
            TiXmlElement e("Label");
            e.SetAttribute("Left", label.left);
            e.SetAttribute("Top", label.top);
            e.SetAttribute("Caption", label.caption);
            e.SetAttribute("Font", label.font);
            children.push_back(NamedElement(e, label.name));
        }
        for (const ButtonDef& button : form.buttons) {
            TiXmlElement e("Button");
            e.SetAttribute("Left", button.left);
            e.SetAttribute("Top", button.top);
            e.SetAttribute("ModelName", button.model);
            e.SetAttribute("OnClick", button.onClick);
            // Both attributes are left out for a button whose model carries its own symbol.
            if (button.caption) {
                e.SetAttribute("Caption", button.caption);
                e.SetAttribute("Font", button.font);
            }
            children.push_back(NamedElement(e, button.name));
        }
        xml += "  <Form ModelName=\"" + Encoded(form.model) + "\">" + Encoded(form.name);
        // The first child gets no line break before it, giving <Form ModelName="window">Quit<Label
        // ...>. A form therefore needs at least one child, or the line break before its closing
        // tag would become part of its name.
        for (size_t i = 0; i < children.size(); ++i) xml += (i == 0 ? "" : "\n    ") + children[i];
        xml += "\n  </Form>\n";
    }
    return xml + "</GUI>\n";
}

// Reads the text back as the game's reader will: the same forms, in order, with their
// names, labels and buttons.
bool RoundTrips(const std::string& xml, const std::vector<FormDef>& forms)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    // A parse error and a missing root element both end as null and fail the test.
    const TiXmlElement* gui = doc.Error() ? nullptr : doc.FirstChildElement("GUI");
    if (!gui) return false;
    const TiXmlElement* e = gui->FirstChildElement("Form");
    for (const FormDef& form : forms) {
        // GetText gives the text only if it is the element's first child, so this also proves that
        // the name comes before the labels. Running out of forms early fails here too.
        if (!e || !e->GetText() || std::string(e->GetText()) != form.name) return false;
        // Labels and buttons are compared by number, not by their attributes.
        size_t labels = 0, buttons = 0;
        for (const TiXmlElement* c = e->FirstChildElement("Label"); c; c = c->NextSiblingElement("Label")) ++labels;
        for (const TiXmlElement* c = e->FirstChildElement("Button"); c; c = c->NextSiblingElement("Button")) ++buttons;
        if (labels != form.labels.size() || buttons != form.buttons.size()) return false;
        e = e->NextSiblingElement("Form");
    }
    // Anything left over means the text holds more forms than the table.
    return e == nullptr;
}

// Reads the whole file as bytes and hands it to the parser; false if it cannot be opened or
// parsed.
bool ReadFamily(const std::string& root, const std::string& family, GfdFont* out)
{
    std::ifstream in(root + "/Fonts/" + family, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return ParseGfd(text.str(), out);
}

}  // namespace

// Needs the folder "Data" and the generated fonts in place under the root.
bool WriteGuiDescription(const std::string& root)
{
    std::map<std::string, GfdFont> families;
    for (const FontDef& f : kFonts) {
        // Many fonts share a file, so the 13 rows lead to just two reads.
        if (families.count(f.family)) continue;
        GfdFont font;
        if (!ReadFamily(root, f.family, &font)) {
            std::fprintf(stderr, "gui: cannot read the font %s\n", f.family);
            return false;
        }
        families[f.family] = font;
    }
    const std::vector<FormDef> forms = Forms();
    // The faults have been printed by then, so there is no further message here.
    if (!CheckForms(forms, families)) return false;
    const std::string xml = EncodeDescription(forms);
    if (!RoundTrips(xml, forms)) {
        std::fprintf(stderr, "gui: the description does not read back as written\n");
        return false;
    }
    return WriteFileBytes(root + "/Data/GUI.xml", xml.data(), xml.size());
}
