/*
 * Tests the reading of font files, the font table that keeps loaded fonts, and the layout of text
 * objects. Font files are built as text with known glyph sizes and parsed from memory or found
 * through FindFont in a temporary folder. The layout cases put the parsed glyphs into a text
 * object and compare its width, position and triangle count with values worked out by hand. The
 * last case reads the fonts of the built game and checks that their glyphs and textures fit.
 */
#include "world/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "lib/gfd_writer.h"
#include "platform/game_path.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/asset_store.h"

namespace {

// Glyph number j is 20 + 10 * j wide and 24 high, so A and B in "AB" are 20 and 30 wide, the
// numbers the width cases count on. Fewer glyph lines than characters make a broken file.
std::string FontText(const std::string& characters, int glyphLines)
{
    GfdFont font;
    font.characters = characters;
    font.texture = "main_font.dds";
    for (size_t j = 0; j < characters.size(); ++j)
        font.glyphs.push_back({int(j) * 32, 16, 20 + 10 * int(j), 24});
    // The search for the line to drop starts two characters from the end, which steps over the
    // closing newline and finds the one before the last line.
    std::string text = EncodeGfd(font);
    // Drop glyph lines from the end.
    for (int cut = int(characters.size()) - glyphLines; cut > 0; --cut)
        text.erase(text.rfind('\n', text.size() - 2) + 1);
    return text;
}

bool ParseText(const std::string& text, FontEntry* out)
{
    // The copy has no terminator behind it, so the parser must stop by the size it is given.
    std::vector<uint8_t> exact(text.begin(), text.end());
    return ParseFontFile(exact.data(), exact.size(), out);
}

// A text object with the glyphs of "AB" (widths 20 and 30) and no vertex buffer: the
// layout and its width are the same with or without one.
TextObject TextWithFont()
{
    FontEntry font;
    // A function that returns a value cannot use the ASSERT macros, so a failure is only recorded
    // here.
    EXPECT_TRUE(ParseText(FontText("AB", 2), &font));
    TextObject t;
    SetTextGlyphs(&t, font);
    return t;
}

// The destructor body runs before the base class removes its part, so the fonts loaded from this
// folder leave the global table first and do not reach the next case.
struct InstallFolder : TempWorkingFolder {
    InstallFolder() { std::filesystem::create_directories(dir.File("Fonts")); }
    ~InstallFolder() { EmptyWorldCaches(); }
};

}  // namespace

TEST(ParseFontFile, ReadsTheCharacterSetTextureAndGlyphs)
{
    FontEntry font;
    // The format is loose about blanks, tabs, line ends and plus signs, and it ignores text after
    // a fourth number as long as a blank separates them. The last line needs no newline.
    ASSERT_TRUE(ParseText("AB!\n  main_font.dds\r\n0 0 20 24\n 32 -16 +30 24\n64\t0 10 5 trailing", &font));
    EXPECT_EQ(font.glyphCount, 3);
    EXPECT_STREQ(font.characters, "AB!");
    EXPECT_STREQ(font.textureName, "main_font.dds");
    EXPECT_EQ(font.y[1], -16);
    EXPECT_EQ(font.w[1], 30);
    EXPECT_EQ(font.x[2], 64);
    EXPECT_EQ(font.h[2], 5);
}

TEST(ParseFontFile, RejectsBadFiles)
{
    // Taking three characters off the end removes the newline and the final 24, so the last glyph
    // has three values instead of four. The value 4294967296 is 2 to the power 32 and would wrap
    // to 0 if it were not refused.
    std::string good = FontText("ABCD", 4);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no texture name", "ABCD\n"},
        {"fewer glyph lines than characters", FontText("ABCD", 3)},
        {"a line cut short", good.substr(0, good.size() - 3)},
        {"a value that is no number", "AB\nf.dds\n0 0 20 x4\n1 1 1 1\n"},
        {"a number followed by text", "AB\nf.dds\n0 0 20 24px\n1 1 1 1\n"},
        {"a value beyond 32 bits", "A\nf.dds\n0 0 20 4294967296\n"},
        {"a character set longer than 255", std::string(256, 'a') + "\nf.dds\n"},
        {"a texture name longer than 259", "A\n" + std::string(260, 't') + "\n1 2 3 4\n"},
    };
    for (const Case& c : cases) {
        FontEntry font;
        EXPECT_FALSE(ParseText(c.text, &font)) << c.what;
    }
    FontEntry font;
    // 255 characters are the most a font may have, and the same character may occur more than
    // once.
    EXPECT_TRUE(ParseText(FontText(std::string(255, 'a'), 255), &font));
    EXPECT_EQ(font.glyphCount, 255);
}

TEST(FindFont, LoadsOnceAndRefusesAnEleventhFont)
{
    InstallFolder install;
    for (int i = 0; i < MaxFonts + 1; ++i)
        WriteTextFile(install.dir.File("Fonts/f" + std::to_string(i) + ".gfd"), FontText("AB", 2));
    WriteTextFile(install.dir.File("Fonts/bad.gfd"), FontText("AB", 1));

    const FontEntry* first = FindFont("f0.gfd");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->fileName, "f0.gfd");
    EXPECT_EQ(FindFont("f0.gfd"), first);
    EXPECT_EQ(FindFont("missing.gfd"), nullptr);
    EXPECT_EQ(FindFont("bad.gfd"), nullptr);
    EXPECT_EQ(Fonts.count, 1);
    // The key is exact even though the file system match is not.
    EXPECT_NE(FindFont("F0.gfd"), first);
    EXPECT_EQ(Fonts.count, 2);
    // Missing and broken files have taken no place, so the table holds f0 and F0 here. The fonts
    // f1 to f8 fill it up to ten, and f10 is refused although its file is good.
    for (int i = 1; i < MaxFonts - 1; ++i) EXPECT_NE(FindFont(("f" + std::to_string(i) + ".gfd").c_str()), nullptr);
    EXPECT_EQ(Fonts.count, MaxFonts);
    EXPECT_EQ(FindFont("f10.gfd"), nullptr);
    // A full table still hands out the fonts it already has.
    EXPECT_EQ(FindFont("f0.gfd"), first);
}

TEST(SetText, WidthsFollowTheGlyphsAndGaps)
{
    // Each glyph takes its width times the scale, less 0.2; each space takes 3.2 at any scale. "A
    // B" at 0.5 is 9.8 + 3.2 + 14.8 = 27.8, and two spaces at scale 2 are still 6.4.
    struct Case {
        const char* text;
        float scale;
        float width;
    } cases[] = {
        {"AB", 0.5f, 10 - 0.2f + 15 - 0.2f},
        {"A B", 0.5f, 10 - 0.2f + 3.2f + 15 - 0.2f},
        {"AB", 1, 20 - 0.2f + 30 - 0.2f},
        {"  ", 2, 6.4f},
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextObject t = TextWithFont();
        SetTextStyle(&t, c.text, 0xFFFFFFFF, c.scale, true);
        EXPECT_NEAR(t.width, c.width, 1e-4);
        // The object starts at x 0 with no width, so centring places its left end half a width to
        // the left: -12.3 for "AB" at 0.5.
        EXPECT_NEAR(t.x, -c.width / 2, 1e-4);
        // Spaces count as well, with two triangles for every character.
        EXPECT_EQ(t.triangleCount, 2 * int(std::strlen(c.text)));
        EXPECT_STREQ(t.text, c.text);
        EXPECT_EQ(t.scale, c.scale);
    }
}

TEST(SetText, RecentringKeepsTheCentre)
{
    TextObject t = TextWithFont();
    t.x = 100;
    // Three pairs of 24.6 make 73.8, which puts the left end at 63.1; the single A that follows is
    // 9.8 wide and starts at 95.1.
    SetTextStyle(&t, "ABABAB", 0xFFFFFFFF, 0.5f, true);
    EXPECT_NEAR(t.x + t.width / 2, 100, 1e-4);
    SetTextStyle(&t, "A", 0xFFFFFFFF, 0.5f, true);
    EXPECT_NEAR(t.width, 9.8f, 1e-4);
    EXPECT_NEAR(t.x + t.width / 2, 100, 1e-4);
    // Without re-centring the left end stays.
    float left = t.x;
    SetTextStyle(&t, "BBBB", 0xFFFFFFFF, 0.5f, false);
    EXPECT_EQ(t.x, left);
}

TEST(SetText, TheTextAloneKeepsSizeColourAndLeftEdgeAStyleChangesThem)
{
    TextObject t = TextWithFont();
    t.x = 40;
    SetTextStyle(&t, "AB", 0xFF112233, 0.5f, false);
    SetText(&t, "BA", false);
    EXPECT_STREQ(t.text, "BA");
    EXPECT_EQ(t.scale, 0.5f);
    EXPECT_EQ(t.colour, 0xFF112233u);
    EXPECT_EQ(t.x, 40);
    EXPECT_NEAR(t.width, 0, 1e-6);  // not re-centred: the width of the last centring stays

    // The rows run in order on one object and build on each other: the size 1 kept by the second
    // and third row was set by the first, and the B of the last row comes from the third.
    struct Case {
        const char* what;
        const char* text;
        float scale;
        const char* textAfter;
        float scaleAfter;
    } cases[] = {
        {"a new text, colour and size", "A", 1, "A", 1},
        {"no size keeps the stored one, the colour still changes", "ABA", 0, "ABA", 1},
        {"a negative size too", "B", -1, "B", 1},
        {"without text the stored one in the new colour and size", nullptr, 0.25f, "B", 0.25f},
    };
    uint32_t colour = 0xFF000001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new colour for each row, so a call that failed to store it would show.
        ++colour;
        SetTextStyle(&t, c.text, colour, c.scale, false);
        EXPECT_STREQ(t.text, c.textAfter);
        EXPECT_EQ(t.scale, c.scaleAfter);
        EXPECT_EQ(t.colour, colour);
        EXPECT_EQ(t.x, 40);
    }
    // Re-centred, a text laid out again keeps its centre at the new size.
    SetText(&t, "AB", true);
    float centre = t.x + t.width / 2;
    SetTextStyle(&t, nullptr, colour, 1, true);
    EXPECT_NEAR(t.width, 20 - 0.2f + 30 - 0.2f, 1e-4);
    EXPECT_NEAR(t.x + t.width / 2, centre, 1e-4);
}

TEST(SetText, AcceptsAtMost128Characters)
{
    TextObject t = TextWithFont();
    SetTextStyle(&t, "B", 0xFFFFFFFF, 0.5f, true);
    std::string longest(MaxTextLength, 'A');
    SetTextStyle(&t, longest.c_str(), 0xFFFFFFFF, 0.5f, true);
    EXPECT_EQ(std::string(t.text), longest);
    EXPECT_EQ(t.triangleCount, 2 * MaxTextLength);
    float x = t.x, width = t.width;
    std::string tooLong(MaxTextLength + 1, 'B');
    // One character too many refuses the whole call instead of cutting the text. The new colour
    // and size differ from the old ones so that a partly applied call would be noticed.
    SetTextStyle(&t, tooLong.c_str(), 0xFF000000, 2, true);
    EXPECT_EQ(std::string(t.text), longest);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.width, width);
    EXPECT_EQ(t.colour, 0xFFFFFFFFu);
    EXPECT_EQ(t.triangleCount, 2 * MaxTextLength);
}

TEST(ParseFontFile, EveryInstalledFontReadsBackWithItsTexture)
{
    const std::filesystem::path root = GAME_DIR;
    int fonts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "Fonts")) {
        if (entry.path().extension() != ".gfd") continue;
        ++fonts;
        SCOPED_TRACE(entry.path().string());
        std::string text = ReadTextFile(entry.path().string());
        FontEntry font;
        ASSERT_TRUE(ParseText(text, &font));
        EXPECT_GT(font.glyphCount, 0);
        // Every glyph has to lie inside a texture of 256 by 256 pixels.
        for (int j = 0; j < font.glyphCount; ++j) {
            EXPECT_GE(font.x[j], 0);
            EXPECT_GE(font.y[j], 0);
            EXPECT_LE(font.x[j] + font.w[j], 256) << font.characters[j];
            EXPECT_LE(font.y[j] + font.h[j], 256) << font.characters[j];
        }
        char key[260];
        // The key is a game path relative to the game folder. This case does not change the
        // working folder, so the root is put in front and the backslashes are turned.
        ASSERT_TRUE(TextureKey(font.textureName, key, sizeof key));
        std::string file = root.string() + "/" + key;
        for (char& c : file)
            if (c == '\\') c = '/';
        EXPECT_TRUE(GameFileExists(file.c_str())) << key;
    }
    // Without this check a folder with no font files would pass the case.
    EXPECT_GT(fonts, 0);
}
