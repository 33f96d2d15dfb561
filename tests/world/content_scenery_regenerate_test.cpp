// The fish, the crushers, the renderer's reflection and flare pictures and the last
// level's ending come out of the content generator byte for byte the same on every run:
// a fresh run into an empty folder matches what the build installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "platform/game_path.h"
#include "support/test_support.h"

TEST(RegeneratedScenery, SameBytesAsTheInstalledFiles)
{
    TempDir again;
    ASSERT_TRUE(GenerateFish(again.path));
    ASSERT_TRUE(GenerateCrushers(again.path));
    ASSERT_TRUE(GenerateSceneEffects(again.path));
    ASSERT_TRUE(GenerateIceEnding(again.path));
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(again.path)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), again.path).string();
        SCOPED_TRACE(relative);
        std::vector<uint8_t> built, fresh;
        ASSERT_TRUE(ReadGameFile((std::string(GAME_DIR) + "/" + relative).c_str(), &built));
        ASSERT_TRUE(ReadGameFile(entry.path().c_str(), &fresh));
        EXPECT_TRUE(built == fresh);
        ++compared;
    }
    // Five fish, eleven skins, four crusher parts and two skins, three pictures and the
    // flare, the ending and its skin.
    EXPECT_EQ(compared, 5 + 11 + 4 + 2 + 3 + 1 + 2);
}
