// Writes DDS textures in the forms the game's loader reads: 32-bit ARGB or XRGB,
// 16-bit RGB565, or DXT1/DXT3/DXT5, with one level or a full mip chain down to 1 x 1.
// Pixels come in as ARGB words, top row first; each smaller level is the 2 x 2 box
// average of the one above it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DdsWriteFormat {
    DDS_WRITE_ARGB8888,
    DDS_WRITE_XRGB8888,
    DDS_WRITE_RGB565,
    DDS_WRITE_DXT1,
    DDS_WRITE_DXT3,
    DDS_WRITE_DXT5,
};

// Empty result for a size of zero or above 8192, or a pixel count that does not match.
std::vector<uint8_t> EncodeDds(const std::vector<uint32_t>& argb, int width, int height,
                               DdsWriteFormat format, bool mipChain);
// Encodes and writes to a real file path; false on any failure.
bool WriteDdsFile(const std::string& path, const std::vector<uint32_t>& argb, int width,
                  int height, DdsWriteFormat format, bool mipChain);

// The next smaller mip level of an image (each side halved, not below 1).
std::vector<uint32_t> HalveImage(const std::vector<uint32_t>& argb, int width, int height);
