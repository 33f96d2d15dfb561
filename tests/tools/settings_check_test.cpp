// The settings checker that the soak's kill test runs after every kill: it passes a
// complete profile set and catches each way a file can come out incomplete.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/test_support.h"

namespace {

// The cases below are cut from this text by exact match, so its values matter: Lifes is 3 for
// default and 2 for ANNA, and only ANNA has a Height of 768 or a Fullscreen of true. Changing one
// here can make a replacement miss or hit the other profile.
const char Complete[] =
    "<?xml version=\"1.0\" ?>\n"
    "<Settings>ANNA\n"
    "    <Profile>default\n"
    "        <Options Width=\"800\" Height=\"600\" Fullscreen=\"false\" SoundVol=\"100\" MusicVol=\"100\" />\n"
    "        <GameData Scores=\"0\" Rand=\"0\" Lock=\"0\" Level=\"0\" Difficulty=\"1\" Lifes=\"3\" />\n"
    "        <Stats TotalTimePlaying=\"0\" BallsShoot=\"0\" BallsKilled=\"0\" BonusesCollect=\"0\" />\n"
    "    </Profile>\n"
    "    <Profile>ANNA\n"
    "        <Options Width=\"1024\" Height=\"768\" Fullscreen=\"true\" SoundVol=\"80\" MusicVol=\"0\" />\n"
    "        <GameData Scores=\"1200\" Rand=\"0\" Lock=\"0\" Level=\"3\" Difficulty=\"1\" Lifes=\"2\" />\n"
    "        <Stats TotalTimePlaying=\"95\" BallsShoot=\"140\" BallsKilled=\"120\" BonusesCollect=\"4\" />\n"
    "    </Profile>\n"
    "</Settings>\n";

// Changes the first match only. Text that does not contain the wanted part comes back as it was,
// so a case built on a stale pattern would run on the complete set and fail on its expected
// status.
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

struct Outcome {
    int status;
    std::string output;
};

// The checker on the file, asked for the players named.
Outcome Check(const IsolatedHome& home, const char* names)
{
    // The variable is set for this one command. The names stay unquoted, so an empty string passes
    // no argument, and error output is merged so that a message is caught on either stream.
    const std::string command = "XDG_DATA_HOME='" + home.data + "' " SETTINGS_CHECK " " + names + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    // pclose gives a wait status, not the exit code. A checker ended by a signal becomes -1, which
    // no case expects.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace

TEST(SettingsCheck, PassesACompleteSetAndNamesWhatIsWrongWithAnIncompleteOne)
{
    const std::string full = Complete;
    // Since an empty file text means that no file is written, the "empty" case uses a single
    // newline to get a file without content.
    const struct {
        const char* what;
        std::string file;  // empty: no file at all
        const char* names;
        int status;
        const char* says;
    } cases[] = {
        {"complete", full, "ANNA", 0, "2 profiles complete"},
        {"no file", "", "ANNA", 1, "there is no settings file"},
        {"cut short", full.substr(0, full.size() / 2), "ANNA", 1, "does not read as a settings document"},
        {"empty", "\n", "", 1, "does not read as a settings document"},
        {"a player gone", Replaced(Replaced(full, "<Profile>ANNA", "<Profile>BERT"), "<Settings>ANNA", "<Settings>BERT"),
         "ANNA", 1, "\"ANNA\" is gone"},
        {"the default gone", Replaced(full, "<Profile>default", "<Profile>OTTO"), "ANNA", 1, "\"default\" is gone"},
        {"a value gone", Replaced(full, " Lifes=\"2\"", ""), "ANNA", 1, "\"ANNA\" lacks Lifes"},
        {"a value unreadable", Replaced(full, "Height=\"768\"", "Height=\"\""), "ANNA", 1, "lacks Height"},
        {"the window mode unreadable", Replaced(full, "\"true\"", "\"yes\""), "", 1, "lacks Fullscreen"},
        {"the statistics gone", Replaced(full, "<Stats TotalTimePlaying=\"95\"", "<Other TotalTimePlaying=\"95\""),
         "", 1, "lacks TotalTimePlaying BallsShoot BallsKilled BonusesCollect"},
        {"the last player unknown", Replaced(full, "<Settings>ANNA", "<Settings>CARL"), "", 1, "\"CARL\", has no profile"},
        {"a player twice", Replaced(full, "<Profile>default", "<Profile>anna"), "", 1, "is there twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IsolatedHome home;
        if (!c.file.empty()) WriteTextFile(home.data + "/Korvath/Vemra/Settings.xml", c.file);
        const Outcome outcome = Check(home, c.names);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        // Only a part of the output has to match, as one change can break two rules: turning
        // default into anna makes a second ANNA and also removes the default profile.
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
    }
}
