// "Data\GUI.xml" read the way the menus read it: fonts with their size ("%lf") and
// colour ("%X"), forms with their model, labels and buttons, names from element texts.
// For the tests of the generated description and the pictures of its forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GuiFileFont {
    std::string name, family;
    double size = 0;
    uint32_t colour = 0;
};

struct GuiFileLabel {
    std::string name, caption, font;
    int left = 0, top = 0;
    bool hasLeft = false, hasTop = false, hasCaption = false, hasFont = false;
};

struct GuiFileButton {
    std::string name, model, onClick, caption, font;
    int left = 0, top = 0;
    bool hasLeft = false, hasTop = false, hasModel = false, hasOnClick = false, hasCaption = false,
         hasFont = false;
};

struct GuiFileForm {
    std::string name, model;
    std::vector<GuiFileLabel> labels;
    std::vector<GuiFileButton> buttons;
};

struct GuiFile {
    std::vector<GuiFileFont> fonts;
    std::vector<GuiFileForm> forms;
};

// False when the file cannot be read or parsed, or has no root element "GUI".
bool ReadGuiFile(const char* gamePath, GuiFile* out);
// Lookups by name ignoring case, as the game's; null when missing.
const GuiFileForm* FindGuiForm(const GuiFile& gui, const std::string& name);
const GuiFileFont* FindGuiFont(const GuiFile& gui, const std::string& name);
// Exact, as the commands and label updates compare.
const GuiFileButton* FindGuiButton(const GuiFileForm& form, const std::string& name);
const GuiFileLabel* FindGuiLabel(const GuiFileForm& form, const std::string& name);
