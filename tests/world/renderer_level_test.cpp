// The built game's first level through the level load and the renderer, from the play
// camera: the lit scene with its moving caustics, the floor shadow of a few balls on the
// path, and the crusher at the path's end. The pictures go to the test-output folder.
#include <gtest/gtest.h>

#include <cstdio>

#include "level_fixture.h"
#include "platform/game_path.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/renderer.h"
#include "world/scene.h"

namespace {

// A few balls resting on the first path: drawn in the scene, and into the shadow map
// as the game's moving things are.
Model* ballModel = nullptr;
constexpr int kBalls = 9;
Vec3 ballAt[kBalls];

void DrawBalls(GfxDevice* device, const Mat4&)
{
    for (const Vec3& p : ballAt) DrawModel(device, MatTranslation(p.x, p.y, p.z), ballModel, 0, true);
}

struct LoadedLevel {
    Level* level;
    ~LoadedLevel()
    {
        DrawShadowCasters = nullptr;
        DestroyLevel(level);
        FreeLevelTable();
        ResetPaths();
        InitLevel(level);
    }
};

}  // namespace

TEST(RendererLevel, TheFirstLevelWithCausticsShadowsAndItsCrusher)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    if (!GameFileExists("Levels\\Level01.a")) GTEST_SKIP() << "the first level's scene is not built yet";
    ASSERT_TRUE(LoadCausticTextures());
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    ASSERT_TRUE(LoadLevelTable());
    LoadedLevel loaded{&f.level};
    ASSERT_TRUE(LoadLevel(&f.level, 1));
    ASSERT_GT(PathBuffers[0].totalLength, 0.0f);
    Crushers[0].danger = Crushers[0].dangerTarget = 0.6f;

    ballModel = LoadModel("Models\\Common\\Ball");
    ASSERT_NE(ballModel, nullptr);
    for (int i = 0; i < kBalls; ++i)
        ballAt[i] = PathPointAt(PathBuffers[0], 0.3f + 26.0f * float(i) / PathBuffers[0].totalLength);

    auto frame = [&](bool shadows, int causticFrame, const char* name) {
        DrawShadowCasters = shadows ? DrawBalls : nullptr;
        f.level.causticFrame = causticFrame;
        RenderShadowMap(f.device, &f.level);
        GfxClear(f.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(f.device);
        GfxMaterial plain = {};
        plain.diffuse = plain.ambient = plain.specular = {1, 1, 1, 1};
        plain.power = 100;
        GfxSetMaterial(f.device, plain);
        GfxSetVertexFormat(f.device, GFX_FVF_MESH);
        DrawLevel(f.device, &f.level, 0);
        {
            GfxMaterial blue = {};
            blue.diffuse = blue.ambient = {0.2f, 0.45f, 1, 1};
            blue.specular = {1, 1, 1, 1};
            blue.power = 60;
            GfxSetMaterial(f.device, blue);
            GfxSetRenderState(f.device, GFX_RS_SPECULARENABLE, 1);
            GfxSetTexture(f.device, 0, LoadTexture("Decal01.dds"));
            DrawBalls(f.device, MatIdentity());
            GfxSetRenderState(f.device, GFX_RS_SPECULARENABLE, 0);
        }
        for (int c = 0; c < 2; ++c)
            if (crusherPresent[c]) DrawCrusherFlame(&Crushers[c]);
        GfxEndScene(f.device);
        return ReadGfxPicture(f.gfx, name);
    };
    std::vector<uint32_t> picture = frame(true, 0, "renderer_level01");
    EXPECT_TRUE(crusherPresent[0]) << "the crusher stands at the path's end";
    std::vector<uint32_t> later = frame(true, 12, "renderer_level01_later");
    std::vector<uint32_t> unshaded = frame(false, 0, nullptr);

    // The caustics move over the lower half of the picture (the floor).
    int moved = 0, samples = 0;
    for (int y = kViewHeight / 2; y < kViewHeight; y += 4)
        for (int x = 0; x < kViewWidth; x += 4, ++samples)
            moved += !ColoursNear(PixelAt(f.gfx, picture, x, y), PixelAt(f.gfx, later, x, y), 6);
    std::printf("caustics moved on %d of %d samples\n", moved, samples);
    EXPECT_GT(moved, samples / 20);

    // The balls shade the floor beside them: pixels around them darker than without
    // their shadows.
    int shaded = 0;
    for (const Vec3& p : ballAt)
        for (float dx = -30; dx <= 40; dx += 2)
            for (float dz = -30; dz <= 40; dz += 2) {
                int x, y;
                if (!f.ScreenPoint({p.x + dx, 0, p.z + dz}, &x, &y)) continue;
                uint32_t with = PixelAt(f.gfx, picture, x, y), without = PixelAt(f.gfx, unshaded, x, y);
                shaded += Luma(with) + 12 < Luma(without);
            }
    std::printf("%d floor samples shaded by the balls\n", shaded);
    EXPECT_GT(shaded, 40);

    // The crusher reads on screen where its object stands.
    int cx, cy;
    const Mat4& at = Crushers[0].world;
    ASSERT_TRUE(f.ScreenPoint({at.m[3][0], at.m[3][1] + 20, at.m[3][2]}, &cx, &cy));
    EXPECT_FALSE(ColoursNear(PixelAt(f.gfx, picture, cx, cy), kWater, 8));
}
