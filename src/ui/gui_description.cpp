#include "ui/gui_description.h"

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plain_text.h"
#include "platform/xml_attributes.h"
#include "platform/xml_text.h"

namespace {

// A Font element that leaves out its size or colour still gives readable text.
constexpr float DefaultFontSize = 0.5f;
constexpr uint32_t DefaultFontColour = 0xFFFFFFFFu;

// The element's own text (its first child), or fallback when it has none.
void CopyElementText(const TiXmlElement* element, const char* fallback, char* out, size_t outSize)
{
    const char* text = element->GetText();
    CopyText(out, outSize, text ? text : fallback);
}

// FontSize: a decimal number as "%lf" reads it; anything that is not a number a float
// holds keeps the default.
void ReadFontSize(const TiXmlElement* element, float* size)
{
    const char* text = element->Attribute("FontSize");
    if (!text) return;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(float(value))) return;
    *size = float(value);
}

// FontColor: hexadecimal ARGB as "%X" reads it (blanks, an optional 0x, hex digits); a
// value beyond 32 bits or without digits keeps the default.
void ReadFontColour(const TiXmlElement* element, uint32_t* colour)
{
    const char* p = element->Attribute("FontColor");
    if (!p) return;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
    uint64_t value = 0;
    int digits = 0;
    for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
        const char c = char(std::tolower(static_cast<unsigned char>(*p)));
        value = value * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFu) return;
    }
    if (digits > 0) *colour = uint32_t(value);
}

// Left and Top are required on every label and button.
bool ReadPlace(const TiXmlElement* element, int32_t* left, int32_t* top)
{
    return ReadIntAttribute(element, "Left", left) == XmlValue::Read &&
           ReadIntAttribute(element, "Top", top) == XmlValue::Read;
}

// A caption longer than a text holds is kept empty: the text would refuse it anyway.
void CopyCaption(const char* caption, char* out, size_t outSize)
{
    if (!CopyTextIfItFits(out, outSize, caption)) out[0] = 0;
}

bool AddLabel(GuiFormDesc* form, const char* name, const char* caption, Vec3 position, int font)
{
    if (form->labelCount >= MaxFormLabels) return false;
    GuiLabelDesc* label = &form->labels[form->labelCount++];
    CopyText(label->name, sizeof label->name, name);
    CopyCaption(caption, label->caption, sizeof label->caption);
    label->position = position;
    label->font = font;
    return true;
}

void ReadForm(const TiXmlElement* element, GuiDescription* out)
{
    GuiFormDesc* form = &out->forms[out->formCount++];
    CopyElementText(element, "None", form->name, sizeof form->name);
    const char* model = element->Attribute("ModelName");
    CopyText(form->modelName, sizeof form->modelName, model ? model : "window");

    // Labels first, then the buttons with their captions.
    for (const TiXmlElement* e = element->FirstChildElement("Label"); e; e = e->NextSiblingElement("Label")) {
        int32_t left = 0, top = 0;
        const char* caption = e->Attribute("Caption");
        const int font = FindGuiFont(out->fonts, out->fontCount, e->Attribute("Font"));
        char name[64];
        CopyElementText(e, "None", name, sizeof name);
        if (!ReadPlace(e, &left, &top) || !caption || font < 0 ||
            !AddLabel(form, name, caption, {float(left), float(top), 0}, font))
            ++out->skipped;
    }
    for (const TiXmlElement* e = element->FirstChildElement("Button"); e; e = e->NextSiblingElement("Button")) {
        GuiButtonDesc button = {};
        const char* caption = e->Attribute("Caption");
        const char* target = e->Attribute("OnClick");
        const int font = caption ? FindGuiFont(out->fonts, out->fontCount, e->Attribute("Font")) : -1;
        CopyElementText(e, "None", button.name, sizeof button.name);
        CopyText(button.target, sizeof button.target, target);
        if (!ReadPlace(e, &button.left, &button.top) || !target ||
            !CopyTextAttribute(e, "ModelName", button.modelName, sizeof button.modelName) ||
            (caption && font < 0) || form->buttonCount >= MaxFormButtons) {
            ++out->skipped;
            continue;
        }
        // The caption sits a little lower than the button's centre and in front of it.
        if (caption && !AddLabel(form, button.name, caption, {float(button.left), float(button.top - 5), -5}, font))
            ++out->skipped;
        form->buttons[form->buttonCount++] = button;
    }
}

}  // namespace

int FindGuiFont(const GuiFont* fonts, int count, const char* name)
{
    for (int i = 0; name && i < count; ++i)
        if (SameTextIgnoringCase(fonts[i].name, name)) return i;
    return -1;
}

bool ParseGuiDescription(const char* text, GuiDescription* out)
{
    std::memset(out, 0, sizeof *out);
    TiXmlDocument doc;
    doc.Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.FirstChildElement("GUI");
    if (!root) return false;

    for (const TiXmlElement* e = root->FirstChildElement("Font"); e; e = e->NextSiblingElement("Font")) {
        if (out->fontCount >= MaxGuiFonts) {
            ++out->skipped;
            continue;
        }
        GuiFont* font = &out->fonts[out->fontCount++];
        CopyElementText(e, "", font->name, sizeof font->name);
        if (!CopyTextAttribute(e, "FontFamily", font->family, sizeof font->family)) font->family[0] = 0;
        font->size = DefaultFontSize;
        font->colour = DefaultFontColour;
        ReadFontSize(e, &font->size);
        ReadFontColour(e, &font->colour);
    }
    for (const TiXmlElement* e = root->FirstChildElement("Form"); e; e = e->NextSiblingElement("Form")) {
        if (out->formCount >= MaxGuiForms) {
            ++out->skipped;
            continue;
        }
        ReadForm(e, out);
    }
    return true;
}

bool ReadGuiDescriptionFile(GuiDescription* out)
{
    std::string text;
    if (!ReadXmlText("Data\\GUI.xml", MaxGuiFileBytes, MaxGuiFileDepth, &text) ||
        !ParseGuiDescription(text.c_str(), out)) {
        std::memset(out, 0, sizeof *out);
        return false;
    }
    return true;
}
