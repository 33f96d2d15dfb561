/*
 * Strips pictures to RGB bytes, has stb compress them into a growing byte vector, and writes that
 * to disk; an empty vector means failure throughout.
 */
#include "lib/jpeg_writer.h"

#include <stb/stb_image_write.h>

#include "lib/file_bytes.h"

static void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The encoder calls this repeatedly with small chunks, so each must be appended in the order
    // it comes.
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality)
{
    std::vector<uint8_t> out;
    if (image.width <= 0 || image.height <= 0 || quality < 1 || quality > 100) return out;
    std::vector<uint8_t> rgb(image.argb.size() * 3);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        uint32_t p = image.argb[i];
        rgb[i * 3 + 0] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    if (!stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, 3, rgb.data(),
                                quality))
        out.clear();
    return out;
}

bool WriteJpegFile(const std::string& path, const Image& image, int quality)
{
    std::vector<uint8_t> bytes = EncodeJpeg(image, quality);
    if (bytes.empty()) return false;
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
