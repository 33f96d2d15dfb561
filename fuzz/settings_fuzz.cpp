// The settings file: whatever loads must save, and what was saved must load again (a save
// that the next start cannot read loses the player's profiles). Profiles are loaded,
// cycled, created and written back on the way, as the menus do.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_folder.h"
#include "profile/settings.h"

static std::string settingsFile;  // the user's settings file inside the fuzz folder

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = EnterFuzzFolder();
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    mkdir("Korvath", 0755);
    mkdir("Korvath/Vemra", 0755);
    settingsFile = folder + "/Korvath/Vemra/Settings.xml";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(settingsFile.c_str(), data, size)) std::abort();
    if (!LoadSettingsFile()) return 0;
    TiXmlElement* profile = FindProfile(CurrentProfileName);
    LoadProfile(profile);
    CycleProfile(true);
    CycleProfile(false);
    CreateProfile("fuzzed");
    SaveProfile(profile);
    if (!SaveSettingsFile()) {
        std::fprintf(stderr, "a settings file that loads could not be saved\n");
        std::abort();
    }
    if (!LoadSettingsFile()) {
        std::fprintf(stderr, "a saved settings file does not load again\n");
        std::abort();
    }
    return 0;
}
