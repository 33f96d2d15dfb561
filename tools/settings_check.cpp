// Reads the user's settings file with the game's own reader and checks that it holds a
// complete profile set: the file parses, the profile it names as the last one used is in
// it, no name is there twice, and every profile named on the command line ("default"
// always) is there with all of its options, game data and statistics readable.
//
//   settings_check [NAME...]
//
// The file is the one the game would use ($XDG_DATA_HOME, else ~/.local/share, then
// Korvath/Vemra/Settings.xml). Status 0 when the set is complete, 1 when it is not, with
// the reason on standard error; 2 when there is no user folder to look in.
#include <tinyxml.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/plain_text.h"
#include "platform/user_folders.h"
#include "profile/settings.h"

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "settings_check: %s: %s\n", SettingsPath, why.c_str());
    return 1;
}

// Loads the profile over values that no stored profile can hold: whatever the reader
// could not take from the file keeps its mark.
std::string MissingValues(TiXmlElement* profile)
{
    constexpr int Mark = INT_MIN;
    VideoSettings.Width = VideoSettings.Height = Mark;
    Score = SoundVol = MusicVol = ProfileRand = ProfileLock = ProfileLevel = Difficulty = Lifes = Mark;
    TotalTimePlaying = BallsShoot = BallsKilled = BonusesCollect = Mark;
    LoadProfile(profile);
    const struct {
        const char* name;
        int value;
    } values[] = {
        {"Width", VideoSettings.Width}, {"Height", VideoSettings.Height},
        {"SoundVol", SoundVol},         {"MusicVol", MusicVol},
        {"Scores", Score},              {"Rand", ProfileRand},
        {"Lock", ProfileLock},          {"Level", ProfileLevel},
        {"Difficulty", Difficulty},     {"Lifes", Lifes},
        {"TotalTimePlaying", TotalTimePlaying}, {"BallsShoot", BallsShoot},
        {"BallsKilled", BallsKilled},   {"BonusesCollect", BonusesCollect},
    };
    std::string missing;
    for (const auto& v : values)
        if (v.value == Mark) missing += std::string(missing.empty() ? "" : " ") + v.name;
    TiXmlElement* options = profile->FirstChildElement("Options");
    const char* fullscreen = options ? options->Attribute("Fullscreen") : nullptr;
    if (!fullscreen || (std::strcmp(fullscreen, "true") != 0 && std::strcmp(fullscreen, "false") != 0))
        missing += std::string(missing.empty() ? "" : " ") + "Fullscreen";
    return missing;
}

}  // namespace

int main(int argc, char** argv)
{
    char file[260];
    if (!GetUserDataFolder(file, sizeof file) || !AppendPath(file, sizeof file, "Korvath/Vemra/Settings.xml")) {
        std::fprintf(stderr, "settings_check: no user data folder\n");
        return 2;
    }
    CopyText(SettingsPath, sizeof SettingsPath, file);
    // The reader would make a missing file from the install's template: a file that is
    // gone is exactly what this must catch.
    if (!PathExists(file)) return Fail("there is no settings file");
    if (!LoadSettingsFile()) return Fail("the file does not read as a settings document");

    if (!FindProfile(CurrentProfileName))
        return Fail(std::string("the last player, \"") + CurrentProfileName + "\", has no profile");

    std::vector<std::string> seen;
    TiXmlElement* settings = SettingsDocument->FirstChildElement("Settings");
    for (TiXmlElement* e = settings->FirstChildElement("Profile"); e; e = e->NextSiblingElement("Profile")) {
        const char* name = ProfileName(e);
        if (!name) return Fail("a profile has no name");
        for (const std::string& other : seen)
            if (SameTextIgnoringCase(other.c_str(), name)) return Fail(std::string("\"") + name + "\" is there twice");
        seen.push_back(name);
        const std::string missing = MissingValues(e);
        if (!missing.empty()) return Fail(std::string("\"") + name + "\" lacks " + missing);
    }

    std::vector<const char*> wanted = {"default"};
    for (int i = 1; i < argc; ++i) wanted.push_back(argv[i]);
    for (const char* name : wanted)
        if (!FindProfile(name)) return Fail(std::string("the profile \"") + name + "\" is gone");

    std::printf("settings_check: %zu profiles complete\n", seen.size());
    ResetSettings();
    return 0;
}
