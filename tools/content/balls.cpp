// The balls of the trains and what happens to them: the ball itself, its two explosions,
// the five symbol decals and the joker's, the reflection of a fish bubble and the soft
// shadow under every ball. A ball's radius is 13 world units.
//
// Up to two long trains are on screen at once and every ball is drawn each frame, so
// the ball and its explosions are kept to a couple of hundred triangles: seen from the
// play camera a ball is about 30 pixels wide, where 14 segments around and 7 from pole
// to pole still give a round outline and smooth light.
#include <cmath>

#include "content/content.h"
#include "lib/content_output.h"
#include "lib/noise.h"
#include "lib/texture_builders.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBallRadius = 13;
constexpr int kBallSlices = 14, kBallStacks = 7;

float EaseOutCubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

// Seen from any side the sphere's outline is a polygon of 14 corners; they sit a little
// outside radius 13, so that the polygon covers as much of the picture as the true ball
// and neighbours in a train meet without gaps.
static_assert(kBallSlices == 2 * kBallStacks, "the same corners all round and from pole to pole");
const float kOutlineRadius = kBallRadius * std::sqrt(kPi / (kBallSlices / 2 * std::sin(2 * kPi / kBallSlices)));

Mesh MakeBall() { return MakeSphere(kOutlineRadius, kBallSlices, kBallStacks); }

// The ball breaks into shards that fly apart, tumble and shrink to nothing. The shards
// tile the ball's own sphere, so the first frame is exactly the ball. Each is a thin
// shell: its outside a patch of two quads of the sphere, its inside one flat quad.
std::vector<Mesh> MakeBallBurst(int frameCount)
{
    const int down = 1, around = 2;  // sphere quads per shard
    const int stacks = kBallStacks / down, slices = kBallSlices / around;
    const Mesh sphere = MakeSphere(kOutlineRadius, kBallSlices, kBallStacks);
    const int ring = kBallSlices + 1;
    return MakeFrames(frameCount, false, [&](float t) {
        Mesh out;
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                auto at = [&](int a, int b) -> const MdlVertex& {
                    return sphere.vertices[(i * down + a) * ring + j * around + b];
                };
                V3 dir{0, 0, 0};
                for (int a = 0; a <= down; ++a)
                    for (int b = 0; b <= around; ++b) dir = {dir.x + at(a, b).nx, dir.y + at(a, b).ny, dir.z + at(a, b).nz};
                const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                dir = {dir.x / length, dir.y / length, dir.z / length};
                const V3 centre{dir.x * kOutlineRadius, dir.y * kOutlineRadius, dir.z * kOutlineRadius};
                const int id = i * slices + j;
                const float speed = 22 + 16 * HashUnit(id, 0, 0, 77);
                const float spin = (2 + 5 * HashUnit(id, 1, 0, 77)) * t;
                const float shrink = 1 - t * t;
                PartTransform place;
                place.scale = {shrink, shrink, shrink};
                place.axis = {HashUnit(id, 2, 0, 77) - 0.5f, HashUnit(id, 3, 0, 77) - 0.5f, HashUnit(id, 4, 0, 77) - 0.5f};
                place.angle = spin;
                const float fly = speed * EaseOutCubic(t);
                place.position = {centre.x + dir.x * fly, centre.y + dir.y * fly + 8 * t * t, centre.z + dir.z * fly};
                Mesh shard;
                for (int a = 0; a <= down; ++a)
                    for (int b = 0; b <= around; ++b) {
                        const MdlVertex& c = at(a, b);
                        PushVertex(shard, {c.x - centre.x, c.y - centre.y, c.z - centre.z}, {c.nx, c.ny, c.nz}, c.u, c.v);
                    }
                for (int a = 0; a < down; ++a)
                    for (int b = 0; b < around; ++b) {
                        const uint16_t p00 = uint16_t(a * (around + 1) + b), p01 = uint16_t(p00 + 1);
                        const uint16_t p10 = uint16_t(p00 + around + 1), p11 = uint16_t(p10 + 1);
                        // The sphere's own order; at a pole one of the two is a sliver.
                        if (i * down + a > 0) PushTriangle(shard, p00, p01, p10);
                        if (i * down + a + 1 < kBallStacks) PushTriangle(shard, p01, p11, p10);
                    }
                // The inside: the patch's four corners pulled in, facing the centre.
                const float depth = 0.8f;
                const V3 inward{-dir.x, -dir.y, -dir.z};
                uint16_t corner[4];
                const int corners[4][2] = {{0, 0}, {0, around}, {down, around}, {down, 0}};
                for (int c = 0; c < 4; ++c) {
                    const MdlVertex& v = at(corners[c][0], corners[c][1]);
                    corner[c] = PushVertex(shard, {v.x * depth - centre.x, v.y * depth - centre.y, v.z * depth - centre.z},
                                           inward, v.u, v.v);
                }
                // The outside runs (0,0) (0,k) (k,k) positively about the outward normal.
                if (i > 0) PushTriangle(shard, corner[0], corner[2], corner[1]);
                if (i + 1 < stacks) PushTriangle(shard, corner[0], corner[3], corner[2]);
                AppendMesh(out, shard, place);
            }
        return out;
    });
}

// The ball is wrung into a spinning disc that widens and vanishes: the whirlpool's pull.
std::vector<Mesh> MakeBallTwist(int frameCount)
{
    const Mesh sphere = MakeSphere(kOutlineRadius, kBallSlices, kBallStacks);
    return MakeFrames(frameCount, false, [&](float t) {
        Mesh out = sphere;
        float wide = 1 + 1.4f * t, flat = 1 - 0.6f * t, shrink = 1 - t * t;
        for (MdlVertex& v : out.vertices) {
            float angle = 6 * t * t + 0.8f * t * (v.y / kBallRadius);
            float c = std::cos(angle), s = std::sin(angle);
            float x = v.x * wide * shrink, y = v.y * flat * shrink + 10 * t, z = v.z * wide * shrink;
            v.x = x * c - z * s;
            v.z = x * s + z * c;
            v.y = y;
        }
        // The twist bends the surface unevenly; take the normals from the new shape.
        RecomputeNormals(out);
        return out;
    });
}

bool WriteDecals(const std::string& folder)
{
    // Balls modulate the decal with their material: white keeps the colour, the dark
    // symbol darkens it, so the shape reads in every colour set.
    const Rgba paper{1, 1, 1, 1}, ink{0.22f, 0.22f, 0.26f, 1};
    const float size = 0.55f;
    bool ok = true;
    ok &= WriteTexture(folder, "Decal01.dds", MakeSphereDecal(256, 128, Symbol::Ring, paper, ink, size));
    ok &= WriteTexture(folder, "Decal02.dds", MakeSphereDecal(256, 128, Symbol::Triangle, paper, ink, size));
    ok &= WriteTexture(folder, "Decal03.dds", MakeSphereDecal(256, 128, Symbol::Square, paper, ink, size));
    ok &= WriteTexture(folder, "Decal04.dds", MakeSphereDecal(256, 128, Symbol::Star, paper, ink, size));
    ok &= WriteTexture(folder, "Decal05.dds", MakeSphereDecal(256, 128, Symbol::Wave, paper, ink, size));
    // The joker is blended by signed add: mid grey leaves the colour alone, the star
    // brightens it and its outline darkens it.
    Image joker = MakeSphereDecal(256, 128, Symbol::Star, {0.5f, 0.5f, 0.5f, 1}, {0.18f, 0.18f, 0.2f, 1}, 0.62f);
    Image star = MakeSphereDecal(256, 128, Symbol::Star, {0, 0, 0, 0}, {0.95f, 0.95f, 0.9f, 1}, 0.5f);
    for (size_t i = 0; i < joker.argb.size(); ++i) {
        Rgba s = UnpackArgb(star.argb[i]);
        if (s.a > 0) joker.argb[i] = PackArgb(MixRgba(UnpackArgb(joker.argb[i]), {s.r, s.g, s.b, 1}, s.a));
    }
    ok &= WriteTexture(folder, "DecalJoker.dds", joker);
    return ok;
}

bool WriteBubbleAndShadow(const std::string& folder)
{
    bool ok = true;
    // Bubble: a reflection added signed to the ball colour, so mid grey is neutral.
    ok &= WriteTexture(folder, "Puz.dds", MakeEnvironmentMap(128, {0.85f, 0.9f, 0.95f, 1}, {0.5f, 0.52f, 0.55f, 1},
                                                             {0.38f, 0.4f, 0.45f, 1}, 0.9f, 6));
    // Shadow: dark in the middle with alpha to match, white and clear at the edge, so it
    // darkens the shadow map whether it is blended by its alpha or multiplied.
    Image shadow = MakeImage(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float dx = (float(x) + 0.5f) / 32 - 1, dy = (float(y) + 0.5f) / 32 - 1;
            float r2 = dx * dx + dy * dy;
            float k = r2 < 1 ? std::pow(1 - r2, 1.5f) * 0.8f : 0;
            PixelAt(shadow, x, y) = PackArgb({1 - k, 1 - k, 1 - k, k});
        }
    ok &= WriteTexture(folder, "BallShadow.dds", shadow);
    return ok;
}

}  // namespace

bool GenerateBalls(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    if (!MakeContentFolder(models) || !MakeContentFolder(textures)) return false;
    bool ok = true;
    ok &= WriteCheckedModel(models, "Ball", {MakeBall()}, "Decal01.dds");
    ok &= WriteCheckedModel(models, "BallBlow", MakeBallBurst(20), "Decal01.dds");
    ok &= WriteCheckedModel(models, "BallBlow01", MakeBallTwist(18), "Decal01.dds");
    ok &= WriteDecals(textures);
    ok &= WriteBubbleAndShadow(textures);
    return ok;
}
