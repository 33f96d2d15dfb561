#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/winmain.h"
#include "game/ranks.h"
#include "platform/system.h"
#include "profile/settings.h"
#include "support/test_support.h"

extern char** environ;
namespace fs = std::filesystem;

static int aboutBoxes = 0;
static int otherBoxes = 0;

static void CountBoxes(PlatformWindow* owner, const char* caption, const char*)
{
    EXPECT_EQ(owner, nullptr);
    if (std::string(caption) == "About") {
        ++aboutBoxes;
    } else {
        ++otherBoxes;
    }
}

// A private home, no system-wide install file, and a scratch area for install folders.
struct ProbeTest : ::testing::Test {
    IsolatedHome home;
    TempDir area;
    ScopedEnv systemConfig{"XDG_CONFIG_DIRS", area.File("no-system-config").c_str()};
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        MakeFolders(area.File("elsewhere"));
        MakeFolders(area.File("bin"));
        ASSERT_EQ(chdir(area.File("elsewhere").c_str()), 0);
        SetMessageBoxHook(CountBoxes);
        aboutBoxes = otherBoxes = 0;
    }
    // The settings, the profile's rank and the window size as the run started with them.
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        ResetSettings();
        UpdateRank(true);
        theApp.width = 800;
        theApp.height = 600;
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    void MakeInstall(const std::string& folder) { WriteTextFile(area.File(folder + "/DATA/GUI.XML"), "<GUI></GUI>"); }
    void WriteInstallFile(const std::string& text)
    {
        WriteTextFile(home.config + "/Korvath/Vemra/install.ini", text);
    }
    std::string Cwd()
    {
        char cwd[4096];
        EXPECT_TRUE(getcwd(cwd, sizeof cwd));
        return cwd;
    }
    std::string Exe() { return area.File("bin/abyssara"); }
};

TEST_F(ProbeTest, DataInTheCurrentFolderIsUsedAsItIs)
{
    MakeInstall("elsewhere");
    WriteInstallFile("InstallPath=" + area.File("CopyRight") + "\n");
    EXPECT_EQ(ProbeDataFolder(Exe().c_str()), 0);
    EXPECT_EQ(Cwd(), area.File("elsewhere"));
    EXPECT_EQ(aboutBoxes, 0);
}

TEST_F(ProbeTest, DataBesideTheExecutableWinsOverTheInstallFile)
{
    MakeInstall("bin");
    MakeInstall("CopyRight");
    WriteInstallFile("InstallPath=" + area.File("CopyRight") + "\n");
    EXPECT_EQ(ProbeDataFolder(Exe().c_str()), 0);
    EXPECT_EQ(Cwd(), area.File("bin"));
    EXPECT_EQ(aboutBoxes, 0);  // the install file was never read
}

TEST_F(ProbeTest, InstallFileOutcomes)
{
    struct Case {
        const char* what;
        std::string installFile;  // empty: none
        const char* installFolder;  // made with data; null: none
        int result;
        int aboutBoxes;
    } cases[] = {
        {"no install file", "", nullptr, -1, 0},
        {"no value", "Other=1\n", nullptr, -2, 0},
        {"folder without data", "InstallPath=" + area.File("empty") + "\n", nullptr, -3, 0},
        {"installed", "InstallPath=" + area.File("game") + "\n", "game", 0, 0},
        {"credit folder", "InstallPath=" + area.File("MyCopyRight") + "\n", "MyCopyRight", 0, 1},
        {"credit word in other case", "InstallPath=" + area.File("copyright") + "\n", "copyright", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(chdir(area.File("elsewhere").c_str()), 0);
        fs::remove_all(home.config);
        if (!c.installFile.empty()) WriteInstallFile(c.installFile);
        if (c.installFolder) MakeInstall(c.installFolder);
        aboutBoxes = 0;
        EXPECT_EQ(ProbeDataFolder(Exe().c_str()), c.result) << c.what;
        EXPECT_EQ(aboutBoxes, c.aboutBoxes) << c.what;
        if (c.installFolder) {
            EXPECT_EQ(Cwd(), area.File(c.installFolder)) << c.what;
        }
    }
    EXPECT_EQ(otherBoxes, 0);
}

TEST_F(ProbeTest, StoredProfileThatIsGoneFallsBackToDefault)
{
    MakeInstall("elsewhere");
    WriteTextFile(home.data + "/Korvath/Vemra/Settings.xml",
                  "<Settings>Ghost<Profile>default<Options Width=\"1024\" Height=\"700\" /></Profile></Settings>");
    ASSERT_EQ(ProbeDataFolder(Exe().c_str()), 0);
    LoadStartupSettings();
    EXPECT_STREQ(CurrentProfileName, "default");
    EXPECT_EQ(theApp.width, 1024);
    EXPECT_EQ(theApp.height, 700);
}

TEST_F(ProbeTest, WithoutAnyUsableProfileTheBuiltInSizeIsUsed)
{
    MakeInstall("elsewhere");
    WriteTextFile(home.data + "/Korvath/Vemra/Settings.xml",
                  "<Settings>Ghost<Profile>someone<Options Width=\"1024\" Height=\"700\" /></Profile></Settings>");
    ASSERT_EQ(ProbeDataFolder(Exe().c_str()), 0);
    LoadStartupSettings();
    EXPECT_STREQ(CurrentProfileName, "default");
    EXPECT_EQ(theApp.width, 800);
    EXPECT_EQ(theApp.height, 600);
}

// The start-up the game runs recomputes the rank from the loaded profile's score,
// silently: no promotion is announced for a score the player already had.
TEST_F(ProbeTest, StartupSettingsGiveTheRankOfTheStoredScore)
{
    MakeInstall("elsewhere");
    WriteTextFile(home.data + "/Korvath/Vemra/Settings.xml",
                  "<Settings>diver<Profile>default<GameData Scores=\"0\" /></Profile>"
                  "<Profile>diver<GameData Scores=\"450000\" /></Profile></Settings>");
    ASSERT_EQ(ProbeDataFolder(Exe().c_str()), 0);
    progressState.rank = 0;
    progressState.promotionTime = 0;
    LoadStartupSettings();
    EXPECT_STREQ(CurrentProfileName, "diver");
    EXPECT_EQ(Score, 450000);
    EXPECT_EQ(progressState.rank, 3);
    EXPECT_EQ(progressState.promotionTime, 0u);
}

// The built game copied away from its data: the process status carries the probe's code
// and no window is needed to find that out.
TEST_F(ProbeTest, TheGameEndsWithTheProbeCodeAsItsStatus)
{
    std::string exe = area.File("bin/abyssara");
    fs::copy_file(std::string(GAME_DIR) + "/abyssara", exe);
    fs::permissions(exe, fs::perms::owner_all);
    struct Case {
        std::string installFile;
        int status;
    } cases[] = {
        {"", 255},
        {"InstallPath=\n", 254},
        {"InstallPath=" + area.File("empty") + "\n", 253},
    };
    for (const Case& c : cases) {
        fs::remove_all(home.config);
        if (!c.installFile.empty()) WriteInstallFile(c.installFile);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.installFile;
    }
}

// Starts the built game from the current folder with exactly the given environment and
// standard error going to errFile. The exit status, or -1 when it had to be killed after
// twenty seconds (it ran on without showing anything).
static int RunGame(const std::vector<std::string>& environment, const std::string& errFile)
{
    std::string exe = std::string(GAME_DIR) + "/abyssara";
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -2;
    int status = 0;
    for (int waited = 0; waited < 2000; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The environment of a session with no display: nothing names an X server, a Wayland
// compositor or a video driver.
static std::vector<std::string> NoDisplayEnvironment(const IsolatedHome& home, const std::string& configDirs)
{
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + home.home, "XDG_DATA_HOME=" + home.data,
                                    "XDG_CONFIG_HOME=" + home.config, "XDG_CONFIG_DIRS=" + configDirs,
                                    "XDG_RUNTIME_DIR=" + home.home, "SDL_AUDIODRIVER=dummy",
                                    "ALSOFT_DRIVERS=null"};
    // A sanitizer build's settings go along.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_PRELOAD"})
        if (const char* value = getenv(name)) env.push_back(std::string(name) + "=" + value);
    return env;
}

TEST_F(ProbeTest, WithoutADisplayTheGameEndsSayingSo)
{
    std::string err = area.File("stderr.txt");
    int status = RunGame(NoDisplayEnvironment(home, area.File("no-system-config")), err);
    EXPECT_NE(status, -1) << "the game ran on without a window";
    EXPECT_GT(status, 0);
    std::string text = ReadTextFile(err);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
}

// Where no message box can be shown, the installation check still tells why the game
// stops, and the status says it failed.
TEST_F(ProbeTest, MissingPlayUrlIsReportedOnStandardErrorAndInTheStatus)
{
    MakeInstall("install");
    ASSERT_EQ(chdir(area.File("install").c_str()), 0);
    std::vector<std::string> env = NoDisplayEnvironment(home, area.File("no-system-config"));
    env.push_back("SDL_VIDEODRIVER=offscreen");
    std::string err = area.File("stderr.txt");
    int status = RunGame(env, err);
    EXPECT_GT(status, 0);
    std::string text = ReadTextFile(err);
    EXPECT_NE(text.find("Some files are corrupt. The game may not run. Please reinstall the game."),
              std::string::npos)
        << text;
}
