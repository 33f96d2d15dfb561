/*
 * Checks which addresses may be opened, how one is read from a .url shortcut and how it reaches
 * the desktop's opener. The shortcut cases run with a temporary folder as the working folder, so
 * they name their files without a path. One case catches the URL with a hook; the other leaves the
 * hook unset and puts its own xdg-open first on PATH.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/shell_open.h"
#include "platform/system.h"
#include "support/test_support.h"

// A scheme needs something after its "//", and a space or control character anywhere refuses the
// whole address.
TEST(UrlShortcut, OnlyWebAddressesAreOpenable)
{
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://abyssara.example.org/", true}, {"HTTP://example.org/a?b=c", true},
        {"https://", false},                      {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},           {"-h", false},
        {"https://a.org/ b", false},              {"https://a.org/\x01", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
    EXPECT_FALSE(IsOpenableUrl(nullptr));
}

// The hook's lambda captures nothing, so it leaves its record here; SetUp clears both for each
// case.
static std::string openedUrl;
static int openCount = 0;

struct UrlShortcutTest : ::testing::Test {
    TempDir dir;
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        openedUrl.clear();
        openCount = 0;
    }
    void TearDown() override
    {
        // A hook left in place would keep the xdg-open case from reaching the real opener.
        SetUrlOpenHook(nullptr);
        ASSERT_EQ(chdir(oldCwd), 0);
    }
};

TEST_F(UrlShortcutTest, ReadsTheUrlLineOfAnInternetShortcut)
{
    SetUrlOpenHook([](const char* url) {
        openedUrl = url;
        ++openCount;
        return true;
    });
    WriteTextFile(dir.File("play.url"), "[InternetShortcut]\r\nURL=https://abyssara.example.org/\r\n");
    // The file is play.url, so the name is matched without regard to case. The carriage return
    // ending the line must not become part of the URL.
    EXPECT_TRUE(OpenUrlShortcut("PLAY.URL"));
    EXPECT_EQ(openCount, 1);
    EXPECT_EQ(openedUrl, "https://abyssara.example.org/");

    WriteTextFile(dir.File("play.url"), "[InternetShortcut]\nURL=file:///etc/passwd\n");
    EXPECT_FALSE(OpenUrlShortcut("play.url"));
    WriteTextFile(dir.File("play.url"), "[InternetShortcut]\n");
    EXPECT_FALSE(OpenUrlShortcut("play.url"));
    EXPECT_FALSE(OpenUrlShortcut("missing.url"));
    // Still 1: the refused shortcuts never reached the hook.
    EXPECT_EQ(openCount, 1);
}

// The real opener: a stand-in xdg-open on PATH records the arguments it was given, which
// shows that the URL arrives as one argument that no shell has looked at.
TEST_F(UrlShortcutTest, StartsXdgOpenWithTheUrlAsOneArgument)
{
    std::string bin = dir.File("bin");
    std::string record = dir.File("args.txt");
    // The script writes to a .part file and renames it, so the wait below never sees a
    // half-written record.
    WriteTextFile(bin + "/xdg-open",
                  "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + record + ".part && mv " + record +
                      ".part " + record + "\n");
    chmod((bin + "/xdg-open").c_str(), 0755);
    ScopedEnv path("PATH", (bin + ":/usr/bin:/bin").c_str());
    // A shell reading this text would run touch and create the file pwned, whose absence is
    // checked at the end.
    const std::string url = "https://example.org/a;touch${IFS}pwned&b=$(id)";
    WriteTextFile(dir.File("play.url"), "[InternetShortcut]\nURL=" + url + "\n");
    ASSERT_TRUE(OpenUrlShortcut("play.url"));
    // The script may still be running when OpenUrlShortcut returns, so this waits up to 500 * 10
    // ms, about 5 seconds.
    for (int i = 0; i < 500 && access(record.c_str(), F_OK) != 0; ++i) PlatformSleep(10);
    EXPECT_EQ(ReadTextFile(record), "1\n" + url + "\n");
    EXPECT_NE(access(dir.File("pwned").c_str(), F_OK), 0);
}
