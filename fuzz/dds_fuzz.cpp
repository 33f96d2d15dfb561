// DDS images: the parse, then a read of the last byte of every level it reports, and
// every compressed level decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dds_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DdsImage image;
    if (!ParseDds(data, size, &image)) return 0;
    volatile uint8_t sink = 0;
    for (int i = 0; i < image.levels; ++i)
        if (image.level[i].size) sink = sink + image.level[i].data[image.level[i].size - 1];
    if (image.format == DDS_DXT1 || image.format == DDS_DXT3 || image.format == DDS_DXT5) {
        // Exactly the texels of each level, so that a write past them is caught.
        for (int i = 0; i < image.levels; ++i) {
            std::vector<uint32_t> texels((size_t)image.level[i].width * image.level[i].height);
            if (DecodeDxtLevel(image.format, image.level[i], texels.data())) sink = sink + uint8_t(texels[0]);
        }
    }
    return 0;
}
