// The generated fish, read back through the game's readers: every fish model and skin
// that the level table, the map screen and the final level's ending ask for loads; each
// model is cheap enough to draw by the hundred, swims head first along +x with a tail
// beat that loops without a jump, and fits the bubbles and scales the level table gives
// it. Pictures of every kind and skin, close up and from the play camera, go to the
// test-output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "lib/mesh_builder.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "world/asset_store.h"
#include "world/level_table.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
constexpr float kBubbleRadius = 13 * 1.25f;  // a ball with its bubble fully grown

// What the map screen's fish lists and the ending of the final level spawn, besides the
// level table's groups.
struct FishUse {
    const char* model;
    const char* texture;
};
const FishUse kMapAndEndingFish[] = {
    {"FishButterflyOrange", "FishButterflyOrange.dds"}, {"FishButterflyOrange", "FishButterflyBlue.dds"},
    {"Krivetka", "Krivetka.dds"},                       {"FishOrangeGreen", "FishOrangeGreen.dds"},
    {"FishWhiteBlue", "FishWhiteBlue.dds"},             {"FishWhiteBlue", "FishWhitePink.dds"},
    {"FishSmall", "FishSmall1.dds"},                    {"FishSmall", "FishSmall2.dds"},
    {"FishSmall", "FishSmall3.dds"},                    {"FishSmall", "FishSmall4.dds"},
    {"FishSmall", "FishSmall5.dds"},
};

// Every (model, texture) pair and every group of the level table, read by the game.
struct TableFish {
    std::string model, texture;
    float scale1, scale2;
    bool inBubble;
};
std::vector<TableFish> LevelTableFish()
{
    std::vector<TableFish> out;
    EXPECT_TRUE(LoadLevelTable());
    for (int n = 1; n <= 99; ++n) {
        LevelRecord record;
        if (!FindLevel(n, &record)) continue;
        for (int g = 0; g < record.fishGroupCount; ++g) {
            const FishGroup& group = record.fishGroups[g];
            out.push_back({group.modelName, group.textureName, group.scale1, group.scale2, group.inBubble != 0});
        }
    }
    FreeLevelTable();
    EXPECT_FALSE(out.empty());
    return out;
}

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

float MaxDisplacement(const Mesh& a, const Mesh& b)
{
    float worst = 0;
    for (size_t i = 0; i < a.vertices.size(); ++i)
        worst = std::max(worst, std::hypot(a.vertices[i].x - b.vertices[i].x, a.vertices[i].y - b.vertices[i].y,
                                           a.vertices[i].z - b.vertices[i].z));
    return worst;
}

struct FishInstallFolder : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(oldCwd), 0); }
};

const char* const kKinds[] = {"FishSmall", "FishButterflyOrange", "FishOrangeGreen", "FishWhiteBlue", "Krivetka"};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }

}  // namespace

TEST_F(FishInstallFolder, EveryNamedFishLoadsCheaplyWithItsSkin)
{
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
    Assets.device = gfx.device;
    std::vector<FishUse> uses(std::begin(kMapAndEndingFish), std::end(kMapAndEndingFish));
    std::vector<TableFish> table = LevelTableFish();
    for (const TableFish& t : table) uses.push_back({t.model.c_str(), t.texture.c_str()});
    std::set<std::string> models;
    for (const FishUse& use : uses) {
        SCOPED_TRACE(std::string(use.model) + " with " + use.texture);
        // The game loads a fish's model from the shared folder only.
        Model* model = LoadModel((std::string("Models\\Common\\") + use.model).c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->type, 0);
        EXPECT_GE(model->frameCount, 8u) << "a tail beat needs frames";
        // Hundreds are drawn at once on the map: a few hundred triangles at most.
        EXPECT_LE(model->triangleCount, 300u);
        EXPECT_NE(LoadTexture(use.texture), nullptr);
        EXPECT_NE(LoadTexture(model->textureName), nullptr) << model->textureName;
        if (models.insert(use.model).second)
            std::printf("%s: %u triangles, %u frames\n", use.model, model->triangleCount, model->frameCount);
    }
    ShutdownAssetStore();
}

TEST_F(FishInstallFolder, TailBeatsLoopAndTheHeadLeads)
{
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        std::vector<Mesh> frames = Frames(kind);
        ASSERT_GE(frames.size(), 8u);
        for (size_t f = 0; f < frames.size(); ++f) ASSERT_EQ(FindMisWoundTriangle(frames[f]), -1) << "frame " << f;
        // Consecutive frames move a little; the last frame leads into the first just as
        // smoothly, and across the loop the body really moves.
        float step = 0, widest = 0;
        for (size_t f = 0; f + 1 < frames.size(); ++f) {
            step = std::max(step, MaxDisplacement(frames[f], frames[f + 1]));
            widest = std::max(widest, MaxDisplacement(frames[0], frames[f + 1]));
        }
        float minX = 1e9f, maxX = -1e9f;
        for (const MdlVertex& v : frames[0].vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        EXPECT_LE(MaxDisplacement(frames.back(), frames[0]), step * 1.05f) << "a jump where the loop wraps";
        EXPECT_GT(widest, 0.04f * (maxX - minX));
        // The head is at +x (the way the game swims a fish): the front tenth of the body
        // stays steadier than the rear tenth.
        const float tenth = (maxX - minX) / 10;
        float head = 0, tail = 0;
        for (size_t f = 1; f < frames.size(); ++f)
            for (size_t i = 0; i < frames[0].vertices.size(); ++i) {
                const MdlVertex &a = frames[0].vertices[i], &b = frames[f].vertices[i];
                float moved = std::hypot(a.y - b.y, a.z - b.z);
                if (a.x > maxX - tenth) head = std::max(head, moved);
                if (a.x < minX + tenth) tail = std::max(tail, moved);
            }
        EXPECT_GT(tail, 2 * head) << "head " << head << " tail " << tail;
        // Symmetric about the middle plane at rest, and upright: taller than wide.
        float minY = 1e9f, maxY = -1e9f, maxZ = 0;
        for (const MdlVertex& v : frames[0].vertices) {
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
            maxZ = std::max(maxZ, std::fabs(v.z));
        }
        EXPECT_GT(maxY - minY, maxZ);
        EXPECT_GT(maxX - minX, maxY - minY);
    }
}

TEST_F(FishInstallFolder, FishFitTheirBubblesAndLookTheirSizeInPlay)
{
    for (const TableFish& t : LevelTableFish()) {
        SCOPED_TRACE(t.model + " at " + std::to_string(t.scale1) + " .. " + std::to_string(t.scale2));
        std::vector<Mesh> frames = Frames(t.model);
        ASSERT_FALSE(frames.empty());
        float reach = 0, length = 0;
        float minX = 1e9f, maxX = -1e9f;
        for (const Mesh& m : frames)
            for (const MdlVertex& v : m.vertices) {
                // A fish in a bubble turns about y at the bubble's centre.
                reach = std::max(reach, std::hypot(std::hypot(v.x, v.z), v.y));
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
            }
        length = maxX - minX;
        if (t.inBubble) {
            EXPECT_LT(reach * t.scale1, kBubbleRadius);
            EXPECT_GT(length * t.scale1, kBubbleRadius) << "fills a good part of its bubble";
        }
        // Next to a ball (26 across) a free fish is a small fish or a middling one.
        EXPECT_GT(length * t.scale2, 14.0f);
        EXPECT_LT(length * t.scale2, 40.0f);
    }
}

struct FishPictures : FishInstallFolder {
    GfxFixture gfx;
    void SetUp() override
    {
        FishInstallFolder::SetUp();
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        ApplyGameFixedStates(gfx.device);
        GfxMaterial white = {};
        white.diffuse = {1, 1, 1, 1};
        white.ambient = {1, 1, 1, 1};
        GfxSetMaterial(gfx.device, white);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
    }
    void TearDown() override
    {
        ShutdownAssetStore();
        FishInstallFolder::TearDown();
    }
    void SetCamera(Vec3 eye, Vec3 at)
    {
        GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(eye, at, {0, 1, 0}));
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    }
    void Project(Vec3 p, int* x, int* y)
    {
        Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        Vec4 clip = Vec3Transform(p, all);
        *x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *y = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);
    }
    void Draw(const char* modelName, const char* texture, const Mat4& world, int frame)
    {
        Model* model = LoadModel((std::string("Models\\Common\\") + modelName).c_str());
        ASSERT_NE(model, nullptr);
        GfxSetTexture(gfx.device, 0, LoadTexture(texture));
        DrawModel(gfx.device, world, model, frame, false);
    }
};

TEST_F(FishPictures, EverySkinIsItsOwnFishAndTheTailMoves)
{
    // Every kind in every skin, side on and large, at two moments of the tail beat.
    const uint32_t water = 0xFF0B4A66;
    const int columns = 4;
    const float cell = 78;
    std::vector<uint32_t> pictures[2];
    const int frames[2] = {0, 3};
    SetCamera({0, 0, -300}, {0, 0, 0});
    for (int pass = 0; pass < 2; ++pass) {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, water, 1);
        GfxBeginScene(gfx.device);
        for (size_t i = 0; i < std::size(kMapAndEndingFish); ++i) {
            const FishUse& use = kMapAndEndingFish[i];
            Model* model = LoadModel((std::string("Models\\Common\\") + use.model).c_str());
            ASSERT_NE(model, nullptr);
            // Shown 64 units long whatever its size; a little turned towards the camera.
            std::vector<Mesh> f0 = Frames(use.model);
            float minX = 1e9f, maxX = -1e9f;
            for (const MdlVertex& v : f0[0].vertices) {
                minX = std::min(minX, v.x);
                maxX = std::max(maxX, v.x);
            }
            const float s = 64 / (maxX - minX);
            const float x = (float(int(i) % columns) - 1.5f) * cell, y = (1 - float(int(i) / columns)) * cell * 0.95f;
            Mat4 world = MatMultiply(MatMultiply(MatScaling(s, s, s), MatRotationY(0.35f)), MatTranslation(x, y, 0));
            Draw(use.model, use.texture, world, frames[pass]);
        }
        GfxEndScene(gfx.device);
        pictures[pass] = ReadGfxPicture(gfx, pass == 0 ? "content_fish_skins" : "content_fish_skins_later");
    }
    // Each fish covers its cell well, in colours of its own, and moves between the two
    // moments.
    std::vector<std::array<double, 3>> means;
    for (size_t i = 0; i < std::size(kMapAndEndingFish); ++i) {
        SCOPED_TRACE(std::string(kMapAndEndingFish[i].model) + " " + kMapAndEndingFish[i].texture);
        const float x = (float(int(i) % columns) - 1.5f) * cell, y = (1 - float(int(i) / columns)) * cell * 0.95f;
        int x0, y0, x1, y1;
        Project({x - cell / 2, y + cell / 2, 0}, &x0, &y0);
        Project({x + cell / 2, y - cell / 2, 0}, &x1, &y1);
        long covered = 0, changed = 0;
        std::array<double, 3> sum = {0, 0, 0};
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                uint32_t a = PixelAt(gfx, pictures[0], px, py), b = PixelAt(gfx, pictures[1], px, py);
                if (!ColoursNear(a, water, 3)) {
                    ++covered;
                    for (int k = 0; k < 3; ++k) sum[k] += Channel(a, 16 - 8 * k);
                }
                changed += !ColoursNear(a, b, 24);
            }
        const long area = long(x1 - x0) * (y1 - y0);
        EXPECT_GT(covered, area / 12);
        EXPECT_GT(changed, covered / 20) << "the tail beat shows";
        for (double& c : sum) c /= std::max(1L, covered);
        means.push_back(sum);
    }
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            double d = std::hypot(means[i][0] - means[j][0], means[i][1] - means[j][1], means[i][2] - means[j][2]);
            EXPECT_GT(d, 14) << kMapAndEndingFish[i].texture << " and " << kMapAndEndingFish[j].texture << " look alike";
        }
}

TEST_F(FishPictures, ASchoolSeenFromThePlayCamera)
{
    // A level's fish where the level table lets them swim, seen as in play: behind and
    // above the paths, over a sandy floor.
    SetCamera({0, 282, -520}, {0, 0, 145});
    GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF1A6E8E, 1);
    GfxBeginScene(gfx.device);
    std::vector<Vec3> placed;
    const char* skins[] = {"FishSmall1.dds", "FishSmall2.dds", "FishSmall3.dds", "FishSmall4.dds", "FishSmall5.dds"};
    for (int i = 0; i < 40; ++i) {
        Vec3 p{-300 + 600 * std::fmod(float(i) * 0.618f, 1.0f), 90 + 100 * std::fmod(float(i) * 0.414f, 1.0f),
               380 + 220 * std::fmod(float(i) * 0.732f, 1.0f)};
        const float s = 0.36f + 0.1f * std::fmod(float(i) * 0.37f, 1.0f);
        Mat4 world = MatMultiply(MatMultiply(MatScaling(s, s, s), MatRotationY(0.3f * std::sin(float(i)))),
                                 MatTranslation(p.x, p.y, p.z));
        Draw("FishSmall", skins[i % 5], world, i);
        placed.push_back(p);
    }
    const struct {
        const char* model;
        const char* texture;
        float scale;
        Vec3 at;
        float turn;
    } larger[] = {{"FishButterflyOrange", "FishButterflyOrange.dds", 0.25f, {-200, 160, 300}, 0.4f},
                  {"FishButterflyOrange", "FishButterflyBlue.dds", 0.25f, {160, 130, 340}, 2.8f},
                  {"FishOrangeGreen", "FishOrangeGreen.dds", 0.25f, {40, 200, 360}, -0.3f},
                  {"FishWhiteBlue", "FishWhiteBlue.dds", 0.19f, {-60, 120, 260}, 3.6f},
                  {"FishWhiteBlue", "FishWhitePink.dds", 0.19f, {300, 180, 420}, 0.9f},
                  {"Krivetka", "Krivetka.dds", 0.32f, {-330, 110, 250}, 0.2f}};
    for (const auto& f : larger) {
        Mat4 world = MatMultiply(MatMultiply(MatScaling(f.scale, f.scale, f.scale), MatRotationY(f.turn)),
                                 MatTranslation(f.at.x, f.at.y, f.at.z));
        Draw(f.model, f.texture, world, 7);
        placed.push_back(f.at);
    }
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_fish_play_camera");
    // Every fish shows on screen, distinct from the water around it.
    for (const Vec3& p : placed) {
        int x, y;
        Project(p, &x, &y);
        ASSERT_TRUE(x > 0 && x < kWidth && y > 0 && y < kHeight);
        int hits = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) hits += !ColoursNear(PixelAt(gfx, picture, x + dx, y + dy), 0xFF1A6E8E, 6);
        EXPECT_GT(hits, 6) << "at " << x << "," << y;
    }
}
