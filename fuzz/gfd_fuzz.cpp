// Font descriptions: the parse, then a layout with every glyph the font named.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FontEntry font;
    if (!ParseFontFile(data, size, &font)) return 0;
    static TextObject text;
    text = TextObject{};
    SetTextGlyphs(&text, font);
    char line[MaxTextLength + 1];
    size_t n = std::strlen(font.characters);
    if (n > MaxTextLength) n = MaxTextLength;
    std::memcpy(line, font.characters, n);
    line[n] = 0;
    SetTextStyle(&text, line, 0xFFFFFFFF, 0.5f, true);
    return 0;
}
