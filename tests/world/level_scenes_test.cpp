// The generated level scenes as the game loads and draws them: every level of the level
// table loads through the game's level load with every model and texture it names found
// by the folder search, has paths that the ship can reach and the camera shows, crushers
// at the path ends, lanes that keep apart, ground that fills the picture, scenery that
// never hides a train, and a frame within the triangle budget. Each level is drawn by the
// game's renderer from the play camera, with a train on its paths, into a picture and a
// contact sheet in the test-output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "lib/font_raster.h"
#include "lib/image.h"
#include "support/scene_file.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/renderer.h"
#include "world/scene.h"

namespace {

struct LevelTitle {
    int number;
    const char* caption;
};
const LevelTitle Levels[] = {
    {1, "1-1 The Old Boat"},        {2, "1-2 Lucky Fish"},          {3, "1-3 Triple Loop"},
    {4, "1-4 Shipwreck"},           {5, "1-5 Giant Crab"},          {11, "2-1 Corals"},
    {12, "2-2 Strange Jellyfish"},  {13, "2-3 Mad Machine"},        {14, "2-4 Underwater Port"},
    {15, "2-5 Treasures"},          {16, "2-6 Under the Sand"},     {17, "2-7 Two Routes"},
    {21, "3-1 Ancient Site"},       {22, "3-2 Snailpower"},         {23, "3-3 The God of Snails"},
    {24, "3-4 Columns"},            {25, "3-5 Ruins"},              {26, "3-6 Shortcuts"},
    {27, "3-7 Temple"},             {28, "3-8 Crimson Sail"},       {31, "4-1 Man and Woman"},
    {32, "4-2 Sundial"},            {33, "4-3 Prisoner"},           {34, "4-4 Idol"},
    {35, "4-5 The Mayan Snakes"},   {36, "4-6 Obelisks"},           {37, "4-7 Warriors"},
    {38, "4-8 Labyrinth"},          {41, "5-1 The Dark Castle"},    {42, "5-2 Siege"},
    {43, "5-3 Fearful Creatures"},  {44, "5-4 Fire!"},              {45, "5-5 Hidden Place"},
    {46, "5-6 After the War"},      {47, "5-7 Mystical Sign"},      {48, "5-8 Deserted Armoury"},
    {51, "6-1 Glittering Route"},   {52, "6-2 The King"},           {53, "6-3 Surprise"},
    {54, "6-4 Command Centre"},     {81, "Menu"},
};

int AssetNumber(int n) { return n > 80 ? n - 80 : n; }

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// A level loaded by the game, with its scene file read on the side to see what it names.
struct GameLevels : ::testing::Test {
    LevelFixture f{LevelFolder::Game};
    LevelRecord record{};
    std::vector<TestSceneObject> file;  // every object record of the scene file
    std::vector<Vec3> path[2];          // raw points, as the game's path buffers hold them
    float pathLength[2] = {0, 0};       // with the sinking tail

    void SetUp() override
    {
        ASSERT_TRUE(f.ready);
        ASSERT_TRUE(LoadLevelTable());
    }
    void TearDown() override
    {
        DrawShadowCasters = nullptr;
        DestroyLevel(&f.level);
        FreeLevelTable();
        ResetPaths();
    }

    bool Load(int n)
    {
        DestroyLevel(&f.level);
        InitLevel(&f.level);
        if (!FindLevel(n, &record) || !LoadLevel(&f.level, n)) return false;
        if (!ReadTestScene(std::string("Levels/") + record.fileName, &file)) return false;
        for (int p = 0; p < 2; ++p) {
            path[p].clear();
            pathLength[p] = 0;
            if (p >= PathFileCount) continue;
            const PathBuffer& b = PathBuffers[p];
            for (int i = 0; i + PathTailPoints < b.count; ++i) path[p].push_back(b.points[i]);
            pathLength[p] = b.totalLength;
        }
        return true;
    }
    int Paths() const { return std::min(PathFileCount, 2); }

    template <typename F>
    void ForEachObject(F&& visit)
    {
        for (const SceneNodeList* list : {&f.level.opaque, &f.level.blended})
            for (const SceneNode* n = list->first; n; n = n->next) visit(*n->object, list == &f.level.blended);
    }
};

TEST_F(GameLevels, EveryLevelLoadsWithEverythingItNames)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        // Everything the file names is found: the game drops what it cannot find.
        for (const TestSceneObject& o : file) {
            Model* model = ResolveModel(o.model.c_str(), AssetNumber(level.number));
            EXPECT_NE(model, nullptr) << o.name << ": model " << o.model;
            if (!o.texture.empty()) {
                EXPECT_NE(LoadTexture(o.texture.c_str()), nullptr) << o.name << ": texture " << o.texture;
            }
            EXPECT_TRUE(o.keys.size() >= 3 || o.keys.size() == 1) << o.name << ": a moving object needs three keys or more";
        }
        bool floor = false, backdrop = false, env = false;
        ForEachObject([&](const SceneObject& o, bool) {
            floor |= std::strcmp(o.name, "dno") == 0;
            backdrop |= std::strcmp(o.name, "bg") == 0;
            env |= std::strcmp(o.tag, "Env") == 0;
        });
        EXPECT_TRUE(floor && backdrop && env);
        // A path file in a chapter-wide folder would replace every level's paths there.
        for (const char* name : {"Path1", "Path2"}) {
            char chapter[16];
            std::snprintf(chapter, sizeof chapter, "E%d", (AssetNumber(level.number) - 1) / 10 + 1);
            EXPECT_FALSE(std::filesystem::exists(std::string("Levels/") + chapter + "/" + name + ".mdl"));
            EXPECT_FALSE(std::filesystem::exists(std::string("Models/") + chapter + "/" + name + ".mdl"));
            EXPECT_FALSE(std::filesystem::exists(std::string("Models/Common/") + name + ".mdl"));
        }
    }
}

TEST_F(GameLevels, PathsAreReachableVisibleAndLongEnough)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        if (level.number > 80) {
            EXPECT_EQ(PathFileCount, 0) << "the menu scene runs no trains";
            continue;
        }
        ASSERT_GE(PathFileCount, 1);
        ASSERT_LE(PathFileCount, 2);
        for (int p = 0; p < Paths(); ++p) {
            ASSERT_GE(path[p].size(), 2u);
            for (const Vec3& q : path[p]) {
                // Where the ship's shots can reach and the camera looks.
                EXPECT_LE(std::fabs(q.x), 300) << q.x;
                EXPECT_GE(q.z, -120);
                EXPECT_LE(q.z, 380);
                EXPECT_GE(q.y, 15);
                EXPECT_LE(q.y, 62);
                int x = 0, y = 0;
                EXPECT_TRUE(f.ScreenPoint(q, &x, &y) && x > 13 && x < kViewWidth - 13 && y > 13 && y < kViewHeight - 13)
                    << q.x << ", " << q.z;
            }
            // A whole train fits on its path with room to spare.
            EXPECT_GE(pathLength[p], 26.0f * record.numBallsInTrain + 150) << "path " << p + 1;
        }
    }
}

TEST_F(GameLevels, CrushersStandAtThePathEnds)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        int crushers = 0;
        ForEachObject([&](const SceneObject& o, bool) {
            if (!StartsWith(o.name, "Crusher_")) return;
            ++crushers;
            EXPECT_STREQ(o.modelName, "Crusher");
            const int p = std::strcmp(o.name, "Crusher_1") == 0 ? 0 : 1;
            ASSERT_LT(p, Paths());
            const Vec3 last = path[p].back(), before = path[p][path[p].size() - 2];
            const Vec3 d = Vec3Normalize({last.x - before.x, 0, last.z - before.z});
            // The machine's mouth 26 units on at the balls' height, so that the sinking
            // tail the game adds ends inside it ...
            const Mat4& at = o.worldMatrix;
            EXPECT_NEAR(at.m[3][0], last.x + 26 * d.x, 0.5f);
            EXPECT_NEAR(at.m[3][1], last.y, 0.5f);
            EXPECT_NEAR(at.m[3][2], last.z + 26 * d.z, 0.5f);
            const PathBuffer& buffer = PathBuffers[p];
            const Vec3 hole = buffer.points[buffer.count - 1];
            EXPECT_LT(std::hypot(hole.x - at.m[3][0], hole.z - at.m[3][2]), 22.0f) << "the tail ends in the mouth";
            // ... and the balls arriving along its +x axis.
            EXPECT_GT(Vec3Dot(Vec3Normalize(Vec3TransformNormal({1, 0, 0}, at)), d), 0.99f);
        });
        EXPECT_EQ(crushers, Paths());
    }
}

TEST_F(GameLevels, LanesKeepApartExceptWhereOnePassesOver)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        std::vector<std::pair<Vec3, float>> points;  // point and distance along all paths
        for (int p = 0; p < Paths(); ++p) {
            float along = float(p) * 100000.0f;
            for (size_t i = 0; i < path[p].size(); ++i) {
                if (i > 0) along += Vec3Length(Vec3Sub(path[p][i], path[p][i - 1]));
                points.push_back({path[p][i], along});
            }
        }
        int clashes = 0;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) {
                const Vec3 &a = points[i].first, &b = points[j].first;
                if (std::fabs(points[j].second - points[i].second) < 90) continue;
                // Balls 26 across on lanes closer than this would run into each other.
                if (std::hypot(a.x - b.x, a.z - b.z) < 40 && std::fabs(a.y - b.y) < 26) ++clashes;
            }
        EXPECT_EQ(clashes, 0);
    }
}

TEST_F(GameLevels, FrameFitsTheTriangleBudget)
{
    Model* doors = LoadModel("Models\\Common\\CrusherDoors");
    Model* radar = LoadModel("Models\\Common\\CrusherRadar");
    ASSERT_TRUE(doors && radar);
    int largestScenery = 0, largestGround = 0;
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        int scenery = 0, ground = 0;
        ForEachObject([&](const SceneObject& o, bool) {
            const int t = int(o.model->triangleCount);
            if (std::strcmp(o.name, "bg") == 0 || std::strcmp(o.name, "dno") == 0)
                ground += t;
            else
                scenery += t;
            // The machine is drawn with its jaws and radar.
            if (StartsWith(o.name, "Crusher_")) scenery += int(doors->triangleCount + radar->triangleCount);
        });
        EXPECT_LE(scenery, 12000);
        EXPECT_LE(ground, 6000);
        largestScenery = std::max(largestScenery, scenery);
        largestGround = std::max(largestGround, ground);
        std::printf("level %2d: scenery %5d, floor and backdrop %5d triangles\n", level.number, scenery, ground);
    }
    std::printf("largest: scenery %d, floor and backdrop %d\n", largestScenery, largestGround);
}

// Balls every 26 units along each path, as a train would lie there.
struct BallSpot {
    Vec3 at;
    int path;
    float along;
};
std::vector<BallSpot> BallSpots(const std::vector<Vec3>* paths, int count)
{
    std::vector<BallSpot> spots;
    for (int p = 0; p < count; ++p) {
        const std::vector<Vec3>& pts = paths[p];
        float along = 0, next = 0;
        for (size_t i = 1; i < pts.size(); ++i) {
            float seg = Vec3Length(Vec3Sub(pts[i], pts[i - 1]));
            while (next <= along + seg) {
                float t = seg > 0 ? (next - along) / seg : 0;
                spots.push_back({Vec3Add(pts[i - 1], Vec3Scale(Vec3Sub(pts[i], pts[i - 1]), t)), p, next});
                next += 26;
            }
            along += seg;
        }
    }
    return spots;
}

Model* ballModel = nullptr;
std::vector<BallSpot> train;  // the balls drawn, also into the shadow map

void DrawTrainShadows(GfxDevice* device, const Mat4&)
{
    for (const BallSpot& s : train) DrawModel(device, MatTranslation(s.at.x, s.at.y, s.at.z), ballModel, 0, true);
}

// The balls in the colours of the first colour set, or each in a colour of its own that
// names it (lighting off, so that the picture tells which ball shows where).
void DrawTrain(GfxDevice* d, bool identify)
{
    static const int colours[4][3] = {{250, 70, 60}, {90, 220, 80}, {60, 140, 240}, {240, 210, 60}};
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
    GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 1);
    GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
    GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
    GfxSetTexture(d, 0, identify ? nullptr : LoadTexture("Decal01.dds"));
    if (identify) {
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    } else {
        GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    }
    for (size_t i = 0; i < train.size(); ++i) {
        if (identify) {
            GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFF000000u | uint32_t(i + 1));
        } else {
            const int* c = colours[(i / 3) % 4];
            GfxMaterial m = {};
            m.diffuse = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1};
            m.ambient = {c[0] / 400.0f, c[1] / 400.0f, c[2] / 400.0f, 1};
            m.specular = {1, 1, 1, 1};
            m.power = 100;
            GfxSetMaterial(d, m);
        }
        DrawModel(d, MatTranslation(train[i].at.x, train[i].at.y, train[i].at.z), ballModel, 0, true);
    }
    GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
    GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
}

constexpr uint32_t kEmpty = 0xFFFF00FFu;

// Draws every scene with the game's renderer: the ground must fill the picture, the
// scenery must leave the trains in sight, and the pictures go onto one contact sheet.
TEST_F(GameLevels, ScenesFillThePictureAndShowTheirTrains)
{
    ASSERT_TRUE(LoadCausticTextures());
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    ASSERT_TRUE(InitCrusher(&Crushers[1], nullptr));
    ballModel = LoadModel("Models\\Common\\Ball");
    ASSERT_NE(ballModel, nullptr);
    const int columns = 6, tileW = 400, tileH = 300, captionH = 26;
    const int rows = int((std::size(Levels) + columns - 1) / columns);
    Image sheet = MakeImage(columns * tileW, rows * (tileH + captionH), 0xFF101418);
    FontFacePtr font = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    int index = 0;
    auto frame = [&](bool identify, int causticFrame) {
        f.level.causticFrame = causticFrame;
        DrawShadowCasters = identify ? nullptr : DrawTrainShadows;
        RenderShadowMap(f.device, &f.level);
        GfxClear(f.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kEmpty, 1);
        GfxBeginScene(f.device);
        GfxMaterial plain = {};
        plain.diffuse = plain.ambient = plain.specular = {1, 1, 1, 1};
        plain.power = 100;
        GfxSetMaterial(f.device, plain);
        GfxSetVertexFormat(f.device, GFX_FVF_MESH);
        DrawLevel(f.device, &f.level, 0);
        DrawTrain(f.device, identify);
        if (!identify)
            for (int c = 0; c < 2; ++c)
                if (crusherPresent[c]) DrawCrusherFlame(&Crushers[c]);
        GfxEndScene(f.device);
    };
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        ASSERT_TRUE(Load(level.number));
        const std::vector<BallSpot> spots = BallSpots(path, Paths());

        // Which balls the camera sees over the scenery.
        train = spots;
        frame(true, 0);
        std::vector<uint32_t> ids = ReadGfxPicture(f.gfx, nullptr);
        ASSERT_EQ(ids.size(), size_t(kViewWidth) * kViewHeight);
        std::vector<int> seen(spots.size() + 1, 0);
        int uncovered = 0;
        for (uint32_t p : ids) {
            if (p == kEmpty) ++uncovered;
            uint32_t id = p & 0xFFFFFF;
            if (id >= 1 && id <= spots.size()) ++seen[id];
        }
        EXPECT_EQ(uncovered, 0) << "pixels the scene leaves empty";
        int hidden = 0, counted = 0;
        std::string where;
        for (size_t i = 0; i < spots.size(); ++i) {
            const BallSpot& s = spots[i];
            // Under the cover at the start and just out of it, in the crusher's mouth and
            // under a bridge the balls are meant to be out of sight.
            if (s.along < 100 || s.along > pathLength[s.path] - 110 || s.at.y < 30) continue;
            ++counted;
            if (seen[i + 1] < 25) {
                ++hidden;
                char at[48];
                std::snprintf(at, sizeof at, " (%.0f, %.0f)", s.at.x, s.at.z);
                where += at;
            }
        }
        EXPECT_LE(hidden, counted / 50) << hidden << " of " << counted << " balls hidden by scenery:" << where;

        // The picture a player sees: a train of forty on each path, the crushers warming.
        train.clear();
        for (const BallSpot& s : spots)
            if (s.along > 60 && s.along < 26 * 40) train.push_back(s);
        Crushers[0].danger = Crushers[1].danger = 0.3f;
        frame(false, (level.number * 7) % 32);
        char name[64];
        std::snprintf(name, sizeof name, "level_%02d", level.number);
        std::vector<uint32_t> picture = ReadGfxPicture(f.gfx, name);
        Image full = MakeImage(kViewWidth, kViewHeight);
        full.argb = picture;
        if (level.number > 80) {
            // The menu scene is seen from higher up, behind the menu windows.
            GfxSetTransform(f.device, GFX_VIEW, MatLookAtLH({0.1f, 400, -400}, {0, 0, 100}, {0, 1, 0}));
            frame(false, 5);
            ReadGfxPicture(f.gfx, "level_81_menu_camera");
            SetPlayCamera(f.device);
        }
        Image tile = ResizeImage(full, tileW, tileH);
        const int tx = (index % columns) * tileW, ty = (index / columns) * (tileH + captionH);
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) PixelAt(sheet, tx + x, ty + captionH + y) = PixelAt(tile, x, y);
        if (font) DrawTextLine(sheet, *font, level.caption, 18, float(tx + 8), float(ty + 19), {0.9f, 0.93f, 0.95f, 1});
        ++index;
    }
    train.clear();
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(WritePngFile(std::string(TEST_OUTPUT_DIR) + "/level_contact_sheet.png", sheet));
}

}  // namespace
