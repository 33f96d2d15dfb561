#include "lib/sea_floor.h"

#include <algorithm>
#include <cmath>

#include "lib/scenery.h"

namespace {

float Smoothstep(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// One vertex of the cross-section: lateral offset w (negative to the left of the
// direction of travel), height below or above the ball's centre, and its u.
struct SectionPoint {
    float w, y, u;
};

// The cross-section for a ball centre at height yc; nothing reaches further to the left
// or right than the limits (on the inside of a bend the track must stay within it).
std::vector<SectionPoint> Section(const TrackStyle& s, float yc, float leftLimit, float rightLimit)
{
    // Embankment (feet on the floor) or bridge (a deck edge under the lips).
    const float bridge = Smoothstep(44, 54, yc);
    const float lipTop = yc - s.lipHeight;
    const float footY = (1 - bridge) * -1.5f + bridge * (yc - s.deckDepth);
    float foot = s.lipOuter + 3 + std::max(0.0f, lipTop - 2 - footY) * s.flankSlope;
    foot = (1 - bridge) * foot + bridge * (s.lipOuter + 4);
    const float shoulder = s.lipOuter + 3;
    const std::vector<float> u = TrackProfileU();
    auto l = [&](float w) { return -std::min(w, leftLimit); };
    auto r = [&](float w) { return std::min(w, rightLimit); };
    return {
        {l(foot), footY, u[0]},
        {l(shoulder), lipTop - 2.5f, u[1]},
        {l(s.lipOuter), lipTop, u[2]},
        {l(s.lipInner), lipTop, u[3]},
        {0, yc - s.grooveDepth, u[4]},
        {r(s.lipInner), lipTop, u[5]},
        {r(s.lipOuter), lipTop, u[6]},
        {r(shoulder), lipTop - 2.5f, u[7]},
        {r(foot), footY, u[8]},
    };
}

}  // namespace

std::vector<float> TrackProfileU() { return {0, 0.2f, 0.25f, 0.33f, 0.5f, 0.67f, 0.75f, 0.8f, 1}; }

Mesh MakeTrackMesh(const DesignPath& path, const TrackStyle& style, float repeat, float lead, float tail)
{
    Mesh mesh;
    const std::vector<V3>& p = path.points;
    if (p.size() < 2) return mesh;
    // Centre line: the path with a straight lead-in and a run-out that sinks a little
    // like the balls do at the end.
    struct Station {
        V3 c;
        float along;
    };
    std::vector<Station> line;
    P2 d0 = PathStartDirection(path), d1 = PathEndDirection(path);
    for (int i = 3; i >= 1; --i) {
        float t = lead * float(i) / 3;
        line.push_back({{p[0].x - d0.x * t, p[0].y, p[0].z - d0.z * t}, -t});
    }
    std::vector<float> along = PathArcLengths(path);
    for (size_t i = 0; i < p.size(); ++i) line.push_back({p[i], along[i]});
    for (int i = 1; i <= 3; ++i) {
        float t = tail * float(i) / 3;
        line.push_back({{p.back().x + d1.x * t, p.back().y - 5 * (t / 16) * (t / 16), p.back().z + d1.z * t},
                        along.back() + t});
    }
    // Keep a station where the direction has turned enough, the height changed, or a
    // long straight has run; always the first and the last.
    std::vector<size_t> keep{0};
    auto heading = [&](size_t i) {
        size_t a = i > 0 ? i - 1 : i, b = i + 1 < line.size() ? i + 1 : i;
        return std::atan2(line[b].c.z - line[a].c.z, line[b].c.x - line[a].c.x);
    };
    auto turn = [](float a, float b) {
        float d = b - a;
        while (d > 3.14159265f) d -= 6.2831853f;
        while (d < -3.14159265f) d += 6.2831853f;
        return d;
    };
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const Station& last = line[keep.back()];
        float da = std::fabs(turn(heading(keep.back()), heading(i + 1)));
        float dist = line[i + 1].along - last.along;
        float dy = std::fabs(line[i + 1].c.y - last.c.y);
        if (da > 0.11f || dist > 32 || dy > 3.5f) keep.push_back(i);
    }
    keep.push_back(line.size() - 1);

    const int ringSize = 9;
    // How far each side may reach: on the inside of a bend, well within its radius, and
    // the tightest of the neighbouring stations', so that the feet move smoothly.
    const size_t n = keep.size();
    std::vector<float> reach[2] = {std::vector<float>(n, 1e9f), std::vector<float>(n, 1e9f)};
    for (size_t k = 0; k + 1 < n; ++k) {
        // The turn between each pair of neighbouring stations bounds both.
        size_t a = keep[k], b = keep[k + 1];
        float dh = turn(heading(a), heading(b));
        float ds = line[b].along - line[a].along;
        if (std::fabs(dh) < 1e-3f) continue;
        // A heading that grows turns towards the left (+90 degrees in the plan).
        float r = 0.8f * ds / std::fabs(dh);
        float& here = reach[dh > 0 ? 0 : 1][k];
        float& next = reach[dh > 0 ? 0 : 1][k + 1];
        here = std::min(here, r);
        next = std::min(next, r);
    }
    for (int side = 0; side < 2; ++side) {
        std::vector<float> smooth(n);
        for (size_t k = 0; k < n; ++k) {
            float m = 1e9f;
            for (size_t j = k >= 2 ? k - 2 : 0; j <= std::min(n - 1, k + 2); ++j) m = std::min(m, reach[side][j]);
            smooth[k] = m;
        }
        reach[side] = smooth;
    }
    for (size_t k = 0; k < n; ++k) {
        size_t i = keep[k];
        float h = heading(i);
        float tx = std::cos(h), tz = std::sin(h);
        // Right of the direction of travel in the plan (x right, z up the page).
        V3 right{tz, 0, -tx};
        const V3 c = line[i].c;
        for (const SectionPoint& sp : Section(style, c.y, reach[0][k], reach[1][k])) {
            V3 pos{c.x + right.x * sp.w, sp.y, c.z + right.z * sp.w};
            PushVertex(mesh, pos, {0, 1, 0}, sp.u, line[i].along / repeat);
        }
    }
    // The section runs from left to right and the rings forward, so (a, c, b) turns
    // positively about the outside everywhere, steep deck sides included; a triangle that
    // would still face the wrong way is a fold, and the model check refuses it.
    for (size_t k = 0; k + 1 < keep.size(); ++k)
        for (int j = 0; j + 1 < ringSize; ++j) {
            uint16_t a = uint16_t(k * ringSize + j), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + ringSize), d = uint16_t(c + 1);
            PushTriangle(mesh, a, c, b);
            PushTriangle(mesh, b, c, d);
        }
    RecomputeNormals(mesh);
    return mesh;
}

Mesh MakeSeaFloor(const FloorPlan& plan, const std::vector<const DesignPath*>& paths)
{
    const int columns = 28, rows = 22;
    const float x0 = 1050, zNear = -450, zFar = 1050;
    auto columnX = [&](int i) {
        float t = float(i) / float(columns) * 2 - 1;
        return x0 * (t < 0 ? -1 : 1) * std::pow(std::fabs(t), 1.35f);
    };
    auto rowZ = [&](int j) { return zNear + (zFar - zNear) * std::pow(float(j) / float(rows), 1.3f); };
    auto height = [&](float x, float z) {
        float d = DistanceToPaths(paths, x, z);
        float h = plan.shape ? plan.shape(x, z) : 0;
        h *= Smoothstep(plan.flatRadius, plan.blendRadius, d);
        // Falls away beyond the level's half-width, under the next level's floor.
        h -= std::max(0.0f, std::fabs(x) - kLevelHalfWidth) * 0.7f;
        return h;
    };
    Mesh mesh;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            float x = columnX(i), z = rowZ(j);
            PushVertex(mesh, {x, height(x, z), z}, {0, 1, 0}, x / plan.tile, -z / plan.tile);
        }
    const int row = columns + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            uint16_t a = uint16_t(j * row + i), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + row), d = uint16_t(c + 1);
            PushFacing(mesh, a, b, c, {0, 1, 0});
            PushFacing(mesh, b, d, c, {0, 1, 0});
        }
    RecomputeNormals(mesh);
    return mesh;
}

Mesh MakeBackdrop(float distance, float top, float span, int segments)
{
    Mesh mesh;
    const float radius = 1500, cz = distance - radius, bottom = -60;
    const int rows = 3;
    for (int r = 0; r <= rows; ++r) {
        float v = float(r) / float(rows), y = top + (bottom - top) * v;
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments), a = (u - 0.5f) * span;
            V3 pos{radius * std::sin(a), y, cz + radius * std::cos(a)};
            PushVertex(mesh, pos, {-std::sin(a), 0, -std::cos(a)}, u, v);
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            uint16_t a = uint16_t(r * row + s), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + row), d = uint16_t(c + 1);
            float mid = ((float(s) + 0.5f) / float(segments) - 0.5f) * span;
            V3 n{-std::sin(mid), 0, -std::cos(mid)};
            PushFacing(mesh, a, b, c, n);
            PushFacing(mesh, b, d, c, n);
        }
    return mesh;
}

Mesh MakeHazeVeil(float z, float halfWidth, float height, int segments)
{
    Mesh mesh;
    for (int r = 0; r <= 1; ++r)
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            PushVertex(mesh, {-halfWidth + 2 * halfWidth * u, r == 0 ? height : 0, z}, {0, 0, -1}, u, float(r));
        }
    const int row = segments + 1;
    for (int s = 0; s < segments; ++s) {
        uint16_t a = uint16_t(s), b = uint16_t(s + 1), c = uint16_t(s + row), d = uint16_t(c + 1);
        PushFacing(mesh, a, b, c, {0, 0, -1});
        PushFacing(mesh, b, d, c, {0, 0, -1});
    }
    return mesh;
}
