/*
 * Checks the key=value parser on text in memory, then the install path lookup built on files in a
 * per-user and a system configuration directory. The lookup tests redirect both places to
 * temporary directories, so the machine's real settings play no part.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/install_path.h"
#include "support/test_support.h"

TEST(KeyValueText, FindsTheKeyIgnoringCaseCommentsAndBlanks)
{
    // The commented-out key comes first with another value, so a parser that ignored the comment
    // sign would return the wrong path.
    const char* text =
        "# InstallPath=/commented\r\n"
        "[Section]\r\n"
        "Other=1\r\n"
        "  installpath = /opt/game share \r\n";
    char out[64];
    ASSERT_TRUE(FindKeyValue(text, strlen(text), "InstallPath", out, sizeof out));
    EXPECT_STREQ(out, "/opt/game share");
    EXPECT_FALSE(FindKeyValue(text, strlen(text), "Missing", out, sizeof out));
    char tiny[8];
    // The value needs 16 bytes with its terminator; one that does not fit is a failure, not a
    // shortened path.
    EXPECT_FALSE(FindKeyValue(text, strlen(text), "InstallPath", tiny, sizeof tiny));
    // The text need not end in a newline or be terminated.
    const char unterminated[] = {'U', 'R', 'L', '=', 'h', 'x'};
    // A length of 5 excludes the final 'x', so reading beyond it would give "hx".
    ASSERT_TRUE(FindKeyValue(unterminated, 5, "URL", out, sizeof out));
    EXPECT_STREQ(out, "h");
}

struct InstallPathTest : ::testing::Test {
    IsolatedHome home;
    TempDir system;
    void SetUp() override { setenv("XDG_CONFIG_DIRS", system.path.c_str(), 1); }
    std::string UserFile() { return home.config + "/Korvath/Vemra/install.ini"; }
    std::string SystemFile() { return system.File("Korvath/Vemra/install.ini"); }
};

TEST_F(InstallPathTest, NoFileAnywhereIsAMissingKey)
{
    char out[260];
    EXPECT_EQ(ReadInstallPath(out, sizeof out), InstallKeyMissing);
}

TEST_F(InstallPathTest, UserFileComesBeforeTheSystemFile)
{
    WriteTextFile(SystemFile(), "InstallPath=/usr/share/abyssara\n");
    char out[260];
    ASSERT_EQ(ReadInstallPath(out, sizeof out), InstallPathFound);
    EXPECT_STREQ(out, "/usr/share/abyssara");
    WriteTextFile(UserFile(), "InstallPath=/home/me/games/abyssara\n");
    ASSERT_EQ(ReadInstallPath(out, sizeof out), InstallPathFound);
    EXPECT_STREQ(out, "/home/me/games/abyssara");
}

TEST_F(InstallPathTest, AFileWithoutAUsableValueIsAMissingValue)
{
    // This valid system path must stay unused: a user file without a usable value ends the search
    // instead of falling through.
    WriteTextFile(SystemFile(), "InstallPath=/usr/share/abyssara\n");
    struct Case {
        std::string text;
        InstallPathResult result;
    } cases[] = {
        {"Other=/x\n", InstallValueMissing},
        {"InstallPath=\n", InstallValueMissing},
        {"InstallPath=/" + std::string(258, 'a') + "\n", InstallPathFound},   // 259 characters fit
        {"InstallPath=/" + std::string(259, 'a') + "\n", InstallValueMissing},  // 260 do not
    };
    for (const Case& c : cases) {
        WriteTextFile(UserFile(), c.text);
        char out[260];
        EXPECT_EQ(ReadInstallPath(out, sizeof out), c.result) << c.text.size();
    }
}
