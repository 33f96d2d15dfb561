// Fish and bonuses drawn from the play camera: a school swimming over the sand, a fish in
// its bubble on a ball of a train, and a bonus on its way to the ship.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/system.h"
#include "support/gfx_fixture.h"
#include "support/play_field_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/particles.h"
#include "world/paths.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
const Vec3 kEye = {0, 282, -520}, kLookAt = {0, 0, 145};
constexpr uint32_t kWater = 0xFF0B4A66;

int Red(uint32_t p) { return int((p >> 16) & 255); }
int Green(uint32_t p) { return int((p >> 8) & 255); }
int Blue(uint32_t p) { return int(p & 255); }

void ResetAll()
{
    FreeFishList(&levelFish);
    ResetFishCounts();
    ClearBonuses();
    ReleasePlayFieldResources();
    ResetPlayFieldFixture();
    ResetFrameState();
    ResetBonusValues();
    FreeEmitters(&particleList);
}

class FishBonusPictures : public ::testing::Test {
protected:
    char oldCwd[4096] = {};
    GfxFixture gfx;
    GfxDevice* d = nullptr;
    LevelRecord savedRecord{};

    void SetUp() override
    {
        savedRecord = levelRecord;
        ResetAll();
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        d = gfx.device;
        Assets.device = d;
        GfxApplyFrameDefaults(d);
        GfxSetTransform(d, GFX_VIEW, MatLookAtLH(kEye, kLookAt, {0, 1, 0}));
        GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
        SeedGameRandom(21);
        gameState = Playing;
    }
    void TearDown() override
    {
        ResetAll();
        levelRecord = savedRecord;
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    bool Project(Vec3 p, int* x, int* y)
    {
        const Mat4 all = MatMultiply(GfxGetTransform(d, GFX_VIEW), GfxGetTransform(d, GFX_PROJECTION));
        const Vec4 clip = Vec3Transform(p, all);
        if (clip.w <= 0) return false;
        *x = int((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        *y = int((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        return *x >= 0 && *x < kWidth && *y >= 0 && *y < kHeight;
    }
    // The sand, the fish (in the map's fish material), the bonuses and the field, in the
    // frame's order.
    std::vector<uint32_t> Draw(const char* name, bool withFish, bool withBonus)
    {
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(d);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxApplyDrawStates(d, GfxPresetUntexturedLitColour);
        GfxMaterial sand = {};
        sand.diffuse = sand.ambient = {0.42f, 0.37f, 0.26f, 1};
        GfxSetMaterial(d, sand);
        GfxSetTransform(d, GFX_WORLD, MatMultiply(MatRotationX(kPi / 2), MatTranslation(0, 0, 0)));
        DrawMeshQuad(d, -1400, -600, 1400, 1700, 0);
        if (withFish) {
            GfxMaterial fishMaterial = {};
            fishMaterial.diffuse = fishMaterial.ambient = {0.9f, 0.9f, 0.9f, 1};
            fishMaterial.specular = {0.8f, 0.8f, 1, 1};
            fishMaterial.power = 80;
            GfxSetMaterial(d, fishMaterial);
            GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
            DrawFish(&levelFish);
            GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);
        }
        if (withBonus) DrawBonuses();
        DrawPlayField(0);
        GfxEndScene(d);
        return ReadGfxPicture(gfx, name);
    }
};

}  // namespace

TEST_F(FishBonusPictures, ASchoolABubbleFishAndAFallingBonusFromThePlayCamera)
{
    ASSERT_TRUE(LoadPlayFieldResources());
    // The train across the middle of the field, a bubble fully grown on its fifth ball.
    PathBuffer& path = PathBuffers[0];
    path.count = 0;
    for (float x = -320; x <= 320; x += 8) path.points[path.count++] = {x, 38, 40 + 40 * std::sin(x / 120)};
    PreparePath(&path);
    Pusher* train = MakeTrain(&path, {0, 1, 2, 3, 2, 1, 0, 3, 3, 1}, 0.75f);
    ASSERT_NE(train, nullptr);
    Ball* carrier = NodeAt(train, 5);
    levelRecord.fishGroupCount = 1;
    FishGroup& group = levelRecord.fishGroups[0];
    group = {};
    std::snprintf(group.modelName, sizeof group.modelName, "FishButterflyOrange");
    std::snprintf(group.textureName, sizeof group.textureName, "FishButterflyOrange.dds");
    group.scale1 = group.scale2 = 0.2f;
    group.inBubble = 1;
    carrier->fishState = 1;
    CatchFishInBubble(carrier);
    carrier->fishState = 3;
    carrier->bubblePhase = 1;
    carrier->scale = 1.25f;
    carrier->radius = 16.25f;
    ASSERT_EQ(levelFish.count, 1);
    Fish* caught = levelFish.first;

    // A school of small fish and two larger ones beyond the trains.
    const float school[6] = {-260, 110, 200, 40, 190, 360};
    const float loners[6] = {60, 130, 180, 280, 220, 330};
    for (int i = 0; i < 14; ++i)
        ASSERT_NE(SpawnFish(&levelFish, "FishSmall", "FishSmall3.dds", {RandomFishPlace + 1, 0, 0}, school, 0.36f, 0.46f, 1),
                  nullptr);
    for (const char* skin : {"FishButterflyBlue.dds", "FishButterflyOrange.dds"})
        ASSERT_NE(SpawnFish(&levelFish, "FishButterflyOrange", skin, {RandomFishPlace + 1, 0, 0}, loners, 0.24f, 0.27f, 1),
                  nullptr);
    for (Fish* f = levelFish.first; f; f = f->next) f->size = f->fullSize;
    // Two seconds of swimming turn them along their ways.
    for (int i = 0; i < 100; ++i) {
        CheckTrainEnds();
        UpdateFishList(&levelFish, 0.02f);
    }

    // A stop bonus thrown from the front of the train a second ago.
    Bonus* bonus = DropBonus(BonusStop, NodeAt(train, 9));
    ASSERT_NE(bonus, nullptr);
    LaunchBonus(bonus);
    for (int i = 0; i < 60; ++i) UpdateBonus(bonus, 0.02f);

    const std::vector<uint32_t> bare = Draw(nullptr, false, false);
    const std::vector<uint32_t> all = Draw("fish_and_bonus_play_camera", true, true);

    // Every fish in view shows where it swims.
    int inView = 0, seen = 0;
    for (const Fish* f = levelFish.first; f; f = f->next) {
        if (f == caught) continue;
        int x, y;
        if (!Project(f->position, &x, &y)) continue;
        ++inView;
        bool changed = false;
        for (int dy = -2; dy <= 2 && !changed; ++dy)
            for (int dx = -2; dx <= 2 && !changed; ++dx)
                changed = !ColoursNear(PixelAt(gfx, all, x + dx, y + dy), PixelAt(gfx, bare, x + dx, y + dy), 12);
        seen += changed;
    }
    EXPECT_GE(inView, 12);
    EXPECT_GE(seen, inView - 1);  // one may hide another

    // The caught fish shows through its bubble: warm orange where the ball alone is green.
    const std::vector<uint32_t> emptyBubble = [&] {
        Fish* keep = levelFish.first;
        levelFish.first = keep->next;
        std::vector<uint32_t> p = Draw("fish_and_bonus_empty_bubble", true, true);
        levelFish.first = keep;
        return p;
    }();
    int bx, by;
    ASSERT_TRUE(Project(caught->position, &bx, &by));
    int differing = 0;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            differing += !ColoursNear(PixelAt(gfx, all, bx + dx, by + dy), PixelAt(gfx, emptyBubble, bx + dx, by + dy), 10);
    EXPECT_GT(differing, 40);

    // The bonus in its kind's red, over the field and well above the sand.
    int cx, cy;
    ASSERT_TRUE(Project(bonus->position, &cx, &cy));
    long r = 0, g = 0, b = 0, n = 0, changed = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const uint32_t p = PixelAt(gfx, all, cx + dx, cy + dy);
            r += Red(p), g += Green(p), b += Blue(p), ++n;
            changed += !ColoursNear(p, PixelAt(gfx, bare, cx + dx, cy + dy), 12);
        }
    EXPECT_GT(changed, n * 3 / 4);
    EXPECT_GT(r / n, g / n + 40);
    EXPECT_GT(r / n, b / n + 40);

    // Close up, for a person to look at.
    const Vec3 middle = carrier->worldPos;
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH(Vec3Add(middle, {-40, 60, -110}), middle, {0, 1, 0}));
    Draw("fish_and_bonus_close_bubble", true, true);
    const Vec3 capsule = bonus->position;
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH(Vec3Add(capsule, {0, 40, -90}), capsule, {0, 1, 0}));
    Draw("fish_and_bonus_close_capsule", true, true);
}

// Each kind settles facing the player with its own picture, glossed by the sphere map.
TEST_F(FishBonusPictures, EveryKindSettlesShowingItsOwnPicture)
{
    Ball* source = NewBall();
    source->worldPos = {0, 40, 100};
    std::vector<Bonus*> bonuses;
    for (int kind = 0; kind < BonusKindCount; ++kind) {
        Bonus* b = DropBonus(kind, source);
        ASSERT_NE(b, nullptr);
        LaunchBonus(b);
        for (int i = 0; i < 95; ++i) UpdateBonus(b, 0.02f);
        b->position = {-165.0f + 55 * float(kind), 40, -120};
        UpdateBonus(b, 0);
        bonuses.push_back(b);
    }
    FreeBall(source);
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0, 150, -560}, {0, 40, -120}, {0, 1, 0}));
    const std::vector<uint32_t> picture = Draw("bonus_kinds_settled", false, true);
    // The kind's colour dominates around the middle of each capsule.
    struct Hue {
        int kind;
        int r, g, b;  // the kind's colour, as painted
    } hues[] = {
        {BonusAim, 0x2F, 0xA8, 0x4F}, {BonusStop, 0xC8, 0x28, 0x3A},   {BonusBomb, 0x3A, 0x3F, 0x4A},
        {BonusJoker, 0x8A, 0x3F, 0xC4}, {BonusBack, 0x2D, 0x6F, 0xD2}, {BonusSlow, 0xE0, 0xA2, 0x1F},
        {BonusWhirlpool, 0x12, 0xA3, 0xA8},
    };
    std::vector<std::vector<long>> means;
    for (const Hue& h : hues) {
        SCOPED_TRACE(BonusCaption(h.kind));
        int cx, cy;
        ASSERT_TRUE(Project(bonuses[size_t(h.kind)]->position, &cx, &cy));
        long sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const uint32_t p = PixelAt(gfx, picture, cx + dx, cy + dy);
                sum[0] += Red(p), sum[1] += Green(p), sum[2] += Blue(p), ++n;
            }
        const long r = sum[0] / n, g = sum[1] / n, b = sum[2] / n;
        means.push_back({r, g, b});
        // The strongest channel of the paint is the strongest on screen.
        const int strongest = h.r >= h.g && h.r >= h.b ? 0 : h.g >= h.b ? 1 : 2;
        const long shown[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
            if (c != strongest) {
                EXPECT_GT(shown[strongest], shown[c]) << "channel " << c;
            }
    }
    // No two kinds look alike.
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j)
            EXPECT_GT(std::labs(means[i][0] - means[j][0]) + std::labs(means[i][1] - means[j][1]) +
                          std::labs(means[i][2] - means[j][2]),
                      30)
                << BonusCaption(int(i)) << " and " << BonusCaption(int(j));
}
