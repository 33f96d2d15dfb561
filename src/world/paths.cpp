#include "world/paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/plain_text.h"
#include "world/crusher.h"

static_assert(sizeof(Vec3) == 12, "path files store points as three packed floats");

// Level lifetime: refilled on every level load, emptied by ResetPaths.
PathBuffer PathBuffers[2] = {};
// Reset to 0 when a scene begins to load, and by ResetPaths.
int PathFileCount = 0;

void ResetPaths()
{
    for (PathBuffer& path : PathBuffers) {
        path.count = 0;
        path.totalLength = 0;
        path.crusher = nullptr;
    }
    PathFileCount = 0;
}

void PreparePath(PathBuffer* path)
{
    int n = path->count;
    if (n < 2) {
        if (n > 0) path->arcLength[0] = 0;
        path->totalLength = 0;
        return;
    }
    // The tail follows the last segment's heading on the ground; its height is ignored.
    Vec3 last = path->points[n - 1];
    Vec3 prev = path->points[n - 2];
    float dx = last.x - prev.x, dz = last.z - prev.z;
    float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0) {
        dx /= len;
        dz /= len;
    }
    static const float along[PathTailPoints] = {7, 16, 20, 22};
    static const float drop[PathTailPoints] = {1, 5, 11, 34};
    for (int k = 0; k < PathTailPoints; ++k)
        path->points[n + k] = {last.x + along[k] * dx, last.y - drop[k], last.z + along[k] * dz};
    path->count = n + PathTailPoints;

    path->arcLength[0] = 0;
    for (int i = 1; i < path->count; ++i) {
        Vec3 a = path->points[i - 1], b = path->points[i];
        float ex = b.x - a.x, ey = b.y - a.y, ez = b.z - a.z;
        path->arcLength[i] = path->arcLength[i - 1] + std::sqrt(ex * ex + ey * ey + ez * ez);
    }
    path->totalLength = path->arcLength[path->count - 1];
}

Vec3 PathPointAt(const PathBuffer& path, float u)
{
    const Vec3 parking = {0, -900, 0};
    if (path.count <= 1) return parking;
    float s = u * path.totalLength;
    // The first segment end beyond s. arcLength never decreases, so a bisection finds the
    // same segment as a scan from the start would.
    const float* first = path.arcLength + 1;
    const float* end = path.arcLength + path.count;
    const float* hit = std::upper_bound(first, end, s);
    if (hit == end) return parking;
    int i = int(hit - path.arcLength);
    float t = (s - path.arcLength[i - 1]) / (path.arcLength[i] - path.arcLength[i - 1] + 0.0001f);
    Vec3 a = path.points[i - 1], b = path.points[i];
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

PathBuffer* StorePathFile(const char* name, const void* xyz, int32_t rawCount)
{
    if (rawCount < 0 || rawCount > MaxPathPoints) return nullptr;
    int slot = PathFileCount++;
    if (slot > 1) return nullptr;
    PathBuffer* path = &PathBuffers[slot];
    std::memcpy(path->points, xyz, size_t(rawCount) * sizeof(Vec3));
    path->count = rawCount;
    PreparePath(path);
    path->crusher = SameTextIgnoringCase(name, "Path1") ? &Crushers[0] : &Crushers[1];
    return path;
}
