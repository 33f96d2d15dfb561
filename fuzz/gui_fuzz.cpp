// The menu description: the file as "Data\GUI.xml", read through its guards into forms,
// labels, buttons and fonts, whose every text and count must stay within its field.
#include <sys/stat.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_folder.h"
#include "ui/gui_description.h"

static GuiDescription description;  // too large for the stack

// strnlen stops at the field's size, so a text without its closing zero is caught without reading
// beyond the field: 4 bytes hold at most 3 characters.
static void CheckText(const char* text, size_t size)
{
    if (strnlen(text, size) >= size) std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnterFuzzFolder();
    mkdir("Data", 0755);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without the input on disk the reader would not be tested on it, so a failed write ends the
    // run.
    if (!WriteFuzzFile("Data/GUI.xml", data, size)) std::abort();
    if (!ReadGuiDescriptionFile(&description)) {
        // The same description serves every input, so a refused file must also have cleared the
        // forms and fonts of the input before it.
        if (description.formCount != 0 || description.fontCount != 0) std::abort();
        return 0;
    }
    const GuiDescription& d = description;
    // The counts are checked before the loops below use them as bounds; a wrong one would send the
    // checks themselves outside the arrays.
    if (d.fontCount < 0 || d.fontCount > MaxGuiFonts || d.formCount < 0 || d.formCount > MaxGuiForms ||
        d.skipped < 0)
        std::abort();
    for (int i = 0; i < d.fontCount; ++i) {
        CheckText(d.fonts[i].name, sizeof d.fonts[i].name);
        CheckText(d.fonts[i].family, sizeof d.fonts[i].family);
        // The range checks on counts say nothing about this float, which must be neither infinite
        // nor NaN.
        if (!std::isfinite(d.fonts[i].size)) std::abort();
    }
    for (int f = 0; f < d.formCount; ++f) {
        const GuiFormDesc& form = d.forms[f];
        CheckText(form.name, sizeof form.name);
        CheckText(form.modelName, sizeof form.modelName);
        // Same order inside a form: both counts first, then the labels and buttons they bound.
        if (form.labelCount < 0 || form.labelCount > MaxFormLabels || form.buttonCount < 0 ||
            form.buttonCount > MaxFormButtons)
            std::abort();
        for (int i = 0; i < form.labelCount; ++i) {
            const GuiLabelDesc& label = form.labels[i];
            CheckText(label.name, sizeof label.name);
            CheckText(label.caption, sizeof label.caption);
            // Every label names a declared font by its index.
            if (label.font < 0 || label.font >= d.fontCount) std::abort();
        }
        for (int i = 0; i < form.buttonCount; ++i) {
            const GuiButtonDesc& button = form.buttons[i];
            CheckText(button.name, sizeof button.name);
            CheckText(button.target, sizeof button.target);
            CheckText(button.modelName, sizeof button.modelName);
        }
    }
    return 0;
}
