// Start-up to the login window as a player's first start makes it (an empty home, the
// settings file made from the template), without the waits start-up makes on purpose:
// the program is run as a process of its own, offscreen on llvmpipe with two rasteriser
// threads and bound to two processors, on a clock whose sleeps take no time and whose
// splash fades run out after a few frames. Reported: the time from starting the process
// to the login window's first frame, the processor time the process used until then
// (all threads), and the time of each step of start-up. The splash step is only the
// cards' fades and holds, and counts in neither the time nor the processor time.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/game_init.h"
#include "harness/game_harness.h"
#include "ui/gui.h"

extern char** environ;

namespace {

const char* const StepNames[StartupDone + 1] = {"device", "audio",   "panel",    "streams", "menu_scene", "caustics",
                                                "models", "effects", "gui",      "splash",  "done"};

double Seconds(const timespec& t)
{
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Seconds(t);
}

double stepStart[StartupDone + 1];
double splashCpu = 0;  // processor time the splash step took

double ProcessCpu()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return Seconds({usage.ru_utime.tv_sec, long(usage.ru_utime.tv_usec) * 1000}) +
           Seconds({usage.ru_stime.tv_sec, long(usage.ru_stime.tv_usec) * 1000});
}

void BindToTwoProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    CPU_SET(1, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// The measured process: prints "at <monotonic seconds> cpu <seconds>" for the login
// window's first frame, then the steps.
int RunChild()
{
    BindToTwoProcessors();
    StartupStepHook = [](int step) {
        if (step >= 0 && step <= StartupDone) stepStart[step] = Now();
        if (step == StartupSplash) splashCpu = -ProcessCpu();
        if (step == StartupDone) splashCpu += ProcessCpu();
    };
    HarnessOptions options;
    options.gameFolder = GAME_DIR;
    if (!StartHarnessGame(options)) return 1;
    const double at = Now();
    std::printf("at %.6f cpu %.6f\n", at, ProcessCpu() - splashCpu);
    for (int step = 0; step < StartupDone; ++step)
        std::printf("step %s %.6f\n", StepNames[step], stepStart[step + 1] - stepStart[step]);
    const bool login = IsFormShown("Login") || CurrentForm() != nullptr;
    StopHarnessGame();
    return login ? 0 : 2;
}

struct ChildResult {
    bool ok = false;
    double process = 0;  // spawn to the login's first frame, seconds
    double cpu = 0;
    double steps[StartupDone] = {};
};

ChildResult RunOnce(const char* self)
{
    ChildResult result;
    char home[] = "/tmp/abyssara-startup-XXXXXX";
    if (!mkdtemp(home)) return result;
    const std::string data = std::string(home) + "/data", config = std::string(home) + "/config";
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 1);
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char child[] = "--child";
    char* argv[] = {const_cast<char*>(self), child, nullptr};
    pid_t pid = 0;
    const double started = Now();
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    double at = 0;
    if (std::sscanf(output.c_str(), "at %lf cpu %lf", &at, &result.cpu) != 2) return result;
    result.process = at - started;
    for (int step = 0; step < StartupDone; ++step) {
        const std::string key = std::string("step ") + StepNames[step] + " ";
        const size_t found = output.find(key);
        if (found != std::string::npos) result.steps[step] = std::atof(output.c_str() + found + key.size());
    }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

const char* selfPath = nullptr;

void BM_StartUpToTheLoginWindow(benchmark::State& state)
{
    double sums[StartupDone] = {};
    double cpu = 0, process = 0;
    int runs = 0;
    for (auto _ : state) {
        ChildResult r = RunOnce(selfPath);
        if (!r.ok) {
            state.SkipWithError("the game did not start");
            return;
        }
        const double splash = r.steps[StartupSplash];
        double work = 0;
        for (int step = 0; step < StartupDone; ++step) {
            sums[step] += r.steps[step];
            if (step != StartupSplash) work += r.steps[step];
        }
        state.SetIterationTime(work);
        process += r.process - splash;
        cpu += r.cpu;
        ++runs;
    }
    if (runs == 0) return;
    state.counters["process_ms"] = 1000 * process / runs;
    state.counters["cpu_ms"] = 1000 * cpu / runs;
    for (int step = 0; step < StartupDone; ++step) state.counters[StepNames[step]] = 1000 * sums[step] / runs;
}

}  // namespace

BENCHMARK(BM_StartUpToTheLoginWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild();
    static char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    self[length] = 0;
    selfPath = self;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
