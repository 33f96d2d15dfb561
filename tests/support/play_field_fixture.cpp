/*
 * Builds gameplay state directly in the global path and train tables. MakeTrain refuses a path
 * without length, which is how ResetPlayFieldFixture leaves them, so a test resets, makes a path
 * and then lays trains on it.
 */
#include "support/play_field_fixture.h"

#include <cstring>

#include "game/play_field.h"
#include "world/crusher.h"
#include "world/paths.h"

void MakeStraightPath(PathBuffer* path, float length, float y, float z)
{
    path->points[0] = {-length / 2, y, z};
    path->points[1] = {length / 2, y, z};
    path->count = 2;
    PreparePath(path);
    path->crusher = path == &PathBuffers[1] ? &Crushers[1] : &Crushers[0];
}

Pusher* MakeTrain(PathBuffer* path, const std::vector<int>& colours, float frontPosition)
{
    // Checked before anything is taken from the pools, so a refusal here uses up no pusher.
    if (playField.trainCount >= MaxTrains || path->totalLength <= 0) return nullptr;
    Pusher* pusher = NewPusher();
    if (!pusher) return nullptr;
    pusher->path = path;
    pusher->mayFollow = 1;
    pusher->targetSpeed = 0;
    const float length = path->totalLength;
    // Lay the balls out from the front backwards.
    std::vector<Ball*> balls;
    for (size_t i = 0; i < colours.size(); ++i) {
        Ball* ball = NewBall();
        // When the pool runs dry the train is shorter: with three balls for five colours, the
        // third becomes the front ball.
        if (!ball) break;
        ball->colour = colours[i];
        ball->state = Resting;
        balls.push_back(ball);
    }
    float position = frontPosition;
    // Positions are fractions of the path, so the gap is divided by its length: two radii of 10 on
    // a path of 1000 give 20.1 / 1000 = 0.0201.
    for (size_t k = balls.size(); k-- > 0;) {
        balls[k]->position = position;
        if (k > 0) position -= (balls[k - 1]->radius + balls[k]->radius + 0.1f) / length;
    }
    pusher->position = balls.empty() ? frontPosition
                                     : balls[0]->position - (pusher->radius + balls[0]->radius + 0.1f) / length;
    // The pusher heads the same linked list as the balls, so the first ball's prev is the pusher.
    Ball* previous = pusher;
    for (Ball* ball : balls) {
        previous->next = ball;
        ball->prev = previous;
        previous->joinedNext = 1;
        ball->joinedPrev = 1;
        previous = ball;
    }
    for (Ball* node = pusher; node; node = node->next) {
        node->worldPos = PathPointAt(*path, node->position);
        // The look-ahead point lies a hundredth of the path further on.
        node->lookAhead = PathPointAt(*path, node->position + 0.01f);
    }
    playField.trains[playField.trainCount++] = pusher;
    return pusher;
}

std::vector<int> TrainColours(const Pusher* train)
{
    std::vector<int> colours;
    for (const Ball* ball = train->next; ball; ball = ball->next) colours.push_back(ball->colour);
    return colours;
}

void ResetPlayFieldFixture()
{
    ClearPlayField();
    InitPlayField();
    EndReached = false;
    RetryCount = 0;
    for (PathBuffer& path : PathBuffers) {
        path.count = 0;
        path.totalLength = 0;
    }
    PathFileCount = 0;
}
