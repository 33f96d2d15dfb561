/*
 * Checks that game paths with backslashes and any letter case find the real files on disk. The
 * fixture fills a temporary folder and makes it the working directory, since the paths under test
 * are relative to it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/game_path.h"
#include "support/test_support.h"

// Runs the test inside a temporary install folder.
struct GamePathTest : ::testing::Test {
    TempDir dir;
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        WriteTextFile(dir.File("Data/gui.xml"), "<GUI/>");
        WriteTextFile(dir.File("Textures/Noise00.dds"), "x");
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    // Leaves the folder before the fixture's members, the temporary folder among them, are
    // destroyed.
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }
};

TEST_F(GamePathTest, ComponentsMatchWithoutRegardToCase)
{
    struct Case {
        const char* path;
        bool exists;
    } cases[] = {
        {"Data\\gui.xml", true},     {"Data\\GUI.xml", true},   {"DATA\\Gui.XML", true},
        {"data/gui.xml", true},      {"textures\\noise00.DDS", true},
        {"Data\\gui.xm", false},     {"Dat\\gui.xml", false},   {"Data", false},
    };
    // "Data" is there but is a folder, so it does not count as a file.
    for (const Case& c : cases) EXPECT_EQ(GameFileExists(c.path), c.exists) << c.path;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadGameFile("DATA\\GUI.XML", &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<GUI/>");
}

TEST_F(GamePathTest, NewFileKeepsItsNameInTheMatchedFolder)
{
    char real[256];
    ASSERT_TRUE(ResolveGamePath("data\\Settings.xml", real, sizeof real));
    EXPECT_STREQ(real, "Data/Settings.xml");
    EXPECT_FALSE(ResolveGamePath("Nowhere\\Settings.xml", real, sizeof real));
    // "Data/gui.xml" needs 13 bytes with its terminator, so a buffer of 5 is refused rather than
    // given a cut path.
    EXPECT_FALSE(ResolveGamePath("Data\\gui.xml", real, 5));
}

TEST_F(GamePathTest, ReadRefusesFilesAboveTheLimit)
{
    std::vector<uint8_t> bytes;
    // The file holds 6 bytes, above the limit of 3.
    EXPECT_FALSE(ReadGameFile("Data\\gui.xml", &bytes, 3));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadGameFile("Data\\missing.xml", &bytes));
}
