#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/game_init.h"
#include "world/game_state.h"
#include "platform/gfx.h"
#include "platform/input_device.h"
#include "platform/messages.h"
#include "platform/shell_open.h"
#include "platform/system.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "support/fake_clock.h"
#include "support/test_support.h"

TEST(WindowPosition, CentredButNoFurtherThan400By300)
{
    struct Case {
        int screenW, screenH, w, h, x, y;
    } cases[] = {
        {1024, 768, 800, 600, 112, 84},
        {2560, 1440, 800, 600, 400, 300},
        {1280, 1024, 800, 600, 240, 212},
        {640, 480, 800, 600, 0, 0},         // larger than the screen
        {1024, 768, 1600, 500, 0, 134},     // only wider
        {1025, 769, 801, 601, 112, 84},     // halves round toward zero
        {800, 600, 800, 600, 0, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        ComputeWindowPosition(c.screenW, c.screenH, c.w, c.h, &x, &y);
        EXPECT_EQ(x, c.x) << c.screenW << "x" << c.screenH << " " << c.w << "x" << c.h;
        EXPECT_EQ(y, c.y) << c.screenW << "x" << c.screenH << " " << c.w << "x" << c.h;
    }
}

static int urlOpens = 0;
static std::string lastUrl;
static int boxes = 0;
static std::string lastBox;
static uint32_t lastBoxTicks = 0;

// Web pages and message boxes are counted instead of shown.
static void CountUrlOpensAndBoxes()
{
    urlOpens = boxes = 0;
    lastUrl.clear();
    lastBox.clear();
    SetUrlOpenHook([](const char* url) {
        ++urlOpens;
        lastUrl = url;
        return true;
    });
    SetMessageBoxHook([](PlatformWindow*, const char* caption, const char* text) {
        ++boxes;
        lastBox = std::string(caption) + ": " + text;
        lastBoxTicks = PlatformTicks();
    });
}

// What a case leaves of an application: its window (destroyed without messages, which
// would shut the audio down and post a quit), the window class, waiting messages, the
// hooks and the frame's globals.
static void LeaveNothingBehind(CApplication* app)
{
    if (app->device) GfxReleaseDevice(app->device);
    app->device = nullptr;
    if (app->hwnd) DestroyPlatformWindow(app->hwnd);
    app->hwnd = nullptr;
    app->active = false;
    UnregisterWindowClass("Quillcore");
    WindowMessage m;
    while (PeekWindowMessage(&m)) GetWindowMessage(&m);
    SetUrlOpenHook(nullptr);
    SetMessageBoxHook(nullptr);
    startupErrorFlag = false;
    VideoSettings.Fullscreen = false;
    ResetFrameState();
    ResetInputDevices();  // the window's focus events reached the input devices
}

// theApp's window in a private install folder, on the offscreen video driver.
struct WindowProcTest : ::testing::Test {
    TempDir install;
    char oldCwd[4096];
    void SetUp() override
    {
        UseVideoDriver("offscreen");
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(install.path.c_str()), 0);
        CountUrlOpensAndBoxes();
        ASSERT_TRUE(RegisterWindowClass("Quillcore", ForwardWindowMessage, nullptr, nullptr));
        PlatformWindowDesc desc{};
        desc.caption = "Abyssara";
        desc.width = 320;
        desc.height = 240;
        theApp.hwnd = CreateClassWindow("Quillcore", desc);
        ASSERT_NE(theApp.hwnd, nullptr);
    }
    void TearDown() override
    {
        LeaveNothingBehind(&theApp);
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    intptr_t Send(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return SendWindowMessage(theApp.hwnd, id, wParam, lParam);
    }
    // Takes the next message as the loop does; false for the quit message.
    bool Next(WindowMessage* m)
    {
        EXPECT_TRUE(PeekWindowMessage(m));
        return GetWindowMessage(m);
    }
};

TEST_F(WindowProcTest, DeactivationPausesAndMinimisesActivationResumesFrames)
{
    theApp.active = true;
    Paused = false;
    Send(MsgActivate, 0);
    EXPECT_FALSE(theApp.active);
    EXPECT_TRUE(Paused);
    EXPECT_TRUE(IsPlatformWindowMinimized(theApp.hwnd));
    Send(MsgActivate, 1);
    EXPECT_TRUE(theApp.active);
    EXPECT_TRUE(Paused);  // the player unpauses

    // While minimised (high word set) activation changes nothing.
    Send(MsgActivate, 0 | (1u << 16));
    EXPECT_TRUE(theApp.active);
    Paused = false;
    theApp.active = false;
    Send(MsgActivate, 1 | (1u << 16));
    EXPECT_FALSE(theApp.active);
}

TEST_F(WindowProcTest, ActivationIsIgnoredAfterAFailedInstallationCheck)
{
    FakeClock clock(10000);
    ASSERT_LT(theApp.Init(), 0);  // no play.url here
    EXPECT_TRUE(startupErrorFlag);
    EXPECT_EQ(boxes, 1);
    // The box comes half a second after the failed check.
    EXPECT_EQ(clock.sleptMs, 500u);
    EXPECT_EQ(lastBoxTicks, 10500u);
    EXPECT_EQ(lastBox, "Error: Some files are corrupt. The game may not run. Please reinstall the game.");
    theApp.active = true;
    Paused = false;
    Send(MsgActivate, 0);
    EXPECT_TRUE(theApp.active);
    EXPECT_FALSE(Paused);
}

TEST_F(WindowProcTest, CloseOpensThePlayPageOnceThenShutsDownAndQuits)
{
    WriteTextFile(install.File("Play.url"), "[InternetShortcut]\r\nURL=https://abyssara.example.org/\r\n");
    RequestPlatformWindowClose(theApp.hwnd);
    WindowMessage m;
    ASSERT_TRUE(Next(&m));
    EXPECT_EQ(m.id, uint32_t(MsgClose));
    DispatchWindowMessage(&m);
    EXPECT_EQ(urlOpens, 1);
    EXPECT_EQ(lastUrl, "https://abyssara.example.org/");
    EXPECT_EQ(theApp.hwnd, nullptr);  // destroyed
    EXPECT_FALSE(Next(&m));
    EXPECT_EQ(m.id, uint32_t(MsgQuit));
    EXPECT_EQ(m.wParam, 0u);
}

TEST_F(WindowProcTest, CloseWithoutThePlayPageJustShutsDown)
{
    Send(MsgClose);
    EXPECT_EQ(urlOpens, 0);
    EXPECT_EQ(theApp.hwnd, nullptr);
    WindowMessage m;
    EXPECT_FALSE(Next(&m));
}

TEST_F(WindowProcTest, AltAloneStopsHereHitTestsFollowTheDisplayMode)
{
    const intptr_t altBit = intptr_t(1) << 29;
    struct Case {
        uint32_t id;
        uintptr_t wParam;
        intptr_t lParam;
        bool fullscreen;
        intptr_t result;
    } cases[] = {
        {MsgSysKeyDown, VkMenu, altBit | 1, false, 0},
        {MsgNcHitTest, 0, 0, false, HitClient},
        {MsgNcHitTest, 0, 0, true, HitNowhere},
        {MsgSetCursor, 0, HitClient, false, 1},
    };
    for (const Case& c : cases) {
        VideoSettings.Fullscreen = c.fullscreen;
        EXPECT_EQ(Send(c.id, c.wParam, c.lParam), c.result) << c.id;
    }
    VideoSettings.Fullscreen = false;
    ASSERT_NE(theApp.hwnd, nullptr);
}

// A game whose frames and hotkeys are counted; Init decides how the run goes.
struct CountingApp : CDemoApp {
    int frames = 0, hotkeys = 0, shutdowns = 0, inits = 0;
    int failAfterFrames = -1;  // from then on every frame counts as a failed device reset
    bool closeInInit = false;
    bool makeDevice = false;
    int initX = -1, initY = -1, initW = 0, initH = 0;
    std::string initCaption;
    int32_t Init() override
    {
        ++inits;
        int32_t result = CheckInstallation(hwnd);
        if (result < 0) return result;
        GetPlatformWindowPosition(hwnd, &initX, &initY);
        GetPlatformWindowClientSize(hwnd, &initW, &initH);
        initCaption = GetPlatformWindowCaption(hwnd);
        if (makeDevice) {
            GfxPresentParams params{initW, initH, true, 0, false};
            device = GfxCreateDevice(hwnd, params);
            if (!device) return AppFail;
        }
        active = true;  // as if the desktop had given the window the focus
        if (closeInInit) RequestPlatformWindowClose(hwnd);
        return 0;
    }
    void ProcessHotkeys() override { ++hotkeys; }
    int32_t Frame() override
    {
        ++frames;
        if (failAfterFrames >= 0 && frames > failAfterFrames) ++resetFailures;
        if (frames > 1000) RequestPlatformWindowClose(hwnd);  // never loop for ever
        return 0;
    }
    void Shutdown() override
    {
        ++shutdowns;
        CDemoApp::Shutdown();
    }
};

struct RunTest : ::testing::Test {
    TempDir install;
    char oldCwd[4096];
    CountingApp app;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(install.path.c_str()), 0);
        WriteTextFile(install.File("play.url"), "[InternetShortcut]\nURL=https://abyssara.example.org/\n");
        CountUrlOpensAndBoxes();
    }
    void TearDown() override
    {
        LeaveNothingBehind(&app);
        ASSERT_EQ(chdir(oldCwd), 0);
    }
};

TEST_F(RunTest, FailedResetsEndTheLoopAndSkipHotkeys)
{
    UseVideoDriver("offscreen");
    app.failAfterFrames = 3;
    EXPECT_EQ(app.Run(nullptr), 0);
    EXPECT_EQ(app.inits, 1);
    // Three good frames, then five failing ones: hotkeys run only while no reset failed.
    EXPECT_EQ(app.frames, 8);
    EXPECT_EQ(app.hotkeys, 4);
    EXPECT_EQ(app.shutdowns, 0);  // the quit came from the loop, not from closing
    EXPECT_EQ(urlOpens, 0);
}

TEST_F(RunTest, ClosingReleasesTheDeviceBeforeTheWindowGoes)
{
    UseVideoDriver("offscreen");
    app.makeDevice = true;
    app.closeInInit = true;
    EXPECT_EQ(app.Run(nullptr), 0);
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_EQ(app.device, nullptr);
    EXPECT_EQ(app.hwnd, nullptr);
    EXPECT_EQ(urlOpens, 1);
}

TEST_F(RunTest, AFailingInitEndsRunWithOne)
{
    UseVideoDriver("offscreen");
    std::remove(install.File("play.url").c_str());
    EXPECT_EQ(app.Run(nullptr), 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(app.frames, 0);
}

// The real window on the X server that the test command starts.
TEST_F(RunTest, RealWindowOpensCentredAndClosesCleanly)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    UseVideoDriver("x11");
    int screenW = 0, screenH = 0;
    ASSERT_TRUE(GetScreenSize(&screenW, &screenH));
    app.closeInInit = true;
    EXPECT_EQ(app.Run(nullptr), 0);
    EXPECT_EQ(app.initCaption, "Abyssara");
    EXPECT_EQ(app.initW, 800);
    EXPECT_EQ(app.initH, 600);
    int x, y;
    ComputeWindowPosition(screenW, screenH, 800, 600, &x, &y);
    EXPECT_EQ(app.initX, x);
    EXPECT_EQ(app.initY, y);
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_EQ(urlOpens, 1);
    EXPECT_EQ(lastUrl, "https://abyssara.example.org/");
    EXPECT_EQ(app.hwnd, nullptr);
}
