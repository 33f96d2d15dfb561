/*
 * The first EnterFuzzFolder call makes a temporary folder, enters it and registers its removal at
 * exit; WriteFuzzFile then resolves relative names against it.
 */
#include "fuzz_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

static std::string folder;  // made by the first EnterFuzzFolder, removed at exit

static void RemoveFuzzFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const std::string& EnterFuzzFolder()
{
    if (!folder.empty()) return folder;
    // mkdtemp replaces the X's in place, so both patterns must be writable arrays.
    char pattern[] = "/dev/shm/abyssara-fuzz-XXXXXX";
    char fallback[] = "/tmp/abyssara-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) made = mkdtemp(fallback);
    if (!made || chdir(made) != 0) {
        std::perror("fuzz folder");
        std::abort();
    }
    folder = made;
    std::atexit(RemoveFuzzFolder);
    return folder;
}

bool WriteFuzzFile(const char* path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    // Closing comes first so that a short write still releases the file; buffered bytes may fail
    // only here.
    return (std::fclose(f) == 0) && ok;
}
