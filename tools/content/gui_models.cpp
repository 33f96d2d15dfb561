#include "content/gui_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "content/gui_layout.h"
#include "lib/dds_writer.h"
#include "lib/font_raster.h"
#include "lib/mesh_builder.h"
#include "lib/noise.h"
#include "lib/outline_builder.h"
#include "lib/texture_builders.h"

namespace {

using namespace gui_layout;

constexpr float kPi = 3.14159265358979f;
constexpr int kAtlas = 1024;

// Where each part's picture lies in the shared texture (pixels). Planar pictures keep
// the aspect of the part they cover; gutters keep mip levels from mixing neighbours.
struct Region {
    int x, y, w, h;
    UvRect Uv() const { return PixelRect(x, y, w, h, kAtlas, kAtlas); }
};
constexpr Region kGlass{0, 0, 1024, 546};
constexpr Region kInfoFace{0, 560, 560, 376};
constexpr Region kFrameStrip{576, 560, 448, 32};
constexpr Region kMetalStrip{576, 600, 448, 32};
constexpr Region kBladeStrip{576, 640, 448, 32};
constexpr Region kPearl{576, 680, 64, 64};
constexpr Region kButtonFace{576, 752, 320, 64};
constexpr Region kLargeFace{576, 824, 384, 68};
constexpr Region kEditFace{576, 900, 440, 56};
constexpr Region kArrowFace{0, 944, 80, 64};
constexpr Region kCursorFace{96, 944, 64, 64};

float Smoothstep(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgba Hex(uint32_t rgb, float alpha = 1) { return RgbaFromHex(rgb, alpha); }

Rgba Brighten(Rgba c, float amount) { return {c.r + amount, c.g + amount, c.b + amount, c.a}; }

// Paints a region from a function of the part's own coordinates: the region's top-left
// corner is (x0, y1), its bottom-right (x1, y0). A few pixels around it are painted too,
// with the shape continued, so that mip levels stay clean at the edges.
void PaintRegion(Image& image, const Region& r, float x0, float y0, float x1, float y1,
                 const std::function<Rgba(float x, float y, float pixel)>& shade)
{
    const float sx = (x1 - x0) / float(r.w), sy = (y1 - y0) / float(r.h);
    const int pad = 4;
    for (int py = std::max(0, r.y - pad); py < std::min(image.height, r.y + r.h + pad); ++py)
        for (int px = std::max(0, r.x - pad); px < std::min(image.width, r.x + r.w + pad); ++px) {
            float mx = x0 + (float(px - r.x) + 0.5f) * sx, my = y1 - (float(py - r.y) + 0.5f) * sy;
            PixelAt(image, px, py) = PackArgb(shade(mx, my, std::fabs(sx)));
        }
}

// A pressable face: a sand-coloured rim around a glossy sea-green face, with a dark
// groove between them. `distance` is the shape's signed distance, `top` and `bottom`
// the face's extent.
Rgba ButtonShade(float d, float y, float bottom, float top, float rim)
{
    const float t = std::clamp((top - y) / (top - bottom), 0.0f, 1.0f);
    Rgba rimColour = MixRgba(Hex(0xF7E9C0), Hex(0xC4A772), t);
    Rgba face = MixRgba(Hex(0x4ED6B4), Hex(0x0F7A63), Smoothstep(0.05f, 1.0f, t));
    // The gloss: a soft light band over the upper half, kept off the rim.
    float gloss = 0.30f * Smoothstep(0.62f, 0.2f, t) * Smoothstep(-rim - 0.6f, -rim - 3.0f, d);
    face = Brighten(face, gloss);
    Rgba groove = Hex(0x0A3D3A);
    Rgba c = MixRgba(face, groove, Smoothstep(-rim - 1.6f, -rim - 0.5f, d));
    return MixRgba(c, rimColour, Smoothstep(-rim - 0.4f, -rim + 0.2f, d));
}

Image PaintMenuAtlas()
{
    Image atlas = MakeImage(kAtlas, kAtlas, PackArgb(Hex(0x0C4460)));
    const Image caustic = MakeCausticFrame(256, 5, 32, 812);
    auto causticAt = [&](float x, float y) {
        int ix = ((int(std::floor(x)) % 256) + 256) % 256, iy = ((int(std::floor(y)) % 256) + 256) % 256;
        return UnpackArgb(PixelAt(caustic, ix, iy)).g;
    };

    // Glass: deep water-blue, lighter towards the top and at the frame, with a faint
    // engraved line, a soft sheen and a trace of caustics. Lighting only darkens it
    // (faces towards the camera get the ambient light alone), so it is painted light.
    const float gx = kWindowHalfWidth, gBottom = kWindowCentreY - kWindowHalfHeight,
                gTop = kWindowCentreY + kWindowHalfHeight;
    PaintRegion(atlas, kGlass, -gx, gBottom, gx, gTop, [&](float x, float y, float) {
        float d = RoundedRectDistance(x, y, 0, kWindowCentreY, kWindowHalfWidth, kWindowHalfHeight, kWindowCorner);
        float t = (gTop - y) / (gTop - gBottom);
        Rgba c = MixRgba(Hex(0x2F88AA, 0.70f), Hex(0x0E4A68, 0.80f), t);
        float edge = Smoothstep(-17, -kWindowTube, d);
        c = MixRgba(c, Hex(0x62C4DE, 0.86f), 0.55f * edge * edge);
        float line = std::exp(-((d + 11.5f) * (d + 11.5f)) / 0.35f);
        c = Brighten(c, 0.16f * line);
        c.a += 0.06f * line;
        float sheen = std::exp(-std::pow((0.55f * x + (y - 10) + 35) / 22.0f, 2.0f)) * Smoothstep(40, -60, x);
        c = Brighten(c, 0.08f * sheen);
        float k = causticAt(x * 2.2f, y * 2.2f) * (1 - t * 0.6f);
        c = Brighten(c, 0.07f * k);
        c.a = std::min(1.0f, c.a + 0.04f * k);
        return c;
    });

    // The info board: pale stone with a fine grain, a bevelled rim and an engraved
    // double border with a dot in each corner.
    const float iBottom = kInfoCentreY - kInfoHalfHeight, iTop = kInfoCentreY + kInfoHalfHeight;
    PaintRegion(atlas, kInfoFace, -kInfoHalfWidth, iBottom, kInfoHalfWidth, iTop, [&](float x, float y, float) {
        float d = RoundedRectDistance(x, y, 0, kInfoCentreY, kInfoHalfWidth, kInfoHalfHeight, kInfoCorner);
        float t = (iTop - y) / (iTop - iBottom);
        float grain = PeriodicFbm(x * 0.12f + 40, y * 0.12f + 40, 0.3f, 64, 64, 4, 4, 0.55f);
        Rgba c = MixRgba(Hex(0xF4ECD6), Hex(0xE0D2AE), t);
        c = Brighten(c, 0.035f * grain);
        float line1 = Smoothstep(0.9f, 0.3f, std::fabs(d + kInfoBorder + 1));
        float line2 = Smoothstep(0.6f, 0.15f, std::fabs(d + kInfoBorder - 1.6f));
        c = MixRgba(c, Hex(0xA88F5E), 0.85f * line1);
        c = MixRgba(c, Hex(0xBCA577), 0.6f * line2);
        const float cx = kInfoHalfWidth - kInfoBorder - 5, cyTop = iTop - kInfoBorder - 5, cyBottom = iBottom + kInfoBorder + 5;
        for (float sy : {cyTop, cyBottom})
            for (float sx : {-cx, cx}) {
                float r = std::hypot(x - sx, y - sy);
                c = MixRgba(c, Hex(0xA88F5E), Smoothstep(2.2f, 1.6f, r));
            }
        return MixRgba(c, MixRgba(Hex(0xD9C391), Hex(0xB99F69), t), Smoothstep(-3.4f, -2.6f, d));
    });

    // Strips wrapped around tubes and parts: across the strip is around the tube.
    PaintRegion(atlas, kFrameStrip, 0, 0, 1, 1, [&](float s, float v, float) {
        float around = 1 - v;  // 0 at the front, 0.25 outside, 0.5 at the back
        float front = 0.5f + 0.5f * std::cos(2 * kPi * around);
        Rgba c = MixRgba(Hex(0xC9AE74), Hex(0xF2E0AE), front);
        float streak = PeriodicNoise(s * 128, v * 4, 0, 128, 4, 1);
        return Brighten(c, 0.03f * streak);
    });
    PaintRegion(atlas, kMetalStrip, 0, 0, 1, 1, [&](float s, float v, float) {
        float front = 0.5f + 0.5f * std::cos(2 * kPi * (1 - v));
        Rgba c = MixRgba(Hex(0x7A5A34), Hex(0xB98F58), front);
        return Brighten(c, 0.04f * PeriodicNoise(s * 64, v * 8, 0.5f, 64, 8, 1));
    });
    PaintRegion(atlas, kBladeStrip, 0, 0, 1, 1, [&](float, float v, float) {
        return MixRgba(Hex(0x9AD7E0), Hex(0x2F7484), Smoothstep(0.9f, 0.1f, v));
    });
    PaintRegion(atlas, kPearl, 0, 0, 1, 1, [&](float s, float v, float) {
        // Lit from above it brightens by more than half: painted dim, with a blush of
        // colour that shifts around it.
        float shimmer = 0.5f + 0.5f * std::sin(2 * kPi * (s * 3 + 0.5f * v));
        Rgba c = MixRgba(Hex(0xE0C6B6), Hex(0xBFC2D2), shimmer);
        return MixRgba(c, Hex(0x7A6A66), Smoothstep(0.55f, 0.0f, v));
    });

    // Buttons: each picture is the button seen from the front, its rim where the
    // bevel is.
    const ButtonModel& button = kButtonModels[0];
    PaintRegion(atlas, kButtonFace, -button.halfWidth, -button.halfHeight, button.halfWidth, button.halfHeight,
                [&](float x, float y, float) {
                    float d = RoundedRectDistance(x, y, 0, 0, button.halfWidth, button.halfHeight, button.halfHeight);
                    return ButtonShade(d, y, -button.halfHeight, button.halfHeight, 2.6f);
                });
    const ButtonModel& large = kButtonModels[1];
    PaintRegion(atlas, kLargeFace, -large.halfWidth, -large.halfHeight, large.halfWidth, large.halfHeight,
                [&](float x, float y, float) {
                    float d = RoundedRectDistance(x, y, 0, 0, large.halfWidth, large.halfHeight, large.halfHeight);
                    return ButtonShade(d, y, -large.halfHeight, large.halfHeight, 2.8f);
                });
    const ButtonModel& edit = kButtonModels[4];
    PaintRegion(atlas, kEditFace, -edit.halfWidth, -edit.halfHeight, edit.halfWidth, edit.halfHeight,
                [&](float x, float y, float) {
                    float d = RoundedRectDistance(x, y, 0, 0, edit.halfWidth, edit.halfHeight, 5);
                    float t = (edit.halfHeight - y) / (2 * edit.halfHeight);
                    Rgba slot = MixRgba(Hex(0x021018), Hex(0x0B3447), Smoothstep(0.1f, 0.8f, t));
                    Rgba rim = MixRgba(Hex(0xF7E9C0), Hex(0xC4A772), t);
                    Rgba c = MixRgba(slot, Hex(0x5FB9CF), 0.5f * Smoothstep(-3.0f, -2.3f, d));
                    return MixRgba(c, rim, Smoothstep(-2.3f, -1.8f, d));
                });
    const Outline arrow = MakeRoundedPolygon({{-10, 0, 0}, {10, -8, 0}, {10, 8, 0}}, 3, 8);
    PaintRegion(atlas, kArrowFace, -10, -8, 10, 8, [&](float x, float y, float) {
        return ButtonShade(OutlineDistance(arrow, x, y), y, -8, 8, 1.8f);
    });
    PaintRegion(atlas, kCursorFace, 0, -0.6f, 0.6f, 0, [&](float, float y, float) {
        float t = std::clamp(-y / 0.6f, 0.0f, 1.0f);
        return MixRgba(Hex(0xFFFFFF), Hex(0xA8E4F0), t);
    });
    return atlas;
}

// Faces towards the camera light only by the ambient light; bending their normals a
// little upwards lets the light from above reach them, which keeps boards and buttons
// bright. Both flat sides bend up, so the window looks the same after a half turn.
void BendFlatNormalsUp(Mesh& mesh, float angle)
{
    for (MdlVertex& v : mesh.vertices) {
        if (std::fabs(v.nz) < 0.97f) continue;
        v.ny = std::sin(angle);
        v.nz = (v.nz < 0 ? -1.0f : 1.0f) * std::cos(angle);
        v.nx = 0;
    }
}

bool WriteModel(const std::string& folder, const char* name, const std::vector<Mesh>& frames,
                const std::string& texture)
{
    if (frames.empty()) {
        std::fprintf(stderr, "gui: %s has frames of different shapes\n", name);
        return false;
    }
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "gui: %s frame %zu triangle %d is wound against its normals\n", name, k, bad);
            return false;
        }
    return WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, texture));
}

Mesh Tinted(Mesh mesh, const Region& region)
{
    MapIntoRect(mesh, region.Uv());
    return mesh;
}

// The window: the glass pane in its round frame, a pearl on each corner, two thrusters
// under the bottom corners (where the menu's bubbles rise) and the mount of the rotor.
// It turns half round between forms, so front and back are alike.
Mesh MakeWindow()
{
    const Outline rim = MakeRoundedRect(0, kWindowCentreY, kWindowHalfWidth, kWindowHalfHeight, kWindowCorner, 10);
    Mesh window = Tinted(MakeOutlineTube(rim, kWindowTube, 16), kFrameStrip);
    const float cornerX = kWindowHalfWidth - kWindowCorner * (1 - 0.7071f);
    const float cornerTop = kWindowCentreY + kWindowHalfHeight - kWindowCorner * (1 - 0.7071f);
    const float cornerBottom = kWindowCentreY - kWindowHalfHeight + kWindowCorner * (1 - 0.7071f);
    const Mesh pearl = Tinted(MakeSphere(8.6f, 28, 14), kPearl);
    for (float y : {cornerTop, cornerBottom})
        for (float x : {-cornerX, cornerX}) AppendMesh(window, pearl, {{1, 1, 1}, {0, 1, 0}, 0, {x, y, 0}});
    const float bottom = kWindowCentreY - kWindowHalfHeight;
    const Mesh nozzle = Tinted(MakeCylinder(4.0f, 3.5f, 16, true), kMetalStrip);
    const Mesh lip = Tinted(MakeTorus(4.0f, 1.3f, 20, 8), kMetalStrip);
    for (float x : {-65.0f, 65.0f}) {
        AppendMesh(window, nozzle, {{1, 1, 1}, {0, 1, 0}, 0, {x, bottom - 3.5f, 0}});
        AppendMesh(window, lip, {{1, 1, 1}, {0, 1, 0}, 0, {x, bottom - 7.0f, 0}});
    }
    const float top = kWindowCentreY + kWindowHalfHeight;
    AppendMesh(window, Tinted(MakeSphere(6.0f, 20, 10), kMetalStrip), {{1, 0.8f, 1}, {0, 1, 0}, 0, {0, top + 1.5f, 0}});
    AppendMesh(window, Tinted(MakeCylinder(1.6f, 3.0f, 12, false), kMetalStrip), {{1, 1, 1}, {0, 1, 0}, 0, {0, top + 8, 0}});
    // The glass last: drawn after the frame, it does not hide the frame's inner edge.
    Mesh glass = MakeOutlinePane(rim, -0.8f, true);
    AppendMesh(glass, MakeOutlinePane(rim, 0.8f, false));
    MapPlanar(glass, -kWindowHalfWidth, kWindowCentreY - kWindowHalfHeight, kWindowHalfWidth,
              kWindowCentreY + kWindowHalfHeight, kGlass.Uv(), true);
    AppendMesh(window, glass);
    return window;
}

// A propeller blade: a thin rounded slab from `inner` to `outer` along +x, lying flat
// and pitched about its own length.
Mesh MakeBlade(float inner, float outer, float rootHalfWidth, float tipHalfWidth, float pitch)
{
    const Outline outline = MakeRoundedPolygon(
        {{inner, -rootHalfWidth, 0}, {outer, -tipHalfWidth, 0}, {outer, tipHalfWidth, 0}, {inner, rootHalfWidth, 0}},
        std::min(rootHalfWidth, tipHalfWidth) * 0.9f, 6);
    Mesh blade = MakeBevelledSlab(outline, 0.6f, 0.5f, 2);
    for (MdlVertex& v : blade.vertices) {
        v.u = (v.x - inner) / (outer - inner);
        v.v = 0.5f + 0.5f * v.nz;
    }
    MapIntoRect(blade, kBladeStrip.Uv());
    TransformMesh(blade, {{1, 1, 1}, {1, 0, 0}, pitch, {0, 0, 0}});
    return blade;
}

// The rotor above the window: a three-bladed propeller turning about the vertical axis.
Mesh MakeRotor()
{
    const float height = kWindowCentreY + kWindowHalfHeight + 12;
    Mesh rotor = Tinted(MakeSphere(3.4f, 16, 8), kMetalStrip);
    TransformMesh(rotor, {{1, 0.8f, 1}, {0, 1, 0}, 0, {0, height, 0}});
    const Mesh blade = MakeBlade(2.5f, 28, 2.6f, 4.2f, 0.35f);
    for (int b = 0; b < 3; ++b) {
        // Flat in the x-z plane: the blade's face turned to look up.
        Mesh flat = blade;
        TransformMesh(flat, {{1, 1, 1}, {1, 0, 0}, kPi / 2, {0, 0, 0}});
        AppendMesh(rotor, flat, {{1, 1, 1}, {0, 1, 0}, 2 * kPi * float(b) / 3, {0, height, 0}});
    }
    return rotor;
}

// The info board: a stone tablet hung from the rotors' axle by two posts.
Mesh MakeInfo()
{
    const Outline outline = MakeRoundedRect(0, kInfoCentreY, kInfoHalfWidth, kInfoHalfHeight, kInfoCorner, 10);
    Mesh board = MakeBevelledSlab(outline, 3, 2.6f, 4);
    MapPlanar(board, -kInfoHalfWidth, kInfoCentreY - kInfoHalfHeight, kInfoHalfWidth, kInfoCentreY + kInfoHalfHeight,
              kInfoFace.Uv(), true);
    BendFlatNormalsUp(board, 0.45f);
    Mesh info;
    const float top = kInfoCentreY + kInfoHalfHeight;
    const float postHalf = (kRotorsHeight - top) / 2;
    const Mesh post = Tinted(MakeCylinder(1.9f, postHalf, 12, false), kMetalStrip);
    const Mesh ring = Tinted(MakeTorus(3.8f, 1.3f, 20, 8), kMetalStrip);
    for (float x : {-96.0f, 96.0f}) {
        AppendMesh(info, post, {{1, 1, 1}, {0, 1, 0}, 0, {x, top + postHalf, 0}});
        AppendMesh(info, ring, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {x, kRotorsHeight, 0}});
    }
    AppendMesh(info, board);
    return info;
}

// The twin rotors over the info board: an axle along x with a four-bladed propeller at
// each end, turning about the axle (the board slides in and out sideways).
Mesh MakeRotors()
{
    Mesh rotors = Tinted(MakeCylinder(2.2f, 108, 16, false), kMetalStrip);
    TransformMesh(rotors, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, 0, 0}});
    const Mesh hub = Tinted(MakeSphere(4.2f, 16, 8), kMetalStrip);
    const Mesh blade = MakeBlade(3, 16, 2.2f, 3.4f, 0.4f);
    for (float x : {-112.0f, 112.0f}) {
        AppendMesh(rotors, hub, {{1.3f, 1, 1}, {0, 1, 0}, 0, {x, 0, 0}});
        for (int b = 0; b < 4; ++b) {
            // Radial in the y-z plane: the blade along +y, then turned about the axle.
            Mesh radial = blade;
            TransformMesh(radial, {{1, 1, 1}, {0, 0, 1}, kPi / 2, {0, 0, 0}});
            AppendMesh(rotors, radial, {{1, 1, 1}, {1, 0, 0}, kPi / 2 * float(b) + 0.4f, {x, 0, 0}});
        }
    }
    return rotors;
}

// The small logo under the menus. The game draws it through Scaling(3, 4, 3), a
// quarter turn about x (model z becomes height, model y depth) and a move to
// (0, -200, 20); the quad is laid out so that it then leans back 45 degrees, facing
// the cameras that look down on the menus.
Mesh MakeMiniLogo()
{
    const float halfWidth = 96, halfHeight = 24, lean = 0.7071f;
    auto model = [](float X, float Y, float Z) { return V3{X / 3, -Z / 4, Y / 3}; };
    Mesh logo;
    // Corners in the game's world, relative to the logo's position: up the slope is
    // (0, lean, lean).
    V3 a = model(-halfWidth, -halfHeight * lean, -halfHeight * lean);
    V3 b = model(halfWidth, -halfHeight * lean, -halfHeight * lean);
    V3 c = model(halfWidth, halfHeight * lean, halfHeight * lean);
    V3 d = model(-halfWidth, halfHeight * lean, halfHeight * lean);
    // The normal in model space, from the corners (drawn through the game's matrix it
    // faces up the slope towards the cameras).
    V3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z};
    V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / l, n.y / l, n.z / l};
    if (n.y < 0) n = {-n.x, -n.y, -n.z};
    uint16_t ia = PushVertex(logo, a, n, 0, 1), ib = PushVertex(logo, b, n, 1, 1);
    uint16_t ic = PushVertex(logo, c, n, 1, 0), id = PushVertex(logo, d, n, 0, 0);
    // (a, b, c) runs counter-clockwise seen from above (+y), the side the normal is on.
    V3 ab{b.x - a.x, b.y - a.y, b.z - a.z}, ac{c.x - a.x, c.y - a.y, c.z - a.z};
    V3 cross{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    if (cross.x * n.x + cross.y * n.y + cross.z * n.z > 0) {
        PushTriangle(logo, ia, ib, ic);
        PushTriangle(logo, ia, ic, id);
    } else {
        PushTriangle(logo, ia, ic, ib);
        PushTriangle(logo, ia, id, ic);
    }
    return logo;
}

Mesh MakeButton(const ButtonModel& m, const Region& face, float radius, float halfDepth, float bevel)
{
    Mesh button = MakeBevelledSlab(MakeRoundedRect(0, 0, m.halfWidth, m.halfHeight, radius, 10), halfDepth, bevel, 4);
    MapPlanar(button, -m.halfWidth, -m.halfHeight, m.halfWidth, m.halfHeight, face.Uv());
    BendFlatNormalsUp(button, 0.4f);
    // In front of the glass, which lies within a unit of the window's plane.
    TransformMesh(button, {{1, 1, 1}, {0, 1, 0}, 0, {0, 0, -halfDepth + 1}});
    return button;
}

// The arrows that step through the options and the saved players.
Mesh MakeArrowButton(bool right)
{
    Mesh arrow = MakeBevelledSlab(MakeRoundedPolygon({{-10, 0, 0}, {10, -8, 0}, {10, 8, 0}}, 3, 8), 2.2f, 1.8f, 4);
    MapPlanar(arrow, -10, -8, 10, 8, kArrowFace.Uv());
    BendFlatNormalsUp(arrow, 0.4f);
    // Mirrored by x, picture and all, for the right one.
    TransformMesh(arrow, {{right ? -1.0f : 1.0f, 1, 1}, {0, 1, 0}, 0, {0, 0, -1.2f}});
    return arrow;
}

// The cursor: an arrow head with a stem, its tip at the origin. Its frames are the click
// clock: the arrow dips and springs back once.
std::vector<Mesh> MakeCursor()
{
    Mesh head = MakeBevelledSlab(MakeRoundedPolygon({{0, 0, 0}, {0, -0.5f, 0}, {0.34f, -0.36f, 0}}, 0.02f, 3), 0.04f,
                                 0.02f, 2);
    Mesh stem = MakeBevelledSlab(MakeRoundedRect(0, 0, 0.05f, 0.14f, 0.02f, 3), 0.035f, 0.02f, 2);
    AppendMesh(head, stem, {{1, 1, 1}, {0, 0, 1}, 0.55f, {0.17f, -0.45f, 0}});
    MapPlanar(head, 0, -0.6f, 0.6f, 0, kCursorFace.Uv());
    return MakeFrames(16, false, [&](float t) {
        Mesh m = head;
        float press = std::sin(kPi * t);
        float s = 1 - 0.2f * press;
        TransformMesh(m, {{s, s, s}, {0, 1, 0}, 0, {0, 0, 0.05f * press}});
        return m;
    });
}

// The picker travels with the cursor along the ray from the eye; the game stretches it
// threefold along x, so its 600 units reach past the far plane. It is a thin tube in
// short sections, so that the picking tree narrows it down quickly.
Mesh MakePicker()
{
    const float radius = 0.3f, half = 300;
    std::vector<ProfilePoint> profile{{0, half}, {radius, half}, {radius, half}};
    for (int k = 1; k < 30; ++k) profile.push_back({radius, half - 2 * half * float(k) / 30});
    profile.push_back({radius, -half});
    profile.push_back({radius, -half});
    profile.push_back({0, -half});
    Mesh picker = Tinted(MakeLathe(profile, 6), kMetalStrip);
    TransformMesh(picker, {{1, 1, 1}, {0, 0, 1}, -kPi / 2, {half, 0, 0}});
    return picker;
}

// "Abyssara" in warm sand-gold with a dark outline and a soft glow, a few bubbles beside
// it, on a transparent ground.
Image PaintMiniLogo()
{
    const int w = 512, h = 128;
    Image image = MakeImage(w, h, 0x00FFFFFF);
    FontFacePtr face = LoadFontFace(DejaVuPath("DejaVuSans-Bold.ttf"));
    if (!face) return {};
    const std::string name = "Abyssara";
    const float size = 92;
    const float width = MeasureTextLine(*face, name, size);
    const float x = (w - width) / 2 - 16, baseline = 92;
    std::vector<float> glow = TextCoverage(w, h, *face, name, size, x, baseline);
    std::vector<float> outline = glow;
    BlurChannel(glow, w, h, 6, 3, false);
    BlurChannel(outline, w, h, 2, 2, false);
    std::vector<float> fill = TextCoverage(w, h, *face, name, size, x, baseline);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            size_t i = size_t(py) * w + px;
            BlendPixel(image, px, py, Hex(0x7FD8EE), std::min(1.0f, glow[i] * 1.2f) * 0.45f);
            BlendPixel(image, px, py, Hex(0x06324A), std::min(1.0f, outline[i] * 3.0f));
            float t = std::clamp((float(py) - (baseline - 68)) / 72.0f, 0.0f, 1.0f);
            BlendPixel(image, px, py, MixRgba(Hex(0xFFF6DC), Hex(0xE2A955), t), fill[i]);
        }
    // Bubbles rising beside the name, smaller as they go up.
    const float bx = x + width + 18;
    AddBubble(image, bx, 86, 11, 0.9f);
    AddBubble(image, bx + 12, 56, 7.5f, 0.85f);
    AddBubble(image, bx + 4, 32, 5, 0.8f);
    return image;
}

}  // namespace

bool WriteGuiModels(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    bool ok = true;
    ok &= WriteModel(models, "Window", {MakeWindow()}, kMenuTexture);
    ok &= WriteModel(models, "Rotor", {MakeRotor()}, kMenuTexture);
    ok &= WriteModel(models, "Info", {MakeInfo()}, kMenuTexture);
    ok &= WriteModel(models, "Rotors", {MakeRotors()}, kMenuTexture);
    ok &= WriteModel(models, "minilogo", {MakeMiniLogo()}, "minilogo1.dds");
    ok &= WriteModel(models, "Button", {MakeButton(kButtonModels[0], kButtonFace, 10, 2.5f, 2.2f)}, kMenuTexture);
    ok &= WriteModel(models, "ButtonLarge", {MakeButton(kButtonModels[1], kLargeFace, 12, 2.8f, 2.4f)}, kMenuTexture);
    ok &= WriteModel(models, "ButtonLeft", {MakeArrowButton(false)}, kMenuTexture);
    ok &= WriteModel(models, "ButtonRight", {MakeArrowButton(true)}, kMenuTexture);
    ok &= WriteModel(models, "Editbox", {MakeButton(kButtonModels[4], kEditFace, 5, 1.5f, 1.2f)}, kMenuTexture);
    ok &= WriteModel(models, "Cursor", MakeCursor(), kMenuTexture);
    ok &= WriteModel(models, "Picker", {MakePicker()}, kMenuTexture);
    if (!ok) return false;
    const Image atlas = PaintMenuAtlas();
    const Image logo = PaintMiniLogo();
    if (logo.argb.empty()) {
        std::fprintf(stderr, "gui: no DejaVu Sans Bold for the logo\n");
        return false;
    }
    return WriteDdsFile(textures + "/" + kMenuTexture, atlas.argb, atlas.width, atlas.height, DDS_WRITE_ARGB8888,
                        true) &&
           WriteDdsFile(textures + "/minilogo1.dds", logo.argb, logo.width, logo.height, DDS_WRITE_ARGB8888, true);
}
