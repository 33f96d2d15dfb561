/*
 * Drains the shared ball pool until NewBall gives null, and checks that a freed ball comes back
 * reset and that clearing the field returns its trains' balls. Counts are compared with the number
 * in use at the start of the case. The last case checks the spacing inside hand-made trains.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/play_field.h"
#include "support/play_field_fixture.h"
#include "world/paths.h"

class BallPool : public ::testing::Test {
protected:
    void SetUp() override { ResetPlayFieldFixture(); }
    void TearDown() override { ResetPlayFieldFixture(); }
};

TEST_F(BallPool, RunsDryWithoutFailingAndRefillsFromFreedBalls)
{
    const int before = BallsInUse();
    std::vector<Ball*> taken;
    while (Ball* ball = NewBall()) taken.push_back(ball);
    EXPECT_EQ(int(taken.size()), MaxBalls - before);
    EXPECT_EQ(NewBall(), nullptr);
    FreeBall(taken.back());
    Ball* again = NewBall();
    // The ball just freed is the only one free, so the same address must come back. That also
    // keeps the list valid for the loop below, which frees each ball once.
    EXPECT_EQ(again, taken.back());
    EXPECT_EQ(again->radius, BallRadius);
    EXPECT_EQ(again->trailEmitter, -1);
    for (Ball* ball : taken) FreeBall(ball);
    EXPECT_EQ(BallsInUse(), before);
}

TEST_F(BallPool, ClearingTheFieldReturnsEveryTrainBall)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    const int before = BallsInUse();
    ASSERT_NE(MakeTrain(&PathBuffers[0], {0, 1, 2, 3}, 0.5f), nullptr);
    ASSERT_NE(MakeTrain(&PathBuffers[0], {1, 1}, 0.2f), nullptr);
    // Four balls and two balls: the pushers do not count as balls in use.
    EXPECT_EQ(BallsInUse(), before + 6);
    ClearPlayField();
    EXPECT_EQ(BallsInUse(), before);
    EXPECT_EQ(playField.trainCount, 0);
}

TEST_F(BallPool, HandMadeTrainsKeepTheSpacingOfThePropagation)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    const float length = PathBuffers[0].totalLength;
    Pusher* train = MakeTrain(&PathBuffers[0], {2, 0, 1}, 0.5f);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{2, 0, 1}));
    Ball* front = train->next->next->next;
    EXPECT_FLOAT_EQ(front->position, 0.5f);
    // Positions are fractions of the path, so on 1000 units a gap of 26.1 is about 0.0261.
    EXPECT_NEAR((front->position - front->prev->position) * length, 26.1f, 1e-3f);
    EXPECT_NEAR((train->next->position - train->position) * length, 23.1f, 1e-3f);
    EXPECT_TRUE(train->joinedNext && front->joinedPrev);
}
