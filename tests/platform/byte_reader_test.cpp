// The binary readers' byte cursor: little-endian fields, and no read past the end.
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteReader, DecodesLittleEndianFieldsInTurn)
{
    // In order: a u16, a u32, an i32, a float and three characters. The float's bytes read from
    // the last to the first give 0x3FC00000, which is 1.5.
    const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF,
                             0x00, 0x00, 0xC0, 0x3F, 'a', 'b', 'c'};
    ByteReader reader{bytes, sizeof bytes};
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    float f32 = 0;
    ASSERT_TRUE(ReadU16(&reader, &u16));
    ASSERT_TRUE(ReadU32(&reader, &u32));
    ASSERT_TRUE(ReadI32(&reader, &i32));
    ASSERT_TRUE(ReadF32(&reader, &f32));
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(f32, 1.5f);
    const uint8_t* taken = nullptr;
    ASSERT_TRUE(TakeBytes(&reader, 2, &taken));
    // The four numbers before it took 2 + 4 + 4 + 4 = 14 bytes.
    EXPECT_EQ(taken, bytes + 14);  // handed out in place, not copied
    char last = 0;
    ASSERT_TRUE(CopyBytes(&reader, &last, 1));
    EXPECT_EQ(last, 'c');
    EXPECT_EQ(reader.left, 0u);
    // These two decode at a plain pointer and need no reader, so they work here although the
    // cursor has reached the end. Offset 6 holds FE FF, hence 0xFFFE.
    EXPECT_EQ(LittleU32(bytes + 2), 0x12345678u);
    EXPECT_EQ(LittleU16(bytes + 6), 0xFFFEu);
}

// Every read that would pass the end fails and leaves the cursor and the output alone,
// whatever is left (including a count that would wrap the pointer round).
TEST(ByteReader, RefusesToPassTheEnd)
{
    const uint8_t bytes[3] = {1, 2, 3};
    // Each function returns true if its read succeeded or, where it has an output, if that changed
    // from its starting value. One false result thus covers both the refusal and the untouched
    // output.
    struct Case {
        const char* what;
        bool (*read)(ByteReader*);
    } cases[] = {
        {"u32", [](ByteReader* r) { uint32_t v = 7; return ReadU32(r, &v) || v != 7; }},
        {"i32", [](ByteReader* r) { int32_t v = 7; return ReadI32(r, &v) || v != 7; }},
        {"f32", [](ByteReader* r) { float v = 7; return ReadF32(r, &v) || v != 7; }},
        {"take 4", [](ByteReader* r) { const uint8_t* p = nullptr; return TakeBytes(r, 4, &p) || p; }},
        {"take huge", [](ByteReader* r) { const uint8_t* p = nullptr; return TakeBytes(r, SIZE_MAX, &p) || p; }},
        {"skip 4", [](ByteReader* r) { return SkipBytes(r, 4); }},
        {"copy 4", [](ByteReader* r) {
             char out[4] = {9, 9, 9, 9};
             return CopyBytes(r, out, 4) || out[0] != 9;
         }},
    };
    for (const Case& c : cases) {
        ByteReader reader{bytes, sizeof bytes};
        EXPECT_FALSE(c.read(&reader)) << c.what;
        EXPECT_EQ(reader.at, bytes) << c.what;
        EXPECT_EQ(reader.left, 3u) << c.what;
    }
    // Three bytes: the first u16 leaves one, the second is refused and must leave that byte for
    // the skip. At the very end a skip of 0 still succeeds, while a skip of 1 fails.
    ByteReader reader{bytes, sizeof bytes};
    uint16_t v = 0;
    EXPECT_TRUE(ReadU16(&reader, &v));
    EXPECT_FALSE(ReadU16(&reader, &v));
    EXPECT_TRUE(SkipBytes(&reader, 1));
    EXPECT_TRUE(SkipBytes(&reader, 0));
    EXPECT_FALSE(SkipBytes(&reader, 1));
}
