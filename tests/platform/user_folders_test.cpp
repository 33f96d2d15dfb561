/*
 * Checks how the user's data and config folders are worked out from environment variables, and the
 * helpers that join paths, test for them and create folders. The first test sets the variables of
 * the test process itself; the last works inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/user_folders.h"
#include "support/test_support.h"

// An unset, empty or relative XDG_DATA_HOME falls back to .local/share under HOME, and a slash at
// the end of HOME is not doubled. With neither variable set the call returns false.
TEST(UserFolders, DataAndConfigFoldersFollowTheXdgRules)
{
    struct Case {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        bool ok;
        const char* expected;
    } cases[] = {
        {"/x/data", "/home/u", true, "/x/data"},
        {"relative/data", "/home/u", true, "/home/u/.local/share"},  // relative values are ignored
        {nullptr, "/home/u", true, "/home/u/.local/share"},
        {"", "/home/u/", true, "/home/u/.local/share"},
        {nullptr, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        if (c.xdg) {
            setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        if (c.home) {
            setenv("HOME", c.home, 1);
        } else {
            unsetenv("HOME");
        }
        char out[256];
        EXPECT_EQ(GetUserDataFolder(out, sizeof out), c.ok) << (c.xdg ? c.xdg : "(unset)");
        if (c.ok) {
            EXPECT_STREQ(out, c.expected);
        }
    }
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    char out[256];
    ASSERT_TRUE(GetUserConfigFolder(out, sizeof out));
    EXPECT_STREQ(out, "/home/u/.config");
    // "/home/u/.config" needs 16 bytes, so it is refused.
    char tiny[8];
    EXPECT_FALSE(GetUserConfigFolder(tiny, sizeof tiny));
}

TEST(UserFolders, AppendPathJoinsWithOneSlashAndRefusesOverflow)
{
    // 2 characters, a slash, 13 more and the terminator make 17.
    char path[17] = "/a";  // exactly fits the result
    ASSERT_TRUE(AppendPath(path, sizeof path, "Korvath/Vemra"));
    EXPECT_STREQ(path, "/a/Korvath/Vemra");
    // Slashes on both sides of the join become one.
    char small[12] = "/a/";
    ASSERT_TRUE(AppendPath(small, sizeof small, "/b"));
    EXPECT_STREQ(small, "/a/b");
    // 4 + 1 + 11 characters and a terminator need 17 bytes, more than 12, and the path stays as it
    // was.
    EXPECT_FALSE(AppendPath(small, sizeof small, "toolongname"));
    EXPECT_STREQ(small, "/a/b");
}

TEST(UserFolders, CreatesEveryMissingParent)
{
    TempDir dir;
    std::string deep = dir.File("one/two/three");
    EXPECT_FALSE(FolderExists(deep.c_str()));
    ASSERT_TRUE(CreateFolderWithParents(deep.c_str()));
    EXPECT_TRUE(FolderExists(deep.c_str()));
    EXPECT_TRUE(CreateFolderWithParents(deep.c_str()));  // already there
    WriteTextFile(dir.File("file"), "x");
    EXPECT_TRUE(PathExists(dir.File("file").c_str()));
    EXPECT_FALSE(FolderExists(dir.File("file").c_str()));
    // A plain file stands where a parent folder is needed, so creation fails.
    EXPECT_FALSE(CreateFolderWithParents(dir.File("file/sub").c_str()));
    EXPECT_FALSE(PathExists(dir.File("nothing").c_str()));
}
