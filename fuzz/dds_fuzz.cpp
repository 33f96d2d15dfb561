// DDS images: the parse, then a read of the last byte of every level it reports.
#include <cstddef>
#include <cstdint>

#include "platform/dds_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DdsImage image;
    if (!ParseDds(data, size, &image)) return 0;
    volatile uint8_t sink = 0;
    for (int i = 0; i < image.levels; ++i)
        if (image.level[i].size) sink = sink + image.level[i].data[image.level[i].size - 1];
    return 0;
}
