// JPEG pictures (the splash images) decoded through libjpeg-turbo. The decoder reads only
// the size bytes it is given, refuses a picture larger than kJpegMaxDimension on either
// side before decoding a pixel, and reports a damaged file as a failure: nothing in it
// ends the program, so a fuzzer can call DecodeJpeg on any bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Larger pictures are refused as corrupt; the game's splash images are 1024 wide.
constexpr int kJpegMaxDimension = 8192;

struct JpegImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height pixels of R, G, B, 255; top row first
};

// Decodes a whole baseline or progressive JPEG (colour or grey) into out. False, with out
// empty, when the data are not such a file, are damaged anywhere (libjpeg's warnings
// about corrupt data included) or the picture is too large.
bool DecodeJpeg(const uint8_t* data, size_t size, JpegImage* out);
