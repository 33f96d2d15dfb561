// JPEG textures: the decode, then a read of the last pixel it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/jpeg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegImage image;
    if (!DecodeJpeg(data, size, &image)) {
        if (!image.rgba.empty() || image.width || image.height) std::abort();
        return 0;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > kJpegMaxDimension ||
        image.height > kJpegMaxDimension ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
        std::abort();
    volatile uint8_t sink = image.rgba.back();
    (void)sink;
    return 0;
}
