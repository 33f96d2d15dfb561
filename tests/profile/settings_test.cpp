/*
 * Runs the settings code on real files: a test writes a template or a user file, loads it, and
 * checks the globals or the text that a save leaves on disk. LoadSettingsFile fills
 * SettingsDocument, SettingsPath and CurrentProfileName; FindProfile looks a name up in that
 * document; LoadProfile and SaveProfile move values between one profile element and the globals. A
 * changed global therefore reaches the disk only through SaveProfile followed by SaveSettingsFile.
 * Element pointers belong to the document loaded last, so tests look them up again after each
 * load.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <tinyxml.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/matching.h"
#include "platform/atomic_file.h"
#include "platform/xml_text.h"
#include "profile/settings.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

// A profile file in the layout the game writes.
static std::string Profile(const std::string& name, const std::string& inner)
{
    // The line break after the name is part of the element's text, so the lookups below also
    // depend on white space at its end being dropped: "me\n" has to be found as "me".
    return "    <Profile>" + name + "\n" + inner + "    </Profile>\n";
}

// Puts the last used profile's name in the root's own text, ahead of the profiles. Nothing is
// escaped, so a test can pass markup or broken bytes through either argument.
static std::string SettingsXml(const std::string& last, const std::string& profiles)
{
    return "<?xml version=\"1.0\" ?>\n<Settings>" + last + "\n" + profiles + "</Settings>\n";
}

// These values differ from the defaults the tests expect (1024 against 800 for the width, 5 lives
// against 3), so a load that did nothing cannot pass for one that worked.
static const std::string FullProfileBody =
    "        <Options Width=\"1024\" Height=\"768\" Fullscreen=\"TRUE\" SoundVol=\"40\" MusicVol=\"60\" />\n"
    "        <GameData Scores=\"123456\" Rand=\"7\" Lock=\"9\" Level=\"12\" Difficulty=\"2\" Lifes=\"5\" />\n"
    "        <Stats TotalTimePlaying=\"100\" BallsShoot=\"200\" BallsKilled=\"150\" BonusesCollect=\"8\" />\n";

// Each test runs in a fresh install folder with a private home.
struct SettingsTest : ::testing::Test {
    IsolatedHome home;
    TempDir install;
    // Kept so that TearDown can step out of the install folder before the member holding it is
    // destroyed.
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        // The settings code names its template by a relative path, "Data\\settings.xml", so the
        // current folder decides which install it reads.
        ASSERT_EQ(chdir(install.path.c_str()), 0);
    }
    void TearDown() override
    {
        // The settings live in globals that outlive the fixture object, so destroying the fixture
        // would not clear them for the next test.
        ResetSettings();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    // Built without asking the settings code, so comparing it with SettingsPath really checks
    // where the file went.
    std::string UserFile() const { return home.data + "/Korvath/Vemra/Settings.xml"; }
    // The file is written as "Settings.xml" while the settings code asks for "settings.xml" with a
    // backslash, so these tests also rely on its paths ignoring case and separator style.
    void WriteTemplate(const std::string& text) { WriteTextFile(install.File("Data/Settings.xml"), text); }
    void WriteUserFile(const std::string& text) { WriteTextFile(UserFile(), text); }
};

TEST_F(SettingsTest, FirstRunCopiesTheShippedTemplateAndLoadsItsDefaults)
{
    WriteTemplate(ReadTextFile(std::string(SOURCE_DIR) + "/data/Data/Settings.xml"));
    // A user file already present would be loaded instead of the template, and the test would then
    // prove nothing about a first run.
    ASSERT_FALSE(fs::exists(UserFile()));
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_TRUE(fs::exists(UserFile()));
    EXPECT_STREQ(SettingsPath, UserFile().c_str());
    EXPECT_STREQ(CurrentProfileName, "default");
    // None of the values set here and in the next two lines is one the template should give, so
    // each check below passes only if LoadProfile wrote that global.
    VideoSettings = {1, 2, true};
    SoundVol = MusicVol = Lifes = Difficulty = -1;
    Score = 77;
    LoadProfile(FindProfile(CurrentProfileName));
    EXPECT_EQ(VideoSettings.Width, 800);
    EXPECT_EQ(VideoSettings.Height, 600);
    EXPECT_FALSE(VideoSettings.Fullscreen);
    EXPECT_EQ(SoundVol, 100);
    EXPECT_EQ(MusicVol, 100);
    EXPECT_EQ(Score, 0);
    EXPECT_EQ(Difficulty, 1);
    EXPECT_EQ(Lifes, 3);
}

TEST_F(SettingsTest, FirstRunTakesTheCurrentProfileFromTheTemplateText)
{
    WriteTemplate(SettingsXml("Bob", Profile("default", FullProfileBody) + Profile("bob", FullProfileBody)));
    ASSERT_TRUE(LoadSettingsFile());
    // The name keeps the spelling of the root's text, "Bob", although the profile itself is
    // written "bob"; the lookup that joins them ignores case.
    EXPECT_STREQ(CurrentProfileName, "Bob");
    EXPECT_EQ(ProfileName(FindProfile(CurrentProfileName)), std::string("bob"));
    // The user's copy is what later runs read; the template is not read again.
    WriteTemplate("not xml");
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_STREQ(CurrentProfileName, "Bob");
}

TEST_F(SettingsTest, ProfileValuesLoadAndSaveInTheLibrarysPrintedForm)
{
    WriteUserFile(SettingsXml("me", Profile("default", "") +
                                        Profile("me",
                                                "        <Options Width=\"1024\" Height=\"768\" Fullscreen=\"TRUE\" />\n"
                                                "        <GameData Scores=\"123456\" Rand=\"7\" Lock=\"9\" Level=\"12\" "
                                                "Difficulty=\"2\" Lifes=\"5\" />\n")));
    ASSERT_TRUE(LoadSettingsFile());
    // Score is present in the file and must be overwritten; TotalTimePlaying belongs to the absent
    // Stats element and must come through the load as 42.
    Score = 5;
    TotalTimePlaying = 42;
    LoadProfile(FindProfile("ME"));
    EXPECT_EQ(VideoSettings.Width, 1024);
    EXPECT_EQ(VideoSettings.Height, 768);
    EXPECT_TRUE(VideoSettings.Fullscreen);
    EXPECT_EQ(SoundVol, 100);  // absent: unchanged
    EXPECT_EQ(Score, 123456);
    EXPECT_EQ(ProfileRand, 7);
    EXPECT_EQ(ProfileLock, 9);
    EXPECT_EQ(ProfileLevel, 12);
    EXPECT_EQ(Difficulty, 2);
    EXPECT_EQ(Lifes, 5);
    EXPECT_EQ(TotalTimePlaying, 42);  // no Stats element: statistics untouched

    // Three values change and the rest stay as loaded. MusicVol was neither in the file nor set
    // here, so the 100 written for it below is the value in force before the load.
    VideoSettings.Fullscreen = false;
    SoundVol = 30;
    Score = 200000;
    // The root's text in the saved file follows this buffer and becomes "Me", while the element
    // found through it keeps its own spelling, "me".
    strcpy(CurrentProfileName, "Me");
    SaveProfile(FindProfile(CurrentProfileName));
    ASSERT_TRUE(SaveSettingsFile());
    // Missing attributes are appended, the missing Stats element is not created.
    EXPECT_EQ(ReadTextFile(UserFile()),
              "<?xml version=\"1.0\" ?>\n"
              "<Settings>Me\n"
              "    <Profile>default</Profile>\n"
              "    <Profile>me\n"
              "        <Options Width=\"1024\" Height=\"768\" Fullscreen=\"false\" SoundVol=\"30\" MusicVol=\"100\" />\n"
              "        <GameData Scores=\"200000\" Rand=\"7\" Lock=\"9\" Level=\"12\" Difficulty=\"2\" Lifes=\"5\" />\n"
              "    </Profile>\n"
              "</Settings>\n");
}

TEST_F(SettingsTest, FullscreenAndNumbersAreReadLikeTheGameReadsThem)
{
    // Only the word "true", in whatever case, counts as true. Other text that is present gives
    // false, even " true" with a leading space, while an absent attribute keeps the old value.
    struct Case {
        const char* fullscreen;  // null: attribute absent
        bool expected;
    } flags[] = {{"true", true}, {"TRUE", true}, {"True", true}, {"yes", false},
                 {"1", false},   {"", false},    {" true", false}, {nullptr, true}};
    // A number is read from the front of the text: a space or a sign may come first and trailing
    // letters are ignored, so "12abc" gives 12. Without a digit where one is due, as in "- 4", or
    // beyond the range of int, the old value stays; 2147483647 is the largest that still fits.
    struct Number {
        const char* text;
        int expected;  // 555 = left unchanged
    } numbers[] = {{"640", 640},  {" 7", 7},      {"-5", -5},   {"12abc", 12},
                   {"abc", 555},  {"", 555},      {"+3", 3},    {"99999999999", 555},
                   {"2147483647", 2147483647},    {"- 4", 555}};
    // Each case gets a profile of its own, f0 to f7 and n0 to n9, so one load serves them all. The
    // index restarts before every loop, and the loops must walk the tables in the same order for
    // names and expectations to match.
    std::string profiles = Profile("default", "");
    int i = 0;
    for (const Case& c : flags) {
        // A null pointer leaves the attribute out, whereas an empty string writes Fullscreen="",
        // and the two have different results.
        std::string attr = c.fullscreen ? std::string(" Fullscreen=\"") + c.fullscreen + "\"" : "";
        profiles += Profile("f" + std::to_string(i++), "        <Options" + attr + " />\n");
    }
    i = 0;
    for (const Number& n : numbers)
        profiles += Profile("n" + std::to_string(i++), std::string("        <Options Width=\"") + n.text + "\" />\n");
    WriteUserFile(SettingsXml("default", profiles));
    ASSERT_TRUE(LoadSettingsFile());
    i = 0;
    for (const Case& c : flags) {
        // Set again for every case: it makes the absent attribute show as true and keeps one
        // case's false from leaking into the next.
        VideoSettings.Fullscreen = true;
        LoadProfile(FindProfile(("f" + std::to_string(i++)).c_str()));
        EXPECT_EQ(VideoSettings.Fullscreen, c.expected) << (c.fullscreen ? c.fullscreen : "(absent)");
    }
    i = 0;
    for (const Number& n : numbers) {
        // No text in the table reads as 555, so finding it afterwards means that the load left the
        // width alone.
        VideoSettings.Width = 555;
        LoadProfile(FindProfile(("n" + std::to_string(i++)).c_str()));
        EXPECT_EQ(VideoSettings.Width, n.expected) << n.text;
    }
}

TEST_F(SettingsTest, ByteOrderMarkIsKeptOnlyWhenTheFileHadOne)
{
    const std::string bom = "\xEF\xBB\xBF";
    // The file with the mark comes first, so a note of it that survived into the second load would
    // put a mark on a file that had none.
    for (bool withBom : {true, false}) {
        WriteUserFile((withBom ? bom : "") + SettingsXml("default", Profile("default", FullProfileBody)));
        ASSERT_TRUE(LoadSettingsFile());
        ASSERT_TRUE(SaveSettingsFile());
        std::string saved = ReadTextFile(UserFile());
        EXPECT_EQ(saved.compare(0, 3, bom) == 0, withBom);
        EXPECT_NE(saved.find("<Settings>default"), std::string::npos);
    }
}

TEST_F(SettingsTest, LookupIgnoresCaseTakesTheFirstAndSkipsNamelessProfiles)
{
    // The two profiles without a name stand first, so every lookup has to get past them. The root
    // names "Ghost", for which there is no profile.
    WriteUserFile(SettingsXml("Ghost", "    <Profile><Options /></Profile>\n    <Profile></Profile>\n" +
                                           Profile("Anna", "        <Options Width=\"1\" />\n") +
                                           Profile("ANNA", "        <Options Width=\"2\" />\n") +
                                           Profile("default", "")));
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_EQ(FindProfile("Ghost"), nullptr);  // the stored name no longer exists
    // Both "Anna" and "ANNA" match; the width of 1 below shows that the earlier one was returned.
    TiXmlElement* anna = FindProfile("anna");
    ASSERT_NE(anna, nullptr);
    LoadProfile(anna);
    EXPECT_EQ(VideoSettings.Width, 1);
    // An empty name must not match the nameless profiles at the top of the file.
    EXPECT_EQ(FindProfile(""), nullptr);
    EXPECT_EQ(FindProfile(nullptr), nullptr);
}

TEST_F(SettingsTest, CyclingStepsPastDefaultAndWraps)
{
    WriteUserFile(SettingsXml("a", Profile("a", "") + Profile("DEFAULT", "") + Profile("b", "") + Profile("c", "")));
    ASSERT_TRUE(LoadSettingsFile());
    // The steps build on each other from "a". Forward, DEFAULT is passed over to reach b, then c,
    // then the end wraps to a; backward, a wraps to c, then b, then DEFAULT is passed over again
    // to reach a.
    struct Step {
        bool forward;
        const char* expected;
    } steps[] = {{true, "b"}, {true, "c"}, {true, "a"}, {false, "c"}, {false, "b"}, {false, "a"}};
    for (const Step& s : steps) {
        ASSERT_NE(CycleProfile(s.forward), nullptr);
        EXPECT_STREQ(CurrentProfileName, s.expected);
    }
    // Plain stepping wraps without skipping anything.
    TiXmlElement* a = FindProfile("a");
    // Unlike CycleProfile, these two only return a neighbour, and they do stop at DEFAULT.
    EXPECT_EQ(ProfileName(PreviousProfile(a)), std::string("c"));
    EXPECT_EQ(ProfileName(NextProfile(FindProfile("c"))), std::string("a"));
    EXPECT_EQ(ProfileName(NextProfile(a)), std::string("DEFAULT"));
}

TEST_F(SettingsTest, CyclingWithOnlyDefaultChangesNothing)
{
    WriteUserFile(SettingsXml("default", Profile("default", "")));
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_EQ(CycleProfile(true), nullptr);
    EXPECT_EQ(CycleProfile(false), nullptr);
    EXPECT_STREQ(CurrentProfileName, "default");
    TiXmlElement* only = FindProfile("default");
    // The only profile is its own neighbour in both directions, so a cycle that steps until it
    // finds something other than default has to notice that it has come round, or it would not
    // end.
    EXPECT_EQ(NextProfile(only), only);
    EXPECT_EQ(PreviousProfile(only), only);
}

TEST_F(SettingsTest, CreatedProfilesCopyDefaultAndComeLast)
{
    // Here default stands last and x is empty, so the 1024 and 123456 checked below can only have
    // been copied from default, not from the first profile.
    WriteUserFile(SettingsXml("x", Profile("x", "") + Profile("default", FullProfileBody)));
    ASSERT_TRUE(LoadSettingsFile());
    TiXmlElement* made = CreateProfile("Neo");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FindProfile("neo"), made);
    EXPECT_EQ(made->NextSiblingElement(), nullptr);
    LoadProfile(made);
    EXPECT_EQ(VideoSettings.Width, 1024);
    EXPECT_EQ(Score, 123456);
    EXPECT_EQ(ProfileName(FindProfile("default")), std::string("default"));  // the original keeps its name

    // With no default there is nothing to copy: the call returns null and must not leave a
    // half-made "Neo" behind, which the second lookup checks.
    WriteUserFile(SettingsXml("x", Profile("x", "")));
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_EQ(CreateProfile("Neo"), nullptr);
    EXPECT_EQ(FindProfile("Neo"), nullptr);
}

// The hook is a lambda without captures, so it reports through these two variables.
static int rankCalls = 0;
static int rankScore = 0;

TEST_F(SettingsTest, LoadingAScoreRecomputesTheRankSilently)
{
    RankRecomputeHook = [](bool silent) {
        EXPECT_TRUE(silent);
        // Taken while the hook runs: it proves that LoadProfile has stored the new score before it
        // asks for the rank, since a rank computed earlier would use the old score.
        rankScore = Score;
        ++rankCalls;
    };
    WriteUserFile(SettingsXml("default", Profile("default", FullProfileBody)));
    ASSERT_TRUE(LoadSettingsFile());
    LoadProfile(FindProfile("default"));
    EXPECT_EQ(rankCalls, 1);
    EXPECT_EQ(rankScore, 123456);
    // The hook is global; left in place it would also run for profiles that later tests load.
    RankRecomputeHook = nullptr;
}

// A save that fails half-way (here the file-size limit stands in for a full disk) leaves
// the old file exactly as it was and reports the failure.
TEST_F(SettingsTest, FailedSaveLeavesTheOldFileIntact)
{
    const std::string original = SettingsXml("default", Profile("default", FullProfileBody));
    WriteUserFile(original);
    ASSERT_TRUE(LoadSettingsFile());
    // Each new profile copies more than 200 bytes of default's values, so the 200 of them come to
    // over 40000 bytes, far past the 4096 allowed below. The write must therefore break off part
    // of the way.
    for (int i = 0; i < 200; ++i) CreateProfile(("player" + std::to_string(i)).c_str());
    // The limit holds for a whole process and its hard part cannot normally be raised again, so it
    // is set in a child. The child has its own copy of the document, and the parent can still save
    // afterwards.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process at the limit. Ignored, it lets the write return
        // an error, which is the path the save has to handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means that the save failed as it should. _exit skips the exit handlers and
        // stdio buffers inherited from the parent, which are the parent's to run and flush.
        _exit(SaveSettingsFile() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(ReadTextFile(UserFile()), original);
    EXPECT_EQ(CountFiles(fs::path(UserFile()).parent_path()), 1) << "a temporary file was left behind";
    // Without the limit the same save goes through.
    ASSERT_TRUE(SaveSettingsFile());
    EXPECT_NE(ReadTextFile(UserFile()).find("<Profile>player199"), std::string::npos);
}

// Bad files give no document and the defaults; the user's file is never rewritten.
TEST_F(SettingsTest, BadFilesAreRejectedAndLeftAlone)
{
    // Settings and Profile are two levels, and the 98 elements added next bring the depth to 100,
    // the limit itself. The elements stay open here because the too deep variant is built on the
    // same text.
    std::string deep = "<Settings>default<Profile>default";
    for (int i = 0; i < 98; ++i) deep += "<a>";
    std::string tooDeep = deep;
    for (int i = 0; i < 60000; ++i) tooDeep += "<a>";
    // The comment alone holds as many bytes as the limit allows, so the markup around it takes the
    // file over.
    std::string big = SettingsXml("default", Profile("default", "")) + "<!--" + std::string(MaxSettingsBytes, 'x') + "-->";
    // The text cut at 120 bytes ends inside the Fullscreen value. In the doctype case, substr(22)
    // drops the helper's 22-character declaration, since the case brings its own. Strings with a
    // NUL inside are given their length, 4 and 32, because they would otherwise end at the NUL.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"truncated", SettingsXml("default", Profile("default", FullProfileBody)).substr(0, 120)},
        {"not xml", "Width=800\nHeight=600\n"},
        {"binary", std::string("\x00\x01\x02\xFF", 4)},
        {"nested 60000 deep", tooDeep},
        {"larger than 1 MiB", big},
        {"doctype with internal subset",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Settings [ <!ENTITY e \"x\"> ]>\n" +
             SettingsXml("default", Profile("default", FullProfileBody)).substr(22)},
        {"other root element", "<GUI><Profile>default</Profile></GUI>"},
        // Read as one character with the byte before it; saved, they would no longer load.
        {"NUL inside a character",
         SettingsXml("default", Profile("default", std::string("<Options Fullscreen=\"fals\xC2\0e\"/>\n", 32)))},
        {"quote inside a character",
         SettingsXml("default", Profile("default", "<?xml version=\"1.0' 7>\n<Settings>\n\xCA\"\"/>\n"))},
    };
    // A good template with a width of 1024 is on offer throughout, so the 800 expected below also
    // shows that a bad user file is not quietly replaced by the template.
    WriteTemplate(SettingsXml("default", Profile("default", FullProfileBody)));
    for (const Case& c : cases) {
        WriteUserFile(c.text);
        VideoSettings = VideoSettingsRecord{};
        EXPECT_FALSE(LoadSettingsFile()) << c.what;
        EXPECT_EQ(SettingsDocument, nullptr) << c.what;
        EXPECT_STREQ(CurrentProfileName, "default") << c.what;
        // With no document there is no profile to find, and loading that result must leave the
        // settings as they were reset above.
        LoadProfile(FindProfile(CurrentProfileName));
        EXPECT_EQ(VideoSettings.Width, 800) << c.what;
        // Saving has to refuse when there is no document, or the user's damaged but perhaps
        // recoverable file would be overwritten.
        EXPECT_FALSE(SaveSettingsFile()) << c.what;
        EXPECT_EQ(ReadTextFile(UserFile()), c.text) << c.what;
    }
    // 100 levels are still fine.
    for (int i = 0; i < 98; ++i) deep += "</a>";
    deep += "</Profile></Settings>";
    EXPECT_EQ(MeasureXmlDepth(deep.data(), deep.size()), MaxSettingsDepth);
    WriteUserFile(deep);
    EXPECT_TRUE(LoadSettingsFile());
    EXPECT_NE(FindProfile("default"), nullptr);
}

TEST_F(SettingsTest, MissingTemplateGivesDefaultsAndWritesNothing)
{
    // Neither a user file nor a template exists, so the load must also not leave an empty user
    // file, which a later start would take for the real one.
    EXPECT_FALSE(LoadSettingsFile());
    EXPECT_EQ(SettingsDocument, nullptr);
    EXPECT_FALSE(fs::exists(UserFile()));
    EXPECT_FALSE(SaveSettingsFile());
}

TEST_F(SettingsTest, UnwritableSettingsFolderGivesDefaultsAndFailingSaves)
{
    WriteTemplate(SettingsXml("default", Profile("default", FullProfileBody)));
    // A plain file holds the name that the folder needs, so creating the folder fails even for
    // root, whom permission bits would not stop.
    WriteTextFile(home.data + "/Korvath", "a file where the folder should be");
    EXPECT_FALSE(LoadSettingsFile());
    EXPECT_EQ(SettingsDocument, nullptr);
    EXPECT_FALSE(SaveSettingsFile());
}

TEST_F(SettingsTest, WithoutAUserFolderTheInstallFoldersFileIsUsed)
{
    // Both variables have to go; with either one left, a user folder could still be worked out.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    WriteTemplate(SettingsXml("default", Profile("default", FullProfileBody)));
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_STREQ(SettingsPath, "Data\\settings.xml");
    VideoSettings.Width = 1;
    SaveProfile(FindProfile("default"));
    ASSERT_TRUE(SaveSettingsFile());
    // Reading back through the name with the capital S shows that the existing file was rewritten,
    // not a second one created beside it.
    EXPECT_NE(ReadTextFile(install.File("Data/Settings.xml")).find("Width=\"1\""), std::string::npos);
}

// A declaration read with "&quot;" in a value is printed by the XML library as it is: the
// saved file must still load, at every later start.
TEST_F(SettingsTest, WhatLoadsStillLoadsAfterASave)
{
    // The first text has no profile at all. The fourth has a name of 62 + 2 = 64 bytes where 63
    // fit, so a plain cut would split its last character.
    const std::string cases[] = {
        "<Settings><?xmlversion=\"&quot;></\"></Settings>",
        "<Settings>default<Profile>default<?xml version=\"4.&amp;&quot;#0' >\"?></Profile></Settings>",
        "<?xml version=\"1&quot;.0\" encoding=\"UTF-8&quot;\" standalone=\"&quot;\"?>\n"
        "<Settings>default\n" + Profile("default", FullProfileBody) + "</Settings>\n",
        // The last profile's name is cut to fit its field, not inside the final "\xC3\xA9".
        SettingsXml(std::string(62, 'n') + "\xC3\xA9", Profile("default", FullProfileBody)),
        // Cut at 63 bytes, four three-byte lead bytes in a row would leave the cut one.
        SettingsXml(std::string(59, 'm') + "\xE7\xE7\xE7\xE7\xE7\xE7\xA9\xA9", Profile("default", FullProfileBody)),
    };
    for (const std::string& text : cases) {
        WriteUserFile(text);
        ASSERT_TRUE(LoadSettingsFile()) << text;
        // For the first text the lookup finds nothing, so SaveProfile has to accept that result as
        // well.
        SaveProfile(FindProfile("default"));
        // The second round saves what was loaded from the first save, so the printed form itself
        // must survive being read and printed again.
        for (int save = 0; save < 2; ++save) {
            ASSERT_TRUE(SaveSettingsFile()) << text;
            EXPECT_TRUE(LoadSettingsFile()) << text << "\nsaved as\n" << ReadTextFile(UserFile());
        }
    }
    EXPECT_NE(FindProfile("default"), nullptr);
    // Only the last text's name is left to check. Of its six 0xE7 bytes four would fit after the
    // 59 letters, but the whole run is dropped, not just the last byte.
    EXPECT_EQ(std::string(CurrentProfileName), std::string(59, 'm'));
}

// Whatever else the document holds, a save whose result would not load again keeps the
// old file, leaves no temporary and says it failed.
TEST_F(SettingsTest, SaveThatWouldNotLoadAgainKeepsTheOldFile)
{
    const std::string original = SettingsXml("default", Profile("default", FullProfileBody));
    WriteUserFile(original);
    ASSERT_TRUE(LoadSettingsFile());
    // An unknown node is printed between '<' and '>' as it is: this one opens an element
    // that is never closed.
    TiXmlUnknown* unknown = new TiXmlUnknown();
    // Printed, this becomes "<!x><Broken>", so the save can notice the damage only by examining
    // its own output before it replaces the old file.
    unknown->SetValue("!x><Broken");
    // The root element owns the node from here on, so the test must not delete it.
    SettingsDocument->RootElement()->LinkEndChild(unknown);
    EXPECT_FALSE(SaveSettingsFile());
    EXPECT_EQ(ReadTextFile(UserFile()), original);
    EXPECT_EQ(CountFiles(fs::path(UserFile()).parent_path()), 1) << "a temporary file was left behind";
}

// Saves killed before their commit leave temporaries; the next save removes those of the
// settings file and nothing else: not other files, not a temporary still being written.
TEST_F(SettingsTest, NextSaveRemovesTemporariesOfKilledSaves)
{
    WriteUserFile(SettingsXml("default", Profile("default", FullProfileBody)));
    ASSERT_TRUE(LoadSettingsFile());
    for (int i = 0; i < 100; ++i) CreateProfile(("player" + std::to_string(i)).c_str());
    const std::string folder = fs::path(UserFile()).parent_path().string();
    for (int kill = 0; kill < 5; ++kill) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Stopped for good half-way through writing.
            AtomicFile file;
            if (!BeginAtomicFile(&file, UserFile().c_str())) _exit(1);
            fputs("<?xml version=\"1.0\" ?>\n<Settings>half", file.file);
            // SIGKILL discards whatever stdio still buffers, so without the flush the temporary
            // would be left empty instead of half written.
            fflush(file.file);
            // This signal cannot be caught, so no clean-up code gets a chance to remove the
            // temporary.
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Five temporaries and the settings file: each killed child must have used a name of its own.
    ASSERT_EQ(CountFiles(folder), 6);
    // The names come close to a real temporary's: two have seven characters after the dash, and
    // one has six but belongs to Other.xml. The folder made below has six as well, but is not a
    // file.
    const std::string others[] = {"Settings.xml.tmp-notmine", "Settings.xml.bak", "Other.xml.tmp-AbC123",
                                  "Settings.xml.tmp-AbC1234", "notes.txt"};
    for (const std::string& name : others) WriteTextFile(folder + "/" + name, "keep me");
    fs::create_directory(folder + "/Settings.xml.tmp-Folder");
    AtomicFile live;
    ASSERT_TRUE(BeginAtomicFile(&live, UserFile().c_str()));

    ASSERT_TRUE(SaveSettingsFile());
    EXPECT_EQ(CountFiles(folder), 1 + 5 + 1 + 1) << "the settings, the others, the folder, the live one";
    for (const std::string& name : others) EXPECT_EQ(ReadTextFile(folder + "/" + name), "keep me") << name;
    EXPECT_TRUE(fs::exists(live.tempPath));
    EXPECT_TRUE(fs::is_directory(folder + "/Settings.xml.tmp-Folder"));
    // Given up only after the checks, since abandoning it earlier would remove the very temporary
    // that the save had to spare.
    AbandonAtomicFile(&live);
    ASSERT_TRUE(LoadSettingsFile());
    EXPECT_NE(FindProfile("player99"), nullptr);
}
