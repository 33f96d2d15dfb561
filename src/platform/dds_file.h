// DDS images held in memory: the header is checked against what the buffer really
// holds, and the result points into that buffer (nothing is copied or allocated), so
// a fuzzer can call ParseDds on any bytes.
//
// Layout: "DDS ", a 124-byte header, then every mip level in turn, largest first, rows
// top first and tightly packed. 32-bit pixels are stored B, G, R, A (one ARGB word
// each); 16-bit pixels are RGB565 words; DXT data is 4 x 4 blocks of 8 (DXT1) or 16
// (DXT3, DXT5) bytes.
#pragma once

#include <cstddef>
#include <cstdint>

enum DdsFormat : uint32_t {
    DDS_ARGB8888,
    DDS_XRGB8888,  // alpha bits present but meaningless
    DDS_RGB565,
    DDS_DXT1,
    DDS_DXT3,
    DDS_DXT5,
};

// Larger images are refused as corrupt; the game's largest texture is 1024 wide.
constexpr int kDdsMaxDimension = 8192;
// Enough levels for kDdsMaxDimension down to 1 x 1.
constexpr int kDdsMaxLevels = 14;

struct DdsLevel {
    const uint8_t* data;  // inside the parsed buffer
    size_t size;          // bytes
    int width, height;
};

struct DdsImage {
    int width, height;
    int levels;  // 1 when the file has no mip chain
    DdsFormat format;
    DdsLevel level[kDdsMaxLevels];
};

// False for anything short, corrupt, lying about its sizes, or of a kind we do not
// read (cube maps, volumes, other pixel formats). Never reads past data + size.
bool ParseDds(const uint8_t* data, size_t size, DdsImage* out);

// Bytes of one level of the given size in the given format.
size_t DdsLevelSize(DdsFormat format, int width, int height);
// Levels of a full chain for an image of this size (down to 1 x 1).
int DdsFullChainLevels(int width, int height);

// Decodes one DXT1, DXT3 or DXT5 level into width x height ARGB words, rows top first,
// as a texture unit samples them (DXT1's fourth colour of a three-colour block is
// transparent black). False, with nothing written, for other formats or a level whose
// size does not match its dimensions.
bool DecodeDxtLevel(DdsFormat format, const DdsLevel& level, uint32_t* argbOut);
