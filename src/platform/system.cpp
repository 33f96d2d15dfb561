#include "platform/system.h"

#include "platform/window_sdl.h"
#include <cstdlib>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

static BeepHook beepHook = nullptr;              // set by tests, for the whole run
static MessageBoxHook messageBoxHook = nullptr;  // set by tests, for the whole run
static TicksHook ticksHook = nullptr;            // set by tests around fake-time runs
static SleepHook sleepHook = nullptr;
static TimeSecondsHook timeSecondsHook = nullptr;

static uint64_t MonotonicMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// The game turns ticks into float seconds (the input's time). Counted from the machine's
// start, as the system clock is, they would lose whole frames to float rounding after a
// few days of uptime; counted from the program's start they keep millisecond steps for
// days of play. The hour added keeps a tick of 0 ("never") well in the past.
static const uint64_t TickOrigin = 3600u * 1000u;
static const uint64_t processStartMs = MonotonicMilliseconds();  // fixed at load

uint32_t PlatformTicks()
{
    if (ticksHook) return ticksHook();
    return uint32_t(MonotonicMilliseconds() - processStartMs + TickOrigin);
}

static void SleepOnSystemClock(uint32_t milliseconds)
{
    timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void PlatformSleep(uint32_t milliseconds)
{
    if (sleepHook) {
        sleepHook(milliseconds);
        return;
    }
    SleepOnSystemClock(milliseconds);
}

uint32_t PlatformTimeSeconds()
{
    if (timeSecondsHook) return timeSecondsHook();
    return uint32_t(time(nullptr));
}

void SetTicksHook(TicksHook hook)
{
    ticksHook = hook;
}

void SetSleepHook(SleepHook hook)
{
    sleepHook = hook;
}

void SetTimeSecondsHook(TimeSecondsHook hook)
{
    timeSecondsHook = hook;
}

void SetBeepHook(BeepHook hook)
{
    beepHook = hook;
}

void PlatformBeep(uint32_t frequency, uint32_t milliseconds)
{
    if (beepHook) {
        beepHook(frequency, milliseconds);
        return;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return;
    // A beep is rare (a changed working folder), so a buffer made for it is fine.
    std::vector<int16_t> samples(size_t(want.freq) * milliseconds / 1000);
    const double step = 2.0 * M_PI * double(frequency) / double(want.freq);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::sin(step * double(i)) * 8000.0);
    SDL_QueueAudio(device, samples.data(), Uint32(samples.size() * sizeof(int16_t)));
    SDL_PauseAudioDevice(device, 0);
    // The tone plays on the sound card's clock, whatever clock the game runs on.
    SleepOnSystemClock(milliseconds);
    SDL_CloseAudioDevice(device);
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    messageBoxHook = hook;
}

void ShowMessageBox(PlatformWindow* owner, const char* caption, const char* text)
{
    // Also where no message system exists (a bare X server, no display) the text reaches
    // whoever started the game.
    fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    if (messageBoxHook) {
        messageBoxHook(owner, caption, text);
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption ? caption : "", text ? text : "",
                             owner ? PlatformWindowSdl(owner) : nullptr);
}

bool GetCurrentFolder(char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    if (!getcwd(out, outSize)) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool SetCurrentFolder(const char* path)
{
    return path && chdir(path) == 0;
}

bool GetExecutablePath(char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    ssize_t n = readlink("/proc/self/exe", out, outSize);
    if (n <= 0 || size_t(n) >= outSize) {
        out[0] = 0;
        return false;
    }
    out[n] = 0;
    return true;
}

bool GetScreenSize(int* width, int* height)
{
    if (!EnsurePlatformVideo()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

int GameRandom()
{
    return std::rand() & 0x7FFF;
}

float GameRandomUnit()
{
    return float(GameRandom()) / 32768.0f;
}

void SeedGameRandom(uint32_t seed)
{
    std::srand(seed);
}
