// The generated map content read back as the map screen reads it: "Levels\Mini.a" with
// one waypoint object for each of the 51 route points, numbered by its name; every model
// and texture it names and the map loads exists and loads through the game's readers;
// the route, its markers and the chapter captions lie inside the map camera's picture,
// clear of the window and the hint lines, and the trail floats above the chart; the
// markers and buttons are pickable by the game's rule and the game's picker aimed at one
// hits it; the schools' light fish wears the small fish's skins as that fish does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/mdl_writer.h"
#include "support/content_files.h"
#include "support/gfx_fixture.h"
#include "support/world_reset.h"
#include "platform/game_path.h"
#include "ui/map_screen.h"
#include "world/asset_store.h"
#include "world/model_file.h"
#include "world/pick_tree.h"
#include "world/text.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kWidth = 800, kHeight = 600;
const Vec3 kMapEye = {-69.6f, 377, -510.3f}, kMapAt = {9.5f, -25.5f, 81.4f};

// Waypoints that carry a level, by the map's own table.
bool HasLevel(int w) { return w > 0 && w < WaypointCount && WaypointLevels[w] != 0; }

bool SameIgnoringCase(const std::string& a, const char* b)
{
    return a.size() == std::strlen(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The waypoint number the map reads from a marker's name: the two characters at
// positions 11 and 12, as far as they are digits; -1 when there is none.
int WaypointNumber(const std::string& name)
{
    if (name.size() < 12 || !std::isdigit(static_cast<unsigned char>(name[11]))) return -1;
    int n = name[11] - '0';
    if (name.size() > 12 && std::isdigit(static_cast<unsigned char>(name[12]))) n = n * 10 + (name[12] - '0');
    return n;
}

// The smallest box around a common model's first frame.
struct Bounds {
    Vec3 min{0, 0, 0}, max{0, 0, 0};
};
Bounds ModelBounds(const char* name)
{
    Bounds b;
    EXPECT_TRUE(ReadModelBounds((std::string("Models\\Common\\") + name).c_str(), &b.min, &b.max)) << name;
    return b;
}

Mat4 MapMatrix() { return MatMultiply(MatScaling(3, 3, 3), MatTranslation(0, 10, 0)); }

struct MapContent : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    std::vector<TestSceneObject> scene;
    Mat4 view, projection, inverseView;

    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, kWidth, kHeight));
        Assets.device = gfx.device;
        ASSERT_TRUE(ReadTestScene("Levels\\Mini.a", &scene)) << "Levels\\Mini.a does not decode";
        view = MatLookAtLH(kMapEye, kMapAt, {0, 1, 0});
        projection = MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650);
        ASSERT_TRUE(MatInverse(view, &inverseView, nullptr));
    }
    void TearDown() override
    {
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }

    // The world point's place in the 800 x 600 picture; false behind the camera or
    // outside the depth range.
    bool Project(Vec3 world, float* x, float* y)
    {
        Vec4 clip = Vec3Transform(world, MatMultiply(view, projection));
        if (clip.w <= 0) return false;
        *x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        *y = (0.5f - clip.y / clip.w * 0.5f) * kHeight;
        float depth = clip.z / clip.w;
        return depth >= 0 && depth <= 1;
    }

    // The marker objects by waypoint number.
    std::vector<const TestSceneObject*> Waypoints()
    {
        std::vector<const TestSceneObject*> byNumber(51, nullptr);
        for (const TestSceneObject& o : scene)
            if (SameIgnoringCase(o.model, "CheckPoint")) {
                int n = WaypointNumber(o.name);
                if (n >= 0 && n <= 50) byNumber[n] = &o;
            }
        return byNumber;
    }

    Vec3 WaypointWorld(const TestSceneObject& o, float lift)
    {
        Mat4 key = FirstKeyMatrix(o);
        return Vec3TransformCoord({key.m[3][0], key.m[3][1] + lift, key.m[3][2]}, MapMatrix());
    }
};

TEST_F(MapContent, EveryWaypointHasExactlyOneMarkerNumberedByItsName)
{
    int count[51] = {};
    for (const TestSceneObject& o : scene) {
        if (!SameIgnoringCase(o.model, "CheckPoint")) continue;
        int n = WaypointNumber(o.name);
        ASSERT_GE(n, 0) << o.name << " gives no waypoint number";
        ASSERT_LE(n, 50) << o.name << " is beyond the map's table";
        ++count[n];
    }
    for (int w = 0; w <= 50; ++w) EXPECT_EQ(count[w], 1) << "waypoint " << w;
    // The mini scene's other objects: the chart, the backdrop and a caption per chapter,
    // told apart by the names the map reacts to.
    int charts = 0, backs = 0, captions = 0;
    for (const TestSceneObject& o : scene) {
        charts += SameIgnoringCase(o.name, "MiniMap");
        backs += SameIgnoringCase(o.name, "MiniBack");
        if (o.name.find("aption") != std::string::npos) {
            ++captions;
            EXPECT_FALSE(o.texture.empty()) << o.name << " needs its caption picture";
        }
    }
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(captions, 6);
}

TEST_F(MapContent, EverythingTheSceneAndTheMapNameLoadsThroughTheGamesReaders)
{
    std::vector<std::string> textures;
    for (const TestSceneObject& o : scene) {
        SCOPED_TRACE(o.name);
        // The map reads its scene with asset level 0: models come from Models\Common only.
        Model* model = ResolveModel(o.model.c_str(), 0);
        ASSERT_NE(model, nullptr) << "model " << o.model;
        EXPECT_NE(model->type, ModelTypePath) << "a marker model would be dropped from the scene";
        EXPECT_GT(model->triangleCount, 0u);
        if (!o.texture.empty()) textures.push_back(o.texture);
        if (model->textureName[0]) textures.push_back(model->textureName);
    }
    // The map's own models, and the fish that swim over it.
    for (const char* name : {"MapSelEffect", "MapButton", "MapWindow", "Tutor", "TutorWin", "CheckPoint",
                             "FishButterflyOrange", "Krivetka", "FishOrangeGreen", "FishWhiteBlue", "FishSchool"}) {
        Model* model = LoadModel((std::string("Models\\Common\\") + name).c_str());
        ASSERT_NE(model, nullptr) << name;
        EXPECT_GT(model->triangleCount, 0u) << name;
        if (model->textureName[0]) textures.push_back(model->textureName);
    }
    for (const char* name : {"Tracer.dds", "RippleM.dds", "gui_1024.dds", "ru_intro.dds", "ru_fishes.dds",
                             "ru_short.dds", "ru_slow.dds", "ru_long.dds", "ru_fast.dds", "particle.dds",
                             "particleflare.dds", "Ray1.dds", "main_font.dds", "text_font.dds",
                             "FishButterflyOrange.dds", "FishButterflyBlue.dds", "Krivetka.dds", "FishOrangeGreen.dds",
                             "FishWhiteBlue.dds", "FishWhitePink.dds", "FishSmall1.dds", "FishSmall2.dds", "FishSmall3.dds",
                             "FishSmall4.dds", "FishSmall5.dds"})
        textures.push_back(name);
    for (int i = 0; i < 32; ++i) {
        char noise[16];
        std::snprintf(noise, sizeof noise, "noise%02d.dds", i);
        textures.push_back(noise);
    }
    for (const std::string& t : textures) EXPECT_NE(LoadTexture(t.c_str()), nullptr) << "texture " << t;
    EXPECT_NE(LoadModel("Models\\Common\\LogoKv"), nullptr) << "the fade overlay's surface";
}

TEST_F(MapContent, RouteMarkersAndCaptionsLieInsideTheMapPicture)
{
    std::vector<const TestSceneObject*> waypoints = Waypoints();
    for (int w = 0; w <= 50; ++w) ASSERT_NE(waypoints[w], nullptr) << w;

    // Where the picture is covered: the window with Start and Menu at the lower left,
    // the two hint lines along the top.
    auto underWindow = [](float x, float y) { return x < 180 && y > 445; };
    const Bounds markerBox = ModelBounds("CheckPoint");
    const float hintBottom = 56;
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> markers(51);
    for (int w = 0; w <= 50; ++w) {
        SCOPED_TRACE("waypoint " + std::to_string(w));
        Mat4 world = MatMultiply(FirstKeyMatrix(*waypoints[w]), MapMatrix());
        // The marker's foot and the top of its head.
        float footX, footY, headX, headY;
        ASSERT_TRUE(Project(Vec3TransformCoord({0, markerBox.min.y, 0}, world), &footX, &footY));
        ASSERT_TRUE(Project(Vec3TransformCoord({0, markerBox.max.y, 0}, world), &headX, &headY));
        markers[w] = {std::min(footX, headX) - 12, headY - 12, std::max(footX, headX) + 12, footY + 4};
        for (float y : {footY, headY}) {
            EXPECT_GT(y, hintBottom);
            EXPECT_LT(y, kHeight - 8.0f);
        }
        for (float x : {footX, headX}) {
            EXPECT_GT(x, 12.0f);
            EXPECT_LT(x, kWidth - 12.0f);
        }
        EXPECT_FALSE(underWindow(headX, headY) || underWindow(footX, footY)) << "under the map window";
        // Neighbours far enough apart on screen to be told apart and pointed at.
        if (w > 0) {
            float px, py;
            ASSERT_TRUE(Project(WaypointWorld(*waypoints[w - 1], 0), &px, &py));
            EXPECT_GT(std::hypot(px - footX, py - footY), 34.0f) << "too close to waypoint " << w - 1;
        }
    }

    // Captions: inside the picture, facing the camera, and not in front of anything the
    // map draws after them (they write depth where they are clear).
    int captions = 0;
    for (const TestSceneObject& o : scene) {
        if (o.name.find("aption") == std::string::npos) continue;
        SCOPED_TRACE(o.name);
        ++captions;
        const Bounds captionBox = ModelBounds(o.model.c_str());
        Mat4 world = MatMultiply(FirstKeyMatrix(o), MapMatrix());
        Vec3 normal = Vec3Normalize(Vec3TransformNormal({0, 0, -1}, world));
        Vec3 back = Vec3Normalize(Vec3Sub(kMapEye, kMapAt));
        EXPECT_GT(Vec3Dot(normal, back), 0.99f) << "the caption should face the camera";
        Box box{1e9f, 1e9f, -1e9f, -1e9f};
        for (float bob : {-3.0f, 3.0f})
            for (int corner = 0; corner < 4; ++corner) {
                Vec3 p{corner & 1 ? captionBox.max.x : captionBox.min.x, corner & 2 ? captionBox.max.y : captionBox.min.y, 0};
                Vec3 w = Vec3TransformCoord(p, world);
                w.y += bob;
                float x, y;
                ASSERT_TRUE(Project(w, &x, &y));
                EXPECT_GT(x, 0.0f);
                EXPECT_LT(x, float(kWidth));
                EXPECT_GT(y, 20.0f);
                EXPECT_LT(y, float(kHeight));
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
            }
        EXPECT_GT(box.x1 - box.x0, 100.0f) << "wide enough to read";
        EXPECT_FALSE(underWindow(box.x0, box.y1)) << "under the map window";
        auto inBox = [&](float x, float y) { return x > box.x0 && x < box.x1 && y > box.y0 && y < box.y1; };
        for (int w = 0; w <= 50; ++w) {
            const Box& m = markers[w];
            bool overlaps = m.x0 < box.x1 && m.x1 > box.x0 && m.y0 < box.y1 && m.y1 > box.y0;
            EXPECT_FALSE(HasLevel(w) && overlaps) << "covers waypoint " << w << ": caption " << box.x0 << ".." << box.x1
                                                  << " x " << box.y0 << ".." << box.y1 << ", marker " << m.x0 << ".."
                                                  << m.x1 << " x " << m.y0 << ".." << m.y1;
            if (w == 0) continue;
            for (float t = 0; t <= 1; t += 0.05f) {
                Vec3 a = WaypointWorld(*waypoints[w - 1], 9), b = WaypointWorld(*waypoints[w], 9);
                float x, y;
                ASSERT_TRUE(Project(Vec3Lerp(a, b, t), &x, &y));
                EXPECT_FALSE(inBox(x, y)) << "covers the trail from " << w - 1 << " to " << w;
            }
        }
    }
    EXPECT_EQ(captions, 6);
}

// The height of the chart's surface under a scene point, from its triangles; -1e9 when
// no triangle lies under it.
float ChartHeightUnder(const std::vector<Vec3>& triangles, float x, float z)
{
    float best = -1e9f;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vec3 &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
        float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(d) < 1e-9f) continue;
        float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        float l3 = 1 - l1 - l2;
        if (l1 < -1e-4f || l2 < -1e-4f || l3 < -1e-4f) continue;
        best = std::max(best, l1 * a.y + l2 * b.y + l3 * c.y);
    }
    return best;
}

TEST_F(MapContent, TheTrailFloatsAboveTheChartFromWaypointToWaypoint)
{
    // The chart's triangles in scene units, as its model file holds them.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadGameFile("Models\\Common\\MiniMap.mdl", &bytes));
    ModelFileContents chart;
    ASSERT_TRUE(ParseModelFile("Models\\Common\\MiniMap", bytes.data(), bytes.size(), &chart));
    const TestSceneObject* chartObject = nullptr;
    for (const TestSceneObject& o : scene)
        if (o.name == "MiniMap") chartObject = &o;
    ASSERT_NE(chartObject, nullptr);
    ASSERT_TRUE(MatIsIdentity(FirstKeyMatrix(*chartObject))) << "the check below reads the chart where it is stored";
    std::vector<Vec3> triangles;
    for (uint32_t t = 0; t < chart.triangleCount * 3; ++t) {
        uint16_t index;
        std::memcpy(&index, chart.indices + t * 2, 2);
        float p[3];
        std::memcpy(p, chart.vertices + size_t(index) * 32, 12);
        triangles.push_back({p[0], p[1], p[2]});
    }

    std::vector<const TestSceneObject*> waypoints = Waypoints();
    for (int w = 0; w <= 50; ++w) {
        ASSERT_NE(waypoints[w], nullptr) << w;
        Mat4 key = FirstKeyMatrix(*waypoints[w]);
        float x = key.m[3][0], y = key.m[3][1], z = key.m[3][2];
        // A marker stands on the chart: its foot neither floats nor sinks.
        if (HasLevel(w)) {
            EXPECT_NEAR(ChartHeightUnder(triangles, x, z), y, 0.35f) << "waypoint " << w;
        }
        if (w == 0) continue;
        // The map lays the trail 3 units above the keys, in a straight line.
        Mat4 previous = FirstKeyMatrix(*waypoints[w - 1]);
        for (float t = 0; t <= 1; t += 0.1f) {
            float sx = previous.m[3][0] + (x - previous.m[3][0]) * t;
            float sz = previous.m[3][2] + (z - previous.m[3][2]) * t;
            float sy = previous.m[3][1] + (y - previous.m[3][1]) * t + 3;
            EXPECT_GT(sy - ChartHeightUnder(triangles, sx, sz), 1.0f) << "between waypoints " << w - 1 << " and " << w;
        }
    }
}

// The game's picker aimed from the eye `from` through `through`: it starts 12 units in
// front of the eye, like the cursor, and is stretched threefold along the ray.
Mat4 PickerAlong(Vec3 from, Vec3 through)
{
    Vec3 d = Vec3Normalize(Vec3Sub(through, from));
    Vec3 axis = Vec3Cross({1, 0, 0}, d);
    float angle = std::acos(std::clamp(d.x, -1.0f, 1.0f));
    Mat4 turn = Vec3Length(axis) > 1e-6f ? MatRotationAxis(Vec3Normalize(axis), angle) : MatIdentity();
    Vec3 at = Vec3Add(from, Vec3Scale(d, 12));
    return MatMultiply(MatMultiply(MatScaling(3, 1, 1), turn), MatTranslation(at.x, at.y, at.z));
}

bool Hits(const Model* picker, const Mat4& pickerWorld, const Model* target, const Mat4& targetWorld)
{
    Mat4 inverse;
    if (!MatInverse(targetWorld, &inverse, nullptr)) return false;
    Vec3 normal;
    return TestPickTrees(&picker->pickRoot, &target->pickRoot, MatMultiply(pickerWorld, inverse), targetWorld, &normal);
}

bool HasTree(const Model* model) { return model->pickRoot.triangleCount > 0 || model->pickRoot.left != nullptr; }

TEST_F(MapContent, MarkersAndButtonsArePickedWhereThePlayerPoints)
{
    Model* marker = LoadModel("Models\\Common\\CheckPoint");
    Model* button = LoadModel("Models\\Common\\MapButton");
    Model* picker = LoadModel("Models\\Common\\Picker");
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(HasTree(picker));
    EXPECT_TRUE(HasTree(marker)) << "\"CheckPoint\" in the path makes the marker pickable";
    EXPECT_TRUE(HasTree(button)) << "\"utton\" in the path makes the button pickable";

    // Every waypoint with a level is hit by the picker aimed at its head from the camera,
    // and its neighbours are not.
    const Bounds markerBox = ModelBounds("CheckPoint");
    std::vector<const TestSceneObject*> waypoints = Waypoints();
    for (int w = 1; w <= 50; ++w) {
        if (!HasLevel(w)) continue;
        SCOPED_TRACE("waypoint " + std::to_string(w));
        ASSERT_NE(waypoints[w], nullptr);
        Mat4 world = MatMultiply(FirstKeyMatrix(*waypoints[w]), MapMatrix());
        Vec3 head = Vec3TransformCoord({0, markerBox.max.y * 0.72f, 0}, world);
        Mat4 aim = PickerAlong(kMapEye, head);
        EXPECT_TRUE(Hits(picker, aim, marker, world));
        for (int other : {w - 1, w + 1}) {
            if (other < 1 || other > 50 || !HasLevel(other)) continue;
            Mat4 otherWorld = MatMultiply(FirstKeyMatrix(*waypoints[other]), MapMatrix());
            EXPECT_FALSE(Hits(picker, aim, marker, otherWorld)) << "also hits waypoint " << other;
        }
    }

    // The buttons, placed in front of the camera: Start and Menu at scale 0.3 under their
    // labels, OK unscaled in the tutorial; the map tests them in the camera's space. The
    // picker through the middle of each label hits its own button only. Start and Menu
    // are centred on their x and lean back by 60 degrees, so they rise by half their
    // glyphs' height; OK starts at its position and stands upright.
    const FontEntry* font = FindFont("main_font.gfd");
    ASSERT_NE(font, nullptr);
    const float glyphHeight = float(font->h[0]);
    TextObject ok;
    ASSERT_TRUE(InitText("OK", &ok, "", "main_font.gfd", 0xFF074155, 0, 0, 0, kPi / 3, 0.26f));
    const Mat4 startAt = MatMultiply(MatScaling(0.3f, 0.3f, 0.3f), MatTranslation(-39, -29, 99));
    const Mat4 menuAt = MatMultiply(MatScaling(0.3f, 0.3f, 0.3f), MatTranslation(-39, -34, 99));
    const Mat4 okAt = MatTranslation(-6, 10 - 45, 270 - 30);
    const float lean = std::sin(kPi / 3) / 2;
    struct Label {
        const char* text;
        Vec3 centre;
        const Mat4* own;
    } labels[] = {
        {"Start", {-42.8f, -31 + glyphHeight * 0.1f * 0.25f, 99 + glyphHeight * 0.1f * lean}, &startAt},
        {"Menu", {-43.5f, -36 + glyphHeight * 0.1f * 0.25f, 99 + glyphHeight * 0.1f * lean}, &menuAt},
        {"OK", {-12 + ok.width / 2, -38 + glyphHeight * 0.26f / 2, 237}, &okAt},
    };
    FreeText(&ok);
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        Mat4 aim = PickerAlong({0, 0, 0}, label.centre);
        EXPECT_TRUE(Hits(picker, aim, button, *label.own));
        for (const Mat4* other : {&startAt, &menuAt}) {
            if (other != label.own && label.own != &okAt) {
                EXPECT_FALSE(Hits(picker, aim, button, *other));
            }
        }
    }
}

// The first frame of a common model as its file holds it.
std::vector<MdlVertex> FirstFrame(const char* name, ModelFileContents* contents, std::vector<uint8_t>* bytes)
{
    const std::string path = std::string("Models\\Common\\") + name;
    if (!ReadGameFile((path + ".mdl").c_str(), bytes) ||
        !ParseModelFile(path.c_str(), bytes->data(), bytes->size(), contents) || !contents->hasMesh) {
        ADD_FAILURE() << name << " does not parse";
        return {};
    }
    std::vector<MdlVertex> vertices(contents->vertexCount);
    std::memcpy(vertices.data(), contents->vertices, vertices.size() * sizeof(MdlVertex));
    return vertices;
}

TEST_F(MapContent, TheSchoolsFishIsALightCutOfTheSmallFishInItsSkins)
{
    std::vector<uint8_t> smallBytes, schoolBytes;
    ModelFileContents small, school;
    const std::vector<MdlVertex> a = FirstFrame("FishSmall", &small, &smallBytes);
    const std::vector<MdlVertex> b = FirstFrame("FishSchool", &school, &schoolBytes);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Hundreds swim over the map: a third of the small fish's triangles, as many frames.
    EXPECT_LE(school.triangleCount, small.triangleCount / 3 + 1);
    EXPECT_EQ(school.frameCount, small.frameCount);
    EXPECT_STREQ(school.textureName, small.textureName);
    // The same side view: its picture's u follows x and v follows y as on the small fish.
    auto extent = [](const std::vector<MdlVertex>& v, float MdlVertex::*c, float* lo, float* hi) {
        *lo = 1e9f;
        *hi = -1e9f;
        for (const MdlVertex& p : v) {
            *lo = std::min(*lo, p.*c);
            *hi = std::max(*hi, p.*c);
        }
    };
    float x0, x1, y0, y1, u0, u1, v0, v1;
    extent(a, &MdlVertex::x, &x0, &x1);
    extent(a, &MdlVertex::y, &y0, &y1);
    extent(a, &MdlVertex::u, &u0, &u1);
    extent(a, &MdlVertex::v, &v0, &v1);
    const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
    for (const MdlVertex& p : b) {
        EXPECT_NEAR(p.u, u0 + (p.x - x0) * du, 0.01f);
        EXPECT_NEAR(p.v, v1 - (p.y - y0) * dv, 0.01f);
    }
    float sx0, sx1, sy0, sy1;
    extent(b, &MdlVertex::x, &sx0, &sx1);
    extent(b, &MdlVertex::y, &sy0, &sy1);
    EXPECT_NEAR(sx1 - sx0, x1 - x0, 0.02f * (x1 - x0)) << "as long";
    EXPECT_NEAR(sy1 - sy0, y1 - y0, 0.02f * (x1 - x0)) << "as tall";

    // Both in each skin, side on at twice the size the map shows them, and at that size:
    // each pair looks alike.
    ApplyGameFixedStates(gfx.device);
    GfxMaterial white = {};
    white.diffuse = white.ambient = {1, 1, 1, 1};
    GfxSetMaterial(gfx.device, white);
    GfxSetVertexFormat(gfx.device, GFX_FVF_MESH);
    const Mat4 camera = MatLookAtLH({0, 0, -500}, {0, 0, 0}, {0, 1, 0});
    GfxSetTransform(gfx.device, GFX_VIEW, camera);
    GfxSetTransform(gfx.device, GFX_PROJECTION, projection);
    const uint32_t water = 0xFF0B4A66;
    GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, water, 1);
    GfxBeginScene(gfx.device);
    const char* models[2] = {"Models\\Common\\FishSmall", "Models\\Common\\FishSchool"};
    for (int kind = 0; kind < 2; ++kind)
        for (int skin = 0; skin < 5; ++skin) {
            char texture[32];
            std::snprintf(texture, sizeof texture, "FishSmall%d.dds", skin + 1);
            GfxSetTexture(gfx.device, 0, LoadTexture(texture));
            for (float size : {1.6f, 0.8f}) {
                const float x = -200 + 100 * float(skin), y = (size > 1 ? 130 : 60) - 170 * float(kind);
                DrawModel(gfx.device, MatMultiply(MatMultiply(MatScaling(size, size, size), MatRotationY(0.3f)),
                                                  MatTranslation(x, y, 0)),
                          LoadModel(models[kind]), 0, false);
            }
        }
    GfxEndScene(gfx.device);
    const std::vector<uint32_t> picture = ReadGfxPicture(gfx, "content_map_school_fish");
    auto mean = [&](int skin, int kind, float* rgb) {
        const float x = -200 + 100 * float(skin), y = 130 - 170 * float(kind);
        float px0, py0, px1, py1;
        Vec4 c0 = Vec3Transform({x - 45, y + 25, 0}, MatMultiply(camera, projection));
        Vec4 c1 = Vec3Transform({x + 45, y - 25, 0}, MatMultiply(camera, projection));
        px0 = (c0.x / c0.w * 0.5f + 0.5f) * kWidth, py0 = (0.5f - c0.y / c0.w * 0.5f) * kHeight;
        px1 = (c1.x / c1.w * 0.5f + 0.5f) * kWidth, py1 = (0.5f - c1.y / c1.w * 0.5f) * kHeight;
        long n = 0;
        rgb[0] = rgb[1] = rgb[2] = 0;
        for (int py = int(py0); py < int(py1); ++py)
            for (int px = int(px0); px < int(px1); ++px) {
                uint32_t c = PixelAt(gfx, picture, px, py);
                if (ColoursNear(c, water, 3)) continue;
                ++n;
                for (int k = 0; k < 3; ++k) rgb[k] += float((c >> (16 - 8 * k)) & 255);
            }
        for (int k = 0; k < 3; ++k) rgb[k] /= float(std::max(1L, n));
        return n;
    };
    for (int skin = 0; skin < 5; ++skin) {
        SCOPED_TRACE("FishSmall" + std::to_string(skin + 1));
        float full[3], light[3];
        const long nFull = mean(skin, 0, full), nLight = mean(skin, 1, light);
        EXPECT_GT(nLight, nFull * 3 / 4) << "the light cut is about as big";
        EXPECT_LT(std::hypot(full[0] - light[0], full[1] - light[1], full[2] - light[2]), 24.0f);
    }
}

}  // namespace
