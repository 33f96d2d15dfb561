/*
 * Builds the swimming fish mesh and paints its skin from one FishForm. Both halves take the same
 * bounding frame from the form, so a point at (x, y) on the mesh samples the pixel painted for
 * that (x, y). The mesh is assembled straight and in authoring units, then bent by the wave and
 * scaled in a last pass. The painter goes the other way: it turns each pixel back into a place on
 * the fish, finds the part there, asks the caller for a colour and adds detail. Side fins bypass
 * the frame and use a swatch in the bottom strip.
 */
#include "lib/fish_body.h"

#include <algorithm>
#include <cmath>

#include "lib/mesh_parts.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The side view fills the picture down to this v; the strip below holds the side fins.
constexpr float kSideBottom = 0.88f;
// The swatch starts 0.025 below the side view, which leaves a gap between the two areas for
// texture filtering.
constexpr float kSwatchU0 = 0.03f, kSwatchU1 = 0.35f, kSwatchV0 = kFishSwatchV0, kSwatchV1 = kFishSwatchV1;

// The rectangle of authoring space that the side view shows. Mesh and painter must derive it from
// the same form, or the markings slide off the parts they belong to.
struct SkinFrame {
    float x0, x1, y0, y1;
};

// Bounds the body stations and the fins' outer edges. Fin roots are not counted, and neither are
// the side fins, which have their own swatch.
SkinFrame FrameOf(const FishForm& form)
{
    // The limits start inverted, so the first point sets all four.
    SkinFrame f{1e9f, -1e9f, 1e9f, -1e9f};
    auto grow = [&](float x, float y) {
        f.x0 = std::min(f.x0, x);
        f.x1 = std::max(f.x1, x);
        f.y0 = std::min(f.y0, y);
        f.y1 = std::max(f.y1, y);
    };
    for (const BodyStation& s : form.body) {
        grow(s.x, s.top);
        grow(s.x, s.bottom);
    }
    for (const MedianFin& fin : form.fins)
        for (const P2& p : fin.edge) grow(p.x, p.y);
    // A 2% margin keeps the outline off the picture's border: a fish from -0.5 to 0.5 gets a frame
    // from -0.52 to 0.52.
    const float mx = 0.02f * (f.x1 - f.x0), my = 0.02f * (f.y1 - f.y0);
    return {f.x0 - mx, f.x1 + mx, f.y0 - my, f.y1 + my};
}

// Maps authoring units to the texture. v runs downwards, so y1 lands on 0 and y0 on kSideBottom;
// PaintFishSkin holds the inverse, and the two must change together.
void SideUv(const SkinFrame& f, float x, float y, float* u, float* v)
{
    *u = (x - f.x0) / (f.x1 - f.x0);
    *v = kSideBottom * (f.y1 - y) / (f.y1 - f.y0);
}

// Eased step from 0 at a to 1 at b, flat outside; a and b must differ. A quarter of the way along
// it gives 0.0625 * 2.5 = 0.156.
float Smooth(float a, float b, float x)
{
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Sideways displacement of the swimming wave at x, loop phase t.
float Sway(const FishForm& form, float x, float t)
{
    float s = std::clamp(0.5f - x, 0.0f, 1.0f);
    // The amplitude grows with the square of the distance from the nose, so the front stays nearly
    // still: with the default form, mid-body sways 0.012 + 0.098 * 0.25 = 0.0365.
    float amplitude = form.headSway + (form.tailSway - form.headSway) * s * s;
    // Crests travel towards the tail as t grows. tailBeats is a whole number, so t = 1 gives the
    // same pose as t = 0 and the loop closes.
    return amplitude * std::sin(2 * kPi * (float(form.tailBeats) * t - s / form.wavelength));
}

}  // namespace

// Interpolates linearly between the two stations around x, which must be listed with falling x.
// Past either end the end station's heights hold, and an empty body gives zeros.
void FishBodyAt(const FishForm& form, float x, float* top, float* bottom)
{
    const std::vector<BodyStation>& b = form.body;
    *top = *bottom = 0;
    if (b.empty()) return;
    if (x >= b.front().x) {
        *top = b.front().top;
        *bottom = b.front().bottom;
        return;
    }
    for (size_t i = 1; i < b.size(); ++i)
        if (x >= b[i].x) {
            // Reaching station i means x lies below station i - 1, so the divisor is positive.
            // Between stations at 0.5 and 0.3, x = 0.45 gives k = 0.75, three quarters of the way
            // to the front one.
            float k = (x - b[i].x) / (b[i - 1].x - b[i].x);
            *top = b[i].top + (b[i - 1].top - b[i].top) * k;
            *bottom = b[i].bottom + (b[i - 1].bottom - b[i].bottom) * k;
            return;
        }
    *top = b.back().top;
    *bottom = b.back().bottom;
}

// Returns an empty mesh unless the form has at least three stations and three sides. The parts are
// appended in turn, and the wave is applied to all of them together at the end.
Mesh MakeFishFrame(const FishForm& form, float t)
{
    Mesh mesh;
    const SkinFrame frame = FrameOf(form);
    auto uvOf = [&](V3 p, float* u, float* v) { SideUv(frame, p.x, p.y, u, v); };
    const std::vector<BodyStation>& st = form.body;
    // The first station becomes a single nose vertex, so ring i is station i + 1.
    const int rings = int(st.size()) - 1;
    const int kRing = form.ringSides;
    if (rings < 2 || kRing < 3) return mesh;

    // Body: positions first, then normals from the neighbouring rings and slices.
    std::vector<V3> pos(size_t(rings) * kRing);
    // The slice wraps, so j = -1 means the last slice and j = kRing the first; the normals and the
    // closing quads rely on it.
    auto at = [&](int i, int j) -> V3& { return pos[size_t(i) * kRing + size_t((j + kRing) % kRing)]; };
    const BodyStation& noseStation = st[0];
    const V3 nose{noseStation.x, 0.5f * (noseStation.top + noseStation.bottom), 0};
    for (int i = 0; i < rings; ++i) {
        const BodyStation& s = st[i + 1];
        const float mid = 0.5f * (s.top + s.bottom), h = 0.5f * (s.top - s.bottom);
        for (int j = 0; j < kRing; ++j) {
            float phi = 2 * kPi * float(j) / kRing;
            // Slice 0 is the back and the angle turns towards +z: with eight sides, j = 2 is the
            // +z flank and j = 4 the belly.
            at(i, j) = {s.x, mid + h * std::cos(phi), s.halfWidth * std::sin(phi)};
        }
    }
    const uint16_t noseIndex = PushVertex(mesh, nose, {1, 0, 0}, 0, 0);
    {
        float u, v;
        uvOf(nose, &u, &v);
        mesh.vertices[noseIndex].u = u;
        mesh.vertices[noseIndex].v = v;
    }
    // Taken after the nose is pushed; ring vertices must then follow without a break, ring by
    // ring, for index() to find them.
    const uint16_t bodyBase = uint16_t(mesh.vertices.size());
    for (int i = 0; i < rings; ++i) {
        const BodyStation& s = st[i + 1];
        const V3 centre{s.x, 0.5f * (s.top + s.bottom), 0};
        for (int j = 0; j < kRing; ++j) {
            // The end rings lack a neighbour on one side: the first uses the nose point, the last
            // uses itself.
            V3 before = i > 0 ? at(i - 1, j) : nose, after = i + 1 < rings ? at(i + 1, j) : at(i, j);
            V3 n = V3Cross(V3Sub(at(i, j + 1), at(i, j - 1)), V3Sub(after, before));
            // The cross product may point either way, so it is turned away from the ring's centre.
            if (V3Dot(n, V3Sub(at(i, j), centre)) < 0) n = V3Scale(n, -1);
            // Neighbours coincide at the back and belly of a ring with no width, which leaves no
            // cross product; the direction from the centre stands in.
            if (V3Length(n) < 1e-9f) n = V3Sub(at(i, j), centre);
            float u, v;
            uvOf(at(i, j), &u, &v);
            PushVertex(mesh, at(i, j), V3Normalize(n), u, v);
        }
    }
    auto index = [&](int i, int j) { return uint16_t(bodyBase + i * kRing + (j + kRing) % kRing); };
    for (int j = 0; j < kRing; ++j) PushFacing(mesh, noseIndex, index(0, j), index(0, j + 1), {1, 0, 0});
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < kRing; ++j) PushQuadByNormals(mesh, index(i, j), index(i, j + 1), index(i + 1, j + 1), index(i + 1, j));

    // Fins in the middle plane.
    for (const MedianFin& fin : form.fins) {
        std::vector<V3> root, edge;
        for (const P2& p : fin.root) root.push_back({p.x, p.y, 0});
        for (const P2& p : fin.edge) edge.push_back({p.x, p.y, 0});
        AppendDoubleSidedStrip(mesh, root, edge, {0, 0, 1}, uvOf);
    }

    // Side fins: a fan from a short root on each flank, beating about that root.
    float rootTop, rootBottom;
    FishBodyAt(form, form.pectoral.x, &rootTop, &rootBottom);
    // FishBodyAt gives heights only, so the half-width at the fin's root is interpolated here in
    // the same way.
    float halfWidth = 0;
    for (size_t i = 1; i < st.size(); ++i)
        if (form.pectoral.x >= st[i].x) {
            float k = (form.pectoral.x - st[i].x) / (st[i - 1].x - st[i].x);
            halfWidth = st[i].halfWidth + (st[i - 1].halfWidth - st[i].halfWidth) * k;
            break;
        }
    // The angle is measured from straight back: 0 lies along the body and a quarter turn sticks
    // out sideways. The default form swings between 0.25 and 0.75 radians, with whole strokes per
    // loop.
    const float beta = form.pectoralSweep + form.pectoralFlap * std::sin(2 * kPi * float(form.pectoralBeats) * t);
    for (int side = 0; side < 2 && form.pectoralLength > 0; ++side) {
        const float zs = side == 0 ? 1.0f : -1.0f;
        const V3 d{-std::cos(beta), 0, zs * std::sin(beta)};
        // Rooting at 0.8 of the half-width starts the fin inside the body's widest line, so no gap
        // opens as it beats.
        const float rootZ = zs * halfWidth * 0.8f, rh = form.pectoralHeight * 0.3f, fh = form.pectoralHeight * 0.5f;
        const float len = form.pectoralLength;
        std::vector<V3> root, edge;
        const float rise[3] = {1, 0, -1}, reach[3] = {0.8f, 1.0f, 0.75f};
        for (int k = 0; k < 3; ++k) {
            V3 r{form.pectoral.x, form.pectoral.y + rh * rise[k], rootZ};
            root.push_back(r);
            // The edge widens to half the fin's height either way: a height of 0.05 gives a root
            // of +-0.015 and an edge of +-0.025.
            edge.push_back(V3Add(V3Add(r, V3Scale(d, len * reach[k])), {0, (fh - rh) * rise[k], 0}));
        }
        const size_t first = mesh.vertices.size();
        AppendDoubleSidedStrip(mesh, root, edge, V3Cross(d, {0, 1, 0}), uvOf);
        // Replaces the side-view coordinates with the swatch. This depends on the strip's vertex
        // order: root and edge alternating, three pairs to a side. Vertex 3, the middle edge
        // point, gets u = 0.35 and v = 0.95.
        for (size_t k = first; k < mesh.vertices.size(); ++k) {
            const size_t i = (k - first) % 6;
            mesh.vertices[k].u = (i % 2) ? kSwatchU1 : kSwatchU0;
            mesh.vertices[k].v = kSwatchV0 + (kSwatchV1 - kSwatchV0) * float(i / 2) / 2;
        }
    }

    // The swimming wave bends everything sideways; normals follow the shear.
    for (MdlVertex& v : mesh.vertices) {
        const float e = 0.002f;
        // Slope of the wave by central difference. The sway is defined in authoring units, so it
        // must be evaluated before x is scaled below.
        float slope = (Sway(form, v.x + e, t) - Sway(form, v.x - e, t)) / (2 * e);
        v.z += Sway(form, v.x, t);
        // Shifting z by a function of x tilts a normal's x by minus the slope times its z; y and z
        // keep their proportion.
        V3 n = V3Normalize({v.nx - slope * v.nz, v.ny, v.nz});
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
        v.x *= form.length;
        v.y *= form.length;
        v.z *= form.length;
    }
    return mesh;
}

std::vector<Mesh> MakeFishFrames(const FishForm& form, int count)
{
    return MakeFrames(count, true, [&](float t) { return MakeFishFrame(form, t); });
}

namespace {

// Finds where p lies on a fin strip: along the root (0..1) and out towards the edge.
bool LocateOnFin(const MedianFin& fin, P2 p, float* along, float* out)
{
    // Root and edge are paired by index, so surplus points on the longer line are ignored.
    const size_t n = std::min(fin.root.size(), fin.edge.size());
    for (size_t i = 0; i + 1 < n; ++i) {
        const P2 corners[4] = {fin.root[i], fin.root[i + 1], fin.edge[i + 1], fin.edge[i]};
        const float ca[4] = {float(i), float(i + 1), float(i + 1), float(i)}, co[4] = {0, 0, 1, 1};
        // Each quad between two rays is split along the diagonal from its first root corner to the
        // opposite edge corner, and p is tested against both halves.
        for (int tri = 0; tri < 2; ++tri) {
            const int a = 0, b = tri == 0 ? 1 : 2, c = tri == 0 ? 2 : 3;
            float d = (corners[b].y - corners[c].y) * (corners[a].x - corners[c].x) +
                      (corners[c].x - corners[b].x) * (corners[a].y - corners[c].y);
            // A triangle without area, as where root and edge meet, would divide by zero.
            if (std::fabs(d) < 1e-12f) continue;
            float l1 = ((corners[b].y - corners[c].y) * (p.x - corners[c].x) + (corners[c].x - corners[b].x) * (p.y - corners[c].y)) / d;
            float l2 = ((corners[c].y - corners[a].y) * (p.x - corners[c].x) + (corners[a].x - corners[c].x) * (p.y - corners[c].y)) / d;
            // The three weights add up to 1, and p is inside when none is negative. They also
            // blend the corner values: the centre of the first triangle on a fin of three pairs
            // gives along = (0 + 1 + 1) / 3 / 2 = 1/3 and out = 1/3.
            float l3 = 1 - l1 - l2;
            if (l1 < 0 || l2 < 0 || l3 < 0) continue;
            *along = (l1 * ca[a] + l2 * ca[b] + l3 * ca[c]) / float(n - 1);
            *out = l1 * co[a] + l2 * co[b] + l3 * co[c];
            return true;
        }
    }
    return false;
}

// Nearest distance from p to the fin's outer line, with the position along it counted by point
// index, as in LocateOnFin. With fewer than two points it returns 1e9 and leaves *along alone.
float DistanceToEdge(const MedianFin& fin, P2 p, float* along)
{
    float best = 1e9f;
    const size_t n = fin.edge.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        P2 a = fin.edge[i], b = fin.edge[i + 1];
        float dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the segment; a segment of no length counts as its
        // first point.
        float k = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0f, 1.0f) : 0;
        float d = std::hypot(p.x - a.x - k * dx, p.y - a.y - k * dy);
        if (d < best) {
            best = d;
            *along = (float(i) + k) / float(n - 1);
        }
    }
    return best;
}

// Alpha is kept; a factor above 1 brightens, which the mottling uses.
Rgba Darken(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

// Paints at twice the size each way and shrinks at the end. The form needs at least one body
// station, since its ends are read unchecked.
Image PaintFishSkin(const FishForm& form, int width, int height, const Rgba& iris,
                    const std::function<Rgba(const SkinPoint&)>& colour)
{
    const int ss = 2, w = width * ss, h = height * ss;
    const SkinFrame frame = FrameOf(form);
    const float xNose = form.body.front().x, xTail = form.body.back().x;
    Image big = MakeImage(w, h);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const float u = (float(px) + 0.5f) / float(w), v = (float(py) + 0.5f) / float(h);
            SkinPoint sp{FishPart::Outside, -1, 0, 0, 0, 0, 0, 0, u, v};
            Rgba c;
            // The split is halfway across the gap, at v = 0.8925, so each area's colour runs on
            // past its own border.
            if (v > (kSideBottom + kSwatchV0) / 2) {
                // The strip has no place on the fish: x, y, s and up stay 0 here, and the callback
                // has to work from along, out, u and v.
                sp.part = FishPart::SideFin;
                sp.along = std::clamp((v - kSwatchV0) / (kSwatchV1 - kSwatchV0), 0.0f, 1.0f);
                sp.out = std::clamp((u - kSwatchU0) / (kSwatchU1 - kSwatchU0), 0.0f, 1.0f);
                c = colour(sp);
                if (u < kSwatchU1 + 0.02f && form.pectoralLength > 0) {
                    // Distance to the nearest of seven evenly spaced rays, 0 to 0.5. At along =
                    // 0.3 it is 0.1, which darkens to about 0.91.
                    float ray = std::fabs(std::remainder(sp.along * 7, 1.0f));
                    c = Darken(c, 0.88f + 0.12f * Smooth(0.05f, 0.2f, ray));
                    c = MixRgba(c, {1, 1, 1, 1}, 0.3f * sp.out * sp.out * sp.out);
                }
                PixelAt(big, px, py) = PackArgb(c);
                continue;
            }
            const float x = frame.x0 + u * (frame.x1 - frame.x0);
            const float y = frame.y1 - v / kSideBottom * (frame.y1 - frame.y0);
            sp.x = x;
            sp.y = y;
            sp.s = std::clamp(0.5f - x, 0.0f, 1.0f);
            float top, bottom;
            FishBodyAt(form, x, &top, &bottom);
            const bool inBodyX = x <= xNose && x >= xTail;
            // The body is tested before the fins because their roots lie inside it. Among
            // overlapping fins, the first in the list wins.
            if (inBodyX && y <= top && y >= bottom) {
                sp.part = FishPart::Body;
                sp.up = top > bottom ? (y - bottom) / (top - bottom) : 0.5f;
            } else {
                for (size_t f = 0; f < form.fins.size(); ++f)
                    if (LocateOnFin(form.fins[f], {x, y}, &sp.along, &sp.out)) {
                        sp.part = FishPart::Fin;
                        sp.fin = int(f);
                        break;
                    }
            }
            if (sp.part == FishPart::Outside) {
                // Beyond the outline: carry on the colour of the nearest part, so that the
                // smaller mip levels do not bleed a foreign colour into the edges.
                float best = inBodyX ? std::min(std::fabs(y - top), std::fabs(y - bottom)) : 1e9f;
                // The body is the fallback, with the back's or belly's colour. Beyond nose and
                // tail its distance is set to 1e9, so a fin with an edge takes over there.
                sp.part = FishPart::Body;
                sp.up = y > top ? 1.0f : 0.0f;
                for (size_t f = 0; f < form.fins.size(); ++f) {
                    float along = 0, d = DistanceToEdge(form.fins[f], {x, y}, &along);
                    if (d < best) {
                        best = d;
                        sp.part = FishPart::Fin;
                        sp.fin = int(f);
                        sp.along = along;
                        sp.out = 1;
                    }
                }
            }
            c = colour(sp);
            if (sp.part == FishPart::Body) {
                // Scales: a staggered lattice of faint darker rims, and a little mottling.
                const float cell = 0.021f;
                float gx = x / cell, gy = y / (cell * 0.87f);
                // Odd rows shift by half a cell. Below y = 0 the remainder is -1 and the shift
                // -0.5, which gives the same stagger.
                float row = std::floor(gy), shift = std::fmod(row, 2.0f) * 0.5f;
                float fx = gx + shift - std::floor(gx + shift) - 0.5f, fy = gy - row - 0.5f;
                float rim = Smooth(0.25f, 0.5f, std::sqrt(fx * fx + fy * fy));
                float n = PeriodicFbm(x * 24 + 16, y * 24 + 16, 5, 32, 32, 8, 3, 0.5f);
                // Rims darken by at most 3.2% at the nose and 8% at the tail.
                c = Darken(c, (1 - 0.08f * rim * (0.4f + 0.6f * sp.s)) * (1 + 0.05f * n));
                // The gill cover's edge behind the eye and the mouth at the nose.
                const float gr = form.eyeRadius * 3.4f;
                // The 0.8 stretches the circle upright, and only the part behind the eye is drawn.
                // With the default eye the line crosses eye height at x = 0.398 - 0.102 = 0.296.
                float gd = std::hypot(x - (form.eye.x + form.eyeRadius * 0.6f), (y - form.eye.y) * 0.8f);
                if (x < form.eye.x && form.eyeRadius > 0) c = Darken(c, 1 - 0.3f * (1 - Smooth(0.0f, 0.006f, std::fabs(gd - gr))));
                const BodyStation& ns = form.body.front();
                float mouthY = 0.5f * (ns.top + ns.bottom) - 0.004f;
                // The distance is purely vertical for the first 0.035 behind the nose, which draws
                // a level line; further back it rounds off the line's end.
                float md = std::hypot(std::max(0.0f, (xNose - 0.035f) - x), y - mouthY);
                if (x > xNose - 0.05f) c = Darken(c, 1 - 0.55f * (1 - Smooth(0.0f, 0.006f, md)));
            } else if (sp.part == FishPart::Fin) {
                const MedianFin& fin = form.fins[sp.fin];
                // Rays are spaced by the root's end-to-end length, so large fins get more: a root
                // 0.4 long has 18, and short ones at least 4.
                float rays = std::max(4.0f, 45.0f * std::hypot(fin.root.front().x - fin.root.back().x,
                                                              fin.root.front().y - fin.root.back().y));
                float ray = std::fabs(std::remainder(sp.along * rays, 1.0f));
                c = Darken(c, 0.86f + 0.14f * Smooth(0.06f, 0.22f, ray));
                c = MixRgba(c, {1, 1, 1, 1}, 0.25f * std::pow(sp.out, 4.0f));
            }
            // The eye sits on top of everything: dark pupil, coloured iris, a glint.
            float ed = form.eyeRadius > 0 ? std::hypot(x - form.eye.x, y - form.eye.y) / form.eyeRadius : 1e9f;
            if (ed < 1.3f) {
                Rgba e = MixRgba({0.02f, 0.02f, 0.03f, 1}, iris, Smooth(0.5f, 0.62f, ed));
                e = MixRgba(e, Darken(iris, 0.45f), Smooth(0.8f, 1.0f, ed));
                float gd = std::hypot(x - (form.eye.x + 0.28f * form.eyeRadius), y - (form.eye.y + 0.3f * form.eyeRadius));
                e = MixRgba(e, {1, 1, 1, 1}, 0.9f * (1 - Smooth(0.08f, 0.16f, gd / form.eyeRadius)));
                // The eye fades into the skin between 1.0 and 1.12 radii, well within the 1.3
                // cut-off, so no hard border shows.
                c = MixRgba(e, c, Smooth(1.0f, 1.12f, ed));
            }
            c.a = 1;
            PixelAt(big, px, py) = PackArgb(c);
        }
    return ResizeImage(big, width, height);
}
