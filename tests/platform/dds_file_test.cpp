#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "lib/dds_writer.h"
#include "platform/dds_file.h"

namespace {

std::vector<uint32_t> Gradient(int w, int h)
{
    std::vector<uint32_t> p((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[(size_t)y * w + x] = (uint32_t)(0x80 + x) << 24 | (uint32_t)(x * 16) << 16 |
                                   (uint32_t)(y * 16) << 8 | 0x40;
    return p;
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

}  // namespace

TEST(DdsFile, UncompressedRoundTripKeepsEveryLevel)
{
    std::vector<uint32_t> img = Gradient(8, 4);
    std::vector<uint8_t> file = EncodeDds(img, 8, 4, DDS_WRITE_ARGB8888, true);
    DdsImage dds;
    ASSERT_TRUE(ParseDds(file.data(), file.size(), &dds));
    EXPECT_EQ(dds.format, DDS_ARGB8888);
    EXPECT_EQ(dds.width, 8);
    EXPECT_EQ(dds.height, 4);
    ASSERT_EQ(dds.levels, 4);  // 8x4, 4x2, 2x1, 1x1
    ASSERT_EQ(dds.level[0].size, img.size() * 4);
    EXPECT_EQ(std::memcmp(dds.level[0].data, img.data(), dds.level[0].size), 0);
    std::vector<uint32_t> half = HalveImage(img, 8, 4);
    ASSERT_EQ(dds.level[1].size, half.size() * 4);
    EXPECT_EQ(std::memcmp(dds.level[1].data, half.data(), dds.level[1].size), 0);
    EXPECT_EQ(dds.level[3].width, 1);
    EXPECT_EQ(dds.level[3].height, 1);
    EXPECT_EQ(dds.level[3].data + 4, file.data() + file.size());

    // The box filter averages each channel of the four pixels.
    std::vector<uint32_t> four = {0xFF000000, 0xFF0000FF, 0x00FF0000, 0x0000FF00};
    EXPECT_EQ(HalveImage(four, 2, 2)[0], 0x80404040u);

    struct Case {
        DdsWriteFormat write;
        DdsFormat read;
        size_t bytesPerPixel;
    } cases[] = {{DDS_WRITE_XRGB8888, DDS_XRGB8888, 4}, {DDS_WRITE_RGB565, DDS_RGB565, 2}};
    for (const Case& c : cases) {
        file = EncodeDds(img, 8, 4, c.write, false);
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &dds));
        EXPECT_EQ(dds.format, c.read);
        EXPECT_EQ(dds.levels, 1);
        EXPECT_EQ(dds.level[0].size, 32 * c.bytesPerPixel);
    }
    // RGB565 of pixel (3, 2): r = 48 -> 6, g = 32 -> 8, b = 0x40 -> 8.
    uint16_t p565;
    std::memcpy(&p565, dds.level[0].data + (2 * 8 + 3) * 2, 2);
    EXPECT_EQ(p565, (6 << 11) | (8 << 5) | 8);
}

TEST(DdsFile, CompressedLevelsAreWholeBlocks)
{
    struct Case {
        DdsWriteFormat write;
        DdsFormat read;
        size_t block;
    } cases[] = {{DDS_WRITE_DXT1, DDS_DXT1, 8}, {DDS_WRITE_DXT3, DDS_DXT3, 16},
                 {DDS_WRITE_DXT5, DDS_DXT5, 16}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file = EncodeDds(Gradient(5, 3), 5, 3, c.write, true);
        DdsImage dds;
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &dds)) << c.write;
        EXPECT_EQ(dds.format, c.read);
        ASSERT_EQ(dds.levels, 3);  // 5x3, 2x1, 1x1
        EXPECT_EQ(dds.level[0].size, 2 * c.block);
        EXPECT_EQ(dds.level[1].size, c.block);
        EXPECT_EQ(dds.level[2].size, c.block);
        EXPECT_EQ(file.size(), 128 + 4 * c.block);
    }
}

TEST(DdsFile, ShortFilesAreRefusedAtEveryCut)
{
    for (DdsWriteFormat f : {DDS_WRITE_ARGB8888, DDS_WRITE_RGB565, DDS_WRITE_DXT1, DDS_WRITE_DXT5}) {
        std::vector<uint8_t> file = EncodeDds(Gradient(16, 8), 16, 8, f, true);
        DdsImage dds;
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &dds));
        for (size_t cut : {(size_t)0, (size_t)3, (size_t)127, (size_t)128, file.size() / 2,
                           file.size() - 1}) {
            // A copy of exactly the cut length, so that reading past it would be caught
            // by the address sanitiser.
            std::vector<uint8_t> shortFile(file.begin(), file.begin() + (long)cut);
            EXPECT_FALSE(ParseDds(shortFile.data(), shortFile.size(), &dds)) << f << " cut " << cut;
        }
    }
    EXPECT_FALSE(ParseDds(nullptr, 1000, nullptr));
}

TEST(DdsFile, LyingHeadersAreRefused)
{
    const std::vector<uint8_t> good = EncodeDds(Gradient(4, 4), 4, 4, DDS_WRITE_ARGB8888, true);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"magic", 0, 0x20534444 + 1},
        {"header size", 4, 100},
        {"zero height", 12, 0},
        {"zero width", 16, 0},
        {"huge width", 16, 100000},
        {"width beyond the data", 16, 64},
        {"more levels than a chain", 28, 4},
        {"level count far past the data", 28, 0x7FFFFFFF},
        {"pixel format size", 76, 24},
        {"neither rgb nor fourcc", 80, 0x1},
        {"24-bit pixels", 88, 24},
        {"odd red mask", 92, 0x00FF00FF},
        {"odd alpha mask", 104, 0x0000FFFF},
        {"cube map", 112, 0x200 | 0xFC00},
        {"volume", 112, 0x200000},
    };
    DdsImage dds;
    ASSERT_TRUE(ParseDds(good.data(), good.size(), &dds));
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        PutU32(file, c.at, c.value);
        EXPECT_FALSE(ParseDds(file.data(), file.size(), &dds)) << c.what;
    }
    // More levels than a full chain, with the bytes for them all: refused by the level
    // rule itself, not by running out of data.
    for (uint32_t levels : {4u, 40u}) {
        std::vector<uint8_t> file = good;
        PutU32(file, 28, levels);
        file.resize(file.size() + 4 * (levels - 3), 0x55);  // one more 1x1 level each
        EXPECT_FALSE(ParseDds(file.data(), file.size(), &dds)) << levels << " levels with their data";
    }
    // A four-character code we do not read.
    std::vector<uint8_t> dxt = EncodeDds(Gradient(4, 4), 4, 4, DDS_WRITE_DXT5, false);
    ASSERT_TRUE(ParseDds(dxt.data(), dxt.size(), &dds));
    std::memcpy(&dxt[84], "DXT2", 4);
    EXPECT_FALSE(ParseDds(dxt.data(), dxt.size(), &dds));
}

TEST(DdsFile, WriterRefusesWhatTheReaderWouldRefuse)
{
    EXPECT_TRUE(EncodeDds({}, 0, 4, DDS_WRITE_ARGB8888, false).empty());
    EXPECT_TRUE(EncodeDds(Gradient(4, 4), 4, 5, DDS_WRITE_ARGB8888, false).empty());
    EXPECT_TRUE(EncodeDds(std::vector<uint32_t>(9000), 9000, 1, DDS_WRITE_DXT1, false).empty());
}

namespace {

// A colour block: two 565 colours and sixteen 2-bit indices, texel 0 in the lowest bits.
void PutColourBlock(uint8_t* b, uint16_t c0, uint16_t c1, uint32_t indices)
{
    b[0] = uint8_t(c0), b[1] = uint8_t(c0 >> 8), b[2] = uint8_t(c1), b[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = uint8_t(indices >> (8 * i));
}

// Indices 0, 1, 2, 3 in turn across each row.
constexpr uint32_t kEveryIndex = 0xE4E4E4E4u;

}  // namespace

TEST(DdsFile, DxtBlocksDecodeAsTheUnitSamplesThem)
{
    // Red and blue widen to 255; the colours between are a third of the way across, and a
    // DXT1 block whose first colour is not above the second has three colours and
    // transparent black.
    struct Case {
        const char* what;
        DdsFormat format;
        uint16_t c0, c1;
        uint32_t want[4];  // texels 0..3 of the top row (the other rows repeat them)
    } cases[] = {
        {"four colours", DDS_DXT1, 0xF800, 0x001F, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
        {"three colours and clear", DDS_DXT1, 0x001F, 0xF800, {0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000}},
        {"DXT3 always four colours", DDS_DXT3, 0x001F, 0xF800, {0x000000FF, 0x11FF0000, 0x225500AA, 0x33AA0055}},
        {"green widens to 255", DDS_DXT1, 0x07E0, 0x0000, {0xFF00FF00, 0xFF000000, 0xFF00AA00, 0xFF005500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t block[16] = {};
        uint8_t* colour = c.format == DDS_DXT1 ? block : block + 8;
        PutColourBlock(colour, c.c0, c.c1, kEveryIndex);
        if (c.format == DDS_DXT3)  // alphas 0, 1, 2, 3 (x 17) across every row
            for (int row = 0; row < 4; ++row) block[2 * row] = 0x10, block[2 * row + 1] = 0x32;
        const DdsLevel level = {block, DdsLevelSize(c.format, 4, 4), 4, 4};
        uint32_t texels[16];
        ASSERT_TRUE(DecodeDxtLevel(c.format, level, texels));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(texels[y * 4 + x], c.want[x]) << "texel " << x << ", " << y;
    }
}

TEST(DdsFile, Dxt5AlphaBlocksInterpolateInBothModes)
{
    // Eight alphas when the first is above the second; else six, then 0 and 255. Texel i
    // takes index i % 8.
    struct Case {
        uint8_t a0, a1;
        uint8_t want[8];
    } cases[] = {
        {210, 0, {210, 0, 180, 150, 120, 90, 60, 30}},
        {0, 200, {0, 200, 40, 80, 120, 160, 0, 255}},
    };
    for (const Case& c : cases) {
        uint8_t block[16] = {c.a0, c.a1};
        uint64_t bits = 0;
        for (int i = 0; i < 16; ++i) bits |= uint64_t(i % 8) << (3 * i);
        for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
        PutColourBlock(block + 8, 0xFFFF, 0xFFFF, 0);  // white
        uint32_t texels[16];
        ASSERT_TRUE(DecodeDxtLevel(DDS_DXT5, {block, 16, 4, 4}, texels));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(texels[i], uint32_t(c.want[i % 8]) << 24 | 0xFFFFFF) << int(c.a0) << " texel " << i;
    }
}

TEST(DdsFile, DxtLevelsDecodeWithinTheirSizeAndCloseToTheSource)
{
    // A 2 x 1 level is one block: only its two texels are written.
    uint8_t block[8];
    PutColourBlock(block, 0xF800, 0x001F, kEveryIndex);
    uint32_t texels[3] = {0, 0, 0x12345678};
    ASSERT_TRUE(DecodeDxtLevel(DDS_DXT1, {block, 8, 2, 1}, texels));
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    EXPECT_EQ(texels[2], 0x12345678u);

    // Sizes that do not fit the dimensions, and formats that are not compressed, write
    // nothing.
    EXPECT_FALSE(DecodeDxtLevel(DDS_DXT1, {block, 8, 8, 4}, texels));
    EXPECT_FALSE(DecodeDxtLevel(DDS_DXT5, {block, 8, 4, 4}, texels));
    EXPECT_FALSE(DecodeDxtLevel(DDS_ARGB8888, {block, 8, 2, 1}, texels));
    EXPECT_EQ(texels[2], 0x12345678u);

    // Every level of an encoded ramp (one line through colour space, which a block holds
    // well) comes back near what was encoded.
    std::vector<uint32_t> img((size_t)16 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) img[(size_t)y * 16 + x] = 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(x * 8) << 8 | 0x60;
    for (DdsWriteFormat f : {DDS_WRITE_DXT1, DDS_WRITE_DXT3, DDS_WRITE_DXT5}) {
        std::vector<uint8_t> file = EncodeDds(img, 16, 12, f, true);
        DdsImage dds;
        ASSERT_TRUE(ParseDds(file.data(), file.size(), &dds));
        std::vector<uint32_t> level = img;
        int w = 16, h = 12;
        for (int i = 0; i < dds.levels; ++i) {
            std::vector<uint32_t> out((size_t)w * h);
            ASSERT_TRUE(DecodeDxtLevel(dds.format, dds.level[i], out.data())) << f << " level " << i;
            for (size_t k = 0; k < out.size(); ++k)
                for (int shift = 0; shift < 32; shift += 8) {
                    const int got = int(out[k] >> shift & 0xFF), was = int(level[k] >> shift & 0xFF);
                    ASSERT_LE(std::abs(got - was), 24) << f << " level " << i << " texel " << k;
                }
            level = HalveImage(level, w, h);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
}
