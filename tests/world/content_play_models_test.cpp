// The gameplay models and textures in the install folder, read back by the game's own
// readers: every file the trains, the ship, the bonuses and the train drawing ask for is
// there with the frames they step through; what is drawn many times a frame keeps to its
// triangle budget; the parts sit where the drawing code puts the balls; the decals leave
// the balls' poles plain.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/mesh_builder.h"
#include "platform/dds_file.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

struct GameplayContent : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }

    // The frames of "Models\Common\<name>" as the game's parser sees them.
    std::vector<Mesh> Frames(const char* name)
    {
        const std::string path = std::string("Models\\Common\\") + name;
        std::vector<uint8_t> bytes;
        ModelFileContents contents;
        if (!ReadGameFile((path + ".mdl").c_str(), &bytes) ||
            !ParseModelFile(path.c_str(), bytes.data(), bytes.size(), &contents) || !contents.hasMesh) {
            ADD_FAILURE() << name << " does not load";
            return {};
        }
        std::vector<Mesh> frames(contents.frameCount);
        for (uint32_t f = 0; f < contents.frameCount; ++f) {
            frames[f].indices.resize(contents.triangleCount * 3);
            std::memcpy(frames[f].indices.data(), contents.indices, frames[f].indices.size() * 2);
            frames[f].vertices.resize(contents.vertexCount);
            std::memcpy(frames[f].vertices.data(), contents.vertices + size_t(f) * contents.vertexCount * 32,
                        frames[f].vertices.size() * 32);
        }
        return frames;
    }
};

float Extent(const Mesh& m, float MdlVertex::*axis, bool highest)
{
    float best = highest ? -1e30f : 1e30f;
    for (const MdlVertex& v : m.vertices) best = highest ? std::max(best, v.*axis) : std::min(best, v.*axis);
    return best;
}

// The pixels of a texture as 0..1 luminance and colour, from its top level.
struct Picture {
    int width = 0, height = 0;
    std::vector<float> r, g, b;
    float Luma(int x, int y) const
    {
        const size_t i = size_t(y) * width + x;
        return 0.3f * r[i] + 0.6f * g[i] + 0.1f * b[i];
    }
};
Picture ReadTexture(const char* name)
{
    Picture p;
    std::vector<uint8_t> bytes;
    DdsImage image;
    if (!ReadGameFile((std::string("Textures\\") + name).c_str(), &bytes) ||
        !ParseDds(bytes.data(), bytes.size(), &image) || image.format != DDS_ARGB8888) {
        ADD_FAILURE() << name << " is not a 32-bit texture";
        return p;
    }
    p.width = image.width;
    p.height = image.height;
    for (int i = 0; i < p.width * p.height; ++i) {
        const uint8_t* px = image.level[0].data + size_t(i) * 4;  // B, G, R, A
        p.b.push_back(px[0] / 255.0f);
        p.g.push_back(px[1] / 255.0f);
        p.r.push_back(px[2] / 255.0f);
    }
    return p;
}

}  // namespace

TEST_F(GameplayContent, EveryModelAndTextureThePlayAsksForLoads)
{
    GfxFixture gfx;
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    // Models with the frames their users step through: the manipulator's recoil runs at
    // 30 frames a second while the next ball slides 3 units a frame from z = 0 to 30.
    const struct {
        const char* name;
        uint32_t frames;
    } models[] = {
        {"Ball", 1},      {"Pusher", 1},    {"PusherMotor", 1}, {"BombBody", 11}, {"BombLed", 16},
        {"bonus", 1},     {"BonusAim", 1},  {"ShipBody", 1},    {"ShipManip", 10}, {"ShipNext", 1},
        {"ShipTail", 1},  {"MegaRays", 1},  {"RaysWhirp", 1},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        Model* model = LoadModel((std::string("Models\\Common\\") + m.name).c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->frameCount, m.frames);
        EXPECT_NE(LoadTexture(model->textureName), nullptr) << model->textureName;
    }
    // Textures named in the code rather than by a model, spelled as the code spells them.
    const char* const textures[] = {
        "Decal01.dds",  "Decal02.dds",   "Decal03.dds",   "Decal04.dds",    "Decal05.dds",   "DecalJoker.dds",
        "BombTexMap.dds", "PusherM.dds", "Puz.dds",       "BallShadow.dds", "bite2.dds",     "MegaRays.dds",
        "BonusAim.dds", "BonusStop.dds", "BonusBomb.dds", "BonusJoker.dds", "BonusBack.dds", "BonusSlow.dds",
        "BonusMega.dds", "BonusEnv.dds", "Bonus.dds",     "ParticleFire.dds", "particleSand.dds", "Particle.dds",
        "Ripple.dds",   "ParticleExplode.dds", "particle1.dds", "particleRed.dds", "particleGreen.dds",
        "particleYellow.dds", "particlePink.dds",
    };
    for (const char* name : textures) EXPECT_NE(LoadTexture(name), nullptr) << name;
}

TEST_F(GameplayContent, ModelsDrawnManyTimesAFrameKeepToTheirBudget)
{
    // A frame of the busiest level may draw about 60 000 triangles with the shadow pass,
    // and llvmpipe lights some 6 million a second. Two long trains put about 200 balls on
    // screen, each pusher is drawn twice (its overlay), a big combo leaves a dozen
    // explosions playing, and falling bonuses are drawn again into the shadow map.
    const struct {
        const char* name;
        uint32_t most;
    } budgets[] = {
        {"Ball", 240},       {"BallBlow", 300}, {"BallBlow01", 240}, {"Pusher", 600}, {"PusherMotor", 120},
        {"BombBody", 400},   {"BombLed", 60},   {"bonus", 260},      {"ShipNext", 200},
    };
    for (const auto& b : budgets) {
        SCOPED_TRACE(b.name);
        std::vector<Mesh> frames = Frames(b.name);
        ASSERT_FALSE(frames.empty());
        const uint32_t triangles = uint32_t(frames[0].indices.size() / 3);
        EXPECT_LE(triangles, b.most);
        RecordProperty(b.name, int(triangles));
    }
}

TEST_F(GameplayContent, EveryFrameIsWoundForTheFixedCullMode)
{
    for (const char* name : {"ShipBody", "ShipManip", "ShipNext", "ShipTail", "MegaRays", "RaysWhirp", "Pusher",
                             "PusherMotor", "bonus", "BallBlow"}) {
        std::vector<Mesh> frames = Frames(name);
        ASSERT_FALSE(frames.empty()) << name;
        for (size_t f = 0; f < frames.size(); ++f) ASSERT_EQ(FindMisWoundTriangle(frames[f]), -1) << name << " frame " << f;
    }
}

TEST_F(GameplayContent, PusherNosesTheLastBallAndSpinsItsPropellerOnItsAxis)
{
    // The game points the pusher's x axis along the path at the balls; the ball after it
    // sits 23.1 ahead, so its surface is 10.1 from the pusher's centre.
    Mesh pusher = Frames("Pusher")[0], motor = Frames("PusherMotor")[0];
    EXPECT_LE(Extent(pusher, &MdlVertex::x, true), 10.1f);
    EXPECT_GE(Extent(pusher, &MdlVertex::x, true), 9.5f);
    EXPECT_LT(Extent(pusher, &MdlVertex::x, false), -15.0f) << "the machine lies behind its nose";
    // The propeller, turned about x by the game, stays on that axis behind the hull: its
    // surface is balanced about the axis.
    for (const MdlVertex& v : motor.vertices) {
        EXPECT_LT(v.x, -18.0f);
        EXPECT_LT(std::hypot(v.y, v.z), 7.5f);
    }
    double area = 0, y = 0, z = 0;
    for (size_t i = 0; i + 2 < motor.indices.size(); i += 3) {
        const MdlVertex &a = motor.vertices[motor.indices[i]], &b = motor.vertices[motor.indices[i + 1]],
                        &c = motor.vertices[motor.indices[i + 2]];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        const double w = std::sqrt(std::pow(uy * vz - uz * vy, 2) + std::pow(uz * vx - ux * vz, 2) + std::pow(ux * vy - uy * vx, 2));
        area += w;
        y += w * (a.y + b.y + c.y) / 3;
        z += w * (a.z + b.z + c.z) / 3;
    }
    EXPECT_NEAR(y / area, 0, 0.05);
    EXPECT_NEAR(z / area, 0, 0.05);
}

TEST_F(GameplayContent, ShipHoldsItsBallsWhereTheGameDrawsThem)
{
    // The held ball (radius 13) hangs at (0, -7, 30) of the ship; nothing of the body or
    // the resting hands pokes into it, while the hands reach round it.
    const float bx = 0, by = -7, bz = 30;
    auto distance = [&](const MdlVertex& v) { return std::hypot(v.x - bx, std::hypot(v.y - by, v.z - bz)); };
    std::vector<Mesh> manip = Frames("ShipManip"), body = Frames("ShipBody");
    ASSERT_EQ(manip.size(), 10u);
    ASSERT_EQ(body.size(), 1u);
    float nearest = 1e9f;
    for (const Mesh* m : {&body[0], &manip[0]})
        for (const MdlVertex& v : m->vertices) nearest = std::min(nearest, distance(v));
    EXPECT_GT(nearest, 13.0f);
    EXPECT_LT(nearest, 14.0f) << "the hands hold the ball";
    // The recoil swings the hand open and brings it back to rest by the last frame.
    EXPECT_GT(Extent(manip[4], &MdlVertex::x, true), Extent(manip[0], &MdlVertex::x, true) + 4);
    for (size_t i = 0; i < manip[0].vertices.size(); ++i) {
        ASSERT_NEAR(manip[9].vertices[i].x, manip[0].vertices[i].x, 1e-3f);
        ASSERT_NEAR(manip[9].vertices[i].z, manip[0].vertices[i].z, 1e-3f);
    }
    // The propeller is centred on its axis (the game turns it about z) and reaches about
    // as far out as the bubbles it leaves during the entrance (14 from the axis).
    Mesh tail = Frames("ShipTail")[0];
    float reach = 0;
    for (const MdlVertex& v : tail.vertices) reach = std::max(reach, std::hypot(v.x, v.y));
    EXPECT_GT(reach, 10.0f);
    EXPECT_LT(reach, 14.0f);
    // The next ball is a small ball, mapped like the real one so its decal shows.
    Mesh next = Frames("ShipNext")[0];
    EXPECT_NEAR(Extent(next, &MdlVertex::u, false), 0, 1e-4f);
    EXPECT_NEAR(Extent(next, &MdlVertex::u, true), 1, 1e-4f);
    EXPECT_GT(Extent(next, &MdlVertex::y, false), 8.0f) << "it sits on the ship's back";
}

TEST_F(GameplayContent, DecalsLeaveTheBallsPolesPlain)
{
    // The ball's texture rows gather into a point at each pole: a symbol there shows as a
    // dark cap. Every decal keeps its symbols on the equator band and the caps white.
    for (const char* name : {"Decal01.dds", "Decal02.dds", "Decal03.dds", "Decal04.dds", "Decal05.dds"}) {
        SCOPED_TRACE(name);
        Picture p = ReadTexture(name);
        ASSERT_GT(p.width, 0);
        const int cap = p.height / 8;
        double top = 0, bottom = 0;
        for (int y = 0; y < cap; ++y)
            for (int x = 0; x < p.width; ++x) {
                top += p.Luma(x, y);
                bottom += p.Luma(x, p.height - 1 - y);
            }
        EXPECT_GT(top / (cap * p.width), 0.95);
        EXPECT_GT(bottom / (cap * p.width), 0.95);
        float darkest = 1;
        for (int x = 0; x < p.width; ++x)
            for (int y = p.height * 3 / 8; y < p.height * 5 / 8; ++y) darkest = std::min(darkest, p.Luma(x, y));
        EXPECT_LT(darkest, 0.35f) << "the symbol is on the band";
    }
}

TEST_F(GameplayContent, EachBonusKindHasATextureOfItsOwn)
{
    // The seven kinds, and the capsule's own texture that no kind uses.
    const char* const names[] = {"BonusAim.dds",  "BonusStop.dds", "BonusBomb.dds", "BonusJoker.dds",
                                 "BonusBack.dds", "BonusSlow.dds", "BonusMega.dds", "Bonus.dds"};
    std::vector<Picture> pictures;
    for (const char* name : names) pictures.push_back(ReadTexture(name));
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            ASSERT_EQ(pictures[a].r.size(), pictures[b].r.size());
            double differ = 0;
            for (size_t i = 0; i < pictures[a].r.size(); ++i)
                differ += std::fabs(pictures[a].r[i] - pictures[b].r[i]) + std::fabs(pictures[a].g[i] - pictures[b].g[i]) +
                          std::fabs(pictures[a].b[i] - pictures[b].b[i]);
            EXPECT_GT(differ / double(pictures[a].r.size()), 0.15) << names[a] << " and " << names[b];
        }
}
