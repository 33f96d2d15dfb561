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

// Points HOME, XDG_DATA_HOME and XDG_CONFIG_HOME into a temporary folder for the life of
// the object, so tests never touch the real user's files.
struct IsolatedHome {
    TempDir dir;
    std::string home, data, config;
    IsolatedHome();
    ~IsolatedHome();
};

void WriteTextFile(const std::string& path, const std::string& text);
void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadTextFile(const std::string& path);
void MakeFolders(const std::string& path);
// The number of entries (files and folders) directly inside folder.
int CountFiles(const std::string& folder);

// Writes ARGB pixels (top row first) as a PNG into the test-output folder; returns its path.
std::string SaveTestPicture(const std::string& name, const uint32_t* argb, int width, int height);
