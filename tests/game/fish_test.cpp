// Fish: the bubble's life on a ball, catching and losing its fish, rescue by a match or
// a blast, the pause between bubbles, swimming and scaring, drawing, the list operations
// of the level changes, and fish that cannot be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "platform/system.h"
#include "support/play_field_fixture.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr float Length = 1000;
constexpr float Frame = 0.02f;
const float kBox[6] = {-200, 100, 100, 200, 300, 400};

int Count(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

std::vector<Fish*> FishOf(const FishList& list)
{
    std::vector<Fish*> out;
    for (Fish* f = list.first; f; f = f->next) out.push_back(f);
    return out;
}

Vec3 Forward(const Fish* fish)
{
    return Vec3TransformNormal({1, 0, 0}, MatRotationQuat(fish->orientation));
}

void SetGroup(FishGroup* group, const char* model, const char* texture, float scale1, float scale2, int inBubble)
{
    *group = {};
    std::snprintf(group->modelName, sizeof group->modelName, "%s", model);
    std::snprintf(group->textureName, sizeof group->textureName, "%s", texture);
    group->scale1 = scale1;
    group->scale2 = scale2;
    group->inBubble = inBubble;
    group->count = 0;
}

// The game's own fish and sounds; the level's in-bubble group is the small fish, behind
// a free-swimming group that must not be chosen for bubbles.
class FishTest : public FieldWithEffects {
protected:
    int savedState = 0;
    void SetUp() override
    {
        FieldWithEffects::SetUp();
        levelRecord.env = 2;
        levelRecord.fishGroupCount = 2;
        SetGroup(&levelRecord.fishGroups[0], "FishOrangeGreen", "FishOrangeGreen.dds", 0.22f, 0.27f, 0);
        SetGroup(&levelRecord.fishGroups[1], "FishSmall", "FishSmall1.dds", 0.2f, 0.3f, 1);
        StartLevelProgress(500);
        MakeStraightPath(&PathBuffers[0], Length);
        savedState = gameState;
        gameState = Playing;
    }
    void TearDown() override
    {
        gameState = savedState;
        slideOffset = 0;
        FieldWithEffects::TearDown();
        EXPECT_EQ(FishInUse(), 0);
    }
    // A bubble rising on the ball, as the bubble spawner starts one.
    Fish* StartBubble(Ball* ball)
    {
        ball->fishState = 1;
        ball->bubblePhase = 0;
        CatchFishInBubble(ball);
        return levelFish.last && levelFish.last->ball == ball ? levelFish.last : nullptr;
    }
    // One frame as the game runs it: the fish first, then the field.
    void Frames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            UpdateFishList(&levelFish, Frame);
            Step(Frame);
        }
    }
    Pusher* Train(const std::vector<int>& colours, float front = 0.5f)
    {
        Pusher* train = MakeTrain(&PathBuffers[0], colours, front);
        train->mayFollow = 0;
        return train;
    }
};

}  // namespace

TEST_F(FishTest, ABubbleGrowsWaitsTwentySecondsAndShrinksAwayWithItsFish)
{
    Pusher* train = Train({0, 1, 2, 3, 0});
    Ball* carrier = NodeAt(train, 2);
    Fish* fish = StartBubble(carrier);
    ASSERT_NE(fish, nullptr);
    // The level's in-bubble group, whatever comes before it.
    EXPECT_STREQ(fish->model->name, "FishSmall");
    EXPECT_EQ(fish->state, FishInBubble);
    EXPECT_TRUE(fish->rescued);
    EXPECT_EQ(fish->env, 2);
    EXPECT_GE(fish->fullSize, 0.8f * 0.3f);
    EXPECT_LE(fish->fullSize, 1.1f * 0.3f);
    EXPECT_FLOAT_EQ(fish->size, 0.2f);

    Frames(25);  // half a second
    EXPECT_EQ(carrier->fishState, 1);
    EXPECT_NEAR(carrier->scale, 1.125f, 1e-4f);
    EXPECT_NEAR(carrier->radius, 14.625f, 1e-3f);
    // The bigger ball pushes its neighbours apart (the train moved before the bubble grew
    // this frame).
    const float lastRadius = 13 * (1 + 0.25f * 24 * Frame);
    EXPECT_NEAR(SpacingOf(train, carrier, carrier->next), 13 + lastRadius + 0.1f, 0.02f);
    EXPECT_NEAR(SpacingOf(train, carrier->prev, carrier), 13 + lastRadius + 0.1f, 0.02f);

    Frames(26);
    EXPECT_EQ(carrier->fishState, 3);
    EXPECT_FLOAT_EQ(carrier->radius, 16.25f);
    // The fish rides in the middle of its bubble, turning half a degree a frame.
    const Quat before = fish->orientation;
    Frames(1);
    const Vec3 expected = Vec3Add(carrier->worldPos, {0, 0.25f * 25, 0});
    EXPECT_LT(Vec3Length(Vec3Sub(fish->position, expected)), 1.5f);  // the ball rolled on one frame
    const float turned = 2 * std::acos(std::fmin(1.0f, std::fabs(before.x * fish->orientation.x + before.y * fish->orientation.y +
                                                                  before.z * fish->orientation.z + before.w * fish->orientation.w)));
    EXPECT_NEAR(turned, 0.0087266f, 1e-4f);

    // 1 + 20 seconds after the bubble rose the fish slips out ...
    float outAt = 0;
    for (int i = 52; i < 1200 && carrier->fishState != 2; ++i) {
        Frames(1);
        outAt = float(i + 1) * Frame;
    }
    EXPECT_EQ(carrier->fishState, 2);
    EXPECT_NEAR(outAt, 21.02f, 0.03f);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Fish_Out.ogg"), 1);
    EXPECT_EQ(levelFish.count, 1);
    // ... and the bubble shrinks back in a second, and the fish is gone.
    Frames(49);
    EXPECT_EQ(carrier->fishState, 2);
    Frames(2);
    EXPECT_EQ(carrier->fishState, 0);
    EXPECT_FLOAT_EQ(carrier->radius, 13);
    EXPECT_FLOAT_EQ(carrier->scale, 1);
    EXPECT_EQ(levelFish.count, 0);
    EXPECT_EQ(levelFish.first, nullptr);
    EXPECT_EQ(fishSavedCount, 0);
    EXPECT_NEAR(SpacingOf(train, carrier, carrier->next), 26.1f, 0.05f);
}

TEST_F(FishTest, BubblesRiseOnRestingOrdinaryBallsOnlyOneAtATime)
{
    Pusher* train = Train({0, JokerColour, BombColour, 1, 2, 3});
    NodeAt(train, 2)->isBomb = 1;
    NodeAt(train, 3)->state = Inserting;
    NodeAt(train, 3)->insertProgress = 0.5f;
    // The rear ball is still behind the start.
    for (Ball* b = train; b != NodeAt(train, 1); b = b->next) b->position -= 0.5f;
    Ball* eligible = NodeAt(train, 4);
    Ball* waiting = NodeAt(train, 5);
    Pusher* other = Train({1, 1}, 0.9f);

    // While the pause runs nothing happens.
    playField.fishCooldown = 0.5f;
    for (int i = 0; i < 4000; ++i) SpawnBubbles();
    // Nor while a fish waits in a bubble of the first train, in any train.
    playField.fishCooldown = 0;
    waiting->fishState = 3;
    eligible->fishTimer = 7;
    for (int i = 0; i < 4000; ++i) SpawnBubbles();
    for (Pusher* t : {train, other})
        for (Ball* b = t->next; b; b = b->next)
            if (b != waiting) {
                EXPECT_EQ(b->fishState, 0);
            }
    EXPECT_EQ(eligible->fishTimer, 7);  // nothing was looked at
    // Nor during a pause of the game.
    waiting->fishState = 2;  // shrinking: neither blocks nor takes a new one
    Paused = true;
    for (int i = 0; i < 4000; ++i) SpawnBubbles();
    Paused = false;
    EXPECT_EQ(eligible->fishState, 0);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Fish_In.ogg"), 0);

    // Only the resting ordinary ball past the start may carry one: the others are a joker,
    // a bomb, a ball sliding in and one behind the start, and the second train's balls
    // slide in too.
    for (Ball* b = other->next; b; b = b->next) b->state = Inserting;
    int frames = 0;
    while (eligible->fishState == 0 && frames < 20000) {
        SpawnBubbles();
        ++frames;
    }
    EXPECT_EQ(eligible->fishState, 1);
    EXPECT_EQ(eligible->fishTimer, 0);
    EXPECT_EQ(eligible->bubblePhase, 0);
    for (int i : {0, 1, 2, 3}) EXPECT_EQ(NodeAt(train, i)->fishState, 0) << "ball " << i;
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Fish_In.ogg"), 1);
    EXPECT_FLOAT_EQ(playField.fishCooldown, 55);
    ASSERT_EQ(levelFish.count, 1);
    EXPECT_EQ(levelFish.first->ball, eligible);
    // About one chance in 400 a frame.
    EXPECT_GT(frames, 5);
    EXPECT_LT(frames, 4000);
}

// A fish freed by a match pays progress 5 and throws a whirlpool; a blast frees it with
// no more than its ball's 1. Without an in-bubble group the match pays the same, but no
// fish comes out.
TEST_F(FishTest, AMatchOrABlastSetsTheFishFree)
{
    struct Case {
        const char* what;
        bool bomb;
        bool groupInLevel;
        int progress;
        bool whirlpool;
        bool fish;
    } cases[] = {
        {"a match", false, true, 3 + 5, true, true},
        {"a bomb", true, true, 4, false, true},  // the bomb, its neighbours and the fish's ball
        {"a match in a level without bubble fish", false, false, 3 + 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        ClearBonuses();
        FreeFishList(&levelFish);
        ResetFishCounts();
        ResetSoundBank();
        ClearPopupTexts(&LevelPopups);
        StartLevelProgress(500);
        levelRecord.fishGroups[1].inBubble = c.groupInLevel ? 1 : 0;
        Pusher* train = Train({1, 0, 0, 0, 2});
        Ball* carrier = NodeAt(train, 2);
        StartBubble(carrier);
        carrier->fishState = 3;
        EXPECT_EQ(levelFish.count, c.groupInLevel ? 1 : 0);
        if (c.bomb) {
            Ball* bomb = NodeAt(train, 3);
            bomb->colour = BombColour;
            bomb->isBomb = 1;
            ExplodeBomb(bomb);
        } else {
            NodeAt(train, 3)->state = Landed;
            Step(Frame);
        }
        EXPECT_EQ(progressState.levelCount, c.progress);
        EXPECT_EQ(firstBonus != nullptr, c.whirlpool);
        if (firstBonus) {
            EXPECT_EQ(firstBonus->kind, BonusWhirlpool);
        }
        EXPECT_EQ(Count(PopupTexts(), "FISH SAVED!"), c.fish ? 1 : 0);
        EXPECT_EQ(Count(PlayedSounds(), "Sound\\Fish_Explode.ogg"), c.fish ? 1 : 0);
        ASSERT_EQ(levelFish.count, c.fish ? 1 : 0);
        if (!c.fish) continue;
        Fish* fish = levelFish.first;
        EXPECT_EQ(fish->ball, nullptr);
        EXPECT_EQ(fish->state, FishRescued);
        // Its next update pays out and sends it off to the right and up.
        const Vec3 from = fish->position;
        UpdateFish(fish, Frame);
        EXPECT_EQ(fish->state, FishSwimming);
        EXPECT_EQ(fishSavedCount, 1);
        EXPECT_EQ(fishBonus, 1500);
        EXPECT_NEAR(fish->target.x - from.x, 600, 50.5f);
        EXPECT_FLOAT_EQ(fish->target.y - from.y, 200);
        EXPECT_NEAR(fish->target.z - from.z, 0, 50.5f);
        EXPECT_FLOAT_EQ(fish->speed, 70);
        const float away = Vec3Length(Vec3Sub(fish->target, from));
        for (int i = 0; i < 1000; ++i) UpdateFish(fish, Frame);
        EXPECT_GT(Vec3Dot(Forward(fish), Vec3Normalize(Vec3Sub(fish->target, fish->position))), 0.9f);
        EXPECT_LT(Vec3Length(Vec3Sub(fish->target, fish->position)), away);
        EXPECT_EQ(fishSavedCount, 1);
    }
}

TEST_F(FishTest, EachRescueMakesTheNextBubbleWaitFiveSecondsLonger)
{
    Pusher* train = Train({0, 1, 2, 3, 0, 1});
    for (int rescue = 0; rescue < 3; ++rescue) {
        Ball* carrier = NodeAt(train, rescue);
        StartBubble(carrier);
        RescueFish(carrier);
        carrier->fishState = 0;
        UpdateFishList(&levelFish, Frame);
    }
    EXPECT_EQ(fishSavedCount, 3);
    EXPECT_EQ(fishBonus, 4500);
    playField.fishCooldown = 0;
    for (int i = 0; i < 20000 && playField.fishCooldown <= 0; ++i) SpawnBubbles();
    EXPECT_FLOAT_EQ(playField.fishCooldown, 70);
}

TEST_F(FishTest, AScaredFishSwimsAndBeatsItsTail25TimesAsFastWhileTheRayIsOnIt)
{
    // Two fish side by side swimming along +x towards the same far point.
    const float box[6] = {2000, 200, 150, 2001, 201, 151};
    Fish* calm = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 150}, box, 0.4f, 0.4f, 0);
    Fish* scared = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 250}, box, 0.4f, 0.4f, 0);
    ASSERT_TRUE(calm && scared);
    scared->bounds[2] = 250, scared->bounds[5] = 251;
    for (Fish* f : {calm, scared}) {
        UpdateFish(f, Frame);  // picks its target straight ahead
        f->speed = 40;
        f->dashTime = -10;     // no dash for a while
        f->frame = 0;
    }
    // A ray along the scared fish's way stays on it; it is far from the calm one.
    const Vec3 origin = {-1000, 200, 250}, along = {1, 0, 0};
    float calmWay = 0, scaredWay = 0, calmTail = 0, scaredTail = 0;
    for (int i = 0; i < 20; ++i) {
        ScareFish(&levelFish, origin, along);
        EXPECT_FLOAT_EQ(scared->scare, 2.5f);
        EXPECT_FLOAT_EQ(calm->scare, 1);
        const Vec3 c0 = calm->position, s0 = scared->position;
        const float cf = calm->frame, sf = scared->frame;
        UpdateFishList(&levelFish, Frame);
        calmWay += Vec3Length(Vec3Sub(calm->position, c0));
        scaredWay += Vec3Length(Vec3Sub(scared->position, s0));
        calmTail += calm->frame - cf;
        scaredTail += scared->frame - sf;
    }
    EXPECT_NEAR(scaredWay / calmWay, 2.5f, 1e-3f);
    EXPECT_NEAR(scaredTail / calmTail, 2.5f, 1e-3f);
    EXPECT_NEAR(calmWay, 20 * 40 * 0.4f * Frame, 1e-3f);
    // The ray moves off: the fish calms down at once.
    ScareFish(&levelFish, {-1000, 500, 250}, along);
    EXPECT_FLOAT_EQ(scared->scare, 1);
    const Vec3 s0 = scared->position;
    UpdateFish(scared, Frame);
    EXPECT_NEAR(Vec3Length(Vec3Sub(scared->position, s0)), 40 * 0.4f * Frame, 1e-4f);
    // Scared again while calm, it picks a new target in its box at once.
    scared->bounds[0] = -100, scared->bounds[3] = -50;
    ScareFish(&levelFish, origin, along);
    EXPECT_GE(scared->target.x, -100);
    EXPECT_LT(scared->target.x, -50);
    // Still scared, it keeps that target.
    const Vec3 target = scared->target;
    ScareFish(&levelFish, origin, along);
    EXPECT_EQ(scared->target.x, target.x);
}

TEST_F(FishTest, AFreeFishSwimsFromTargetToTargetInsideItsBoxAndGrows)
{
    Fish* fish = SpawnFish(&levelFish, "FishOrangeGreen", nullptr, {RandomFishPlace + 1, 0, 0}, kBox, 0.1f, 0.5f, 3);
    ASSERT_NE(fish, nullptr);
    // Its own texture, a random place in the box and a size to grow to.
    EXPECT_NE(fish->texture, nullptr);
    EXPECT_EQ(fish->texture, LoadTexture(fish->model->textureName));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE((&fish->position.x)[axis], kBox[axis]);
        EXPECT_LE((&fish->position.x)[axis], kBox[axis + 3]);
    }
    EXPECT_GE(fish->fullSize, 0.1f);
    EXPECT_LE(fish->fullSize, 0.5f);
    EXPECT_EQ(fish->state, FishChoosing);
    const float fullSize = fish->fullSize;
    int targets = 0, dashes = 0;
    bool wasDashing = false;
    for (int i = 0; i < 15000; ++i) {
        const int state = fish->state;
        UpdateFish(fish, Frame);
        if (state == FishChoosing) {
            ++targets;
            for (int axis = 0; axis < 3; ++axis) {
                const float t = (&fish->target.x)[axis];
                EXPECT_GE(t, kBox[axis]);
                EXPECT_LT(t, kBox[axis + 3]);
                EXPECT_EQ(t, std::trunc(t));
            }
        }
        dashes += fish->dashing && !wasDashing;
        wasDashing = fish->dashing;
        if (i > 0) {
            EXPECT_GE(fish->speed, 40);
        }
        EXPECT_LT(fish->frame, float(fish->model->frameCount));
        EXPECT_LE(fish->size, fullSize);
        // It may swing wide on a turn, but stays near its box.
        EXPECT_GT(fish->position.y, kBox[1] - 150);
        EXPECT_LT(fish->position.y, kBox[4] + 150);
    }
    EXPECT_GE(targets, 4);
    EXPECT_GE(dashes, 5);
    EXPECT_FLOAT_EQ(fish->size, fullSize);
}

// Where the way to the target gives no side axis the fish keeps its heading; a target at
// its own height is an ordinary turn.
TEST_F(FishTest, AFishTurnsTowardsItsTargetUnlessItLiesStraightAboveOrAtTheFish)
{
    struct Case {
        const char* what;
        Vec3 offset;
        bool turns;
    } cases[] = {
        {"to the side at the fish's height", {0, 0, 300}, true},
        {"up and to the side", {0, 150, 300}, true},
        {"behind, at the fish's height", {-300, 0, 0}, true},
        {"straight above", {0, 300, 0}, false},
        {"straight below", {0, -300, 0}, false},
        {"at the fish", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeFishList(&levelFish);
        const Vec3 at = {0, 200, 200};
        Fish* fish = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", at, kBox, 0.3f, 0.3f, 0);
        ASSERT_NE(fish, nullptr);
        fish->state = FishSwimming;
        fish->speed = 40;
        fish->dashTime = -100;
        fish->turnWeight = 0.5f;
        fish->target = Vec3Add(at, c.offset);
        const Vec3 before = Forward(fish);
        UpdateFish(fish, Frame);
        const Vec3 after = Forward(fish);
        EXPECT_NEAR(Vec3Length(after), 1, 1e-4f);
        EXPECT_FALSE(std::isnan(fish->position.x));
        if (c.turns) {
            const Vec3 want = Vec3Normalize(c.offset);
            EXPECT_GT(Vec3Dot(after, want), Vec3Dot(before, want) + 0.05f);
            // Its top stays up.
            EXPECT_GT(Vec3TransformNormal({0, 1, 0}, MatRotationQuat(fish->orientation)).y, 0.3f);
        } else {
            EXPECT_NEAR(Vec3Dot(after, before), 1, 1e-5f);
        }
    }
}

TEST_F(FishTest, FishAreDrawnWhereTheySwimInTheirStatesAndNotOffScreen)
{
    Pusher* train = Train({0, 1, 2});
    CheckTrainEnds();
    Ball* carrier = NodeAt(train, 1);
    Fish* bubbled = StartBubble(carrier);
    Fish* swimmer = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {100, 200, 200}, kBox, 0.3f, 0.3f, 2);
    Fish* bare = SpawnFish(&levelFish, "FishSmall", "NoSuchSkin.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 2);
    ASSERT_TRUE(bubbled && swimmer && bare);
    EXPECT_EQ(bare->texture, nullptr);  // swims, but is never seen
    const uint32_t perFish = swimmer->model->triangleCount;
    auto trianglesOf = [&](FishList* list) {
        GfxResetStats(gfx.device);
        DrawFish(list);
        return GfxGetStats(gfx.device).triangles / perFish;
    };
    auto alone = [&](Fish* only) {
        FishList one = {only, only, 1};
        Fish* next = only->next;
        only->next = nullptr;
        const uint32_t n = trianglesOf(&one);
        GfxResetStats(gfx.device);
        DrawOneFish(only);
        EXPECT_EQ(GfxGetStats(gfx.device).triangles / perFish, n);
        only->next = next;
        return n;
    };
    struct Case {
        const char* what;
        int state;
        bool paused;
        float bubbleScale;
        bool hidden;
        float slide;
        int levelCounter;
        uint32_t bubbleDrawn, freeDrawn;
    } cases[] = {
        {"in play", Playing, false, 1.25f, false, 0, 0, 1, 1},
        {"paused", Playing, true, 1.25f, false, 0, 0, 0, 1},
        {"in the menu", Menu, false, 1.25f, false, 0, 0, 0, 1},
        {"the ball hidden", Playing, false, 1.25f, true, 0, 0, 0, 1},
        {"the bubble just risen", Playing, false, 1.0f, false, 0, 0, 0, 1},
        {"slid off to the right", Playing, false, 1.25f, false, 800, 1, 0, 0},
        {"the new level scrolling in", LevelScroll, false, 1.25f, false, -1626, 0, 0, 1},
        {"the old level scrolling out", LevelScroll, false, 1.25f, false, -1626, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gameState = c.state;
        Paused = c.paused;
        carrier->scale = c.bubbleScale;
        carrier->hidden = c.hidden;
        slideOffset = c.slide;
        swimmer->levelCounter = c.levelCounter;
        EXPECT_EQ(alone(bubbled), c.bubbleDrawn);
        EXPECT_EQ(alone(swimmer), c.freeDrawn);
        EXPECT_EQ(alone(bare), 0u);
        EXPECT_EQ(trianglesOf(&levelFish), c.bubbleDrawn + c.freeDrawn);
    }
    Paused = false;
}

TEST_F(FishTest, LevelChangesKeepTheNewLevelsFishAndHalfTheRescuedOnes)
{
    Pusher* train = Train({0, 1, 2});
    struct Kind {
        int env, levelCounter;
        bool rescued, inBubble;
        bool keptFor2;
    } kinds[] = {
        {2, 0, false, false, true},   // made for the new level
        {2, 1, false, false, false},  // of the level before
        {3, 0, false, false, false},  // another sea
        {2, 0, true, true, false},    // still in its bubble
        {3, 1, true, false, false},   // rescued in another sea
    };
    for (const Kind& k : kinds) {
        Fish* fish = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {10, 200, 200}, kBox, 0.3f, 0.3f, k.env);
        ASSERT_NE(fish, nullptr);
        fish->levelCounter = k.levelCounter;
        fish->rescued = k.rescued;
        fish->state = k.inBubble ? FishInBubble : FishSwimming;
        fish->ball = nullptr;
    }
    // The bubble fish really rides a ball.
    Fish* riding = StartBubble(NodeAt(train, 0));
    ASSERT_NE(riding, nullptr);
    riding->env = 2;
    // Many rescued fish of this sea: about half stay.
    for (int i = 0; i < 200; ++i) {
        Fish* fish = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {10, 200, 200}, kBox, 0.3f, 0.3f, 2);
        ASSERT_NE(fish, nullptr);
        fish->rescued = 1;
        fish->levelCounter = 1;
        fish->state = FishSwimming;
    }
    const std::vector<Fish*> all = FishOf(levelFish);
    ClearFish(&levelFish, 2);
    const std::vector<Fish*> kept = FishOf(levelFish);
    EXPECT_EQ(levelFish.count, int(kept.size()));
    auto isKept = [&](const Fish* f) {
        for (const Fish* k : kept)
            if (k == f) return true;
        return false;
    };
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(isKept(all[i]), kinds[i].keptFor2) << "kind " << i;
    EXPECT_FALSE(isKept(riding));
    int rescuedKept = 0;
    for (size_t i = 6; i < all.size(); ++i) rescuedKept += isKept(all[i]);
    EXPECT_GT(rescuedKept, 70);
    EXPECT_LT(rescuedKept, 130);
    // Its ball holds no fish any more: freeing it takes nothing with it.
    Ball* former = NodeAt(train, 0);
    train->next = former->next;
    former->next->prev = train;
    FreeBall(former);
    EXPECT_EQ(levelFish.count, 1 + rescuedKept);

    // The rescued ones that stayed move back with the scroll; the new level's do not.
    RaiseFishLevelCounters(&levelFish);
    ShiftRescuedFish(&levelFish);
    for (const Fish* f : FishOf(levelFish)) {
        EXPECT_EQ(f->levelCounter, f == all[0] ? 1 : 2);
        EXPECT_FLOAT_EQ(f->position.x, f->rescued ? 10 - 1626 : 10);
        EXPECT_FLOAT_EQ(f->bounds[0], f->rescued ? kBox[0] - 1626 : kBox[0]);
        EXPECT_FLOAT_EQ(f->bounds[3], kBox[3]);
    }
    ClearFish(&levelFish, -1);
    EXPECT_EQ(levelFish.count, 0);
    EXPECT_EQ(levelFish.last, nullptr);
    EXPECT_EQ(FishInUse(), 0);
}

// Every way a ball leaves the field takes its bubble's fish with it, so no fish is left
// holding a ball that is gone.
TEST_F(FishTest, NoFishOutlivesItsBall)
{
    struct Case {
        const char* what;
        void (*remove)(Pusher* train);
    } cases[] = {
        {"a level restart", [](Pusher*) { ClearPlayField(); }},
        {"the train removed", [](Pusher*) { RemoveTrain(0); }},
        {"a lost level's early balls",
         [](Pusher* train) {
             for (Ball* b = train->next; b; b = b->next) b->position -= 0.8f;
             progressState.LevelComplete = true;
             CheckTrainEnds();
             progressState.LevelComplete = false;
         }},
        {"the ball freed", [](Pusher* train) {
             Ball* b = NodeAt(train, 1);
             b->prev->next = b->next;
             b->next->prev = b->prev;
             FreeBall(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        Pusher* train = Train({0, 1, 2});
        Fish* scenery = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 2);
        ASSERT_NE(StartBubble(NodeAt(train, 1)), nullptr);
        EXPECT_EQ(levelFish.count, 2);
        c.remove(train);
        ASSERT_EQ(levelFish.count, 1);
        EXPECT_EQ(levelFish.first, scenery);
        EXPECT_EQ(levelFish.last, scenery);
        UpdateFishList(&levelFish, Frame);
        DrawFish(&levelFish);
        FreeFishList(&levelFish);
    }
}

TEST_F(FishTest, AFishWithoutItsModelOrSkinCrashesNothing)
{
    // No model: no fish, and a bubble of such a group rises empty.
    EXPECT_EQ(SpawnFish(&levelFish, "NoSuchFish", "FishSmall1.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 0), nullptr);
    EXPECT_EQ(SpawnFish(&levelFish, "", "FishSmall1.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 0), nullptr);
    EXPECT_EQ(levelFish.count, 0);
    SetGroup(&levelRecord.fishGroups[1], "NoSuchFish", "FishSmall1.dds", 0.2f, 0.3f, 1);
    Pusher* train = Train({0, 0, 1, 2});
    Ball* carrier = NodeAt(train, 1);
    EXPECT_EQ(StartBubble(carrier), nullptr);
    EXPECT_EQ(levelFish.count, 0);
    Frames(60);
    EXPECT_EQ(carrier->fishState, 3);
    NodeAt(train, 0)->state = Landed;
    NodeAt(train, 0)->colour = 0;
    carrier->colour = 0;
    NodeAt(train, 2)->colour = 0;
    Frames(1);
    EXPECT_EQ(Count(PopupTexts(), "FISH SAVED!"), 0);

    // No skin: the fish swims and is rescued like any other but is never drawn.
    SetGroup(&levelRecord.fishGroups[1], "FishSmall", "NoSuchSkin.dds", 0.2f, 0.3f, 1);
    Ball* next = NodeAt(train, 0);
    Fish* fish = StartBubble(next);
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->texture, nullptr);
    next->scale = 1.25f;
    GfxResetStats(gfx.device);
    DrawFish(&levelFish);
    DrawOneFish(fish);
    EXPECT_EQ(GfxGetStats(gfx.device).triangles, 0u);
    RescueFish(next);
    for (int i = 0; i < 100; ++i) UpdateFishList(&levelFish, Frame);
    EXPECT_EQ(fishSavedCount, 1);
}

TEST_F(FishTest, BadBoxesAreMendedAndThePoolRunsOutQuietly)
{
    // min above max: turned round.
    const float inverted[6] = {200, 300, 400, -200, 100, 100};
    Fish* fish = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {RandomFishPlace + 1, 0, 0}, inverted, 0.3f,
                           0.3f, 0);
    ASSERT_NE(fish, nullptr);
    const float expected[6] = {-200, 100, 100, 200, 300, 400};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(fish->bounds[i], expected[i]) << i;
    // No box at all (the level table gives bubble groups none): the default one.
    const float none[6] = {0, 0, 0, 0, 0, 0};
    SpawnLevelGroupFish("FishSmall", "FishSmall1.dds", none, 0.3f, 0.3f, 0);
    ASSERT_EQ(levelFish.count, 2);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(levelFish.last->bounds[i], DefaultFishBounds[i]) << i;
    EXPECT_GE(levelFish.last->position.x, DefaultFishBounds[0]);
    EXPECT_LE(levelFish.last->position.x, DefaultFishBounds[3]);
    // A box too wide for the random numbers still gives targets inside it.
    const float huge[6] = {-3e9f, 100, 100, 3e9f, 300, 400};
    Fish* wide = SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 200}, huge, 0.3f, 0.3f, 0);
    ASSERT_NE(wide, nullptr);
    UpdateFish(wide, Frame);
    EXPECT_GE(wide->target.x, -3e9f);
    EXPECT_LT(wide->target.x, 3e9f);

    while (levelFish.count < MaxFish)
        ASSERT_NE(SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 0), nullptr);
    EXPECT_EQ(SpawnFish(&levelFish, "FishSmall", "FishSmall1.dds", {0, 200, 200}, kBox, 0.3f, 0.3f, 0), nullptr);
    // A bubble with the pool empty rises without a fish.
    Pusher* train = Train({0, 1});
    EXPECT_EQ(StartBubble(NodeAt(train, 0)), nullptr);
    EXPECT_EQ(FishInUse(), MaxFish);
    FreeFishList(&levelFish);
    EXPECT_EQ(FishInUse(), 0);
}
