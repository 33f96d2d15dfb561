// The menus: "Data\GUI.xml" and the models and textures its forms are shown with.
#include <cstdio>
#include <filesystem>
#include <strings.h>

#include "content/content.h"
#include "content/gui_description.h"
#include "content/gui_models.h"

namespace {

// The game opens "Data\GUI.xml" and looks for "Data\gui.xml" to find its data, both
// matched without regard to case: exactly one file of that name may exist, or the two
// would open different files.
bool RemoveOtherSpellings(const std::string& folder, const char* name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string found = entry.path().filename().string();
        if (found != name && strcasecmp(found.c_str(), name) == 0) std::filesystem::remove(entry.path(), error);
        if (error) return false;
    }
    return !error;
}

}  // namespace

bool GenerateGui(const std::string& root)
{
    std::error_code error;
    for (const char* folder : {"/Data", "/Models/Common", "/Textures"})
        std::filesystem::create_directories(root + folder, error);
    if (error) return false;
    if (!WriteGuiModels(root)) return false;
    if (!RemoveOtherSpellings(root + "/Data", "GUI.xml")) return false;
    return WriteGuiDescription(root);
}
