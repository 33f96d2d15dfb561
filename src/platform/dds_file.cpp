/*
 * Parses a DDS texture held in memory and unpacks DXT levels to 32-bit ARGB. ParseDds checks the
 * header, has PickFormat choose the pixel layout, and cuts the bytes that follow into mip levels
 * sized by DdsLevelSize. The levels point into the caller's buffer, which must outlive the image.
 * DecodeDxtLevel then works on one such level, block by block, with BlockColours giving the
 * palette and Dxt5Alphas the alphas.
 */
#include "platform/dds_file.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace {

// Header fields we read, as offsets from the start of the file.
enum : size_t {
    kMagic = 0,
    kHeaderSize = 4,
    kHeight = 12,
    kWidth = 16,
    kDepth = 24,
    kMipCount = 28,
    kPfSize = 76,
    kPfFlags = 80,
    kPfFourCc = 84,
    kPfBits = 88,
    kPfRMask = 92,
    kPfGMask = 96,
    kPfBMask = 100,
    kPfAMask = 104,
    kCaps2 = 112,
    // The 4 magic bytes plus the 124-byte header.
    kDataStart = 128,
};

enum : uint32_t {
    kFlagMipCount = 0x20000,
    kFlagDepth = 0x800000,
    kPfAlphaPixels = 0x1,
    kPfFourCcFlag = 0x4,
    kPfRgb = 0x40,
    kCaps2Cube = 0x200,
    kCaps2Volume = 0x200000,
};

// Fields of the header, which the parser has already taken whole.
uint32_t HeaderU32(const uint8_t* header, size_t offset)
{
    return LittleU32(header + offset);
}

uint32_t FourCc(const char* s) { return LittleU32(reinterpret_cast<const uint8_t*>(s)); }

// Accepts only the exact layouts listed, since no channels are reordered later; anything else
// returns false and leaves out unset.
bool PickFormat(const uint8_t* h, DdsFormat* out)
{
    uint32_t flags = HeaderU32(h, kPfFlags);
    if (flags & kPfFourCcFlag) {
        uint32_t cc = HeaderU32(h, kPfFourCc);
        if (cc == FourCc("DXT1")) *out = DDS_DXT1;
        else if (cc == FourCc("DXT3")) *out = DDS_DXT3;
        else if (cc == FourCc("DXT5")) *out = DDS_DXT5;
        else return false;
        return true;
    }
    if (!(flags & kPfRgb)) return false;
    uint32_t bits = HeaderU32(h, kPfBits);
    uint32_t r = HeaderU32(h, kPfRMask), g = HeaderU32(h, kPfGMask), b = HeaderU32(h, kPfBMask);
    // The alpha mask counts only when the flag is set; otherwise it reads as 0 and a 32-bit image
    // becomes XRGB.
    uint32_t a = (flags & kPfAlphaPixels) ? HeaderU32(h, kPfAMask) : 0;
    if (bits == 32 && r == 0x00FF0000 && g == 0x0000FF00 && b == 0x000000FF) {
        if (a == 0xFF000000) *out = DDS_ARGB8888;
        else if (a == 0) *out = DDS_XRGB8888;
        else return false;
        return true;
    }
    if (bits == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0) {
        *out = DDS_RGB565;
        return true;
    }
    return false;
}

// A 565 colour widened to 8 bits a channel, as red, green, blue.
void Expand565(uint16_t c, int rgb[3])
{
    const int r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    // Repeating the top bits in the low ones makes the range reach both ends: 31 gives 248 | 7 =
    // 255, and 0 stays 0.
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

uint32_t Argb(int a, const int rgb[3])
{
    return uint32_t(a) << 24 | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
}

// The four colours of a colour block; a DXT1 block whose first colour is not above the
// second has three and transparent black.
void BlockColours(const uint8_t* block, bool dxt1, uint32_t out[4])
{
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    int a[3], b[3], m[3];
    Expand565(c0, a);
    Expand565(c1, b);
    out[0] = Argb(255, a);
    out[1] = Argb(255, b);
    // The order of the two packed colours selects the mode in DXT1 only; DXT3 and DXT5 blocks have
    // four opaque colours in either order.
    if (!dxt1 || c0 > c1) {
        for (int i = 0; i < 3; ++i) m[i] = (2 * a[i] + b[i]) / 3;
        out[2] = Argb(255, m);
        for (int i = 0; i < 3; ++i) m[i] = (a[i] + 2 * b[i]) / 3;
        out[3] = Argb(255, m);
    } else {
        for (int i = 0; i < 3; ++i) m[i] = (a[i] + b[i]) / 2;
        out[2] = Argb(255, m);
        out[3] = 0;
    }
}

// The sixteen alphas of a DXT5 alpha block, in texel order.
void Dxt5Alphas(const uint8_t* block, uint8_t out[16])
{
    const int a0 = block[0], a1 = block[1];
    int table[8] = {a0, a1};
    // A larger first alpha means six steps in between: 70 and 0 give 60, 50, 40, 30, 20 and 10.
    // Otherwise there are four steps, and the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i) table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits, lowest first, and some straddle a byte, so they are
    // gathered in one integer before being cut up.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) out[i] = uint8_t(table[(bits >> (3 * i)) & 7]);
}

}  // namespace

bool DecodeDxtLevel(DdsFormat format, const DdsLevel& level, uint32_t* argbOut)
{
    if (format != DDS_DXT1 && format != DDS_DXT3 && format != DDS_DXT5) return false;
    // The exact size match keeps the block walk below inside the level's data. argbOut must have
    // room for width * height texels.
    if (!level.data || !argbOut || level.width <= 0 || level.height <= 0 ||
        level.size != DdsLevelSize(format, level.width, level.height))
        return false;
    const int blockBytes = format == DDS_DXT1 ? 8 : 16;
    // Rounded up, because a partly used block is stored whole: a width of 5 takes 2 columns.
    const int columns = (level.width + 3) / 4, rows = (level.height + 3) / 4;
    const uint8_t* block = level.data;
    for (int by = 0; by < rows; ++by)
        for (int bx = 0; bx < columns; ++bx, block += blockBytes) {
            // DXT3 and DXT5 blocks put 8 bytes of alpha before the colour half.
            const uint8_t* colour = format == DDS_DXT1 ? block : block + 8;
            uint32_t palette[4];
            BlockColours(colour, format == DDS_DXT1, palette);
            uint8_t alpha[16];
            if (format == DDS_DXT5) Dxt5Alphas(block, alpha);
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + (i & 3), y = by * 4 + (i >> 2);
                // Drops the texels of an edge block that lie outside the image, as in a 2x2 mip
                // level, where 12 of the 16 do.
                if (x >= level.width || y >= level.height) continue;
                // Each row has one byte with 2 bits a texel, leftmost in the low bits: texel 6 is
                // row 1, column 2, so byte 5 shifted by 4.
                uint32_t texel = palette[(colour[4 + (i >> 2)] >> (2 * (i & 3))) & 3];
                if (format == DDS_DXT3) {
                    // Two texels share a byte, the even one in the low half. Multiplying by 17
                    // spreads 0..15 over 0..255.
                    const int a = (block[i >> 1] >> (4 * (i & 1))) & 0xF;
                    texel = (texel & 0x00FFFFFFu) | uint32_t(a * 17) << 24;
                } else if (format == DDS_DXT5) {
                    texel = (texel & 0x00FFFFFFu) | uint32_t(alpha[i]) << 24;
                }
                argbOut[size_t(y) * level.width + x] = texel;
            }
        }
    return true;
}

// Sizes below 1 count as 1. A DXT level takes at least one whole block, so 1x1 needs 8 bytes in
// DXT1 and 16 in DXT3 or DXT5.
size_t DdsLevelSize(DdsFormat format, int width, int height)
{
    size_t w = width > 0 ? (size_t)width : 1, h = height > 0 ? (size_t)height : 1;
    switch (format) {
    case DDS_ARGB8888:
    case DDS_XRGB8888: return w * h * 4;
    case DDS_RGB565: return w * h * 2;
    case DDS_DXT1: return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case DDS_DXT3:
    case DDS_DXT5: return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    }
    return 0;
}

// Halves both sides, each stopping at 1, until both are 1: 8x2 goes 4x1, 2x1, 1x1 and so has 4
// levels.
int DdsFullChainLevels(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

bool ParseDds(const uint8_t* data, size_t size, DdsImage* out)
{
    if (!data) return false;
    ByteReader reader{data, size};
    const uint8_t* header;
    if (!TakeBytes(&reader, kDataStart, &header)) return false;
    if (std::memcmp(header + kMagic, "DDS ", 4) != 0) return false;
    if (HeaderU32(header, kHeaderSize) != 124 || HeaderU32(header, kPfSize) != 32) return false;
    uint32_t flags = HeaderU32(header, 8);
    uint32_t width = HeaderU32(header, kWidth), height = HeaderU32(header, kHeight);
    // Checked while still unsigned, so a huge value is refused before the casts to int could turn
    // it negative.
    if (width == 0 || height == 0 || width > (uint32_t)kDdsMaxDimension ||
        height > (uint32_t)kDdsMaxDimension)
        return false;
    uint32_t caps2 = HeaderU32(header, kCaps2);
    if (caps2 & (kCaps2Cube | kCaps2Volume)) return false;
    if ((flags & kFlagDepth) && HeaderU32(header, kDepth) > 1) return false;

    // Filled locally and copied out at the end, so a refused file leaves out as it was.
    DdsImage img = {};
    img.width = (int)width;
    img.height = (int)height;
    if (!PickFormat(header, &img.format)) return false;
    int fullChain = DdsFullChainLevels(img.width, img.height);
    uint32_t mips = (flags & kFlagMipCount) ? HeaderU32(header, kMipCount) : 1;
    if (mips == 0) mips = 1;  // writers that set the flag with a zero count mean one level
    // No level can follow 1x1, so a 4x4 image may claim at most 3.
    if (mips > (uint32_t)fullChain) return false;
    img.levels = (int)mips;

    int w = img.width, h = img.height;
    // Levels lie largest first with no gaps, so each take starts where the last ended; a file cut
    // short fails here.
    for (int i = 0; i < img.levels; ++i) {
        size_t bytes = DdsLevelSize(img.format, w, h);
        img.level[i] = {nullptr, bytes, w, h};
        if (!TakeBytes(&reader, bytes, &img.level[i].data)) return false;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    *out = img;
    return true;
}
