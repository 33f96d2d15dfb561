// The generated shared models, read back by the game's model reader: each loads with the
// frames its users step through and a texture that exists, every frame is wound for the
// game's fixed cull mode, and the animated ones move the way their users expect.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/mesh_builder.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

struct ModelCase {
    const char* name;
    uint32_t minFrames, maxFrames;
};

// What start-up and the loading screen load from "Models\Common\", with the frames their
// users need: explosions of 15 to 25 frames, the bomb appearing over 0 to 10, its lamp
// indexed by the clock's milliseconds / 64, the bar by its percentage.
const ModelCase kModels[] = {
    {"Ball", 1, 1},          {"BallBlow", 15, 25},   {"BallBlow01", 15, 25}, {"Bonus", 1, 1},
    {"BonusAim", 1, 1},      {"BombBody", 11, 11},   {"BombLed", 16, 16},    {"Pusher", 1, 1},
    {"PusherMotor", 1, 1},   {"ProgressBody", 1, 1}, {"ProgressBar", 100, 100}, {"LogoKv", 1, 1},
};

struct InstallFolderModels : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }

    // The frames of a model file as the game's parser sees them.
    std::vector<Mesh> Frames(const char* name)
    {
        std::string path = std::string("Models\\Common\\") + name;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadGameFile((path + ".mdl").c_str(), &bytes));
        ModelFileContents contents;
        if (!ParseModelFile(path.c_str(), bytes.data(), bytes.size(), &contents) || !contents.hasMesh) {
            ADD_FAILURE() << name << " does not parse";
            return {};
        }
        std::vector<Mesh> frames(contents.frameCount);
        for (uint32_t f = 0; f < contents.frameCount; ++f) {
            Mesh& m = frames[f];
            m.indices.resize(contents.triangleCount * 3);
            std::memcpy(m.indices.data(), contents.indices, m.indices.size() * 2);
            m.vertices.resize(contents.vertexCount);
            std::memcpy(m.vertices.data(), contents.vertices + size_t(f) * contents.vertexCount * 32,
                        m.vertices.size() * 32);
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

float SurfaceArea(const Mesh& m)
{
    double area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MdlVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
        double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
        area += std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
    }
    return float(area);
}

}  // namespace

TEST_F(InstallFolderModels, EachLoadsWithItsFramesAndATextureThatExists)
{
    GfxFixture gfx;
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        Model* model = LoadModel((std::string("Models\\Common\\") + c.name).c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_GE(model->frameCount, c.minFrames);
        EXPECT_LE(model->frameCount, c.maxFrames);
        EXPECT_GT(model->triangleCount, 0u);
        EXPECT_EQ(model->type, 0);  // drawn opaque in scenes; no name bits
        EXPECT_NE(LoadTexture(model->textureName), nullptr) << model->textureName;
    }
}

TEST_F(InstallFolderModels, EveryFrameIsWoundForTheFixedCullMode)
{
    for (const ModelCase& c : kModels) {
        std::vector<Mesh> frames = Frames(c.name);
        ASSERT_FALSE(frames.empty()) << c.name;
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_EQ(FindMisWoundTriangle(frames[f]), -1) << c.name << " frame " << f;
            for (const MdlVertex& v : frames[f].vertices)
                ASSERT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f) << c.name << " frame " << f;
        }
    }
}

TEST_F(InstallFolderModels, AnimationsStartWholeAndEndClean)
{
    // The ball is a ball of radius 13 (its polygon's corners a little outside, so that
    // it covers as much as the true sphere); explosions start as it and shrink to
    // nothing, so the last frame (held until the entry is deleted) shows nothing.
    Mesh ball = Frames("Ball")[0];
    EXPECT_NEAR(Extent(ball, &MdlVertex::x, true), 13, 0.3f);
    EXPECT_NEAR(Extent(ball, &MdlVertex::y, false), -13, 0.3f);
    for (const char* blow : {"BallBlow", "BallBlow01"}) {
        SCOPED_TRACE(blow);
        std::vector<Mesh> frames = Frames(blow);
        ASSERT_GE(frames.size(), 15u);
        EXPECT_NEAR(Extent(frames[0], &MdlVertex::x, true), 13, 0.5f);
        EXPECT_LT(SurfaceArea(frames.back()), 0.01f);
        EXPECT_GT(SurfaceArea(frames[0]), 1000.0f);
        // Midway it has spread beyond the ball.
        const Mesh& mid = frames[frames.size() / 2];
        EXPECT_GT(Extent(mid, &MdlVertex::x, true) - Extent(mid, &MdlVertex::x, false), 26.0f);
    }
    // The bomb pops up from nothing to the size of a ball by frame 10.
    std::vector<Mesh> bomb = Frames("BombBody");
    EXPECT_LT(Extent(bomb[0], &MdlVertex::x, true), 0.01f);
    EXPECT_NEAR(Extent(bomb[10], &MdlVertex::x, true), 12, 0.5f);
    // The lamp blinks: some frames larger than others, and it sits on top of the bomb.
    std::vector<Mesh> led = Frames("BombLed");
    float big = Extent(led[0], &MdlVertex::x, true), small = Extent(led[8], &MdlVertex::x, true);
    EXPECT_GT(big, small * 1.3f);
    EXPECT_GT(Extent(led[8], &MdlVertex::y, false), 12.0f);
}

TEST_F(InstallFolderModels, BarFillGrowsFromTheLeftInsideTheTube)
{
    std::vector<Mesh> bar = Frames("ProgressBar");
    Mesh tube = Frames("ProgressBody")[0];
    ASSERT_EQ(bar.size(), 100u);
    const float tubeLeft = Extent(tube, &MdlVertex::x, false), tubeRight = Extent(tube, &MdlVertex::x, true);
    EXPECT_LT(Extent(bar[0], &MdlVertex::y, true) - Extent(bar[0], &MdlVertex::y, false), 0.01f);  // empty
    float previous = -1e30f;
    for (int k = 1; k < 100; ++k) {
        float right = Extent(bar[k], &MdlVertex::x, true);
        EXPECT_GT(right, previous) << "frame " << k;
        previous = right;
        EXPECT_GT(Extent(bar[k], &MdlVertex::x, false), tubeLeft);
        EXPECT_LT(right, tubeRight);
        EXPECT_LT(Extent(bar[k], &MdlVertex::z, true), Extent(tube, &MdlVertex::z, true));
    }
    // Half way the fill reaches about the middle; at 99 it nearly fills the tube.
    float middle = Extent(bar[50], &MdlVertex::x, true);
    EXPECT_NEAR(middle, (tubeLeft + tubeRight) / 2, (tubeRight - tubeLeft) * 0.05f);
    EXPECT_GT(Extent(bar[99], &MdlVertex::x, true), tubeRight - 8);
}

TEST_F(InstallFolderModels, LogoSurfaceCoversTheScreenWhereverItIsHung)
{
    Mesh logo = Frames("LogoKv")[0];
    const float pi = 3.14159265f;
    const Mat4 loadingProj = MatPerspectiveFovLH(pi / 4, 1.3f, 1, 1750);
    const Mat4 loadingView = MatLookAtLH({0.1f, 0, -300}, {0, 0, 0}, {0, 1, 0});
    Mat4 logoMatrix = MatScaling(3.6975f, 1.3575f, 0.75f);
    logoMatrix.m[3][0] = -5.5f;
    // The menu camera: the logo hangs at the inverse view with 1 added to its z.
    const Mat4 menuProj = MatPerspectiveFovLH(pi / 4, 1.3f, 10, 1650);
    const Mat4 menuView = MatLookAtLH({0.1f, 400, -400}, {0, 0, 100}, {0, 1, 0});
    Mat4 hung;
    ASSERT_TRUE(MatInverse(menuView, &hung, nullptr));
    hung.m[3][2] += 1;
    struct Placement {
        const char* name;
        Mat4 world, view, proj;
    } placements[] = {{"loading", logoMatrix, loadingView, loadingProj}, {"menu", hung, menuView, menuProj}};
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        const Mat4 all = MatMultiply(MatMultiply(p.world, p.view), p.proj);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const MdlVertex& v : logo.vertices) {
            Vec4 clip = Vec3Transform({v.x, v.y, v.z}, all);
            ASSERT_GT(clip.w, 0);
            float z = clip.z / clip.w;
            EXPECT_GT(z, 0) << "in front of the near plane";
            EXPECT_LT(z, 1);
            minX = std::min(minX, clip.x / clip.w);
            maxX = std::max(maxX, clip.x / clip.w);
            minY = std::min(minY, clip.y / clip.w);
            maxY = std::max(maxY, clip.y / clip.w);
        }
        EXPECT_LE(minX, -1);
        EXPECT_GE(maxX, 1);
        EXPECT_LE(minY, -1);
        EXPECT_GE(maxY, 1);
    }
    // On the loading screen the picture is not cropped by more than a few percent.
    const Mat4 all = MatMultiply(MatMultiply(logoMatrix, loadingView), loadingProj);
    for (const MdlVertex& v : logo.vertices) {
        Vec4 clip = Vec3Transform({v.x, v.y, v.z}, all);
        EXPECT_LT(std::fabs(clip.x / clip.w), 1.05f);
        EXPECT_LT(std::fabs(clip.y / clip.w), 1.05f);
    }
}
