// The ball colour table and materials, the pusher's placement, the refreshed positions,
// the ball shadows, the fish bubbles, the particle presets, and pictures of a train drawn
// from the play camera in two colour sets over a floor that its shadows darken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/bonuses.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/gfx_fixture.h"
#include "support/play_field_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"

namespace {

constexpr float kPi = 3.14159265f;

// Everything these tests touch, back to the start of the run.
void ResetDrawingState()
{
    // All of this is global and outlives a test. Both fixtures therefore call this in SetUp and
    // again in TearDown, so a test neither starts from an earlier one's trains, paths or colour
    // set nor leaves its own behind.
    ReleasePlayFieldResources();
    ResetPlayFieldFixture();
    ResetFrameState();
    ResetBonusValues();
    ClearHeldBalls();
    AimPoint = {0, 0};
    CurrentColourSet = 0;
}

struct Rgb {
    int r, g, b;
};

// The wanted colour is in the table's units, where 255 is full, and is scaled by the light before
// comparing. For example 190 at light 0.53 must come back as 190 * 0.53 / 255 = 0.395. Nothing is
// clamped, so the bomb's diffuse blue of 260 is expected as about 1.02. Alpha is compared as
// given, because the light must not touch it.
void ExpectColour(const GfxColor& c, Rgb want, float light, float alpha, const char* what)
{
    EXPECT_NEAR(c.r, want.r * light / 255, 1e-5f) << what;
    EXPECT_NEAR(c.g, want.g * light / 255, 1e-5f) << what;
    EXPECT_NEAR(c.b, want.b * light / 255, 1e-5f) << what;
    EXPECT_FLOAT_EQ(c.a, alpha) << what;
}

class TrainDrawingRules : public ::testing::Test {
protected:
    void SetUp() override { ResetDrawingState(); }
    void TearDown() override { ResetDrawingState(); }
};

}  // namespace

TEST_F(TrainDrawingRules, LevelsPickTheirColourSetsAndTheMaterialFollowsTheTable)
{
    // The cases fit one set per ten levels with both ends held: 23 gives 2, 57 gives 5, 60 would
    // give 6 but stays at 5, and a negative level falls to 0.
    struct SetCase {
        int level, set;
    } sets[] = {{0, 0}, {9, 0}, {10, 1}, {23, 2}, {49, 4}, {57, 5}, {60, 5}, {99, 5}, {-3, 0}};
    for (const SetCase& c : sets) EXPECT_EQ(ColourSetOfLevel(c.level), c.set) << "level " << c.level;

    // The colours here are the table's plain values before any light is applied. The loop works
    // out the light itself from the brightness. A null texture means that the ball is expected to
    // draw untextured.
    struct MaterialCase {
        int level;
        int colour;
        float brightness;
        float alpha;
        Rgb ambient, diffuse, specular;
        const char* texture;
        const char* particles;
    } cases[] = {
        {1, 0, 1.0f, 1, {190, 0, 0}, {250, 165, 140}, {250, 250, 240}, "Decal01.dds", "particleRed.dds"},
        {1, 3, 1.0f, 1, {200, 135, 30}, {155, 150, 50}, {250, 250, 240}, "Decal04.dds", "particleYellow.dds"},
        {23, 2, 1.0f, 1, {190, 10, 10}, {220, 185, 20}, {250, 250, 240}, "Decal03.dds", "particleYellow.dds"},
        {23, 3, 0.8f, 0.7f, {50, 50, 50}, {150, 0, 90}, {150, 250, 140}, "Decal04.dds", "particleRed.dds"},
        {14, 0, 1.0f, 1, {230, 100, 130}, {220, 120, 80}, {250, 250, 140}, "Decal01.dds", "particlePink.dds"},
        {48, 5, 1.0f, 1, {250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal05.dds", "particle.dds"},
        {57, 1, 1.0f, 1, {140, 50, 110}, {40, 50, 110}, {250, 250, 240}, "Decal03.dds", "particleRed.dds"},
        {57, 5, 1.0f, 1, {0, 140, 120}, {70, 140, 230}, {250, 250, 240}, "Decal04.dds", "particle.dds"},
        // A darkened scene still lights the balls as if it were at 0.53.
        {57, 1, 0.2f, 1, {140, 50, 110}, {40, 50, 110}, {250, 250, 240}, "Decal03.dds", "particleRed.dds"},
        {1, BombColour, 1.0f, 1, {230, 230, 230}, {225, 215, 260}, {255, 255, 255}, "BombTexMap.dds", "Particle.dds"},
        {1, NeutralColour, 0.4f, 1, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, nullptr, "Particle.dds"},
        // Colours that the table does not know draw plain.
        {1, 7, 1.0f, 1, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, nullptr, "Particle.dds"},
        {1, -1, 1.0f, 1, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, nullptr, "Particle.dds"},
    };
    for (const MaterialCase& c : cases) {
        const std::string what = "level " + std::to_string(c.level) + " colour " + std::to_string(c.colour) +
                                 " brightness " + std::to_string(c.brightness);
        // BallMaterial, BallTextureOf and ParticleTextureOf take only a colour, so the set and the
        // brightness must be in the globals before they are called.
        CurrentColourSet = ColourSetOfLevel(c.level);
        sceneBrightness = c.brightness;
        // The light never drops below 0.53: a brightness of 0.8 is used as it is, while 0.4 and
        // 0.2 both count as 0.53.
        const float light = std::max(c.brightness, 0.53f);
        const GfxMaterial m = BallMaterial(c.colour, c.alpha);
        ExpectColour(m.ambient, c.ambient, light, c.alpha, what.c_str());
        ExpectColour(m.diffuse, c.diffuse, light, c.alpha, what.c_str());
        // The light passed here is 1 and not the scene's, because the highlight keeps its full
        // strength however dark the scene is.
        ExpectColour(m.specular, c.specular, 1, c.alpha, what.c_str());
        EXPECT_EQ(m.emissive.r + m.emissive.g + m.emissive.b, 0) << what;
        EXPECT_EQ(m.power, 100) << what;
        if (c.texture) EXPECT_STREQ(BallTextureOf(c.colour), c.texture) << what;
        else EXPECT_EQ(BallTextureOf(c.colour), nullptr) << what;
        EXPECT_STREQ(ParticleTextureOf(c.colour), c.particles) << what;
    }
    // A colour set that nobody clamped still reads a real row.
    CurrentColourSet = 9;
    sceneBrightness = 1;
    // Colour 3 is read with the set index far past the last set. Its diffuse must be the one that
    // set 5 holds for that colour, not memory beyond the table.
    ExpectColour(BallMaterial(3, 1).diffuse, {0, 100, 180}, 1, 1, "set 9 reads as set 5");
}

// The steps add up to samples at 0, 250, 500 and 1000 ms. The last must equal the first, which
// shows that the cycle closes in a second, and the two different colours between them rule out a
// cycle of 250 or 500 ms. Only the ambient part moves; the diffuse part stays the same at each
// step.
TEST_F(TrainDrawingRules, TheJokerCyclesThroughTheSpectrumOnceASecond)
{
    FakeClock clock;  // starts on a whole second
    // Set below 0.53 on purpose, so the joker's colours are checked against the same lower limit
    // as the table's colours.
    sceneBrightness = 0.5f;
    struct Step {
        uint32_t after;  // ms since the last step
        Rgb ambient;
    } steps[] = {{0, {40, 200, 80}}, {250, {140, 100, 20}}, {250, {160, 0, 120}}, {500, {40, 200, 80}}};
    for (const Step& s : steps) {
        clock.Advance(s.after);
        const GfxMaterial m = BallMaterial(JokerColour, 1);
        SCOPED_TRACE(std::to_string(clock.ticks % 1000) + " ms");
        ExpectColour(m.ambient, s.ambient, 0.53f, 1, "joker ambient");
        ExpectColour(m.diffuse, {120, 120, 220}, 0.53f, 1, "joker diffuse");
    }
    EXPECT_STREQ(BallTextureOf(JokerColour), "DecalJoker.dds");
}

TEST_F(TrainDrawingRules, ThePusherFacesAlongItsPathAndNeverTipsOverAtTheEnd)
{
    PathBuffer& path = PathBuffers[0];
    MakeStraightPath(&path, 1000);
    // The tail's last segment: 2 along the path, 23 down.
    const Vec3 last = Vec3Normalize(Vec3Sub(path.points[path.count - 1], path.points[path.count - 2]));
    // Guards the premise of the test. With 2 along and 23 down the direction's y is -23 / 23.09,
    // about -0.996, so a pusher that takes the tail's direction cannot be confused with one that
    // takes the level direction {1, 0, 0}.
    ASSERT_LT(last.y, -0.9f);
    Pusher* train = MakeTrain(&path, {0, 1}, 0.5f);
    ASSERT_NE(train, nullptr);
    // Three ways to get the pusher's x axis. Normally it is the direction to the look-ahead. At
    // 0.995 the look-ahead lies at 1.005, past the end of the path, and in the last case it
    // coincides with the pusher and gives no direction at all. Both of those must fall back to the
    // direction of the path's last segment.
    struct Case {
        const char* what;
        float position;
        bool lookAheadOnWorldPos;  // a look-ahead that has not moved off the pusher
        Vec3 along;
    } cases[] = {
        {"on the path", 0.4f, false, {1, 0, 0}},
        {"look-ahead in the parking place", 0.995f, false, last},
        {"no distance to the look-ahead", 0.4f, true, last},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        train->position = c.position;
        train->worldPos = PathPointAt(path, c.position);
        train->lookAhead = c.lookAheadOnWorldPos ? train->worldPos : PathPointAt(path, c.position + 0.01f);
        const Mat4 m = PusherWorldMatrix(train);
        // The matrix works on row vectors: its first three rows are the pusher's own axes in world
        // space and its fourth row is its place.
        const Vec3 x = {m.m[0][0], m.m[0][1], m.m[0][2]}, y = {m.m[1][0], m.m[1][1], m.m[1][2]},
                   z = {m.m[2][0], m.m[2][1], m.m[2][2]};
        EXPECT_NEAR(Vec3Dot(x, c.along), 1, 1e-4f);
        // A rotation: unit axes at right angles, y as near to up as x allows, not mirrored.
        EXPECT_NEAR(Vec3Length(y), 1, 1e-4f);
        EXPECT_NEAR(Vec3Dot(x, y), 0, 1e-4f);
        EXPECT_NEAR(Vec3Dot(Vec3Cross(x, y), z), 1, 1e-4f);
        // Together with the level z axis below, this pins down the roll. For the nearly vertical
        // tail direction y can only lean up by about 0.087, yet it must not point down, or the
        // machine would be upside down.
        EXPECT_GE(y.y, 0);
        EXPECT_NEAR(z.y, 0, 1e-4f);
        // Compared exactly, because the place has to be carried over from worldPos and not worked
        // out again from the position.
        EXPECT_EQ(m.m[3][0], train->worldPos.x);
        EXPECT_EQ(m.m[3][1], train->worldPos.y);
        EXPECT_EQ(m.m[3][2], train->worldPos.z);
    }
}

TEST_F(TrainDrawingRules, BombsAndJokersArePlacedAsFreshlyAsTheOtherBalls)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, JokerColour, BombColour, JokerColour, 1}, 0.5f);
    ASSERT_NE(train, nullptr);
    // The first ball after the pusher is the plain one of colour 0, so the joker is two links on.
    // The bomb and the second joker follow it, with a plain ball of colour 1 at the end.
    Ball* joker = train->next->next;
    Ball* bomb = joker->next;
    Ball* sliding = bomb->next;
    bomb->isBomb = 1;
    sliding->state = Inserting;
    // The train moved on since they were last placed; the sliding joker goes its own way.
    const Vec3 stale = {1, 2, 3};
    // Moving each position as well as spoiling the stored places makes both kinds of staleness
    // show: a ball that is skipped keeps {1, 2, 3}, and one that is placed from its old position
    // misses by 0.01 of the path.
    for (Ball* b = train->next; b; b = b->next) {
        b->position += 0.01f;
        b->worldPos = b->lookAhead = stale;
    }
    DrawPlayField(0);  // no device: positions are kept all the same
    for (Ball* b : {joker, bomb}) {
        // The look-ahead is the point 0.01 of the path's length in front of the ball, taken from
        // the same fresh position.
        const Vec3 at = PathPointAt(PathBuffers[0], b->position), ahead = PathPointAt(PathBuffers[0], b->position + 0.01f);
        EXPECT_EQ(b->worldPos.x, at.x);
        EXPECT_EQ(b->worldPos.z, at.z);
        EXPECT_EQ(b->lookAhead.x, ahead.x);
    }
    // A ball in the Inserting state is not yet led by the path. Placing it from its position would
    // tear it away from where its slide has brought it, so both stored points must survive the
    // draw.
    EXPECT_EQ(sliding->worldPos.x, stale.x);
    EXPECT_EQ(sliding->lookAhead.x, stale.x);
}

namespace {

const Vec3 kEye = {0, 282, -520}, kLookAt = {0, 0, 145};
const Vec3 kShadowEye = {-50, 350, 125}, kShadowTarget = {50, 0, 225};
constexpr float kShadowWidth = 1000, kShadowHeight = 950;
// The clear colour of each frame. The tests take a pixel close to it as a place where nothing was
// drawn, so no drawn object should come near this colour where it is sampled.
constexpr uint32_t kWater = 0xFF0B4A66;
// Each channel is 204 of 255, so one layer multiplied onto a surface leaves 0.8 of its brightness.
constexpr uint32_t kShadowGrey = 0xFFCCCCCC;
constexpr float kFloorHeight = 20;  // the sand in the path's groove, just under the balls

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
int Red(uint32_t p) { return Channel(p, 16); }
int Green(uint32_t p) { return Channel(p, 8); }
int Blue(uint32_t p) { return Channel(p, 0); }
// A whole-number brightness from 0 to 255 that weights green most. The water, with channels 11, 74
// and 102, comes to 579 / 10 = 57.
int Luma(uint32_t p) { return (Red(p) * 3 + Green(p) * 6 + Blue(p)) / 10; }

Mat4 Rows(const float r[4][4])
{
    Mat4 m;
    // The parameter r is really a pointer to rows, so the byte count has to come from m.m; the
    // size of r would be that of a pointer.
    std::memcpy(m.m, r, sizeof m.m);
    return m;
}

// Gives each test an 800 x 600 device with the play camera set and the working directory moved to
// the game's data. The usual course of a test is to build a path and a train, call BeginFrame,
// draw, call GfxEndScene, read the picture back and then look up pixels through Project.
class TrainDrawingPictures : public ::testing::Test {
protected:
    static constexpr int kWidth = 800, kHeight = 600;
    // Where the process stood before SetUp. TearDown goes back there, so the change of directory
    // does not reach later tests.
    char oldCwd[4096] = {};
    GfxFixture gfx;
    GfxDevice* d = nullptr;

    void SetUp() override
    {
        ResetDrawingState();
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        // The textures and models are asked for by bare names, so the directory has to be in place
        // before a test loads anything.
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        d = gfx.device;
        // The loaders called by the tests take no device argument; this is where the fixture hands
        // them one. TrainDrawingRules leaves it out and so runs without a device.
        Assets.device = d;
        GfxApplyFrameDefaults(d);
        SetCamera(kEye, kLookAt);
        // A fixed seed makes the game's random choices, and with them the pictures, repeat from
        // run to run.
        SeedGameRandom(11);
    }
    void TearDown() override
    {
        // The order matters: the emitters hold slots from the pool, so they go before it does. All
        // of the cleaning up runs while gfx still exists, since a member outlives TearDown. Only
        // the preset test creates the pool, so destroying it must also work when there is none.
        FreeEmitters(&particleList);
        DestroyEmitterPool();
        ResetDrawingState();
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    void SetCamera(Vec3 eye, Vec3 at)
    {
        // The aspect of 1.3 is slightly less than the picture's 800 / 600, so near the middle a
        // sphere comes out about 2.6 percent wider than high. That is why outlines are checked
        // through Project and not as round circles.
        GfxSetTransform(d, GFX_VIEW, MatLookAtLH(eye, at, {0, 1, 0}));
        GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    }
    // Takes a world point to pixel coordinates through the view and projection that the device
    // holds now. It is only right for a picture taken with the same camera, so a test that moved
    // the camera must put it back first. Dividing by w needs a point in front of the eye. The
    // middle of the screen gives (400, 300), and y is turned over because rows count downwards.
    void Project(Vec3 p, float* x, float* y)
    {
        const Mat4 all = MatMultiply(GfxGetTransform(d, GFX_VIEW), GfxGetTransform(d, GFX_PROJECTION));
        const Vec4 clip = Vec3Transform(p, all);
        *x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
    }
    uint32_t PixelOf(const std::vector<uint32_t>& picture, Vec3 p)
    {
        float x, y;
        Project(p, &x, &y);
        return PixelAt(gfx, picture, int(x), int(y));
    }
    // Opens a scene and leaves it open; the caller draws and then calls GfxEndScene before reading
    // the picture. The world matrix is set to identity so that nothing is left over from the last
    // object of the frame before.
    void BeginFrame()
    {
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(d);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetTransform(d, GFX_WORLD, MatIdentity());
    }
    // The shadow pass as the level's renderer runs it: the casters in the texture
    // factor's grey on white, seen from the level's shadow camera.
    void RenderShadowPass(GfxRenderSurface* surface, GfxTexture* target)
    {
        // The play camera is kept here and put back at the end, since the callers go on to draw
        // with it. They run this pass before BeginFrame and not inside its scene.
        const Mat4 view = GfxGetTransform(d, GFX_VIEW), projection = GfxGetTransform(d, GFX_PROJECTION);
        const Mat4 shadowView = MatLookAtLH(kShadowEye, kShadowTarget, {0, 0, 1});
        GfxSetTransform(d, GFX_VIEW, shadowView);
        GfxSetTransform(d, GFX_PROJECTION, MatOrthoLH(kShadowWidth, kShadowHeight, 1, 800));
        ASSERT_EQ(GfxBeginRenderSurface(surface, target), GFX_OK);
        // White is the neutral colour of the later multiplication: where no caster lands, the
        // floor keeps its own colour.
        GfxClear(d, GFX_CLEAR_TARGET, 0xFFFFFFFF, 1);
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
        GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, kShadowGrey);
        // Selecting the texture factor alone keeps light, textures and vertex colours out of the
        // casters, so each one lays down the same grey.
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
        GfxSetTexture(d, 0, nullptr);
        DrawBallShadows(shadowView);
        GfxApplyFrameDefaults(d);
        // The texture factor is put back separately from the frame defaults, because the tests
        // compare the whole device state with a snapshot taken at the start.
        GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFFFFFFFF);
        ASSERT_EQ(GfxEndRenderSurface(surface), GFX_OK);
        GfxSetTransform(d, GFX_VIEW, view);
        GfxSetTransform(d, GFX_PROJECTION, projection);
    }
    // A sandy floor at height 0, then multiplied by the shadow map thrown down from the
    // shadow camera.
    void DrawFloor(GfxTexture* shadowMap)
    {
        GfxDrawStates plain = GfxPresetUntexturedLitColour;
        GfxApplyDrawStates(d, plain);
        GfxMaterial sand = {};
        sand.diffuse = {0.5f, 0.44f, 0.32f, 1};
        sand.ambient = {0.5f, 0.44f, 0.32f, 1};
        GfxSetMaterial(d, sand);
        // The quad is built upright, so it is first turned to lie flat and then lifted to
        // kFloorHeight. In the other order the rotation would turn the lift into a shift along z.
        const Mat4 onFloor = MatMultiply(MatRotationX(kPi / 2), MatTranslation(0, kFloorHeight, 0));
        GfxSetTransform(d, GFX_WORLD, onFloor);
        DrawMeshQuad(d, -700, -400, 700, 1000, 0);
        if (shadowMap) {
            // Turns the shadow camera's clip space into texture coordinates: x from -1..1 to 0..1,
            // and y likewise but turned over, so that y = 1 reads the top row. The third row is
            // zero and drops the depth. The last row puts 1 into the third coordinate, which is
            // the one that the projected lookup divides by.
            const float bias[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}};
            Mat4 inverseView;
            ASSERT_TRUE(MatInverse(GfxGetTransform(d, GFX_VIEW), &inverseView, nullptr));
            // The view, width and height must match those of RenderShadowPass, or the shadows
            // would slide off their balls. The far plane may differ, 250 here and 800 there,
            // because it only changes the depth that the bias matrix discards.
            const Mat4 projector = MatMultiply(MatMultiply(MatLookAtLH(kShadowEye, kShadowTarget, {0, 0, 1}),
                                                           MatOrthoLH(kShadowWidth, kShadowHeight, 1, 250)),
                                               Rows(bias));
            GfxApplyDrawStates(d, GfxPresetMultiplied);
            GfxSetTexture(d, 0, shadowMap);
            // The generated coordinates are positions in camera space. The inverse view first
            // takes them back to the world, and the projector then takes them into the shadow map.
            GfxSetTransform(d, GFX_TEXTURE0, MatMultiply(inverseView, projector));
            GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION);
            GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
            // Without clamping, floor that lies outside the shadow camera's view would show the
            // shadows again as a repeated pattern.
            GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_CLAMP);
            GfxSetStageState(d, 0, GFX_TSS_ADDRESSV, GFX_TADDRESS_CLAMP);
            GfxSetTransform(d, GFX_WORLD, onFloor);
            // The same corners under the same world matrix give the same depths, so the second
            // layer covers the first one exactly.
            DrawMeshQuad(d, -700, -400, 700, 1000, 0);
            // The wrapping, coordinate source, transform flags and texture matrix are all set back
            // by hand, so that the balls drawn next do not inherit the projected lookup.
            GfxSetStageState(d, 0, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
            GfxSetStageState(d, 0, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
            GfxSetStageState(d, 0, GFX_TSS_TEXCOORDINDEX, 0);
            GfxSetStageState(d, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
            GfxSetTransform(d, GFX_TEXTURE0, MatIdentity());
        }
        GfxApplyDrawStates(d, GfxPresetOpaqueTextured);
        GfxSetTexture(d, 0, nullptr);
    }
};

// A gentle wave across the play field at the height the trains run at.
void MakeWavePath(PathBuffer* path)
{
    // Steps of 4 from -290 to 290 give 146 points, with z swinging between 0 and 120. The path is
    // prepared only once all of its points and their count are in place.
    path->count = 0;
    for (float x = -290; x <= 290; x += 4) path->points[path->count++] = {x, 38, 60 + 60 * std::sin(x / 80)};
    PreparePath(path);
    path->crusher = &Crushers[0];
}

// The outline of a true sphere of radius 13 around a point, in pixels.
struct Outline {
    float cx, cy, halfWidth, halfHeight;
};

}  // namespace

TEST_F(TrainDrawingPictures, ATrainInTwoColourSetsRollsOverItsShadows)
{
    ASSERT_TRUE(LoadPlayFieldResources());
    PathBuffer& path = PathBuffers[0];
    MakeWavePath(&path);
    // Each of the four colours appears three times and at different places in the wave, so no
    // colour is judged from a single ball.
    const std::vector<int> colours = {0, 1, 2, 3, 0, 2, 1, 3, 3, 0, 1, 2};
    Pusher* train = MakeTrain(&path, colours, 0.8f);
    ASSERT_NE(train, nullptr);
    std::vector<Ball*> balls;
    for (Ball* b = train->next; b; b = b->next) balls.push_back(b);

    GfxTexture* shadowMap = GfxCreateTexture(d, 1024, 512, 1, GFX_FMT_R5G6B5, true);
    GfxRenderSurface* surface = GfxCreateRenderSurface(d, 1024, 512, GFX_FMT_R5G6B5);
    ASSERT_TRUE(shadowMap && surface);
    // The states before any of the passes. After each full frame they must be found unchanged,
    // which covers the shadow pass, the floor and the train together.
    const GfxStateSnapshot defaults = TakeStateSnapshot(d);

    // The floor alone, then the train over it in the first and in the third colour set,
    // and the train alone over the water.
    BeginFrame();
    DrawFloor(nullptr);
    GfxEndScene(d);
    const std::vector<uint32_t> floor = ReadGfxPicture(gfx, nullptr);
    std::vector<uint32_t> sets[2];
    for (int k = 0; k < 2; ++k) {
        CurrentColourSet = 2 * k;
        // The map has to be finished before the frame, since DrawFloor reads from it.
        RenderShadowPass(surface, shadowMap);
        BeginFrame();
        DrawFloor(shadowMap);
        DrawPlayField(0);
        GfxEndScene(d);
        EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(d)), "");
        sets[k] = ReadGfxPicture(gfx, k == 0 ? "train_drawing_set0" : "train_drawing_set2");
    }
    // With bare water around the train, any pixel that differs from the clear colour belongs to
    // it. The outline, pusher and propeller checks below rest on that.
    CurrentColourSet = 0;
    BeginFrame();
    DrawPlayField(0);
    GfxEndScene(d);
    const std::vector<uint32_t> alone = ReadGfxPicture(gfx, "train_drawing_alone");
    // Close up, for a person to look at.
    const Vec3 middle = balls[2]->worldPos;
    SetCamera(Vec3Add(middle, {-110, 120, -200}), Vec3Add(middle, {20, 0, 0}));
    RenderShadowPass(surface, shadowMap);
    BeginFrame();
    DrawFloor(shadowMap);
    DrawPlayField(0);
    GfxEndScene(d);
    ReadGfxPicture(gfx, "train_drawing_close");
    // The checks below project points into pictures taken from the play camera, and Project reads
    // whatever camera the device holds, so the close-up's camera must not stay.
    SetCamera(kEye, kLookAt);
    GfxReleaseRenderSurface(surface);
    GfxReleaseTexture(shadowMap);

    // Round balls where the path puts them: over each ball's centre the train's outline
    // runs as high and as low as a true sphere's.
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        const Vec3 c = balls[i]->worldPos;
        float cx, cy;
        Project(c, &cx, &cy);
        // The true sphere's outline is its circle of tangency seen from the eye; take its
        // points on the vertical through the centre.
        const Vec3 toEye = Vec3Sub(kEye, c);
        const float distance = Vec3Length(toEye);
        const Vec3 axis = Vec3Scale(toEye, 1 / distance);
        const Vec3 e1 = Vec3Normalize(Vec3Cross(axis, {0, 1, 0})), e2 = Vec3Cross(e1, axis);
        // From an eye at distance D, the rim that one sees of a sphere of radius 13 is a circle
        // 169 / D in front of its centre, with the radius 13 * sqrt(1 - 169 / D²). At D = 629 that
        // is 0.27 in front and a radius of 12.997.
        const Vec3 middle = Vec3Add(c, Vec3Scale(axis, 169 / distance));
        const float r = 13 * std::sqrt(1 - 169 / (distance * distance));
        float top = 1e9f, bottom = -1e9f;
        for (int k = 0; k < 720; ++k) {
            const float a = 2 * kPi * float(k) / 720;
            float x, y;
            Project(Vec3Add(middle, Vec3Add(Vec3Scale(e1, r * std::cos(a)), Vec3Scale(e2, r * std::sin(a)))), &x, &y);
            // Keeps the rim points within half a pixel of the column through the centre. A ball's
            // radius is about 15 pixels here, so 720 steps lie some 0.13 pixels apart and the
            // column cannot be missed.
            if (std::fabs(x - cx) < 0.5f) top = std::min(top, y), bottom = std::max(bottom, y);
        }
        int first = -1, last = -1;
        // Looks along one pixel column, 30 rows to either side of the centre. That is about twice
        // a ball's radius, so a ball that is drawn too large still shows its true edges.
        for (int y = int(cy) - 30; y <= int(cy) + 30; ++y)
            if (!ColoursNear(PixelAt(gfx, alone, int(cx), y), kWater, 6)) {
                if (first < 0) first = y;
                last = y;
            }
        // Also catches an empty search: if no rim point had been found, bottom - top would be
        // hugely negative.
        EXPECT_GT(bottom - top, 20);
        EXPECT_NEAR(float(first), top, 1.5f);
        // The row number is a pixel's upper edge, so the lower edge of the last covered row is one
        // further down.
        EXPECT_NEAR(float(last + 1), bottom, 1.5f);
    }

    // The colours of the first set and of the third differ where the table says: red,
    // green, blue and yellow there; olive, green, orange and purple here.
    // A ball's body colour: the middle half by brightness of the pixels near its centre,
    // leaving out the dark symbol and the highlight.
    auto body = [&](const std::vector<uint32_t>& picture, Vec3 c) {
        float cx, cy;
        Project(c, &cx, &cy);
        std::vector<uint32_t> near;
        for (int y = int(cy) - 9; y <= int(cy) + 9; ++y)
            for (int x = int(cx) - 9; x <= int(cx) + 9; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 81) near.push_back(PixelAt(gfx, picture, x, y));
        std::sort(near.begin(), near.end(), [](uint32_t a, uint32_t b) { return Luma(a) < Luma(b); });
        long sum[3] = {0, 0, 0}, n = 0;
        // Pixels are sorted by brightness and the lowest and highest quarters dropped before
        // averaging. The circle of 9 pixels stays well inside the ball's 15, so no background gets
        // in.
        for (size_t k = near.size() / 4; k < near.size() * 3 / 4; ++k)
            sum[0] += Red(near[k]), sum[1] += Green(near[k]), sum[2] += Blue(near[k]), ++n;
        return Rgb{int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    };
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE("ball " + std::to_string(i) + " colour " + std::to_string(colours[i]));
        // The index counts the pictures and not the colour sets: sets[1] was drawn with
        // CurrentColourSet 2.
        const Rgb a = body(sets[0], balls[i]->worldPos), b = body(sets[1], balls[i]->worldPos);
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60);
        switch (colours[i]) {
        case 0:  // red, then olive green
            EXPECT_GT(a.r, a.g + 50);
            EXPECT_GT(b.g, b.r + 15);
            EXPECT_GT(b.g, b.b + 15);
            break;
        case 1:  // green in both, bluer in the third set
            EXPECT_GT(a.g, a.r + 30);
            EXPECT_GT(b.g, b.r + 30);
            // The lead of blue over red is compared, not blue alone, so a ball that is merely
            // brighter would not pass as bluer.
            EXPECT_GT(b.b - b.r, a.b - a.r);
            break;
        case 2:  // blue, then orange
            EXPECT_GT(a.b, a.r + 50);
            EXPECT_GT(b.r, b.b + 80);
            break;
        case 3:  // yellow, then a dark purple
            EXPECT_GT(a.r, a.b + 60);
            EXPECT_GT(a.g, a.b + 40);
            EXPECT_GT(b.r, b.g + 8);
            EXPECT_GT(b.b, b.g + 4);
            break;
        }
    }

    // The pusher sits right behind the last ball with its propeller at the back: the
    // machine shows 24 units behind it along the path and water 40 units behind.
    const Vec3 back = Vec3Normalize(Vec3Sub(train->worldPos, train->lookAhead));
    EXPECT_FALSE(ColoursNear(PixelOf(alone, train->worldPos), kWater, 6));
    EXPECT_FALSE(ColoursNear(PixelOf(alone, Vec3Add(train->worldPos, Vec3Scale(back, 24))), kWater, 6));
    EXPECT_TRUE(ColoursNear(PixelOf(alone, Vec3Add(train->worldPos, Vec3Scale(back, 40))), kWater, 6));
    const float gap = Vec3Length(Vec3Sub(balls[0]->worldPos, train->worldPos));
    EXPECT_NEAR(gap, 23.1f, 0.5f);

    // The shadows: on the floor below each ball along the shadow camera's view, the
    // floor is clearly darker than without the train; beside the train it is untouched.
    const Vec3 down = Vec3Normalize(Vec3Sub(kShadowTarget, kShadowEye));
    for (size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE("shadow of ball " + std::to_string(i));
        const Vec3 c = balls[i]->worldPos;
        // Follows the shadow camera's direction from the ball's centre down to the floor. From
        // height 38 to 20 the ray falls 18, and the direction (100, -350, 100) carries it 18 * 100
        // / 350 = 5.1 units along both x and z.
        const Vec3 onFloor = Vec3Add(c, Vec3Scale(down, (kFloorHeight - c.y) / down.y));
        EXPECT_LT(Luma(PixelOf(sets[0], onFloor)) + 40, Luma(PixelOf(floor, onFloor)));
        // Moves 45 units towards the viewer, clear of both the ball and its shadow, where the
        // white of the shadow map must leave the floor's colour as it was.
        const Vec3 beside = {onFloor.x, kFloorHeight, onFloor.z - 45};
        EXPECT_TRUE(ColoursNear(PixelOf(sets[0], beside), PixelOf(floor, beside), 3));
    }
}

namespace {

// Ten rows of 700 joined at their ends, fitting a picture of 800 x 600 world units.
void MakeZigzagPath(PathBuffer* path)
{
    path->count = 0;
    for (int row = 0; row < 10; ++row) {
        // Even rows run from -350 to 350 and odd rows back again, so each row starts at the x
        // where the one before it ended. The rows lie 60 apart, which leaves white between
        // neighbouring stretches of the train.
        const float z = -270 + 60 * float(row), from = row % 2 ? 350.0f : -350.0f;
        path->points[path->count++] = {from, 38, z};
        path->points[path->count++] = {-from, 38, z};
    }
    PreparePath(path);
    path->crusher = &Crushers[0];
}

}  // namespace

TEST_F(TrainDrawingPictures, ALongTrainCastsShadowsFromItsFirst200NodesOnly)
{
    ASSERT_TRUE(LoadPlayFieldResources());
    PathBuffer& path = PathBuffers[0];
    MakeZigzagPath(&path);
    Pusher* train = MakeTrain(&path, std::vector<int>(250, 0), 0.95f);
    ASSERT_NE(train, nullptr);
    std::vector<Ball*> nodes;
    for (Ball* b = train; b; b = b->next) {
        b->worldPos = {0, -500, 0};  // stale: the shadow pass places them itself
        nodes.push_back(b);
    }
    // The pusher is the first node, followed by the 250 balls. The limit of 200 therefore covers
    // the pusher and 199 balls.
    ASSERT_EQ(nodes.size(), 251u);
    // The pusher is at the back, so a position above 0 means that the whole train has found room
    // on the path.
    ASSERT_GT(train->position, 0);

    // Straight down, one world unit to the pixel, in the shadow pass's states.
    const Mat4 view = MatLookAtLH({0, 500, 0}, {0, 0, 0}, {0, 0, 1});
    GfxSetTransform(d, GFX_VIEW, view);
    GfxSetTransform(d, GFX_PROJECTION, MatOrthoLH(800, 600, 1, 800));
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFFFFFF, 1);
    GfxBeginScene(d);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
    GfxSetRenderState(d, GFX_RS_ZENABLE, 0);
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, kShadowGrey);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
    GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    GfxSetTexture(d, 0, nullptr);
    const GfxStateSnapshot pass = TakeStateSnapshot(d);
    // Cleared right before the call, so that the count holds the draws of DrawBallShadows and
    // nothing else.
    GfxResetStats(d);
    DrawBallShadows(view);
    const GfxStats stats = GfxGetStats(d);
    EXPECT_EQ(DescribeStateChanges(pass, TakeStateSnapshot(d)), "");
    GfxEndScene(d);
    const std::vector<uint32_t> picture = ReadGfxPicture(gfx, "train_drawing_shadows_200");
    GfxApplyFrameDefaults(d);
    GfxSetRenderState(d, GFX_RS_TEXTUREFACTOR, 0xFFFFFFFF);

    EXPECT_EQ(stats.draws, 1u);  // every quad in one call
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const Vec3 at = PathPointAt(path, nodes[i]->position);
        // Checked for all 251 nodes. The limit applies to the shadows alone, and the nodes beyond
        // it must still get their fresh places.
        EXPECT_EQ(nodes[i]->worldPos.x, at.x);
        EXPECT_EQ(nodes[i]->worldPos.z, at.z);
        const uint32_t p = PixelOf(picture, at);
        // One plain layer of the grey has a luma of 204, so a value under 150 needs more than one
        // layer. From node 200 on the pixel must be exactly white, which also shows that the last
        // quad does not reach the next node's centre.
        if (i < 200) EXPECT_LT(Luma(p), 150) << ColourText(p);
        else EXPECT_EQ(p, 0xFFFFFFFFu);
    }
}

TEST_F(TrainDrawingPictures, AFishBubbleIsDrawnTwiceAndWobblesOnce)
{
    MakeStraightPath(&PathBuffers[0], 600, 38, 0);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2}, 0.6f);
    ASSERT_NE(train, nullptr);
    Ball* carrier = train->next->next;
    auto draw = [&](const char* name, GfxStats* stats) {
        BeginFrame();
        GfxResetStats(d);
        DrawPlayField(0.05f);
        *stats = GfxGetStats(d);
        GfxEndScene(d);
        return ReadGfxPicture(gfx, name);
    };
    GfxStats plain, bubbled;
    const std::vector<uint32_t> before = draw(nullptr, &plain);
    carrier->fishState = 3;
    carrier->bubblePhase = 1;
    carrier->scale = 1.25f;
    // The radius grows with the scale: 13 * 1.25 = 16.25.
    carrier->radius = 16.25f;
    const std::vector<uint32_t> after = draw("train_drawing_bubble", &bubbled);
    // Left out of the ordinary balls, drawn twice with the bubble's look.
    EXPECT_EQ(bubbled.draws, plain.draws + 1);
    // The phase moves by 2 pi a second, here 0.314 for 0.05 s. If each of the two draws moved it,
    // it would be 0.628. The neighbours carry no bubble and stay at 0.
    EXPECT_NEAR(carrier->wobblePhase, 2 * kPi * 0.05f, 1e-5f);
    EXPECT_EQ(train->next->wobblePhase, 0);
    EXPECT_EQ(carrier->next->wobblePhase, 0);
    // The bubble is lifted by its growth and shows the water through it.
    const Vec3 top = Vec3Add(carrier->worldPos, {0, 6.25f + 16, 0});
    EXPECT_TRUE(ColoursNear(PixelOf(before, top), kWater, 6));
    EXPECT_FALSE(ColoursNear(PixelOf(after, top), kWater, 6));
    EXPECT_FALSE(ColoursNear(PixelOf(after, carrier->worldPos), PixelOf(before, carrier->worldPos), 10));
}

TEST_F(TrainDrawingPictures, EverythingOnTheFieldIsDrawnAndTheFrameDefaultsComeBack)
{
    ASSERT_TRUE(LoadPlayFieldResources());
    MakeStraightPath(&PathBuffers[0], 600, 38, 100);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, JokerColour, BombColour, 2, 3}, 0.7f);
    ASSERT_NE(train, nullptr);
    // In this train the second ball carries the bubble, the third is the joker and the fourth is
    // the bomb, each reached by its count of links from the pusher.
    Ball* bubble = train->next->next;
    bubble->fishState = 1;
    bubble->bubblePhase = 0.5f;
    train->next->next->next->next->isBomb = 1;
    // Shots and explosions are on no path, so the test gives them their worldPos directly, at z =
    // -60 and away from the train at z = 100. They hang from the play field's own list heads,
    // which is how DrawPlayField finds them.
    Ball* shot = NewBall();
    shot->colour = 2;
    shot->state = Inserting;
    shot->worldPos = {-120, 40, -60};
    playField.shots.next = shot;
    Ball* bombShot = NewBall();
    bombShot->colour = BombColour;
    bombShot->isBomb = 1;
    bombShot->state = Inserting;
    bombShot->worldPos = {0, 40, -60};
    shot->next = bombShot;
    Ball* explosion = NewBall();
    explosion->colour = 1;
    explosion->worldPos = {120, 40, -60};
    explosion->insertProgress = 2;
    explosion->explosionStyle = 500;
    playField.explosions.next = explosion;

    const GfxStateSnapshot defaults = TakeStateSnapshot(d);
    BeginFrame();
    DrawPlayField(0.02f);
    GfxEndScene(d);
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(d)), "");
    const std::vector<uint32_t> picture = ReadGfxPicture(gfx, "train_drawing_everything");
    for (Ball* b = train; b; b = b->next)
        EXPECT_FALSE(ColoursNear(PixelOf(picture, b->worldPos), kWater, 6)) << "colour " << b->colour;
    for (Ball* b : {shot, bombShot, explosion})
        EXPECT_FALSE(ColoursNear(PixelOf(picture, b->worldPos), kWater, 6)) << "colour " << b->colour;
    // The joker's symbol is added onto its cycling colour, not multiplied into it.
    const uint32_t joker = PixelOf(picture, train->next->next->next->worldPos);
    // The water has a luma of 57, so the joker must be brighter than the bare background.
    EXPECT_GT(Luma(joker), 60) << ColourText(joker);
    // Close up, for a person to look at.
    const Vec3 middle = train->next->next->next->worldPos;
    SetCamera(Vec3Add(middle, {-30, 60, -110}), middle);
    BeginFrame();
    DrawPlayField(0.02f);
    GfxEndScene(d);
    ReadGfxPicture(gfx, "train_drawing_everything_close");
}

TEST_F(TrainDrawingPictures, EachKindOfBallIsPlacedAsItsRulesSay)
{
    MakeStraightPath(&PathBuffers[0], 1000, 38, 100);
    Pusher* train = MakeTrain(&PathBuffers[0], {0}, 0.5f);
    ASSERT_NE(train, nullptr);
    Ball* ball = train->next;
    // Without any roll, the diagonal of the world matrix shows the scale alone.
    ball->orientation = QuatIdentity();
    const Vec3 at = ball->worldPos;
    // The position decides only whether the ball is drawn: 1.05 is still shown, while 1.2 and -0.1
    // are not. The place itself comes from worldPos, which stays the same through all the cases.
    // The lift near a whirlpool's target is given as a range, and the other cases expect one exact
    // value.
    struct Case {
        const char* what;
        float position, scale;
        int fishState, whirlpoolShots;
        float aimAway;      // distance of the whirlpool's target from the ball
        bool drawn;
        Vec3 diagonal;      // of the world matrix
        float liftLow, liftHigh;
    } cases[] = {
        {"plain", 0.5f, 1, 0, 0, 0, true, {1, 1, 1}, 0, 0},
        {"grown by a bubble", 0.5f, 1.25f, 1, 0, 0, true, {1.25f, 1.25f * 1.1f, 1.25f}, 6.25f, 6.25f},
        {"beside the whirlpool's target", 0.5f, 1, 0, 2, 0, true, {1, 1, 1}, 15, 20},
        {"near the whirlpool's target", 0.5f, 1, 0, 2, 30, true, {1, 1, 1}, 6, 11},
        {"far from the whirlpool's target", 0.5f, 1, 0, 2, 60, true, {1, 1, 1}, 0, 0},
        {"just past the end", 1.05f, 1, 0, 0, 0, true, {1, 1, 1}, 0, 0},
        {"far past the end", 1.2f, 1, 0, 0, 0, false, {}, 0, 0},
        {"behind the start", -0.1f, 1, 0, 0, 0, false, {}, 0, 0},
    };
    const Mat4 marker = MatTranslation(1234, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ball->position = c.position;
        ball->scale = c.scale;
        ball->fishState = c.fishState;
        ball->wobblePhase = 0;
        WhirlpoolShots = c.whirlpoolShots;
        // The aim is a point on the ground, so its second coordinate is the world's z. Moving it
        // along x sets its distance from the ball to exactly aimAway.
        AimPoint = {at.x + c.aimAway, at.z};
        // A world matrix that no ball would produce. If it is still there after DrawBall, the ball
        // was skipped before anything was set.
        GfxSetTransform(d, GFX_WORLD, marker);
        DrawBall(ball, 0.25f);
        const Mat4 world = GfxGetTransform(d, GFX_WORLD);
        EXPECT_EQ(ball->hidden, c.drawn ? 0 : 1);
        if (!c.drawn) {
            EXPECT_EQ(world.m[3][0], 1234);
            continue;
        }
        EXPECT_NEAR(world.m[0][0], c.diagonal.x, 1e-5f);
        EXPECT_NEAR(world.m[1][1], c.diagonal.y, 1e-5f);
        EXPECT_NEAR(world.m[2][2], c.diagonal.z, 1e-5f);
        EXPECT_EQ(world.m[3][0], at.x);
        EXPECT_GE(world.m[3][1] - at.y, c.liftLow - 1e-4f);
        EXPECT_LE(world.m[3][1] - at.y, c.liftHigh + 1e-4f);
        EXPECT_EQ(world.m[3][2], at.z);
        // A quarter of a second takes the phase from 0 to pi / 2. That is why the bubble case
        // expects a tenth more height, 1.25 * 1.1 = 1.375, while balls without a bubble keep their
        // phase.
        EXPECT_NEAR(ball->wobblePhase, c.fishState ? kPi / 2 : 0, 1e-5f);
    }
    // The pusher's propeller turns with the distance the train has come.
    train->position = 0.3f;
    train->worldPos = PathPointAt(PathBuffers[0], 0.3f);
    train->lookAhead = PathPointAt(PathBuffers[0], 0.31f);
    DrawBall(train, 0);
    // At position 0.3 the angle is 0.3 * 250 = 75 radians. The turn comes first in the product, so
    // it goes round the pusher's own x axis; the other way round it would swing the pusher about
    // the world's axis.
    const Mat4 spun = MatMultiply(MatRotationX(0.3f * 250), PusherWorldMatrix(train));
    const Mat4 world = GfxGetTransform(d, GFX_WORLD);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(world.m[r][k], spun.m[r][k], 1e-4f) << r << "," << k;
    // A bomb stands at its worldPos whatever its position says.
    Ball* bomb = NewBall();
    bomb->isBomb = 1;
    bomb->colour = BombColour;
    bomb->orientation = QuatIdentity();
    // Far past the 1.2 at which a plain ball is already hidden, so the bomb can only appear if its
    // position is ignored.
    bomb->position = 5;
    bomb->worldPos = {10, 20, 30};
    DrawBall(bomb, 0);
    EXPECT_EQ(GfxGetTransform(d, GFX_WORLD).m[3][2], 30);
    EXPECT_EQ(bomb->hidden, 0);
    // This ball was never linked into a list, so the test has to free it itself.
    FreeBall(bomb);
}

TEST_F(TrainDrawingPictures, TheShadowBufferIsMadeAgainAfterADeviceReset)
{
    // Only differences from this count are checked, since the device may hold such objects of its
    // own.
    const int before = GfxCountResetSensitiveObjects(d);
    ASSERT_TRUE(LoadPlayFieldResources());
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), before + 1);
    ASSERT_TRUE(playField.blowModel && playField.blowModelWhirl);
    EXPECT_STREQ(playField.blowModel->name, "BallBlow");
    EXPECT_STREQ(playField.blowModelWhirl->name, "BallBlow01");
    ASSERT_TRUE(LoadPlayFieldResources());  // a second load keeps the one buffer
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), before + 1);

    // Must come before the reset below, so that the count of reset-sensitive objects is back to
    // where it began and none of the play field's is alive when the device resets.
    ReleasePlayFieldResources();
    EXPECT_EQ(playField.shadowVertices, nullptr);
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), before);
    // Without its buffer the shadow pass still places the balls.
    MakeStraightPath(&PathBuffers[0], 600);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1}, 0.5f);
    ASSERT_NE(train, nullptr);
    // A place that is certainly out of date, so the check after the shadow pass shows that the
    // ball was placed again although there was no buffer to draw from.
    train->next->worldPos = {0, 0, 0};
    DrawBallShadows(GfxGetTransform(d, GFX_VIEW));
    EXPECT_EQ(train->next->worldPos.x, PathPointAt(PathBuffers[0], train->next->position).x);

    ASSERT_EQ(GfxReset(d, {kWidth, kHeight, true, 0, false}), GFX_OK);
    // The device is set up again in the same order as at the start: the frame defaults first, then
    // the resources, with exactly one buffer made anew.
    GfxApplyFrameDefaults(d);
    ASSERT_TRUE(LoadPlayFieldResources());
    EXPECT_NE(playField.shadowVertices, nullptr);
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), before + 1);
}

TEST_F(TrainDrawingPictures, GameplayEffectsAreMadeFromTheirPresets)
{
    // The pool must exist before the first emitter is added, or the emitters could not take their
    // slots from it.
    ASSERT_TRUE(CreateEmitterPool(d));
    // The half angle is what the preset describes; the emitter holds the full cone, so 1.5 is
    // expected there as 3. The sand of the whirlpool and the pusher's flames are the two that
    // start inactive.
    struct Preset {
        GameplayEffect effect;
        uint32_t capacity;
        Vec3 velocity, drift;
        float halfAngle, life, duration, size;
        bool oneShot;
        const char* texture;
        bool additive;
        float growth;
        bool active;
    } presets[] = {
        {EffectThrusterLeft, 40, {-60, 0, -30}, {0, 0.06f, -1}, 1.5f, 0.4f, 80000, 2.5f, false, "particle.dds", false, 0, true},
        {EffectThrusterRight, 40, {60, 0, -30}, {0, 0.06f, -1}, 1.5f, 0.4f, 80000, 2.5f, false, "particle.dds", false, 0, true},
        {EffectShipTail, 80, {0, 0, -30}, {-0.2f, 1, 0}, 0.1f, 1.4f, 80000, 2, false, "particle.dds", false, 0, true},
        {EffectWhirlpoolSand, 150, {0, 65, -0.1f}, {0, 0.13f, -0.05f}, 3.6f, 1.6f, 80000, 24, false, "particleSand.dds", false, 0, false},
        {EffectPusherFlames, 70, {0, 20, 0}, {0, 1, 0}, 1.0f, 0.7f, 1.7f, 17, false, "ParticleFire.dds", false, 0, false},
        {EffectShotTrail, 70, {0, 0, -60}, {0, 0, -0.2f}, 0.2f, 0.55f, 2.55f, 4.5f, false, "Ripple.dds", true, 40, true},
        {EffectInsertionPuff, 70, {0, 0, -80}, {0, 0.5f, -0.5f}, 1.2f, 0.7f, 0.05f, 20, true, "particlesand.dds", false, 0, true},
        {EffectExplosionSparks, 50, {0, 60, 0}, {0, 0.2f, 0}, 1.8f, 0.5f, 0.1f, 10, true, "ParticleExplode.dds", true, 0, true},
        {EffectExplosionColour, 45, {0, 0, -100}, {0, 0.5f, 0.5f}, 1.2f, 2.5f, 0.15f, 4, true, "Particle.dds", false, 0, true},
        {EffectBonusTrail, 20, {0, 40, 60}, {0, 0.6f, 0}, 0.7f, 0.8f, 2.5f, 2.5f, true, "Particle.dds", false, 0, true},
        {EffectMissedBonus, 60, {0, 60, 0}, {0, 0.2f, 0}, 0.8f, 0.5f, 0.1f, 18, true, "particlesand.dds", false, 0, true},
        {EffectRescuedFish, 60, {0, 100, 0}, {0, -0.9f, 0}, 1.8f, 0.3f, 0.1f, 6, true, "particle1.dds", true, 0, true},
    };
    const Vec3 at = {12, 34, 56};
    for (const Preset& p : presets) {
        SCOPED_TRACE(std::string("effect ") + std::to_string(int(p.effect)));
        // With a null texture the preset's own is used. No emitter is removed in this loop, so the
        // pool has to hold all twelve at once, and one more at the end.
        const int id = AddGameplayEmitter(p.effect, at, nullptr);
        ASSERT_GE(id, 0);
        const Emitter* e = FindEmitter(&particleList, id);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e->slot, nullptr);  // from the pool: nothing allocated in play
        EXPECT_EQ(e->capacity, p.capacity);
        EXPECT_FLOAT_EQ(e->velocity.x, p.velocity.x);
        EXPECT_FLOAT_EQ(e->velocity.y, p.velocity.y);
        EXPECT_FLOAT_EQ(e->velocity.z, p.velocity.z);
        EXPECT_FLOAT_EQ(e->drift.x, p.drift.x);
        EXPECT_FLOAT_EQ(e->drift.y, p.drift.y);
        EXPECT_FLOAT_EQ(e->drift.z, p.drift.z);
        EXPECT_FLOAT_EQ(e->cone, 2 * p.halfAngle);
        EXPECT_FLOAT_EQ(e->lifeSpan, p.life);
        EXPECT_FLOAT_EQ(e->duration, p.duration);
        EXPECT_FLOAT_EQ(e->startSize, p.size);
        EXPECT_EQ(e->oneShot, p.oneShot ? 1 : 0);
        EXPECT_EQ(e->additive, p.additive ? 1 : 0);
        EXPECT_FLOAT_EQ(e->growth, p.growth);
        EXPECT_EQ(e->active, p.active ? 1 : 0);
        // Compares pointers, which relies on LoadTexture giving the same texture each time it is
        // asked for the same name.
        EXPECT_EQ(e->texture, LoadTexture(p.texture));
        EXPECT_NE(e->texture, nullptr);
        EXPECT_FLOAT_EQ(e->matrix.m[3][0], at.x);
        EXPECT_FLOAT_EQ(e->matrix.m[3][1], at.y);
        EXPECT_FLOAT_EQ(e->matrix.m[3][2], at.z);
    }
    // An explosion's burst takes the texture of its ball's colour.
    GfxTexture* red = LoadTexture(ParticleTextureOf(0));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(FindEmitter(&particleList, AddGameplayEmitter(EffectExplosionColour, at, red))->texture, red);
}
