// The crusher at the end of each ball path, in "Models\Common\": the machine ("Crusher"),
// its jaws ("CrusherDoors", 46 frames from shut to wide open), the radar dish on its rim
// ("CrusherRadar", turned by the game about its own y axis at (19, 12, -40)) and the
// flame that roars out of its mouth ("CrusherFlame", drawn additively twice, turning
// against itself, 30 units up). The machine, jaws and radar share "Crusher.dds"; the
// flame has "CrusherFlame.dds".
//
// The crusher's frame: the origin is the centre of its mouth at the height of the ball
// centres on the path, y up, the floor 13 below. Balls arrive along +x: the path's last
// point lies about 26 units before the origin (at x = -26), so the sinking tail that the
// game adds (22 units on, 34 down) ends inside the mouth. A channel through the rim on
// the -x side lets the balls in; the engine house stands on the far side.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/image.h"
#include "lib/mdl_writer.h"
#include "lib/mesh_parts.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kAtlas = 512;
constexpr int kDoorFrames = 46;  // the game shows frame trunc(danger x 45)

// Sizes of the machine.
constexpr float kMouth = 22;        // radius of the hole
constexpr float kRimTop = 12;       // the radar stands on it
constexpr float kRimOuter = 45;
constexpr float kWall = 48;
constexpr float kFloor = -13;
constexpr float kLip = kFloor - 3;  // where the channel floor drops into the pit
constexpr float kPitBottom = -54;
constexpr float kChannelHalfAngle = 0.663f;  // 38 degrees either side of -x
constexpr float kHingeY = 15, kHingeZ = 23;  // the jaws turn about lines along x

// Regions of "Crusher.dds" in pixels.
struct Rect {
    int x0, y0, x1, y1;
};
constexpr Rect kPlate{0, 0, 256, 128};        // riveted deck plates, tiling along u
constexpr Rect kHazard{256, 0, 512, 64};      // yellow and black stripes, tiling along u
constexpr Rect kWallPanel{256, 64, 512, 192}; // dark ribbed wall, tiling along u
constexpr Rect kPit{0, 128, 128, 384};        // metal above, glowing below, tiling along u
constexpr Rect kGlow{128, 128, 256, 256};     // the hot bottom of the pit
constexpr Rect kFloorPlate{128, 256, 256, 384};  // chevrons pointing into the mouth
constexpr Rect kTread{256, 192, 512, 320};    // the jaws' tread plate with a hazard edge
constexpr Rect kScorched{256, 320, 384, 448}; // the jaws' underside
constexpr Rect kSteel{384, 320, 448, 384};    // bright worn steel
constexpr Rect kLamp{448, 320, 512, 384};     // red warning lamps
constexpr Rect kSoot{384, 384, 448, 448};     // sooty chimney tops
constexpr Rect kDish{448, 384, 512, 448};     // the radar's white dish
constexpr Rect kGear{0, 384, 256, 512};       // toothed rollers, tiling along u
constexpr Rect kHousing{256, 448, 512, 512};  // the engine house's vented panels

// Texture coordinates kept a few pixels inside a region so that mip levels do not bleed.
void MapInto(Mesh& m, const Rect& r)
{
    const float inset = 3;
    MapIntoRect(m, (float(r.x0) + inset) / kAtlas, (float(r.y0) + inset) / kAtlas, (float(r.x1) - inset) / kAtlas,
                (float(r.y1) - inset) / kAtlas);
}

Mesh Mapped(Mesh m, const Rect& r)
{
    MapInto(m, r);
    return m;
}

// A ring of the rim over the arc outside the channel, split into pieces that each map a
// whole tiling region.
void AppendRimRing(Mesh& body, const std::vector<ProfilePoint>& profile, bool inward, const Rect& region, int pieces,
                   int slicesEach)
{
    const float a0 = kPi + kChannelHalfAngle, a1 = 3 * kPi - kChannelHalfAngle;
    for (int k = 0; k < pieces; ++k) {
        float from = a0 + (a1 - a0) * float(k) / float(pieces), to = a0 + (a1 - a0) * float(k + 1) / float(pieces);
        AppendMesh(body, Mapped(MakeLatheArc(profile, slicesEach, from, to, inward), region));
    }
}

// A flat polygon of (r, y) points standing at angle a, facing `outward`, fanned from
// `centre`; mapped by r and y over the region.
void AppendRadialCap(Mesh& body, const std::vector<ProfilePoint>& outline, ProfilePoint centre, float a, V3 outward,
                     const Rect& region)
{
    Mesh cap;
    auto place = [&](ProfilePoint p) {
        float u = (p.r - kMouth) / (kWall + 4 - kMouth), v = (kRimTop - p.y) / (kRimTop - kFloor);
        return PushVertex(cap, {p.r * std::cos(a), p.y, p.r * std::sin(a)}, outward, u, v);
    };
    uint16_t c = place(centre);
    std::vector<uint16_t> ring;
    for (const ProfilePoint& p : outline) ring.push_back(place(p));
    for (size_t i = 0; i < ring.size(); ++i) PushFacing(cap, c, ring[i], ring[(i + 1) % ring.size()], outward);
    AppendMesh(body, Mapped(cap, region));
}

Mesh Box(V3 half, V3 at, const Rect& region)
{
    Mesh b = Mapped(MakeBox(half), region);
    TransformMesh(b, {{1, 1, 1}, {0, 1, 0}, 0, at});
    return b;
}

Mesh CrusherBody()
{
    Mesh body;
    // The rim: deck, bevel, the striped drum wall and its foot sunk into the floor.
    AppendRimRing(body, {{kMouth, kRimTop}, {kRimOuter, kRimTop}}, false, kPlate, 4, 7);
    AppendRimRing(body, {{kRimOuter, kRimTop}, {kWall, kRimTop - 3}}, false, kSteel, 4, 7);
    AppendRimRing(body, {{kWall, kRimTop - 3}, {kWall, kFloor + 2}}, false, kHazard, 4, 7);
    AppendRimRing(body, {{kWall, kFloor + 2}, {kWall + 4, kFloor - 5}, {kWall + 4, kFloor - 11}}, false, kWallPanel, 4, 7);
    // The throat: the rim's inside down to the floor of the channel.
    AppendRimRing(body, {{kMouth, kRimTop}, {kMouth, kLip}}, true, kPit, 4, 7);
    // The channel's side walls.
    const std::vector<ProfilePoint> side = {{kMouth, kRimTop}, {kRimOuter, kRimTop}, {kWall, kRimTop - 3},
                                            {kWall, kFloor + 2}, {kWall + 1.1f, kFloor}, {30, kFloor}, {kMouth, kLip}};
    const float a0 = kPi + kChannelHalfAngle, a1 = kPi - kChannelHalfAngle;
    AppendRadialCap(body, side, {35, 0}, a0, {std::sin(a0), 0, -std::cos(a0)}, kWallPanel);
    AppendRadialCap(body, side, {35, 0}, a1, {-std::sin(a1), 0, std::cos(a1)}, kWallPanel);
    // The pit below the floor, all the way round, and its glowing bottom.
    for (int k = 0; k < 4; ++k) {
        Mesh pit = MakeLatheArc({{kMouth, kLip}, {kMouth, kPitBottom + 10}, {kMouth - 8, kPitBottom}}, 6,
                                kPi * float(k) / 2, kPi * float(k + 1) / 2, true);
        AppendMesh(body, Mapped(pit, kPit));
    }
    {
        Mesh bottom = MakeLatheArc({{0, kPitBottom}, {kMouth - 8, kPitBottom}}, 24, 0, 2 * kPi, true);
        for (MdlVertex& v : bottom.vertices) {
            v.u = 0.5f + v.x / (2 * (kMouth - 8));
            v.v = 0.5f + v.z / (2 * (kMouth - 8));
        }
        AppendMesh(body, Mapped(bottom, kGlow));
    }
    // The channel floor, with chevrons that point the way in; it dips at the lip of the
    // mouth, where the path's tail starts to sink.
    {
        Mesh floor;
        AppendGrid(floor, 3, 7, false, [&](int row, int column) {
            const float radii[3] = {kMouth - 0.5f, 30, kWall + 5}, heights[3] = {kLip, kFloor + 0.3f, kFloor + 0.3f};
            float a = kPi - kChannelHalfAngle + 2 * kChannelHalfAngle * float(column) / 6;
            V3 p{radii[row] * std::cos(a), heights[row], radii[row] * std::sin(a)};
            V3 n = row == 0 ? V3Normalize({0.3f, 1, 0}) : V3{0, 1, 0};
            return GridPoint{p, n, (p.x + kWall + 5) / (kWall + 5 - kMouth + 0.5f), 0.5f + p.z / 70};
        });
        AppendMesh(body, Mapped(floor, kFloorPlate));
    }
    // Two toothed rollers in the pit that the balls fall between.
    for (float z : {-10.0f, 10.0f}) {
        Mesh roller = Mapped(MakeCylinder(7, 10, 12, true), kGear);
        TransformMesh(roller, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, kPitBottom + 14, z}});
        AppendMesh(body, roller);
    }
    // Bollards with warning lamps either side of the way in.
    for (float a : {kPi - kChannelHalfAngle - 0.1f, kPi + kChannelHalfAngle + 0.1f}) {
        V3 at{(kWall + 5) * std::cos(a), kFloor + 15, (kWall + 5) * std::sin(a)};
        AppendMesh(body, Box({4, 15, 4}, at, kHazard));
        Mesh lamp = Mapped(MakeSphere(3.2f, 8, 4), kLamp);
        TransformMesh(lamp, {{1, 1, 1}, {0, 1, 0}, 0, {at.x, at.y + 16.5f, at.z}});
        AppendMesh(body, lamp);
    }
    // The engine house on the far side, with a rounded roof, two chimneys and a lamp
    // that looks into the mouth.
    {
        const float hx = 36, hy = 24;
        AppendMesh(body, Box({7, 12, 18}, {hx, hy, 0}, kHousing));
        Mesh roof;
        AppendGrid(roof, 2, 9, false, [&](int row, int column) {
            float t = kPi * float(column) / 8, z = row == 0 ? -18.0f : 18.0f;
            V3 n{std::cos(t), std::sin(t), 0};
            return GridPoint{{hx + 7 * n.x, hy + 12 + 6 * n.y, z}, n, float(column) / 8, float(row)};
        });
        for (float zs : {-1.0f, 1.0f}) {
            uint16_t centre = PushVertex(roof, {hx, hy + 12, 18 * zs}, {0, 0, zs}, 0.5f, 0.5f);
            std::vector<uint16_t> rim;
            for (int c = 0; c <= 8; ++c) {
                float t = kPi * float(c) / 8;
                rim.push_back(PushVertex(roof, {hx + 7 * std::cos(t), hy + 12 + 6 * std::sin(t), 18 * zs}, {0, 0, zs},
                                         0.5f + 0.5f * std::cos(t), 0.5f - 0.5f * std::sin(t)));
            }
            for (int c = 0; c < 8; ++c) PushFacing(roof, centre, rim[c], rim[c + 1], {0, 0, zs});
        }
        AppendMesh(body, Mapped(roof, kPlate));
        for (float z : {-11.0f, 11.0f}) {
            Mesh stack = Mapped(MakeCylinder(3.2f, 11, 10, false), kSteel);
            TransformMesh(stack, {{1, 1, 1}, {0, 1, 0}, 0, {hx + 1, hy + 12 + 14, z}});
            AppendMesh(body, stack);
            Mesh top = MakeLatheArc({{0, 0}, {3.4f, 0}}, 10, 0, 2 * kPi, false);
            TransformMesh(top, {{1, 1, 1}, {0, 1, 0}, 0, {hx + 1, hy + 12 + 25, z}});
            AppendMesh(body, Mapped(top, kSoot));
        }
        Mesh lamp = Mapped(MakeSphere(4, 8, 4), kLamp);
        TransformMesh(lamp, {{1, 1, 1}, {0, 1, 0}, 0, {hx - 7, hy + 8, 0}});
        AppendMesh(body, lamp);
    }
    // The blocks the jaws hinge on.
    for (float zs : {-1.0f, 1.0f}) AppendMesh(body, Box({24, 1.5f, 2.5f}, {0, kRimTop + 1.5f, zs * (kHingeZ + 1.5f)}, kSteel));
    return body;
}

// One jaw of the mouth, shut: a heavy plate over half the hole with teeth along its free
// edge, hinged on the side `zs` (+1 or -1). `teeth` gives the x of each tooth.
Mesh Jaw(float zs, std::initializer_list<float> teeth)
{
    Mesh jaw;
    const float inner = 1, outer = kHingeZ, y0 = kRimTop + 1, y1 = kRimTop + 4.5f;
    AppendMesh(jaw, Box({23, (y1 - y0) / 2, (outer - inner) / 2}, {0, (y0 + y1) / 2, zs * (inner + outer) / 2}, kTread));
    // Turn the plate's top and bottom to their own regions: tread on top, scorched below.
    for (MdlVertex& v : jaw.vertices)
        if (v.ny < -0.5f) {
            float u = (v.x + 23) / 46, w = (std::fabs(v.z) - inner) / (outer - inner);
            v.u = (float(kScorched.x0) + 3 + u * float(kScorched.x1 - kScorched.x0 - 6)) / kAtlas;
            v.v = (float(kScorched.y0) + 3 + w * float(kScorched.y1 - kScorched.y0 - 6)) / kAtlas;
        }
    for (float x : {-12.0f, 12.0f}) AppendMesh(jaw, Box({2, 1.5f, 9}, {x, y1 + 1.5f, zs * 12}, kSteel));
    // Teeth: square pyramids jutting past the plate's edge towards the other jaw.
    for (float x : teeth) {
        const V3 base[4] = {{x - 3.2f, y0, zs * inner}, {x + 3.2f, y0, zs * inner}, {x + 3.2f, y1, zs * inner},
                            {x - 3.2f, y1, zs * inner}};
        const V3 tip{x, (y0 + y1) / 2, -zs * 5};
        const V3 centre{x, (y0 + y1) / 2, zs * inner - zs * 2};
        const float uv[6] = {float(kSteel.x0 + 4) / kAtlas, float(kSteel.y0 + 4) / kAtlas,
                             float(kSteel.x1 - 4) / kAtlas, float(kSteel.y0 + 4) / kAtlas,
                             float(kSteel.x0 + 32) / kAtlas, float(kSteel.y1 - 4) / kAtlas};
        for (int k = 0; k < 4; ++k) {
            V3 a = base[k], b = base[(k + 1) % 4];
            V3 mid = V3Scale(V3Add(V3Add(a, b), tip), 1.0f / 3);
            PushFlatTriangle(jaw, a, b, tip, V3Sub(mid, centre), uv);
        }
    }
    // The hinge barrel.
    Mesh barrel = Mapped(MakeCylinder(2, 22, 8, false), kSteel);
    TransformMesh(barrel, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, kHingeY, zs * kHingeZ}});
    AppendMesh(jaw, barrel);
    return jaw;
}

float EaseInOut(float t) { return t * t * (3 - 2 * t); }

std::vector<Mesh> CrusherDoors()
{
    const Mesh left = Jaw(1, {-16, -8, 0, 8, 16}), right = Jaw(-1, {-12, -4, 4, 12});
    return MakeFrames(kDoorFrames, false, [&](float t) {
        // The jaws swing up about their hinges until they stand a little past upright.
        const float angle = 1.85f * EaseInOut(t);
        Mesh doors;
        for (int side = 0; side < 2; ++side) {
            const float zs = side == 0 ? 1.0f : -1.0f;
            Mesh jaw = side == 0 ? left : right;
            TransformMesh(jaw, {{1, 1, 1}, {0, 1, 0}, 0, {0, -kHingeY, -zs * kHingeZ}});
            TransformMesh(jaw, {{1, 1, 1}, {1, 0, 0}, zs * angle, {0, kHingeY, zs * kHingeZ}});
            AppendMesh(doors, jaw);
        }
        return doors;
    });
}

// The radar: a plinth, a mast and a dish tilted up towards +x, turned about y by the game.
Mesh CrusherRadar()
{
    Mesh radar;
    Mesh plinth = Mapped(MakeCylinder(5, 1, 12, true), kSteel);
    TransformMesh(plinth, {{1, 1, 1}, {0, 1, 0}, 0, {0, 1, 0}});
    AppendMesh(radar, plinth);
    Mesh mast = Mapped(MakeCylinder(1.3f, 7, 8, false), kSteel);
    TransformMesh(mast, {{1, 1, 1}, {0, 1, 0}, 0, {0, 9, 0}});
    AppendMesh(radar, mast);
    AppendMesh(radar, Box({1.2f, 1.6f, 3.5f}, {0, 16, 0}, kSteel));
    // The dish: a shallow bowl opening along +y before it is tilted, white inside and
    // grey outside, with a feed on a short arm at its focus.
    const std::vector<ProfilePoint> bowl = {{0, 0.4f}, {3.5f, 1.0f}, {6.5f, 2.4f}, {9, 4.4f}};
    Mesh inside = MakeLatheArc(bowl, 12, 0, 2 * kPi, true);
    for (MdlVertex& v : inside.vertices) {
        v.u = 0.5f + v.x / 18;
        v.v = 0.5f + v.z / 18;
    }
    Mesh outside = MakeLatheArc({{0, -0.4f}, {3.5f, 0.2f}, {6.5f, 1.6f}, {9, 3.6f}}, 12, 0, 2 * kPi, false);
    Mesh dish = Mapped(inside, kDish);
    AppendMesh(dish, Mapped(outside, kSteel));
    Mesh feed = Mapped(MakeCylinder(0.5f, 3, 6, false), kSteel);
    TransformMesh(feed, {{1, 1, 1}, {0, 1, 0}, 0, {0, 4.5f, 0}});
    AppendMesh(dish, feed);
    Mesh horn = Mapped(MakeSphere(1.1f, 6, 3), kLamp);
    TransformMesh(horn, {{1, 1, 1}, {0, 1, 0}, 0, {0, 7.8f, 0}});
    AppendMesh(dish, horn);
    // Facing +x and looking up at 35 degrees, on the yoke.
    TransformMesh(dish, {{1, 1, 1}, {0, 0, 1}, -(kPi / 2 - 0.61f), {1.5f, 17.5f, 0}});
    AppendMesh(radar, dish);
    return radar;
}

// The flame: two nested tongues of fire round the y axis, base near the rim, tip high
// above. Their surfaces ripple so that the two copies the game turns against each other
// flicker. Every normal points up: the flame is drawn lit, and this keeps it evenly
// bright all round.
Mesh CrusherFlame()
{
    Mesh flame;
    struct Shell {
        std::vector<ProfilePoint> profile;
        float v0, v1;
        uint32_t seed;
    } shells[] = {{{{0, 68}, {4, 56}, {8, 38}, {11, 18}, {13, 2}, {11, -10}, {6, -16}, {0, -17}}, 0.0f, 1.0f, 3},
                  {{{0, 40}, {4, 28}, {7, 10}, {7, -6}, {3, -13}, {0, -14}}, 0.3f, 1.0f, 9}};
    for (const Shell& s : shells) {
        Mesh m = MakeLatheArc(s.profile, 12, 0, 2 * kPi, false);
        const int ring = 13;
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            MdlVertex& v = m.vertices[i];
            const int row = int(i) / ring, column = int(i) % ring % 12;
            float wobble = 1 + 0.3f * (HashUnit(row, column, 0, s.seed) - 0.5f);
            v.x *= wobble;
            v.z *= wobble;
            v.nx = 0;
            v.ny = 1;
            v.nz = 0;
            v.u *= 2;  // two rounds of tongues
            v.v = s.v0 + (s.v1 - s.v0) * v.v;
        }
        AppendMesh(flame, m);
    }
    return flame;
}

// --- the skins ------------------------------------------------------------------------------

float Smooth(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgba Hex(uint32_t rgb) { return RgbaFromHex(rgb); }
Rgba Shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

// Fills a region from a function of (u, v) in 0..1 across it, and a little past its
// edges into the gutter.
void Paint(Image& atlas, const Rect& r, const std::function<Rgba(float u, float v)>& f)
{
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            float u = (float(x - r.x0) + 0.5f) / float(r.x1 - r.x0), v = (float(y - r.y0) + 0.5f) / float(r.y1 - r.y0);
            Rgba c = f(u, v);
            c.a = 1;
            PixelAt(atlas, x, y) = PackArgb(c);
        }
}

// Worn gunmetal: fine grain and a few scratches.
Rgba Metal(float u, float v, const Rgba& base, uint32_t seed, int periodU)
{
    float n = PeriodicFbm(u * float(periodU) * 4, v * 16, float(seed), periodU * 4, 16, 64, 4, 0.5f);
    float streak = PeriodicNoise(u * float(periodU) * 16, v * 2, float(seed) + 3, periodU * 16, 2, 64);
    return Shade(base, 1 + 0.12f * n + 0.05f * streak);
}

// A rivet head lit from above, centred at (cu, cv) in pixels-ish units.
float Rivet(float dx, float dy, float radius, float* light)
{
    float d = std::hypot(dx, dy);
    *light = d < radius ? std::clamp(0.5f - (dx + dy) / radius * 0.5f, 0.0f, 1.0f) : 0;
    return 1 - Smooth(radius * 0.85f, radius, d);
}

Rgba Stripes(float u, float v, float count)
{
    float s = std::fmod(u * count + v * 1.2f + 100, 1.0f);
    Rgba c = s < 0.5f ? Hex(0xF2C21B) : Hex(0x1C1C1E);
    // Soft edges and wear.
    float edge = std::min(std::fabs(s - 0.5f), std::min(s, 1 - s));
    c = MixRgba(Hex(0x6A5A20), c, Smooth(0.0f, 0.04f, edge));
    float n = PeriodicFbm(u * 32, v * 4, 11, 32, 4, 64, 4, 0.5f);
    return Shade(c, 0.92f + 0.14f * n);
}

Image CrusherSkin()
{
    Image atlas = MakeImage(kAtlas, kAtlas, 0xFF303438);
    const Rgba gunmetal = Hex(0x5A6470), dark = Hex(0x30363E);
    Paint(atlas, kPlate, [&](float u, float v) {
        // Deck plates, four across the region, with seams and rivets along them.
        Rgba c = Metal(u, v, gunmetal, 1, 4);
        float pu = std::fmod(u * 4, 1.0f);
        float seam = std::min(pu, 1 - pu);
        c = Shade(c, 0.7f + 0.3f * Smooth(0.0f, 0.02f, seam));
        float light, rivet = 0;
        for (float rv : {0.15f, 0.5f, 0.85f}) {
            float r = Rivet((std::remainder(u * 4, 1.0f)) * 64, (v - rv) * 128, 3.5f, &light);
            if (r > rivet) rivet = r;
            if (r > 0) c = MixRgba(c, Shade(Hex(0x8A949E), 0.7f + 0.6f * light), r);
        }
        // Rust creeping in from the mouth's edge.
        float rust = Smooth(0.3f, 0.0f, v) * Smooth(0.2f, 0.6f, PeriodicFbm(u * 8, v * 8, 4, 8, 8, 64, 4, 0.5f) + 0.3f);
        return MixRgba(c, Hex(0x7A4A2A), 0.6f * rust);
    });
    Paint(atlas, kHazard, [&](float u, float v) { return Stripes(u, v, 8); });
    Paint(atlas, kWallPanel, [&](float u, float v) {
        Rgba c = Metal(u, v, dark, 2, 4);
        float rib = std::fabs(std::remainder(u * 16, 1.0f));
        c = Shade(c, 0.8f + 0.35f * Smooth(0.35f, 0.1f, rib));
        return c;
    });
    Paint(atlas, kPit, [&](float u, float v) {
        // Dark metal at the top of the throat, glowing orange far down.
        Rgba c = Metal(u, v, Hex(0x3A3C40), 3, 1);
        float rib = std::fabs(std::remainder(u * 6, 1.0f));
        c = Shade(c, 0.75f + 0.3f * Smooth(0.3f, 0.05f, rib));
        float heat = Smooth(0.35f, 1.0f, v);
        Rgba hot = MixRgba(Hex(0xB8320C), Hex(0xFFB040), Smooth(0.75f, 1.0f, v));
        return MixRgba(c, hot, heat);
    });
    Paint(atlas, kGlow, [&](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float n = PeriodicFbm(u * 8, v * 8, 5, 8, 8, 64, 4, 0.5f);
        Rgba c = MixRgba(Hex(0xFFF0A0), Hex(0xFF7A1A), Smooth(0.0f, 0.6f, r + 0.2f * n));
        return MixRgba(c, Hex(0xA0260A), Smooth(0.6f, 1.0f, r));
    });
    Paint(atlas, kFloorPlate, [&](float u, float v) {
        // u runs towards the mouth: chevrons point along it.
        Rgba c = Metal(u, v, Hex(0x4A525C), 6, 1);
        float s = std::fmod(u * 4 - std::fabs(v - 0.5f) * 1.6f + 10, 1.0f);
        float chevron = Smooth(0.0f, 0.05f, s) * Smooth(0.45f, 0.4f, s);
        c = MixRgba(c, Hex(0xF2C21B), 0.9f * chevron);
        return MixRgba(c, Hex(0x1A1A1A), 0.5f * Smooth(0.4f, 0.5f, std::fabs(v - 0.5f)));
    });
    Paint(atlas, kTread, [&](float u, float v) {
        // Diamond tread on a heavy plate; a hazard border along the hinge and the teeth.
        Rgba c = Metal(u, v, Hex(0x6A7480), 7, 1);
        float a = std::fabs(std::remainder((u * 24 + v * 12), 1.0f)), b = std::fabs(std::remainder((u * 24 - v * 12), 1.0f));
        float bump = (1 - Smooth(0.05f, 0.15f, a)) * (1 - Smooth(0.2f, 0.4f, b));
        c = Shade(c, 1 + 0.35f * bump);
        float border = std::min(v, 1 - v);
        if (border < 0.14f) c = Stripes(u * 2, v, 8);
        return c;
    });
    Paint(atlas, kScorched, [&](float u, float v) {
        float n = PeriodicFbm(u * 8, v * 8, 8, 8, 8, 64, 4, 0.5f);
        return MixRgba(Hex(0x2A1A14), Hex(0x8A2A10), Smooth(-0.2f, 0.5f, n + 0.3f * (1 - v)));
    });
    Paint(atlas, kSteel, [&](float u, float v) { return Metal(u, v, Hex(0xA8B0B8), 9, 1); });
    Paint(atlas, kLamp, [&](float u, float v) {
        float r = std::hypot(u - 0.4f, v - 0.35f);
        return MixRgba(Hex(0xFFD0C0), Hex(0xE0180C), Smooth(0.0f, 0.35f, r));
    });
    Paint(atlas, kSoot, [&](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        return MixRgba(Hex(0x0A0A0A), Hex(0x505458), Smooth(0.6f, 0.95f, r));
    });
    Paint(atlas, kDish, [&](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f) * 2;
        float a = std::atan2(v - 0.5f, u - 0.5f);
        float panel = std::fabs(std::remainder(a / (2 * kPi) * 12, 1.0f)), ring = std::fabs(std::remainder(r * 3, 1.0f));
        Rgba c = Hex(0xE8ECEE);
        return Shade(c, 0.85f + 0.15f * Smooth(0.0f, 0.08f, std::min(panel, ring)));
    });
    Paint(atlas, kGear, [&](float u, float v) {
        // Teeth round the roller (u), worn bright on their crowns.
        float t = std::fabs(std::remainder(u * 12, 1.0f));
        Rgba c = Metal(u, v, Hex(0x505860), 10, 1);
        c = MixRgba(Shade(c, 0.45f), Hex(0xB8C0C8), Smooth(0.3f, 0.1f, t));
        return MixRgba(c, Hex(0xC05020), 0.35f * Smooth(0.5f, 1.0f, v));
    });
    Paint(atlas, kHousing, [&](float u, float v) {
        Rgba c = Metal(u, v, Hex(0x4E5864), 12, 1);
        // Vent slots.
        float slot = std::fabs(std::remainder(v * 10, 1.0f));
        if (u > 0.2f && u < 0.8f && v > 0.15f && v < 0.85f) c = MixRgba(c, Hex(0x101214), 1 - Smooth(0.12f, 0.2f, slot));
        float frame = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
        return Shade(c, 0.75f + 0.25f * Smooth(0.0f, 0.05f, frame));
    });
    return atlas;
}

// Tongues of fire on black: u once round (tiling), v from the tip (0) to the base (1).
// The game adds eight layers of it (two shells, both sides, two copies), so one layer is
// dim: where they pile up in the middle the fire burns yellow, at its edges orange.
Image FlameSkin()
{
    const int w = 128, h = 256;
    Image image = MakeImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (float(x) + 0.5f) / w, v = (float(y) + 0.5f) / h;
            const float height = 1 - v;  // 0 at the base
            // How high the fire reaches in this column: five tongues round, uneven.
            float tongues = 0.5f + 0.5f * std::cos(2 * kPi * (u * 5 + 0.15f * PeriodicNoise(u * 4, 0.5f, 3, 4, 4, 64)));
            float reach = 0.3f + 0.55f * tongues * (0.7f + 0.3f * (0.5f + 0.5f * PeriodicFbm(u * 8, 0.5f, 1, 8, 4, 64, 3, 0.5f)));
            float wisp = PeriodicFbm(u * 8, v * 6, 2, 8, 8, 64, 4, 0.55f);
            float k = Smooth(reach + 0.1f, reach - 0.3f, height + 0.15f * wisp);
            k *= Smooth(0.0f, 0.08f, v) * (1 - 0.4f * Smooth(0.8f, 1.0f, v));
            Rgba hot = MixRgba(Hex(0xFFD070), Hex(0xFF7A18), Smooth(0.0f, 0.45f, height));
            hot = MixRgba(hot, Hex(0xB02404), Smooth(0.4f, 0.9f, height));
            const float layer = 0.48f;
            Rgba c{hot.r * k * layer, hot.g * k * layer, hot.b * k * layer, k};
            PixelAt(image, x, y) = PackArgb(c);
        }
    return image;
}

// `bothSides`: drawn without culling, so the winding does not matter (the flame's normals
// all point up and say nothing about its sides).
bool WritePart(const std::string& folder, const char* name, const std::vector<Mesh>& frames, const char* texture,
               bool bothSides = false)
{
    if (frames.empty()) {
        std::fprintf(stderr, "crusher: %s has frames of different shapes\n", name);
        return false;
    }
    for (size_t k = 0; k < frames.size() && !bothSides; ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "crusher: %s frame %zu triangle %d is wound against its normals\n", name, k, bad);
            return false;
        }
    return WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, texture));
}

}  // namespace

bool GenerateCrushers(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    std::error_code error;
    std::filesystem::create_directories(models, error);
    std::filesystem::create_directories(textures, error);
    if (error) return false;
    bool ok = WritePart(models, "Crusher", {CrusherBody()}, "Crusher.dds");
    ok &= WritePart(models, "CrusherDoors", CrusherDoors(), "Crusher.dds");
    ok &= WritePart(models, "CrusherRadar", {CrusherRadar()}, "Crusher.dds");
    ok &= WritePart(models, "CrusherFlame", {CrusherFlame()}, "CrusherFlame.dds", true);
    const Image skin = CrusherSkin(), flame = FlameSkin();
    ok &= WriteDdsFile(textures + "/Crusher.dds", skin.argb, skin.width, skin.height, DDS_WRITE_ARGB8888, true);
    ok &= WriteDdsFile(textures + "/CrusherFlame.dds", flame.argb, flame.width, flame.height, DDS_WRITE_ARGB8888, true);
    return ok;
}
