// The bonuses: the capsule that combos throw, the textures of its seven kinds, its
// glossy sphere map, the aim beam, and the bomb with its blinking lamp.
//
// The capsule ("Models\Common\bonus") spins about y and tumbles about x in flight, then
// settles at a tumble of a little over a quarter turn, which brings its local -y side to
// face the player and its local z downwards. So the capsule lies along x, and the kind's
// picture is projected onto it from the front, tipped up towards the play camera above
// (and mirrored onto the back, so it reads from behind): each kind texture is the
// capsule as seen from the front, its picture on a disc in the middle. The game draws it with a white material and "BonusEnv.dds" on the second
// stage as a sphere map added signed, so the map is mid grey where it leaves the colour
// alone, bright for the gloss and a little darker underneath.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "content/content.h"
#include "lib/content_output.h"
#include "lib/noise.h"
#include "lib/symbols.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The capsule: radius and the half-length of its straight middle.
constexpr float kCapsuleRadius = 10, kCapsuleHalf = 6;
// Its picture spans this width (the whole capsule) across the texture's u and v.
constexpr float kLabelWidth = 2 * (kCapsuleHalf + kCapsuleRadius);

// How far the picture is tipped up from the settled capsule's front (-y) towards its
// top (-z): the play camera looks down on the settled bonus at about 40 degrees.
constexpr float kLabelTilt = 0.5f;

// Rebuilds a mesh so that every triangle owns vertices on the front or the back half
// (told by its normals), then projects the texture onto each half from its own side.
Mesh ProjectFrontAndBack(const Mesh& m)
{
    const V3 front{0, -std::cos(kLabelTilt), -std::sin(kLabelTilt)}, down{0, -std::sin(kLabelTilt), std::cos(kLabelTilt)};
    Mesh out;
    std::map<std::pair<uint16_t, int>, uint16_t> made;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        float facing = 0;
        for (int k = 0; k < 3; ++k) {
            const MdlVertex& v = m.vertices[m.indices[i + k]];
            facing += v.nx * front.x + v.ny * front.y + v.nz * front.z;
        }
        const int side = facing < 0 ? 1 : 0;
        for (int k = 0; k < 3; ++k) {
            const uint16_t index = m.indices[i + k];
            auto found = made.find({index, side});
            if (found == made.end()) {
                MdlVertex v = m.vertices[index];
                // From the front x runs right across the picture; from behind, mirrored.
                v.u = 0.5f + (side == 0 ? v.x : -v.x) / kLabelWidth;
                v.v = 0.5f + (v.x * down.x + v.y * down.y + v.z * down.z) / kLabelWidth;
                out.vertices.push_back(v);
                found = made.emplace(std::make_pair(index, side), uint16_t(out.vertices.size() - 1)).first;
            }
            out.indices.push_back(found->second);
        }
    }
    return out;
}

Mesh MakeBonusCapsule()
{
    Mesh capsule = MakeCapsule(kCapsuleRadius, kCapsuleHalf, 16, 3);
    TransformMesh(capsule, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {0, 0, 0}});  // along x
    return ProjectFrontAndBack(capsule);
}

// The aim beam runs along +z; the game stretches it by 0.85 times the beam's length, so
// its own length is 1 / 0.85.
Mesh MakeAimBeam()
{
    Mesh beam = MakeLathe({{0, 1 / 0.85f}, {1.4f, 1 / 0.85f}, {1.4f, 1 / 0.85f}, {1.4f, 0}, {1.4f, 0}, {0, 0}}, 10);
    TransformMesh(beam, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});
    // The texture runs along the beam; the game scales the beam, not its coordinates.
    for (MdlVertex& v : beam.vertices) v.v = v.z * 0.85f;
    return beam;
}

// Where the bomb's parts lie in "BombTexMap.dds": u0, v0, u1, v1.
struct Rect {
    float u0, v0, u1, v1;
};
constexpr Rect kBombShell{0, 0, 1, 0.5f};
constexpr Rect kBombCap{0, 0.55f, 1, 0.65f};
constexpr Rect kBombCollar{0, 0.7f, 1, 0.8f};
constexpr Rect kLampLit{0, 0.85f, 0.5f, 1};
constexpr Rect kLampDark{0.5f, 0.85f, 1, 1};

void Map(Mesh& m, const Rect& r) { MapTextureRect(m, r.u0, r.v0, r.u1, r.v1); }

// Overshoots a little before settling at 1: the bomb pops into view.
float EaseOutBack(float t)
{
    const float c = 1.70158f;
    const float s = t - 1;
    return 1 + (c + 1) * s * s * s + c * s * s;
}

// The bomb: a round shell as large as a ball with a fuse cap on top. It pops up over
// frames 0 to 10 and stays at full size from frame 10 on.
std::vector<Mesh> MakeBombBody()
{
    Mesh body = MakeSphere(12, 16, 8);
    Map(body, kBombShell);
    Mesh cap = MakeCylinder(4.2f, 2.2f, 10, true);
    Map(cap, kBombCap);
    Mesh collar = MakeTorus(4.4f, 1.0f, 10, 4);
    Map(collar, kBombCollar);
    AppendMesh(body, cap, {{1, 1, 1}, {0, 1, 0}, 0, {0, 12.5f, 0}});
    AppendMesh(body, collar, {{1, 1, 1}, {0, 1, 0}, 0, {0, 11.2f, 0}});
    return MakeFrames(11, false, [&](float t) {
        Mesh m = body;
        const float s = std::fmax(0.0f, EaseOutBack(t));  // 0 at frame 0, 1 from frame 10
        TransformMesh(m, {{s, s, s}, {0, 1, 0}, 0, {0, 0, 0}});
        return m;
    });
}

// The bomb's lamp on top of the fuse cap, blinking once a second over 16 frames (the game
// picks the frame from the clock's milliseconds / 64): lit and swollen for the first
// four, dark for the rest.
std::vector<Mesh> MakeBombLed()
{
    const Mesh led = MakeSphere(2.3f, 8, 4);
    return MakeFrames(16, true, [&](float t) {
        Mesh m = led;
        const bool lit = t < 0.25f;
        Map(m, lit ? kLampLit : kLampDark);
        const float s = lit ? 1.35f : 0.85f;
        TransformMesh(m, {{s, s, s}, {0, 1, 0}, 0, {0, 16.2f, 0}});
        return m;
    });
}

// --- textures ------------------------------------------------------------------------

Rgba Shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The capsule seen from the front, filling the texture's width: a two-tone pill in the
// kind's colour with a gloss band, and the kind's picture in white on a ringed disc.
Image MakeBonusLabel(const Rgba& colour, Symbol symbol)
{
    const int size = 128;
    Image image = MakeImage(size, size);
    const float half = kCapsuleHalf / kLabelWidth, radius = kCapsuleRadius / kLabelWidth;  // in texture units
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / size - 0.5f, v = (float(y) + 0.5f) / size - 0.5f;
            // Height across the pill, -1 at its top edge to 1 at its bottom.
            const float across = std::clamp(v / radius, -1.0f, 1.0f);
            Rgba c = Shade(colour, 1.05f - 0.3f * across);
            const float gloss = std::exp(-std::pow((across + 0.5f) / 0.16f, 2.0f));
            c = MixRgba(c, {1, 1, 1, 1}, 0.35f * gloss);
            // The end caps a shade darker, parted from the middle by a light seam.
            const float along = std::fabs(u);
            if (along > half + 0.02f) c = Shade(c, 0.72f);
            if (std::fabs(along - half - 0.02f) < 0.008f) c = MixRgba(c, {1, 1, 0.95f, 1}, 0.8f);
            // The disc: a white ring round a lighter middle.
            const float r = std::hypot(u, v) / (radius * 0.86f);
            if (r < 1) {
                c = MixRgba(Shade(colour, 1.25f), Shade(colour, 0.85f), r * r);
                if (r > 0.84f) c = {0.98f, 0.98f, 0.95f, 1};
            }
            c.a = 1;
            PixelAt(image, x, y) = PackArgb(c);
        }
    const float symbolRadius = radius * 0.58f * size;
    PaintSymbol(image, symbol, size * 0.5f + 1.5f, size * 0.5f + 2, symbolRadius, {0, 0, 0, 0.4f});
    PaintSymbol(image, symbol, size * 0.5f, size * 0.5f, symbolRadius, {1, 1, 1, 1});
    return image;
}

// A sphere map for signed adding: mid grey leaves the colour as it is. A soft window of
// light up and to the left (towards the main light; "up" lies in the picture's lower
// half, as the game maps camera-space normals), a brighter rim where the surface turns
// away, a little shade underneath.
Image MakeGlossMap()
{
    const int size = 128;
    Image image = MakeImage(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float nx = (float(x) + 0.5f) / size * 2 - 1, ny = (float(y) + 0.5f) / size * 2 - 1;
            const float r = std::min(1.0f, std::hypot(nx, ny));
            float k = 0.5f - 0.1f * std::clamp(-ny, 0.0f, 1.0f);
            k += 0.16f * std::pow(r, 4.0f);
            const float window = std::exp(-(std::pow((nx + 0.35f) / 0.22f, 2.0f) + std::pow((ny - 0.42f) / 0.16f, 2.0f)));
            k += 0.45f * window;
            const float fill = std::exp(-(std::pow((nx - 0.45f) / 0.3f, 2.0f) + std::pow((ny + 0.4f) / 0.25f, 2.0f)));
            k += 0.1f * fill;
            k = std::clamp(k, 0.0f, 1.0f);
            PixelAt(image, x, y) = PackArgb({k, k, std::min(1.0f, k * 1.03f), 1});
        }
    return image;
}

// The aim beam: a bright core fading to the sides, with pulses along its length.
Image MakeAimBeamTexture()
{
    Image beam = MakeImage(32, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 32; ++x) {
            const float across = std::fabs((float(x) + 0.5f) / 32 * 2 - 1);
            const float pulse = 0.75f + 0.25f * std::cos(2 * kPi * float(y) / 32);
            const float core = std::exp(-across * across * 6) * pulse;
            PixelAt(beam, x, y) = PackArgb({0.6f + 0.4f * core, 1, 0.7f + 0.3f * core, std::min(1.0f, core * 1.1f)});
        }
    return beam;
}

// The bomb: dark riveted metal with a hazard band round the middle in the upper half
// (the shell), then the fuse cap, its collar and the lamp, lit and dark.
Image MakeBombTexture()
{
    const int w = 256, h = 256;
    Image bomb = MakeImage(w, h);
    auto local = [](const Rect& r, float v) { return std::clamp((v - r.v0) / (r.v1 - r.v0), 0.0f, 1.0f); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / w, v = (float(y) + 0.5f) / h;
            const float n = PeriodicFbm(u * 8, v * 8, 3, 8, 8, 16, 4, 0.5f);
            Rgba c{0.2f + 0.05f * n, 0.22f + 0.05f * n, 0.28f + 0.06f * n, 1};
            if (v < kBombShell.v1 + 0.02f) {
                const float s = local(kBombShell, v);  // pole to pole
                if (std::fabs(s - 0.5f) < 0.09f) {
                    const bool stripe = std::fmod(u * 24 + s * 4, 1.0f) < 0.5f;
                    c = stripe ? Rgba{0.95f, 0.75f, 0.1f, 1} : Rgba{0.1f, 0.1f, 0.1f, 1};
                }
                if (std::fabs(std::fabs(s - 0.5f) - 0.12f) < 0.012f) c = {0.6f, 0.62f, 0.66f, 1};
                for (float row : {0.34f, 0.66f}) {
                    const float cu = (std::floor(u * 16) + 0.5f) / 16;
                    const float d = std::hypot((u - cu) * 256, (s - row) * 128);
                    if (d < 3.2f) c = MixRgba(c, {0.7f, 0.72f, 0.78f, 1}, 1 - d / 3.2f);
                }
            } else if (v < kBombCap.v1 + 0.02f) {
                c = MixRgba({0.62f, 0.64f, 0.7f, 1}, {0.3f, 0.32f, 0.36f, 1}, local(kBombCap, v));
            } else if (v < kBombCollar.v1 + 0.02f) {
                c = {0.85f, 0.62f, 0.15f, 1};  // a brass collar
            } else if (u < 0.5f) {
                // Lit: a hot spot at the top fading to a strong red.
                c = MixRgba({1, 0.85f, 0.7f, 1}, {1, 0.16f, 0.08f, 1}, std::min(1.0f, local(kLampLit, v) * 2.5f));
            } else {
                c = {0.24f, 0.03f, 0.03f, 1};
            }
            PixelAt(bomb, x, y) = PackArgb(c);
        }
    return bomb;
}

}  // namespace

bool GenerateBonuses(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    if (!MakeContentFolder(models) || !MakeContentFolder(textures)) return false;
    bool ok = true;
    ok &= WriteCheckedModel(models, "Bonus", {MakeBonusCapsule()}, "Bonus.dds");
    ok &= WriteCheckedModel(models, "BonusAim", {MakeAimBeam()}, "AimBeam.dds");
    ok &= WriteCheckedModel(models, "BombBody", MakeBombBody(), "BombTexMap.dds");
    ok &= WriteCheckedModel(models, "BombLed", MakeBombLed(), "BombTexMap.dds");
    // One colour and one picture per kind, so that each reads at a glance. "Bonus.dds"
    // is the capsule's own texture, a plain pearl one that no kind uses.
    const struct {
        const char* name;
        uint32_t colour;
        Symbol symbol;
    } kinds[] = {
        {"BonusAim.dds", 0x2FA84F, Symbol::Crosshair}, {"BonusStop.dds", 0xC8283A, Symbol::Octagon},
        {"BonusBomb.dds", 0x3A3F4A, Symbol::Bomb},     {"BonusJoker.dds", 0x8A3FC4, Symbol::Star},
        {"BonusBack.dds", 0x2D6FD2, Symbol::ArrowsBack}, {"BonusSlow.dds", 0xE0A21F, Symbol::Hourglass},
        {"BonusMega.dds", 0x12A3A8, Symbol::Spiral},   {"Bonus.dds", 0xB8C4CC, Symbol::Ring},
    };
    for (const auto& k : kinds) ok &= WriteTexture(textures, k.name, MakeBonusLabel(RgbaFromHex(k.colour), k.symbol));
    ok &= WriteTexture(textures, "BonusEnv.dds", MakeGlossMap());
    ok &= WriteTexture(textures, "AimBeam.dds", MakeAimBeamTexture());
    ok &= WriteTexture(textures, "BombTexMap.dds", MakeBombTexture());
    return ok;
}
