// The gameplay models and textures drawn through the real device with the game's fixed
// states, from the play camera (eye (0, 282, -520) looking at (0, 0, 145), 45 degrees,
// 800 x 600), where a ball is about 30 pixels wide. The pictures go to the test-output
// folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kWater = 0xFF0B4A66;
const Vec3 kEye = {0, 282, -520}, kLookAt = {0, 0, 145};

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
int Luma(uint32_t argb) { return (Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0)) / 10; }

// A colour of the first colour set: ambient, diffuse and specular as the material
// takes them, and the decal.
struct BallColour {
    int ambient[3], diffuse[3], specular[3];
    const char* decal;
};
const BallColour kSetZero[6] = {
    {{190, 0, 0}, {250, 165, 140}, {250, 250, 240}, "Decal01.dds"},
    {{20, 100, 50}, {160, 230, 100}, {230, 150, 120}, "Decal02.dds"},
    {{20, 80, 170}, {80, 180, 220}, {250, 250, 240}, "Decal03.dds"},
    {{200, 135, 30}, {155, 150, 50}, {250, 250, 240}, "Decal04.dds"},
    {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal01.dds"},
    {{250, 110, 150}, {250, 180, 140}, {150, 250, 140}, "Decal05.dds"},
};
const BallColour kNeutral = {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, nullptr};

struct PlayCameraPictures : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        GfxApplyFrameDefaults(gfx.device);
        SetCamera(kEye, kLookAt);
    }
    void TearDown() override
    {
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    void SetCamera(Vec3 eye, Vec3 at)
    {
        GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH(eye, at, {0, 1, 0}));
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    }
    // Where a world point lands in the picture, in pixels.
    void Project(Vec3 p, float* x, float* y)
    {
        Mat4 all = MatMultiply(GfxGetTransform(gfx.device, GFX_VIEW), GfxGetTransform(gfx.device, GFX_PROJECTION));
        Vec4 clip = Vec3Transform(p, all);
        *x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
    }
    void Begin(uint32_t background = kWater)
    {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, background, 1);
        GfxBeginScene(gfx.device);
        GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
        GfxSetRenderState(gfx.device, GFX_RS_SPECULARENABLE, 1);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(gfx.device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    }
    // The ball material as the game sets it (full brightness), with the decal bound.
    void SetMaterial(const BallColour& c, float alpha = 1)
    {
        GfxMaterial m = {};
        m.diffuse = {c.diffuse[0] / 255.0f, c.diffuse[1] / 255.0f, c.diffuse[2] / 255.0f, alpha};
        m.ambient = {c.ambient[0] / 255.0f, c.ambient[1] / 255.0f, c.ambient[2] / 255.0f, alpha};
        m.specular = {c.specular[0] / 255.0f, c.specular[1] / 255.0f, c.specular[2] / 255.0f, alpha};
        m.power = 100;
        GfxSetMaterial(gfx.device, m);
        GfxSetTexture(gfx.device, 0, c.decal ? LoadTexture(c.decal) : nullptr);
    }
    Model* Common(const char* name)
    {
        Model* model = LoadModel((std::string("Models\\Common\\") + name).c_str());
        EXPECT_NE(model, nullptr) << name;
        return model;
    }
};

// A ball's pixels: those that differ from the background around a projected centre.
struct Blob {
    long area = 0;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    int darkest = 255, brightest = 0;
};
Blob MeasureBlob(const GfxFixture& gfx, const std::vector<uint32_t>& picture, float cx, float cy, int reach,
                 uint32_t background)
{
    Blob b;
    for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
        for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
            uint32_t p = PixelAt(gfx, picture, x, y);
            if (ColoursNear(p, background, 6)) continue;
            ++b.area;
            b.left = std::min(b.left, float(x));
            b.right = std::max(b.right, float(x + 1));
            b.top = std::min(b.top, float(y));
            b.bottom = std::max(b.bottom, float(y + 1));
            b.darkest = std::min(b.darkest, Luma(p));
            b.brightest = std::max(b.brightest, Luma(p));
        }
    return b;
}

// Turns a ball so that its texture's u = 0.25 (a symbol on the equator) faces the eye.
Mat4 FacingEye(Vec3 at, Vec3 eye)
{
    Vec3 d = Vec3Normalize(Vec3Sub(eye, at));
    float yaw = std::atan2(d.x, -d.z), pitch = std::asin(d.y);
    // Tip the front (-z) up towards the eye, then turn it round to face it.
    return MatMultiply(MatRotationX(pitch), MatRotationY(-yaw));
}

// The outline of a true sphere in the picture: centre, extent and area in pixels.
struct Outline {
    float cx = 0, cy = 0, width = 0, height = 0;
    double area = 0;
};
Outline ProjectSphereOutline(PlayCameraPictures& t, Vec3 centre, float radius)
{
    const Vec3 toEye = Vec3Sub(kEye, centre);
    const float d = Vec3Length(toEye);
    const Vec3 axis = Vec3Scale(toEye, 1 / d);
    const Vec3 e1 = Vec3Normalize(Vec3Cross(axis, {0, 1, 0})), e2 = Vec3Cross(e1, axis);
    const Vec3 middle = Vec3Add(centre, Vec3Scale(axis, radius * radius / d));
    const float r = radius * std::sqrt(1 - radius * radius / (d * d));
    Outline o;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, px = 0, py = 0;
    const int steps = 128;
    for (int i = 0; i <= steps; ++i) {
        const float a = 2 * kPi * float(i) / steps;
        float x, y;
        t.Project(Vec3Add(middle, Vec3Add(Vec3Scale(e1, r * std::cos(a)), Vec3Scale(e2, r * std::sin(a)))), &x, &y);
        if (i > 0) o.area += double(px) * y - double(x) * py;
        px = x, py = y;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    o.area = std::fabs(o.area) / 2;
    o.cx = (minX + maxX) / 2, o.cy = (minY + maxY) / 2, o.width = maxX - minX, o.height = maxY - minY;
    return o;
}

// Pixels that differ between two pictures of one size, and their bounding box.
struct Change {
    long count = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Change ChangedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 24)
{
    Change c;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (ColoursNear(a[i], b[i], tolerance)) continue;
        const int x = int(i % kWidth), y = int(i / kWidth);
        ++c.count;
        c.left = std::min(c.left, x), c.right = std::max(c.right, x);
        c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
    }
    return c;
}

// Pixels of a picture inside a box that a test counts as a colour.
template <typename Is>
long CountPixels(const GfxFixture& gfx, const std::vector<uint32_t>& picture, int x0, int y0, int x1, int y1, Is is)
{
    long n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += is(PixelAt(gfx, picture, x, y)) ? 1 : 0;
    return n;
}

}  // namespace

// The screen box round points given in a model's space, placed by `world`.
struct ScreenBox {
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    bool Holds(const Change& c, float margin) const
    {
        return c.left >= left - margin && c.right <= right + margin && c.top >= top - margin &&
               c.bottom <= bottom + margin;
    }
};
ScreenBox ProjectBox(PlayCameraPictures& t, const Mat4& world, Vec3 low, Vec3 high)
{
    ScreenBox box;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner = {i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
        float x, y;
        t.Project(Vec3TransformCoord(corner, world), &x, &y);
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    return box;
}

TEST_F(PlayCameraPictures, BallsReadRoundWithTheirSymbolsAtPlaySize)
{
    Model* ball = Common("Ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_LE(ball->triangleCount, 240u);
    // Three rows across the play field: near the ship, the middle, the far end.
    const float rows[3] = {-120, 145, 380};
    struct Placed {
        Vec3 at;
        int colour;
    };
    std::vector<Placed> balls;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 6; ++i) balls.push_back({{-200 + 80 * float(i), 38, rows[r]}, (i + r) % 6});
    Begin();
    for (const Placed& p : balls) {
        SetMaterial(kSetZero[p.colour]);
        Mat4 world = MatMultiply(FacingEye(p.at, kEye), MatTranslation(p.at.x, p.at.y, p.at.z));
        DrawModel(gfx.device, world, ball, 0, false);
    }
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_play_balls");
    for (const Placed& p : balls) {
        SCOPED_TRACE(std::to_string(int(p.at.x)) + "," + std::to_string(int(p.at.z)));
        // The true sphere's outline on screen: its circle of tangency seen from the eye.
        Outline ideal = ProjectSphereOutline(*this, p.at, 13);
        Blob blob = MeasureBlob(gfx, picture, ideal.cx, ideal.cy, int(ideal.width) + 4, kWater);
        // As wide and as tall as the true sphere, covering as much: round, neither a
        // coarse polygon nor a lumpy outline.
        EXPECT_GT(blob.right - blob.left, 20);
        EXPECT_NEAR(blob.right - blob.left, ideal.width, 1.5f);
        EXPECT_NEAR(blob.bottom - blob.top, ideal.height, 1.5f);
        EXPECT_NEAR(double(blob.area), ideal.area, ideal.area * 0.05);
        // The symbol facing the eye is clearly darker than the lit rest of the ball.
        EXPECT_LT(blob.darkest * 2, blob.brightest);
    }
}

namespace {

// The pusher's placement as the train drawing makes it: its x axis along the path
// towards the balls, y up; the motor also turned about x by position x 250.
Mat4 PusherMatrix(Vec3 at, Vec3 ahead)
{
    Vec3 x = Vec3Normalize(Vec3Sub(ahead, at)), y = {0, 1, 0};
    Vec3 z = Vec3Cross(x, y);
    Mat4 m = MatIdentity();
    m.m[0][0] = x.x, m.m[0][1] = x.y, m.m[0][2] = x.z;
    m.m[1][0] = y.x, m.m[1][1] = y.y, m.m[1][2] = y.z;
    m.m[2][0] = z.x, m.m[2][1] = z.y, m.m[2][2] = z.z;
    m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
    return m;
}

// A point on an arc of the play field, `along` world units from its start.
Vec3 ArcPoint(float along)
{
    const float radius = 220, a = along / radius - 0.9f;
    return {radius * std::sin(a), 38, 120 - radius * std::cos(a)};
}

}  // namespace

TEST_F(PlayCameraPictures, PusherShovesItsTrainWithItsPropellerTurning)
{
    Model* ball = Common("Ball");
    Model* pusher = Common("Pusher");
    Model* motor = Common("PusherMotor");
    ASSERT_TRUE(ball && pusher && motor);
    GfxTexture* overlay = LoadTexture("PusherM.dds");
    ASSERT_NE(overlay, nullptr);
    // The pusher with the balls it pushes: the first ball 23.1 ahead, then every 26.
    const float start = 60;
    auto drawTrain = [&](float motorAngle) {
        SetMaterial(kSetZero[0]);
        const Vec3 at = ArcPoint(start), ahead = ArcPoint(start + 2);
        const Mat4 place = PusherMatrix(at, ahead);
        DrawModel(gfx.device, place, pusher, 0, false);
        DrawModel(gfx.device, MatMultiply(MatRotationX(motorAngle), place), motor, 0, false);
        for (int i = 0; i < 7; ++i) {
            SetMaterial(kSetZero[(i * 5 / 3) % 4]);
            const Vec3 p = ArcPoint(start + 23.1f + 26 * float(i));
            DrawModel(gfx.device, MatMultiply(MatRotationY(float(i)), MatTranslation(p.x, p.y, p.z)), ball, 0, false);
        }
        // The overlay pass: the pusher again with its own texture, blended by its alpha.
        GfxSetRenderState(gfx.device, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetRenderState(gfx.device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        GfxSetRenderState(gfx.device, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        SetMaterial(kNeutral);
        GfxSetTexture(gfx.device, 0, overlay);
        DrawModel(gfx.device, place, pusher, 0, false);
        DrawModel(gfx.device, MatMultiply(MatRotationX(motorAngle), place), motor, 0, false);
        GfxSetRenderState(gfx.device, GFX_RS_ALPHABLENDENABLE, 0);
        GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    };
    Begin();
    drawTrain(0);
    GfxEndScene(gfx.device);
    ReadGfxPicture(gfx, "content_play_pusher");
    // Close up, from behind and to the side, at two turns of the propeller.
    const Vec3 at = ArcPoint(start);
    SetCamera(Vec3Add(at, {-70, 40, -45}), Vec3Add(at, {8, 0, 0}));
    std::vector<uint32_t> turned[2];
    for (int k = 0; k < 2; ++k) {
        Begin();
        drawTrain(0.4f * float(k));
        GfxEndScene(gfx.device);
        turned[k] = ReadGfxPicture(gfx, k == 0 ? "content_play_pusher_close" : "content_play_pusher_close_turned");
    }
    // Turning the motor about the pusher's x axis changes only the propeller at the tail:
    // it spins in place about the axis the train runs along.
    const Change spun = ChangedPixels(turned[0], turned[1]);
    EXPECT_GT(spun.count, 30);
    const ScreenBox duct = ProjectBox(*this, PusherMatrix(at, ArcPoint(start + 2)), {-29, -8, -8}, {-20, 8, 8});
    EXPECT_TRUE(duct.Holds(spun, 3)) << "changed " << spun.left << ".." << spun.right << " x " << spun.top << ".."
                                     << spun.bottom << ", duct " << duct.left << ".." << duct.right << " x "
                                     << duct.top << ".." << duct.bottom;
    // The overlay leaves the band round the hull clear: there the first pass's colour 0
    // (red in this set) shows through, and the rest of the machine is its own colours.
    auto red = [](uint32_t p) { return Channel(p, 16) > 150 && Channel(p, 8) < 120 && Channel(p, 0) < 120; };
    auto orange = [](uint32_t p) { return Channel(p, 16) > 170 && Channel(p, 8) > 90 && Channel(p, 8) < 190 && Channel(p, 0) < 80; };
    const ScreenBox hull = ProjectBox(*this, PusherMatrix(at, ArcPoint(start + 2)), {-16, -11, -11}, {7, 11, 11});
    const int x0 = int(hull.left), x1 = int(hull.right), y0 = int(hull.top), y1 = int(hull.bottom);
    EXPECT_GT(CountPixels(gfx, turned[0], x0, y0, x1, y1, red), 300);
    EXPECT_GT(CountPixels(gfx, turned[0], x0, y0, x1, y1, orange), 1000);
}

namespace {

struct ShipPose {
    float x = 0, y = 39.5f, z = -230;
    float recoilFrame = 0;  // 0 at rest
    float tailAngle = 0;
    const char* bodyTexture = "ShipBody.dds";
};

}  // namespace

// The ship as the game draws it: body, both manipulators (the left one mirrored, with the
// opposite culling), the next ball in its socket, the propeller and the held ball.
void DrawShipForTest(PlayCameraPictures& t, const ShipPose& pose, int heldColour, int nextColour)
{
    GfxDevice* d = t.gfx.device;
    const Mat4 ship = MatTranslation(pose.x, pose.y, pose.z);
    t.SetMaterial(kNeutral);
    GfxSetTexture(d, 0, LoadTexture(pose.bodyTexture));
    DrawModel(d, ship, t.Common("ShipBody"), 0, false);
    Model* manip = t.Common("ShipManip");
    DrawModel(d, ship, manip, int(pose.recoilFrame), false);
    GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CCW);
    DrawModel(d, MatMultiply(MatScaling(-1, 1, 1), ship), manip, int(pose.recoilFrame), false);
    GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
    DrawModel(d, MatMultiply(MatMultiply(MatRotationZ(pose.tailAngle), MatTranslation(0, 2, -36)), ship),
              t.Common("ShipTail"), 0, false);
    t.SetMaterial(kSetZero[nextColour]);
    const float lift = pose.recoilFrame > 0 ? std::sin(pose.recoilFrame / 10 * kPi) : 0;
    DrawModel(d, MatMultiply(MatTranslation(0, lift, 0), ship), t.Common("ShipNext"), 0, false);
    t.SetMaterial(kSetZero[heldColour]);
    const float heldZ = pose.recoilFrame > 0 ? 3 * pose.recoilFrame : 30;
    DrawModel(d, MatTranslation(pose.x, pose.y - 7, pose.z + heldZ), t.Common("Ball"), 0, false);
}

TEST_F(PlayCameraPictures, ShipReadsFromThePlayCameraAndItsPartsMove)
{
    Begin();
    DrawShipForTest(*this, {}, 0, 1);
    GfxEndScene(gfx.device);
    std::vector<uint32_t> play = ReadGfxPicture(gfx, "content_play_ship");
    // Close up from behind and above, like the play camera but nearer: at rest, with the
    // propeller turned a little, and in the middle of the recoil; and the second livery.
    SetCamera({60, 110, -330}, {0, 30, -215});
    struct Shot {
        const char* name;
        ShipPose pose;
    } shots[] = {
        {"content_play_ship_close", {}},
        {"content_play_ship_close_tail_turned", {0, 39.5f, -230, 0, 0.35f}},
        {"content_play_ship_close_recoil", {0, 39.5f, -230, 4, 0}},
        {"content_play_ship_close_bite", {0, 39.5f, -230, 0, 0, "bite2.dds"}},
    };
    std::vector<std::vector<uint32_t>> pictures;
    for (const Shot& s : shots) {
        Begin();
        DrawShipForTest(*this, s.pose, 0, 1);
        GfxEndScene(gfx.device);
        pictures.push_back(ReadGfxPicture(gfx, s.name));
    }
    // From the front left, in both liveries.
    SetCamera({-140, 60, -150}, {0, 35, -225});
    for (const char* body : {"ShipBody.dds", "bite2.dds"}) {
        ShipPose pose;
        pose.bodyTexture = body;
        Begin();
        DrawShipForTest(*this, pose, 2, 3);
        GfxEndScene(gfx.device);
        ReadGfxPicture(gfx, body[0] == 'S' ? "content_play_ship_front" : "content_play_ship_front_bite");
    }
    // From the play camera the yellow hull reads, and the held ball (red) shows over it
    // beside the next one (green) on its back.
    auto yellow = [](uint32_t p) { return Channel(p, 16) > 170 && Channel(p, 8) > 120 && Channel(p, 0) < 90; };
    auto red = [](uint32_t p) { return Channel(p, 16) > 150 && Channel(p, 8) < 110 && Channel(p, 0) < 110; };
    auto green = [](uint32_t p) { return Channel(p, 8) > Channel(p, 16) + 40 && Channel(p, 8) > Channel(p, 0) + 20; };
    EXPECT_GT(CountPixels(gfx, play, 0, 0, kWidth - 1, kHeight - 1, yellow), 1500);
    EXPECT_GT(CountPixels(gfx, play, 0, 0, kWidth - 1, kHeight - 1, red), 150);
    EXPECT_GT(CountPixels(gfx, play, 0, 0, kWidth - 1, kHeight - 1, green), 150);
    // The propeller turns about its axis at the tail: only the tail changes.
    SetCamera({60, 110, -330}, {0, 30, -215});
    const Mat4 tail = MatTranslation(0, 39.5f + 2, -230 - 36);
    const Change spun = ChangedPixels(pictures[0], pictures[1]);
    EXPECT_GT(spun.count, 200);
    EXPECT_TRUE(ProjectBox(*this, tail, {-13, -13, -5}, {13, 13, 5}).Holds(spun, 3));
    // The recoil swings the hands open round the launcher, ahead of the hull's middle.
    const Change recoil = ChangedPixels(pictures[0], pictures[2]);
    EXPECT_GT(recoil.count, 500);
    EXPECT_TRUE(ProjectBox(*this, MatTranslation(0, 39.5f, -230), {-40, -25, -30}, {40, 15, 50}).Holds(recoil, 3));
    // The second livery repaints the hull.
    EXPECT_GT(ChangedPixels(pictures[0], pictures[3]).count, 3000);
}

namespace {

// The bonus kinds' textures in the order of their kind numbers.
const char* const kBonusTextures[7] = {"BonusAim.dds",  "BonusStop.dds", "BonusBomb.dds", "BonusJoker.dds",
                                       "BonusBack.dds", "BonusSlow.dds", "BonusMega.dds"};

// A bonus's matrix as its flight leaves it: turned about y by `spin`, then about x by
// `tumble`, at `at`.
Mat4 BonusMatrix(float spin, float tumble, Vec3 at)
{
    return MatMultiply(MatMultiply(MatRotationY(spin), MatRotationX(tumble)), MatTranslation(at.x, at.y, at.z));
}

}  // namespace

TEST_F(PlayCameraPictures, BonusCapsulesSettleShowingTheirKind)
{
    Model* capsule = Common("bonus");  // drawn under this name, preloaded as "Bonus"
    ASSERT_NE(capsule, nullptr);
    GfxTexture* gloss = LoadTexture("BonusEnv.dds");
    ASSERT_NE(gloss, nullptr);
    auto drawBonuses = [&](float spin, float tumble, float z, bool withGloss) {
        SetMaterial(kNeutral);
        if (withGloss) {
            // The sphere map on the second stage: camera-space normals scaled and offset
            // by a half, added signed onto the capsule's own texture.
            GfxSetTexture(gfx.device, 1, gloss);
            GfxSetStageState(gfx.device, 1, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACENORMAL);
            GfxSetStageState(gfx.device, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
            Mat4 bias = MatScaling(0.5f, 0.5f, 1);
            bias.m[3][0] = 0.5f, bias.m[3][1] = 0.5f;
            GfxSetTransform(gfx.device, GFX_TEXTURE1, bias);
            GfxSetStageState(gfx.device, 1, GFX_TSS_COLOROP, GFX_TOP_ADDSIGNED);
            GfxSetStageState(gfx.device, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
            GfxSetStageState(gfx.device, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
        }
        for (int k = 0; k < 7; ++k) {
            GfxSetTexture(gfx.device, 0, LoadTexture(kBonusTextures[k]));
            DrawModel(gfx.device, BonusMatrix(spin, tumble, {-210 + 70 * float(k), 18, z}), capsule, 0, false);
        }
        GfxSetStageState(gfx.device, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
        GfxSetStageState(gfx.device, 1, GFX_TSS_TEXCOORDINDEX, 1);
        GfxSetStageState(gfx.device, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
        GfxSetTexture(gfx.device, 1, nullptr);
    };
    // Settled in front of the ship (a tumble just past a quarter turn, the spin at its
    // resting angle), and tumbling in flight further up the field.
    Begin();
    drawBonuses(5.9832f, kPi / 2 + 0.05f, -190, true);
    drawBonuses(2.2f, 1.1f, 60, true);
    GfxEndScene(gfx.device);
    std::vector<uint32_t> settled = ReadGfxPicture(gfx, "content_play_bonuses");
    // Each settled capsule shows its own kind: the colour in the middle of its face.
    std::vector<Vec3> faces;  // red, green, blue 0..1
    for (int k = 0; k < 7; ++k) {
        float cx, cy;
        Project({-210 + 70 * float(k), 18, -190}, &cx, &cy);
        long sum[3] = {0, 0, 0}, n = 0;
        for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
            for (int x = int(cx) - 14; x <= int(cx) + 14; ++x) {
                const uint32_t p = PixelAt(gfx, settled, x, y);
                for (int c = 0; c < 3; ++c) sum[c] += Channel(p, 16 - 8 * c);
                ++n;
            }
        faces.push_back({sum[0] / (255.0f * n), sum[1] / (255.0f * n), sum[2] / (255.0f * n)});
    }
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b) {
            const float d = std::fabs(faces[a].x - faces[b].x) + std::fabs(faces[a].y - faces[b].y) +
                            std::fabs(faces[a].z - faces[b].z);
            EXPECT_GT(d, 0.12f) << kBonusTextures[a] << " and " << kBonusTextures[b] << " look alike";
        }
    // Close up, the settled row without and with the gloss: the sphere map brightens the
    // capsules' upper sides (facing the light above), not their undersides.
    SetCamera({0, 60, -420}, {0, 18, -190});
    std::vector<uint32_t> close[2];
    for (bool withGloss : {false, true}) {
        Begin();
        drawBonuses(5.9832f, kPi / 2 + 0.05f, -190, withGloss);
        GfxEndScene(gfx.device);
        close[withGloss] = ReadGfxPicture(gfx, withGloss ? "content_play_bonuses_close" : "content_play_bonuses_close_plain");
    }
    float cx, cy;
    Project({0, 18, -190}, &cx, &cy);  // the middle capsule
    auto gain = [&](int y0, int y1) {
        long plain = 0, glossy = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = int(cx) - 20; x <= int(cx) + 20; ++x) {
                plain += Luma(PixelAt(gfx, close[0], x, y));
                glossy += Luma(PixelAt(gfx, close[1], x, y));
            }
        return double(glossy - plain) / ((y1 - y0 + 1) * 41);
    };
    EXPECT_GT(gain(int(cy) - 30, int(cy) - 8), gain(int(cy) + 8, int(cy) + 30) + 8);
}

namespace {

// The bomb's special colour: the texture modulated by a near-white material.
const BallColour kBomb = {{230, 230, 230}, {225, 215, 255}, {255, 255, 255}, "BombTexMap.dds"};

}  // namespace

TEST_F(PlayCameraPictures, BombPopsUpAndItsLampBlinks)
{
    Model* body = Common("BombBody");
    Model* led = Common("BombLed");
    ASSERT_TRUE(body && led);
    SetCamera({0, 45, -100}, {0, 4, 0});
    // The appearing bomb at frames 0, 3, 6 and 10, each with its lamp lit and dark.
    const int frames[4] = {0, 3, 6, 10};
    Begin();
    for (int i = 0; i < 4; ++i)
        for (int lit = 0; lit < 2; ++lit) {
            SetMaterial(kBomb);
            const Mat4 at = MatMultiply(MatRotationY(0.4f), MatTranslation(-40 + 27 * float(i), lit ? -16 : 16, 0));
            DrawModel(gfx.device, at, body, frames[i], false);
            DrawModel(gfx.device, at, led, lit ? 1 : 9, false);
        }
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_play_bomb");
    auto at = [&](float x, float y, float z) {
        float px, py;
        Project({x, y, z}, &px, &py);
        return PixelAt(gfx, picture, int(px), int(py));
    };
    // Frame 0 shows no body yet (only the lamp above where it will be); frame 10 does.
    EXPECT_TRUE(ColoursNear(at(-40, 16, 0), kWater, 6)) << ColourText(at(-40, 16, 0));
    EXPECT_FALSE(ColoursNear(at(41, 16, -11), kWater, 30));
    // The lamp of the full-size bomb: bright red when lit, dark when not.
    const uint32_t lit = at(41, -16 + 16.7f, -1.8f), dark = at(41, 16 + 16.7f, -1.8f);
    EXPECT_GT(Channel(lit, 16), 180) << ColourText(lit);
    EXPECT_GT(Channel(lit, 16), Channel(lit, 8) + 80) << ColourText(lit);
    EXPECT_LT(Channel(dark, 16) + 80, Channel(lit, 16)) << ColourText(dark);
}

TEST_F(PlayCameraPictures, WhirlpoolRaysRingTheTarget)
{
    Model* rays = Common("MegaRays");
    Model* whirl = Common("RaysWhirp");
    ASSERT_TRUE(rays && whirl);
    const Vec3 target = {60, 20, 150};
    Model* ball = Common("Ball");
    Begin();
    for (int i = 0; i < 9; ++i) {
        SetMaterial(kSetZero[i % 4]);
        DrawModel(gfx.device, MatTranslation(-60 + 26 * float(i), 38, 150 + 8 * std::sin(float(i))), ball, 0, false);
    }
    // Added light, no depth writes, both models as the ship draws them.
    GfxSetRenderState(gfx.device, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(gfx.device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(gfx.device, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
    GfxSetRenderState(gfx.device, GFX_RS_ZWRITEENABLE, 0);
    GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 0);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    GfxSetTexture(gfx.device, 0, LoadTexture("MegaRays.dds"));
    const float whirlAngle = 300;
    const Mat4 place = MatTranslation(target.x, target.y, target.z);
    DrawModel(gfx.device, MatMultiply(MatRotationY(whirlAngle * 0.002f), place), rays, 0, false);
    DrawModel(gfx.device, MatMultiply(MatRotationY(whirlAngle * 0.01f), place), whirl, 0, false);
    DrawModel(gfx.device, MatMultiply(MatMultiply(MatScaling(1.3f, 1, 1.3f), MatRotationY(whirlAngle * 0.025f + 1.9f)), place),
              whirl, 0, false);
    GfxSetRenderState(gfx.device, GFX_RS_ALPHABLENDENABLE, 0);
    GfxSetRenderState(gfx.device, GFX_RS_ZWRITEENABLE, 1);
    GfxSetRenderState(gfx.device, GFX_RS_LIGHTING, 1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAOP, GFX_TOP_DISABLE);
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_play_whirlpool");
    // Light rises on both sides of the target, whichever side of the blades faces us.
    float cx, cy;
    Project(target, &cx, &cy);
    auto lit = [](uint32_t p) { return Luma(p) > Luma(kWater) + 50 && Channel(p, 0) > 150; };
    EXPECT_GT(CountPixels(gfx, picture, int(cx) - 120, int(cy) - 200, int(cx) - 5, int(cy) + 10, lit), 400);
    EXPECT_GT(CountPixels(gfx, picture, int(cx) + 5, int(cy) - 200, int(cx) + 120, int(cy) + 10, lit), 400);
}

TEST_F(PlayCameraPictures, ExplosionsBurstOutOfTheBallAndVanish)
{
    Model* ball = Common("Ball");
    Model* bursts[2] = {Common("BallBlow"), Common("BallBlow01")};
    ASSERT_TRUE(ball && bursts[0] && bursts[1]);
    SetCamera({0, 70, -175}, {0, 0, 0});
    // Each explosion's frames along a row, the whole ball at the left end.
    const int steps = 5;
    auto drawRow = [&](Model* m, float y) {
        SetMaterial(kSetZero[2]);
        DrawModel(gfx.device, MatTranslation(-75, y, 0), ball, 0, false);
        for (int i = 0; i < steps; ++i) {
            const int frame = int((m->frameCount - 1) * i / (steps - 1));
            DrawModel(gfx.device, MatMultiply(MatRotationY(0.5f), MatTranslation(-40 + 28 * float(i), y, 0)), m, frame, false);
        }
    };
    // The first frame is the ball itself, the last one shows nothing any more.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(bursts[row]->name);
        Begin();
        drawRow(bursts[row], 0);
        GfxEndScene(gfx.device);
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, row == 0 ? "content_play_burst" : "content_play_twist");
        float bx, by, fx, fy, lx, ly;
        Project({-75, 0, 0}, &bx, &by);
        Project({-40, 0, 0}, &fx, &fy);
        Project({72, 0, 0}, &lx, &ly);
        const Blob whole = MeasureBlob(gfx, picture, bx, by, 16, kWater), first = MeasureBlob(gfx, picture, fx, fy, 16, kWater);
        EXPECT_NEAR(double(first.area), double(whole.area), whole.area * 0.05);
        EXPECT_LT(MeasureBlob(gfx, picture, lx, ly, 16, kWater).area, whole.area / 20);
    }
}

TEST_F(PlayCameraPictures, FishBubbleLetsTheBallShowThrough)
{
    // A ball carrying a fish bubble as the train drawing shows it: its colour's material
    // with some alpha and the bubble's reflection added signed, back faces first.
    Model* ball = Common("Ball");
    GfxTexture* puz = LoadTexture("Puz.dds");
    ASSERT_TRUE(ball && puz);
    SetCamera({0, 60, -110}, {0, 0, 0});
    Begin(0xFF2A7F9A);
    GfxSetRenderState(gfx.device, GFX_RS_ALPHABLENDENABLE, 1);
    GfxSetRenderState(gfx.device, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    GfxSetRenderState(gfx.device, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    GfxSetStageState(gfx.device, 0, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEREFLECTIONVECTOR);
    GfxSetStageState(gfx.device, 0, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
    Mat4 bias = MatScaling(0.5f, 0.5f, 1);
    bias.m[3][0] = 0.5f, bias.m[3][1] = 0.5f;
    GfxSetTransform(gfx.device, GFX_TEXTURE0, bias);
    GfxSetStageState(gfx.device, 0, GFX_TSS_COLOROP, GFX_TOP_ADDSIGNED);
    GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    GfxSetStageState(gfx.device, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    for (int c = 0; c < 3; ++c) {
        SetMaterial(kSetZero[c], 0.7f);
        GfxSetTexture(gfx.device, 0, puz);
        const Mat4 at = MatMultiply(MatScaling(1.25f, 1.3f, 1.25f), MatTranslation(-40 + 40 * float(c), 0, 0));
        GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, GFX_CULL_CCW);
        DrawModel(gfx.device, at, ball, 0, false);
        GfxSetRenderState(gfx.device, GFX_RS_CULLMODE, GFX_CULL_CW);
        DrawModel(gfx.device, at, ball, 0, false);
    }
    GfxEndScene(gfx.device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_play_bubbles");
    // Lit from above: the bubble's reflection is brighter on its upper side.
    float cx, cy, tx, ty;
    Project({0, 0, 0}, &cx, &cy);
    Project({0, 12, -6}, &tx, &ty);
    const int upper = Luma(PixelAt(gfx, picture, int(tx), int(ty)));
    const int lower = Luma(PixelAt(gfx, picture, int(tx), int(2 * cy - ty)));
    EXPECT_GT(upper, lower + 15);
}
