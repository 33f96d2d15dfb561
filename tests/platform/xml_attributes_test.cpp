// The one rule for numbers in the XML data files, and the text attributes that must fit.
#include "platform/xml_attributes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

// Leading blanks and a sign are accepted, but the sign must touch the first digit. "0x1F" gives 0,
// because its digits end at the x. Numbers beyond 32 bits are refused, not clamped or wrapped.
TEST(XmlAttributes, NumbersAreReadAsPercentDWithinThirtyTwoBits)
{
    struct Case {
        const char* text;
        bool read;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {"  -7", true, -7},
        {"+5", true, 5},
        {"12abc", true, 12},  // what follows the digits is ignored, as "%d" does
        {"0x1F", true, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+ 5", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects 42, so finding it afterwards shows that a refused text left the variable
        // alone.
        int32_t value = 42;
        EXPECT_EQ(ParseXmlInt(c.text, &value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 42) << c.text;
    }
}

// The caller puts the default in the variable first, and only a Read result replaces it. "tall"
// leaves Height at 600 just as an absent attribute would, but the result tells the two apart.
TEST(XmlAttributes, MissingKeepsTheDefaultAndMalformedIsRefused)
{
    TiXmlElement e("Options");
    e.SetAttribute("Width", "1024");
    e.SetAttribute("Height", "tall");
    e.SetAttribute("Name", "diver");
    int32_t width = 800, height = 600, depth = 3;
    EXPECT_EQ(ReadIntAttribute(&e, "Width", &width), XmlValue::Read);
    EXPECT_EQ(ReadIntAttribute(&e, "Height", &height), XmlValue::Malformed);
    EXPECT_EQ(ReadIntAttribute(&e, "Depth", &depth), XmlValue::Missing);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(depth, 3);

    char name[6] = "old";
    EXPECT_FALSE(CopyTextAttribute(&e, "Missing", name, sizeof name));
    EXPECT_FALSE(CopyTextAttribute(&e, "Width", name, 4));  // "1024" needs 5 bytes
    EXPECT_STREQ(name, "old");
    // "diver" and its terminator fill the 6 bytes exactly.
    EXPECT_TRUE(CopyTextAttribute(&e, "Name", name, sizeof name));
    EXPECT_STREQ(name, "diver");
}
