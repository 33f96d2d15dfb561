/*
 * Packs 32-bit ARGB pixels into a DDS file in memory: a 128-byte header, then the mip levels from
 * largest to smallest with nothing between them. EncodeDds fills the header by byte offset, then
 * alternates EncodeLevel and HalveImage, so each smaller level is averaged from uncompressed
 * pixels and block compression losses do not build up. An empty result means the input was
 * refused, which WriteDdsFile turns into false before it writes anything.
 */
#include "dds_writer.h"

#include <cstring>

#include <stb/stb_dxt.h>

#include "lib/file_bytes.h"

namespace {

// Overwrites four bytes in place, low byte first. It never grows the buffer, so at + 4 must lie
// within it.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = (uint8_t)v;
    out[at + 1] = (uint8_t)(v >> 8);
    out[at + 2] = (uint8_t)(v >> 16);
    out[at + 3] = (uint8_t)(v >> 24);
}

void Append(std::vector<uint8_t>& out, const void* p, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}

// Counts the levels down to 1 x 1, so 64 x 16 gives 7. The halving here must match HalveImage and
// the loop in EncodeDds, or the header would promise a different number of levels than follows.
int ChainLength(int w, int h)
{
    int n = 1;
    while (w > 1 || h > 1) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        ++n;
    }
    return n;
}

bool IsDxt(DdsWriteFormat f)
{
    return f == DDS_WRITE_DXT1 || f == DDS_WRITE_DXT3 || f == DDS_WRITE_DXT5;
}

// One 4 x 4 block as RGBA bytes for stb_dxt; blocks over the edge repeat the last
// row and column.
void GatherBlock(const std::vector<uint32_t>& argb, int w, int h, int bx, int by,
                 uint8_t rgba[64])
{
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int sx = bx + x < w ? bx + x : w - 1;
            int sy = by + y < h ? by + y : h - 1;
            uint32_t p = argb[(size_t)sy * w + sx];
            uint8_t* d = rgba + (y * 4 + x) * 4;
            // stb_dxt takes red first, while the packed pixel holds alpha in its top byte and blue
            // in its lowest.
            d[0] = (uint8_t)(p >> 16);
            d[1] = (uint8_t)(p >> 8);
            d[2] = (uint8_t)p;
            d[3] = (uint8_t)(p >> 24);
        }
}

void EncodeLevel(std::vector<uint8_t>& out, const std::vector<uint32_t>& argb, int w, int h,
                 DdsWriteFormat format)
{
    // The uncompressed formats return from inside the switch; only the DXT formats go on to the
    // block loop below.
    switch (format) {
    case DDS_WRITE_ARGB8888:
    case DDS_WRITE_XRGB8888:
        for (uint32_t p : argb) {
            uint8_t b[4] = {(uint8_t)p, (uint8_t)(p >> 8), (uint8_t)(p >> 16),
                            (uint8_t)(p >> 24)};
            if (format == DDS_WRITE_XRGB8888) b[3] = 0xFF;
            Append(out, b, 4);
        }
        return;
    case DDS_WRITE_RGB565:
        for (uint32_t p : argb) {
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Rounded to the nearest of the 32 or 64 steps.
            uint16_t v = (uint16_t)(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                                    ((b * 31 + 127) / 255));
            // Red takes the top five bits, as in the header's masks: a red of 128 becomes (3968 +
            // 127) / 255 = 16, and pure red packs to 0xF800.
            uint8_t bytes[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
            Append(out, bytes, 2);
        }
        return;
    default: break;
    }
    for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4) {
            uint8_t rgba[64];
            GatherBlock(argb, w, h, bx, by, rgba);
            uint8_t block[16];
            if (format == DDS_WRITE_DXT1) {
                // Without the alpha flag stb_dxt fills 8 bytes of the block, with it 16, so the
                // number appended must follow the flag.
                stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
                Append(out, block, 8);
            } else if (format == DDS_WRITE_DXT5) {
                stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
                Append(out, block, 16);
            } else {
                // DXT3: explicit 4-bit alpha, two pixels per byte, low nibble first.
                uint8_t alpha[8];
                for (int i = 0; i < 8; ++i) {
                    uint8_t a0 = rgba[(2 * i) * 4 + 3], a1 = rgba[(2 * i + 1) * 4 + 3];
                    // Alphas of 255 and 128 become 15 and 8 and are stored as 0x8F.
                    alpha[i] = (uint8_t)(((a0 * 15 + 127) / 255) | ((a1 * 15 + 127) / 255) << 4);
                }
                Append(out, alpha, 8);
                stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
                Append(out, block, 8);
            }
        }
}

}  // namespace

std::vector<uint32_t> HalveImage(const std::vector<uint32_t>& argb, int width, int height)
{
    // An odd size rounds down, so a width of 5 gives 2 and the last column is not sampled.
    int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    std::vector<uint32_t> out((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A side of length 1 reads the same pixel twice, which keeps the divisor at four for
            // thin levels such as 4 x 1.
            int x0 = width > 1 ? 2 * x : 0, x1 = width > 1 ? 2 * x + 1 : 0;
            int y0 = height > 1 ? 2 * y : 0, y1 = height > 1 ? 2 * y + 1 : 0;
            uint32_t q[4] = {argb[(size_t)y0 * width + x0], argb[(size_t)y0 * width + x1],
                             argb[(size_t)y1 * width + x0], argb[(size_t)y1 * width + x1]};
            uint32_t r = 0;
            for (int s = 0; s < 32; s += 8) {
                // Channels are summed apart, and the largest sum, 4 * 255 + 2, still divides to
                // 255, so none carries into its neighbour.
                uint32_t sum = 2;  // rounds to nearest
                for (uint32_t p : q) sum += (p >> s) & 0xFF;
                r |= (sum / 4) << s;
            }
            out[(size_t)y * w + x] = r;
        }
    return out;
}

std::vector<uint8_t> EncodeDds(const std::vector<uint32_t>& argb, int width, int height,
                               DdsWriteFormat format, bool mipChain)
{
    // Success always yields at least the 128 header bytes, so an empty vector can only mean
    // refusal. The size check also keeps the pixel reads below in bounds.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return {};
    if (argb.size() != (size_t)width * height) return {};
    int levels = mipChain ? ChainLength(width, height) : 1;

    // The header starts zeroed, so fields that are not set below, such as depth and the reserved
    // words, stay 0.
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    PutU32(out, 4, 124);
    // Caps, height, width, pixel format, plus the pitch or linear size.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;
    flags |= IsDxt(format) ? 0x80000 : 0x8;
    if (mipChain) flags |= 0x20000;
    PutU32(out, 8, flags);
    PutU32(out, 12, (uint32_t)height);
    PutU32(out, 16, (uint32_t)width);
    // Block formats store the byte size of the whole top level, with partial blocks rounded up: 6
    // x 6 in DXT1 is 2 * 2 * 8 = 32. The others store the bytes in one row.
    uint32_t pitch;
    if (IsDxt(format))
        pitch = (uint32_t)(((width + 3) / 4) * ((height + 3) / 4) *
                           (format == DDS_WRITE_DXT1 ? 8 : 16));
    else
        pitch = (uint32_t)width * (format == DDS_WRITE_RGB565 ? 2 : 4);
    PutU32(out, 20, pitch);
    PutU32(out, 28, mipChain ? (uint32_t)levels : 0);
    // The pixel format structure starts here and gives its own size first.
    PutU32(out, 76, 32);
    switch (format) {
    case DDS_WRITE_ARGB8888:
        // RGB with alpha. The masks describe a little-endian word, which matches the blue, green,
        // red, alpha byte order that EncodeLevel writes.
        PutU32(out, 80, 0x41);
        PutU32(out, 88, 32);
        PutU32(out, 92, 0x00FF0000);
        PutU32(out, 96, 0x0000FF00);
        PutU32(out, 100, 0x000000FF);
        PutU32(out, 104, 0xFF000000);
        break;
    case DDS_WRITE_XRGB8888:
        PutU32(out, 80, 0x40);
        PutU32(out, 88, 32);
        PutU32(out, 92, 0x00FF0000);
        PutU32(out, 96, 0x0000FF00);
        PutU32(out, 100, 0x000000FF);
        break;
    case DDS_WRITE_RGB565:
        PutU32(out, 80, 0x40);
        PutU32(out, 88, 16);
        PutU32(out, 92, 0xF800);
        PutU32(out, 96, 0x07E0);
        PutU32(out, 100, 0x001F);
        break;
    default:
        PutU32(out, 80, 0x4);
        std::memcpy(out.data() + 84,
                    format == DDS_WRITE_DXT1 ? "DXT1" : format == DDS_WRITE_DXT3 ? "DXT3" : "DXT5",
                    4);
        break;
    }
    uint32_t caps = 0x1000;  // texture
    if (mipChain) caps |= 0x400000 | 0x8;
    PutU32(out, 108, caps);

    std::vector<uint32_t> level = argb;
    int w = width, h = height;
    for (int i = 0; i < levels; ++i) {
        EncodeLevel(out, level, w, h, format);
        if (i + 1 < levels) {
            // HalveImage needs the size of the level it reads, so w and h are halved only after
            // it.
            level = HalveImage(level, w, h);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return out;
}

bool WriteDdsFile(const std::string& path, const std::vector<uint32_t>& argb, int width,
                  int height, DdsWriteFormat format, bool mipChain)
{
    std::vector<uint8_t> bytes = EncodeDds(argb, width, height, format, mipChain);
    if (bytes.empty()) return false;
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
