/*
 * Loads a GUI description with ReadGameFile, parses it with TinyXML and copies it into plain
 * structs, which the Find functions then search by name. ReadGuiFile empties the output first and
 * fills it only once the read, the parse and the root check have succeeded, so a failed call
 * leaves it empty. The Find functions return pointers into the caller's GuiFile or GuiFileForm,
 * which hold only while its vectors stay unchanged.
 */
#include "support/gui_file.h"

#include <strings.h>
#include <tinyxml.h>

#include <cstdio>

#include "platform/game_path.h"

namespace {

// GetText is null unless the element's first child is text, and a std::string must not be built
// from null.
std::string TextOf(const TiXmlElement* e, const char* fallback)
{
    return e->GetText() ? e->GetText() : fallback;
}

// Leaves out alone when the attribute is missing or does not start with a number, so the field
// keeps its default. "12px" gives 12 and true, "px" gives false.
bool IntAttribute(const TiXmlElement* e, const char* name, int* out)
{
    const char* text = e->Attribute(name);
    return text && std::sscanf(text, "%d", out) == 1;
}

// An attribute that is present but empty counts as found: the result is true with an empty string.
bool TextAttribute(const TiXmlElement* e, const char* name, std::string* out)
{
    const char* text = e->Attribute(name);
    if (text) *out = text;
    return text != nullptr;
}

}  // namespace

bool ReadGuiFile(const char* gamePath, GuiFile* out)
{
    *out = GuiFile{};
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(gamePath, &bytes)) return false;
    // Parse needs a terminating zero, which the byte vector does not have.
    std::string text(bytes.begin(), bytes.end());
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    if (doc.Error()) return false;
    const TiXmlElement* gui = doc.FirstChildElement("GUI");
    if (!gui) return false;
    for (const TiXmlElement* e = gui->FirstChildElement("Font"); e; e = e->NextSiblingElement("Font")) {
        GuiFileFont f;
        f.name = TextOf(e, "");
        TextAttribute(e, "FontFamily", &f.family);
        if (const char* s = e->Attribute("FontSize")) std::sscanf(s, "%lf", &f.size);
        // Hexadecimal without a prefix: "FF8000" becomes 0xFF8000. Without the attribute the
        // colour stays 0.
        if (const char* s = e->Attribute("FontColor")) std::sscanf(s, "%X", &f.colour);
        out->fonts.push_back(f);
    }
    for (const TiXmlElement* e = gui->FirstChildElement("Form"); e; e = e->NextSiblingElement("Form")) {
        GuiFileForm form;
        form.name = TextOf(e, "None");
        // A form falls back to a default model here, while a button only records in hasModel that
        // it has none.
        if (!TextAttribute(e, "ModelName", &form.model)) form.model = "window";
        for (const TiXmlElement* l = e->FirstChildElement("Label"); l; l = l->NextSiblingElement("Label")) {
            GuiFileLabel label;
            label.name = TextOf(l, "None");
            label.hasLeft = IntAttribute(l, "Left", &label.left);
            label.hasTop = IntAttribute(l, "Top", &label.top);
            label.hasCaption = TextAttribute(l, "Caption", &label.caption);
            label.hasFont = TextAttribute(l, "Font", &label.font);
            form.labels.push_back(label);
        }
        for (const TiXmlElement* b = e->FirstChildElement("Button"); b; b = b->NextSiblingElement("Button")) {
            GuiFileButton button;
            button.name = TextOf(b, "None");
            button.hasLeft = IntAttribute(b, "Left", &button.left);
            button.hasTop = IntAttribute(b, "Top", &button.top);
            button.hasModel = TextAttribute(b, "ModelName", &button.model);
            button.hasOnClick = TextAttribute(b, "OnClick", &button.onClick);
            button.hasCaption = TextAttribute(b, "Caption", &button.caption);
            button.hasFont = TextAttribute(b, "Font", &button.font);
            form.buttons.push_back(button);
        }
        out->forms.push_back(form);
    }
    return true;
}

// Of forms whose names differ only in case, the first in the file wins.
const GuiFileForm* FindGuiForm(const GuiFile& gui, const std::string& name)
{
    for (const GuiFileForm& f : gui.forms)
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return &f;
    return nullptr;
}

const GuiFileFont* FindGuiFont(const GuiFile& gui, const std::string& name)
{
    for (const GuiFileFont& f : gui.fonts)
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return &f;
    return nullptr;
}

const GuiFileButton* FindGuiButton(const GuiFileForm& form, const std::string& name)
{
    for (const GuiFileButton& b : form.buttons)
        if (b.name == name) return &b;
    return nullptr;
}

const GuiFileLabel* FindGuiLabel(const GuiFileForm& form, const std::string& name)
{
    for (const GuiFileLabel& l : form.labels)
        if (l.name == name) return &l;
    return nullptr;
}
