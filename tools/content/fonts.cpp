// The three bitmap fonts of "Fonts\" with their textures in "Textures\": "main_font"
// (DejaVu Sans Bold) for menus and the panel, "text_font" (DejaVu Sans) for hints and
// pop-ups, "term2" (DejaVu Sans Mono Bold) for the loading caption. Glyphs are white with a
// soft dark outline in the alpha, so that the vertex colour tints them and they read
// over any background.
#include <cstdio>
#include <filesystem>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/font_raster.h"

namespace {

// Printable ASCII without the blank: a character missing from the set advances the text
// by a fixed gap, which is how the layout makes spaces.
std::string PrintableCharacters()
{
    std::string set;
    for (char c = '!'; c <= '~'; ++c) set += c;
    return set;
}

bool WriteFont(const std::string& root, const char* ttf, const char* name, float lineHeight)
{
    FontFacePtr face = LoadFontFace(DejaVuPath(ttf));
    if (!face) {
        std::fprintf(stderr, "fonts: cannot read %s\n", ttf);
        return false;
    }
    FontAtlasLayout layout;
    layout.characters = PrintableCharacters();
    layout.textureName = std::string(name) + ".dds";
    layout.lineHeight = lineHeight;
    layout.texelsPerUnit = 2;  // a 512-pixel texture addressed as 256: sharp when enlarged
    layout.outline = 1.2f;
    FontAtlas atlas;
    if (!BuildFontAtlas(*face, layout, &atlas)) {
        std::fprintf(stderr, "fonts: %s does not fit its texture\n", name);
        return false;
    }
    const std::string gfd = root + "/Fonts/" + name + ".gfd";
    const std::string dds = root + "/Textures/" + layout.textureName;
    return WriteGfdFile(gfd, atlas.font) &&
           WriteDdsFile(dds, atlas.texture.argb, atlas.texture.width, atlas.texture.height,
                        DDS_WRITE_ARGB8888, true);
}

}  // namespace

bool GenerateFonts(const std::string& root)
{
    std::error_code error;
    std::filesystem::create_directories(root + "/Fonts", error);
    std::filesystem::create_directories(root + "/Textures", error);
    if (error) return false;
    return WriteFont(root, "DejaVuSans-Bold.ttf", "main_font", 30) &&
           WriteFont(root, "DejaVuSans.ttf", "text_font", 30) &&
           WriteFont(root, "DejaVuSansMono-Bold.ttf", "term2", 30);
}
