// The train rules, run on straight paths with a fixed time step: spawning, the pusher's
// speed, acceleration and friction, gaps, merges, finished pushers, the end check and
// the outputs for the crushers and the light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "support/play_field_fixture.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr float Length = 1000;  // MakeStraightPath's length before the tail
float L() { return PathBuffers[0].totalLength; }

// Opens a gap of `units` world units in front of the ball at index: the balls ahead move
// forward and are no longer joined to it.
void OpenGapAfter(Pusher* train, int index, float units)
{
    Ball* rear = NodeAt(train, index);
    ASSERT_NE(rear, nullptr);
    ASSERT_NE(rear->next, nullptr);
    rear->joinedNext = 0;
    rear->next->joinedPrev = 0;
    for (Ball* b = rear->next; b; b = b->next) b->position += units / train->path->totalLength;
}

void MoveTrainBy(Pusher* train, float units)
{
    for (Ball* b = train; b; b = b->next) b->position += units / train->path->totalLength;
}

int Count(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

}  // namespace

using TrainSpawn = FieldTest;

TEST_F(TrainSpawn, LaysTheTrainOutBehindThePathStartAndRollsItIn)
{
    MakeStraightPath(&PathBuffers[0], Length);
    levelRecord.numBallsInTrain = 10;
    playField.colourCount = 3;
    SpawnTrain(&PathBuffers[0]);
    ASSERT_EQ(playField.trainCount, 1);
    Pusher* train = playField.trains[0];
    EXPECT_EQ(train->state, PusherNode);
    EXPECT_EQ(train->radius, PusherRadius);
    EXPECT_EQ(train->targetSpeed, 40);
    EXPECT_TRUE(train->mayFollow);
    EXPECT_FALSE(train->finished);
    EXPECT_NEAR(train->position * L(), -26.0f * 13, 1e-3f);
    int balls = 0;
    Ball* front = train;
    for (Ball* b = train->next; b; b = b->next, ++balls) {
        EXPECT_TRUE(b->joinedPrev && b->prev->joinedNext);
        EXPECT_EQ(b->state, Resting);
        EXPECT_GE(b->colour, 0);
        EXPECT_LT(b->colour, 3);
        EXPECT_NEAR(SpacingOf(train, b->prev, b), b->prev == train ? 23.1f : 26.1f, 1e-3f);
        front = b;
    }
    EXPECT_EQ(balls, 10);
    // The front lies about 81 units behind the first point.
    EXPECT_NEAR(front->position * L(), 0.1f * 10 - 81, 1e-3f);

    // Rolling in at double speed, the front reaches the path within a few seconds.
    Step(0.02f, 400);
    EXPECT_GT(NodeAt(train, 9)->position, 0.0f);
    EXPECT_NEAR(SpacingOf(train, NodeAt(train, 3), NodeAt(train, 4)), 26.1f, 1e-2f);
}

TEST_F(TrainSpawn, RefusesAPathWithoutLengthAndAThirtyThirdTrain)
{
    // The buffers are empty, as after a load without paths: no train and nothing broken.
    SpawnTrain(&PathBuffers[0]);
    Step(0.02f, 5);
    EXPECT_EQ(playField.trainCount, 0);
    EXPECT_EQ(playField.pathFronts[0], -30.0f);

    MakeStraightPath(&PathBuffers[0], Length);
    levelRecord.numBallsInTrain = 2;
    for (int i = 0; i < MaxTrains + 1; ++i) SpawnTrain(&PathBuffers[0]);
    EXPECT_EQ(playField.trainCount, MaxTrains);
    EXPECT_EQ(BallsInUse(), 2 * MaxTrains);
}

TEST_F(TrainSpawn, AFollowerComesOnceThePusherPassesTheThreshold)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2}, 0.7f);
    ASSERT_NE(train, nullptr);
    MoveTrainBy(train, (0.59f - train->position) * L());
    Step(0.02f);
    EXPECT_EQ(playField.trainCount, 1);
    MoveTrainBy(train, 0.02f * L());
    Step(0.02f);
    ASSERT_EQ(playField.trainCount, 2);
    EXPECT_FALSE(train->mayFollow);
    EXPECT_LT(playField.trains[1]->position, 0.0f);
    Step(0.02f);
    EXPECT_EQ(playField.trainCount, 2);

    // A completed level spawns nothing more.
    ClearPlayField();
    progressState.LevelComplete = true;
    train = MakeTrain(&PathBuffers[0], {0, 1, 2}, 0.7f);
    Step(0.02f);
    EXPECT_EQ(playField.trainCount, 1);
}

using PusherSpeed = FieldTest;

// The pusher's target: trunc(trunc(r - r k 0.05) g), at least 4, for the front f of the
// pushed segment.
TEST_F(PusherSpeed, FollowsPowerRetriesFrontAndBonuses)
{
    struct Case {
        const char* what;
        int power, retries;
        float front;
        float slow, stop, back;
        bool finished, endReached;
        int target;
    } cases[] = {
        {"front 0.5", 40, 0, 0.5f, 0, 0, 0, false, false, 28},
        {"two retries", 40, 2, 0.5f, 0, 0, 0, false, false, 25},       // 36 x 0.71875
        {"rolling in, two retries", 40, 2, 0.01f, 0, 0, 0, false, false, 72},  // 36 x 2
        {"at 0.8", 40, 0, 0.8f, 0, 0, 0, false, false, 22},
        {"near the end", 40, 0, 0.9f, 0, 0, 0, false, false, 10},      // 40 x 0.26
        {"ten retries", 40, 10, 0.5f, 0, 0, 0, false, false, 14},
        {"slow", 40, 0, 0.5f, 5, 0, 0, false, false, 14},
        {"stop", 40, 0, 0.5f, 0, 5, 0, false, false, 4},
        {"stop while rolling in", 40, 0, 0.01f, 0, 5, 0, false, false, 80},
        {"back", 40, 0, 0.5f, 0, 0, 5, false, false, 4},
        {"level lost", 40, 0, 0.5f, 5, 0, 0, false, true, 20},
        {"power 0", 0, 0, 0.5f, 0, 0, 0, false, false, 4},
    };
    MakeStraightPath(&PathBuffers[0], Length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        levelRecord.power = c.power;
        RetryCount = c.retries;
        SlowTimer = c.slow;
        StopTimer = StopSecond = c.stop;
        BackTimer = c.back;
        EndReached = c.endReached;
        Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2}, c.front);
        ASSERT_NE(train, nullptr);
        train->mayFollow = 0;
        // The front of the pushed segment exactly at f; the ball ahead across a gap does
        // not count.
        OpenGapAfter(train, 1, 40);
        MoveTrainBy(train, (c.front - NodeAt(train, 1)->position) * L());
        NodeAt(train, 1)->position = c.front;
        UpdatePlayField(0.001f);
        EXPECT_EQ(train->targetSpeed, c.target);
        EndReached = false;
    }
}

TEST_F(PusherSpeed, AFinishedPusherRunsAtHalfPowerAndKeepsGaining)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {}, 0.3f);
    SlowTimer = 5;  // bonuses no longer touch it
    train->speed = 100;
    Step(0.02f);
    EXPECT_TRUE(train->finished);
    EXPECT_EQ(train->targetSpeed, 20);
    // It gains on every frame, past its target, up to the cap.
    EXPECT_NEAR(train->speed, 100 + 4 - 0.8f, 1e-3f);
    Step(0.02f, 50);
    EXPECT_GT(train->speed, 200.0f);
    float fastest = 0;
    for (int i = 0; i < 2000; ++i) {
        Step(0.02f);
        if (playField.trains[0] != train) break;
        fastest = std::max(fastest, train->speed);
    }
    EXPECT_NE(playField.trains[0], train);
    EXPECT_LE(fastest, 2500.0f);
}

// A node gains step = T 10 dt while that keeps it below |T| or while it still moves
// against T, then friction takes P dt off (a moving one keeps 8 unless the trains stop).
// T is 28 for the pusher (front 0.5, power 40); a plain ball has no target.
TEST_F(PusherSpeed, AccelerationAndFrictionOfOneFrame)
{
    struct Case {
        const char* what;
        bool pusher;
        float speed;
        bool stop;
        float after;
    } cases[] = {
        {"pusher knocked back", true, -150, false, -150 + 5.6f + 0.8f},
        {"pusher at rest", true, 0, false, 8},
        {"pusher below its target", true, 20, false, 20 + 5.6f - 0.8f},
        {"pusher just under its target", true, 25, false, 25 - 0.8f},
        {"pusher above its target", true, 60, false, 60 - 0.8f},
        {"ball bounced back", false, -150, false, -150 + 0.8f},
        {"ball creeping", false, 5, false, 8},
        {"ball creeping, trains stopped", false, 5, true, 4.2f},
        {"ball slowing to rest", false, -0.5f, false, 0},
    };
    MakeStraightPath(&PathBuffers[0], Length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        StopTimer = StopSecond = c.stop ? 5 : 0;
        Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2}, 0.5f);
        ASSERT_NE(train, nullptr);
        train->mayFollow = 0;
        Ball* node = c.pusher ? static_cast<Ball*>(train) : NodeAt(train, 2);
        node->speed = c.speed;
        if (c.pusher) train->targetSpeed = 28;
        UpdatePlayField(0.02f);
        if (c.pusher && !c.stop) {
            ASSERT_EQ(train->targetSpeed, 28);
        }
        EXPECT_NEAR(node->speed, c.after, 1e-3f);
    }
}

TEST_F(PusherSpeed, MoveBackDrivesTheLastBallBackwardsUntilTheFrontsAreBehindTheStart)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2, 3}, 0.005f);
    train->mayFollow = 0;
    Step(0.02f);  // the path fronts of a frame in play
    BackTimer = 5;
    const float before = train->position;
    Step(0.02f);
    Ball* last = NodeAt(train, 3);
    EXPECT_NEAR(last->speed, -40 + 0.8f, 1e-3f);
    EXPECT_LT(train->position, before);  // the whole train goes back with it
    EXPECT_NEAR(SpacingOf(train, NodeAt(train, 2), last), 26.1f, 1e-3f);
    for (int i = 0; i < 1000 && BackTimer > 0; ++i) Step(0.02f);
    EXPECT_EQ(BackTimer, 0.0f);
    EXPECT_LT(last->position, -0.02f);
    EXPECT_GT(last->position, -0.03f);
}

using TrainGaps = FieldTest;

// The rear ball of the front segment returns when its neighbour behind the gap has its
// colour, or when the gap lies right after the pusher; faster with the chain it carries.
TEST_F(TrainGaps, CloseOnlyBetweenMatchingColoursAtChainSpeeds)
{
    struct Case {
        const char* what;
        std::vector<int> colours;
        int gapAfter;  // -1: after the pusher
        int chain;
        int returnSpeed;  // 0: stays resting
    } cases[] = {
        {"equal colours", {1, 0, 0, 2}, 1, 0, -60},
        {"one link deep", {1, 0, 0, 2}, 1, 1, -90},
        {"two links deep", {1, 0, 0, 2}, 1, 2, -120},
        {"different colours", {1, 0, 2, 2}, 1, 0, 0},
        {"behind the pusher's segment", {1, 2}, -1, 0, -60},
    };
    MakeStraightPath(&PathBuffers[0], Length);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        Pusher* train = MakeTrain(&PathBuffers[0], c.colours, 0.5f);
        train->mayFollow = 0;
        Ball* rear;
        if (c.gapAfter < 0) {
            rear = train->next;
            train->joinedNext = 0;
            rear->joinedPrev = 0;
            train->position -= 60 / L();
        } else {
            OpenGapAfter(train, c.gapAfter, 60);
            rear = NodeAt(train, c.gapAfter + 1);
        }
        rear->chainLevel = c.chain;
        UpdatePlayField(0.02f);
        if (c.returnSpeed == 0) {
            EXPECT_EQ(rear->state, Resting);
            EXPECT_EQ(rear->chainLevel, 0);
        } else {
            EXPECT_EQ(rear->state, Returning);
            EXPECT_EQ(rear->targetSpeed, c.returnSpeed);
            EXPECT_EQ(rear->chainLevel, c.chain);
        }
    }
}

TEST_F(TrainGaps, AReturningSegmentLandsOnTheOneBehindAndBounces)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 2}, 0.5f);
    train->mayFollow = 0;
    OpenGapAfter(train, 1, 60);
    Ball* rear = NodeAt(train, 2);
    Ball* back = NodeAt(train, 1);
    float bounce = 0;
    for (int i = 0; i < 1000 && !rear->joinedPrev; ++i) {
        Step(0.02f);
        EXPECT_NEAR(SpacingOf(train, rear, NodeAt(train, 3)), 26.1f, 1e-2f);  // the segment follows
    }
    ASSERT_TRUE(rear->joinedPrev && back->joinedNext);
    bounce = rear->speed;
    EXPECT_NEAR(bounce, -300, 1.0f);  // landed at -300 (at most one frame of friction)
    EXPECT_EQ(rear->state, Resting);          // a run of two stays
    EXPECT_NEAR(SpacingOf(train, back, rear), 26.1f, 1e-2f);

    // Different colours: the gap stays until the pusher's segment catches up.
    ClearPlayField();
    train = MakeTrain(&PathBuffers[0], {1, 0, 2, 2}, 0.5f);
    train->mayFollow = 0;
    OpenGapAfter(train, 1, 30);
    rear = NodeAt(train, 2);
    const float still = rear->position;
    Step(0.02f, 20);
    EXPECT_FLOAT_EQ(rear->position, still);
    EXPECT_FALSE(rear->joinedPrev);
    for (int i = 0; i < 2000 && !rear->joinedPrev; ++i) Step(0.02f);
    EXPECT_TRUE(rear->joinedPrev);
    EXPECT_GT(rear->position, still);
}

using TrainMerge = FieldTest;

TEST_F(TrainMerge, TheRearTrainTakesTheFrontTrainsBallsAndBouncesBack)
{
    MakeStraightPath(&PathBuffers[0], Length);
    MakeStraightPath(&PathBuffers[1], Length, 40, 250);
    PathFileCount = 2;
    // Slot 0: the front train; slot 1: the one behind it; slot 2: a train on the other path.
    Pusher* front = MakeTrain(&PathBuffers[0], {2, 3}, 0.5f);
    Pusher* rear = MakeTrain(&PathBuffers[0], {0, 1}, 0.5f - 71.2f / L());
    Pusher* other = MakeTrain(&PathBuffers[1], {0, 1, 2}, 0.3f);
    for (Pusher* t : {front, rear, other}) t->mayFollow = 0;
    Ball* e = NodeAt(rear, 1);
    ASSERT_LT((front->position - e->position) * L(), 23.0f);  // the front ball touches the pusher
    const float otherBefore = other->position;
    other->speed = 50;

    UpdatePlayField(0.02f);
    ASSERT_EQ(playField.trainCount, 2);
    EXPECT_EQ(playField.trains[0], rear);
    EXPECT_EQ(TrainColours(rear), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(e->joinedNext);
    EXPECT_FALSE(e->next->joinedPrev);
    EXPECT_EQ(e->speed, -150.0f);
    // The train that moved into the vacated slot still ran this frame.
    EXPECT_EQ(playField.trains[1], other);
    EXPECT_GT(other->position, otherBefore);
}

using FinishedPusher = FieldTest;

TEST_F(FinishedPusher, AcceleratesToTheEndWithFlamesAndANewTrainComesAtOnce)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {}, 0.4f);
    train->mayFollow = 0;
    Step(0.02f);
    ASSERT_EQ(playField.trainCount, 2);
    EXPECT_EQ(playField.trains[0], train);
    EXPECT_TRUE(train->finished);
    EXPECT_FLOAT_EQ(train->bonusFrom, 0.4f);
    EXPECT_EQ(train->bonusTotal, 0);
    EXPECT_FALSE(playField.trains[1]->finished);
    EXPECT_LT(playField.trains[1]->position, 0.0f);
    // It is gone once it has passed 1.02, and the crusher of its path calms down.
    for (int i = 0; i < 3000 && playField.trains[0] == train; ++i) {
        Step(0.02f);
        if (train->position > 1.0f && playField.trains[0] == train) {
            EXPECT_EQ(Crushers[0].dangerTarget, 1.0f);
        }
    }
    EXPECT_NE(playField.trains[0], train);
    EXPECT_EQ(playField.trainCount, 1);
    EXPECT_EQ(Crushers[0].dangerTarget, 0.0f);
}

TEST_F(FinishedPusher, BehindAnotherTrainItIsRemovedAtOnce)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* ahead = MakeTrain(&PathBuffers[0], {0, 1}, 0.6f);
    MakeTrain(&PathBuffers[0], {}, 0.2f);
    ahead->mayFollow = 0;
    Crushers[0].dangerTarget = 0.7f;
    UpdatePlayField(0.02f);
    ASSERT_EQ(playField.trainCount, 1);
    EXPECT_EQ(playField.trains[0], ahead);
}

TEST_F(FinishedPusher, OnACompletedLevelEarnsAHundredEveryTwentySixUnits)
{
    MakeStraightPath(&PathBuffers[0], Length);
    progressState.LevelComplete = true;
    Pusher* train = MakeTrain(&PathBuffers[0], {}, 0.3f);
    Step(0.02f);
    ASSERT_TRUE(train->finished);
    EXPECT_EQ(playField.trainCount, 1);  // no new train on a completed level
    int paid = 0;
    float lastPaidAt = train->bonusFrom;
    while (playField.trainCount > 0 && train->position < 0.9f) {
        Step(0.02f);
        if (train->bonusTotal != paid) {
            EXPECT_EQ(train->bonusTotal, paid + 100);
            EXPECT_GT((train->bonusFrom - lastPaidAt) * L(), 26.0f);
            EXPECT_LT((train->bonusFrom - lastPaidAt) * L(), 26.0f + 60);
            paid = train->bonusTotal;
            lastPaidAt = train->bonusFrom;
        }
    }
    EXPECT_GE(paid, 100 * int((0.9f - 0.3f) * L() / 26.0f / 2));
    EXPECT_EQ(Score, paid);
}

using EndCheck = FieldTest;

TEST_F(EndCheck, ABallPastTheEndLosesTheLifeUnlessOneIsStillSlidingIn)
{
    MakeStraightPath(&PathBuffers[0], Length);
    struct Case {
        const char* what;
        int colour;
        bool sliding;
        float position;
        bool ends;
    } cases[] = {
        {"an ordinary ball past 1.005", 1, false, 1.006f, true},
        {"not yet past", 1, false, 1.004f, false},
        {"a ball of the train is sliding in", 1, true, 1.006f, false},
        {"a joker", JokerColour, false, 1.006f, false},
        {"a bomb", BombColour, false, 1.006f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        EndReached = false;
        Pusher* train = MakeTrain(&PathBuffers[0], {0, 2, c.colour}, 0.9f);
        NodeAt(train, 2)->position = c.position;
        if (c.sliding) NodeAt(train, 0)->state = Inserting;
        CheckTrainEnds();
        EXPECT_EQ(EndReached, c.ends);
    }
}

TEST_F(EndCheck, RefreshesWorldPositionsAndClearsBallsNotYetInWhenTheLevelEnds)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2, 3, JokerColour, 1}, -0.1f);
    // The first three are still far behind the start; the front two are on the path.
    NodeAt(train, 4)->position = 0.5f;
    NodeAt(train, 5)->position = 0.5f + 26.1f / L();
    for (int i = 0; i < 3; ++i) NodeAt(train, i)->position = -0.3f + 0.01f * float(i);
    NodeAt(train, 4)->worldPos = {0, 0, 0};
    CheckTrainEnds();
    EXPECT_EQ(TrainColours(train).size(), 6u);  // nothing is cut while the level runs
    const Vec3 joker = PathPointAt(PathBuffers[0], 0.5f);
    EXPECT_FLOAT_EQ(NodeAt(train, 4)->worldPos.x, joker.x);

    progressState.LevelComplete = true;
    CheckTrainEnds();
    EXPECT_EQ(TrainColours(train), (std::vector<int>{3, JokerColour, 1}));
    EXPECT_NEAR(train->position, -0.28f, 1e-6f);  // where the last ball cut was
    EXPECT_EQ(train->next->prev, train);
}

TEST_F(EndCheck, OnceTheLifeIsLostTrainsRaceOffAndNoneComesBack)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1, 2}, 1.006f);
    Step(0.02f);
    ASSERT_TRUE(EndReached);
    for (int i = 0; i < 500 && playField.trainCount > 0; ++i) {
        Step(0.02f);
        if (playField.trainCount) {
            EXPECT_EQ(train->targetSpeed, 20);
        }
    }
    EXPECT_EQ(playField.trainCount, 0);
    Step(0.02f, 10);
    EXPECT_EQ(playField.trainCount, 0);
}

using FieldBombs = FieldTest;

TEST_F(FieldBombs, OneBombPerTrainBlowsInAFrameOnceItsFuseIsOut)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, BombColour, 1, 2, 3, 0, 1, 2, BombColour, 3}, 0.6f);
    train->mayFollow = 0;
    for (int i : {1, 8}) {
        NodeAt(train, i)->isBomb = 1;
        NodeAt(train, i)->bombTimer = 2.5f;
    }
    // Both are due; the first blast takes every ball within 60 of its bomb, the bomb too,
    // and the second waits for the next frame.
    Step(0.02f);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{3, 0, 1, 2, BombColour, 3}));
    Step(0.02f);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{3, 0}));
}

using FieldOutputs = FieldTest;

TEST_F(FieldOutputs, DangerAndLightFollowTheFrontsAndAClearedFieldIsAtRest)
{
    MakeStraightPath(&PathBuffers[0], Length);
    MakeStraightPath(&PathBuffers[1], Length, 40, 250);
    PathFileCount = 2;
    struct Case {
        float front0, front1;
        float danger0, danger1, light;
    } cases[] = {
        {0.5f, 0.5f, 0, 0, 1},
        {0.925f, 0.5f, 0.5f, 0, 0.7f},
        {0.5f, 0.96f, 0, 1, 0.4f},
    };
    for (const Case& c : cases) {
        ClearPlayField();
        StopTimer = 5;  // keeps the trains almost still
        for (int p = 0; p < 2; ++p) {
            Pusher* t = MakeTrain(&PathBuffers[p], {0, 1}, p ? c.front1 : c.front0);
            t->mayFollow = 0;
        }
        UpdatePlayField(0.001f);
        EXPECT_NEAR(Crushers[0].dangerTarget, c.danger0, 0.01f);
        EXPECT_NEAR(Crushers[1].dangerTarget, c.danger1, 0.01f);
        EXPECT_NEAR(sceneBrightnessTarget, c.light, 0.01f);
        EXPECT_NEAR(std::max(playField.pathFronts[0], playField.pathFronts[1]),
                    std::max(c.front0, c.front1), 0.001f);
    }
    ClearPlayField();
    EXPECT_EQ(Crushers[0].dangerTarget, 0.0f);
    EXPECT_EQ(Crushers[1].dangerTarget, 0.0f);
    EXPECT_EQ(sceneBrightnessTarget, 1.0f);
    EXPECT_EQ(playField.fishCooldown, 25.0f);
}

TEST_F(FieldOutputs, NothingMovesWhilePaused)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = MakeTrain(&PathBuffers[0], {0, 1}, 0.3f);
    train->speed = 50;
    const float before = train->position;
    Paused = true;
    UpdatePlayField(0.02f);
    EXPECT_EQ(train->position, before);
    EXPECT_EQ(train->speed, 50.0f);
    Paused = false;
}

// The end-run and level-lost sounds, from the game's own files.
using FieldSounds = FieldWithEffects;

TEST_F(FieldSounds, SpawnRunOffAndTheEndPlayTheirSounds)
{
    MakeStraightPath(&PathBuffers[0], Length);
    levelRecord.numBallsInTrain = 3;
    Pusher* ahead = MakeTrain(&PathBuffers[0], {0, 1}, 0.6f);
    ahead->mayFollow = 0;
    Pusher* empty = MakeTrain(&PathBuffers[0], {}, 0.2f);
    UpdatePlayField(0.02f);
    EXPECT_EQ(PlayedSounds(), (std::vector<std::string>{"Sound\\Pusher_Explode.ogg"}));
    ASSERT_EQ(playField.trainCount, 1);

    ClearPlayField();
    empty = MakeTrain(&PathBuffers[0], {}, 1.01f);
    empty->mayFollow = 0;
    empty->speed = 2000;
    for (int i = 0; i < 20 && playField.trains[0] == empty; ++i) UpdatePlayField(0.02f);
    const std::vector<std::string> sounds = PlayedSounds();
    EXPECT_EQ(Count(sounds, "Sound\\Pusher_Acc.ogg"), 1);
    EXPECT_EQ(Count(sounds, "Sound\\Pusher_Die.ogg"), 1);
    EXPECT_EQ(Count(sounds, "Sound\\Balls_Create.ogg"), 1);  // the next train

    Pusher* train = playField.trains[0];
    NodeAt(train, 2)->position = 1.01f;
    CheckTrainEnds();
    CheckTrainEnds();
    EXPECT_TRUE(EndReached);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Crusher_Eat.ogg"), 1);
}

TEST_F(FieldSounds, TheEndRunBonusShowsTheRunningTotalAtThePusher)
{
    MakeStraightPath(&PathBuffers[0], Length);
    progressState.LevelComplete = true;
    Pusher* train = MakeTrain(&PathBuffers[0], {}, 0.3f);
    train->speed = 1000;
    for (int i = 0; i < 200 && train->bonusTotal < 300; ++i) Step(0.02f);
    ASSERT_EQ(train->bonusTotal, 300);
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"100", "200", "300"}));
    for (const TextObject* popup : LevelPopups.slots)
        if (popup) {
            EXPECT_EQ(popup->colour, 0x99999999u);
            EXPECT_FLOAT_EQ(popup->scale, 0.4f);
            EXPECT_NEAR(popup->y, 40, 1e-3f);
        }
}
