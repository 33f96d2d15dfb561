/*
 * Feeds synthetic SDL events and posted messages into the platform's message queue and checks the
 * window messages that come out. The fixture opens a window of class "Test" on the offscreen
 * driver; its procedure appends what it is given to a shared vector, then passes it to the default
 * handling. The key and queue cases look at the messages they take, while the focus, close and
 * quit cases drain the queue through dispatch and then read the vector. That vector also tells the
 * teardown whether the window is already gone. The last test stands outside the fixture and loads
 * icons and cursors on an X display.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window.h"
#include "support/test_support.h"

// Everything a test window's procedure was given.
static std::vector<WindowMessage> received;

// The message is recorded before the default handling runs, so whatever that handling causes is
// listed after it: the close case expects MsgClose first and MsgDestroy second.
static intptr_t RecordingProcedure(PlatformWindow* window, uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    received.push_back(WindowMessage{window, id, wParam, lParam});
    return DefaultWindowProcedure(window, id, wParam, lParam);
}

struct MessageLoopTest : ::testing::Test {
    PlatformWindow* window = nullptr;
    void SetUp() override
    {
        UseVideoDriver("offscreen");
        // Old records must go before the new window is made. A new window could get the address of
        // an earlier one, and TearDown would then take the old MsgDestroy for its own.
        received.clear();
        ASSERT_TRUE(RegisterWindowClass("Test", RecordingProcedure, nullptr, nullptr));
        window = MakeWindow();
        ASSERT_NE(window, nullptr);
    }
    // Leaves no class, window or message behind for the next case.
    void TearDown() override
    {
        // A case that dispatched a close or a quit request has already destroyed the window. The
        // recorded MsgDestroy shows this, and the window is then not destroyed a second time.
        bool destroyed = false;
        for (const WindowMessage& m : received)
            if (m.window == window && m.id == MsgDestroy) destroyed = true;
        if (!destroyed) DestroyPlatformWindow(window);
        // The result is not checked, because one case unregisters the class itself.
        UnregisterWindowClass("Test");
        // A quit still pending is taken out here too, so the false that GetWindowMessage returns
        // for it does not matter.
        WindowMessage m;
        while (PeekWindowMessage(&m)) GetWindowMessage(&m);
    }
    static PlatformWindow* MakeWindow()
    {
        PlatformWindowDesc desc{};
        desc.caption = "Test";
        desc.width = 64;
        desc.height = 48;
        return CreateClassWindow("Test", desc);
    }
    // The SDL id of our window (the only one).
    static Uint32 FindId()
    {
        // Ids are tried from 1 upward, since SDL uses 0 for no window. The 0 returned when nothing
        // is found is used by the close and quit cases after the window has gone.
        for (Uint32 i = 1; i < 64; ++i)
            if (SDL_GetWindowFromID(i)) return i;
        return 0;
    }
    // The id is looked up when the event is pushed, so the window must still exist at that moment.
    void PushWindowEvent(Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = FindId();
        SDL_PushEvent(&e);
    }
    // Takes every waiting message as the loop does, dispatching each; stops at quit.
    int DrainAndDispatch()
    {
        // Ends as 1 if a quit was taken and 0 if the queue ran dry first. It cannot pass 1,
        // because the loop breaks at the first quit.
        int quits = 0;
        WindowMessage m;
        while (PeekWindowMessage(&m)) {
            if (!GetWindowMessage(&m)) {
                ++quits;
                break;
            }
            DispatchWindowMessage(&m);
        }
        return quits;
    }
};

// Each row pushes one SDL key press and takes one message back. Letters arrive as capital codes
// whatever the Shift state: SDLK_z without a modifier gives 'Z'. Alt itself, or a key pressed with
// Alt held, comes as MsgSysKeyDown with the Alt bit set; F10 also comes as MsgSysKeyDown, but with
// that bit clear.
TEST_F(MessageLoopTest, KeyEventsBecomeVirtualKeyMessages)
{
    struct Case {
        SDL_Keycode key;
        uint16_t mod;
        uint8_t repeat;
        uint32_t id;
        // Function and keypad keys count up from the first of their run: F9 is VkF1 + 8 and keypad
        // 5 is VkNumpad0 + 5.
        uintptr_t vk;
        // Expected bits 29 and 30 of lParam: Alt takes part in the press, and the press is a
        // repeat of a key already held.
        bool altBit, repeatBit;
    } cases[] = {
        {SDLK_ESCAPE, 0, 0, MsgKeyDown, VkEscape, false, false},
        {SDLK_RETURN, 0, 0, MsgKeyDown, VkReturn, false, false},
        {SDLK_a, KMOD_LSHIFT, 0, MsgKeyDown, 'A', false, false},
        {SDLK_z, 0, 0, MsgKeyDown, 'Z', false, false},
        {SDLK_7, 0, 1, MsgKeyDown, '7', false, true},
        {SDLK_BACKSPACE, 0, 0, MsgKeyDown, VkBack, false, false},
        {SDLK_SPACE, 0, 0, MsgKeyDown, VkSpace, false, false},
        {SDLK_F9, 0, 0, MsgKeyDown, VkF1 + 8, false, false},
        {SDLK_KP_5, 0, 0, MsgKeyDown, VkNumpad0 + 5, false, false},
        {SDLK_LEFT, 0, 0, MsgKeyDown, VkLeft, false, false},
        {SDLK_LALT, 0, 0, MsgSysKeyDown, VkMenu, true, false},
        {SDLK_x, KMOD_LALT, 0, MsgSysKeyDown, 'X', true, false},
        {SDLK_F10, 0, 0, MsgSysKeyDown, VkF10, false, false},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = FindId();
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = c.mod;
        e.key.repeat = c.repeat;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
        WindowMessage m{};
        // Stops the test if the event gave no message, so that GetWindowMessage is not called with
        // nothing waiting.
        ASSERT_TRUE(PeekWindowMessage(&m)) << c.key;
        ASSERT_TRUE(GetWindowMessage(&m));
        EXPECT_EQ(m.window, window);
        EXPECT_EQ(m.id, c.id) << c.key;
        EXPECT_EQ(m.wParam, c.vk) << c.key;
        EXPECT_EQ(((m.lParam >> 29) & 1) != 0, c.altBit) << c.key;
        EXPECT_EQ(((m.lParam >> 30) & 1) != 0, c.repeatBit) << c.key;
    }
    // A key the game has no code for gives no message.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = FindId();
    e.key.keysym.sym = SDLK_AUDIOMUTE;
    SDL_PushEvent(&e);
    WindowMessage m;
    // The queue must be empty here, so this also shows that the last row of the table gave one
    // message and no more.
    EXPECT_FALSE(PeekWindowMessage(&m));
}

// Both focus changes give MsgActivate, and only wParam tells them apart: 1 for gained, 0 for lost.
// The pointer entering the window gives MsgSetCursor. The size is asserted before the entries are
// read, since a shorter vector would be indexed past its end.
TEST_F(MessageLoopTest, FocusEventsBecomeActivationMessages)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_ENTER);
    EXPECT_EQ(DrainAndDispatch(), 0);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].id, uint32_t(MsgActivate));
    EXPECT_EQ(received[0].wParam, 1u);
    EXPECT_EQ(received[1].id, uint32_t(MsgActivate));
    EXPECT_EQ(received[1].wParam, 0u);
    EXPECT_EQ(received[2].id, uint32_t(MsgSetCursor));
}

// The close button and the desktop's request to end the program (which SDL sends after
// the last window's close) close the window once, then destroy it.
TEST_F(MessageLoopTest, CloseDestroysOnceEvenWithAQuitRequestBehindIt)
{
    // The close is requested ahead of SDL_QUIT. Dispatching MsgClose already destroys the window,
    // so the SDL_QUIT behind it must add neither MsgEndSession nor a second MsgDestroy. PostQuit
    // gives the drain a quit to end on.
    RequestPlatformWindowClose(window);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PostQuit(7);
    EXPECT_EQ(DrainAndDispatch(), 1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].id, uint32_t(MsgClose));
    EXPECT_EQ(received[1].id, uint32_t(MsgDestroy));
    // With the window gone FindId returns 0, and SDL finds no window under that id.
    EXPECT_EQ(SDL_GetWindowFromID(FindId()), nullptr);
}

// A quit request with no close before it comes from the desktop or a signal: the window
// is destroyed without the close message that would open the play page.
TEST_F(MessageLoopTest, QuitRequestAloneEndsTheSessionWithoutAClose)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PostQuit(7);
    EXPECT_EQ(DrainAndDispatch(), 1);
    ASSERT_EQ(received.size(), 2u);
    // The same SDL_QUIT that adds nothing after a close gives MsgEndSession here, because no close
    // came before it.
    EXPECT_EQ(received[0].id, uint32_t(MsgEndSession));
    EXPECT_EQ(received[1].id, uint32_t(MsgDestroy));
    EXPECT_EQ(SDL_GetWindowFromID(FindId()), nullptr);
}

// A posted quit does not keep its place among the posted messages: 'B' is posted after PostQuit(2)
// and still comes out before it. GetWindowMessage returns false for the quit but fills in the
// message, with the code 2 in wParam. The quit is handed out once, so the final peek finds
// nothing.
TEST_F(MessageLoopTest, QuitComesAfterTheQueuedMessagesWithItsCode)
{
    PostWindowMessage(window, MsgKeyDown, 'A', 1);
    PostQuit(2);
    PostWindowMessage(window, MsgKeyDown, 'B', 1);
    WindowMessage m;
    ASSERT_TRUE(GetWindowMessage(&m));
    EXPECT_EQ(m.wParam, uintptr_t('A'));
    ASSERT_TRUE(GetWindowMessage(&m));
    EXPECT_EQ(m.wParam, uintptr_t('B'));
    ASSERT_TRUE(PeekWindowMessage(&m));
    EXPECT_EQ(m.id, uint32_t(MsgQuit));
    EXPECT_FALSE(GetWindowMessage(&m));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekWindowMessage(&m));
}

TEST_F(MessageLoopTest, QueueDropsWhatOverflowsAndForgetsDestroyedWindows)
{
    int posted = 0;
    // The queue takes 256 messages; the remaining 44 of the 300 posts return false.
    for (int i = 0; i < 300; ++i) posted += PostWindowMessage(window, MsgKeyDown, 'A', 1) ? 1 : 0;
    EXPECT_EQ(posted, 256);
    // Made while the first window still exists, so the two pointers are sure to differ and the
    // later check of m.window can tell them apart.
    PlatformWindow* other = MakeWindow();
    ASSERT_NE(other, nullptr);
    // Destroying the window must also remove its 256 queued messages. Otherwise the post below
    // would meet a full queue, and the first message taken would be an 'A' for a window that is
    // gone.
    DestroyPlatformWindow(window);
    window = other;  // the one left for the fixture to close
    EXPECT_TRUE(PostWindowMessage(other, MsgKeyDown, 'B', 1));
    WindowMessage m;
    ASSERT_TRUE(GetWindowMessage(&m));
    EXPECT_EQ(m.window, other);
    EXPECT_EQ(m.wParam, uintptr_t('B'));
}

// The fixture has already registered "Test", so registering it again is refused. The fixture's
// window is still open when its class is unregistered here, and TearDown destroys it afterwards.
TEST_F(MessageLoopTest, ClassesAreUniqueAndUnknownOnesMakeNoWindow)
{
    EXPECT_FALSE(RegisterWindowClass("Test", RecordingProcedure, nullptr, nullptr));
    PlatformWindowDesc desc{};
    desc.width = desc.height = 16;
    EXPECT_EQ(CreateClassWindow("Nothing", desc), nullptr);
    EXPECT_TRUE(UnregisterWindowClass("Test"));
    EXPECT_FALSE(UnregisterWindowClass("Test"));
    EXPECT_EQ(CreateClassWindow("Test", desc), nullptr);
}

// Icon and cursor pictures from the install folder. Cursors need a desktop that has
// them, so this runs on the X server.
TEST(WindowPictures, IconAndCursorComeFromPicturesInTheInstallFolder)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    UseVideoDriver("x11");
    TempWorkingFolder install;
    MakeFolders(install.dir.File("Data"));
    std::vector<uint8_t> rgba(32 * 32 * 4, 200);
    // Saved as Icon.png but asked for below as Data\icon.png and DATA\ICON.PNG, so the lookup has
    // to accept backslashes and ignore case even where file names are case-sensitive. The last
    // argument is the length of a row, 32 * 4 = 128 bytes.
    ASSERT_NE(stbi_write_png(install.dir.File("Data/Icon.png").c_str(), 32, 32, 4, rgba.data(), 32 * 4), 0);
    WriteTextFile(install.dir.File("Data/broken.png"), "not a picture");
    PlatformWindowDesc desc{};
    desc.caption = "Pictures";
    desc.width = 64;
    desc.height = 48;
    desc.hidden = true;
    PlatformWindow* window = CreatePlatformWindow(desc);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(SetPlatformWindowIcon(window, "Data\\icon.png"));
    EXPECT_FALSE(SetPlatformWindowIcon(window, "Data\\missing.png"));
    // Setting an icon does not give the window a cursor of its own.
    EXPECT_FALSE(PlatformWindowHasCursor(window));
    EXPECT_FALSE(SetPlatformWindowCursor(window, "Data\\broken.png"));
    EXPECT_FALSE(PlatformWindowHasCursor(window));  // the system cursor stays
    EXPECT_TRUE(SetPlatformWindowCursor(window, "DATA\\ICON.PNG"));
    EXPECT_TRUE(PlatformWindowHasCursor(window));
    // The pictures the build makes for the game.
    EXPECT_TRUE(SetPlatformWindowIcon(window, GAME_DIR "/Data/icon.png"));
    EXPECT_TRUE(SetPlatformWindowCursor(window, GAME_DIR "/Data/cursor.png"));
    DestroyPlatformWindow(window);
}
