/*
 * Converts between packed ARGB words and floating-point colours, and builds blending, blurring,
 * sampling, resizing and PNG output on that. Colours are kept with straight (unmultiplied) alpha;
 * the steps that average or composite weight by alpha first and divide it out again. Blurring and
 * sampling work on a separate float channel, not on the picture itself.
 */
#include "lib/image.h"

#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

Image MakeImage(int width, int height, uint32_t fill)
{
    Image image;
    image.width = width;
    image.height = height;
    image.argb.assign(size_t(width) * height, fill);
    return image;
}

static uint32_t ToByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    // Rounds to the nearest step, so 0.5 becomes 127.5 and then 128, and a byte that went through
    // UnpackArgb comes back unchanged.
    return uint32_t(std::lround(v * 255.0f));
}

uint32_t PackArgb(const Rgba& c)
{
    return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
}

Rgba UnpackArgb(uint32_t argb)
{
    return {float((argb >> 16) & 255) / 255.0f, float((argb >> 8) & 255) / 255.0f,
            float(argb & 255) / 255.0f, float(argb >> 24) / 255.0f};
}

Rgba MixRgba(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Rgba RgbaFromHex(uint32_t rgb, float alpha)
{
    Rgba c = UnpackArgb(rgb | 0xFF000000u);
    // The alpha argument replaces whatever the top byte of the word held.
    c.a = alpha;
    return c;
}

void BlendPixel(Image& image, int x, int y, const Rgba& c, float coverage)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    float k = std::clamp(coverage, 0.0f, 1.0f) * c.a;
    if (k <= 0) return;
    uint32_t& p = PixelAt(image, x, y);
    Rgba d = UnpackArgb(p);
    float outA = k + d.a * (1 - k);
    Rgba o{0, 0, 0, outA};
    // Dividing by the resulting alpha restores straight colour: half coverage of opaque red on a
    // fully transparent pixel gives alpha 0.5 with red still at 1, not a darkened 0.5.
    if (outA > 0) {
        o.r = (c.r * k + d.r * d.a * (1 - k)) / outA;
        o.g = (c.g * k + d.g * d.a * (1 - k)) / outA;
        o.b = (c.b * k + d.b * d.a * (1 - k)) / outA;
    }
    p = PackArgb(o);
}

// One box pass along rows (step 1) or columns (step width) with a running sum.
static void BoxPass(std::vector<float>& v, std::vector<float>& tmp, int count, int lines,
                    int step, int lineStep, int radius, bool wrap)
{
    const float scale = 1.0f / float(2 * radius + 1);
    for (int line = 0; line < lines; ++line) {
        float* base = v.data() + size_t(line) * lineStep;
        auto at = [&](int i) {
            // The remainder of a negative index is negative in C++, hence the added count: -1 in a
            // row of 4 becomes 3.
            if (wrap) i = ((i % count) + count) % count;
            else i = std::clamp(i, 0, count - 1);
            return base[size_t(i) * step];
        };
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += at(i);
        for (int i = 0; i < count; ++i) {
            // The window slides by one: add the sample entering on the right, drop the one leaving
            // on the left. With radius 1 the step from i = 2 to 3 adds sample 4 and drops sample
            // 1. Results wait in tmp because the sum still reads the original values.
            tmp[i] = sum * scale;
            sum += at(i + radius + 1) - at(i - radius);
        }
        for (int i = 0; i < count; ++i) base[size_t(i) * step] = tmp[i];
    }
}

void BlurChannel(std::vector<float>& values, int width, int height, int radius, int passes,
                 bool wrap)
{
    if (radius <= 0) return;
    // Rows and columns share this line buffer, so it takes the longer side.
    std::vector<float> tmp(std::max(width, height));
    for (int p = 0; p < passes; ++p) {
        BoxPass(values, tmp, width, height, 1, width, radius, wrap);
        BoxPass(values, tmp, height, width, width, 1, radius, wrap);
    }
}

float SampleWrapped(const std::vector<float>& values, int width, int height, float x, float y)
{
    // Floor keeps the fraction positive left of zero: x = -0.25 at width 4 gives column 3 and tx =
    // 0.75, blending mostly into column 0.
    float fx = std::floor(x), fy = std::floor(y);
    float tx = x - fx, ty = y - fy;
    int x0 = ((int(fx) % width) + width) % width, y0 = ((int(fy) % height) + height) % height;
    int x1 = (x0 + 1) % width, y1 = (y0 + 1) % height;
    auto v = [&](int xx, int yy) { return values[size_t(yy) * width + xx]; };
    float top = v(x0, y0) + (v(x1, y0) - v(x0, y0)) * tx;
    float bottom = v(x0, y1) + (v(x1, y1) - v(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

Image ResizeImage(const Image& image, int width, int height)
{
    // Resize in premultiplied space so that transparent pixels do not darken edges.
    std::vector<float> in(size_t(image.width) * image.height * 4);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        Rgba c = UnpackArgb(image.argb[i]);
        in[i * 4 + 0] = c.r * c.a;
        in[i * 4 + 1] = c.g * c.a;
        in[i * 4 + 2] = c.b * c.a;
        in[i * 4 + 3] = c.a;
    }
    std::vector<float> out(size_t(width) * height * 4);
    // A stride of 0 tells stb that rows are tightly packed.
    stbir_resize_float(in.data(), image.width, image.height, 0, out.data(), width, height, 0, 4);
    Image result = MakeImage(width, height);
    for (size_t i = 0; i < result.argb.size(); ++i) {
        float a = out[i * 4 + 3];
        // Almost transparent results become black instead of being divided by nearly nothing;
        // PackArgb clamps any overshoot of the filter.
        float inv = a > 1e-6f ? 1.0f / a : 0.0f;
        result.argb[i] = PackArgb({out[i * 4] * inv, out[i * 4 + 1] * inv, out[i * 4 + 2] * inv, a});
    }
    return result;
}

bool WritePngFile(const std::string& path, const Image& image)
{
    std::vector<uint8_t> rgba(image.argb.size() * 4);
    for (size_t i = 0; i < image.argb.size(); ++i) {
        uint32_t p = image.argb[i];
        // Shifts write the R, G, B, A byte order PNG wants whatever the machine's endianness.
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 4, rgba.data(),
                          image.width * 4) != 0;
}
