// The map's textures: the chart and backdrop, the chapter captions, the glowing trail
// "Tracer.dds", the selection ripple "RippleM.dds", the landmarks' colour swatches and
// "gui_1024.dds", which holds the map window, its buttons and the tutorial's frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/map_content.h"
#include "lib/content_output.h"
#include "lib/font_raster.h"
#include "lib/noise.h"
#include "lib/painter.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

Rgba Hex(uint32_t rgb, float alpha = 1) { return RgbaFromHex(rgb, alpha); }

float Smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A chapter's caption: its number in a gold roundel and its name, on a translucent
// banner; everything else is clear.
Image MakeCaption(const FontFace& bold, int chapter, const char* name)
{
    const int w = 512, h = 128;
    Image image = MakeImage(w, h, PackArgb({0.03f, 0.2f, 0.29f, 0}));
    float textSize = 60;
    float textWidth = MeasureTextLine(bold, name, textSize);
    const float roundel = 78, gap = 16, margin = 30;
    while (roundel + gap + textWidth > w - 2 * margin - 24 && textSize > 30) {
        textSize -= 2;
        textWidth = MeasureTextLine(bold, name, textSize);
    }
    const float total = roundel + gap + textWidth;
    const float left = (w - total) / 2, cy = h / 2.0f;
    // The banner, with a soft shadow under it.
    FillRoundedBox(image, left - 26, cy - 44 + 5, left + total + 26, cy + 44 + 5, 44, Hex(0x021620, 0.45f), 9);
    PaintShape(image, left - 24, cy - 42, left + total + 24, cy + 42,
               [&](float x, float y) { return DistanceToRoundedBox(x, y, left + total / 2, cy, total / 2 + 24, 42, 42); },
               [&](float, float y) { return MixRgba(Hex(0x0E5573, 0.78f), Hex(0x06324A, 0.82f), (y - (cy - 42)) / 84); });
    StrokeRoundedBox(image, left - 21, cy - 39, left + total + 21, cy + 39, 39, 2.5f, Hex(0xE9C77A, 0.9f));
    // The roundel with the chapter's number.
    const float rx = left + roundel / 2;
    FillCircle(image, rx, cy, roundel / 2, Hex(0xE2B75A));
    FillCircle(image, rx - 3, cy - 3, roundel / 2 - 7, Hex(0xF4D58C));
    StrokeCircle(image, rx, cy, roundel / 2 - 4, 2.0f, Hex(0xA67A2C, 0.9f));
    char number[4];
    std::snprintf(number, sizeof number, "%d", chapter + 1);
    DrawOutlinedTextCentred(image, bold, number, 54, rx, cy + 19, Hex(0x5A3A10), Hex(0xFFF2C8, 0.6f), 2);
    DrawOutlinedText(image, bold, name, textSize, left + roundel + gap, cy + textSize * 0.36f, Hex(0xFFF4DC),
                     Hex(0x021A26, 0.9f), 5);
    return image;
}

// The trail: u runs along the route (one repeat per 10 scene units), v across. A soft
// golden band with bright pulses that travel forward as u scrolls.
Image MakeTracer()
{
    const int w = 64, h = 16;
    Image image = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (float(x) + 0.5f) / w, across = ((float(y) + 0.5f) / h - 0.5f) * 2;
            float glow = std::exp(-across * across / 0.30f);
            float core = std::exp(-across * across / 0.05f);
            // The pulse: a bright head with a tail behind it (lower u).
            float ahead = u - 0.72f;
            float pulse = ahead > 0 ? std::exp(-ahead * ahead / 0.002f) : std::exp(-ahead * ahead / 0.045f);
            float a = std::clamp(0.55f * glow + 0.45f * core + 0.5f * pulse * (0.4f + 0.6f * core), 0.0f, 1.0f);
            Rgba c = MixRgba(Hex(0xFFB640), Hex(0xFFF6D8), std::clamp(core * 0.6f + pulse * core, 0.0f, 1.0f));
            c.a = a;
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

// The selection ripple, added onto the chart: three arcs, a ring of beads and a soft
// glow, warm like the selected marker. Black adds nothing.
Image MakeRipple()
{
    const int size = 128;
    Image image = MakeImage(size, size, 0xFF000000);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (float(x) + 0.5f) / size * 2 - 1, dy = (float(y) + 0.5f) / size * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            float arcs = std::exp(-(r - 0.84f) * (r - 0.84f) / 0.0016f) * Smoothstep(-0.6f, 0.2f, std::cos(3 * a));
            float beadAngle = std::fmod(a + 2 * kPi, 2 * kPi / 12) - kPi / 12;
            float bead = std::exp(-((r - 0.62f) * (r - 0.62f) + beadAngle * beadAngle * 0.36f) / 0.0015f);
            float glow = std::exp(-(r - 0.72f) * (r - 0.72f) / 0.03f) * 0.35f;
            float fade = 1 - Smoothstep(0.92f, 1.0f, r);
            float k = std::clamp((arcs + bead * 0.8f + glow) * fade, 0.0f, 1.0f);
            PixelAt(image, x, y) = PackArgb({k * 1.0f, k * 0.72f, k * 0.32f, 1});
        }
    return image;
}

// Colour swatches for the landmarks, 4 x 4, in the order of their models' swatches.
Image MakePropSwatches()
{
    const uint32_t colours[16] = {0xEFE6D2, 0xC8463C, 0x5B3D2A, 0x9C7650, 0xEE7A8C, 0xF39A4C, 0xE6E0D2, 0xA89C88,
                                  0x7E8F66, 0xE0B040, 0x3E3A40, 0x6A6070, 0xFF9A3A, 0xF2FAFF, 0xA8D8EE, 0x8A96A0};
    Image image = MakeImage(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) PixelAt(image, x, y) = 0xFF000000u | colours[(y / 64) * 4 + x / 64];
    return image;
}

// A glass panel: deep teal, lighter at the top, with a pale rim and a faint inner line.
void PaintGlassPanel(Image& image, float x0, float y0, float x1, float y1, float radius)
{
    FillRoundedBox(image, x0 + 4, y0 + 8, x1 + 4, y1 + 8, radius, Hex(0x010E16, 0.45f), 14);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    PaintShape(image, x0, y0, x1, y1, [&](float x, float y) { return DistanceToRoundedBox(x, y, cx, cy, hw, hh, radius); },
               [&](float x, float y) {
                   float t = (y - y0) / (y1 - y0);
                   Rgba c = MixRgba(Hex(0x145E7C, 0.94f), Hex(0x062E44, 0.96f), t);
                   // A faint sheen across the upper part.
                   float sheen = std::exp(-std::pow((y - y0 - (x - x0) * 0.25f - 0.18f * (y1 - y0)) / (0.12f * (y1 - y0)), 2.0f));
                   return MixRgba(c, Hex(0x5FB6CC, 0.92f), sheen * 0.18f);
               });
    StrokeRoundedBox(image, x0 + 4, y0 + 4, x1 - 4, y1 - 4, radius - 4, 5, Hex(0x9ADCE6, 0.95f));
    StrokeRoundedBox(image, x0 + 13, y0 + 13, x1 - 13, y1 - 13, radius - 13, 1.6f, Hex(0x9ADCE6, 0.35f));
}

// A recessed slot for a button to sit in.
void PaintSlot(Image& image, float x0, float y0, float x1, float y1)
{
    const float r = (y1 - y0) / 2;
    FillRoundedBox(image, x0, y0, x1, y1, r, Hex(0x021C2A, 0.55f), 3);
    StrokeRoundedBox(image, x0, y0 + 1.5f, x1, y1 + 1.5f, r, 1.5f, Hex(0x8ED2DE, 0.35f));
}

void AddPanelBubbles(Image& image, float x, float y, float scale)
{
    const float spots[][3] = {{0, 0, 7}, {14, -12, 4.5f}, {24, 4, 3}, {9, -26, 2.5f}};
    for (const auto& s : spots) {
        StrokeCircle(image, x + s[0] * scale, y + s[1] * scale, s[2] * scale, 1.4f, Hex(0xBFEFF6, 0.55f));
        FillCircle(image, x + (s[0] - s[2] * 0.35f) * scale, y + (s[1] - s[2] * 0.35f) * scale, s[2] * 0.25f * scale,
                   Hex(0xFFFFFF, 0.6f));
    }
}

Image MakeGuiAtlas()
{
    Image image = MakeImage(1024, 1024, PackArgb(Hex(0x062E44, 0)));
    // The map window: 66 x 60 of its units over 512 x 465 pixels.
    auto winX = [](float x) { return kWindowArt.x0 + (x - kWindowX0) / (kWindowX1 - kWindowX0) * (kWindowArt.x1 - kWindowArt.x0); };
    auto winY = [](float y) { return kWindowArt.y0 + (kWindowY1 - y) / (kWindowY1 - kWindowY0) * (kWindowArt.y1 - kWindowArt.y0); };
    PaintGlassPanel(image, 2, 2, 510, 463, 46);
    // The title's tab, behind the "[Map]" caption.
    FillRoundedBox(image, winX(-33), winY(20), winX(7), winY(6.5f), 30, Hex(0x0A3B55, 0.95f));
    StrokeRoundedBox(image, winX(-33), winY(20), winX(7), winY(6.5f), 30, 2.5f, Hex(0xE9C77A, 0.85f));
    // Slots under the Start and Menu buttons (the buttons' shapes, a little larger).
    PaintSlot(image, winX(-28.5f), winY(4.2f), winX(22), winY(-14.8f));
    PaintSlot(image, winX(-28.5f), winY(-15.8f), winX(22), winY(-34.8f));
    AddPanelBubbles(image, winX(20), winY(15), 1.0f);

    // The tutorial's frame: 244 x 160 of its units over 512 x 336 pixels.
    auto frameX = [](float x) { return kTutorFrameArt.x0 + (x - kFrameX0) / (kFrameX1 - kFrameX0) * (kTutorFrameArt.x1 - kTutorFrameArt.x0); };
    auto frameY = [](float y) { return kTutorFrameArt.y0 + (kFrameY1 - y) / (kFrameY1 - kFrameY0) * (kTutorFrameArt.y1 - kTutorFrameArt.y0); };
    PaintGlassPanel(image, 514, 2, 1022, 334, 36);
    // The picture's bed with a gold bevel; the picture covers its middle.
    FillRoundedBox(image, frameX(-113), frameY(85), frameX(113), frameY(-31), 10, Hex(0x021620, 0.9f));
    StrokeRoundedBox(image, frameX(-112), frameY(84), frameX(112), frameY(-30), 9, 2.5f, Hex(0xE9C77A, 0.9f));
    PaintSlot(image, frameX(-43), frameY(-40.5f), frameX(15), frameY(-62.5f));
    AddPanelBubbles(image, frameX(100), frameY(-48), 0.9f);
    AddPanelBubbles(image, frameX(-100), frameY(-52), 0.7f);

    // The button: a pale pearly pill with a darker edge and a glossy upper half, filling
    // its whole region (the model's outline cuts it).
    const MapAtlasBox& button = kButtonArt;
    FillRoundedBox(image, button.x0, button.y0, button.x1, button.y1, 0, Hex(0x5FA9B8));
    const float bh = button.y1 - button.y0;
    PaintShape(image, button.x0, button.y0, button.x1, button.y1,
               [&](float x, float y) {
                   return DistanceToRoundedBox(x, y, (button.x0 + button.x1) / 2, (button.y0 + button.y1) / 2, (button.x1 - button.x0) / 2 - 7,
                                               bh / 2 - 7, bh / 2 - 7);
               },
               [&](float, float y) {
                   float t = (y - button.y0) / bh;
                   Rgba c = MixRgba(Hex(0xF6FCF8), Hex(0xB4DEE3), Smoothstep(0.1f, 1.0f, t));
                   return MixRgba(c, Hex(0xFFFFFF), 0.45f * (1 - Smoothstep(0.18f, 0.48f, t)) * Smoothstep(0.0f, 0.12f, t));
               });
    return image;
}

}  // namespace

bool WriteMapTextures(const std::string& folder)
{
    const MapLayout& layout = GetMapLayout();
    bool ok = WriteTexture(folder, "MiniMap.dds", MakeChartTexture(layout, 1024));
    ok = ok && WriteTexture(folder, "MiniBack.dds", MakeBackdropTexture());
    FontFacePtr bold = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    if (!bold) {
        std::fprintf(stderr, "map: cannot read DejaVuSans-Bold.ttf\n");
        return false;
    }
    for (int c = 0; c < kMapChapters && ok; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "MapCaption%d.dds", c + 1);
        ok = WriteTexture(folder, name, MakeCaption(*bold, c, kChapterNames[c]));
    }
    ok = ok && WriteTexture(folder, "Tracer.dds", MakeTracer());
    ok = ok && WriteTexture(folder, "RippleM.dds", MakeRipple());
    ok = ok && WriteTexture(folder, "MiniProps.dds", MakePropSwatches());
    ok = ok && WriteTexture(folder, "gui_1024.dds", MakeGuiAtlas());
    return ok;
}
