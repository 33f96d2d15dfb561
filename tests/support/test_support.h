// Helpers shared by the tests: private folders, environment isolation, pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under /tmp, removed (with its contents) on destruction.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string File(const std::string& relative) const;
};

// A fresh temporary folder made the current directory for the life of the object; the
// directory current before it is restored on destruction.
struct TempWorkingFolder {
    TempDir dir;
    std::string previous;
    TempWorkingFolder();
    ~TempWorkingFolder();
};

// Sets an environment variable (null: removes it) for the life of the object; the value
// before it, or its absence, comes back on destruction.
struct ScopedEnv {
    std::string name, previous;
    bool hadPrevious = false;
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into a temporary folder for the life of
// the object, so tests never touch the real user's files.
struct IsolatedHome {
    TempDir dir;
    std::string home, data, config;
    ScopedEnv homeVariable{"HOME", nullptr}, dataVariable{"XDG_DATA_HOME", nullptr},
        configVariable{"XDG_CONFIG_HOME", nullptr};
    IsolatedHome();
};

// Makes SDL's next video start use this driver ("offscreen", "x11"). When the video
// subsystem already runs on another driver it is stopped first, which needs every window
// of the earlier cases closed (a window still open fails the case).
void UseVideoDriver(const char* driver);

// For a case that needs a process of its own (a library that reads its configuration
// once per process): when other cases run in this process too, runs only this case again
// in a new process of the same program, checks that it passed, and returns true; the
// caller then returns. False when the case may go on here.
bool RunCaseInOwnProcess();

void WriteTextFile(const std::string& path, const std::string& text);
void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadTextFile(const std::string& path);
void MakeFolders(const std::string& path);
// The number of entries (files and folders) directly inside folder.
int CountFiles(const std::string& folder);

// Writes ARGB pixels (top row first) as a PNG into the test-output folder; returns its path.
std::string SaveTestPicture(const std::string& name, const uint32_t* argb, int width, int height);
