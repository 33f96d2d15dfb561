// The shared textures of "Textures\": particles, the caustic loop, the loading bar, the
// logo and the two splash cards. The fonts' textures are made with the fonts, and the
// gameplay and scenery families (balls, pusher, ship, bonuses, scene effects) make their own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/font_raster.h"
#include "lib/jpeg_writer.h"
#include "lib/noise.h"
#include "lib/symbols.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Soft gradients and alpha edges band when block-compressed: those stay 32-bit. Opaque
// busy pictures (the caustics) are compressed.
bool Save(const std::string& folder, const char* name, const Image& image,
          DdsWriteFormat format = DDS_WRITE_ARGB8888)
{
    if (!WriteDdsFile(folder + "/" + name, image.argb, image.width, image.height, format, true)) {
        std::fprintf(stderr, "textures: cannot write %s\n", name);
        return false;
    }
    return true;
}

Image Tinted(int size, const Rgba& centre, const Rgba& edge, float falloff)
{
    return MakeSoftSprite(size, {{0, centre}, {1, edge}}, falloff, 0, 0);
}

bool WriteParticles(const std::string& folder)
{
    bool ok = true;
    const Rgba white{1, 1, 1, 1};
    ok &= Save(folder, "particle.dds", Tinted(64, white, {0.75f, 0.9f, 1, 1}, 2.2f));
    ok &= Save(folder, "particleGreen.dds", Tinted(64, {0.85f, 1, 0.8f, 1}, {0.35f, 0.85f, 0.3f, 1}, 2.0f));
    ok &= Save(folder, "particlePink.dds", Tinted(64, {1, 0.85f, 0.92f, 1}, {0.95f, 0.45f, 0.7f, 1}, 2.0f));
    ok &= Save(folder, "particleYellow.dds", Tinted(64, {1, 0.98f, 0.8f, 1}, {1, 0.8f, 0.25f, 1}, 2.0f));
    ok &= Save(folder, "particleRed.dds", Tinted(64, {1, 0.85f, 0.8f, 1}, {0.9f, 0.25f, 0.2f, 1}, 2.0f));
    ok &= Save(folder, "particle1.dds", MakeSparkSprite(64, white, {0.6f, 0.95f, 1, 1}, 4, 0.06f, 11));
    ok &= Save(folder, "ParticleExplode.dds", MakeSparkSprite(128, white, {1, 0.85f, 0.55f, 1}, 9, 0.05f, 23));
    ok &= Save(folder, "ParticleFlare.dds", MakeSparkSprite(128, white, {0.7f, 0.9f, 1, 1}, 6, 0.025f, 5));
    ok &= Save(folder, "particlefire.dds",
               MakeSoftSprite(64, {{0, {1, 0.95f, 0.7f, 1}}, {0.45f, {1, 0.6f, 0.15f, 1}}, {1, {0.8f, 0.15f, 0.05f, 1}}},
                              1.6f, 0.6f, 3));
    ok &= Save(folder, "particlesand.dds",
               MakeSoftSprite(64, {{0, RgbaFromHex(0xE8D9B0)}, {1, RgbaFromHex(0xC8B48A)}}, 1.8f, 0.8f, 9));
    // The light rays over the scene and the menus.
    ok &= Save(folder, "Ray1.dds", MakeLightShaft(64, 256, 0.75f, 17));
    ok &= Save(folder, "Ripple.dds", MakeRingSprite(64, {0.85f, 0.97f, 1, 1}, 0.72f, 0.09f, 0.12f));
    return ok;
}

bool WriteCaustics(const std::string& folder)
{
    constexpr int kFrames = 32, kSize = 256;
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<char> written(kFrames, 0);
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int f = int(w); f < kFrames; f += int(workers)) {
                char name[32];
                std::snprintf(name, sizeof name, "noise%d%d.dds", f / 10, f % 10);
                written[f] = Save(folder, name, MakeCausticFrame(kSize, f, kFrames, 1234), DDS_WRITE_DXT1);
            }
        });
    for (std::thread& t : threads) t.join();
    return std::all_of(written.begin(), written.end(), [](char ok) { return ok != 0; });
}

bool WriteLoadingBar(const std::string& folder)
{
    // Upper half: the glass, clear where it faces the camera and bright at its rims.
    // Lower half: the fill, a lit cyan-to-green band. Along u the bar's length.
    Image body = MakeImage(128, 128);
    Image fill = MakeImage(128, 64);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float v = (float(y) + 0.5f) / 128;
            float around = std::fmod(v * 2, 1.0f);  // 0..1 once round the tube in each half
            float facing = std::fabs(std::sin(2 * kPi * around));  // 1 where it faces the camera
            Rgba c;
            if (v < 0.5f) {
                float rim = std::pow(1 - facing, 3.0f);
                float glint = std::exp(-std::pow((around - 0.18f) / 0.03f, 2.0f));
                c = {0.75f + 0.25f * rim, 0.92f, 1, 0.18f + 0.6f * rim + 0.5f * glint};
            } else {
                float u = (float(x) + 0.5f) / 128;
                Rgba a = RgbaFromHex(0x27C4E8), b = RgbaFromHex(0x7CE89A);
                c = MixRgba(a, b, u);
                float light = 0.65f + 0.45f * facing;
                c = {c.r * light, c.g * light, c.b * light, 1};
                float glint = std::exp(-std::pow((around - 0.2f) / 0.04f, 2.0f));
                c = MixRgba(c, {1, 1, 1, 1}, glint * 0.7f);
                if (y >= 64) PixelAt(fill, x, y - 64) = PackArgb(c);
            }
            PixelAt(body, x, y) = PackArgb(c);
        }
    return Save(folder, "ProgressBody.dds", body) && Save(folder, "ProgressBar.dds", fill);
}

// Glossy game balls painted into a picture, lit from the upper left.
void PaintBall(Image& image, float cx, float cy, float radius, const Rgba& colour)
{
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
            float dx = (float(x) + 0.5f - cx) / radius, dy = (float(y) + 0.5f - cy) / radius;
            float r2 = dx * dx + dy * dy;
            if (r2 > 1.02f) continue;
            float nz = std::sqrt(std::max(0.0f, 1 - r2));
            float lambert = std::max(0.0f, -0.45f * dx - 0.55f * dy + 0.7f * nz);
            float highlight = std::pow(std::max(0.0f, -0.3f * dx - 0.4f * dy + 0.87f * nz), 40.0f);
            Rgba c{colour.r * (0.3f + 0.8f * lambert), colour.g * (0.3f + 0.8f * lambert),
                   colour.b * (0.3f + 0.8f * lambert), 1};
            c = MixRgba(c, {1, 1, 1, 1}, std::min(1.0f, highlight));
            float edge = std::clamp((1 - std::sqrt(r2)) * radius + 0.5f, 0.0f, 1.0f);
            BlendPixel(image, x, y, c, edge);
        }
}

// A blurred dark ellipse on the floor under a painted ball.
void PaintSoftShadow(Image& image, float cx, float cy, float rx, float ry)
{
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
            float d2 = dx * dx + dy * dy;
            if (d2 < 1) BlendPixel(image, x, y, {0.05f, 0.1f, 0.12f, 1}, 0.55f * (1 - d2) * (1 - d2));
        }
}

// Text with a soft dark shadow under it, centred on x.
void PaintTitle(Image& image, const FontFace& face, const std::string& text, float pixelHeight, float centreX,
                float baseline, const Rgba& colour, float shadow)
{
    float width = MeasureTextLine(face, text, pixelHeight);
    float x = centreX - width / 2;
    std::vector<float> cover = TextCoverage(image.width, image.height, face, text, pixelHeight, x + pixelHeight * 0.03f,
                                            baseline + pixelHeight * 0.04f);
    BlurChannel(cover, image.width, image.height, std::max(1, int(pixelHeight * 0.04f)), 3, false);
    for (int y = 0; y < image.height; ++y)
        for (int px = 0; px < image.width; ++px) {
            float k = cover[size_t(y) * image.width + px] * shadow;
            if (k > 0) BlendPixel(image, px, y, {0.01f, 0.08f, 0.14f, 1}, std::min(1.0f, k));
        }
    DrawTextLine(image, face, text, pixelHeight, x, baseline, colour);
}

Image MakeSeaBackdrop(int width, int height, uint32_t seed, float floorLevel)
{
    Image image = MakeVerticalGradient(width, height, {{0, RgbaFromHex(0x2A93B5)}, {0.45f, RgbaFromHex(0x136A8E)},
                                                       {1, RgbaFromHex(0x06324A)}});
    AddLightRays(image, 9, seed, 0.35f);
    // A sandy floor with a gentle ridge line, fading into the blue with distance.
    Image caustic = MakeCausticFrame(256, 0, 32, 1234);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float fx = float(x) / float(width);
            float ridge = floorLevel + 0.03f * std::sin(fx * 7 + float(seed)) + 0.015f * std::sin(fx * 19);
            float fy = float(y) / float(height);
            if (fy < ridge) continue;
            float depth = std::clamp((fy - ridge) / (1 - ridge), 0.0f, 1.0f);
            float n = PeriodicFbm(fx * 16, fy * 16, float(seed), 16, 16, 64, 4, 0.5f);
            Rgba sand = MixRgba(RgbaFromHex(0xC8B48A), RgbaFromHex(0xE8D9B0), 0.5f + 0.5f * n);
            Rgba light = UnpackArgb(PixelAt(caustic, x % 256, y % 256));
            sand = {sand.r + 0.16f * light.r, sand.g + 0.16f * light.g, sand.b + 0.16f * light.b, 1};
            // Far sand (just below the ridge) is hazy blue; near sand is warmer.
            Rgba haze = RgbaFromHex(0x2C7F96);
            Rgba c = MixRgba(haze, sand, 0.35f + 0.55f * depth);
            float soft = std::clamp((fy - ridge) * float(height) / 3, 0.0f, 1.0f);
            BlendPixel(image, x, y, c, soft);
        }
    // Bubbles rising in loose columns.
    for (int i = 0; i < 46; ++i) {
        float x = width * HashUnit(i, 0, 9, seed), y = height * (0.05f + 0.75f * HashUnit(i, 1, 9, seed));
        float r = 3 + 11 * std::pow(HashUnit(i, 2, 9, seed), 2.0f);
        AddBubble(image, x, y, r * float(width) / 1024, 0.7f);
    }
    return image;
}

Image MakeTitleCard(int w, int h, const FontFace& bold, const FontFace& regular)
{
    Image title = MakeSeaBackdrop(w, h, 3, 0.66f);
    const Rgba colours[] = {RgbaFromHex(0xE0302A), RgbaFromHex(0x3FBF4A), RgbaFromHex(0x2C7BE5),
                            RgbaFromHex(0xF2C230), RgbaFromHex(0xE0302A), RgbaFromHex(0x2C7BE5),
                            RgbaFromHex(0x3FBF4A)};
    for (int i = 0; i < 7; ++i) {
        float x = 250 + float(i) * 76 + 6 * std::sin(float(i) * 1.7f);
        // Above the loading bar, which the game draws over the lower fifth.
        float y = 545 - 14 * std::sin(float(i) * 0.6f + 0.5f);
        PaintSoftShadow(title, x + 8, y + 34, 42, 11);
        PaintBall(title, x, y, 36, colours[i]);
    }
    PaintTitle(title, bold, "Abyssara", 190, w / 2.0f, 300, {1, 1, 1, 1}, 1.2f);
    PaintTitle(title, regular, "a puzzle beneath the waves", 44, w / 2.0f, 375, {0.85f, 0.96f, 1, 1}, 1.0f);
    return title;
}

Image MakeTeamCard(int w, int h, const FontFace& bold, const FontFace& regular)
{
    Image team = MakeSeaBackdrop(w, h, 8, 0.86f);
    PaintTitle(team, bold, "The Abyssara Team", 84, w / 2.0f, 300, {1, 1, 1, 1}, 1.1f);
    PaintTitle(team, regular, "design, code, pictures and sound", 38, w / 2.0f, 372, {0.85f, 0.96f, 1, 1}, 1.0f);
    PaintTitle(team, regular, "every model, texture and tune made from code", 30, w / 2.0f, 470,
               {0.8f, 0.92f, 0.98f, 1}, 1.0f);
    PaintTitle(team, regular, "SDL2  \xb7  OpenGL  \xb7  OpenAL Soft  \xb7  Ogg Vorbis  \xb7  TinyXML", 26, w / 2.0f, 520,
               {0.8f, 0.92f, 0.98f, 1}, 1.0f);
    return team;
}

bool WriteSplashCards(const std::string& folder)
{
    FontFacePtr bold = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    FontFacePtr regular = LoadFontFace(DejaVuPath("DejaVuSans.ttf"));
    if (!bold || !regular) {
        std::fprintf(stderr, "textures: the DejaVu fonts are missing\n");
        return false;
    }
    const int w = 1024, h = 768;
    // The two cards are painted at the same time; each is a second's work alone.
    Image title, team;
    std::thread titleThread([&] { title = MakeTitleCard(w, h, *bold, *regular); });
    team = MakeTeamCard(w, h, *bold, *regular);
    titleThread.join();

    // The logo: the name on a veil that the in-game menus darken the scene with.
    Image logo = MakeImage(512, 256, PackArgb({0.05f, 0.2f, 0.3f, 0.85f}));
    PaintTitle(logo, *bold, "Abyssara", 110, 256, 160, {0.9f, 0.98f, 1, 1}, 1.0f);

    bool ok = WriteJpegFile(folder + "/splash1.jpg", title, 90) && WriteJpegFile(folder + "/splash2.jpg", team, 90);
    ok &= Save(folder, "logo1.dds", logo);
    return ok;
}

}  // namespace

bool GenerateTextures(const std::string& root)
{
    const std::string folder = root + "/Textures";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    // The caustics are the slow part; they run on their own threads meanwhile.
    bool causticsOk = true;
    std::thread caustics([&] { causticsOk = WriteCaustics(folder); });
    bool ok = WriteParticles(folder) &&
              WriteLoadingBar(folder) && WriteSplashCards(folder);
    caustics.join();
    return ok && causticsOk;
}
