/*
 * Loads small level tables through LoadLevelTable and checks what FindLevel then writes into a
 * LevelRecord, or that it refuses. Each case passes its LEVEL elements to the fixture, which wraps
 * them in a LEVELS root, stores them as Data/levels.xml and loads them. The same record goes into
 * each lookup of a case, so values left by one lookup are visible to the next; several checks
 * depend on that, which makes the order of the lookups matter. The table must be loaded before a
 * lookup, and the teardown frees it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "support/test_support.h"
#include "world/level_table.h"

// Each case runs in a temporary install folder holding the level table it writes.
struct LevelTableTest : ::testing::Test {
    TempDir dir;
    char oldCwd[4096];
    // Zeroed for each case, since gtest builds a new fixture every time; within a case it is never
    // reset.
    LevelRecord record{};
    void SetUp() override
    {
        // LoadLevelTable takes no path, so the working directory decides which table it reads. The
        // old one is kept because the whole test process shares it.
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override
    {
        FreeLevelTable();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    // Can be called again within a case: it rewrites the file and loads it anew.
    void Table(const std::string& levels)
    {
        WriteTextFile(dir.File("Data/levels.xml"), "<?xml version=\"1.0\"?>\n<LEVELS>\n" + levels + "</LEVELS>\n");
        ASSERT_TRUE(LoadLevelTable());
    }
};

TEST_F(LevelTableTest, FindsTheElementWhoseTextIsTheNumber)
{
    // The nested element also holds the text 12 and stands earlier, but its text follows a FISH,
    // so the lookup has to pass it and stop at twelve.a.
    Table("<LEVEL Filename=\"one.a\" NumColors=\"3\">1</LEVEL>\n"
          "<LEVEL Filename=\"blank.a\" NumColors=\"9\" ThrowSpeed=\"77\"></LEVEL>\n"
          "<LEVEL Filename=\"nested.a\" NumColors=\"8\"><FISH Model=\"m\" Texture=\"t\" InBubble=\"1\"/>12</LEVEL>\n"
          "<LEVEL Filename=\"twelve.a\" NumColors=\"5\" NumBallsInTrain=\"40\" NumNeeds=\"120\" Power=\"30\""
          " Acc=\"2\" TrainSpawnPercent=\"15\" BonusSpawnMs=\"900\" ThrowSpeed=\"800\" Env=\"2\">12</LEVEL>\n"
          "<LEVEL Filename=\"late.a\" ThrowSpeed=\"55\"><FISH Model=\"m\" Texture=\"t\" InBubble=\"1\"/>14</LEVEL>\n"
          "<LEVEL Filename=\"menu.a\">81</LEVEL>\n");
    ASSERT_TRUE(FindLevel(12, &record));
    EXPECT_STREQ(record.fileName, "twelve.a");
    EXPECT_EQ(record.numColors, 5);
    EXPECT_EQ(record.numBallsInTrain, 40);
    EXPECT_EQ(record.numNeeds, 120);
    EXPECT_EQ(record.power, 30);
    EXPECT_EQ(record.acc, 2);
    EXPECT_EQ(record.trainSpawnPercent, 15);
    EXPECT_EQ(record.bonusSpawnMs, 900);
    EXPECT_EQ(record.throwSpeed, 800);
    EXPECT_EQ(record.env, 2);
    EXPECT_EQ(record.fishGroupCount, 0);

    // Elements without a leading text are never found and lend nothing to later ones:
    // level 81 carries ThrowSpeed 800 from level 12, not 77 from the blank element nor
    // 55 from the one whose text follows a FISH.
    ASSERT_TRUE(FindLevel(81, &record));
    EXPECT_STREQ(record.fileName, "menu.a");
    EXPECT_EQ(record.throwSpeed, 800);
    // The menu element sets only its file name; 5 comes from twelve.a, the last element with a
    // leading text to set NumColors.
    EXPECT_EQ(record.numColors, 5);

    EXPECT_TRUE(FindLevel(1, &record));
    // The blank element must not pass for level 0.
    EXPECT_FALSE(FindLevel(0, &record));
    EXPECT_FALSE(FindLevel(2, &record));
    EXPECT_FALSE(FindLevel(13, &record));
    EXPECT_FALSE(FindLevel(14, &record));
}

TEST_F(LevelTableTest, MissingAttributesCarryOverFromEarlierElementsAndLookups)
{
    Table("<LEVEL Filename=\"a.a\" NumColors=\"4\" ThrowSpeed=\"600\" Power=\"10\">3</LEVEL>\n"
          "<LEVEL Filename=\"b.a\" Power=\"20\">4</LEVEL>\n"
          "<LEVEL Filename=\"c.a\" NumColors=\"6\" ThrowSpeed=\"900\">5</LEVEL>\n");
    ASSERT_TRUE(FindLevel(4, &record));
    EXPECT_EQ(record.throwSpeed, 600);  // from the element just before
    EXPECT_EQ(record.numColors, 4);
    // Level 3 sets 10 on the way, then level 4's own 20 replaces it. Level 5 lies beyond the
    // match, so its 900 and 6 lend nothing.
    EXPECT_EQ(record.power, 20);

    // A later lookup of an early level keeps what the record held before for fields
    // no element on the way sets.
    record.env = 42;
    ASSERT_TRUE(FindLevel(3, &record));
    EXPECT_EQ(record.env, 42);
    // Back from 20 to 10, because element 3 sets Power itself.
    EXPECT_EQ(record.power, 10);
}

// Numbers follow the data files' one rule: a malformed or out-of-range number is refused
// like a missing one, so the field keeps what the elements before it set.
TEST_F(LevelTableTest, MalformedNumbersAreRefusedLikeMissingOnes)
{
    Table("<LEVEL Filename=\"a.a\" NumColors=\"4\" Power=\"10\" NumNeeds=\"80\">1</LEVEL>\n"
          "<LEVEL Filename=\"b.a\" NumColors=\"many\" Power=\"4294967306\" NumNeeds=\"90s\">2</LEVEL>\n");
    ASSERT_TRUE(FindLevel(2, &record));
    // No digit leads "many", so the 4 from level 1 stays.
    EXPECT_EQ(record.numColors, 4);
    EXPECT_EQ(record.power, 10);
    EXPECT_EQ(record.numNeeds, 90);  // digits first, as "%d" reads them
}

TEST_F(LevelTableTest, FishGroupsAreFilledInOrder)
{
    // The 7 has to stand before the first FISH, or the level would not be found.
    Table("<LEVEL Filename=\"f.a\">7"
          "<FISH InBubble=\"1\" Model=\"Fish1\" Texture=\"fish1.dds\" Num=\"3\" Scale1=\"50\"/>"
          "<FISH InBubble=\"0\" Model=\"Fish2\" Texture=\"fish2.dds\" Num=\"6\" Scale1=\"80\" Scale2=\"120\""
          " Bounds=\"-300 10 -50 300 200 400\"/>"
          "</LEVEL>\n");
    ASSERT_TRUE(FindLevel(7, &record));
    ASSERT_EQ(record.fishGroupCount, 2);
    const FishGroup& bubble = record.fishGroups[0];
    EXPECT_STREQ(bubble.modelName, "Fish1");
    EXPECT_STREQ(bubble.textureName, "fish1.dds");
    EXPECT_EQ(bubble.inBubble, 1);
    EXPECT_EQ(bubble.count, 3);
    // Scales are written in percent: 50 becomes 0.5, and below 80 and 120 become 0.8 and 1.2.
    EXPECT_FLOAT_EQ(bubble.scale1, 0.5f);
    EXPECT_FLOAT_EQ(bubble.scale2, 0.5f);  // Scale2 defaults to Scale1
    const FishGroup& free = record.fishGroups[1];
    EXPECT_EQ(free.inBubble, 0);
    EXPECT_FLOAT_EQ(free.scale1, 0.8f);
    EXPECT_FLOAT_EQ(free.scale2, 1.2f);
    const float bounds[6] = {-300, 10, -50, 300, 200, 400};
    for (int i = 0; i < 6; i++) EXPECT_EQ(free.bounds[i], bounds[i]) << i;
}

TEST_F(LevelTableTest, MissingGroupNumbersDoNotComeFromAnEarlierLookup)
{
    Table("<LEVEL Filename=\"a.a\">1<FISH InBubble=\"1\" Model=\"m\" Texture=\"t\" Num=\"9\" Scale1=\"70\"/></LEVEL>\n"
          "<LEVEL Filename=\"b.a\">2<FISH Model=\"m\" Texture=\"t\" Bounds=\"0 0 0 1 1 1\"/></LEVEL>\n"
          "<LEVEL Filename=\"c.a\">3<FISH Model=\"m\" Texture=\"t\"/></LEVEL>\n");
    ASSERT_TRUE(FindLevel(1, &record));
    // Level 1 has just left 1, 9 and 0.7 in group 0, the slot level 2's group fills. Unlike the
    // level's own attributes, those of a group start from zero.
    ASSERT_TRUE(FindLevel(2, &record));
    ASSERT_EQ(record.fishGroupCount, 1);
    EXPECT_EQ(record.fishGroups[0].inBubble, 0);
    EXPECT_EQ(record.fishGroups[0].count, 0);
    EXPECT_EQ(record.fishGroups[0].scale1, 0.0f);
    // Without InBubble the group swims free and so needs Bounds.
    EXPECT_FALSE(FindLevel(3, &record));
}

TEST_F(LevelTableTest, UnusableLevelsAreRejected)
{
    std::string longName(260, 'x');
    std::string eleven;
    for (int i = 0; i < 11; i++) eleven += "<FISH InBubble=\"1\" Model=\"m\" Texture=\"t\"/>";
    std::string ten;
    for (int i = 0; i < 10; i++) ten += "<FISH InBubble=\"1\" Model=\"m\" Texture=\"t\"/>";
    Table("<LEVEL Filename=\"ok.a\">1</LEVEL>\n"
          "<LEVEL>2</LEVEL>\n"
          "<LEVEL Filename=\"" + longName + "\">3</LEVEL>\n"
          "<LEVEL Filename=\"f.a\">4<FISH InBubble=\"1\" Texture=\"t\"/></LEVEL>\n"
          "<LEVEL Filename=\"f.a\">5<FISH InBubble=\"1\" Model=\"m\"/></LEVEL>\n"
          "<LEVEL Filename=\"f.a\">6<FISH InBubble=\"0\" Model=\"m\" Texture=\"t\"/></LEVEL>\n"
          "<LEVEL Filename=\"f.a\">7<FISH InBubble=\"0\" Model=\"m\" Texture=\"t\" Bounds=\"1 2 3 4 5\"/></LEVEL>\n"
          "<LEVEL Filename=\"f.a\">8<FISH InBubble=\"1\" Model=\"" + std::string(64, 'm') + "\" Texture=\"t\"/></LEVEL>\n"
          "<LEVEL Filename=\"f.a\">9" + eleven + "</LEVEL>\n"
          "<LEVEL Filename=\"f.a\">10" + ten + "</LEVEL>\n");
    // Levels 2 to 9 each break one rule: no file name (ok.a from level 1 is not lent), a name too
    // long, no Model, no Texture, a free group without Bounds, five bounds instead of six, a model
    // name of 64 characters, eleven groups. Level 10 has exactly ten groups and is still found
    // behind all of them.
    struct Case {
        int level;
        bool found;
    } cases[] = {{1, true},  {2, false}, {3, false}, {4, false}, {5, false},
                 {6, false}, {7, false}, {8, false}, {9, false}, {10, true}};
    for (const Case& c : cases) EXPECT_EQ(FindLevel(c.level, &record), c.found) << "level " << c.level;
    ASSERT_TRUE(FindLevel(10, &record));
    // Ties the ten and eleven groups built above to the constant; if MaxFishGroups changes, both
    // loops must change with it.
    EXPECT_EQ(record.fishGroupCount, MaxFishGroups);
}

TEST_F(LevelTableTest, ABrokenOrMissingFileHoldsNoTable)
{
    std::string deep = "<LEVELS><LEVEL Filename=\"a.a\">1";
    // Nested 60000 deep and never closed: the loader has to return false here, not run out of
    // stack.
    for (int i = 0; i < 60000; ++i) deep += "<FISH>";
    const std::string files[] = {
        "<LEVELS><LEVEL Filename=\"a.a\">1</LEVEL>", "", "not xml at all", deep,
        "<!DOCTYPE LEVELS [<!ENTITY x \"y\">]><LEVELS><LEVEL Filename=\"a.a\">1</LEVEL></LEVELS>"};
    for (const std::string& text : files) {
        // A good table is loaded first, so the failed load must also drop the old levels, not just
        // report failure.
        Table("<LEVEL Filename=\"a.a\">1</LEVEL>");
        ASSERT_TRUE(FindLevel(1, &record));
        WriteTextFile(dir.File("Data/levels.xml"), text);
        // Only the first 80 characters are printed, as the deep text runs to hundreds of
        // thousands.
        EXPECT_FALSE(LoadLevelTable()) << text.substr(0, 80);
        EXPECT_FALSE(FindLevel(1, &record)) << text.substr(0, 80);
    }
    unlink(dir.File("Data/levels.xml").c_str());
    EXPECT_FALSE(LoadLevelTable());
    EXPECT_FALSE(FindLevel(1, &record));
}
