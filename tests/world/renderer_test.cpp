// The scene renderer on levels put together by hand: the states each pass draws each
// object in, how often each object is drawn and with which time, the caustics, the floor
// shadow, gems, ice, jellyfish and flares in pixels, and the projections in numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "level_fixture.h"
#include "lib/dds_writer.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"

namespace {

constexpr float kPi = 3.14159265f;

// Camera-space point -> the (u, v) a projected three-component transform gives.
Vec2 Projected(Vec3 world, const Mat4& view, const Mat4& texture)
{
    // The camera-space point goes through the texture matrix and is divided by its third
    // component, not by w: with a three-component projected transform, z is the divisor.
    Vec4 t = Vec3Transform(Vec3TransformCoord(world, view), texture);
    return {t.x / t.z, t.y / t.z};
}

Mesh Box(float half) { return MakeBox({half, half, half}); }

// A square facing the camera from both sides (flares turn and may be drawn mirrored).
Mesh TwoSidedSquare(float half)
{
    // The second square is the first one turned by half a turn, so with back faces culled one of
    // the two still shows whichever way the flare is turned.
    Mesh m = MakeQuad(-half, -half, half, half, 0);
    PartTransform turned;
    turned.angle = kPi;
    AppendMesh(m, MakeQuad(-half, -half, half, half, 0), turned);
    return m;
}

bool Near(uint32_t a, uint32_t b, int tolerance) { return ColoursNear(a, b, tolerance); }

}  // namespace

TEST(RendererProjection, KnownWorldPointsLandOnTheirTextureCoordinates)
{
    // The texture matrices take camera-space input, so they must undo this view. Any camera that
    // sees the scene would do; the expected numbers below depend on world positions alone.
    const Mat4 view = MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0});
    // The caustic light comes straight down and repeats every 300 units; a slid scene
    // takes its light along.
    struct CausticCase {
        // u is 0.5 + (x - slide) / 300 and v is 0.5 + z / 300. For (150, 0, -75) that gives 1.0
        // and 0.25; for x = 180 with a slide of 30 it gives 1.0 again. The third row has y = 40 to
        // show that height plays no part.
        Vec3 world;
        float slide;
        float u, v;
    } caustics[] = {
        {{0, 0, 0}, 0, 0.5f, 0.5f},
        {{150, 0, -75}, 0, 1.0f, 0.25f},
        {{-75, 40, 150}, 0, 0.25f, 1.0f},
        {{180, 0, -75}, 30, 1.0f, 0.25f},
        {{-270, 0, 0}, -270, 0.5f, 0.5f},
    };
    for (const CausticCase& c : caustics) {
        SCOPED_TRACE(testing::Message() << c.world.x << ", " << c.world.z << " slide " << c.slide);
        Vec2 uv = Projected(c.world, view, CausticTextureMatrix(view, c.slide));
        EXPECT_NEAR(uv.x, c.u, 1e-3f);
        EXPECT_NEAR(uv.y, c.v, 1e-3f);
    }

    // The shadow camera looks from (-50, 350, 125) at (50, 0, 225) over 1000 x 950
    // units; the top of the map is the far side of its view.
    Level level;
    InitLevel(&level);
    // These are the shadow camera's own axes, built with z as its up direction. The light looks
    // steeply down, along (100, -350, 100), so "up" on the map points mostly towards larger z on
    // the floor.
    const Vec3 along = Vec3Normalize(Vec3Sub(level.shadowTarget, level.shadowEye));
    const Vec3 right = Vec3Normalize(Vec3Cross({0, 0, 1}, along));
    const Vec3 up = Vec3Cross(along, right);
    struct ShadowCase {
        // Moving towards the camera changes nothing, because the view does not narrow with
        // distance. A step of 250 to the right is a quarter of 1000, so u goes from 0.5 to 0.75. A
        // step of 237.5 up is a quarter of 950, and v falls to 0.25 because it counts downwards.
        // The last row moves point and scene by the same 60 and must land on the centre again.
        Vec3 world;
        float slide;
        float u, v;
    } shadows[] = {
        {level.shadowTarget, 0, 0.5f, 0.5f},
        {Vec3Add(level.shadowTarget, Vec3Scale(along, -120)), 0, 0.5f, 0.5f},
        {Vec3Add(level.shadowTarget, Vec3Scale(right, 250)), 0, 0.75f, 0.5f},
        {Vec3Add(level.shadowTarget, Vec3Scale(up, 237.5f)), 0, 0.5f, 0.25f},
        {Vec3Add(level.shadowTarget, {60, 0, 0}), 60, 0.5f, 0.5f},
    };
    for (const ShadowCase& c : shadows) {
        SCOPED_TRACE(testing::Message() << c.world.x << ", " << c.world.y << ", " << c.world.z);
        Vec2 uv = Projected(c.world, view, ShadowTextureMatrix(view, level, c.slide));
        EXPECT_NEAR(uv.x, c.u, 1e-3f);
        EXPECT_NEAR(uv.y, c.v, 1e-3f);
    }
}

TEST(RendererShadowGrey, FadesToWhiteAsTheSlideNearsTheNextLevel)
{
    struct Case {
        // The grey is lightest halfway between levels, at -650, and is back to 0xCC at -1300. At
        // -325 it is half way there: 204 + 51 / 2 = 229.5, cut to 229, which is 0xE5. A slide to
        // the positive side leaves the grey alone.
        float slide;
        uint32_t grey;
    } cases[] = {{0, 0xFFCCCCCC}, {-325, 0xFFE5E5E5}, {-650, 0xFFFFFFFF}, {-1300, 0xFFCCCCCC}, {200, 0xFFCCCCCC}};
    for (const Case& c : cases) EXPECT_EQ(ColourText(ShadowGrey(c.slide)), ColourText(c.grey)) << c.slide;
}

TEST(RendererShadowMap, IsMadeAgainAroundAResetAndStartsWhite)
{
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    // The fixture has already made the map, and it is the one object that a device reset would be
    // held up by. Releasing it must bring this count to zero and clear the pointer.
    EXPECT_EQ(GfxCountResetSensitiveObjects(f.device), 1);
    GfxTextureInfo info = GfxGetTextureInfo(shadowMap.texture);
    EXPECT_EQ(info.width, 1024);
    EXPECT_EQ(info.height, 512);
    EXPECT_EQ(info.format, GFX_FMT_R5G6B5);
    ReleaseShadowMap();
    EXPECT_EQ(GfxCountResetSensitiveObjects(f.device), 0);
    EXPECT_EQ(shadowMap.texture, nullptr);
    ASSERT_TRUE(CreateShadowMap(f.device));
    // The second call must not leave a second texture behind, so the count below is still one.
    ASSERT_TRUE(CreateShadowMap(f.device));
    EXPECT_EQ(GfxCountResetSensitiveObjects(f.device), 1);

    // A floor drawn before any shadow pass is left as it is: the new map is white.
    GfxTexture* sand = f.SolidTexture(0xFFC8B48A);
    f.AddOpaque("dno", "", f.AddModel("Floor", FloorMesh(1200, 1200)), sand, {0, 0, 0});
    // With false no shadow map is rendered first. The floor is still multiplied by the map, and
    // only white leaves the sand colour as it was.
    std::vector<uint32_t> picture = f.DrawFrame(0, false);
    EXPECT_TRUE(Near(f.PixelOf(picture, {0, 0, 100}), 0xFFC8B48A, 3)) << ColourText(f.PixelOf(picture, {0, 0, 100}));
}

TEST(RendererPassOne, EachObjectIsDrawnInTheStatesItsNameAsksFor)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(LoadCausticTextures());
    f.level.causticFrame = 7;
    Model* box = f.AddModel("Rock", Box(10));
    Model* grass = f.AddModel("E2LongGrass", Box(10), ModelBitFullAmbient);
    Model* canal = f.AddModel("canal", Box(10));
    GfxTexture* grey = f.SolidTexture(0xFF808080);
    // Rows that change a state are followed by rows that expect it back: Rock2 after bg for
    // ambient, Grass after DNO for caustics, Sphere01 after Water for the mip filter, E6IcekillA
    // after BigFontain for specular. Moving rows about can lose these checks. "Env" and "env" both
    // bring caustics, so the case of the tag does not matter.
    struct Expect {
        const char* name;
        const char* tag;
        Model* model;
        bool drawn;
        uint32_t ambient, mip, specular;
        bool caustics;
    } table[] = {
        {"Rock1", "Env", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 0, true},
        {"bg", "", box, true, 0xFFFFFFFF, GFX_TEXF_LINEAR, 0, false},
        {"Rock2", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 0, false},
        {"DNO", "env", box, true, 0xFFFFFFFF, GFX_TEXF_LINEAR, 0, true},
        {"Grass", "", grass, true, 0xFFFFFFFF, GFX_TEXF_LINEAR, 0, false},
        {"Water", "", canal, true, GfxFrameAmbient, GFX_TEXF_NONE, 0, false},
        {"Sphere01", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 1, false},
        {"BigFontain", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 1, false},
        {"E6IcekillA", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 0, false},
        {"sphere02", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 0, false},
        {"Rock3", "", box, true, GfxFrameAmbient, GFX_TEXF_LINEAR, 0, false},
    };
    std::vector<SceneObject*> objects;
    for (const Expect& e : table) objects.push_back(f.AddOpaque(e.name, e.tag, e.model, grey, {0, 0, 0}));
    f.DrawFrame(0.02f, false);
    for (size_t i = 0; i < std::size(table); ++i) {
        const Expect& e = table[i];
        SCOPED_TRACE(e.name);
        std::vector<DrawRecord> draws = f.DrawsOf(objects[i]);
        ASSERT_FALSE(draws.empty());
        // The floor is recorded twice in a frame; the first record is the one from the opaque
        // pass, which this table describes.
        const DrawRecord& r = draws[0];  // pass 1
        EXPECT_FLOAT_EQ(r.dt, 0.02f);
        EXPECT_EQ(ColourText(r.ambient), ColourText(e.ambient));
        EXPECT_EQ(r.mipFilter0, e.mip);
        EXPECT_EQ(r.specular, e.specular);
        EXPECT_EQ(r.stage1ColorOp, e.caustics ? GFX_TOP_ADD : GFX_TOP_DISABLE);
        // The second stage takes its coordinates from the camera-space position for every row,
        // with or without caustics; what switches the caustics on is the colour operation above.
        EXPECT_EQ(r.stage1TexCoords, 1u | GFX_TCI_CAMERASPACEPOSITION);
        if (e.caustics) {
            const Mat4 want = CausticTextureMatrix(GfxGetTransform(f.device, GFX_VIEW), 0);
            // The matrices are compared byte for byte, so the renderer has to build its matrix
            // from the same view and slide as the call above, not just a nearly equal one.
            EXPECT_EQ(std::memcmp(&r.texture1Matrix, &want, sizeof want), 0);
        }
    }
    // Only the floor comes back, in the shadow pass.
    EXPECT_EQ(f.DrawsOf(objects[3]).size(), 2u);
    // Eleven rows and one more draw for the floor make twelve. The floor's shadow pass runs
    // although this frame rendered no new shadow map.
    EXPECT_EQ(f.draws.size(), std::size(table) + 1);
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_AMBIENT), GfxFrameAmbient);
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_SPECULARENABLE), 0u);

    // During the final level's ending the ice monster's objects are not drawn.
    f.draws.clear();
    // Row 8 is E6IcekillA, which must vanish. Row 7, BigFontain, is the control: it is still drawn
    // once, so the frame as a whole was not skipped.
    finalAnimation = 0.5f;
    f.DrawFrame(0.02f, false);
    EXPECT_TRUE(f.DrawsOf(objects[8]).empty());
    EXPECT_EQ(f.DrawsOf(objects[7]).size(), 1u);
}

TEST(RendererPasses, DrawCountsAndTimesPerObject)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    // Both crushers are set up before anything is drawn, because the end of the test looks up the
    // second one's spark emitter and expects it to have moved with the crusher.
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    ASSERT_TRUE(InitCrusher(&Crushers[1], nullptr));
    Model* box = f.AddModel("Rock", Box(10));
    Model* crusher = LoadModel("Models\\Common\\Crusher");
    ASSERT_NE(crusher, nullptr);
    GfxTexture* grey = f.SolidTexture(0xFF808080);
    SceneObject* floor = f.AddOpaque("dno", "Env", box, grey, {0, 0, 0});
    SceneObject* gem = f.AddOpaque("GemRed", "", box, grey, {0, 20, 0});
    // The two names differ in the case of their first letter, and both must be recognised as
    // crushers.
    SceneObject* first = f.AddOpaque("Crusher_1", "", crusher, LoadTexture("Crusher.dds"), {-200, 13, 300});
    SceneObject* second = f.AddOpaque("crusher_2", "", crusher, LoadTexture("Crusher.dds"), {200, 13, 300});
    SceneObject* far = f.AddBlended("Weed", box, grey, {0, 0, 300});
    SceneObject* jelly = f.AddBlended("BlueJelly", box, grey, {0, 0, 200});
    SceneObject* nearer = f.AddBlended("Weed2", box, grey, {0, 0, 200});
    SceneObject* ice = f.AddBlended("E6IceWall", box, grey, {0, 0, 100});
    // A loop long enough for the key clocks to run (a loop of length 0 holds them).
    gem->lastKeyTime = jelly->lastKeyTime = 1000;
    f.DrawFrame(0.02f, true);

    // Shadow pass (time 0, no floor), then the frame's passes in list order.
    struct Draw {
        const SceneObject* object;
        float dt;
        uint32_t cull;
    } expected[] = {
        {gem, 0, GFX_CULL_CW},        {first, 0, GFX_CULL_CW},       {second, 0, GFX_CULL_CW},
        {floor, 0.02f, GFX_CULL_CW},  {floor, 0.02f, GFX_CULL_CW},   {gem, 0.02f, GFX_CULL_CCW},
        {gem, 0.02f, GFX_CULL_CW},    {far, 0.02f, GFX_CULL_CW},     {jelly, 0.02f, GFX_CULL_CCW},
        {jelly, 0, GFX_CULL_CW},      {nearer, 0.02f, GFX_CULL_CW},  {ice, 0.02f, GFX_CULL_CCW},
        {ice, 0, GFX_CULL_CW},
    };
    ASSERT_EQ(f.draws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(testing::Message() << "draw " << i << " " << f.draws[i].object->name);
        EXPECT_EQ(f.draws[i].object, expected[i].object);
        EXPECT_FLOAT_EQ(f.draws[i].dt, expected[i].dt);
        EXPECT_EQ(f.draws[i].cull, expected[i].cull);
    }
    // A gem's clocks advance twice in a frame, a jellyfish's once.
    EXPECT_FLOAT_EQ(gem->keyTime, 2 * 0.02f * 30);
    EXPECT_FLOAT_EQ(jelly->keyTime, 0.02f * 30);
    // The shadow multiply on the floor, seen through the level's shadow camera.
    const DrawRecord& shadowed = f.draws[4];
    const Mat4 want = ShadowTextureMatrix(GfxGetTransform(f.device, GFX_VIEW), f.level, 0);
    EXPECT_EQ(std::memcmp(&shadowed.texture0Matrix, &want, sizeof want), 0);
    // With the source colour as the destination factor, what is already on the floor is multiplied
    // by the shadow map, so white changes nothing and grey darkens.
    EXPECT_EQ(shadowed.destBlend, GFX_BLEND_SRCCOLOR);
    EXPECT_EQ(f.draws[8].destBlend, GFX_BLEND_ONE) << "jellyfish are added";
    EXPECT_EQ(f.draws[8].stage0ColorOp, GFX_TOP_MODULATE);
    // Draw 10 is Weed2, an ordinary blended object that covers what is behind it by its alpha. It
    // comes right after the jellyfish, so it also shows that the additive blend was put back.
    EXPECT_EQ(f.draws[10].destBlend, GFX_BLEND_INVSRCALPHA);
    EXPECT_EQ(f.draws[11].stage1ColorOp, GFX_TOP_ADD) << "ice reflects";
    EXPECT_EQ(f.draws[5].stage1ColorOp, GFX_TOP_ADDSIGNED2X) << "gems reflect";

    // The crusher objects are placed, not drawn as scenery, and flag their crushers.
    EXPECT_TRUE(crusherPresent[0]);
    EXPECT_TRUE(crusherPresent[1]);
    EXPECT_EQ(std::memcmp(&Crushers[0].world, &first->worldMatrix, sizeof(Mat4)), 0);
    EXPECT_EQ(std::memcmp(&Crushers[1].world, &second->worldMatrix, sizeof(Mat4)), 0);
    Emitter* sparks = FindEmitter(&particleList, Crushers[1].sparksEmitter);
    ASSERT_NE(sparks, nullptr);
    // Row 3 of the matrix holds the translation, and 200 is the x at which the second crusher
    // object was placed.
    EXPECT_FLOAT_EQ(sparks->matrix.m[3][0], 200);
    // A level without them clears the flags.
    f.level.opaque.first = f.level.opaque.last = nullptr;
    f.DrawFrame(0.02f, false);
    EXPECT_FALSE(crusherPresent[0]);
    EXPECT_FALSE(crusherPresent[1]);
}

TEST(RendererPasses, FlareTwinklesOnceAndThenRests)
{
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    Model* flareModel = f.AddModel("Flare", TwoSidedSquare(4), ModelBitFlare);
    SceneObject* flare = f.AddBlended("Flare01", flareModel, nullptr, {30, 40, 100});
    // The phase grows by 2 pi a second, so 0.1 s takes it from 3.0 to 3.628, just past pi. The
    // frame that crosses pi is still drawn, with the sine already negative, and the flare comes
    // out mirrored.
    flare->flarePhase = 3.0f;
    GfxResetStats(f.device);
    f.DrawFrame(0.1f, false);
    EXPECT_EQ(GfxGetStats(f.device).draws, 1u);
    EXPECT_TRUE(f.draws.empty()) << "flares are not animated scenery";
    EXPECT_NEAR(flare->flarePhase, 3.628f, 1e-3f);
    const float size = 4 * std::sin(flare->flarePhase);
    EXPECT_NEAR(size, -1.87f, 0.01f);
    const Mat4 want = MatMultiply(MatMultiply(MatScaling(size, size, size), MatRotationZ(flare->flarePhase)),
                                  MatTranslation(30, 40, 100));
    // The flare is the one thing drawn in this frame, so the world transform left on the device is
    // its own. It is scaled, then turned by the phase, then moved into place.
    const Mat4 drawn = GfxGetTransform(f.device, GFX_WORLD);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(drawn.m[i][j], want.m[i][j], 1e-4f) << i << j;

    // Then it rests, and starts again about once in a thousand frames.
    SeedGameRandom(11);
    int restarts = 0, frames = 0;
    GfxResetStats(f.device);
    for (; frames < 30000; ++frames) {
        DrawLevel(f.device, &f.level, 0.1f);
        // One step adds 0.628 to the phase, so only the first step of a twinkle lies between 0 and
        // 0.7; the second is at about 1.26. Each restart is therefore counted once. A longer time
        // step would need another limit.
        if (flare->flarePhase > 0 && flare->flarePhase < 0.7f) ++restarts;
    }
    EXPECT_GE(restarts, 12);
    EXPECT_LE(restarts, 60);
    // Each twinkle is drawn over half a second: five or six frames of 0.1 s.
    const uint32_t draws = GfxGetStats(f.device).draws;
    // The slack of one twinkle on either side allows for one that is cut short by the end of the
    // loop.
    EXPECT_GE(draws, uint32_t(restarts) * 5 - 5);
    EXPECT_LE(draws, uint32_t(restarts) * 6 + 6);
    SeedGameRandom(1);
}

TEST(RendererAmbient, EveryFrameLooksTheSameAndOnlyTheBackdropTakesFullLight)
{
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    // Three upright plates side by side, facing the camera: the backdrop in the middle.
    Model* plate = f.AddModel("Plate", MakeQuad(-40, -40, 40, 40, 0));
    GfxTexture* grey = f.SolidTexture(0xFF707070);
    f.AddOpaque("Before", "", plate, grey, {-120, 60, 100});
    f.AddOpaque("bg", "", plate, grey, {0, 60, 100});
    f.AddOpaque("After", "", plate, grey, {120, 60, 100});
    // Something before the level left a dimmer ambient light.
    GfxSetRenderState(f.device, GFX_RS_AMBIENT, 0xFFAAAAAA);
    std::vector<uint32_t> once = f.DrawFrame(0.02f, true);
    std::vector<uint32_t> twice = f.DrawFrame(0.02f, true, "renderer_ambient_two_frames");
    EXPECT_EQ(once, twice);
    const uint32_t before = f.PixelOf(twice, {-120, 60, 100}), backdrop = f.PixelOf(twice, {0, 60, 100}),
                   after = f.PixelOf(twice, {120, 60, 100});
    // The plates stand in the list before and after the backdrop. Equal colours show that its full
    // light neither stays on for the next object nor leaks into the next frame.
    EXPECT_TRUE(Near(before, after, 2)) << ColourText(before) << " " << ColourText(after);
    EXPECT_GT(Luma(backdrop), Luma(before) + 15) << ColourText(backdrop) << " " << ColourText(before);
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_AMBIENT), GfxFrameAmbient);
}

TEST(RendererCaustics, LightOnlyEnvObjectsAndMoveFromFrameToFrame)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(LoadCausticTextures());
    SceneObject* ground =
        f.AddOpaque("Ground", "Env", f.AddModel("Ground", FloorMesh(1200, 1200)), f.SolidTexture(0xFF907858), {0, 0, 0});
    f.AddOpaque("Rock", "", f.AddModel("Rock", Box(40)), f.SolidTexture(0xFF707070), {-150, 40, 100});

    std::vector<uint32_t> lit = f.DrawFrame(0, false, "renderer_caustics");
    f.level.causticFrame = 16;
    std::vector<uint32_t> later = f.DrawFrame(0, false);
    GfxTexture* kept[32];
    // The texture pointers are put aside and cleared to get a frame without caustics, then put
    // back, so that the next picture differs from the first by the tag alone and the global array
    // does not lose its textures.
    std::copy(std::begin(causticTextures), std::end(causticTextures), kept);
    std::fill(std::begin(causticTextures), std::end(causticTextures), nullptr);
    std::vector<uint32_t> dark = f.DrawFrame(0, false);
    std::copy(std::begin(kept), std::end(kept), causticTextures);
    CopyText(ground->tag, sizeof ground->tag, "");
    std::vector<uint32_t> untagged = f.DrawFrame(0, false);

    int floorSamples = 0, brighter = 0, moved = 0;
    for (float x = -250; x <= 250; x += 10)
        for (float z = -100; z <= 350; z += 10) {
            // This leaves x from -40 to 250, 30 columns by 46 rows, or 1380 samples. At least one
            // in eight of them has to pass the counts below.
            if (x < -40) continue;  // clear of the rock and what it hides
            const Vec3 p = {x, 0, z};
            uint32_t a = f.PixelOf(lit, p), b = f.PixelOf(dark, p), c = f.PixelOf(later, p);
            ++floorSamples;
            EXPECT_GE(Luma(a), Luma(b) - 1) << "caustics only add light";
            // A difference of more than 8 in luma counts as lit, and one of more than 6 in a
            // channel as moved, so that rounding alone does not fill the counts.
            brighter += Luma(a) > Luma(b) + 8;
            moved += !Near(a, c, 6);
            EXPECT_EQ(f.PixelOf(untagged, p), b) << "no caustics without the Env tag";
        }
    std::printf("caustics: %d of %d floor samples lit, %d moved\n", brighter, floorSamples, moved);
    EXPECT_GT(brighter, floorSamples / 8);
    EXPECT_GT(moved, floorSamples / 8);
    // The rock is no "Env" object: not a pixel of it changes.
    for (float a = -30; a <= 30; a += 10)
        for (float b = -30; b <= 30; b += 10) {
            // The rock is a box of half size 40 around (-150, 40, 100), so z = 60 is its front
            // face and y = 80 its top. The samples stop 10 units short of the edges, where floor
            // pixels could mix in.
            EXPECT_EQ(f.PixelOf(lit, {-150 + a, 40 + b, 60}), f.PixelOf(dark, {-150 + a, 40 + b, 60}));
            EXPECT_EQ(f.PixelOf(lit, {-150 + a, 80, 100 + b}), f.PixelOf(dark, {-150 + a, 80, 100 + b}));
        }
}

namespace {

// A box floating where only the shadow camera sees it.
Model* floatingCaster = nullptr;
Vec3 floatingAt = {60, 150, 100};
void DrawFloatingCaster(GfxDevice* device, const Mat4&)
{
    // The caster is placed in world space and the matrix handed to the hook is not used. Nothing
    // else draws this model, so it can reach the picture only as a shadow.
    DrawModel(device, MatTranslation(floatingAt.x, floatingAt.y, floatingAt.z), floatingCaster, 0, true);
}

// The hook is a global, so it is taken out again when the test leaves its scope, also after a
// failed ASSERT. Otherwise the shadow passes of later tests would draw a model that is gone.
struct CasterHook {
    explicit CasterHook(Model* m) { floatingCaster = m, DrawShadowCasters = DrawFloatingCaster; }
    ~CasterHook() { DrawShadowCasters = nullptr, floatingCaster = nullptr; }
};

}  // namespace

TEST(RendererShadow, DarkensTheFloorWhereTheShadowCameraSeesACaster)
{
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    const uint32_t sand = 0xFFC8B48A;
    SceneObject* floor = f.AddOpaque("dno", "", f.AddModel("Floor", FloorMesh(1400, 1400)), f.SolidTexture(sand), {0, 0, 0});
    f.AddOpaque("Rock", "", f.AddModel("Rock", Box(40)), f.SolidTexture(0xFF707070), {-150, 40, 0});
    // Declared after the fixture, the hook is destroyed before it, while the model it points to
    // still exists.
    CasterHook hook(f.AddModel("Caster", Box(15)));

    // The shadow falls along the shadow camera's view, (100, -350, 100), onto y = 0.
    const Vec3 under = {floatingAt.x, 0, floatingAt.z};
    // From a height of 150 the light goes on for 150 / 350 of its step, which puts the shadow at
    // about (102.9, 0, 142.9). The floor right under the caster must stay open.
    const Vec3 shadow = Vec3Add(floatingAt, Vec3Scale({100, -350, 100}, floatingAt.y / 350));
    std::vector<uint32_t> picture = f.DrawFrame(0, true, "renderer_floor_shadow");
    const uint32_t open = f.PixelOf(picture, under), dark = f.PixelOf(picture, shadow);
    EXPECT_TRUE(Near(open, sand, 3)) << ColourText(open);
    // Multiplied by the shadow grey 0xCC: four fifths.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(Channel(dark, shift), Channel(sand, shift) * 0xCC / 255, 4) << ColourText(dark);
    // The rock, a scenery object, shades the floor beside it too.
    const uint32_t besideRock = f.PixelOf(picture, {-100, 0, 10});
    EXPECT_NEAR(Channel(besideRock, 16), Channel(sand, 16) * 0xCC / 255, 4) << ColourText(besideRock);

    // Slid, the shadow goes with the floor.
    RenderShadowMap(f.device, &f.level);
    slideMatrix = MatTranslation(60, 0, 0);
    std::vector<uint32_t> slid = f.DrawFrame(0, false, "renderer_floor_shadow_slid");
    slideMatrix = MatIdentity();
    EXPECT_TRUE(Near(f.PixelOf(slid, shadow), sand, 3)) << ColourText(f.PixelOf(slid, shadow));
    EXPECT_NEAR(Channel(f.PixelOf(slid, Vec3Add(shadow, {60, 0, 0})), 16), Channel(sand, 16) * 0xCC / 255, 4);

    // Without a floor named "dno" nothing is shaded.
    CopyText(floor->name, sizeof floor->name, "Ground");
    std::vector<uint32_t> plain = f.DrawFrame(0, true);
    EXPECT_EQ(ColourText(f.PixelOf(plain, shadow)), ColourText(f.PixelOf(plain, under)));
    EXPECT_EQ(ColourText(f.PixelOf(plain, {-100, 0, 10})), ColourText(f.PixelOf(plain, under)));
}

namespace {

// Reflection maps that tell the sides apart: black on the left half, white on the right.
void WriteHalvedMap(const LevelFixture& f, const char* name)
{
    std::vector<uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) texels[y * 64 + x] = x < 32 ? 0xFF000000 : 0xFFFFFFFF;
    ASSERT_TRUE(WriteDdsFile(f.temp.File(std::string("Textures/") + name), texels, 64, 64, DDS_WRITE_ARGB8888, false));
}

// Mean luma of the left and the right half of a disc on screen.
void HalvesOf(const LevelFixture& f, const std::vector<uint32_t>& picture, Vec3 centre, float radius,
              int* left, int* right)
{
    // Index 0 gathers the left half and index 1 the right. Samples stay within 0.8 of the radius,
    // clear of the rim, and leave out a strip in the middle where black and white meet in the map.
    // They are taken on the plane through the ball's nearest point.
    long sums[2] = {}, counts[2] = {};
    for (float a = -0.8f; a <= 0.8f; a += 0.1f)
        for (float b = -0.8f; b <= 0.8f; b += 0.1f) {
            if (a * a + b * b > 0.64f || std::fabs(a) < 0.15f) continue;
            uint32_t p = f.PixelOf(picture, {centre.x + a * radius, centre.y + b * radius, centre.z - radius});
            sums[a > 0] += Luma(p);
            ++counts[a > 0];
        }
    *left = int(sums[0] / counts[0]);
    *right = int(sums[1] / counts[1]);
}

}  // namespace

TEST(RendererReflections, GemsAndIceShowTheirMapsAndJellyfishAdd)
{
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    WriteHalvedMap(f, "ReflGem.dds");
    WriteHalvedMap(f, "ReflIce.dds");
    Model* ball = f.AddModel("Ball", MakeSphere(40, 24, 12));
    GfxTexture* red = f.SolidTexture(0xFFB03030);
    GfxTexture* dim = f.SolidTexture(0xFF404040);
    f.AddOpaque("Wall", "", f.AddModel("Wall", MakeQuad(-600, -200, 600, 300, 0)), f.SolidTexture(0xFF909090),
                {0, 0, 400});
    const Vec3 gemAt = {-200, 60, 100}, plainAt = {-70, 60, 100}, iceAt = {70, 60, 100}, jellyAt = {200, 60, 100},
               weedAt = {200, -60, 100};
    f.AddOpaque("GemRed", "", ball, red, gemAt);
    f.AddOpaque("BallRed", "", ball, red, plainAt);
    f.AddBlended("E6IceLump", ball, red, iceAt);
    f.AddBlended("Jelly", ball, dim, jellyAt);
    f.AddBlended("Weed", ball, dim, weedAt);
    std::vector<uint32_t> picture = f.DrawFrame(0, false, "renderer_reflections");

    int left, right;
    // The ball without a reflection is the control: lighting alone makes its halves differ by less
    // than 40, so larger differences on the gem and the ice come from their maps.
    HalvesOf(f, picture, plainAt, 40, &left, &right);
    EXPECT_LT(std::abs(right - left), 40) << "plain: " << left << " " << right;
    HalvesOf(f, picture, gemAt, 40, &left, &right);
    EXPECT_GT(right - left, 50) << "gem: " << left << " " << right;
    HalvesOf(f, picture, iceAt, 40, &left, &right);
    EXPECT_GT(right - left, 60) << "ice: " << left << " " << right;
    // Half see-through: the wall shows through the gem's dark side.
    const uint32_t gemDark = f.PixelOf(picture, {gemAt.x - 20, gemAt.y, gemAt.z - 40});
    EXPECT_GT(Luma(gemDark), 30) << ColourText(gemDark);

    // The jellyfish adds its colour to the wall behind; an ordinary blended object
    // covers it.
    const uint32_t wall = f.PixelOf(picture, {0, 180, 400});
    const uint32_t jelly = f.PixelOf(picture, {jellyAt.x, jellyAt.y, jellyAt.z - 40});
    const uint32_t weed = f.PixelOf(picture, {weedAt.x, weedAt.y, weedAt.z - 40});
    for (int shift : {16, 8, 0}) EXPECT_GT(Channel(jelly, shift), Channel(wall, shift)) << ColourText(jelly);
    EXPECT_TRUE(Near(weed, 0xFF404040, 3)) << ColourText(weed);
}
