// The ship drawn by the game's own drawing through the real device, from the play camera
// (eye (0, 282, -520) looking at (0, 0, 145), 45 degrees, aspect 1.3, 800 x 600), with
// the generated models; the mouse ray through the same camera. Pictures go to the
// test-output folder.
#include "game/ship.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/bonuses.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "support/gfx_fixture.h"
#include "support/play_field_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kWater = 0xFF0B4A66;
const Vec3 kEye = {0, 282, -520}, kLookAt = {0, 0, 145};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }

bool Yellow(uint32_t p) { return Channel(p, 16) > 170 && Channel(p, 8) > 120 && Channel(p, 0) < 90; }

struct ShipPictures : ::testing::Test {
    char oldCwd[4096] = {};
    int whirlpoolShotsBefore = 0;
    GfxFixture gfx;
    WorldCachesEmptier emptier;  // declared after the device: runs before it closes
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        GfxApplyFrameDefaults(gfx.device);
        GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(kEye, kLookAt, {0, 1, 0}));
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
        whirlpoolShotsBefore = WhirlpoolShots;
        ResetBonusValues();
        ResetPlayFieldFixture();
        ResetFrameState();
        gameState = Playing;
        InitShip();
        ASSERT_TRUE(ship.body && ship.manipulator && ship.nextSocket && ship.tail && ship.ball && ship.bodyTexture);
        CurrentBall = 0;
        NextBall = 1;
        UpdateShip(0);
    }
    void TearDown() override
    {
        FreeEmitters(&particleList);
        ShutdownShip();
        ClearHeldBalls();
        ResetBonusValues();
        WhirlpoolShots = whirlpoolShotsBefore;
        ResetPlayFieldFixture();
        ResetFrameState();
        progressState.rank = 0;
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    std::vector<uint32_t> Draw(const char* name)
    {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(gfx.device);
        DrawShip();
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, name);
    }
    void Project(Vec3 p, float* x, float* y)
    {
        Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        Vec4 clip = Vec3Transform(p, all);
        *x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
    }
};

// The screen box round world points.
struct Box {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    float Width() const { return right - left; }
};
Box ProjectBox(ShipPictures& t, Vec3 low, Vec3 high)
{
    Box b;
    for (int i = 0; i < 8; ++i) {
        float x, y;
        t.Project({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z}, &x, &y);
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
    return b;
}

// Pixels that differ between two pictures, and their box.
struct Change {
    long count = 0;
    Box box;
};
Change Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    Change c;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (ColoursNear(a[i], b[i], 24)) continue;
        const float x = float(i % kWidth), y = float(i / kWidth);
        ++c.count;
        c.box.left = std::min(c.box.left, x), c.box.right = std::max(c.box.right, x);
        c.box.top = std::min(c.box.top, y), c.box.bottom = std::max(c.box.bottom, y);
    }
    return c;
}

// The box of the pixels that are not water.
Box Drawn(const std::vector<uint32_t>& picture, long* count)
{
    Box b;
    *count = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        if (ColoursNear(picture[i], kWater, 6)) continue;
        const float x = float(i % kWidth), y = float(i / kWidth);
        ++*count;
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
    return b;
}

}  // namespace

TEST_F(ShipPictures, ReadsFromThePlayCameraWithBothBalls)
{
    std::vector<uint32_t> play = Draw("ship_play_camera");
    // The yellow hull reads at play size, and the ship stays where it is placed: inside
    // its own box on the screen.
    long drawn = 0;
    const Box box = Drawn(play, &drawn);
    const Box expected = ProjectBox(*this, {-40, 39.5f - 20, -230 - 45}, {40, 39.5f + 25, -230 + 45});
    EXPECT_GE(box.left, expected.left);
    EXPECT_LE(box.right, expected.right);
    EXPECT_GE(box.top, expected.top);
    EXPECT_LE(box.bottom, expected.bottom);
    long yellow = 0;
    for (uint32_t p : play) yellow += Yellow(p) ? 1 : 0;
    EXPECT_GT(yellow, 1500);
    // The held ball (red in the first colour set) shows over the next one (green) on
    // the ship's back, both in their colours.
    auto red = [](uint32_t p) { return Channel(p, 16) > 150 && Channel(p, 16) > Channel(p, 8) + 70 && Channel(p, 16) > Channel(p, 0) + 70; };
    auto green = [](uint32_t p) { return Channel(p, 8) > Channel(p, 16) + 40 && Channel(p, 8) > Channel(p, 0) + 20; };
    long reds = 0, greens = 0;
    for (uint32_t p : play) reds += red(p), greens += green(p);
    EXPECT_GT(reds, 150);
    EXPECT_GT(greens, 150);
    float hx, hy, nx, ny;
    Project({0, 39.5f - 7, -200}, &hx, &hy);
    Project({0, 39.5f + 18.5f, -230 - 16}, &nx, &ny);
    auto around = [&](float x, float y, bool (*is)(uint32_t)) {
        long n = 0;
        for (int py = int(y) - 3; py <= int(y) + 3; ++py)
            for (int px = int(x) - 6; px <= int(x) + 6; ++px) n += is(PixelAt(gfx, play, px, py)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(around(hx, hy - 16, red), 40) << "the held ball's top, over the hull";
    EXPECT_GT(around(nx, ny, green), 40) << "the next ball's middle";
}

TEST_F(ShipPictures, EachStateShowsWhereItShould)
{
    // A train whose front ball lies on the ship's line of fire, for the aim beam.
    MakeStraightPath(&PathBuffers[0], 1200, 40, 100);
    Pusher* train = MakeTrain(&PathBuffers[0], {2, 2, 2}, 0.55f);
    ASSERT_NE(train, nullptr);
    const Vec3 front = train->next->next->next->worldPos;
    ship.position.x = front.x;
    std::vector<uint32_t> base = Draw("ship_state_base");
    const float x = ship.position.x, y = ship.position.y, z = ship.position.z;

    // The aiming beam runs from the launcher to the ball in its way, and no further.
    AimTimer = 5;
    Change beam = Changed(base, Draw("ship_state_aim_beam"));
    AimTimer = 0;
    EXPECT_GT(beam.count, 250);
    const Box beamBox = ProjectBox(*this, {x - 3, 37, z + 30}, {x + 3, 43, front.z - 13});
    EXPECT_GE(beam.box.top, beamBox.top - 3) << "the beam passes the ball in its way";
    EXPECT_LE(beam.box.top, beamBox.top + 6) << "the beam ends short of the ball";

    // The whirlpool's rays rise round its target while they are up.
    ship.whirlLevel = 1;
    ship.whirlAngle = 300;
    AimPoint = {60, 150};
    std::vector<uint32_t> rays = Draw("ship_state_whirlpool");
    ship.whirlLevel = 0;
    float tx, ty;
    Project({60, 20, 150}, &tx, &ty);
    long lit = 0;
    for (int py = int(ty) - 160; py < int(ty); ++py)
        for (int px = int(tx) - 100; px < int(tx) + 100; ++px)
            lit += Channel(PixelAt(gfx, rays, px, py), 0) > 150 && !ColoursNear(PixelAt(gfx, rays, px, py), kWater, 40);
    EXPECT_GT(lit, 800);

    // The higher ranks' livery repaints the hull and nothing else.
    progressState.rank = 5;
    Change livery = Changed(base, Draw("ship_state_shark"));
    progressState.rank = 0;
    EXPECT_GT(livery.count, 3000);
    EXPECT_EQ(Changed(base, Draw("ship_state_rank_four")).count, 0) << "rank 4 keeps the first livery";

    // The recoil opens the hands round the launcher.
    ship.recoiling = 1;
    ship.recoilFrame = 4;
    Change recoil = Changed(base, Draw("ship_state_recoil"));
    ship.recoiling = 0;
    ship.recoilFrame = 0;
    EXPECT_GT(recoil.count, 500);
    const Box hands = ProjectBox(*this, {x - 40, y - 25, z - 30}, {x + 40, y + 15, z + 50});
    EXPECT_GE(recoil.box.left, hands.left - 3);
    EXPECT_LE(recoil.box.right, hands.right + 3);

    // During the entrance the ship turns side-on and rises: a longer outline, higher up.
    long drawn = 0;
    const Box rest = Drawn(base, &drawn);
    const Ship resting = ship;
    ship.entering = 1;
    ship.entranceTime = 2;  // half way: turned a quarter round
    UpdateShip(0);
    const Box turned = Drawn(Draw("ship_state_entrance"), &drawn);
    ship = resting;
    EXPECT_GT(turned.Width(), rest.Width() * 1.3f);
    EXPECT_LT(turned.bottom, rest.bottom - 20);

    // A loaded bomb takes the held ball's place in the hands.
    const Box held = ProjectBox(*this, {x - 14, y - 21, z + 16}, {x + 14, y + 7, z + 44});
    BombLoaded = 1;
    CurrentBall = BombColour;
    ship.bombShowTime = 1;
    const Change bomb = Changed(base, Draw("ship_state_bomb"));
    BombLoaded = 0;
    EXPECT_GT(bomb.count, 100);
    EXPECT_GE(bomb.box.left, held.left - 3);
    EXPECT_LE(bomb.box.right, held.right + 3);

    // A held joker shows its own colours in the hands.
    CurrentBall = JokerColour;
    const Change joker = Changed(base, Draw("ship_state_joker"));
    CurrentBall = 0;
    EXPECT_GT(joker.count, 100);
    EXPECT_GE(joker.box.left, held.left - 3);
    EXPECT_LE(joker.box.right, held.right + 3);

    // With whirlpool strikes loaded, or outside play, the hands are empty.
    CurrentBall = 0;
    WhirlpoolShots = 2;
    const Change strikes = Changed(base, Draw("ship_state_strikes"));
    WhirlpoolShots = 0;
    gameState = ToMenu;
    const Change menu = Changed(base, Draw("ship_state_to_menu"));
    gameState = Playing;
    for (const Change* c : {&strikes, &menu}) {
        EXPECT_GT(c->count, 100);
        EXPECT_GE(c->box.left, held.left - 3);
        EXPECT_LE(c->box.right, held.right + 3);
    }
}

TEST_F(ShipPictures, DrawingLeavesTheFrameDefaults)
{
    struct Case {
        const char* name;
        void (*set)();
    } cases[] = {
        {"at rest", [] {}},
        {"joker held", [] { CurrentBall = JokerColour; }},
        {"joker waiting", [] { NextBall = JokerColour; }},
        {"bomb loaded", [] { BombLoaded = 1; CurrentBall = BombColour; }},
        {"aim beam and rays", [] { AimTimer = 3; ship.whirlLevel = 0.5f; }},
        {"entrance", [] { ship.entering = 1; ship.entranceAngle = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearHeldBalls();
        AimTimer = 0;
        ship.whirlLevel = 0;
        ship.entering = 0;
        c.set();
        GfxApplyFrameDefaults(gfx.device);
        const GfxStateSnapshot before = TakeStateSnapshot(gfx.device);
        const Mat4 texture = GfxGetTransform(gfx.device, GFX_TEXTURE0);
        Draw(nullptr);
        EXPECT_EQ(DescribeStateChanges(before, TakeStateSnapshot(gfx.device)), "");
        EXPECT_TRUE(MatIsIdentity(GfxGetTransform(gfx.device, GFX_TEXTURE0)) && MatIsIdentity(texture));
    }
}

TEST_F(ShipPictures, RecoilRunsThroughTheManipulatorsFrames)
{
    ASSERT_EQ(ship.manipulator->frameCount, 10u);
    ship.recoiling = 1;
    ship.recoilFrame = 0;
    UpdateShip(0.2f);
    EXPECT_TRUE(ship.recoiling);
    EXPECT_NEAR(ship.recoilFrame, 6, 1e-4f);
    UpdateShip(0.1f);
    EXPECT_TRUE(ship.recoiling);
    UpdateShip(0.04f);  // frame 10.2: the last one is done
    EXPECT_FALSE(ship.recoiling);
    EXPECT_EQ(ship.recoilFrame, 0);
}

TEST_F(ShipPictures, MouseRayGoesThroughWhatThePointerShows)
{
    // Points of the play field: the ray through the pixel each one lands on passes
    // through it, and aiming there puts the aim on it.
    const Vec3 points[] = {{0, 40, 145}, {100, 40, 200}, {-250, 40, -50}, {200, 40, 300}};
    for (Vec3 p : points) {
        SCOPED_TRACE(p.x);
        float px, py;
        Project(p, &px, &py);
        Vec3 origin, direction;
        MouseRay(gfx.device, px, py, &origin, &direction);
        const Vec3 d = Vec3Normalize(direction);
        const Vec3 toPoint = Vec3Sub(p, origin);
        const float along = Vec3Dot(toPoint, d);
        EXPECT_LT(Vec3Length(Vec3Sub(toPoint, Vec3Scale(d, along))), 0.05f);
        EXPECT_GT(Vec3Length(direction), 1000) << "from the near plane to the far one";
        HandleAim(origin, d);
        EXPECT_NEAR(ship.aim.x, p.x, 0.1f);
        EXPECT_NEAR(ship.aim.z, p.z, 0.1f);
        EXPECT_NEAR(ship.position.x, std::clamp(p.x, -280.0f, 280.0f), 0.1f);
    }
}

TEST_F(ShipPictures, SilhouetteIsTheWholeShipInTheCallersStates)
{
    // The shadow pass draws in one flat colour of its own choosing, with its own culling.
    auto silhouette = [&](const char* name) {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFFFFFF, 1);
        GfxBeginScene(gfx.device);
        GfxDrawStates s = GfxPresetOpaqueTextured;
        s.lighting = 0;
        s.colorOp = GFX_TOP_SELECTARG1;
        s.colorArg1 = GFX_TA_TFACTOR;
        GfxApplyDrawStates(gfx.device, s);
        GfxSetRenderState(gfx.device, GFX_RS_TEXTUREFACTOR, 0xFF000000);
        DrawShipSilhouette();
        EXPECT_EQ(GfxGetRenderState(gfx.device, GFX_RS_CULLMODE), uint32_t(GFX_CULL_CW));
        GfxEndScene(gfx.device);
        GfxApplyFrameDefaults(gfx.device);
        return ReadGfxPicture(gfx, name);
    };
    float cx, cy;
    Project(ship.position, &cx, &cy);
    auto count = [&](const std::vector<uint32_t>& p, bool left) {
        long n = 0;
        for (size_t i = 0; i < p.size(); ++i)
            if (Channel(p[i], 8) < 60 && (float(i % kWidth) < cx) == left) ++n;
        return n;
    };
    const std::vector<uint32_t> playing = silhouette("ship_silhouette");
    const long left = count(playing, true), right = count(playing, false);
    EXPECT_GT(left + right, 5000);
    // Both manipulators: the silhouette is as wide on the left as on the right.
    EXPECT_NEAR(double(left), double(right), 0.05 * double(left + right));
    // The held ball is part of it while playing; in other states only the ship is.
    gameState = LevelScroll;
    const std::vector<uint32_t> scrolling = silhouette("ship_silhouette_scroll");
    const long withoutBall = count(scrolling, true) + count(scrolling, false);
    EXPECT_LT(withoutBall, left + right - 100);
    gameState = ToMenu;
    const std::vector<uint32_t> menu = silhouette(nullptr);
    EXPECT_EQ(count(menu, true) + count(menu, false), 0) << "no shadow outside play and the scroll";
}
