// Hand-made play fields for gameplay tests: straight paths and trains laid out joined at
// the spacing the propagation keeps, without spawning (no random colours, no sound).
#pragma once

#include <vector>

struct PathBuffer;
struct Pusher;

// A straight path of the given length along +x at height y and depth z, centred on x = 0,
// with its sinking tail; fills the buffer and links it to the crusher of "Path1" (index 0)
// or "Path2" (index 1).
void MakeStraightPath(PathBuffer* path, float length, float y = 40, float z = 100);

// A train on path: a pusher followed by balls of the given colours (the first colour is
// the ball right after the pusher, the last the front ball), each joined to its
// neighbours at radius + radius + 0.1, the front ball at frontPosition. Balls are Resting
// with worldPos on the path. The train takes the next free slot of the play field.
// Null when the pools are empty or 32 trains exist.
Pusher* MakeTrain(PathBuffer* path, const std::vector<int>& colours, float frontPosition);

// The colours of a train from the pusher's successor to the front ball.
std::vector<int> TrainColours(const Pusher* train);

// Empties the play field and both path buffers; for the start and end of every test.
void ResetPlayFieldFixture();
