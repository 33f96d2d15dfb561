/*
 * Gives tests private folders, a controlled environment and video driver, a process of their own,
 * and file and picture helpers. The scoped types change state of the whole process and put it back
 * on destruction, so overlapping ones must end in reverse order. Their members rely on that order
 * too: IsolatedHome declares its folder first, so the variables are restored before the folder is
 * deleted.
 */
#include "support/test_support.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "lib/image.h"

extern char** environ;
namespace fs = std::filesystem;

TempDir::TempDir()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/abyssara-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path = made;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    fs::remove_all(path, ec);
}

std::string TempDir::File(const std::string& relative) const
{
    return path + "/" + relative;
}

TempWorkingFolder::TempWorkingFolder() : previous(fs::current_path().string())
{
    fs::current_path(dir.path);
}

TempWorkingFolder::~TempWorkingFolder()
{
    // Runs before dir is destroyed, so the folder is no longer current when it is removed.
    fs::current_path(previous);
}

ScopedEnv::ScopedEnv(const char* variable, const char* value) : name(variable)
{
    // The value is copied because setenv may invalidate the pointer from getenv. hadPrevious tells
    // a variable set to an empty string from one that was not set.
    if (const char* old = getenv(variable)) {
        hadPrevious = true;
        previous = old;
    }
    if (value) setenv(variable, value, 1);
    else unsetenv(variable);
}

ScopedEnv::~ScopedEnv()
{
    if (hadPrevious) setenv(name.c_str(), previous.c_str(), 1);
    else unsetenv(name.c_str());
}

// The ScopedEnv members have already saved and removed the three variables, so plain setenv is
// enough here. Only the home folder is created; the data and config folders do not exist yet.
IsolatedHome::IsolatedHome()
{
    home = dir.File("home");
    data = dir.File("home/.local/share");
    config = dir.File("home/.config");
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

// SDL reads the variable only when video starts, so a different running driver has to be shut
// down. The subsystem counts its starts, hence the repeated quit until none is left.
void UseVideoDriver(const char* driver)
{
    setenv("SDL_VIDEODRIVER", driver, 1);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const char* current = SDL_GetCurrentVideoDriver();
    if (current && std::strcmp(current, driver) == 0) return;
    for (Uint32 id = 1; id < 256; ++id)
        if (SDL_GetWindowFromID(id)) ADD_FAILURE() << "a window of an earlier case is still open";
    while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool RunCaseInOwnProcess()
{
    static const char ChildMark[] = "ABYSSARA_OWN_PROCESS_CASE";
    // The mark stops the child from starting another child, and a run of a single case already has
    // the process to itself.
    if (getenv(ChildMark) || testing::UnitTest::GetInstance()->test_to_run_count() == 1) return false;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // Finds the program whatever the current directory is.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    // The child inherits the mark through environ; it is removed straight after the spawn so that
    // later cases here do not see it.
    setenv(ChildMark, "1", 1);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
    unsetenv(ChildMark);
    EXPECT_EQ(spawned, 0) << "cannot start " << self;
    // True even though nothing ran, so the caller does not carry on in this process; the failure
    // is already recorded.
    if (spawned != 0) return true;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal fails as well, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed in its own process";
    return true;
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void MakeFolders(const std::string& path)
{
    fs::create_directories(path);
}

std::string SaveTestPicture(const std::string& name, const uint32_t* argb, int width, int height)
{
    Image picture;
    picture.width = width;
    picture.height = height;
    // The sizes are widened before multiplying, so the product is not limited to int.
    picture.argb.assign(argb, argb + size_t(width) * size_t(height));
    std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    WritePngFile(path, picture);
    return path;
}

// Throws when the folder does not exist; the iterator leaves out the "." and ".." entries.
int CountFiles(const std::string& folder)
{
    int n = 0;
    for (auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}
