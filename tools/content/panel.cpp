// The in-game panel of "Models\Common\": the board fixed to the top of the picture, the
// fills of its two bars and its four buttons, all on one texture, "UIPanel.dds".
//
// The game hangs the board 85.5 units above and 220 units in front of the eye, leaning
// it back by a tenth of a half turn, and draws its texts upright 5 units in front of it:
// the time from x = -112, the level's percentage from -70, the score from +45 and the
// rank below it from +39, and while a promotion is shown, the heading and the new bonus
// centred on -2. The board's painted plates lie behind those texts, sized for them: dark
// behind the light texts, light behind the dark ones.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/font_raster.h"
#include "lib/mesh_builder.h"
#include "lib/noise.h"
#include "lib/outline_builder.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kWidth = 1024, kHeight = 256;
constexpr const char* kTexture = "UIPanel.dds";

struct Region {
    int x, y, w, h;
    UvRect Uv() const { return PixelRect(x, y, w, h, kWidth, kHeight); }
};

// A rounded rectangle on the board: centre, half sizes, corner radius.
struct Plate {
    float cx, cy, hw, hh, r;
    float Distance(float x, float y) const { return RoundedRectDistance(x, y, cx, cy, hw, hh, r); }
};

// The board: its top edge is above the picture, so only its lower part and ends show.
constexpr Plate kBoard{0, -3, 121, 12, 6};
constexpr float kBoardHalfDepth = 2;
constexpr Plate kTimePlate{-103.5f, -1.2f, 14.5f, 5.3f, 3};
constexpr Plate kLevelTray{-61, -0.5f, 26, 4.1f, 4.1f};
constexpr Plate kCentrePlate{-2, -3.8f, 36, 8.8f, 4};
constexpr Plate kScorePlate{63, 0, 26, 4.6f, 3};
constexpr Plate kRankTray{63, -8.5f, 26, 3.5f, 3.5f};

// The buttons, in front of the board at the right end: minimise, window and close in a
// row, the menu button under them.
constexpr Plate kMinButton{95.5f, 0.4f, 3.8f, 3.5f, 1.5f};
constexpr Plate kWinButton{104, 0.4f, 3.8f, 3.5f, 1.5f};
constexpr Plate kCloseButton{112.5f, 0.4f, 3.8f, 3.5f, 1.5f};
constexpr Plate kMenuButton{104, -8.5f, 12.3f, 3.2f, 1.5f};
constexpr float kButtonHalfDepth = 1.2f;

constexpr Region kBoardFace{0, 0, 1024, 102};
constexpr Region kLevelFill{0, 112, 256, 32};
constexpr Region kRankFill{0, 152, 256, 32};
constexpr Region kMinFace{272, 112, 64, 60};
constexpr Region kWinFace{344, 112, 64, 60};
constexpr Region kCloseFace{416, 112, 64, 60};
constexpr Region kMenuFace{488, 112, 256, 66};

float Smoothstep(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgba Hex(uint32_t rgb, float alpha = 1) { return RgbaFromHex(rgb, alpha); }
Rgba Brighten(Rgba c, float amount) { return {c.r + amount, c.g + amount, c.b + amount, c.a}; }

void PaintRegion(Image& image, const Region& r, float x0, float y0, float x1, float y1,
                 const std::function<Rgba(float x, float y)>& shade)
{
    const float sx = (x1 - x0) / float(r.w), sy = (y1 - y0) / float(r.h);
    const int pad = 4;
    for (int py = std::max(0, r.y - pad); py < std::min(image.height, r.y + r.h + pad); ++py)
        for (int px = std::max(0, r.x - pad); px < std::min(image.width, r.x + r.w + pad); ++px)
            PixelAt(image, px, py) =
                PackArgb(shade(x0 + (float(px - r.x) + 0.5f) * sx, y1 - (float(py - r.y) + 0.5f) * sy));
}

// A recess: its own colour inside, darker towards its upper edge where the board's lip
// shades it, and a thin bright edge where the board meets it.
Rgba Recess(Rgba board, Rgba inside, const Plate& p, float x, float y)
{
    float d = p.Distance(x, y);
    if (d > 0.8f) return board;
    float shade = Smoothstep(p.cy - p.hh * 0.2f, p.cy + p.hh, y) * Smoothstep(0.0f, -1.6f, d);
    Rgba c = MixRgba(inside, Hex(0x02121A), 0.35f * shade);
    c = MixRgba(c, Hex(0x6B5531), Smoothstep(-0.9f, -0.2f, d));
    return MixRgba(c, board, Smoothstep(0.1f, 0.7f, d));
}

Image PaintPanel(const FontFace& bold)
{
    Image image = MakeImage(kWidth, kHeight, PackArgb(Hex(0xCDB683)));
    const float top = kBoard.cy + kBoard.hh, bottom = kBoard.cy - kBoard.hh;
    PaintRegion(image, kBoardFace, -kBoard.hw, bottom, kBoard.hw, top, [&](float x, float y) {
        float t = (top - y) / (top - bottom);
        float grain = PeriodicFbm(x * 0.25f + 64, y * 0.25f + 64, 0.7f, 64, 64, 4, 4, 0.5f);
        Rgba c = Brighten(MixRgba(Hex(0xEDDDB2), Hex(0xC9B07A), t), 0.03f * grain);
        // A fine groove along the bottom, above the bevel.
        float d = kBoard.Distance(x, y);
        c = MixRgba(c, Hex(0x9C8150), 0.6f * Smoothstep(0.5f, 0.1f, std::fabs(d + 3.2f)));
        c = Recess(c, Hex(0x0A2E3E), kTimePlate, x, y);
        c = Recess(c, MixRgba(Hex(0xE4F4F2), Hex(0xBFDCDD), (kLevelTray.cy + kLevelTray.hh - y) / (2 * kLevelTray.hh)),
                   kLevelTray, x, y);
        Rgba centre = MixRgba(Hex(0x0F4B66), Hex(0x082F42), (kCentrePlate.cy + kCentrePlate.hh - y) / (2 * kCentrePlate.hh));
        // Faint waves across the centre plate, which is empty between promotions.
        float wave = std::sin(x * 0.55f + 2.2f * std::sin(y * 0.7f));
        centre = Brighten(centre, 0.025f * wave);
        c = Recess(c, centre, kCentrePlate, x, y);
        c = Recess(c, Hex(0xFBF4E0), kScorePlate, x, y);
        c = Recess(c, Hex(0x0A2E3E), kRankTray, x, y);
        // The bevel of the board's edge.
        return MixRgba(c, MixRgba(Hex(0xC2A469), Hex(0x8E7142), t), Smoothstep(-2.2f, -1.4f, d));
    });
    // Fills: glassy bars, light on top with a bright line along them.
    auto fill = [&](const Region& r, Rgba light, Rgba dark) {
        PaintRegion(image, r, 0, 0, 1, 1, [&](float, float y) {
            float t = 1 - y;
            Rgba c = MixRgba(light, dark, Smoothstep(0.15f, 1.0f, t));
            return Brighten(c, 0.25f * std::exp(-std::pow((t - 0.28f) / 0.08f, 2.0f)));
        });
    };
    fill(kLevelFill, Hex(0x86EBD2), Hex(0x2FAE8F));
    fill(kRankFill, Hex(0x9C8CF0), Hex(0x4A3A9E));

    // Button faces: a pale grey-green, neither bright nor saturated, so that the
    // panel's red light on the one under the cursor shows; cream symbols.
    auto face = [&](const Region& r, const Plate& p, const std::function<float(float, float)>& symbol) {
        PaintRegion(image, r, p.cx - p.hw, p.cy - p.hh, p.cx + p.hw, p.cy + p.hh, [&](float x, float y) {
            float d = p.Distance(x, y);
            float t = (p.cy + p.hh - y) / (2 * p.hh);
            Rgba c = MixRgba(Hex(0xA6BDBB), Hex(0x6A8A8C), t);
            c = MixRgba(c, Hex(0xF8F0D8), symbol(x - p.cx, y - p.cy));
            return MixRgba(c, MixRgba(Hex(0xE9D6A3), Hex(0xA98C58), t), Smoothstep(-1.0f, -0.5f, d));
        });
    };
    auto bar = [](float x, float y, float x0, float y0, float x1, float y1) {
        float dx = std::max(std::max(x0 - x, x - x1), 0.0f), dy = std::max(std::max(y0 - y, y - y1), 0.0f);
        float inside = std::min(std::min(x - x0, x1 - x), std::min(y - y0, y1 - y));
        float d = dx > 0 || dy > 0 ? std::hypot(dx, dy) : -inside;
        return Smoothstep(0.12f, -0.12f, d);
    };
    face(kMinFace, kMinButton, [&](float x, float y) { return bar(x, y, -1.8f, -1.9f, 1.8f, -1.1f); });
    face(kWinFace, kWinButton, [&](float x, float y) {
        float outer = bar(x, y, -1.9f, -1.8f, 1.9f, 1.8f), inner = bar(x, y, -1.4f, -1.4f, 1.4f, 0.9f);
        return std::max(0.0f, outer - inner);
    });
    face(kCloseFace, kCloseButton, [&](float x, float y) {
        const float c = 0.7071f;
        float a = bar(c * x + c * y, -c * x + c * y, -2.2f, -0.42f, 2.2f, 0.42f);
        float b = bar(c * x - c * y, c * x + c * y, -2.2f, -0.42f, 2.2f, 0.42f);
        return std::max(a, b);
    });
    // The menu button carries its word.
    std::vector<float> word;
    const int mw = kMenuFace.w, mh = kMenuFace.h;
    const float size = 50, wordWidth = MeasureTextLine(bold, "MENU", size);
    word = TextCoverage(mw, mh, bold, "MENU", size, (float(mw) - wordWidth) / 2, 50);
    face(kMenuFace, kMenuButton, [&](float x, float y) {
        int px = int((x + kMenuButton.hw) / (2 * kMenuButton.hw) * float(mw));
        int py = int((kMenuButton.hh - y) / (2 * kMenuButton.hh) * float(mh));
        if (px < 0 || py < 0 || px >= mw || py >= mh) return 0.0f;
        return word[size_t(py) * mw + px];
    });
    return image;
}

Mesh MakeBoard()
{
    Mesh board = MakeBevelledSlab(MakeRoundedRect(kBoard.cx, kBoard.cy, kBoard.hw, kBoard.hh, kBoard.r, 8),
                                  kBoardHalfDepth, 1.6f, 4);
    MapPlanar(board, -kBoard.hw, kBoard.cy - kBoard.hh, kBoard.hw, kBoard.cy + kBoard.hh, kBoardFace.Uv());
    return board;
}

Mesh MakePanelButton(const Plate& p, const Region& face)
{
    Mesh button = MakeBevelledSlab(MakeRoundedRect(p.cx, p.cy, p.hw, p.hh, p.r, 6), kButtonHalfDepth, 0.8f, 3);
    MapPlanar(button, p.cx - p.hw, p.cy - p.hh, p.cx + p.hw, p.cy + p.hh, face.Uv());
    TransformMesh(button, {{1, 1, 1}, {0, 1, 0}, 0, {0, 0, -kBoardHalfDepth - kButtonHalfDepth + 0.2f}});
    return button;
}

// A bar's fill lying in its tray: frame k fills k percent of the tray from the left.
// The straight part grows while the rounded ends keep their shape; below the length of
// the two ends the fill grows in thickness from nothing instead, so frame 0 is empty.
std::vector<Mesh> MakeBarFill(const Plate& tray, const Region& colours)
{
    const float radius = tray.hh - 1.1f;
    const float left = tray.cx - tray.hw + 1.1f, right = tray.cx + tray.hw - 1.1f;
    const float straight = (right - left) / 2 - radius;
    Mesh full = MakeCapsule(radius, straight, 20, 5);
    TransformMesh(full, {{1, 1, 0.55f}, {0, 0, 1}, -kPi / 2, {0, 0, 0}});  // along x, flattened
    MapPlanar(full, -straight - radius, -radius, straight + radius, radius, colours.Uv());
    const float reach = straight + radius;
    return MakeFrames(101, false, [&](float t) {
        Mesh m = full;
        const float length = t * 2 * reach;
        const float grow = std::fmax(0.0f, (length - 2 * radius) / (2 * straight));
        const float thick = std::fmin(1.0f, length / (2 * radius));
        for (MdlVertex& v : m.vertices) {
            float x = v.x;
            if (v.x > -straight) x = -straight + (std::fmin(v.x, straight) + straight) * grow;
            if (v.x > straight) x += v.x - straight;
            v.x = (left + right) / 2 - reach + (x + reach) * thick;
            v.y = tray.cy + v.y * thick;
            v.z = -kBoardHalfDepth - 0.2f + v.z * thick;
        }
        return m;
    });
}

bool WriteModel(const std::string& folder, const char* name, const std::vector<Mesh>& frames)
{
    if (frames.empty()) return false;
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "panel: %s frame %zu triangle %d is wound against its normals\n", name, k, bad);
            return false;
        }
    return WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, kTexture));
}

}  // namespace

bool GeneratePanel(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    std::error_code error;
    std::filesystem::create_directories(models, error);
    std::filesystem::create_directories(textures, error);
    if (error) return false;
    FontFacePtr bold = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    if (!bold) {
        std::fprintf(stderr, "panel: no DejaVu Sans Bold\n");
        return false;
    }
    bool ok = true;
    ok &= WriteModel(models, "UI", {MakeBoard()});
    ok &= WriteModel(models, "UIProgress", MakeBarFill(kLevelTray, kLevelFill));
    ok &= WriteModel(models, "UIProgressExp", MakeBarFill(kRankTray, kRankFill));
    ok &= WriteModel(models, "UIMenuBut", {MakePanelButton(kMenuButton, kMenuFace)});
    ok &= WriteModel(models, "UICloseBut", {MakePanelButton(kCloseButton, kCloseFace)});
    ok &= WriteModel(models, "UIWinBut", {MakePanelButton(kWinButton, kWinFace)});
    ok &= WriteModel(models, "UIMinBut", {MakePanelButton(kMinButton, kMinFace)});
    const Image image = PaintPanel(*bold);
    return ok && WriteDdsFile(textures + "/" + kTexture, image.argb, image.width, image.height, DDS_WRITE_ARGB8888, true);
}
