// The generated fonts, read by the game's font loader from the install folder: every
// printable character but the blank has a glyph (a missing blank is what makes the
// layout's 3.2-unit gap), the glyphs share one cell height, and the texture loads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "app/preload_lists.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/text.h"
#include "world/asset_store.h"

TEST(InstalledFonts, HoldPrintableAsciiWithoutTheBlank)
{
    TempWorkingFolder back;  // brings the working folder back afterwards
    ASSERT_EQ(chdir(GAME_DIR), 0);
    GfxFixture gfx;
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) printable += c;
    for (const char* file : PreloadFonts) {
        SCOPED_TRACE(file);
        const FontEntry* font = FindFont(file);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(std::string(font->characters, font->glyphCount), printable);
        for (int j = 0; j < font->glyphCount; ++j) {
            EXPECT_EQ(font->h[j], font->h[0]) << font->characters[j];
            EXPECT_GT(font->w[j], 2) << font->characters[j];
        }
        EXPECT_NE(LoadTexture(font->textureName), nullptr) << font->textureName;
        // With the blank missing, "A A" is two glyphs and a 3.2-unit gap wide.
        TextObject text;
        ASSERT_TRUE(InitText("A A", &text, "", file, 0xFFFFFFFF, 0, 0, 0, 0, 1.0f));
        const int a = int(std::strchr(font->characters, 'A') - font->characters);
        EXPECT_NEAR(text.width, 2 * (font->w[a] - 0.2f) + 3.2f, 1e-3f);
        FreeText(&text);
    }
}
