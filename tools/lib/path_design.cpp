/*
 * Builds paths on the x-z plane from control points and gives them heights where they cross. The
 * Add functions append control points, SplinePath turns these into an evenly spaced smooth path at
 * one height, and LayCrossings finds the crossings and raises one path and lowers the other around
 * each. LayCrossings rewrites the heights of all its paths, so a SinkPath meant to last must come
 * after it. LanesKeepApart reads those heights and the returned crossings, so it too belongs after
 * them.
 */
#include "lib/path_design.h"

#include <algorithm>
#include <cmath>

namespace {

float Smoothstep(float a, float b, float x)
{
    // a may be greater than b, which makes the curve fall as x grows: a = 100, b = 40 and x = 70
    // give 0.5, and x below 40 gives 1. They must not be equal.
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The plain distance in the plane; the 2 does not mean squared.
float Distance2(P2 a, P2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// t is not clamped: CatmullRom relies on going past the ends.
P2 Lerp2(P2 a, P2 b, float t) { return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}; }

// A point of the centripetal Catmull-Rom segment p1..p2 (Barry and Goldman's pyramid).
P2 CatmullRom(P2 p0, P2 p1, P2 p2, P2 p3, float t)
{
    // Knots are spaced by the square root of the distance, which keeps the curve free of cusps and
    // loops within a segment. Distances 100, 25 and 100 give knots 0, 10, 15 and 25. The lower
    // bound keeps coinciding points from producing a zero span to divide by.
    auto knot = [](float ti, P2 a, P2 b) { return ti + std::sqrt(std::max(Distance2(a, b), 1e-3f)); };
    float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    float u = t1 + (t2 - t1) * t;
    auto mix = [](P2 a, P2 b, float ta, float tb, float x) { return Lerp2(a, b, (x - ta) / (tb - ta)); };
    P2 a1 = mix(p0, p1, t0, t1, u), a2 = mix(p1, p2, t1, t2, u), a3 = mix(p2, p3, t2, t3, u);
    P2 b1 = mix(a1, a2, t0, t2, u), b2 = mix(a2, a3, t1, t3, u);
    return mix(b1, b2, t1, t2, u);
}

// Where the segments a0-a1 and b0-b1 cross: the fractions along each, or false.
bool SegmentsCross(P2 a0, P2 a1, P2 b0, P2 b1, float* ta, float* tb)
{
    float rx = a1.x - a0.x, rz = a1.z - a0.z, sx = b1.x - b0.x, sz = b1.z - b0.z;
    float den = rx * sz - rz * sx;
    // Parallel segments count as not crossing, even when they overlap.
    if (std::fabs(den) < 1e-6f) return false;
    float qx = b0.x - a0.x, qz = b0.z - a0.z;
    float t = (qx * sz - qz * sx) / den, u = (qx * rz - qz * rx) / den;
    // The start of a segment counts and its end does not, so a crossing exactly on a point shared
    // by two segments of a path is reported once and not twice.
    if (t < 0 || t >= 1 || u < 0 || u >= 1) return false;
    *ta = t;
    *tb = u;
    return true;
}

float SegmentDistance(P2 p, P2 a, P2 b)
{
    float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

P2 Flat(const V3& v) { return {v.x, v.z}; }

}  // namespace

void AddArc(std::vector<P2>& points, P2 centre, float r0, float r1, float a0, float a1, int steps)
{
    // Writes steps + 1 points, both ends included; steps must be at least 1. Different radii make
    // a spiral: from 100 to 60 over 0 to 180 degrees, the middle point lies at 90 degrees and
    // radius 80.
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        float a = a0 + (a1 - a0) * t, r = r0 + (r1 - r0) * t;
        points.push_back({centre.x + r * std::cos(a), centre.z + r * std::sin(a)});
    }
}

void AddLine(std::vector<P2>& points, P2 from, P2 to, int steps)
{
    for (int i = 0; i <= steps; ++i) points.push_back(Lerp2(from, to, float(i) / float(steps)));
}

void AddCurve(std::vector<P2>& points, const std::function<P2(float t)>& curve, float t0, float t1, int steps)
{
    // Even steps in t, not in distance; SplinePath evens out the spacing later.
    for (int i = 0; i <= steps; ++i) points.push_back(curve(t0 + (t1 - t0) * float(i) / float(steps)));
}

DesignPath SplinePath(const std::vector<P2>& controlsIn, float spacing)
{
    std::vector<P2> c;
    // Drops controls within 0.5 of the last one kept, such as the doubled point where two Add
    // calls join.
    for (const P2& p : controlsIn)
        if (c.empty() || Distance2(c.back(), p) > 0.5f) c.push_back(p);
    DesignPath path;
    if (c.size() < 2) return path;
    // Phantom end points continue the first and last segments straight.
    std::vector<P2> k;
    k.push_back({2 * c[0].x - c[1].x, 2 * c[0].z - c[1].z});
    k.insert(k.end(), c.begin(), c.end());
    const size_t n = c.size();
    k.push_back({2 * c[n - 1].x - c[n - 2].x, 2 * c[n - 1].z - c[n - 2].z});
    std::vector<P2> dense;
    const int perSegment = 48;
    // k[1] to k[n] are the real controls. Each segment leaves out its end, which is the next one's
    // start, so the last control is added after the loop.
    for (size_t i = 1; i + 2 < k.size(); ++i)
        for (int s = 0; s < perSegment; ++s)
            dense.push_back(CatmullRom(k[i - 1], k[i], k[i + 1], k[i + 2], float(s) / perSegment));
    dense.push_back(c.back());
    std::vector<float> along(dense.size(), 0);
    for (size_t i = 1; i < dense.size(); ++i) along[i] = along[i - 1] + Distance2(dense[i - 1], dense[i]);
    const float total = along.back();
    // The spacing is rounded so that both ends are kept: a length of 1000 at spacing 30 gives 34
    // points, 30.3 apart. `spacing` must be above 0.
    const int count = std::max(2, int(std::lround(total / spacing)) + 1);
    // s only grows, so seg moves forward through the dense points in a single pass.
    size_t seg = 1;
    for (int i = 0; i < count; ++i) {
        float s = total * float(i) / float(count - 1);
        while (seg + 1 < dense.size() && along[seg] < s) ++seg;
        float span = along[seg] - along[seg - 1];
        P2 p = Lerp2(dense[seg - 1], dense[seg], span > 0 ? (s - along[seg - 1]) / span : 0);
        path.points.push_back({p.x, kPathHeight, p.z});
    }
    return path;
}

std::vector<float> PathArcLengths(const DesignPath& path)
{
    // Measured in three dimensions, so ramps make a path longer than its plan view.
    std::vector<float> along(path.points.size(), 0);
    for (size_t i = 1; i < path.points.size(); ++i) {
        const V3 &a = path.points[i - 1], &b = path.points[i];
        along[i] = along[i - 1] + std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                            (b.z - a.z) * (b.z - a.z));
    }
    return along;
}

float PathLength(const DesignPath& path)
{
    std::vector<float> along = PathArcLengths(path);
    return along.empty() ? 0 : along.back();
}

P2 PathEndDirection(const DesignPath& path)
{
    // Taken from the last two points with height ignored; a path too short to have a direction
    // gets +z.
    const size_t n = path.points.size();
    if (n < 2) return {0, 1};
    P2 a = Flat(path.points[n - 2]), b = Flat(path.points[n - 1]);
    float l = Distance2(a, b);
    return l > 0 ? P2{(b.x - a.x) / l, (b.z - a.z) / l} : P2{0, 1};
}

P2 PathStartDirection(const DesignPath& path)
{
    if (path.points.size() < 2) return {0, 1};
    P2 a = Flat(path.points[0]), b = Flat(path.points[1]);
    float l = Distance2(a, b);
    return l > 0 ? P2{(b.x - a.x) / l, (b.z - a.z) / l} : P2{0, 1};
}

std::vector<PathCrossing> LayCrossings(std::vector<DesignPath*> paths, const std::vector<int>& overFirst)
{
    std::vector<PathCrossing> crossings;
    std::vector<std::vector<float>> along;
    // Measured before the heights change. The overAt and underAt handed back are distances on the
    // paths as they came in.
    for (DesignPath* p : paths) along.push_back(PathArcLengths(*p));
    for (int a = 0; a < int(paths.size()); ++a)
        for (int b = a; b < int(paths.size()); ++b) {
            const std::vector<V3>& pa = paths[a]->points;
            const std::vector<V3>& pb = paths[b]->points;
            // A path is also tested against itself, starting two segments on, because neighbouring
            // segments share a point.
            for (size_t i = 0; i + 1 < pa.size(); ++i)
                for (size_t j = (a == b ? i + 2 : 0); j + 1 < pb.size(); ++j) {
                    float ta, tb;
                    if (!SegmentsCross(Flat(pa[i]), Flat(pa[i + 1]), Flat(pb[j]), Flat(pb[j + 1]), &ta, &tb))
                        continue;
                    float sa = along[a][i] + (along[a][i + 1] - along[a][i]) * ta;
                    float sb = along[b][j] + (along[b][j + 1] - along[b][j]) * tb;
                    // A path meeting itself within 60 units of its own length is a tiny loop, not
                    // a crossing to build a ramp for.
                    if (a == b && std::fabs(sa - sb) < 60) continue;
                    PathCrossing c;
                    // Default: the later stretch (or the second path) passes over.
                    c.overPath = b;
                    c.underPath = a;
                    c.overAt = sb;
                    c.underAt = sa;
                    c.at = Lerp2(Flat(pa[i]), Flat(pa[i + 1]), ta);
                    crossings.push_back(c);
                }
        }
    // Indices count crossings in the order found, so changing a path can renumber them. Unknown
    // indices are ignored, and one listed twice swaps back.
    for (int index : overFirst)
        if (index >= 0 && index < int(crossings.size())) {
            PathCrossing& c = crossings[index];
            std::swap(c.overPath, c.underPath);
            std::swap(c.overAt, c.underAt);
        }
    for (size_t p = 0; p < paths.size(); ++p) {
        std::vector<V3>& points = paths[p]->points;
        for (size_t i = 0; i < points.size(); ++i) {
            // The strongest influence wins, so the ramps of two nearby overpasses merge instead of
            // adding up. Lift and sink are kept apart, and a point within reach of both gets the
            // sum of the two shifts.
            float lift = 0, sink = 0;
            for (const PathCrossing& c : crossings) {
                // A flat stretch over the crossing itself, then a smooth ramp.
                if (c.overPath == int(p))
                    lift = std::max(lift, Smoothstep(kCrossingRamp, 40, std::fabs(along[p][i] - c.overAt)));
                if (c.underPath == int(p))
                    sink = std::max(sink, Smoothstep(kCrossingRamp, 40, std::fabs(along[p][i] - c.underAt)));
            }
            points[i].y = kPathHeight + lift * (kOverHeight - kPathHeight) + sink * (kUnderHeight - kPathHeight);
        }
    }
    return crossings;
}

void SinkPath(DesignPath& path, float at)
{
    std::vector<float> along = PathArcLengths(path);
    for (size_t i = 0; i < path.points.size(); ++i) {
        float sink = Smoothstep(kCrossingRamp, 40, std::fabs(along[i] - at));
        // Taking the minimum keeps a stretch that already lies lower from being raised again.
        path.points[i].y = std::min(path.points[i].y, kPathHeight + sink * (kUnderHeight - kPathHeight));
    }
}

float DistanceToPaths(const std::vector<const DesignPath*>& paths, float x, float z)
{
    // Stays at 1e9 when no path has at least two points.
    float best = 1e9f;
    for (const DesignPath* path : paths)
        for (size_t i = 0; i + 1 < path->points.size(); ++i)
            best = std::min(best, SegmentDistance({x, z}, Flat(path->points[i]), Flat(path->points[i + 1])));
    return best;
}

bool LanesKeepApart(const std::vector<const DesignPath*>& paths, const std::vector<PathCrossing>& crossings,
                    float minGap, float crossingReach)
{
    std::vector<std::vector<float>> along;
    for (const DesignPath* p : paths) along.push_back(PathArcLengths(*p));
    // Compares points, not segments, so the paths' spacing should be small against minGap. On one
    // path, pairs less than 1.7 * minGap apart along it are skipped: 68 units for a gap of 40.
    for (size_t a = 0; a < paths.size(); ++a)
        for (size_t b = a; b < paths.size(); ++b)
            for (size_t i = 0; i < paths[a]->points.size(); ++i)
                for (size_t j = (a == b ? i + 1 : 0); j < paths[b]->points.size(); ++j) {
                    // Along one path, neighbours are close by nature; a hairpin tighter
                    // than the gap shows up as points far apart along it yet close.
                    if (a == b && along[a][j] - along[a][i] < minGap * 1.7f) continue;
                    const V3 &p = paths[a]->points[i], &q = paths[b]->points[j];
                    if (std::hypot(p.x - q.x, p.z - q.z) >= minGap) continue;
                    // Closeness in plan is accepted just where both points lie within
                    // crossingReach of the same crossing and differ in height by at least 26. One
                    // pair without such a crossing fails the whole layout.
                    bool atCrossing = false;
                    for (const PathCrossing& c : crossings)
                        if (Distance2(c.at, {p.x, p.z}) < crossingReach && Distance2(c.at, {q.x, q.z}) < crossingReach &&
                            std::fabs(p.y - q.y) >= 26)
                            atCrossing = true;
                    if (!atCrossing) return false;
                }
    return true;
}
