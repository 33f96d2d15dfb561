/*
 * Checks how scene objects move along their keys, first in numbers and then in pixels. Most tests
 * build an object by hand, step its clock through AnimateAndDraw without a device and read the
 * position from its world matrix; others call EvaluateKeys for one chosen time. The last test
 * writes a model and a scene, reads them back through the scene reader and looks for the square on
 * screen. The clock runs in key frames, at a speed chosen by the object's name, and wraps at the
 * last key's time.
 */
#include "world/scene_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/mdl_writer.h"
#include "lib/scene_writer.h"
#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/scene_file.h"

namespace {

struct KeySpec {
    uint32_t time;
    Vec3 position;
};

// An object set up as the scene reader leaves it, with a model of the given frame count
// and no geometry, keys at the given times and no offset.
struct Animated {
    // The object points at the model and the keys beside it in this struct. A copy would still
    // point into the original, so an Animated is built in place and not copied.
    Model model{};
    std::vector<SceneKey> keys;
    SceneObject object{};

    Animated(const char* name, std::vector<KeySpec> specs, uint32_t frames = 1)
    {
        model.frameCount = frames;
        for (const KeySpec& s : specs) {
            SceneKey k{};
            k.time = s.time;
            k.scale[0] = k.scale[1] = k.scale[2] = 1;
            k.rotation = QuatIdentity();
            k.position = s.position;
            keys.push_back(k);
        }
        std::strcpy(object.name, name);
        object.model = &model;
        // The pointer is taken once all keys are in the vector; adding more afterwards could move
        // them and leave it dangling.
        object.keys = keys.data();
        object.keyCount = uint32_t(keys.size());
        object.lastKeyTime = keys.empty() ? 0 : keys.back().time;
        object.speed = AnimationSpeedOfName(name);
        object.offsetMatrix = MatIdentity();
        object.keyMatrix = object.worldMatrix = EvaluateKeys(&object, 0);
    }
    Vec3 Where() const
    {
        return {object.worldMatrix.m[3][0], object.worldMatrix.m[3][1], object.worldMatrix.m[3][2]};
    }
    void Run(float seconds, float dt)
    {
        // Rounding matters here: 3 / 0.05f may come out just under 60, and cutting it off would
        // lose a step. No device is needed because the model has no geometry.
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) AnimateAndDraw(&object, nullptr, dt);
    }
};

void ExpectAt(Vec3 got, Vec3 want, const char* when)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << when;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << when;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << when;
}

}  // namespace

TEST(SceneAnimation, TheNameChoosesTheSpeed)
{
    // A name has to begin with the whole prefix in the right case. "Turtl" is too short, "turtle"
    // and "ray" have the wrong case, and these fall back to 30, as does the empty name.
    struct Case {
        const char* name;
        int speed;
    } cases[] = {
        {"RayBeam", 20}, {"Turtle2", 10}, {"E2LongGrass", 15}, {"ray", 30},     {"E2StarFish", 20},
        {"Turtl", 30},   {"turtle", 30},  {"E2Lon", 30},       {"rock", 30},    {"", 30},
    };
    for (const Case& c : cases) EXPECT_EQ(AnimationSpeedOfName(c.name), c.speed) << c.name;
}

TEST(SceneAnimation, ATurtleWithKeysAt0_60_120LoopsIn12Seconds)
{
    // A turtle runs at 10 frames a second. After 3 s the clock is at 30, halfway to the key at 60,
    // so x is 50; after 9 s it is at 90, halfway from 60 to 120, so z is 25. At 12 s it wraps to
    // 0.
    Animated turtle("Turtle", {{0, {0, 0, 0}}, {60, {100, 0, 0}}, {120, {100, 0, 50}}});
    const float dt = 0.05f;
    turtle.Run(3, dt);
    EXPECT_FLOAT_EQ(turtle.object.keyTime, 30);
    ExpectAt(turtle.Where(), {50, 0, 0}, "3 s");
    turtle.Run(3, dt);
    ExpectAt(turtle.Where(), {100, 0, 0}, "6 s");
    turtle.Run(3, dt);
    ExpectAt(turtle.Where(), {100, 0, 25}, "9 s");
    turtle.Run(3, dt);
    EXPECT_FLOAT_EQ(turtle.object.keyTime, 0);
    ExpectAt(turtle.Where(), {0, 0, 0}, "12 s: the first key again");
    turtle.Run(0.5f, dt);
    ExpectAt(turtle.Where(), {100.0f * 5 / 60, 0, 0}, "12.5 s");
}

TEST(SceneAnimation, ObjectsWithOneOrTwoKeysStayWhileTheirModelStillPlays)
{
    for (int keys : {1, 2}) {
        std::vector<KeySpec> specs = {{0, {5, 6, 7}}, {30, {50, 0, 0}}};
        // The first round keeps one key and the second both. Even at the second key's time the
        // object stays at the first, since movement takes at least three keys.
        specs.resize(size_t(keys));
        Animated rock("rock", specs, 4);
        rock.Run(1, 0.05f);  // 30 frames: the second key's time
        ExpectAt(rock.Where(), {5, 6, 7}, "after a second");
        // 30 frames of a 4-frame model: 7.5 loops.
        EXPECT_NEAR(rock.object.modelFrame, 2.0f, 1e-3f) << keys;
    }
}

TEST(SceneAnimation, NoTimeChangesNothing)
{
    Animated weed("weed", {{0, {0, 0, 0}}, {60, {60, 0, 0}}, {90, {0, 30, 0}}}, 8);
    // The clocks are run on first, to 21 frames, so that a step of no time which reset them to
    // zero would be noticed.
    weed.Run(0.7f, 0.05f);
    SceneObject before = weed.object;
    AnimateAndDraw(&weed.object, nullptr, 0);
    EXPECT_EQ(weed.object.keyTime, before.keyTime);
    EXPECT_EQ(weed.object.modelFrame, before.modelFrame);
    EXPECT_EQ(std::memcmp(&weed.object.worldMatrix, &before.worldMatrix, sizeof(Mat4)), 0);
    EXPECT_EQ(std::memcmp(&weed.object.keyMatrix, &before.keyMatrix, sizeof(Mat4)), 0);
}

TEST(SceneAnimation, BeforeItsFirstKeyAnObjectWaitsAtIt)
{
    Animated late("late", {{30, {10, 0, 0}}, {60, {20, 0, 0}}, {90, {30, 0, 0}}});
    for (float t : {0.0f, 15.0f, 30.0f}) {
        Mat4 m = EvaluateKeys(&late.object, t);
        EXPECT_FLOAT_EQ(m.m[3][0], 10) << t;
        EXPECT_FLOAT_EQ(late.object.currentKey.position.x, 10) << t;
    }
    // Time 45 is halfway between the keys at 30 and 60, so x is halfway between 10 and 20.
    EXPECT_NEAR(EvaluateKeys(&late.object, 45).m[3][0], 15, 1e-3f);
}

TEST(SceneAnimation, AStepLongerThanTheLoopWrapsRoundIt)
{
    Animated fish("fish", {{0, {0, 0, 0}}, {60, {60, 0, 0}}, {120, {0, 0, 0}}}, 7);
    AnimateAndDraw(&fish.object, nullptr, 10);  // 300 frames at 30 a second
    // The loop is 120 long, and 300 less two loops leaves 60, the time of the second key. The
    // model's frame wraps by its own count of 7, apart from the keys.
    EXPECT_FLOAT_EQ(fish.object.keyTime, 60);
    EXPECT_FLOAT_EQ(fish.object.modelFrame, 6);  // 300 mod 7
    ExpectAt(fish.Where(), {60, 0, 0}, "after 10 s");
}

TEST(SceneAnimation, KeysThatGoNowhereCannotCarryTheObjectAway)
{
    // Three keys all at time 0: a loop of no length is a still object, however far its
    // clock has run.
    Animated still("still", {{0, {1, 2, 3}}, {0, {100, 0, 0}}, {0, {200, 0, 0}}});
    still.Run(2, 0.05f);
    // With a last key time of 0 there is nothing to wrap by, so the clock goes on to 60 while the
    // position stays put.
    EXPECT_NEAR(still.object.keyTime, 60, 1e-3f);
    ExpectAt(still.Where(), {1, 2, 3}, "all keys at 0");

    // Past the last key the blend runs between the first two and stops at the second.
    Animated past("past", {{0, {0, 0, 0}}, {60, {60, 0, 0}}, {120, {0, 0, 0}}});
    EXPECT_FLOAT_EQ(EvaluateKeys(&past.object, 500).m[3][0], 60);
    EXPECT_FLOAT_EQ(past.object.currentKey.position.x, 60);
}

TEST(SceneAnimation, KeyValuesBlendAndBuildTheMatrixWithTheScaleSwap)
{
    Animated spin("spin", {{0, {0, 0, 0}}, {20, {0, 0, 0}}, {40, {0, 0, 0}}});
    SceneKey* k = spin.keys.data();
    k[1].scale[0] = 3;
    k[1].scale[1] = 5;  // stored second: scales z
    k[1].scale[2] = 7;  // stored third: scales y
    k[1].rotation = QuatRotationAxis({0, 1, 0}, 3.14159265f / 2);
    k[1].position = {10, 20, 30};
    Mat4 m = EvaluateKeys(&spin.object, 10);  // halfway to the second key
    const SceneKey& c = spin.object.currentKey;
    // Halfway from a scale of 1 to 3, 5 and 7 gives 2, 3 and 4, still in stored order. The swap
    // happens only in the matrix, hence MatScaling(2, 4, 3) below.
    EXPECT_NEAR(c.scale[0], 2, 1e-3f);
    EXPECT_NEAR(c.scale[1], 3, 1e-3f);
    EXPECT_NEAR(c.scale[2], 4, 1e-3f);
    Quat half = QuatRotationAxis({0, 1, 0}, 3.14159265f / 4);
    EXPECT_NEAR(c.rotation.y, half.y, 1e-3f);
    EXPECT_NEAR(c.rotation.w, half.w, 1e-3f);
    Mat4 want = MatMultiply(MatScaling(2, 4, 3), MatRotationQuat(half));
    want.m[3][0] = 5;
    want.m[3][1] = 10;
    want.m[3][2] = 15;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(m.m[r][col], want.m[r][col], 2e-3f) << r << col;
}

// Through the scene reader and onto the screen: the model's own placement is undone, the
// object's placement and its keys move it, and the scene's slide carries it sideways.
TEST(SceneAnimation, AnimateAndDrawShowsTheModelAtItsKeysAndSlides)
{
    TempWorkingFolder folder;
    GfxFixture gfx;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 80, 80));
    // Declared after the device, it is destroyed first, so the caches are emptied while the device
    // is still there.
    WorldCachesEmptier emptier;
    Assets.device = gfx.device;

    // A 2 x 2 square modelled at x 100..102 around its model origin (100, 0, 0).
    MdlFile square;
    square.frames.push_back({{100, -1, 0, 0, 0, -1, 0, 0},
                             {102, -1, 0, 0, 0, -1, 1, 0},
                             {100, 1, 0, 0, 0, -1, 0, 1},
                             {102, 1, 0, 0, 0, -1, 1, 1}});
    square.indices = {0, 1, 2, 2, 1, 3};
    // Taking this 100 away puts the square at x 0..2, and the placement of -6 then moves it to
    // -6..-4, with its middle at -5.
    square.transform.position[0] = 100;
    MakeFolders(folder.dir.File("Models/Common"));
    ASSERT_TRUE(WriteMdlFile(folder.dir.File("Models/Common/Square.mdl"), square));
    SceneObjectRecord mover;
    mover.name = "mover";
    mover.model = "Square";
    mover.placement.position[0] = -6;
    // Three keys, because an object with two would not move. Their x is 0, 6 and 12.
    for (uint32_t t : {0u, 30u, 60u}) {
        SceneKeyRecord key;
        key.time = t;
        key.position[0] = float(t) / 5;
        mover.keys.push_back(key);
    }
    std::vector<uint8_t> bytes = EncodeScene({mover});
    Scene scene{};
    ASSERT_TRUE(ParseScene(&scene, bytes.data(), bytes.size(), 0, nullptr));
    ASSERT_NE(scene.first, nullptr);
    SceneObject* o = scene.first;

    SetTestCamera(gfx.device, 80, 80);
    GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 0);
    GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, GFX_CULL_NONE);
    GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
    // The plane z = 0 spans x and y -10..10 over the 80 pixels.
    auto litAt = [&](const std::vector<uint32_t>& picture, float x) {
        // Four pixels make one unit, so x = -5 is column 20, and row 40 is y = 0. The background
        // is cleared to black, so a bright pixel belongs to the square.
        uint32_t c = PixelAt(gfx, picture, int((x + 10) * 4), 40);
        return ((c >> 16) & 0xFF) > 128 && ((c >> 8) & 0xFF) > 128 && (c & 0xFF) > 128;
    };
    auto draw = [&](float dt, const char* name) {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1);
        GfxBeginScene(gfx.device);
        AnimateAndDraw(o, gfx.device, dt);
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, name);
    };

    std::vector<uint32_t> start = draw(0, "scene_animation_start");
    EXPECT_TRUE(litAt(start, -5));
    EXPECT_FALSE(litAt(start, -2));
    EXPECT_EQ(draw(0, nullptr), start);  // no time: the same picture
    // At 30 frames a second this is halfway to the key at 30, and the square's middle moves from
    // -5 to -2. The slide of 3 below takes it on to 1.
    std::vector<uint32_t> later = draw(0.5f, "scene_animation_half_second");  // 15 frames: key x 3
    EXPECT_FALSE(litAt(later, -5));
    EXPECT_TRUE(litAt(later, -2));
    slideMatrix = MatTranslation(3, 0, 0);
    std::vector<uint32_t> slid = draw(0, "scene_animation_slid");
    slideMatrix = MatIdentity();
    EXPECT_FALSE(litAt(slid, -2));
    EXPECT_TRUE(litAt(slid, 1));
    FreeScene(&scene);
}
