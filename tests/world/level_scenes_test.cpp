// The generated level scenes as the game finds them: every level of the level table has
// a scene whose models and textures resolve through the game's folder search, paths that
// the ship can reach and the camera shows, crushers at the path ends, lanes that keep
// apart, ground that fills the picture, scenery that never hides a train, and a frame
// that fits the triangle budget. The scenes are drawn from the play camera with the
// game's states into a contact sheet in the test-output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/paths.h"
#include "lib/font_raster.h"
#include "lib/image.h"
#include "support/gfx_fixture.h"
#include "support/scene_file.h"
#include "support/test_support.h"
#include "world/asset_store.h"
#include "world/level_table.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
const Vec3 kEye{0, 282, -520}, kLookAt{0, 0, 145};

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

// Models and textures that other content families make: the crusher machine and its
// texture. They must resolve once that family has written its files.
bool MadeElsewhere(const std::string& name)
{
    return name == "Crusher" || name == "Crusher.dds" || name == "Flare.dds";
}
bool OtherFamiliesPresent() { return std::filesystem::exists(std::string(GAME_DIR) + "/Models/Common/Crusher.mdl"); }

struct SceneItem {
    TestSceneObject object;
    Model* model = nullptr;
    GfxTexture* texture = nullptr;
    Mat4 world;
    bool blended = false;
};

struct LoadedScene {
    int number = 0;
    LevelRecord record{};
    std::vector<SceneItem> items;          // drawable objects, file order
    std::vector<std::string> missing;      // names that did not resolve
    std::vector<TestSceneObject> all;      // every object of the file
    int pathFiles = 0;
    std::vector<Vec3> path[2];             // raw points as the game's path buffers hold them
    float pathLength[2] = {0, 0};          // with the sinking tail
};

int AssetNumber(int n) { return n > 80 ? n - 80 : n; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

struct LevelScenes : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        ApplyGameFixedStates(gfx.device);
        ASSERT_TRUE(LoadLevelTable());
    }
    void TearDown() override
    {
        FreeLevelTable();
        ShutdownAssetStore();
        ASSERT_EQ(chdir(oldCwd), 0);
    }

    // Reads a level's scene and resolves what it names as the game's level load does.
    bool Load(int number, LoadedScene* out)
    {
        out->number = number;
        if (!FindLevel(number, &out->record)) return false;
        if (!ReadTestScene(std::string("Levels/") + out->record.fileName, &out->all)) return false;
        PathFileCount = 0;
        for (PathBuffer& b : PathBuffers) b.count = 0;
        for (const TestSceneObject& o : out->all) {
            Model* model = ResolveModel(o.model.c_str(), AssetNumber(number));
            if (!model) {
                out->missing.push_back(o.model);
                continue;
            }
            if (!o.texture.empty() && !LoadTexture(o.texture.c_str())) out->missing.push_back(o.texture);
            if (model->type == ModelTypePath) continue;
            SceneItem item;
            item.object = o;
            item.model = model;
            item.texture = o.texture.empty() ? nullptr : LoadTexture(o.texture.c_str());
            item.world = TestObjectWorld(o, *model);
            item.blended = model->type != 0 && model->type != 2;
            out->items.push_back(item);
        }
        out->pathFiles = PathFileCount;
        for (int p = 0; p < 2 && p < PathFileCount; ++p) {
            const PathBuffer& b = PathBuffers[p];
            for (int i = 0; i + PathTailPoints < b.count; ++i) out->path[p].push_back(b.points[i]);
            out->pathLength[p] = b.totalLength;
        }
        return true;
    }

    Mat4 View() const { return MatLookAtLH(kEye, kLookAt, {0, 1, 0}); }
    Mat4 Projection() const { return MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650); }

    // Where a world point lands in the 800 x 600 picture; false behind the eye.
    bool Project(Vec3 p, float* x, float* y) const
    {
        Vec4 c = Vec3Transform(p, MatMultiply(View(), Projection()));
        if (c.w <= 0) return false;
        *x = (c.x / c.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - c.y / c.w * 0.5f) * kHeight;
        return true;
    }

    void SetPlainMaterial(float alpha = 1)
    {
        GfxMaterial m = {};
        m.diffuse = {1, 1, 1, alpha};
        m.ambient = {1, 1, 1, alpha};
        m.specular = {1, 1, 1, alpha};
        m.power = 30;
        GfxSetMaterial(gfx.device, m);
    }

    // The scene as the game's renderer draws it: the opaque objects with the caustic light
    // on "Env" objects and full light on the floor and backdrop, then the blended objects
    // far to near (jellyfish added, ice lit). Shadows and flares are left out.
    void DrawScene(const LoadedScene& scene, int causticFrame)
    {
        GfxDevice* d = gfx.device;
        GfxSetTransform(d, GFX_VIEW, View());
        GfxSetTransform(d, GFX_PROJECTION, Projection());
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
        GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
        GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
        GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
        SetPlainMaterial();
        Mat4 inverseView;
        float det = 0;
        ASSERT_TRUE(MatInverse(View(), &inverseView, &det));
        const Mat4 bias = {{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}}};
        Mat4 caustic = MatMultiply(MatMultiply(MatMultiply(inverseView, MatLookAtLH({0, 300, 0}, {0, 0, 0}, {0, 0, 1})),
                                               MatOrthoLH(300, 300, 270, 300)),
                                   bias);
        GfxSetTransform(d, GFX_TEXTURE1, caustic);
        char causticName[32];
        std::snprintf(causticName, sizeof causticName, "noise%02d.dds", causticFrame);
        GfxTexture* causticTexture = LoadTexture(causticName);

        std::vector<const SceneItem*> blended;
        for (const SceneItem& item : scene.items) {
            if (StartsWith(item.object.name, "Border")) continue;
            if (item.blended) {
                blended.push_back(&item);
                continue;
            }
            const std::string& name = item.object.name;
            const bool fullLight = name == "bg" || name == "dno" || (item.model->type & ModelBitFullAmbient);
            GfxSetRenderState(d, GFX_RS_AMBIENT, fullLight ? 0xFFFFFFFF : 0xFFAAAAAA);
            GfxSetTexture(d, 0, item.texture);
            const bool env = item.object.tag == "Env";
            if (env) {
                GfxSetTexture(d, 1, causticTexture);
                GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION | 1);
                GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
                GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
                GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
                GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_ADD);
                GfxSetStageState(d, 1, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
                GfxSetStageState(d, 1, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
            }
            if (name.find("Gem") != std::string::npos) {
                // Gems: half see-through, drawn from both sides.
                GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
                GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
                GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
                GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
                GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
                SetPlainMaterial(0.5f);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
                DrawModel(d, item.world, item.model, 0, false);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
                DrawModel(d, item.world, item.model, 0, false);
                SetPlainMaterial();
                GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
                GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
            } else {
                const bool shiny = name.find("Sphere") != std::string::npos || name.find("Fontain") != std::string::npos;
                GfxSetRenderState(d, GFX_RS_SPECULARENABLE, shiny ? 1 : 0);
                DrawModel(d, item.world, item.model, 0, false);
                GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
            }
            if (env) {
                GfxSetTexture(d, 1, nullptr);
                GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
                GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1);
                GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
            }
        }
        GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFAAAAAA);

        std::stable_sort(blended.begin(), blended.end(),
                         [](const SceneItem* a, const SceneItem* b) { return a->world.m[3][2] > b->world.m[3][2]; });
        GfxSetRenderState(d, GFX_RS_ALPHAREF, 16);
        GfxSetRenderState(d, GFX_RS_ALPHAFUNC, GFX_CMP_GREATEREQUAL);
        GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 1);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        for (const SceneItem* item : blended) {
            if (item->model->type & ModelBitFlare) continue;
            const std::string& name = item->object.name;
            GfxSetTexture(d, 0, item->texture);
            if (name.find("Jelly") != std::string::npos) {
                GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
                GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
                DrawModel(d, item->world, item->model, 0, false);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
                DrawModel(d, item->world, item->model, 0, false);
                GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
            } else if (StartsWith(name, "E6Ice")) {
                GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
                DrawModel(d, item->world, item->model, 0, false);
                GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
                DrawModel(d, item->world, item->model, 0, false);
            } else {
                GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
                DrawModel(d, item->world, item->model, 0, false);
            }
        }
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
        GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
    }

    // Balls every 26 units along each path, as a train would lie there; in the colours of
    // the level's first colour set, or each in a colour of its own that names it.
    struct BallSpot {
        Vec3 at;
        int path;
        float along;
    };
    std::vector<BallSpot> BallSpots(const LoadedScene& scene) const
    {
        std::vector<BallSpot> spots;
        for (int p = 0; p < 2; ++p) {
            const std::vector<Vec3>& pts = scene.path[p];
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

    void DrawBalls(const std::vector<BallSpot>& spots, bool identify)
    {
        GfxDevice* d = gfx.device;
        Model* ball = LoadModel("Models\\Common\\Ball");
        ASSERT_NE(ball, nullptr);
        static const int colours[4][3] = {{250, 70, 60}, {90, 220, 80}, {60, 140, 240}, {240, 210, 60}};
        GfxSetTexture(d, 0, identify ? nullptr : LoadTexture("Decal01.dds"));
        if (identify) {
            GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
            GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
            GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        } else {
            GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
        }
        for (size_t i = 0; i < spots.size(); ++i) {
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
            DrawModel(d, MatTranslation(spots[i].at.x, spots[i].at.y, spots[i].at.z), ball, 0, false);
        }
        GfxSetRenderState(d, GFX_RS_LIGHTING, 1);
        GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        SetPlainMaterial();
    }

    // Stand-ins for the crushers while the crusher family has not made its machine.
    void DrawCrusherMarks(const LoadedScene& scene)
    {
        Model* box = nullptr;
        for (const TestSceneObject& o : scene.all)
            if (StartsWith(o.name, "Crusher_")) {
                if (!box) box = LoadModel("Models\\Common\\Crusher");
                if (box) return;
                Model* stone = ResolveModel("Stone1", AssetNumber(scene.number));
                if (!stone) return;
                GfxSetTexture(gfx.device, 0, nullptr);
                GfxMaterial m = {};
                m.diffuse = {0.35f, 0.3f, 0.32f, 1};
                m.ambient = {0.3f, 0.25f, 0.25f, 1};
                GfxSetMaterial(gfx.device, m);
                Mat4 at = MatMultiply(MatScaling(1.5f, 2.5f, 1.5f), TransformBlockMatrix(o.placement));
                DrawModel(gfx.device, at, stone, 0, false);
                SetPlainMaterial();
            }
    }
};

uint32_t ClearColour() { return 0xFFFF00FFu; }

TEST_F(LevelScenes, EveryLevelLoadsWithEverythingItNames)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        for (const std::string& name : scene.missing)
            if (!MadeElsewhere(name) || OtherFamiliesPresent()) ADD_FAILURE() << "does not resolve: " << name;
        bool hasFloor = false, hasBackdrop = false, hasEnv = false;
        for (const SceneItem& item : scene.items) {
            hasFloor |= item.object.name == "dno";
            hasBackdrop |= item.object.name == "bg";
            hasEnv |= item.object.tag == "Env";
            EXPECT_EQ(item.object.keys.size() >= 3 || item.object.keys.size() == 1, true)
                << item.object.name << ": a moving object needs three keys or more";
        }
        EXPECT_TRUE(hasFloor && hasBackdrop && hasEnv);
        // A path file in a chapter-wide folder would replace every level's paths there.
        for (const char* name : {"Path1", "Path2"}) {
            char chapter[64];
            std::snprintf(chapter, sizeof chapter, "E%d", (AssetNumber(level.number) - 1) / 10 + 1);
            EXPECT_FALSE(std::filesystem::exists(std::string("Levels/") + chapter + "/" + name + ".mdl"));
            EXPECT_FALSE(std::filesystem::exists(std::string("Models/") + chapter + "/" + name + ".mdl"));
            EXPECT_FALSE(std::filesystem::exists(std::string("Models/Common/") + name + ".mdl"));
        }
    }
}

TEST_F(LevelScenes, PathsAreReachableVisibleAndLongEnough)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        if (level.number > 80) {
            EXPECT_EQ(scene.pathFiles, 0) << "the menu scene runs no trains";
            continue;
        }
        ASSERT_GE(scene.pathFiles, 1);
        ASSERT_LE(scene.pathFiles, 2);
        for (int p = 0; p < scene.pathFiles; ++p) {
            ASSERT_GE(scene.path[p].size(), 2u);
            for (const Vec3& q : scene.path[p]) {
                // Where the ship's shots can reach and the camera looks.
                EXPECT_LE(std::fabs(q.x), 300) << q.x;
                EXPECT_GE(q.z, -120);
                EXPECT_LE(q.z, 380);
                EXPECT_GE(q.y, 15);
                EXPECT_LE(q.y, 62);
                float x, y;
                ASSERT_TRUE(Project(q, &x, &y));
                EXPECT_TRUE(x > 13 && x < kWidth - 13 && y > 13 && y < kHeight - 13) << x << ", " << y;
            }
            // A whole train fits on its path with room to spare.
            EXPECT_GE(scene.pathLength[p], 26.0f * scene.record.numBallsInTrain + 150) << "path " << p + 1;
        }
    }
}

TEST_F(LevelScenes, CrushersStandWhereTheBallsSink)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        int crushers = 0;
        for (const TestSceneObject& o : scene.all) {
            if (!StartsWith(o.name, "Crusher_")) continue;
            ++crushers;
            EXPECT_EQ(o.model, "Crusher");
            int p = o.name == "Crusher_1" ? 0 : 1;
            ASSERT_LT(p, scene.pathFiles);
            const std::vector<Vec3>& pts = scene.path[p];
            Vec3 last = pts.back(), before = pts[pts.size() - 2];
            Vec3 d = Vec3Normalize({last.x - before.x, 0, last.z - before.z});
            // The game's own path buffer ends in the hole 22 units past the last point.
            const PathBuffer& buffer = PathBuffers[p];
            Vec3 hole = buffer.points[buffer.count - 1];
            EXPECT_NEAR(o.placement.position.x, hole.x, 0.5f);
            EXPECT_NEAR(o.placement.position.z, hole.z, 0.5f);
            EXPECT_NEAR(o.placement.position.y, 0, 0.5f);
            // Turned so that its +z axis points the way the balls arrive.
            Vec3 ahead = Vec3TransformNormal({0, 0, 1}, TransformBlockMatrix(o.placement));
            EXPECT_GT(Vec3Dot(ahead, d), 0.99f);
        }
        EXPECT_EQ(crushers, scene.pathFiles);
    }
}

TEST_F(LevelScenes, LanesKeepApartExceptWhereOnePassesOver)
{
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        std::vector<std::pair<Vec3, float>> points;  // point and distance along all paths
        for (int p = 0; p < scene.pathFiles; ++p) {
            float along = p * 100000.0f;
            for (size_t i = 0; i < scene.path[p].size(); ++i) {
                if (i > 0) along += Vec3Length(Vec3Sub(scene.path[p][i], scene.path[p][i - 1]));
                points.push_back({scene.path[p][i], along});
            }
        }
        int clashes = 0;
        for (size_t i = 0; i < points.size(); ++i)
            for (size_t j = i + 1; j < points.size(); ++j) {
                const Vec3 &a = points[i].first, &b = points[j].first;
                if (std::fabs(points[j].second - points[i].second) < 90) continue;
                float plan = std::hypot(a.x - b.x, a.z - b.z);
                // Balls 26 across on lanes closer than this would run into each other.
                if (plan < 40 && std::fabs(a.y - b.y) < 26) ++clashes;
            }
        EXPECT_EQ(clashes, 0);
    }
}

TEST_F(LevelScenes, FrameFitsTheTriangleBudget)
{
    int largestScenery = 0, largestGround = 0;
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        int scenery = 0, ground = 0;
        for (const SceneItem& item : scene.items) {
            const int t = int(item.model->triangleCount);
            if (item.object.name == "bg" || item.object.name == "dno")
                ground += t;
            else
                scenery += t;
        }
        EXPECT_LE(scenery, 12000);
        EXPECT_LE(ground, 6000);
        largestScenery = std::max(largestScenery, scenery);
        largestGround = std::max(largestGround, ground);
        std::printf("level %2d: scenery %5d, floor and backdrop %5d triangles\n", level.number, scenery, ground);
    }
    std::printf("largest: scenery %d, floor and backdrop %d\n", largestScenery, largestGround);
}

// Draws every scene from the play camera: the ground must fill the picture, scenery must
// leave the trains in sight, and the pictures go onto one contact sheet.
TEST_F(LevelScenes, ScenesFillThePictureAndShowTheirTrains)
{
    const int columns = 6, tileW = 400, tileH = 300, captionH = 26;
    const int rows = int((std::size(Levels) + columns - 1) / columns);
    Image sheet = MakeImage(columns * tileW, rows * (tileH + captionH), 0xFF101418);
    FontFacePtr font = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    int index = 0;
    for (const LevelTitle& level : Levels) {
        SCOPED_TRACE(level.caption);
        LoadedScene scene;
        ASSERT_TRUE(Load(level.number, &scene));
        const std::vector<BallSpot> spots = BallSpots(scene);

        // Which balls the camera sees over the scenery: each drawn in its own colour.
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, ClearColour(), 1);
        GfxBeginScene(gfx.device);
        DrawScene(scene, 0);
        DrawBalls(spots, true);
        GfxEndScene(gfx.device);
        std::vector<uint32_t> ids = ReadGfxPicture(gfx, nullptr);
        ASSERT_EQ(ids.size(), size_t(kWidth) * kHeight);
        std::vector<int> seen(spots.size() + 1, 0);
        int uncovered = 0;
        for (uint32_t p : ids) {
            if (p == ClearColour()) ++uncovered;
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
            if (s.along < 100 || s.along > scene.pathLength[s.path] - 110 || s.at.y < 30) continue;
            ++counted;
            if (seen[i + 1] < 25) {
                ++hidden;
                char at[48];
                std::snprintf(at, sizeof at, " (%.0f, %.0f)", s.at.x, s.at.z);
                where += at;
            }
        }
        EXPECT_LE(hidden, counted / 50) << hidden << " of " << counted << " balls hidden by scenery:" << where;

        // The picture a player sees, balls in their colours.
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, ClearColour(), 1);
        GfxBeginScene(gfx.device);
        DrawScene(scene, (level.number * 7) % 32);
        DrawCrusherMarks(scene);
        std::vector<BallSpot> train;
        for (const BallSpot& s : spots)
            if (s.along > 60 && s.along < 26 * 40) train.push_back(s);
        DrawBalls(train, false);
        GfxEndScene(gfx.device);
        char name[64];
        std::snprintf(name, sizeof name, "level_%02d", level.number);
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, name);
        Image full = MakeImage(kWidth, kHeight);
        full.argb = picture;
        Image tile = ResizeImage(full, tileW, tileH);
        const int tx = (index % columns) * tileW, ty = (index / columns) * (tileH + captionH);
        for (int y = 0; y < tileH; ++y)
            for (int x = 0; x < tileW; ++x) PixelAt(sheet, tx + x, ty + captionH + y) = PixelAt(tile, x, y);
        if (font) DrawTextLine(sheet, *font, level.caption, 18, float(tx + 8), float(ty + 19), {0.9f, 0.93f, 0.95f, 1});
        ++index;
    }
    std::filesystem::create_directories(TEST_OUTPUT_DIR);
    EXPECT_TRUE(WritePngFile(std::string(TEST_OUTPUT_DIR) + "/level_contact_sheet.png", sheet));
}

}  // namespace
