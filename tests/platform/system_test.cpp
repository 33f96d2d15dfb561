#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/test_support.h"

TEST(SystemServices, TicksCountMillisecondsAcrossASleep)
{
    uint32_t before = PlatformTicks();
    PlatformSleep(30);
    uint32_t elapsed = PlatformTicks() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);  // milliseconds, not microseconds
    // The input's time is ticks / 1000 in a float: however long the machine has been up,
    // a millisecond later must still be a later time.
    uint32_t now = PlatformTicks();
    EXPECT_GT(static_cast<float>(now + 1) / 1000.0f, static_cast<float>(now) / 1000.0f);
    EXPECT_LT(now, 3600u * 1000u + 120u * 1000u) << "counted from the program's start";
}

TEST(SystemServices, FakeClockRunsTicksSleepsAndSecondsUntilRemoved)
{
    uint32_t realBefore = PlatformTicks();
    {
        FakeClock clock(5000);
        EXPECT_EQ(PlatformTicks(), 5000u);
        EXPECT_EQ(PlatformTicks(), 5000u);  // no step: time stands still between sleeps
        PlatformSleep(8000);                // returns at once, eight seconds later
        EXPECT_EQ(PlatformTicks(), 13000u);
        EXPECT_EQ(clock.sleptMs, 8000u);
        EXPECT_EQ(clock.sleepCount, 1);

        // A loop that waits on the ticks alone ends when each read moves time on.
        clock.stepPerRead = 7;
        uint32_t start = PlatformTicks();
        int reads = 1;
        while (PlatformTicks() - start < 1000u) ++reads;
        EXPECT_EQ(reads, 143);  // ceil(1000 / 7) reads to pass a second
        EXPECT_EQ(PlatformTimeSeconds(), clock.timeSeconds);
    }
    // The real clock is back, and it never saw the fake hours.
    uint32_t realAfter = PlatformTicks();
    EXPECT_GE(realAfter, realBefore);
    EXPECT_LT(realAfter - realBefore, 60000u);
    EXPECT_GT(PlatformTimeSeconds(), 1600000000u);
}

TEST(SystemServices, SeededRandomNumbersRepeatAndStayInTheGameRange)
{
    SeedGameRandom(1234);
    int first[64];
    for (int& v : first) v = GameRandom();
    SeedGameRandom(1234);
    bool varied = false;
    for (int i = 0; i < 64; ++i) {
        int v = GameRandom();
        EXPECT_EQ(v, first[i]);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
        varied = varied || v != first[0];
    }
    EXPECT_TRUE(varied);
    SeedGameRandom(1235);
    int differ = 0;
    for (int v : first) differ += GameRandom() != v;
    EXPECT_GT(differ, 32);
}

static std::string boxCaption, boxText;
static int boxCount = 0;

TEST(SystemServices, MessageBoxHookReceivesTheBoxInsteadOfShowingIt)
{
    SetMessageBoxHook([](PlatformWindow* owner, const char* caption, const char* text) {
        EXPECT_EQ(owner, nullptr);
        boxCaption = caption;
        boxText = text;
        ++boxCount;
    });
    ShowMessageBox(nullptr, "Error", "Some text");
    EXPECT_EQ(boxCount, 1);
    EXPECT_EQ(boxCaption, "Error");
    EXPECT_EQ(boxText, "Some text");
}

TEST(SystemServices, CurrentFolderRoundTripsAndRefusesSmallBuffers)
{
    TempWorkingFolder back;  // brings the working folder back afterwards
    TempDir dir;
    ASSERT_TRUE(SetCurrentFolder(dir.path.c_str()));
    char cwd[4096];
    ASSERT_TRUE(GetCurrentFolder(cwd, sizeof cwd));
    EXPECT_EQ(std::string(cwd), dir.path);
    char tiny[4];
    EXPECT_FALSE(GetCurrentFolder(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "");
    EXPECT_FALSE(SetCurrentFolder(dir.File("missing").c_str()));
}

TEST(SystemServices, ExecutablePathNamesThisProgram)
{
    char exe[4096];
    ASSERT_TRUE(GetExecutablePath(exe, sizeof exe));
    EXPECT_EQ(exe[0], '/');
    const char* slash = strrchr(exe, '/');
    EXPECT_STREQ(slash + 1, "test_platform");
    char tiny[8];
    EXPECT_FALSE(GetExecutablePath(tiny, sizeof tiny));
}

TEST(SystemServices, ScreenSizeComesFromTheVideoDriver)
{
    UseVideoDriver("offscreen");
    int w = 0, h = 0;
    ASSERT_TRUE(GetScreenSize(&w, &h));
    // The offscreen driver reports a fixed desktop.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

static uint32_t beepFrequency = 0, beepLength = 0;

TEST(SystemServices, BeepHookCatchesTheTone)
{
    SetBeepHook([](uint32_t f, uint32_t ms) {
        beepFrequency = f;
        beepLength = ms;
    });
    PlatformBeep(1000, 1000);
    EXPECT_EQ(beepFrequency, 1000u);
    EXPECT_EQ(beepLength, 1000u);
}

// The game's fractions of a random number: GameRandom() / 32768, always below 1.
TEST(SystemServices, RandomUnitIsTheGeneratorsNumberOver32768)
{
    srand(7);
    int numbers[64];
    for (int& n : numbers) n = GameRandom();
    srand(7);
    for (int n : numbers) {
        float unit = GameRandomUnit();
        EXPECT_EQ(unit, n / 32768.0f);
        EXPECT_GE(unit, 0.0f);
        EXPECT_LT(unit, 1.0f);
    }
}
