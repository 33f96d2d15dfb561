// The level table: the file as "Data\levels.xml", then a lookup of every level number the
// game asks for and a few it never does.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_folder.h"
#include "world/level_table.h"

// The level start is not what is fuzzed here: the only call the table makes outside
// itself, kept out of the build with its dependencies.
void StartLevelProgress(int32_t) {}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnterFuzzFolder();
    mkdir("Data", 0755);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile("Data/levels.xml", data, size)) std::abort();
    if (!LoadLevelTable()) return 0;
    LevelRecord record;
    std::memset(&record, 0, sizeof record);
    for (int n : {-1, 0, 1, 2, 7, 25, 50, 51, 1000000})
        if (FindLevel(n, &record)) {
            // What a lookup accepts is terminated and within its counts.
            if (std::strlen(record.fileName) >= sizeof record.fileName) std::abort();
            if (record.fishGroupCount < 0 || record.fishGroupCount > MaxFishGroups) std::abort();
            for (int i = 0; i < record.fishGroupCount; ++i)
                if (std::strlen(record.fishGroups[i].modelName) >= sizeof record.fishGroups[i].modelName ||
                    std::strlen(record.fishGroups[i].textureName) >= sizeof record.fishGroups[i].textureName)
                    std::abort();
        }
    FreeLevelTable();
    return 0;
}
