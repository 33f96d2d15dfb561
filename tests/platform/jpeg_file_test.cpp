#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/jpeg_writer.h"
#include "platform/jpeg_file.h"

namespace {

// Four flat quadrants, so that each can be checked away from the block edges.
Image Quadrants(int size)
{
    Image image = MakeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            PixelAt(image, x, y) = y < size / 2 ? (x < size / 2 ? 0xFFC86432 : 0xFF20A040)
                                                : (x < size / 2 ? 0xFF3050E0 : 0xFFF0F0F0);
    return image;
}

bool Near(const uint8_t* rgba, uint32_t argb, int tolerance)
{
    const int want[3] = {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(rgba[i] - want[i]) > tolerance) return false;
    return rgba[3] == 0xFF;
}

size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t marker)
{
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    return 0;
}

// Bytes copied so that the last one sits just before an unreadable page: a read past the
// end of the data ends the test with a fault.
struct GuardedBytes {
    uint8_t* pages = nullptr;
    size_t length = 0;
    const uint8_t* data = nullptr;
    explicit GuardedBytes(const std::vector<uint8_t>& bytes, size_t size)
    {
        long page = sysconf(_SC_PAGESIZE);
        size_t room = (size + size_t(page) - 1) / size_t(page) * size_t(page);
        length = room + size_t(page);
        pages = static_cast<uint8_t*>(
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(pages + room, size_t(page), PROT_NONE);
        uint8_t* start = pages + room - size;
        std::memcpy(start, bytes.data(), size);
        data = start;
    }
    ~GuardedBytes() { munmap(pages, length); }
};

}  // namespace

TEST(DecodeJpeg, GivesThePicturesOpaqueRgba)
{
    Image picture = Quadrants(32);
    std::vector<uint8_t> jpeg = EncodeJpeg(picture, 95);
    ASSERT_FALSE(jpeg.empty());
    JpegImage image;
    ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), &image));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 32);
    ASSERT_EQ(image.rgba.size(), 32u * 32u * 4u);
    struct Probe {
        int x, y;
    } probes[] = {{4, 4}, {27, 4}, {4, 27}, {27, 27}};
    for (const Probe& p : probes) {
        const uint8_t* pixel = &image.rgba[(size_t(p.y) * 32 + p.x) * 4];
        EXPECT_TRUE(Near(pixel, PixelAt(picture, p.x, p.y), 6))
            << p.x << "," << p.y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    }
}

// Damaged files are refused without ending the process (libjpeg's own error handler
// would exit) and without the output keeping anything.
TEST(DecodeJpeg, DamagedFilesAreRefused)
{
    std::vector<uint8_t> good = EncodeJpeg(Quadrants(16), 90);
    ASSERT_FALSE(good.empty());
    size_t sof = FindMarker(good, 0xC0), dht = FindMarker(good, 0xC4);
    ASSERT_NE(sof, 0u);
    ASSERT_NE(dht, 0u);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no end", std::vector<uint8_t>(good.begin(), good.end() - 2)},
        {"half the scan", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2 + 40)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + dht)},
        {"start marker only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"too wide", good},
        {"no pixels", good},
        {"more Huffman codes than symbols", good},
        {"bad Huffman class", good},
    };
    // Width 8193 and height 0 in the frame header.
    cases[4].bytes[sof + 7] = 0x20;
    cases[4].bytes[sof + 8] = 0x01;
    cases[5].bytes[sof + 5] = 0;
    cases[5].bytes[sof + 6] = 0;
    // Every code length claiming 255 codes: 4080 in a table of 256 symbols.
    for (int i = 0; i < 16; ++i) cases[6].bytes[dht + 5 + i] = 0xFF;
    cases[7].bytes[dht + 4] = 0x73;
    for (const Case& c : cases) {
        JpegImage image;
        image.width = 7;
        image.rgba.assign(16, 1);
        EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), &image)) << c.what;
        EXPECT_EQ(image.width, 0) << c.what;
        EXPECT_EQ(image.height, 0) << c.what;
        EXPECT_TRUE(image.rgba.empty()) << c.what;
    }
    JpegImage image;
    EXPECT_FALSE(DecodeJpeg(nullptr, 100, &image));
    EXPECT_TRUE(DecodeJpeg(good.data(), good.size(), &image)) << "a refusal leaves nothing behind";
}

// Every cut of a file, placed at the very end of readable memory, is read only up to
// its size: the decoder never looks past the bytes it was given.
TEST(DecodeJpeg, NeverReadsPastTheGivenBytes)
{
    std::vector<uint8_t> good = EncodeJpeg(Quadrants(16), 90);
    ASSERT_FALSE(good.empty());
    int decoded = 0;
    for (size_t size = 0; size < good.size(); size += 7) {
        GuardedBytes guarded(good, size);
        JpegImage image;
        if (DecodeJpeg(guarded.data, size, &image)) ++decoded;
    }
    GuardedBytes whole(good, good.size());
    JpegImage image;
    EXPECT_TRUE(DecodeJpeg(whole.data, good.size(), &image));
    EXPECT_EQ(decoded, 0) << "only the whole file decodes";
}
