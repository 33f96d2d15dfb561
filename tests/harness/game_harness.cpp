/*
 * Drives one game through global state shared by all the functions here. Starting it sets up the
 * folder, video driver, fake clock and loopback sound in that order, then opens the application
 * and runs a first frame. Input functions only queue SDL events; HarnessFrame is the step that
 * advances the clock, dispatches what is queued, runs the game's frame and mixes its sound. The
 * waiting, typing, gliding and clicking helpers are built from those two halves. Stopping returns
 * the global state to its defaults so another game can start.
 */
#include "harness/game_harness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

#include "app/application.h"
#include "app/game_init.h"
#include "app/winmain.h"
#include "audio/audio_device.h"
#include "game/ranks.h"
#include "lib/image.h"
#include "platform/gfx.h"
#include "platform/input_device.h"
#include "platform/messages.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "platform/window.h"
#include "platform/window_sdl.h"
#include "profile/settings.h"
#include "support/fake_clock.h"
#include "ui/gui.h"
#include "world/game_state.h"
#include "world/model_file.h"

namespace {

struct Harness {
    bool running = false;
    bool quit = false;
    HarnessOptions options;
    std::unique_ptr<FakeClock> clock;
    std::string previousFolder;
    // Where the last queued motion put the pointer, which may be ahead of what the game has
    // handled so far.
    int pointerX = 0, pointerY = 0;
    std::vector<int16_t> audio;      // mixed since the last TakeHarnessAudio
    std::vector<int16_t> mixBuffer;  // one frame's worth
};

Harness harness;

// Events are addressed to the game's window by this id; 0 stands for no window.
Uint32 WindowId()
{
    SDL_Window* window = PlatformWindowSdl(theApp.hwnd);
    return window ? SDL_GetWindowID(window) : 0;
}

void Push(SDL_Event* event)
{
    SDL_PushEvent(event);
}

void UseDriver(const char* driver)
{
    if (!driver) return;
    // SDL reads this variable when video starts, so it must be set before the window is made. If
    // video already runs on another driver, it has to be shut down first; SDL counts its
    // initialisations, hence the loop until none is left.
    setenv("SDL_VIDEODRIVER", driver, 1);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && std::strcmp(current, driver) == 0) return;
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void MixFrameAudio()
{
    if (harness.options.audioRate <= 0 || !AudioAvailable()) return;
    // Whole sample frames per game frame, rounded down: 22050 Hz at 20 ms gives 441, which is 882
    // values in stereo. The 64-bit product keeps a high rate or long frame from overflowing.
    const int frames = int(uint64_t(harness.options.audioRate) * harness.options.frameMs / 1000);
    if (frames <= 0) return;
    harness.mixBuffer.resize(size_t(frames) * 2);
    RenderAudio(harness.mixBuffer.data(), frames);
    // A test that never takes the sound keeps only the last minute of it.
    const size_t limit = size_t(harness.options.audioRate) * 2 * 60;
    // Drops the oldest half minute in one go rather than a little on every frame. The count
    // removed is rate * 60, which is even, so left and right stay paired.
    if (harness.audio.size() > limit) harness.audio.erase(harness.audio.begin(), harness.audio.begin() + limit / 2);
    harness.audio.insert(harness.audio.end(), harness.mixBuffer.begin(), harness.mixBuffer.end());
}

// Handles every waiting message; false for the quit message.
bool HandleMessages()
{
    WindowMessage message;
    while (PeekWindowMessage(&message)) {
        // Messages behind the quit message stay queued; StopHarnessGame drains them.
        if (!GetWindowMessage(&message)) return false;
        DispatchWindowMessage(&message);
    }
    return true;
}

}  // namespace

bool StartHarnessGame(const HarnessOptions& options)
{
    if (harness.running) return false;
    harness = Harness{};
    harness.options = options;
    char folder[4096];
    // Remembered before chdir, because a relative gameFolder is resolved against it and
    // StopHarnessGame goes back to it.
    harness.previousFolder = getcwd(folder, sizeof folder) ? folder : ".";
    if (!options.gameFolder || chdir(options.gameFolder) != 0) return false;
    UseDriver(options.videoDriver);
    harness.clock = std::make_unique<FakeClock>();
    harness.clock->timeSeconds = options.seed;
    // During start-up no HarnessFrame moves the clock, so each tick read does; a loop that waits
    // for time to pass would otherwise never end.
    harness.clock->stepPerRead = options.startupMsPerTickRead;
    // Set before the first step that can fail, since StopHarnessGame does nothing unless this is
    // true.
    harness.running = true;

    // The sound device is there before start-up asks for one, and start-up keeps it.
    if (options.audioRate > 0) InitAudioLoopback(options.audioRate);
    if (ProbeDataFolder() != 0) {
        StopHarnessGame();
        return false;
    }
    LoadStartupSettings();
    if (theApp.Open(nullptr) != 0) {
        StopHarnessGame();
        return false;
    }
    // From here reading the clock no longer moves it, so game time depends on the frames run and
    // not on how often the game looks at it.
    harness.clock->stepPerRead = 0;
    HarnessFocus(true);
    // The menus start with the pointer in the middle of the window.
    int w = 0, h = 0;
    GetPlatformWindowClientSize(theApp.hwnd, &w, &h);
    harness.pointerX = w / 2;
    harness.pointerY = h / 2;
    return HarnessFrame();
}

void StopHarnessGame()
{
    if (!harness.running) return;
    ReleaseGame(&theApp);
    if (theApp.hwnd) DestroyPlatformWindow(theApp.hwnd);
    theApp.hwnd = nullptr;
    theApp.Close();
    theApp.active = false;
    theApp.resetFailures = 0;
    theApp.camera = Camera{};
    // Whatever the game left queued is not the next game's.
    WindowMessage message;
    while (PeekWindowMessage(&message)) GetWindowMessage(&message);
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The window's going told the input devices of a lost focus; the next game starts in
    // front again.
    ResetInputDevices();
    ShutdownAudio();
    ResetSettings();
    RankRecomputeHook = nullptr;
    if (chdir(harness.previousFolder.c_str()) != 0) {
    }
    // The clock goes after the game, window and sound, so their release still runs on harness
    // time.
    harness.clock.reset();
    harness = Harness{};
}

bool HarnessGameRunning()
{
    return harness.running;
}

bool HarnessGameQuit()
{
    return harness.quit;
}

// Null when no game runs; the pointer is good only until StopHarnessGame.
FakeClock* HarnessClock()
{
    return harness.clock.get();
}

bool HarnessFrame()
{
    if (!harness.running || harness.quit) return false;
    // The clock moves first, so message handlers and the frame see the same new time.
    harness.clock->Advance(harness.options.frameMs);
    if (!HandleMessages()) {
        // Latched: later calls return false at once, until the game is stopped and started anew.
        harness.quit = true;
        return false;
    }
    if (theApp.active) {
        // While device resets are failing, hotkeys and the view are left alone but Frame still
        // runs. Beyond four failures a quit is posted; the next call's message loop meets it, so
        // this call still returns true.
        if (theApp.resetFailures == 0) {
            theApp.ProcessHotkeys();
            UpdateView(theApp.device, &theApp.camera);
        }
        theApp.Frame();
        if (theApp.resetFailures > 4) PostQuit(2);
    }
    MixFrameAudio();
    return true;
}

// Also changes how much sound each frame mixes: at 22050 Hz, 10 ms gives 220 sample frames.
void SetHarnessFrameMs(uint32_t milliseconds)
{
    harness.options.frameMs = milliseconds;
}

uint32_t HarnessFrameMs()
{
    return harness.options.frameMs;
}

void RunHarnessFrames(int n)
{
    for (int i = 0; i < n && HarnessFrame(); ++i) {
    }
}

bool RunHarnessUntil(const std::function<bool()>& done, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        // The game quit, perhaps through the very thing being waited for, so the condition gets
        // one last look.
        if (!HarnessFrame()) return done();
    }
    return done();
}

void HarnessKey(SDL_Scancode scancode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    Push(&e);
}

void HarnessPressKey(SDL_Scancode scancode)
{
    HarnessKey(scancode, true);
    HarnessFrame();
    HarnessKey(scancode, false);
    HarnessFrame();
}

void HarnessType(const char* text)
{
    // Capitals and small letters press the same key, without shift, and other characters are
    // skipped. Releasing each key before the next lets a doubled letter count twice.
    for (const char* c = text; c && *c; ++c) {
        SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
        if (*c >= 'a' && *c <= 'z') code = SDL_Scancode(SDL_SCANCODE_A + (*c - 'a'));
        else if (*c >= 'A' && *c <= 'Z') code = SDL_Scancode(SDL_SCANCODE_A + (*c - 'A'));
        else if (*c >= '1' && *c <= '9') code = SDL_Scancode(SDL_SCANCODE_1 + (*c - '1'));
        else if (*c == '0') code = SDL_SCANCODE_0;
        if (code != SDL_SCANCODE_UNKNOWN) HarnessPressKey(code);
    }
}

void HarnessMoveTo(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    // Relative to the last queued position, so several moves within one frame add up to the right
    // total.
    e.motion.xrel = x - harness.pointerX;
    e.motion.yrel = y - harness.pointerY;
    harness.pointerX = x;
    harness.pointerY = y;
    Push(&e);
}

void HarnessButton(uint8_t button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = harness.pointerX;
    e.button.y = harness.pointerY;
    Push(&e);
}

void HarnessGlideTo(int x, int y)
{
    // The menus' cursor takes a jump of more than a few dozen pixels in a frame for a
    // glitch of the mouse, so the pointer travels as a hand moves it.
    const int steps = 1 + std::max(std::abs(x - harness.pointerX), std::abs(y - harness.pointerY)) / 40;
    // The start is kept because HarnessMoveTo changes the pointer on each step. Going 100 pixels
    // from 0 takes 1 + 100 / 40 = 3 steps, to 33, 66 and 100; the last always lands exactly on the
    // target. A glide to the present position still takes one frame.
    const int fromX = harness.pointerX, fromY = harness.pointerY;
    for (int i = 1; i <= steps; ++i) {
        HarnessMoveTo(fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
        HarnessFrame();
    }
}

void HarnessClickAt(int x, int y, int holdFrames)
{
    HarnessGlideTo(x, y);
    HarnessButton(SDL_BUTTON_LEFT, true);
    // At least one frame passes between press and release, so the game sees the button down.
    RunHarnessFrames(holdFrames > 0 ? holdFrames : 1);
    HarnessButton(SDL_BUTTON_LEFT, false);
    HarnessFrame();
}

void HarnessFocus(bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(&e);
}

int HarnessPointerX()
{
    return harness.pointerX;
}

int HarnessPointerY()
{
    return harness.pointerY;
}

bool HarnessScreenPoint(Vec3 world, int* x, int* y)
{
    GfxDevice* device = theApp.device;
    if (!device) return false;
    const Mat4 viewProjection =
        MatMultiply(GfxGetTransform(device, GFX_VIEW), GfxGetTransform(device, GFX_PROJECTION));
    const Vec4 p = Vec3Transform(world, viewProjection);
    // A point behind the camera would come out mirrored by the division by w. Points in front but
    // outside the view still return true, with coordinates outside the window.
    if (p.w <= 0) return false;
    // The picture fills the window, also when the window is larger (a full screen).
    const Viewport viewport = GfxGetViewport(device);
    // Projected coordinates run from -1 to 1 with y upwards, window pixels from the top left with
    // y downwards. In an 800 by 600 window, (0.5, 0.5) becomes (600, 150).
    int width = viewport.width, height = viewport.height;
    GetPlatformWindowClientSize(theApp.hwnd, &width, &height);
    *x = int((p.x / p.w * 0.5f + 0.5f) * float(width));
    *y = int((0.5f - p.y / p.w * 0.5f) * float(height));
    return true;
}

bool IsFormShown(const char* form)
{
    const GuiForm* current = CurrentForm();
    return gameState == Menu && gui.visible && gui.phase == MenuShown && !gui.flipping && current &&
           SameTextIgnoringCase(current->name, form);
}

bool HarnessClickFormButton(const char* button)
{
    // A click while the cursor's last click still animates, or while the window moves,
    // is not taken: wait for the menus to be ready, as a player waits.
    RunHarnessUntil([] { return !gui.clicking && !gui.flipping && gui.phase == MenuShown; }, 200);
    // Fetched after the wait, since the current form may change while the menus move.
    GuiForm* form = CurrentForm();
    if (!form) return false;
    for (int i = 0; i < form->buttonCount; ++i) {
        GuiButton& b = form->buttons[i];
        if (!SameTextIgnoringCase(b.name, button) || !b.model) continue;
        // Aims at the middle of the button's pick box, taken from model space through the button's
        // world matrix to the window. True means the click was sent, not that the button acted on
        // it.
        const PickNode& box = b.model->pickRoot;
        const Vec3 centre = {(box.boxMin[0] + box.boxMax[0]) / 2, (box.boxMin[1] + box.boxMax[1]) / 2,
                             (box.boxMin[2] + box.boxMax[2]) / 2};
        int x = 0, y = 0;
        if (!HarnessScreenPoint(Vec3TransformCoord(centre, b.world), &x, &y)) return false;
        HarnessClickAt(x, y);
        return true;
    }
    return false;
}

std::vector<uint32_t> HarnessPicture(int* width, int* height)
{
    std::vector<uint32_t> picture;
    *width = *height = 0;
    GfxDevice* device = theApp.device;
    if (!device) return picture;
    const Viewport viewport = GfxGetViewport(device);
    // Sized by the viewport, not the window. On failure the result is empty and both sizes stay 0.
    picture.resize(size_t(viewport.width) * size_t(viewport.height));
    if (!GfxReadPixels(device, 0, 0, viewport.width, viewport.height, picture.data())) {
        picture.clear();
        return picture;
    }
    *width = viewport.width;
    *height = viewport.height;
    return picture;
}

bool SaveHarnessPicture(const std::string& path)
{
    Image image;
    image.argb = HarnessPicture(&image.width, &image.height);
    if (image.argb.empty()) return false;
    return WritePngFile(path, image);
}

int CountColours(const std::vector<uint32_t>& picture)
{
    // Whole 32-bit values are compared, so pixels that differ only in alpha count as different
    // colours.
    std::set<uint32_t> colours(picture.begin(), picture.end());
    return int(colours.size());
}

std::vector<int16_t> TakeHarnessAudio()
{
    std::vector<int16_t> taken;
    // The swap hands the samples over without a copy and leaves the harness collecting from empty.
    taken.swap(harness.audio);
    return taken;
}
