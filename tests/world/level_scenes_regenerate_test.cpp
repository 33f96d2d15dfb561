// Making the level scenes again gives the very bytes the build installed: scenes, path
// files, models and textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/content.h"
#include "support/test_support.h"

TEST(RegeneratedLevels, SameBytesAsTheInstalledFiles)
{
    TempDir dir;
    ASSERT_TRUE(GenerateLevels(dir.path));
    int compared = 0, scenes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), dir.path).string();
        SCOPED_TRACE(relative);
        const std::string fresh = ReadTextFile(entry.path().string());
        ASSERT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh == ReadTextFile(std::string(GAME_DIR) + "/" + relative));
        ++compared;
        if (entry.path().extension() == ".a") ++scenes;
    }
    EXPECT_EQ(scenes, 41);
    EXPECT_GT(compared, scenes);
}
