// Ball paths as a level designer draws them: smooth curves through control points on the
// sea floor, measured, sampled evenly and lifted over one another where they cross. The
// points are what a level's "Path1" and "Path2" files hold: x and z on the floor, y the
// height of a ball's centre.
#pragma once

#include <functional>
#include <vector>

#include "lib/mesh_builder.h"

// A point on the floor plan (x right, z away from the camera).
struct P2 {
    float x, z;
};

// Height of a ball's centre on an ordinary stretch, where shots (flying at 40) meet it.
constexpr float kPathHeight = 38;
// Where one path passes over another: the upper one on a bridge, the lower one sunk
// towards the floor, so that their balls (26 across) clear each other.
constexpr float kOverHeight = 60;
constexpr float kUnderHeight = 19;
// Half the length of path over which a crossing's rise or dip is spread.
constexpr float kCrossingRamp = 120;

struct DesignPath {
    std::vector<V3> points;  // evenly spaced, y the ball's height
};

// Control-point builders: each appends to a list of floor points.
// An arc about `centre` from angle a0 to a1 (radians, 0 = +x, positive towards +z),
// with the radius changing linearly from r0 to r1 (a spiral when they differ).
void AddArc(std::vector<P2>& points, P2 centre, float r0, float r1, float a0, float a1, int steps);
void AddLine(std::vector<P2>& points, P2 from, P2 to, int steps);
// Samples a curve given as a function of t at `steps` + 1 even steps from t0 to t1.
void AddCurve(std::vector<P2>& points, const std::function<P2(float t)>& curve, float t0, float t1, int steps);

// A smooth curve through the control points (centripetal Catmull-Rom), sampled every
// `spacing` units of length at kPathHeight. Repeated control points are ignored.
DesignPath SplinePath(const std::vector<P2>& controls, float spacing);

float PathLength(const DesignPath& path);
// Cumulative length at each point.
std::vector<float> PathArcLengths(const DesignPath& path);
// The unit direction of travel (on the floor) at the end of the path.
P2 PathEndDirection(const DesignPath& path);
P2 PathStartDirection(const DesignPath& path);

// A place where two stretches of path cross on the floor plan: which one passes over.
struct PathCrossing {
    int overPath, underPath;     // indices into the list given to LayCrossings
    float overAt, underAt;       // arc lengths of the crossing on each
    P2 at;
};

// Finds every crossing between the paths (and of each path with itself) and raises the
// stretch that passes over to kOverHeight and sinks the other to kUnderHeight, blending
// back to kPathHeight within kCrossingRamp on both sides. By default the stretch that
// comes later along its path goes over (for two paths, the second path); `overFirst`
// lists, in the order crossings are found (along the first path, then the second),
// which crossings have the earlier stretch (or the first path) on top instead.
std::vector<PathCrossing> LayCrossings(std::vector<DesignPath*> paths,
                                       const std::vector<int>& overFirst = {});

// Sinks a stretch of a path towards the floor, centred `at` units along it, as for a
// crossing's lower stretch (for tunnels under sand or rock). Call after LayCrossings.
void SinkPath(DesignPath& path, float at);

// Distance on the floor plan from (x, z) to the nearest point of any of the paths.
float DistanceToPaths(const std::vector<const DesignPath*>& paths, float x, float z);

// True when the paths keep their lanes apart: any two stretches closer than
// `minGap` on the floor plan are the two sides of a crossing (within `crossingReach` of
// a crossing point, at heights that differ by a ball's diameter).
bool LanesKeepApart(const std::vector<const DesignPath*>& paths,
                    const std::vector<PathCrossing>& crossings, float minGap,
                    float crossingReach);
