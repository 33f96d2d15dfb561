// The sound generators run on several threads; whatever thread makes which file, running
// them again must give the very bytes the build installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::string text = ReadTextFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(RegeneratedSound, SameBytesAsTheInstalledFiles)
{
    TempDir dir;
    ASSERT_TRUE(GenerateSounds(dir.path));
    ASSERT_TRUE(GenerateMusic(dir.path));
    ASSERT_TRUE(GenerateLevelTable(dir.path));
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), dir.path).string();
        SCOPED_TRACE(relative);
        const std::vector<uint8_t> fresh = Bytes(entry.path().string());
        ASSERT_FALSE(fresh.empty());
        EXPECT_TRUE(fresh == Bytes(std::string(GAME_DIR) + "/" + relative));
        ++compared;
    }
    // Fifty-one effects, the crusher loop, two music loops, the volume table, the levels.
    EXPECT_GE(compared, 56);
}

} // namespace
