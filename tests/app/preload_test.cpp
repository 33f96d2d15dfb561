// What start-up loads before the first menu, so that play never stops to read a file.
#include <gtest/gtest.h>

#include <cstring>

#include "game/bonuses.h"
#include "game_fixture.h"
#include "world/asset_store.h"

namespace {

bool TextureCached(const char* name)
{
    char key[260];
    if (!TextureKey(name, key, sizeof key)) return false;
    for (const TextureEntry* e = Assets.textures; e; e = e->next)
        if (strcasecmp(e->key, key) == 0 && e->texture) return true;
    return false;
}

}  // namespace

TEST_F(GameTest, EveryBonusCapsulesPictureIsLoadedBeforeTheFirstMenu)
{
    REQUIRE_LEVEL_SCENES();
    StartGame(HarnessOptions{}, "ANNA");
    ASSERT_TRUE(WaitForForm("MainMenu"));
    for (int kind = 0; kind < BonusKindCount; ++kind) {
        SCOPED_TRACE(BonusTextureName(kind));
        EXPECT_TRUE(TextureCached(BonusTextureName(kind)));
    }
}
