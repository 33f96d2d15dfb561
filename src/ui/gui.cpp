/*
 * Keeps the menus' state in one global record: the forms with their labels and buttons, the shared
 * models and the cursor. A parsed description goes through BuildGuiForms, which fills the form
 * tables in place, and the lookups by name then search those tables from the front. Labels own
 * text that has to be released, so both a rebuild and a reset go through FreeForms before the
 * tables are reused. Button models belong to the model cache and are only pointed at.
 */
#include "ui/gui.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/plain_text.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/particles.h"

Gui gui;                                // lives for the whole run
Mat4 pickerTransform = MatIdentity();   // moved by every cursor step

namespace {

// Must equal the resting scale in gui_cursor.cpp: UpdateHover sets that as the target of a button
// not pointed at, so a different value here would make new buttons change size.
constexpr float ButtonScale = 0.9f;

#ifndef ABYSSARA_VERSION
// Has to be a string literal, because the footer is joined to it by literal concatenation.
#define ABYSSARA_VERSION "0"
#endif
const char FooterLine[] = "Abyssara " ABYSSARA_VERSION;

// snprintf returns the length the whole path needs, so a name that would be cut gives null instead
// of loading some other file. The folder takes 14 characters, which leaves room for names of up to
// 81.
Model* LoadCommonModel(const char* name)
{
    char path[96];
    if (std::snprintf(path, sizeof path, "Models\\Common\\%s", name) >= int(sizeof path)) return nullptr;
    return LoadModel(path);
}

void FreeForms()
{
    for (int f = 0; f < gui.formCount; ++f)
        for (int i = 0; i < gui.forms[f].labelCount; ++i) FreeText(&gui.forms[f].labels[i]);
    // Cleared only after the loop, since the counts are what tells which labels hold text.
    gui.formCount = 0;
    gui.currentForm = 0;
}

// A label whose font cannot be had (or made without a device) keeps its name, place,
// colour and text, so that the menus can still change it; it draws nothing.
void MakeLabel(TextObject* label, const GuiLabelDesc& desc, const GuiFont& font)
{
    *label = TextObject{};
    if (InitText(desc.caption, label, desc.name, font.family, font.colour, desc.position.x, desc.position.y,
                 desc.position.z, 0, font.size))
        return;
    CopyText(label->name, sizeof label->name, desc.name);
    label->x = desc.position.x;
    label->y = desc.position.y;
    label->z = desc.position.z;
    label->colour = label->baseColour = font.colour;
    SetTextStyle(label, desc.caption, font.colour, font.size, true);
}

}  // namespace

const PickNode* PickerTree()
{
    return gui.pickerModel ? &gui.pickerModel->pickRoot : nullptr;
}

void ResetGui()
{
    FreeForms();
    FreeText(&gui.footerText);
    // Stopped while its index is still known; the fresh record below sets the index back to -1.
    if (gui.bubbleEmitter >= 0) StopEmitter(&particleList, gui.bubbleEmitter);
    // Made in place: the record is far too large for a temporary on the stack.
    new (&gui) Gui{};
    pickerTransform = MatIdentity();
}

bool LoadGuiModels()
{
    gui.windowModel = LoadCommonModel("Window");
    gui.rotorModel = LoadCommonModel("Rotor");
    gui.infoModel = LoadCommonModel("Info");
    gui.rotorsModel = LoadCommonModel("Rotors");
    gui.logoModel = LoadCommonModel("minilogo");
    gui.logoTexture = LoadTexture("minilogo1.dds");
    // The rotor's texture name is stored in its model, so the model must have loaded first.
    if (gui.windowModel && gui.rotorModel) gui.rotorTexture = LoadTexture(gui.rotorModel->textureName);

    // A repeated call keeps the emitter it has; adding another would lose the index of the first.
    if (gui.bubbleEmitter < 0) {
        EmitterDesc bubbles;
        bubbles.capacity = 100;
        bubbles.velocity = {0, 30, 0};
        bubbles.drift = {0, 0.5f, 0};
        bubbles.halfAngle = 0.1f;
        bubbles.lifeSpan = 5;
        bubbles.duration = 3;
        bubbles.startSize = 2;
        bubbles.texture = LoadTexture("particle.dds");
        bubbles.device = Assets.device;
        gui.bubbleEmitter = AddEmitter(&particleList, bubbles);
    }
    SetEmitterActive(&particleList, gui.bubbleEmitter, 0);
    gui.windowPosition = {0, 500, -200};

    FreeText(&gui.footerText);
    gui.footerText = TextObject{};
    InitText(FooterLine, &gui.footerText, "", "main_font.gfd", 0xAAFFFFFFu, 0, -245, 0, 3.14159265f / 6, 0.5f);
    // Only the window model decides the result; the other models may be null after a true return.
    return gui.windowModel != nullptr;
}

void BuildGuiForms(const GuiDescription& description)
{
    FreeForms();
    std::memcpy(gui.fonts, description.fonts, sizeof gui.fonts);
    gui.fontCount = description.fontCount;
    // Starts from the parser's count; buttons without a model are added to it below.
    gui.skippedElements = description.skipped;
    for (int f = 0; f < description.formCount; ++f) {
        const GuiFormDesc& desc = description.forms[f];
        GuiForm* form = &gui.forms[gui.formCount++];
        CopyText(form->name, sizeof form->name, desc.name);
        CopyText(form->modelName, sizeof form->modelName, desc.modelName);
        form->labelCount = 0;
        for (int i = 0; i < desc.labelCount; ++i)
            MakeLabel(&form->labels[form->labelCount++], desc.labels[i], description.fonts[desc.labels[i].font]);
        form->buttonCount = 0;
        for (int i = 0; i < desc.buttonCount; ++i) {
            const GuiButtonDesc& b = desc.buttons[i];
            Model* model = LoadCommonModel(b.modelName);
            if (!model) {
                ++gui.skippedElements;
                continue;
            }
            // A slot is taken only once the model is there, so the table has no gaps: if the
            // second of three buttons fails, the third lands in slot 1 and buttonCount ends at 2.
            GuiButton* button = &form->buttons[form->buttonCount++];
            CopyText(button->name, sizeof button->name, b.name);
            CopyText(button->target, sizeof button->target, b.target);
            button->position = {float(b.left), float(b.top), 0};
            button->model = model;
            button->targetScale = button->scale = ButtonScale;
            const Vec3& w = gui.windowPosition;
            // Gives hit tests a usable matrix before the first draw. Scaling comes first, so the
            // offset is not shrunk: left 100, top 50 with the window at (0, 500, -200) puts the
            // button at (100, 550, -200).
            button->world = MatMultiply(MatScaling(ButtonScale, ButtonScale, ButtonScale),
                                        MatTranslation(w.x + b.left, w.y + b.top, w.z));
        }
    }
}

bool LoadGuiDescription()
{
    // Read once at start-up; too large for the stack.
    std::unique_ptr<GuiDescription> description(new GuiDescription);
    // A failed read returns before BuildGuiForms, so forms built earlier stay as they are.
    if (!ReadGuiDescriptionFile(description.get())) return false;
    BuildGuiForms(*description);
    return true;
}

bool LoadCursorModels()
{
    gui.cursorModel = LoadCommonModel("Cursor");
    if (!gui.cursorModel) return false;
    gui.pickerModel = LoadCommonModel("Picker");
    gui.cursorTexture = LoadTexture(gui.cursorModel->textureName);
    return true;
}

GuiForm* FindForm(const char* name)
{
    for (int f = 0; f < gui.formCount; ++f)
        if (SameTextIgnoringCase(gui.forms[f].name, name)) return &gui.forms[f];
    return nullptr;
}

GuiForm* CurrentForm()
{
    // With no forms the index 0 is already out of range, which gives null.
    if (gui.currentForm < 0 || gui.currentForm >= gui.formCount) return nullptr;
    return &gui.forms[gui.currentForm];
}

void SelectForm(const char* name)
{
    if (GuiForm* form = FindForm(name)) gui.currentForm = int(form - gui.forms);
}

void StartFlip()
{
    gui.flipping = true;
}

void SetLabelText(const char* formName, const char* labelName, const char* text, bool recentre)
{
    GuiForm* form = FindForm(formName);
    if (!form || !labelName) return;
    for (int i = 0; i < form->labelCount; ++i)
        if (std::strcmp(form->labels[i].name, labelName) == 0) {
            SetText(&form->labels[i], text, recentre);
            return;
        }
}

bool CurrentFormIsWindow()
{
    const GuiForm* form = CurrentForm();
    // The comparison is exact, so "Window" would count as the info board; having no form counts as
    // the window.
    return !form || std::strcmp(form->modelName, "window") == 0;
}
