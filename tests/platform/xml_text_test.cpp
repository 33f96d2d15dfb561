#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/xml_text.h"
#include "support/test_support.h"

TEST(XmlText, DepthCountsNestingOutsideCommentsAndQuotes)
{
    struct Case {
        const char* text;
        int depth;
    } cases[] = {
        {"<a><b/><c></c></a>", 2},
        {"<?xml version=\"1.0\"?><a><b x=\"/>\"><c></c></b></a>", 3},
        {"<a><!-- <b><b><b> --></a>", 1},
        {"<a><![CDATA[<b><b>]]></a>", 1},
        {"<a x='>'><b>", 2},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasureXmlDepth(c.text, strlen(c.text)), c.depth) << c.text;
}

TEST(XmlText, InternalSubsetIsFoundOnlyInsideADoctype)
{
    struct Case {
        const char* text;
        bool subset;
    } cases[] = {
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", true},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a/>", false},
        {"<a>[not a subset]</a>", false},
        {"<!DOCTYPE a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasXmlInternalSubset(c.text, strlen(c.text)), c.subset) << c.text;
}

// Line ends become '\n'; files too large, too deep or with an internal subset are refused.
TEST(XmlText, ReadNormalisesLineEndsAndRefusesCorruptFiles)
{
    TempDir dir;
    char oldCwd[4096];
    ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    WriteTextFile("Data/ok.xml", "<a>\r\n<b/>\r</a>");
    WriteTextFile("Data/deep.xml", "<a><a><a></a></a></a>");
    WriteTextFile("Data/doctype.xml", "<!DOCTYPE a [<!ENTITY e \"x\">]><a/>");
    std::string text;
    EXPECT_TRUE(ReadXmlText("Data\\OK.xml", 100, 2, &text));
    EXPECT_EQ(text, "<a>\n<b/>\n</a>");
    EXPECT_FALSE(ReadXmlText("Data\\ok.xml", 10, 2, &text));
    EXPECT_FALSE(ReadXmlText("Data\\deep.xml", 100, 2, &text));
    EXPECT_TRUE(ReadXmlText("Data\\deep.xml", 100, 3, &text));
    EXPECT_FALSE(ReadXmlText("Data\\doctype.xml", 100, 5, &text));
    EXPECT_FALSE(ReadXmlText("Data\\missing.xml", 100, 5, &text));
    ASSERT_EQ(chdir(oldCwd), 0);
}
