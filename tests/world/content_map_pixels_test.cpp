// The map screen drawn from its generated content with the game's states, in the order
// and with the placements the map draws it: the chart covers the whole picture (the
// game does not clear the colour buffer before the map), every marker shows, and the
// tutorial window shows its picture large enough to read. The pictures of the map with
// the trail reaching waypoint 8 and of each tutorial go to the test-output folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/content_files.h"
#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "ui/map_screen.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/text.h"

namespace {

// Paints the map in layers on one device and judges the pixels read back. SetUp opens the device,
// reads the mini scene and fixes the camera; DrawMap then clears to a marker colour and draws the
// scene, the window or tutorial, and the route, in that order. The layers share the device's
// render states: each sets what it needs and partly inherits what the one before, or the previous
// DrawMap, left behind. One test counts unpainted pixels and compares pictures with and without
// markers, the other measures the tutorial surface by projecting its bounds.
constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
const Vec3 kMapEye = {-69.6f, 377, -510.3f}, kMapAt = {9.5f, -25.5f, 81.4f};
// Full magenta, counted by exact match, so the painted map must not contain this very colour. It
// reads the same with red and blue swapped.
constexpr uint32_t kUnpainted = 0xFFFF00FF;

// The lengths are compared first because std::equal takes no end for b and would read past a
// shorter string.
bool SameIgnoringCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Waypoints that carry a level, by the map's own table.
bool HasLevel(int w) { return w > 0 && w < WaypointCount && WaypointLevels[w] != 0; }

// Scales first, then lifts: a scene point (0, 8, 0) ends at (0, 34, 0). Heights and widths given
// in scene units therefore triple on the map.
Mat4 MapMatrix() { return MatMultiply(MatScaling(3, 3, 3), MatTranslation(0, 10, 0)); }

// Diffuse and ambient share the colour; the remaining fields stay zero, so a caller that wants a
// highlight sets specular and power itself.
GfxMaterial Material(float r, float g, float b, float a)
{
    GfxMaterial m = {};
    m.diffuse = m.ambient = {r, g, b, a};
    return m;
}

struct MapPictures : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    std::vector<TestSceneObject> scene;
    // inverseView places things relative to the camera: a world matrix of placement times
    // inverseView cancels against the view and leaves just the placement.
    Mat4 view, inverseView;

    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        // Comes before the loading, since the scene, model and texture names are relative to the
        // game's directory.
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        GfxApplyFrameDefaults(gfx.device);
        ASSERT_TRUE(ReadTestScene("Levels\\Mini.a", &scene));
        view = MatLookAtLH(kMapEye, kMapAt, {0, 1, 0});
        ASSERT_TRUE(MatInverse(view, &inverseView, nullptr));
        GfxSetTransform(gfx.device, GFX_VIEW, view);
        // 45 degrees of view with an aspect of 1.3, not the picture's 800 / 600 = 1.333. Only
        // depths from 10 to 1650 are drawn, which the camera-attached placements, at about 99 to
        // 300, have to respect.
        GfxSetTransform(gfx.device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
    }
    void TearDown() override
    {
        // Runs while the device still exists, because the gfx member is destroyed only after
        // TearDown.
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }

    GfxDevice* Device() { return gfx.device; }

    // Gives the pixel position of a world point, using the projection set on the device. With
    // clip.x / clip.w and clip.y / clip.w both 0.5, x is 0.75 * 800 = 600 and y is 0.25 * 600 =
    // 150, as y runs downwards on the screen. The result may lie outside the picture.
    bool Project(Vec3 world, float* x, float* y)
    {
        Vec4 clip = Vec3Transform(world, MatMultiply(view, GfxGetTransform(gfx.device, GFX_PROJECTION)));
        // A point level with or behind the eye has no place on the screen; x and y are then left
        // untouched.
        if (clip.w <= 0) return false;
        *x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
        return true;
    }

    // The mini scene: everything but the markers, captions bobbing, caustics on the chart.
    void DrawMiniScene()
    {
        GfxDevice* d = Device();
        GfxSetMaterial(d, Material(0.99f, 0.99f, 0.99f, 1));
        GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFBBBBBB);
        GfxEnableLight(d, 1, false);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
        // What the previous map frame leaves in effect.
        GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        // Objects are drawn in the order of the scene file, and captions and the chart put back
        // the states they change so that the next object does not inherit them.
        for (const TestSceneObject& o : scene) {
            if (SameIgnoringCase(o.model, "CheckPoint")) continue;
            Model* model = ResolveModel(o.model.c_str(), 0);
            ASSERT_NE(model, nullptr) << o.model;
            // Leaves out the first letter so that both "Caption" and "caption" match.
            const bool caption = o.name.find("aption") != std::string::npos;
            const bool chart = SameIgnoringCase(o.name, "MiniMap");
            float bob = 0;
            if (caption) {
                GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
                GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
                GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 1);
                bob = 3;
            }
            if (chart) {
                // The caustic light, 3.5 times denser than on a level's floor.
                Mat4 bias = MatIdentity();
                // The projector gives -1 to 1 across its 300 units; 3.5 times that plus 0.5 runs
                // from -3 to 4, so the pattern repeats seven times. That is why both address modes
                // below have to wrap.
                bias.m[0][0] = 3.5f;
                bias.m[1][1] = 3.5f;
                // Together with the 1 in the bottom row this makes the third coordinate a constant
                // 1, so the projected divide by it changes nothing and depth has no influence on
                // the pattern.
                bias.m[2][2] = 0;
                bias.m[3][0] = 0.5f;
                bias.m[3][1] = 0.5f;
                bias.m[3][2] = 1;
                // Looks straight down from a height of 300. The up vector is z, since y would be
                // parallel to the line of sight and leave the matrix undefined.
                Mat4 projector = MatMultiply(MatLookAtLH({0, 300, 0}, {0, 0, 0}, {0, 0, 1}), MatOrthoLH(300, 300, 270, 300));
                // The generated coordinates are camera-space positions, so they go back to world
                // space first, then through the projector and the bias. Without inverseView the
                // light would stick to the camera instead of the chart.
                GfxSetTransform(d, GFX_TEXTURE1, MatMultiply(MatMultiply(inverseView, projector), bias));
                GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, GFX_TCI_CAMERASPACEPOSITION | 1);
                GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT3 | GFX_TTFF_PROJECTED);
                GfxSetStageState(d, 1, GFX_TSS_ADDRESSU, GFX_TADDRESS_WRAP);
                GfxSetStageState(d, 1, GFX_TSS_ADDRESSV, GFX_TADDRESS_WRAP);
                GfxSetStageState(d, 1, GFX_TSS_COLORARG1, GFX_TA_CURRENT);
                GfxSetStageState(d, 1, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
                GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_ADD);
                GfxSetTexture(d, 1, LoadTexture("noise07.dds"));
            }
            Mat4 world = MatMultiply(FirstKeyMatrix(o), MapMatrix());
            // The shift depends on the caption's own x and z, so captions sit at different
            // heights, at most 3 world units from their key. It is added after the map's scaling
            // and is zero for other objects.
            world.m[3][1] += bob * std::sin(world.m[3][0] + world.m[3][2]);
            GfxSetTexture(d, 0, o.texture.empty() ? nullptr : LoadTexture(o.texture.c_str()));
            DrawModel(d, world, model, 0, false);
            if (caption || SameIgnoringCase(o.name, "MiniBack")) {
                GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
                GfxSetRenderState(d, GFX_RS_ALPHATESTENABLE, 0);
                GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
            }
            // Switches the second stage off again; otherwise the objects drawn after the chart
            // would get the caustic light too.
            if (chart) {
                GfxSetTexture(d, 1, nullptr);
                GfxSetStageState(d, 1, GFX_TSS_COLOROP, GFX_TOP_DISABLE);
                GfxSetStageState(d, 1, GFX_TSS_TEXCOORDINDEX, 1);
                GfxSetStageState(d, 1, GFX_TSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
            }
        }
    }

    // A camera-attached model: its placement relative to the camera.
    void DrawAttached(const char* name, const Mat4& placement)
    {
        Model* model = LoadModel((std::string("Models\\Common\\") + name).c_str());
        ASSERT_NE(model, nullptr) << name;
        DrawModel(Device(), MatMultiply(placement, inverseView), model, 0, false);
    }

    void DrawAttachedText(TextObject* text, const Mat4& placement)
    {
        // The position comes wholly from this matrix, which is why the text itself is drawn at the
        // origin.
        GfxSetTransform(Device(), GFX_WORLD, MatMultiply(placement, inverseView));
        DrawText(text, 0, 0, 0, false, true);
    }

    // The window with Start and Menu and its texts, or the tutorial with its OK button.
    void DrawWindowOrTutorial(const char* tutorialPicture)
    {
        GfxDevice* d = Device();
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFCCCCCC);
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_NONE);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        // 60 degrees in radians, shared by the texts of both branches.
        const float tilt = 1.0471976f;
        if (tutorialPicture) {
            // The picture and its frame use the same placement, 270 in front of the camera. The
            // second test repeats these numbers to measure the surface, so a change here has to be
            // made there too.
            const Mat4 at = MatTranslation(0, 10, 270);
            GfxSetTexture(d, 0, LoadTexture(tutorialPicture));
            DrawAttached("Tutor", at);
            GfxSetTexture(d, 0, LoadTexture("gui_1024.dds"));
            DrawAttached("TutorWin", at);
            // Offsets add up: the button lies at (-6, -35, 240), in front of the window at 270,
            // and its caption at (-12, -38, 237), another 3 nearer to the camera.
            const Mat4 button = MatMultiply(at, MatTranslation(-6, -45, -30));
            DrawAttached("MapButton", button);
            TextObject ok;
            ASSERT_TRUE(InitText("OK", &ok, "", "main_font.gfd", 0xFF074155, 0, 0, 0, tilt, 0.26f));
            GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFF888888);
            DrawAttachedText(&ok, MatMultiply(button, MatTranslation(-6, -3, -3)));
            FreeText(&ok);
            return;
        }
        GfxSetTexture(d, 0, LoadTexture("gui_1024.dds"));
        DrawAttached("MapWindow", MatMultiply(MatScaling(0.3f, 0.3f, 0.3f), MatTranslation(-40, -28, 100)));
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
        // Both buttons lie at depth 99, one unit nearer than the window at 100, so that they win
        // the depth test against it. Their captions below, at y -31 and -36, each sit 2 under
        // their button's origin.
        DrawAttached("MapButton", MatMultiply(MatScaling(0.3f, 0.3f, 0.3f), MatTranslation(-39, -29, 99)));
        DrawAttached("MapButton", MatMultiply(MatScaling(0.3f, 0.3f, 0.3f), MatTranslation(-39, -34, 99)));
        GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFF888888);
        struct {
            const char* text;
            uint32_t colour;
            float x, y, z, scale;
        } texts[] = {
            {"[Map]", 0xCCFFFFFF, -44, -25, 99, 0.11f},
            {"Start", 0xFF074155, -42.8f, -31, 99, 0.1f},
            {"Menu", 0xFF074155, -43.5f, -36, 99, 0.1f},
            {"[Hint!] You can replay any completed level", 0x66EEEEFF, -70, 115, 300, 0.25f},
            {"by selecting its waypoint", 0x66EEEEFF, -30, 107, 300, 0.25f},
        };
        for (const auto& t : texts) {
            TextObject text;
            ASSERT_TRUE(InitText(t.text, &text, "", "main_font.gfd", t.colour, t.x, t.y, t.z, tilt, t.scale));
            // Turns the text about its own origin before moving it out. The other way round, the
            // turn would swing it about the camera and off its place.
            DrawAttachedText(&text, MatMultiply(MatRotationX(text.angle), MatTranslation(text.x, text.y, text.z)));
            FreeText(&text);
        }
    }

    // The markers in their states' colours, the selection ripple and the trail.
    void DrawRoute(float trail, int unlocked, int selected, bool markers)
    {
        GfxDevice* d = Device();
        std::vector<const TestSceneObject*> waypoints(51, nullptr);
        // The waypoint number begins at the twelfth character of the name and is used directly as
        // an index, so it has to lie within 0 to 50. A waypoint missing from the scene stays null
        // and must not be drawn or crossed by the trail.
        for (const TestSceneObject& o : scene)
            if (SameIgnoringCase(o.model, "CheckPoint")) waypoints[std::atoi(o.name.c_str() + 11)] = &o;
        Model* marker = LoadModel("Models\\Common\\CheckPoint");
        ASSERT_NE(marker, nullptr);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        GfxSetTexture(d, 0, nullptr);
        // Without a texture, colour and alpha come from the lit material alone, which is how a
        // marker's state shows.
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 1);
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
        auto world = [&](int w) { return MatMultiply(FirstKeyMatrix(*waypoints[w]), MapMatrix()); };
        if (markers) {
            for (int w = 0; w <= 50; ++w) {
                if (!HasLevel(w)) continue;
                // The first match decides. With the trail at 8 and 9 unlocked, markers up to 8 get
                // the first colour, 9 the grey one, and those from 10 on the last, translucent at
                // alpha 0.4.
                GfxMaterial m = w <= int(trail) ? Material(0.4f, 0.6f, 0.7f, 0.99f)
                                : w <= unlocked ? Material(0.66f, 0.66f, 0.66f, 0.99f)
                                                : Material(0.85f, 0.6f, 0.5f, 0.4f);
                m.specular = {0.4f, 0.6f, 0.7f, 0.99f};
                m.power = 80;
                GfxSetMaterial(d, m);
                DrawModel(d, world(w), marker, 0, false);
            }
            // The chosen marker is drawn a second time in exactly the same place, so its colour
            // shows only because equal depths pass the depth test.
            GfxMaterial m = Material(0.97f, 0.7f, 0.3f, 1);
            m.specular = {0.4f, 0.6f, 0.7f, 0.99f};
            m.power = 80;
            GfxSetMaterial(d, m);
            DrawModel(d, world(selected), marker, 0, false);
            // The ripple only adds light and writes no depth, so it cannot hide the trail drawn
            // after it. Black parts of its texture leave the picture as it is.
            GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 0);
            GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
            GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_ONE);
            GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_ONE);
            GfxSetTexture(d, 0, LoadTexture("RippleM.dds"));
            Model* ripple = LoadModel("Models\\Common\\MapSelEffect");
            ASSERT_NE(ripple, nullptr);
            DrawModel(d, MatMultiply(MatRotationY(0.7f), world(selected)), ripple, 0, false);
            // Back to ordinary blending, which the trail relies on without setting the factors
            // itself.
            GfxSetRenderState(d, GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
            GfxSetRenderState(d, GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
            GfxSetRenderState(d, GFX_RS_ZWRITEENABLE, 1);
        }
        GfxSetRenderState(d, GFX_RS_SPECULARENABLE, 0);

        // The trail: a ribbon 3 above the keys, 4 wide, its pattern scrolling along it.
        std::vector<GfxMeshVertex> ribbon;
        // Covers the legs up to the one the trail is on, and that leg is cut at the fraction. A
        // trail of 8.5 ends halfway between waypoints 8 and 9; at 8 the ninth leg has no length
        // and is skipped; at 50 the last leg, 49 to 50, is drawn whole.
        for (int k = 1; k - 1 <= int(trail) && k <= 50; ++k) {
            Mat4 a = FirstKeyMatrix(*waypoints[k - 1]), b = FirstKeyMatrix(*waypoints[k]);
            // Still in scene units. The map matrix set before drawing triples them, so the ribbon
            // floats 9 above the keys and is 12 wide in the world.
            Vec3 p0{a.m[3][0], a.m[3][1] + 3, a.m[3][2]}, p1{b.m[3][0], b.m[3][1] + 3, b.m[3][2]};
            if (k - 1 == int(trail)) p1 = Vec3Lerp(p0, p1, trail - std::floor(trail));
            // The leg's direction turned by a right angle in the horizontal plane, so the ribbon
            // stays flat across its width even where the leg climbs. Scaled to 2 below, it gives
            // half the width on either side.
            Vec3 side = Vec3Normalize({p1.z - p0.z, 0, -(p1.x - p0.x)});
            if (Vec3Length(Vec3Sub(p1, p0)) < 1e-4f) continue;
            side = Vec3Scale(side, 2);
            // One repeat of the pattern per 10 units, starting anew on each leg: a leg of length
            // 20 runs from -0.37 to 1.63.
            float u0 = -0.37f, u1 = u0 + Vec3Length(Vec3Sub(p1, p0)) / 10;
            GfxMeshVertex q[4] = {
                {p0.x - side.x, p0.y, p0.z - side.z, 0, 1, 0, u0, 0}, {p0.x + side.x, p0.y, p0.z + side.z, 0, 1, 0, u0, 1},
                {p1.x - side.x, p1.y, p1.z - side.z, 0, 1, 0, u1, 0}, {p1.x + side.x, p1.y, p1.z + side.z, 0, 1, 0, u1, 1},
            };
            // Two triangles sharing the edge between corners 1 and 2, six vertices for each leg
            // that has a length.
            for (int i : {0, 1, 2, 2, 1, 3}) ribbon.push_back(q[i]);
        }
        GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
        GfxSetStageState(d, 0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 1);
        GfxSetTexture(d, 0, LoadTexture("Tracer.dds"));
        GfxSetTransform(d, GFX_WORLD, MapMatrix());
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_NONE);
        // A trail of exactly 0 leaves no leg with a length and so nothing to draw.
        if (!ribbon.empty()) DrawMeshTriangles(d, ribbon.data(), int(ribbon.size()));
        // Culling and the mip filter matter beyond this method: DrawMiniScene sets neither, so the
        // next picture drawn on this device starts with what is left here.
        GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, 0);
        GfxSetStageState(d, 0, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    }

    // The map with the trail at `trail`, waypoints up to `unlocked` open and `selected`
    // chosen, or without markers; with the window, or the tutorial showing a picture.
    std::vector<uint32_t> DrawMap(const char* picture, bool markers, const char* tutorial, float trail = 8,
                                  int unlocked = 9, int selected = 9)
    {
        // Clearing to the marker colour exposes any gap in the layers, and clearing depth keeps
        // the previous picture from hiding this one.
        GfxClear(Device(), GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kUnpainted, 1);
        GfxBeginScene(Device());
        DrawMiniScene();
        DrawWindowOrTutorial(tutorial);
        DrawRoute(trail, unlocked, selected, markers);
        GfxEndScene(Device());
        return ReadGfxPicture(gfx, picture);
    }
};

TEST_F(MapPictures, TheChartFillsThePictureAndEveryMarkerShows)
{
    std::vector<uint32_t> shown = DrawMap("content_map_screen", true, nullptr);
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    long unpainted = std::count(shown.begin(), shown.end(), kUnpainted);
    EXPECT_EQ(unpainted, 0) << "the map must paint every pixel: the game does not clear before it";
    // With every waypoint reached (markers opaque) against the chart without markers.
    std::vector<uint32_t> bare = DrawMap(nullptr, false, nullptr, 0, 0, 1);
    // A trail of 50 gives the markers the first colour at alpha 0.99. Locked ones at 0.4 would let
    // the chart through and could differ too little from the bare picture.
    std::vector<uint32_t> map = DrawMap(nullptr, true, nullptr, 50, 50, 1);

    for (const TestSceneObject& o : scene) {
        if (!SameIgnoringCase(o.model, "CheckPoint")) continue;
        int w = std::atoi(o.name.c_str() + 11);
        // DrawRoute draws no marker for a waypoint without a level, so there is no change to look
        // for.
        if (!HasLevel(w)) continue;
        SCOPED_TRACE(o.name);
        // The middle of the marker's head changes the picture: nothing hides it.
        Mat4 world = MatMultiply(FirstKeyMatrix(o), MapMatrix());
        float x, y;
        ASSERT_TRUE(Project(Vec3TransformCoord({0, 8, 0}, world), &x, &y));
        // Counts over a square of 5 by 5 pixels. At least 20 of the 25 must differ by more than
        // the tolerance of 12, which leaves room for a few that happen to match the chart.
        int changed = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                changed += !ColoursNear(PixelAt(gfx, map, int(x) + dx, int(y) + dy), PixelAt(gfx, bare, int(x) + dx, int(y) + dy), 12);
        EXPECT_GE(changed, 20) << "at " << x << ", " << y;
    }
}

TEST_F(MapPictures, TutorialPicturesShowLargeEnoughToRead)
{
    const char* pictures[] = {"ru_intro.dds", "ru_fishes.dds", "ru_short.dds", "ru_slow.dds", "ru_long.dds", "ru_fast.dds"};
    Vec3 tutorMin, tutorMax;
    // Bounds in the model's own units; the width and height taken from them are used for both the
    // proportions and the size on the screen.
    ASSERT_TRUE(ReadModelBounds("Models\\Common\\Tutor", &tutorMin, &tutorMax));
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        GfxTexture* texture = LoadTexture(name);
        ASSERT_NE(texture, nullptr);
        GfxTextureInfo info = GfxGetTextureInfo(texture);
        // Drops the three-letter prefix and the four-letter extension: "ru_intro.dds" has 12
        // characters, so 5 are kept from the fourth on, giving "intro".
        std::string picture = std::string("content_map_tutorial_") + std::string(name).substr(3, std::strlen(name) - 7);
        std::vector<uint32_t> shown = DrawMap(picture.c_str(), true, name);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), kUnpainted), 0);
        // The surface shows the picture undistorted, and its smallest text (33 pixels
        // high in the picture) at least 17 pixels high on the screen.
        EXPECT_NEAR((tutorMax.x - tutorMin.x) / (tutorMax.y - tutorMin.y), float(info.width) / float(info.height), 0.01f);
        float x0, y0, x1, y1;
        Mat4 at = MatMultiply(MatTranslation(0, 10, 270), inverseView);
        // Takes the left and right edges at the model's height and depth 0, so their distance on
        // the screen is the width at which the picture appears.
        ASSERT_TRUE(Project(Vec3TransformCoord({tutorMin.x, 0, 0}, at), &x0, &y0));
        ASSERT_TRUE(Project(Vec3TransformCoord({tutorMax.x, 0, 0}, at), &x1, &y1));
        // Screen width over texture width is the scale of the picture. For a texture 1024 wide the
        // surface has to span about 528 pixels, since 33 * 528 / 1024 is just over 17.
        EXPECT_GE(33 * (x1 - x0) / float(info.width), 17.0f);
    }
}

}  // namespace
