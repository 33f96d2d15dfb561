// The end of the last level, read back through the game's readers and drawn as the game
// draws it (identity matrix, "E6_Icekill.dds", frames 1 to 61 at 30 a second): the whole
// monster stands in view of the play camera, breaks without jumps between frames and is
// gone by the last frame. Pictures of the break go to the test-output folder.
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
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;

std::vector<Mesh> EndingFrames()
{
    const char* path = "Models\\Common\\E6IcekillKilled";
    std::vector<uint8_t> bytes;
    ModelFileContents contents;
    if (!ReadGameFile((std::string(path) + ".mdl").c_str(), &bytes) ||
        !ParseModelFile(path, bytes.data(), bytes.size(), &contents) || !contents.hasMesh) {
        ADD_FAILURE() << "the ending's model does not parse";
        return {};
    }
    std::vector<Mesh> frames(contents.frameCount);
    for (uint32_t f = 0; f < contents.frameCount; ++f) {
        frames[f].indices.resize(size_t(contents.triangleCount) * 3);
        std::memcpy(frames[f].indices.data(), contents.indices, frames[f].indices.size() * 2);
        frames[f].vertices.resize(contents.vertexCount);
        std::memcpy(frames[f].vertices.data(), contents.vertices + size_t(f) * contents.vertexCount * 32,
                    frames[f].vertices.size() * 32);
    }
    return frames;
}

float Area(const Mesh& m)
{
    double area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MdlVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
        Vec3 cross = Vec3Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        area += Vec3Length(cross) / 2;
    }
    return float(area);
}

struct IceEnding : ::testing::Test {
    // A member, so that TearDown lets go of the loaded textures while their device lives.
    GfxFixture gfx;
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override
    {
        ShutdownAssetStore();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
};

}  // namespace

TEST_F(IceEnding, BreaksSmoothlyFromWholeToNothing)
{
    std::vector<Mesh> frames = EndingFrames();
    ASSERT_GE(frames.size(), 62u) << "the ending plays frames 1 to 61";
    for (size_t f = 0; f < frames.size(); ++f) ASSERT_EQ(FindMisWoundTriangle(frames[f]), -1) << "frame " << f;
    // Frame 0 is frame 1: the first drawn frame is the monster as it stood.
    for (size_t i = 0; i < frames[0].vertices.size(); ++i)
        ASSERT_NEAR(frames[0].vertices[i].y, frames[1].vertices[i].y, 1e-3f);
    // No piece leaps from one frame to the next (at 30 frames a second).
    for (size_t f = 1; f + 1 < frames.size(); ++f) {
        float worst = 0;
        for (size_t i = 0; i < frames[f].vertices.size(); ++i) {
            const MdlVertex &a = frames[f].vertices[i], &b = frames[f + 1].vertices[i];
            worst = std::max(worst, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
        }
        EXPECT_LT(worst, 16.0f) << "frame " << f;
    }
    // The shards fly apart, then melt to nothing by the last frame.
    auto spread = [](const Mesh& m) {
        float lo = 1e9f, hi = -1e9f;
        for (const MdlVertex& v : m.vertices) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
        return hi - lo;
    };
    EXPECT_GT(spread(frames[25]), spread(frames[1]) * 1.5f);
    EXPECT_LT(Area(frames[45]), Area(frames[1]) * 0.5f);
    EXPECT_LT(Area(frames[61]), Area(frames[1]) * 0.001f);
}

TEST_F(IceEnding, SeenFromThePlayCamera)
{
    ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
    GfxDevice* d = gfx.device;
    Assets.device = d;
    ApplyGameFixedStates(d);
    Model* model = LoadModel("Models\\Common\\E6IcekillKilled");
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->textureName, "E6_Icekill.dds");
    EXPECT_LT(model->triangleCount, 1000u);
    std::printf("E6IcekillKilled: %u triangles, %u frames\n", model->triangleCount, model->frameCount);
    GfxTexture* skin = LoadTexture("E6_Icekill.dds");
    ASSERT_NE(skin, nullptr);
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
    GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    GfxMaterial white = {};
    white.diffuse = white.ambient = {1, 1, 1, 1};
    GfxSetMaterial(d, white);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetTexture(d, 0, skin);
    const uint32_t water = 0xFF0C4460;
    long covered[62] = {};
    for (int frame : {1, 10, 20, 35, 61}) {
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, water, 1);
        GfxBeginScene(d);
        DrawModel(d, MatIdentity(), model, frame, true);
        GfxEndScene(d);
        const std::string name = "content_ice_ending_" + std::to_string(frame);
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, name.c_str());
        for (uint32_t p : picture) covered[frame] += !ColoursNear(p, water, 4);
        if (frame == 1) {
            // The whole monster is in the picture, clear of its edges.
            for (int x = 0; x < kWidth; ++x)
                for (int y : {0, kHeight - 1}) EXPECT_TRUE(ColoursNear(PixelAt(gfx, picture, x, y), water, 4));
            for (int y = 0; y < kHeight; ++y)
                for (int x : {0, kWidth - 1}) EXPECT_TRUE(ColoursNear(PixelAt(gfx, picture, x, y), water, 4));
        }
    }
    EXPECT_GT(covered[1], long(kWidth) * kHeight / 25) << "a monster, not a speck";
    EXPECT_GT(covered[10], covered[1] / 2);
    EXPECT_EQ(covered[61], 0) << "nothing is left when the ending stops drawing it";
}
