// How one train moves in a frame: the pusher's speed from the level's power, the retries,
// its place on the path and the bonus timers; acceleration, friction, the slide of
// inserted balls, the match test and the gaps that close between equal colours. The
// play field's update runs it for every train; the touch, join, propagation and rolling
// helpers it uses are declared with the play field.
#pragma once

struct Ball;
struct Pusher;

constexpr float SpeedUnits = 5000;    // a speed moves dt * speed / 5000 path fractions
constexpr float SpeedCap = 2500;      // no node moves faster forwards
constexpr float BallGap = 0.1f;       // world units between the surfaces of joined balls

// The pusher's speed target for a base speed r, k retries and the position factor g:
// trunc(trunc(r - r * k / 20) * g), at least 4.
int PusherTargetSpeed(float r, int retries, float g);
// The position factor of the train's front f: double speed while rolling in, slowing
// towards the end.
float PositionFactor(float front);

// The last node of the train's list: its front ball, or the pusher when it has none.
Ball* LastNode(Pusher* train);

// One frame of one train (the pusher and every ball after it).
void UpdateTrain(Pusher* train, float dt);
