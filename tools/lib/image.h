// Pictures in memory for the content tools: 32-bit ARGB words, top row first, the same
// layout the drawing device uploads. Builders paint into them with floating-point
// colours; writers (DDS, JPEG, PNG) take them as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // width * height words, row by row from the top
};

struct Rgba {
    float r, g, b, a;  // 0..1
};

Image MakeImage(int width, int height, uint32_t fill = 0);
uint32_t PackArgb(const Rgba& c);  // clamps each channel to 0..1 and rounds
Rgba UnpackArgb(uint32_t argb);
Rgba MixRgba(const Rgba& a, const Rgba& b, float t);
Rgba RgbaFromHex(uint32_t rgb, float alpha = 1);

inline uint32_t& PixelAt(Image& image, int x, int y) { return image.argb[size_t(y) * image.width + x]; }
inline uint32_t PixelAt(const Image& image, int x, int y)
{
    return image.argb[size_t(y) * image.width + x];
}

// Paints `c` over the pixel with `coverage` (0..1) as its weight, "over" compositing.
void BlendPixel(Image& image, int x, int y, const Rgba& c, float coverage);
// A separable box blur repeated `passes` times on one 0..1 channel, edges clamped or
// wrapped (for tileable pictures).
void BlurChannel(std::vector<float>& values, int width, int height, int radius, int passes,
                 bool wrap);
// Bilinear sample of a 0..1 channel with wrapping coordinates in pixels.
float SampleWrapped(const std::vector<float>& values, int width, int height, float x, float y);
// Scales a picture to a new size with a box filter (down) or bilinear (up); used to
// supersample drawings and to make preview pictures.
Image ResizeImage(const Image& image, int width, int height);

// Writes a PNG to a real path for a person to look at; false on failure.
bool WritePngFile(const std::string& path, const Image& image);
