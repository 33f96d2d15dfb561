// The game's own program, started as a player starts it, on an X server of the case's
// own.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"

// Last: the X headers define words such as None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

constexpr int MenusSeen = 8;  // looks a second apart

Window FindWindowNamed(Display* display, Window parent, const char* name)
{
    Window root, parentOut, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::string(title) == name) found = children[i];
            XFree(title);
        }
        if (!found) found = FindWindowNamed(display, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

struct Picture {
    std::vector<uint32_t> argb;
    int width = 0, height = 0;
};

Picture Grab(Display* display, Window window)
{
    Picture picture;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return picture;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.argb.push_back(0xFF000000u | uint32_t(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return picture;
}

// The menu scene behind the login window: a lively picture mostly of warm sand, unlike
// the loading screen's plain blue and the splash cards' sea.
bool LooksLikeTheMenus(const Picture& p)
{
    if (p.argb.empty()) return false;
    size_t warm = 0;
    for (uint32_t c : p.argb) warm += int((c >> 16) & 0xFF) > int(c & 0xFF) + 20;
    return CountColours(p.argb) > 3000 && warm * 10 > p.argb.size() * 3;
}

}  // namespace

TEST(GameExecutable, StartsWithAnEmptyHomeAndDrawsTheLoginWindow)
{
    REQUIRE_LEVEL_SCENES();
    PrivateXServer server;
    if (!server.Running()) GTEST_SKIP() << "no X server (Xvfb) to start";
    IsolatedHome home;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    // Started from another folder: the game finds its data beside itself. Whatever video
    // driver the other cases of this program chose is not the player's.
    TempWorkingFolder elsewhere;
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const std::string program = std::string(GAME_DIR) + "/abyssara";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);

    Window window = 0;
    Picture picture;
    int menusSeen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int status = 0;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        if (!window) window = FindWindowNamed(display, DefaultRootWindow(display), "Abyssara");
        if (window) {
            picture = Grab(display, window);
            // Seen for a few seconds, so that the login window has come in and turned
            // (game time runs slower than the clock while the frames are slow).
            menusSeen = LooksLikeTheMenus(picture) ? menusSeen + 1 : 0;
            if (menusSeen == MenusSeen) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    ASSERT_FALSE(exited) << "the game ended with status " << status;
    EXPECT_NE(window, 0u);
    if (!picture.argb.empty())
        SaveTestPicture("game_executable_login", picture.argb.data(), picture.width, picture.height);
    EXPECT_EQ(menusSeen, MenusSeen) << "no menus drawn in 90 s";
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    // The first start made the player's settings file from the template.
    EXPECT_TRUE(std::filesystem::exists(home.data + "/Korvath/Vemra/Settings.xml"));

    // Ended by the desktop, it closes its window and leaves normally.
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    XCloseDisplay(display);
}
