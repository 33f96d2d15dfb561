// The menu description "Data\GUI.xml" as read from the file, before anything is made from
// it: fonts, and forms with their labels and buttons. Every element that the menus cannot
// use (a required attribute missing, a font nobody declared, a table already full) is
// left out and counted; the rest of the file still counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"
#include "world/text.h"

constexpr int MaxGuiForms = 32;     // further forms are left out
constexpr int MaxFormButtons = 32;  // further buttons of a form are left out
constexpr int MaxFormLabels = 32;   // labels and button captions together; further ones left out
constexpr int MaxGuiFonts = 16;     // further fonts are left out

// Larger files, or files nested deeper, count as corrupt: the XML parser has no limits
// of its own.
constexpr size_t MaxGuiFileBytes = 1u << 20;
constexpr int MaxGuiFileDepth = 100;

// A Font element: labels name it (ignoring case) to get its file, size and colour.
struct GuiFont {
    char name[64];
    char family[64];    // the font file under "Fonts\" ("main_font.gfd")
    float size;         // the text scale
    uint32_t colour;    // ARGB
};

struct GuiLabelDesc {
    char name[64];
    char caption[MaxTextLength + 1];  // a longer caption is kept empty, as the text would refuse it
    Vec3 position;                    // relative to the window; the text is centred on x
    int font;                         // index into the fonts
};

struct GuiButtonDesc {
    char name[64];
    char target[64];     // the form OnClick switches to; may be empty
    char modelName[64];  // under "Models\Common\"
    int32_t left, top;   // relative to the window
};

struct GuiFormDesc {
    char name[64];       // "None" when the element has no text
    char modelName[64];  // "window" (the default) or "info"
    GuiLabelDesc labels[MaxFormLabels];  // the labels in file order, then the button captions
    int labelCount;
    GuiButtonDesc buttons[MaxFormButtons];
    int buttonCount;
};

struct GuiDescription {
    GuiFont fonts[MaxGuiFonts];
    int fontCount;
    GuiFormDesc forms[MaxGuiForms];
    int formCount;
    int skipped;  // elements left out
};

// Parses the text of a description (NUL-terminated). False, with nothing in out, when it
// is not XML or has no "GUI" element.
bool ParseGuiDescription(const char* text, GuiDescription* out);
// Reads "Data\GUI.xml" through the size, depth and DOCTYPE guards, then parses it. False
// when the file is missing, corrupt or no description.
bool ReadGuiDescriptionFile(GuiDescription* out);
// The first font of that name, ignoring case; -1 when none.
int FindGuiFont(const GuiFont* fonts, int count, const char* name);
