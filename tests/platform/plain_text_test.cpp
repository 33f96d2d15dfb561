// Bounded copies into fixed-size fields and the case-blind comparison of names.
#include "platform/plain_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The result is true only when the whole text was stored. "Plankton" has 8 letters and needs a
// size of 9, so a size of 8 keeps "Plankto" and returns false. A null text is stored as an empty
// one and counts as whole.
TEST(PlainText, CopyCutsToTheFieldAndAlwaysTerminates)
{
    struct Case {
        const char* text;
        size_t size;
        const char* stored;
        bool whole;
    } cases[] = {
        {"Rank", 8, "Rank", true},
        {"Plankton", 9, "Plankton", true},   // exactly fits with its terminator
        {"Plankton", 8, "Plankto", false},
        {"Plankton", 1, "", false},
        {"", 4, "", true},
        {nullptr, 4, "", true},
    };
    for (const Case& c : cases) {
        // Larger than the biggest size in the table, 9, so field[c.size] lies inside the array and
        // still holds its 'x' if the copy kept to its bound.
        char field[16];
        std::memset(field, 'x', sizeof field);
        EXPECT_EQ(CopyText(field, c.size, c.text), c.whole) << (c.text ? c.text : "null") << " " << c.size;
        EXPECT_STREQ(field, c.stored);
        EXPECT_EQ(field[c.size], 'x') << "nothing written past the field";
    }
    // The text may be the field itself (a text rewritten from its own copy).
    char same[8] = "abc";
    EXPECT_TRUE(CopyText(same, sizeof same, same));
    EXPECT_STREQ(same, "abc");
    char shifted[8] = "abcdef";
    // Source and destination overlap, so bytes must not be overwritten before they are read.
    EXPECT_TRUE(CopyText(shifted, sizeof shifted, shifted + 2));
    EXPECT_STREQ(shifted, "cdef");
}

// All or nothing, unlike CopyText. "sixsix" needs 7 bytes with its terminator and is refused,
// while "fiver" fills the 6 exactly.
TEST(PlainText, CopyIfItFitsLeavesTheFieldOtherwise)
{
    char field[6] = "old";
    EXPECT_FALSE(CopyTextIfItFits(field, sizeof field, "sixsix"));
    EXPECT_STREQ(field, "old");
    EXPECT_FALSE(CopyTextIfItFits(field, sizeof field, nullptr));
    EXPECT_STREQ(field, "old");
    EXPECT_TRUE(CopyTextIfItFits(field, sizeof field, "fiver"));
    EXPECT_STREQ(field, "fiver");
}

// Null matches nothing, not even another null, while two empty texts are equal.
TEST(PlainText, NamesCompareIgnoringTheCaseOfLetters)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Path1", "PATH1", true},   {"default", "Default", true}, {"Path1", "Path2", false},
        {"Path", "Path1", false},   {"Path1", "Path", false},     {"", "", true},
        {"a[", "A{", false},  // only letters fold: '[' and '{' differ by the case bit
        {"x", nullptr, false},      {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
}
