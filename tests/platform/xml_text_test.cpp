#include <gtest/gtest.h>

#include <sys/mman.h>
#include <tinyxml.h>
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

// Text is cut only between the characters the parser reads.
TEST(XmlText, CutsFallBetweenCharacters)
{
    struct Case {
        const char* text;
        size_t whole;
    } cases[] = {
        {"abc", 3},
        {"ab\xC3", 2},
        {"ab\xC3\xA9", 4},
        {"a\xE2\x82", 1},
        {"\xF0\x9F\x90", 0},
        {"\xF0\x9F\x90\xA0", 4},
        {"ab\xA9", 3},   // a lone continuation byte is read as a character of its own
        {"ab\xFF", 3},   // so is a byte no character starts with
        // Read from the second byte, the last character runs past the end.
        {"x\xE7\xE7\xE7\xE7", 1},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeXmlCharacters(c.text, strlen(c.text)), c.whole) << c.text;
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
    // A NUL, here inside a multi-byte character, which the parser would read as part of
    // it and go on past the point where the text seemed to end.
    WriteTextFile("Data/nul.xml", std::string("<a b=\"fals\xC2\0e\"/>", 16));
    EXPECT_FALSE(ReadXmlText("Data\\nul.xml", 100, 5, &text));
    ASSERT_EQ(chdir(oldCwd), 0);
}

// The parser steps over a UTF-8 character by the length of its first byte, whatever the
// bytes it steps over are. Whatever the reader accepts is parsed here with its terminator on the last byte before an
// unreadable page, so a read past the end of the text ends the test with a fault.
TEST(XmlText, WhatIsReadNeverMakesTheParserLeaveTheText)
{
    const long page = sysconf(_SC_PAGESIZE);
    char* pages = static_cast<char*>(
        mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, size_t(page), PROT_NONE), 0);

    TempWorkingFolder folder;
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {declaration + "<Settings>Zo\xC3", false},
        {declaration + "<Settings>Z\xE3\x81", false},
        {declaration + "<a b=\"\xF0", false},
        {declaration + "<a>&\xC3", false},
        {"\xEF\xBB\xBF<a>x\xF0\x9F\x90", false},
        {declaration + "<Settings>Zo\xC3\xAB</Settings>", true},
        {declaration + "<a>\xF0\x9F\x90\xA0</a>\n", true},
        {declaration + "<a b=\"\xC3\"/>", false},
        {declaration + "<a>\xE3\x81<b/></a>", false},
        {declaration + "<a b=\"caf\xC3\xA9\">\xC3\xC3\xA9</a>", true},
    };
    for (const Case& c : cases) {
        WriteTextFile("Data/x.xml", c.text);
        std::string text;
        bool accepted = ReadXmlText("Data\\x.xml", 4096, 10, &text);
        EXPECT_EQ(accepted, c.accepted) << c.text;
        if (!accepted) continue;
        ASSERT_LT(text.size(), size_t(page));
        char* guarded = pages + page - (text.size() + 1);
        memcpy(guarded, text.c_str(), text.size() + 1);
        TiXmlDocument doc;
        doc.Parse(guarded, nullptr, TIXML_ENCODING_UNKNOWN);
    }
    munmap(pages, size_t(page) * 2);
}
