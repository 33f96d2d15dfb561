// The generated crusher, read back through the game's readers: its four models and
// their textures load, the machine with its jaws and radar stays within its share of a
// frame's triangles, the jaws open through every frame the danger picks, balls roll in
// and sink along the path's tail without touching the machine, and the flame is made for
// additive drawing. A picture from the play camera shows it at danger 0, 0.5 and 1.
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
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
constexpr float kBallRadius = 13;

std::vector<Mesh> Frames(const std::string& name)
{
    const std::string path = "Models\\Common\\" + name;
    std::vector<uint8_t> bytes;
    ModelFileContents contents;
    if (!ReadGameFile((path + ".mdl").c_str(), &bytes) ||
        !ParseModelFile(path.c_str(), bytes.data(), bytes.size(), &contents) || !contents.hasMesh) {
        ADD_FAILURE() << name << " does not parse";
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

Vec3 At(const MdlVertex& v) { return {v.x, v.y, v.z}; }

// Distance from p to the triangle abc.
float DistanceToTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    Vec3 ab = Vec3Sub(b, a), ac = Vec3Sub(c, a), ap = Vec3Sub(p, a);
    float d1 = Vec3Dot(ab, ap), d2 = Vec3Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return Vec3Length(ap);
    Vec3 bp = Vec3Sub(p, b);
    float d3 = Vec3Dot(ab, bp), d4 = Vec3Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return Vec3Length(bp);
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return Vec3Length(Vec3Sub(p, Vec3Add(a, Vec3Scale(ab, d1 / (d1 - d3)))));
    Vec3 cp = Vec3Sub(p, c);
    float d5 = Vec3Dot(ab, cp), d6 = Vec3Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return Vec3Length(cp);
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return Vec3Length(Vec3Sub(p, Vec3Add(a, Vec3Scale(ac, d2 / (d2 - d6)))));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
        Vec3 bc = Vec3Sub(c, b);
        return Vec3Length(Vec3Sub(p, Vec3Add(b, Vec3Scale(bc, (d4 - d3) / ((d4 - d3) + (d5 - d6))))));
    }
    float denom = 1 / (va + vb + vc);
    Vec3 q = Vec3Add(a, Vec3Add(Vec3Scale(ab, vb * denom), Vec3Scale(ac, vc * denom)));
    return Vec3Length(Vec3Sub(p, q));
}

float Clearance(const Mesh& m, Vec3 p)
{
    float best = 1e9f;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        best = std::min(best, DistanceToTriangle(p, At(m.vertices[m.indices[i]]), At(m.vertices[m.indices[i + 1]]),
                                                 At(m.vertices[m.indices[i + 2]])));
    return best;
}

// Whether a ray from o along d meets a triangle of the mesh.
bool RayHits(const Mesh& m, Vec3 o, Vec3 d)
{
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = At(m.vertices[m.indices[i]]), b = At(m.vertices[m.indices[i + 1]]), c = At(m.vertices[m.indices[i + 2]]);
        Vec3 e1 = Vec3Sub(b, a), e2 = Vec3Sub(c, a), h = Vec3Cross(d, e2);
        float det = Vec3Dot(e1, h);
        if (std::fabs(det) < 1e-9f) continue;
        Vec3 s = Vec3Sub(o, a);
        float u = Vec3Dot(s, h) / det;
        Vec3 q = Vec3Cross(s, e1);
        float v = Vec3Dot(d, q) / det, t = Vec3Dot(e2, q) / det;
        if (u >= 0 && v >= 0 && u + v <= 1 && t > 0) return true;
    }
    return false;
}

struct CrusherInstallFolder : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }
};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }

}  // namespace

TEST_F(CrusherInstallFolder, PartsLoadWithinTheirTriangleShare)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    uint32_t machine = 0;
    for (const char* name : {"Crusher", "CrusherDoors", "CrusherRadar", "CrusherFlame"}) {
        SCOPED_TRACE(name);
        Model* model = LoadModel((std::string("Models\\Common\\") + name).c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->type, 0);
        // The flame's texture is the one its file names; the others take the scene
        // object's, which the level scenes give as the machine's own.
        EXPECT_NE(LoadTexture(model->textureName), nullptr) << model->textureName;
        if (std::strcmp(name, "CrusherFlame") != 0) {
            EXPECT_STREQ(model->textureName, "Crusher.dds");
            machine += model->triangleCount;
        }
        std::printf("%s: %u triangles, %u frames\n", name, model->triangleCount, model->frameCount);
    }
    // Two crushers and their flames in the busiest frame stay a small part of its 60 k.
    EXPECT_LT(machine, 2000u);
    EXPECT_GE(LoadModel("Models\\Common\\CrusherDoors")->frameCount, 46u);
    EXPECT_LE(LoadModel("Models\\Common\\CrusherFlame")->triangleCount, 400u);
    ShutdownAssetStore();
}

TEST_F(CrusherInstallFolder, JawsOpenWithEveryFrameTheDangerPicks)
{
    std::vector<Mesh> doors = Frames("CrusherDoors");
    ASSERT_GE(doors.size(), 46u);
    // Looking straight down into the mouth: shut, the jaws cover it; they uncover more of
    // it with every frame, half of it by danger 0.5 (frame 22) and all of it wide open.
    auto uncovered = [&](const Mesh& m) {
        int open = 0, rays = 0;
        for (float x = -18; x <= 18; x += 4)
            for (float z = -18; z <= 18; z += 4) {
                if (x * x + z * z > 19 * 19) continue;
                ++rays;
                open += !RayHits(m, {x, 80, z}, {0, -1, 0});
            }
        return float(open) / float(rays);
    };
    float previous = -1;
    for (size_t f = 0; f < doors.size(); ++f) {
        float now = uncovered(doors[f]);
        EXPECT_GE(now, previous) << "frame " << f;
        previous = now;
        EXPECT_EQ(FindMisWoundTriangle(doors[f]), -1) << "frame " << f;
    }
    EXPECT_LT(uncovered(doors[0]), 0.05f);
    EXPECT_GT(uncovered(doors[22]), 0.4f);
    EXPECT_GT(uncovered(doors[45]), 0.95f);
    float top = -1e9f;
    for (const MdlVertex& v : doors[45].vertices) top = std::max(top, v.y);
    EXPECT_GT(top, 30.0f) << "wide open, the jaws stand tall";
}

TEST_F(CrusherInstallFolder, BallsRollInAndSinkWithoutTouchingTheMachine)
{
    // The path arrives along +x and ends 26 units before the crusher's origin; the game
    // adds a tail 7, 16, 20 and 22 units on that drops 1, 5, 11 and 34 (the bottom of the
    // hole). A ball follows it through the open jaws until it is below the floor.
    const Mesh body = Frames("Crusher")[0];
    const Mesh open = Frames("CrusherDoors")[45];
    const Vec3 path[] = {{-140, 0, 0}, {-26, 0, 0}, {-19, -1, 0}, {-10, -5, 0}, {-6, -11, 0}, {-4, -34, 0}};
    for (size_t i = 0; i + 1 < std::size(path); ++i)
        for (int k = 0; k < 10; ++k) {
            Vec3 p = Vec3Lerp(path[i], path[i + 1], float(k) / 10);
            if (p.y < -13 - 8) continue;  // deep in the pit, the rollers take it
            SCOPED_TRACE(testing::Message() << "ball at " << p.x << ", " << p.y);
            EXPECT_GT(Clearance(body, p), kBallRadius - 0.5f);
            EXPECT_GT(Clearance(open, p), kBallRadius);
        }
    // Ball centres sit 13 above the floor: the channel's floor carries them.
    EXPECT_LT(Clearance(body, {-35, 0, 0}), kBallRadius + 1);
}

TEST_F(CrusherInstallFolder, FlameTextureIsBlackWhereThereIsNoFire)
{
    Model* flameFile = nullptr;
    {
        GfxFixture gfx;
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
        Assets.device = gfx.device;
        flameFile = LoadModel("Models\\Common\\CrusherFlame");
        ASSERT_NE(flameFile, nullptr);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile((std::string("Textures\\") + flameFile->textureName).c_str(), &bytes));
        ShutdownAssetStore();
        DdsImage image;
        ASSERT_TRUE(ParseDds(bytes.data(), bytes.size(), &image));
        ASSERT_EQ(image.format, DDS_ARGB8888);
        auto rgb = [&](int x, int y) {
            const uint8_t* p = image.level[0].data + (size_t(y) * image.width + x) * 4;
            return std::max({p[0], p[1], p[2]});
        };
        // Drawn added onto the scene: the top row (the tips) is black, the lower half
        // burns.
        int brightest = 0;
        for (int x = 0; x < image.width; ++x) {
            EXPECT_LE(rgb(x, 0), 4) << x;
            for (int y = image.height / 2; y < image.height; ++y) brightest = std::max(brightest, int(rgb(x, y)));
        }
        EXPECT_GE(brightest, 100);
        // The tongues tile round the flame: the left and right columns meet.
        for (int y = 0; y < image.height; y += 8) EXPECT_NEAR(rgb(0, y), rgb(image.width - 1, y), 40) << y;
    }
}

TEST_F(CrusherInstallFolder, PictureAtDangerNoneHalfAndFull)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
    Assets.device = gfx.device;
    GfxDevice* d = gfx.device;
    ApplyGameFixedStates(d);
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
    GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    Model* body = LoadModel("Models\\Common\\Crusher");
    Model* doors = LoadModel("Models\\Common\\CrusherDoors");
    Model* radar = LoadModel("Models\\Common\\CrusherRadar");
    Model* flame = LoadModel("Models\\Common\\CrusherFlame");
    ASSERT_TRUE(body && doors && radar && flame);
    GfxTexture* skin = LoadTexture("Crusher.dds");
    GfxTexture* fire = LoadTexture(flame->textureName);
    ASSERT_TRUE(skin && fire);
    GfxMaterial white = {};
    white.diffuse = white.ambient = {1, 1, 1, 1};

    const float dangers[3] = {0, 0.5f, 1};
    Mat4 worlds[3];
    for (int i = 0; i < 3; ++i)
        worlds[i] = MatMultiply(MatRotationY(-kPi / 2 + 0.5f * float(i - 1)), MatTranslation(-230 + 230 * float(i), 40, 170));
    const float radarAngle = 1.1f;
    const uint32_t water = 0xFF0E5570;

    auto drawAll = [&](bool flames, bool shut) {
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, water, 1);
        GfxBeginScene(d);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetMaterial(d, white);
        // The sea floor the crushers stand on.
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetTexture(d, 0, nullptr);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
        GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFFB8A47A);
        GfxSetTransform(d, GFX_WORLD, MatMultiply(MatRotationX(kPi / 2), MatTranslation(0, 27, 0)));
        DrawMeshQuad(d, -900, -900, 900, 900, 0);
        GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
        // The machine as the crusher draws it: body, radar and jaws with the scene
        // object's texture, modulated by the lit colour.
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetTexture(d, 0, skin);
        for (int i = 0; i < 3; ++i) {
            DrawModel(d, worlds[i], body, 0, false);
            Mat4 spin = MatRotationY(radarAngle);
            spin.m[3][0] = 19;
            spin.m[3][1] = 12;
            spin.m[3][2] = -40;
            DrawModel(d, MatMultiply(spin, worlds[i]), radar, 0, false);
            DrawModel(d, worlds[i], doors, shut ? 0 : int(dangers[i] * 45), false);
        }
        if (flames) {
            // The flame: added, both sides, no depth writes, brightness by danger; two
            // copies turning against each other.
            GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
            GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ONE);
            GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_NONE);
            GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 0);
            GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
            GfxSetTexture(d, 0, fire);
            for (int i = 0; i < 3; ++i) {
                if (dangers[i] < 0.05f) continue;
                GfxMaterial m = {};
                m.diffuse = m.ambient = {dangers[i], dangers[i], dangers[i], 1};
                GfxSetMaterial(d, m);
                const float g = 0.8f * dangers[i] + 0.2f;
                for (float turn : {radarAngle / 2, -radarAngle / 2}) {
                    Mat4 w = MatMultiply(MatMultiply(MatScaling(1, g, g), MatRotationY(turn)), worlds[i]);
                    w.m[3][1] += 30;
                    DrawModel(d, w, flame, 0, false);
                }
            }
            GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
            GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
            GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
        }
        GfxEndScene(d);
    };
    drawAll(false, true);
    std::vector<uint32_t> shut = ReadGfxPicture(gfx, nullptr);
    drawAll(false, false);
    std::vector<uint32_t> plain = ReadGfxPicture(gfx, nullptr);
    drawAll(true, false);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_crusher_danger");

    Mat4 all = MatMultiply(GfxGetTransform(d, GFX_VIEW), GfxGetTransform(d, GFX_PROJECTION));
    auto project = [&](Vec3 p, int* x, int* y) {
        Vec4 c = Vec3Transform(p, all);
        *x = int((c.x / c.w * 0.5f + 0.5f) * kWidth);
        *y = int((0.5f - c.y / c.w * 0.5f) * kHeight);
    };
    int moved[3], lit[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "danger " << dangers[i]);
        int x0, y0, x1, y1;
        project(Vec3TransformCoord({-70, 100, 0}, worlds[i]), &x0, &y0);
        project(Vec3TransformCoord({70, -20, 0}, worlds[i]), &x1, &y1);
        if (x0 > x1) std::swap(x0, x1);
        moved[i] = lit[i] = 0;
        int machine = 0;
        for (int y = std::min(y0, y1) - 60; y < std::max(y0, y1) + 20; ++y)
            for (int x = x0 - 20; x < x1 + 20; ++x) {
                uint32_t s = PixelAt(gfx, shut, x, y), a = PixelAt(gfx, plain, x, y), b = PixelAt(gfx, picture, x, y);
                // What the opening jaws change, and what the flame adds.
                moved[i] += !ColoursNear(s, a, 20);
                lit[i] += Channel(b, 16) + Channel(b, 8) > Channel(a, 16) + Channel(a, 8) + 60;
                machine += !ColoursNear(a, water, 8) && !ColoursNear(a, 0xFFB8A47A, 30);
            }
        EXPECT_GT(machine, 2000) << "the machine reads large on screen";
    }
    EXPECT_EQ(moved[0], 0);
    EXPECT_GT(moved[1], 150) << "the jaws open with the danger";
    EXPECT_GT(moved[2], moved[1]);
    EXPECT_EQ(lit[0], 0) << "no flame when there is no danger";
    EXPECT_GT(lit[1], 300);
    EXPECT_GT(lit[2], lit[1] * 3 / 2) << "the flame grows with the danger";

    // Close to the one at full danger, for a person to look at.
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({150, 150, -80}, {230, 70, 170}, {0, 1, 0}));
    drawAll(true, false);
    std::vector<uint32_t> close = ReadGfxPicture(gfx, "content_crusher_close");
    int x, y;
    all = MatMultiply(GfxGetTransform(d, GFX_VIEW), GfxGetTransform(d, GFX_PROJECTION));
    project({230, 60, 170}, &x, &y);
    EXPECT_FALSE(ColoursNear(PixelAt(gfx, close, x, y), 0xFFB8A47A, 30)) << "the crusher fills the close view";
    ShutdownAssetStore();
}
