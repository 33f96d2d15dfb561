// Writes pictures as baseline JPEG files (the splash images), through stb_image_write.
// Alpha is dropped. Deterministic: the same picture and quality give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/image.h"

// Empty result for an empty picture or a quality outside 1..100.
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);
bool WriteJpegFile(const std::string& path, const Image& image, int quality);
