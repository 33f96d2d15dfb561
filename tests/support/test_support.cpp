#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "lib/image.h"

namespace fs = std::filesystem;

TempDir::TempDir()
{
    char pattern[] = "/tmp/abyssara-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path = made;
}

TempDir::~TempDir()
{
    std::error_code ec;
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
    fs::current_path(previous);
}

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

IsolatedHome::~IsolatedHome()
{
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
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
    picture.argb.assign(argb, argb + size_t(width) * size_t(height));
    std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    WritePngFile(path, picture);
    return path;
}

int CountFiles(const std::string& folder)
{
    int n = 0;
    for (auto& entry : fs::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}
