// Ball paths: polylines that a level's path files bring, measured and given a sinking
// tail. Positions along a path are path fractions: 0 is the first point, 1 the bottom
// of the hole at the end of the tail, values below 0 lie behind the start.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct Crusher;

constexpr int MaxPathPoints = 6144;  // raw points a path file may hold; more are refused
constexpr int PathTailPoints = 4;    // appended by PreparePath

struct PathBuffer {
    Vec3 points[MaxPathPoints + PathTailPoints];     // raw points, then the tail; y is height
    float arcLength[MaxPathPoints + PathTailPoints];  // cumulative world units from points[0]
    int32_t count;       // valid points, tail included
    float totalLength;   // arcLength[count - 1]; 0 when count < 2
    Crusher* crusher;    // the machine at this path's end
};

// The two paths of the current level, filled in load order (not by name). Reused from
// level to level; refilled whenever a level's path files are read.
extern PathBuffer PathBuffers[2];
// Path files read since the current scene began to load (0, 1, 2 or more); set to 0 when
// a scene starts loading. Above 1 the level has two paths.
extern int PathFileCount;

// Level lifetime: both buffers emptied (no points, length 0, no crusher) and the path
// files counted from 0 again.
void ResetPaths();

// Appends the sinking tail to the count raw points already stored and measures the
// path. Fewer than two raw points give a path of length 0 without a tail.
void PreparePath(PathBuffer* path);

// World point at path fraction u. At or beyond the end (and on an empty path) the
// parking point (0, -900, 0) far below the scene; below 0 on the continuation of the
// first segment.
Vec3 PathPointAt(const PathBuffer& path, float u);

// Stores the raw points of a path file that has just been read in full and counts it.
// The first two files after the counter was reset fill the two buffers; later ones are
// only counted. The buffer links to the first crusher for "Path1", else the second.
// Returns the buffer filled, or null when the file was only counted or rawCount lies
// outside 0 .. MaxPathPoints (then nothing is counted). xyz holds rawCount * 3 floats.
PathBuffer* StorePathFile(const char* name, const void* xyz, int32_t rawCount);
