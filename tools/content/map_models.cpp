// The map's models in "Models\Common\": the chart and its backdrop, the caption board,
// the waypoint marker, the selection ripple, the window, buttons and tutorial frame that
// hang in front of the camera, and the small landmarks on the chart's islands.
//
// Sizes of the camera-attached parts follow where the map places them in front of the
// camera: the window at scale 0.3, 100 units ahead, its texts and buttons 99 ahead; the
// tutorial 270 ahead with its OK button 30 units nearer, unscaled.
#include <cmath>
#include <cstdio>

#include "content/fish_forms.h"
#include "content/map_content.h"
#include "lib/content_output.h"
#include "lib/outline_builder.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Maps the u, v of every vertex (0..1 over the shape) into a region of the 1024 atlas.
void IntoAtlas(Mesh& mesh, const MapAtlasBox& box)
{
    for (MdlVertex& v : mesh.vertices) {
        v.u = (box.x0 + v.u * (box.x1 - box.x0)) / 1024.0f;
        v.v = (box.y0 + v.v * (box.y1 - box.y0)) / 1024.0f;
    }
}

// A flat grid facing the camera (-z): finer than one quad, so that lighting per vertex
// stays even and nothing bends when the surface is seen at an angle.
Mesh MakePanel(float x0, float y0, float x1, float y1, float z, int cellsX, int cellsY)
{
    Mesh mesh;
    for (int j = 0; j <= cellsY; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            float u = float(i) / float(cellsX), v = float(j) / float(cellsY);
            PushVertex(mesh, {x0 + (x1 - x0) * u, y1 - (y1 - y0) * v, z}, {0, 0, -1}, u, v);
        }
    const int row = cellsX + 1;
    for (int j = 0; j < cellsY; ++j)
        for (int i = 0; i < cellsX; ++i) {
            uint16_t a = uint16_t(j * row + i), b = uint16_t(a + 1), c = uint16_t(a + row), d = uint16_t(c + 1);
            // Columns run along +x and rows along -y: (a, b, c) turns positively about -z.
            PushTriangle(mesh, a, b, c);
            PushTriangle(mesh, b, d, c);
        }
    return mesh;
}

// The waypoint marker: a map pin, its round head on a cone that stands on the chart, and
// a flat ring round its foot. Forty-six of them stand on the chart at once, so it is
// kept light: ten sides round, smooth normals do the rest.
Mesh MakeMarker()
{
    const float headY = 8, radius = 3;
    const int slices = 10;
    std::vector<ProfilePoint> profile;
    // The head from its top round to where the cone's side touches it.
    const float touch = kPi - std::acos(radius / headY);
    const int steps = 5;
    for (int i = 0; i <= steps; ++i) {
        float a = touch * float(i) / float(steps);
        profile.push_back({i == 0 ? 0 : radius * std::sin(a), headY + radius * std::cos(a)});
    }
    profile.push_back({0, 0});
    Mesh pin = MakeLathe(profile, slices);
    // The ring lies just above the chart, facing up.
    const float inner = 2.1f, outer = 3.1f, y = 0.25f;
    const uint16_t first = uint16_t(pin.vertices.size());
    for (int i = 0; i <= slices; ++i) {
        float a = 2 * kPi * float(i) / float(slices);
        float c = std::cos(a), s = std::sin(a);
        // Normals leaning in at the inner edge and out at the outer one shade it round.
        PushVertex(pin, {inner * c, y, inner * s}, {-0.6f * c, 0.8f, -0.6f * s}, 0.5f + 0.3f * c, 0.5f - 0.3f * s);
        PushVertex(pin, {outer * c, y, outer * s}, {0.6f * c, 0.8f, 0.6f * s}, 0.5f + 0.5f * c, 0.5f - 0.5f * s);
    }
    // Round from +x towards +z turns negatively about +y, as the ripple's rim.
    for (int i = 0; i < slices; ++i) {
        uint16_t a = uint16_t(first + 2 * i), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        PushTriangle(pin, a, c, b);
        PushTriangle(pin, b, c, d);
    }
    return pin;
}

// The selection ripple: a flat disc just above the chart, its texture turning with it.
Mesh MakeRippleDisc()
{
    Mesh disc;
    const float radius = 8, y = 0.3f;
    const int segments = 48;
    uint16_t centre = PushVertex(disc, {0, y, 0}, {0, 1, 0}, 0.5f, 0.5f);
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * float(i) / float(segments);
        PushVertex(disc, {radius * std::cos(a), y, radius * std::sin(a)}, {0, 1, 0}, 0.5f + 0.5f * std::cos(a),
                   0.5f - 0.5f * std::sin(a));
    }
    // The rim runs from +x towards +z, which turns negatively about +y.
    for (int i = 0; i < segments; ++i) PushTriangle(disc, centre, uint16_t(i + 2), uint16_t(i + 1));
    return disc;
}

// A button: a pill-shaped slab with rounded edges, its picture mapped across its front
// (the edges take the picture's rim).
Mesh MakeButton()
{
    Mesh slab = MakeBevelledSlab(MakeRoundedRect(kButtonCx, kButtonCy, kButtonHalfW, kButtonHalfH, kButtonHalfH, 7),
                                 1.5f, 1.2f, 2);
    MapPlanar(slab, kButtonCx - kButtonHalfW, kButtonCy - kButtonHalfH, kButtonCx + kButtonHalfW, kButtonCy + kButtonHalfH,
              PixelRect(int(kButtonArt.x0), int(kButtonArt.y0), int(kButtonArt.x1 - kButtonArt.x0),
                        int(kButtonArt.y1 - kButtonArt.y0), 1024, 1024));
    return slab;
}

// --- Landmarks on the islands. Their texture is a sheet of colour swatches. ---

enum Swatch {
    kCream, kRed, kDarkWood, kLightWood, kCoralPink, kCoralOrange, kMarble, kStone,
    kMossStone, kGold, kBasalt, kCastleStone, kEmber, kIceWhite, kIceBlue, kMetal,
};

Mesh Painted(Mesh mesh, Swatch swatch)
{
    float u = (float(swatch % 4) + 0.5f) / 4.0f, v = (float(swatch / 4) + 0.5f) / 4.0f;
    for (MdlVertex& vertex : mesh.vertices) {
        vertex.u = u;
        vertex.v = v;
    }
    return mesh;
}

Mesh Cone(float radius, float height, int slices)
{
    return MakeLathe({{0, height}, {radius, 0}, {radius, 0}, {0, 0}}, slices);
}

Mesh Frustum(float bottom, float top, float height, int slices)
{
    return MakeLathe({{0, height}, {top, height}, {top, height}, {bottom, 0}, {bottom, 0}, {0, 0}}, slices);
}

PartTransform At(float x, float y, float z, float angle = 0, V3 axis = {0, 1, 0}, V3 scale = {1, 1, 1})
{
    PartTransform t;
    t.position = {x, y, z};
    t.angle = angle;
    t.axis = axis;
    t.scale = scale;
    return t;
}

Mesh MakeLighthouse()
{
    Mesh m;
    AppendMesh(m, Painted(Frustum(3.2f, 3.4f, 1.2f, 10), kStone), At(0, -0.6f, 0));
    for (int band = 0; band < 4; ++band) {
        float y0 = 0.6f + 2.2f * float(band), r0 = 2.3f - 0.22f * float(band);
        AppendMesh(m, Painted(Frustum(r0, r0 - 0.22f, 2.2f, 10), band % 2 ? kRed : kCream), At(0, y0, 0));
    }
    AppendMesh(m, Painted(MakeCylinder(1.7f, 0.7f, 8, true), kGold), At(0, 10.1f, 0));
    AppendMesh(m, Painted(Frustum(2.2f, 2.2f, 0.4f, 10), kMetal), At(0, 9.2f, 0));
    AppendMesh(m, Painted(Cone(1.9f, 1.8f, 8), kRed), At(0, 10.8f, 0));
    return m;
}

Mesh MakeWreck()
{
    Mesh m;
    // The hull: a long half-sunk shell heeled over, a mast broken off beside it.
    Mesh hull = Painted(MakeSphere(1, 14, 7), kDarkWood);
    AppendMesh(m, hull, At(0, 0.2f, 0, 0.35f, {1, 0, 0}, {8.5f, 2.6f, 3.2f}));
    AppendMesh(m, Painted(MakeBox({6.5f, 0.25f, 2.2f}), kLightWood), At(0.5f, 1.9f, 0.5f, 0.35f, {1, 0, 0}));
    AppendMesh(m, Painted(MakeCylinder(0.35f, 3.6f, 5, true), kLightWood), At(1.5f, 5, -0.8f, 0.35f, {1, 0, 0}));
    AppendMesh(m, Painted(MakeCylinder(0.3f, 2.4f, 5, true), kLightWood), At(-5, 1.4f, 3.2f, 1.35f, {1, 0, 0.3f}));
    AppendMesh(m, Painted(MakeBox({0.2f, 2.2f, 1.6f}), kCream), At(1.5f, 6.2f, -1.2f, 0.35f, {1, 0, 0}));
    return m;
}

Mesh MakeCoral()
{
    Mesh m;
    // Branches fanning up from one foot, alternately pink and orange.
    for (int i = 0; i < 7; ++i) {
        float a = 2 * kPi * float(i) / 7.0f + 0.4f * float(i % 2);
        float tilt = 0.35f + 0.25f * float(i % 3) / 2.0f;
        float length = 3.2f + 1.3f * float((i * 5) % 3);
        Mesh branch = Painted(MakeCapsule(0.55f, length / 2, 5, 1), i % 2 ? kCoralOrange : kCoralPink);
        PartTransform t = At(std::cos(a) * 0.8f, length / 2 + 0.2f, std::sin(a) * 0.8f, tilt, {std::sin(a), 0, -std::cos(a)});
        AppendMesh(m, branch, t);
        Mesh tip = Painted(MakeSphere(0.8f, 6, 3), kCoralPink);
        V3 top = TransformPoint(t, {0, length / 2 + 0.4f, 0});
        AppendMesh(m, tip, At(top.x, top.y, top.z));
    }
    AppendMesh(m, Painted(MakeSphere(1.6f, 8, 4), kCoralOrange), At(0, 0.3f, 0, 0, {0, 1, 0}, {1.4f, 0.6f, 1.4f}));
    return m;
}

Mesh MakeColumns()
{
    Mesh m;
    AppendMesh(m, Painted(Frustum(7.5f, 7.0f, 1.2f, 16), kMarble), At(0, -0.4f, 0));
    AppendMesh(m, Painted(Frustum(6.2f, 5.8f, 0.8f, 16), kStone), At(0, 0.8f, 0));
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        float a = 2 * kPi * float(i) / float(count);
        float height = (i == 2 || i == 5) ? 2.5f : (i == 6 ? 4.5f : 7.0f);
        AppendMesh(m, Painted(MakeCylinder(0.7f, height / 2, 6, true), kMarble),
                   At(5 * std::cos(a), 1.6f + height / 2, 5 * std::sin(a)));
        if (height > 6) AppendMesh(m, Painted(MakeBox({1.0f, 0.3f, 1.0f}), kStone), At(5 * std::cos(a), 1.6f + height + 0.3f, 5 * std::sin(a), -a));
    }
    // A fallen drum in the middle.
    AppendMesh(m, Painted(MakeCylinder(0.7f, 1.8f, 6, true), kMarble), At(0.5f, 2.3f, 0.3f, kPi / 2, {0.3f, 0, 1}));
    return m;
}

Mesh MakePyramid()
{
    Mesh m;
    for (int step = 0; step < 5; ++step) {
        float half = 7.0f - 1.25f * float(step);
        AppendMesh(m, Painted(MakeBox({half, 0.9f, half}), step % 2 ? kMossStone : kStone), At(0, 0.9f + 1.8f * float(step), 0));
    }
    // The stair up the front and the shrine on top.
    AppendMesh(m, Painted(MakeBox({1.3f, 4.3f, 0.9f}), kStone), At(0, 4.0f, -5.2f, -0.62f, {1, 0, 0}));
    AppendMesh(m, Painted(MakeBox({1.6f, 1.2f, 1.6f}), kMossStone), At(0, 10.2f, 0));
    AppendMesh(m, Painted(MakeBox({1.9f, 0.3f, 1.9f}), kGold), At(0, 11.6f, 0));
    return m;
}

Mesh MakeCastle()
{
    Mesh m;
    AppendMesh(m, Painted(Frustum(9.0f, 8.2f, 1.6f, 8), kBasalt), At(0, -0.6f, 0, kPi / 8));
    const float corner = 5.2f;
    for (int i = 0; i < 4; ++i) {
        float x = (i % 2 ? 1 : -1) * corner, z = (i / 2 ? 1 : -1) * corner;
        AppendMesh(m, Painted(MakeCylinder(1.5f, 3.5f, 8, true), kCastleStone), At(x, 4.5f, z));
        AppendMesh(m, Painted(Cone(2.0f, 2.8f, 8), kBasalt), At(x, 8.0f, z));
        // A glowing window on the side towards the camera.
        AppendMesh(m, Painted(MakeBox({0.35f, 0.6f, 0.2f}), kEmber), At(x, 5.5f, z - 1.45f));
    }
    for (int i = 0; i < 4; ++i) {
        float a = kPi / 2 * float(i);
        AppendMesh(m, Painted(MakeBox({corner, 1.8f, 0.6f}), kCastleStone), At(corner * std::sin(a), 2.8f, -corner * std::cos(a), a));
        for (int k = -2; k <= 2; ++k)
            AppendMesh(m, Painted(MakeBox({0.45f, 0.45f, 0.7f}), kCastleStone),
                       At(corner * std::sin(a) + std::cos(a) * 1.8f * float(k), 5.0f, -corner * std::cos(a) + std::sin(a) * 1.8f * float(k), a));
    }
    AppendMesh(m, Painted(MakeBox({2.6f, 4.5f, 2.6f}), kCastleStone), At(0, 5.3f, 0));
    AppendMesh(m, Painted(Cone(3.4f, 3.6f, 4), kBasalt), At(0, 9.8f, 0, kPi / 4));
    AppendMesh(m, Painted(MakeBox({0.5f, 0.8f, 0.2f}), kEmber), At(0, 6.5f, -2.65f));
    return m;
}

Mesh MakeIce()
{
    Mesh m;
    // Crystal spires leaning out of one floe.
    AppendMesh(m, Painted(Frustum(7.0f, 6.0f, 1.0f, 9), kIceBlue), At(0, -0.4f, 0));
    const struct {
        float x, z, radius, height, tilt, turn;
        Swatch colour;
    } spires[] = {
        {0, 0, 2.6f, 11, 0, 0, kIceWhite},      {3, 1.2f, 1.6f, 7, 0.35f, 0.5f, kIceBlue},
        {-2.8f, 1.8f, 1.8f, 8, 0.3f, 2.6f, kIceWhite}, {-1.5f, -3, 1.4f, 6, 0.4f, 4.1f, kIceBlue},
        {2.2f, -2.6f, 1.2f, 5, 0.45f, 5.4f, kIceWhite},
    };
    for (const auto& s : spires)
        AppendMesh(m, Painted(Cone(s.radius, s.height, 6), s.colour),
                   At(s.x, 0.4f, s.z, s.tilt, {std::cos(s.turn), 0, std::sin(s.turn)}));
    return m;
}

// The schools over the chart: hundreds of small fish at once, each some twenty pixels
// long, so a light cut of the small reef fish that wears its skins. Its side view spans
// the same box as the full fish's (nose, tail tips, the tops of the fins), so the skins
// land where they should: four sides round, four rings, fins of one or two quads.
FishForm SchoolForm()
{
    const FishForm full = SmallFishForm();
    FishForm f = full;
    f.ringSides = 4;
    f.body.clear();
    for (const BodyStation& s : full.body)
        if (s.x == 0.50f || s.x == 0.36f || s.x == 0.22f || s.x == -0.08f || s.x == -0.30f) f.body.push_back(s);
    auto back = [&](float x, bool top) {
        float t, b;
        FishBodyAt(full, x, &t, &b);
        const float inset = 0.12f * (t - b);
        return P2{x, top ? t - inset : b + inset};
    };
    f.fins.clear();
    f.fins.push_back({{back(0.08f, true), back(-0.2f, true)}, {{0.06f, 0.22f}, {-0.215f, 0.09f}}});
    f.fins.push_back({{back(-0.08f, false), back(-0.2f, false)}, {{-0.09f, -0.17f}, {-0.215f, -0.07f}}});
    f.fins.push_back({{{-0.285f, 0.04f}, {-0.285f, 0.004f}, {-0.285f, -0.032f}},
                      {{-0.50f, 0.175f}, {-0.40f, 0.005f}, {-0.50f, -0.16f}}});
    return f;
}

}  // namespace

bool WriteMapModels(const std::string& folder)
{
    const MapLayout& layout = GetMapLayout();
    bool ok = WriteCheckedModel(folder, "MiniMap", {MakeChartMesh(layout)}, "MiniMap.dds");

    // The backdrop is checked as built, then lit the same from everywhere: its normals
    // point up, so that the map's lights show its picture as painted.
    Mesh back = MakeBackdropMesh(layout);
    if (FindMisWoundTriangle(back) >= 0) {
        std::fprintf(stderr, "map: the backdrop is wound against its normals\n");
        return false;
    }
    for (MdlVertex& v : back.vertices) {
        v.nx = 0;
        v.ny = 1;
        v.nz = 0;
    }
    ok = ok && WriteMdlFile(folder + "/MiniBack.mdl", MakeMeshFile({back}, "MiniBack.dds"));

    ok = ok && WriteCheckedModel(folder, "MapCaption", {MakePanel(-0.5f, -0.125f, 0.5f, 0.125f, 0, 4, 1)}, "MapCaption1.dds");
    ok = ok && WriteCheckedModel(folder, "CheckPoint", {MakeMarker()}, "");
    ok = ok && WriteCheckedModel(folder, "MapSelEffect", {MakeRippleDisc()}, "RippleM.dds");

    Mesh window = MakePanel(kWindowX0, kWindowY0, kWindowX1, kWindowY1, 0, 6, 6);
    IntoAtlas(window, kWindowArt);
    ok = ok && WriteCheckedModel(folder, "MapWindow", {window}, "gui_1024.dds");
    ok = ok && WriteCheckedModel(folder, "MapButton", {MakeButton()}, "gui_1024.dds");
    ok = ok && WriteCheckedModel(folder, "Tutor", {MakePanel(kTutorX0, kTutorY0, kTutorX1, kTutorY1, 0, 8, 4)}, "ru_intro.dds");
    Mesh frame = MakePanel(kFrameX0, kFrameY0, kFrameX1, kFrameY1, 2, 8, 6);
    IntoAtlas(frame, kTutorFrameArt);
    ok = ok && WriteCheckedModel(folder, "TutorWin", {frame}, "gui_1024.dds");

    ok = ok && WriteCheckedModel(folder, "MiniLighthouse", {MakeLighthouse()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniWreck", {MakeWreck()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniCoral", {MakeCoral()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniColumns", {MakeColumns()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniPyramid", {MakePyramid()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniCastle", {MakeCastle()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "MiniIce", {MakeIce()}, "MiniProps.dds");
    ok = ok && WriteCheckedModel(folder, "FishSchool", MakeFishFrames(SchoolForm(), 60), "FishSmall1.dds");
    return ok;
}
