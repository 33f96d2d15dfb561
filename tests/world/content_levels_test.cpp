// The generated level table, read back as the game reads it: every level the map leads to
// is there with the attributes the level load needs, and the game gets harder along it.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>

#include "world/level_table.h"

namespace {

// Indexes the LEVEL elements of levels.xml by number before each test, then holds that index
// against this list. The first three tests read the XML attributes directly: presence and ranges,
// fish groups, and averages per chapter. The last one loads the same data through the game's own
// loader and compares the records with the XML. Attr is the shared way to an integer attribute and
// reports a missing one by itself. Most loops index byNumber by the numbers listed here, so the
// list and the file have to change together.
const int MapLevels[] = {1,  2,  3,  4,  5,  11, 12, 13, 14, 15, 16, 17, 21, 22,
                         23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38,
                         41, 42, 43, 44, 45, 46, 47, 48, 51, 52, 53, 54, 81};

struct LevelTableFile : ::testing::Test {
    // Owns the parsed tree. The pointers in byNumber lead into it, so it has to stay loaded and
    // unmodified while a test runs.
    TiXmlDocument doc;
    std::map<int, const TiXmlElement*> byNumber;
    void SetUp() override
    {
        const std::string path = std::string(GAME_DIR) + "/Data/levels.xml";
        ASSERT_TRUE(doc.LoadFile(path.c_str())) << path << ": " << doc.ErrorDesc();
        const TiXmlElement* levels = doc.FirstChildElement("LEVELS");
        ASSERT_NE(levels, nullptr);
        for (const TiXmlElement* level = levels->FirstChildElement("LEVEL"); level;
             level = level->NextSiblingElement("LEVEL")) {
            // The level number is the text in front of any child element. A LEVEL that opens with
            // a FISH or an XML comment has no text node first and stops the setup.
            const TiXmlNode* text = level->FirstChild();
            ASSERT_TRUE(text && text->ToText()) << "a LEVEL without its number";
            const int number = std::atoi(text->Value());
            // A repeated number is reported but does not stop the setup; the later element then
            // replaces the earlier one in the index.
            EXPECT_EQ(byNumber.count(number), 0u) << "level " << number << " twice";
            byNumber[number] = level;
        }
    }
    // The number must already be in byNumber, because operator[] would add a null element for an
    // unknown one and the query would go through it.
    int Attr(int number, const char* name)
    {
        // Stays -1 when the attribute is absent or not a number, so the callers' range checks, > 0
        // as well as >= 0, fail too.
        int value = -1;
        EXPECT_EQ(byNumber[number]->QueryIntAttribute(name, &value), TIXML_SUCCESS)
            << "level " << number << " lacks " << name;
        return value;
    }
};

TEST_F(LevelTableFile, EveryMapLevelHasItsSceneAndTuning)
{
    for (int number : MapLevels) {
        // Stops before the lookups below, which rely on the element being there.
        ASSERT_EQ(byNumber.count(number), 1u) << "level " << number << " missing";
        const char* scene = byNumber[number]->Attribute("Filename");
        ASSERT_NE(scene, nullptr) << number;
        EXPECT_GT(std::strlen(scene), 2u);
        EXPECT_LT(std::strlen(scene), 260u);
        // Ball colours 0 ... 5 are the ordinary ones.
        const int colours = Attr(number, "NumColors");
        EXPECT_GE(colours, 3) << number;
        EXPECT_LE(colours, 6) << number;
        for (const char* name : {"NumBallsInTrain", "NumNeeds", "Power", "ThrowSpeed"})
            EXPECT_GT(Attr(number, name), 0) << number << " " << name;
        for (const char* name : {"Acc", "TrainSpawnPercent", "BonusSpawnMs", "Env"})
            EXPECT_GE(Attr(number, name), 0) << number << " " << name;
    }
    // The loop has found each listed number, so equal sizes leave no room for extras: one unlisted
    // level would make 42 entries against the 41 here. This needs a list without duplicates.
    EXPECT_EQ(byNumber.size(), std::size(MapLevels)) << "levels the map never leads to";
}

TEST_F(LevelTableFile, FishGroupsAreCompleteAndBubblesCarryFish)
{
    for (int number : MapLevels) {
        int groups = 0, bubbleGroups = 0;
        for (const TiXmlElement* fish = byNumber[number]->FirstChildElement("FISH"); fish;
             fish = fish->NextSiblingElement("FISH")) {
            ++groups;
            const char* model = fish->Attribute("Model");
            const char* texture = fish->Attribute("Texture");
            ASSERT_TRUE(model && texture) << number;
            EXPECT_LT(std::strlen(model), 64u);
            EXPECT_LT(std::strlen(texture), 64u);
            // InBubble and Scale2 are optional, and without InBubble the group counts as free
            // fish. The -1 makes a missing Num fail the zero check for bubble groups as well.
            int inBubble = 0, scale1 = 0, scale2 = 0, count = -1;
            fish->QueryIntAttribute("InBubble", &inBubble);
            EXPECT_EQ(fish->QueryIntAttribute("Scale1", &scale1), TIXML_SUCCESS);
            EXPECT_EQ(fish->QueryIntAttribute("Num", &count), TIXML_SUCCESS);
            EXPECT_GT(scale1, 0);
            if (fish->QueryIntAttribute("Scale2", &scale2) == TIXML_SUCCESS) {
                EXPECT_GE(scale2, scale1);
            }
            if (inBubble) {
                ++bubbleGroups;
                // Fish made at level load would swim freely without a box.
                EXPECT_EQ(count, 0) << number;
                continue;
            }
            const char* bounds = fish->Attribute("Bounds");
            ASSERT_NE(bounds, nullptr) << number << " free fish without a box";
            int b[6];
            // Two corners of a box, lowest x, y, z first and then highest, so b[axis] pairs with
            // b[axis + 3]. Equal values fail too: the box needs some extent on each axis.
            ASSERT_EQ(std::sscanf(bounds, "%d %d %d %d %d %d", &b[0], &b[1], &b[2], &b[3],
                                  &b[4], &b[5]),
                      6);
            for (int axis = 0; axis < 3; ++axis) EXPECT_LT(b[axis], b[axis + 3]) << number;
            // Fish farther out than 700 are never drawn.
            EXPECT_LT(std::abs(b[0]), 700);
            EXPECT_LT(std::abs(b[3]), 700);
        }
        EXPECT_LE(groups, 10) << number;
        // Level 81 is the one listed number above this limit and may have any number of bubble
        // groups.
        if (number < 80) {
            EXPECT_EQ(bubbleGroups, 1) << "level " << number;
        }
    }
}

TEST_F(LevelTableFile, ChaptersGetHarder)
{
    // Mean tuning per chapter: colours, pusher power and train length never fall from one
    // chapter to the next, and the last chapter is clearly harder than the first.
    double colours[6] = {}, power[6] = {}, balls[6] = {};
    int counts[6] = {};
    for (int number : MapLevels) {
        // Level 81 would give index 8, past the end of the six-element arrays.
        if (number > 80) continue;
        // Tens make a chapter: 1 to 5 give 0, 11 gives 1, 28 gives 2 and 54 gives 5.
        const int c = (number - 1) / 10;
        colours[c] += Attr(number, "NumColors");
        power[c] += Attr(number, "Power");
        balls[c] += Attr(number, "NumBallsInTrain");
        ++counts[c];
    }
    for (int c = 0; c < 6; ++c) {
        ASSERT_GT(counts[c], 0);
        colours[c] /= counts[c];
        power[c] /= counts[c];
        balls[c] /= counts[c];
    }
    for (int c = 1; c < 6; ++c) {
        // Colours may stay level between chapters, as their range is only 3 to 6; power and train
        // length have to rise strictly.
        EXPECT_GE(colours[c], colours[c - 1]) << "chapter " << c + 1;
        EXPECT_GT(power[c], power[c - 1]) << "chapter " << c + 1;
        EXPECT_GT(balls[c], balls[c - 1]) << "chapter " << c + 1;
    }
    EXPECT_EQ(Attr(1, "NumColors"), 3);
    EXPECT_GE(Attr(54, "NumColors"), 5);
    // Multiplies before dividing, in integers: a first-level power of 5 gives 15 / 2 = 7, so the
    // last level would need at least 8.
    EXPECT_GT(Attr(54, "Power"), Attr(1, "Power") * 3 / 2);
}

TEST_F(LevelTableFile, TheGameFindsEveryMapLevel)
{
    char oldCwd[4096];
    ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
    ASSERT_EQ(chdir(GAME_DIR), 0);
    const bool loaded = LoadLevelTable();
    // Goes back before the result is checked, so that a failed load does not leave later tests in
    // the game's directory.
    ASSERT_EQ(chdir(oldCwd), 0);
    ASSERT_TRUE(loaded);
    for (int number : MapLevels) {
        SCOPED_TRACE(number);
        LevelRecord record{};
        ASSERT_TRUE(FindLevel(number, &record));
        EXPECT_STREQ(record.fileName, byNumber[number]->Attribute("Filename"));
        EXPECT_EQ(record.numColors, Attr(number, "NumColors"));
        EXPECT_EQ(record.power, Attr(number, "Power"));
        EXPECT_EQ(record.throwSpeed, Attr(number, "ThrowSpeed"));
        EXPECT_EQ(record.env, Attr(number, "Env"));
        // Has to stop the test here, since the first group is read right below.
        ASSERT_GT(record.fishGroupCount, 0);
        if (number < 80) {
            // The first group is the one bubbles catch fish from.
            EXPECT_EQ(record.fishGroups[0].inBubble, 1);
            EXPECT_EQ(record.fishGroups[0].count, 0);
        }
        for (int g = 0; g < record.fishGroupCount; ++g) {
            EXPECT_GT(record.fishGroups[g].scale1, 0.0f);
            // Holds for groups without a Scale2 in the XML as well, so the loader has to give
            // those a second scale no smaller than the first.
            EXPECT_GE(record.fishGroups[g].scale2, record.fishGroups[g].scale1);
        }
    }
    FreeLevelTable();
}

} // namespace
