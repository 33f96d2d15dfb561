// The map screen: the sea chart "Levels\Mini.a" with its 51 route points, chapter
// captions, chart and backdrop, the map's own models and textures, and the tutorial
// pictures. The chart is planned in the picture of the map's fixed camera, so that every
// waypoint, caption and landmark lands where the player can see and point at it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/content.h"
#include "content/map_content.h"
#include "lib/content_output.h"
#include "lib/scene_writer.h"

namespace {

constexpr float kPi = 3.14159265358979f;

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Normalize(V3 a)
{
    float l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// The level of the shoal the route runs on, for placing it in the picture.
constexpr float kBankLevel = -5;

// Where each route point lies in the map's picture (pixels of 800 x 600), by chapter:
// the route starts at the harbour at the bottom, winds right, up the right side, back
// left across the middle, up the left side and over the far reaches to the ice.
struct PicturePoint {
    float x, y;
};
constexpr PicturePoint kRoute[kMapWaypoints] = {
    // 0: the harbour; 1 to 5: the first chapter.
    {214, 560}, {270, 540}, {335, 562}, {400, 540}, {442, 500}, {470, 455},
    // 6 to 12 round the bottom right, then the bends 13 and 14 up to the middle.
    {520, 500}, {565, 548}, {635, 566}, {705, 548}, {745, 500}, {705, 458}, {740, 410},
    {748, 360}, {702, 326},
    // 15 to 22 leftwards across the middle, 23 the bend into the left side.
    {650, 335}, {595, 362}, {535, 345}, {560, 300}, {505, 270}, {448, 295}, {400, 335}, {345, 352},
    {290, 330},
    // 24 to 31 round the left side.
    {235, 372}, {178, 400}, {115, 382}, {90, 328}, {138, 292}, {200, 302}, {262, 270}, {240, 222},
    // 32 to 39 over the far left, then the long crossing 40 to 44.
    {180, 200}, {122, 178}, {100, 136}, {152, 112}, {216, 128}, {278, 150}, {340, 170}, {398, 148},
    {454, 170}, {506, 190}, {562, 204}, {622, 206}, {676, 190},
    // 45 to 50 in the far right, 46 and 48 bends between the last levels.
    {720, 160}, {736, 122}, {690, 98}, {630, 92}, {572, 102}, {518, 120},
};

// Which waypoints carry a level: every one except the bends.
bool WaypointHasLevel(int w)
{
    if (w == 0 || w == 13 || w == 14 || w == 23 || w == 46 || w == 48) return false;
    return !(w >= 40 && w <= 44);
}

int WaypointChapter(int w)
{
    if (w <= 5) return 0;
    if (w <= 14) return 1;
    if (w <= 23) return 2;
    if (w <= 31) return 3;
    if (w <= 44) return 4;
    return 5;
}

// Islands by picture position, with the radius and summit in scene units.
struct IslandPlan {
    PicturePoint at;
    float radius, height;
    int chapter;
    bool atoll;
};
constexpr IslandPlan kIslands[] = {
    {{194, 588}, 12, 4, 0, false},  // the harbour
    {{318, 496}, 10, 3.5f, 0, false},
    {{470, 590}, 12, 2.5f, 0, false},
    {{628, 482}, 15, 0, 1, true},
    {{782, 556}, 12, 0, 1, true},
    {{780, 440}, 10, 0, 1, true},
    {{622, 268}, 13, 5, 2, false},
    {{470, 232}, 11, 4, 2, false},
    {{690, 300}, 8, 3, 2, false},
    {{172, 344}, 15, 5, 3, false},
    {{40, 260}, 18, 6, 3, false},
    {{320, 250}, 10, 4, 3, false},
    {{176, 160}, 15, 6, 4, false},
    {{40, 120}, 18, 7, 4, false},
    {{420, 108}, 12, 5, 4, false},
    {{770, 118}, 13, 5, 5, false},
    {{470, 70}, 16, 6, 5, false},
    {{762, 228}, 10, 4, 5, false},
};

struct PropPlan {
    const char* model;
    PicturePoint at;
    float yaw, scale;
};
constexpr PropPlan kProps[] = {
    {"MiniLighthouse", {194, 578}, 0.0f, 0.8f},
    {"MiniWreck", {466, 586}, 0.6f, 0.8f},
    {"MiniCoral", {650, 516}, 0.0f, 0.7f},
    {"MiniCoral", {782, 556}, 1.9f, 0.6f},
    {"MiniCoral", {780, 440}, 1.1f, 0.6f},
    {"MiniColumns", {622, 264}, 0.3f, 0.7f},
    {"MiniColumns", {470, 230}, 1.3f, 0.55f},
    {"MiniPyramid", {172, 344}, 0.2f, 0.65f},
    {"MiniPyramid", {320, 248}, 0.9f, 0.5f},
    {"MiniCastle", {176, 158}, -0.3f, 0.65f},
    {"MiniIce", {770, 116}, 0.0f, 0.7f},
    {"MiniIce", {470, 68}, 1.2f, 0.6f},
    {"MiniIce", {762, 228}, 2.0f, 0.5f},
};

// Caption centres and widths in picture pixels.
struct CaptionPlan {
    PicturePoint at;
    float width;
};
constexpr CaptionPlan kCaptions[kMapChapters] = {
    {{300, 468}, 130}, {{622, 482}, 120}, {{470, 382}, 130},
    {{90, 420}, 130}, {{322, 208}, 120}, {{620, 140}, 120},
};

MapLayout BuildLayout()
{
    MapLayout layout{};
    const MapCamera camera = MakeMapCamera();
    for (int w = 0; w < kMapWaypoints; ++w) {
        layout.waypoint[w] = PictureToScene(camera, kRoute[w].x, kRoute[w].y, kBankLevel);
        layout.chapter[w] = WaypointChapter(w);
        layout.hasLevel[w] = WaypointHasLevel(w);
        float px, py, depth;
        ProjectToPicture(camera, layout.waypoint[w], &px, &py, &depth);
        layout.markerScale[w] = std::clamp(std::sqrt(depth / 700.0f), 1.0f, 1.45f);
    }
    uint32_t seed = 11;
    for (const IslandPlan& plan : kIslands) {
        V3 at = PictureToScene(camera, plan.at.x, plan.at.y, 0);
        layout.islands.push_back({at.x, at.z, plan.radius, plan.height, plan.chapter, seed++, plan.atoll});
    }
    // The backdrop surrounds the point the camera looks at; the chart reaches just past it.
    layout.backCentre = {camera.at.x / kMapScale, (camera.at.y - kMapLift) / kMapScale, camera.at.z / kMapScale};
    layout.backRadius = 310;
    layout.chartLeft = -110;
    layout.chartRight = 910;
    layout.chartTop = 14;
    layout.chartBottom = 680;
    // Markers stand on the chart; their pads are made level at these heights.
    // Bends have no marker: they hold the trail level over the water, the long crossing
    // included.
    for (int w = 0; w < kMapWaypoints; ++w)
        layout.waypoint[w].y = layout.hasLevel[w] ? ChartFloorHeight(layout, layout.waypoint[w].x, layout.waypoint[w].z)
                                                  : std::max(-6.0f, ChartFloorHeight(layout, layout.waypoint[w].x, layout.waypoint[w].z));
    for (const PropPlan& plan : kProps) {
        V3 at = PictureToScene(camera, plan.at.x, plan.at.y, 0);
        at.y = ChartHeight(layout, at.x, at.z);
        layout.props.push_back({plan.model, at, plan.yaw, plan.scale});
    }
    for (int c = 0; c < kMapChapters; ++c) {
        V3 at = PictureToScene(camera, kCaptions[c].at.x, kCaptions[c].at.y, 8);
        float px, py, depth;
        ProjectToPicture(camera, at, &px, &py, &depth);
        const float worldPerPixel = 2 * depth * camera.tanHalfFov * camera.aspect / float(camera.width);
        layout.captions[c] = {at, kCaptions[c].width * worldPerPixel / kMapScale};
    }
    return layout;
}

// The rotation quaternion (x, y, z, w) whose matrix, in the game's row-vector
// convention, has the given rows.
void QuaternionFromRows(V3 r0, V3 r1, V3 r2, float q[4])
{
    const float m[3][3] = {{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}};
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q[3] = s / 4;
        q[0] = (m[1][2] - m[2][1]) / s;
        q[1] = (m[2][0] - m[0][2]) / s;
        q[2] = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q[0] = s / 4;
        q[3] = (m[1][2] - m[2][1]) / s;
        q[1] = (m[0][1] + m[1][0]) / s;
        q[2] = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q[1] = s / 4;
        q[3] = (m[2][0] - m[0][2]) / s;
        q[0] = (m[0][1] + m[1][0]) / s;
        q[2] = (m[1][2] + m[2][1]) / s;
    } else {
        float s = std::sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q[2] = s / 4;
        q[3] = (m[0][1] - m[1][0]) / s;
        q[0] = (m[2][0] + m[0][2]) / s;
        q[1] = (m[1][2] + m[2][1]) / s;
    }
}

// One object that stays where its only key puts it. The map places its objects by their
// keys alone; the placement stays the identity, so that a renderer that puts the
// placement in front of the key (as level scenes are drawn) lands on the same spot.
SceneObjectRecord Placed(const std::string& name, const std::string& tag, const std::string& model,
                         const std::string& texture, V3 position, const float rotation[4], float scale)
{
    SceneObjectRecord o;
    o.name = name;
    o.tag = tag;
    o.model = model;
    o.texture = texture;
    SceneKeyRecord key;
    for (int i = 0; i < 3; ++i) key.scale[i] = scale;
    for (int i = 0; i < 4; ++i) key.rotation[i] = rotation[i];
    key.position[0] = position.x;
    key.position[1] = position.y;
    key.position[2] = position.z;
    o.keys.push_back(key);
    return o;
}

bool WriteMiniScene(const std::string& path)
{
    const MapLayout& layout = GetMapLayout();
    const float identity[4] = {0, 0, 0, 1};
    std::vector<SceneObjectRecord> objects;
    // The chart before the backdrop: the map draws in file order, and the backdrop then
    // only fills what the chart leaves uncovered.
    objects.push_back(Placed("MiniMap", "Env", "MiniMap", "MiniMap.dds", {0, 0, 0}, identity, 1));
    objects.push_back(Placed("MiniBack", "", "MiniBack", "MiniBack.dds", layout.backCentre, identity, 1));
    int propNumber = 0;
    for (const MapProp& prop : layout.props) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%02d", prop.model.c_str(), ++propNumber);
        // A turn about y: (0, sin(a/2), 0, cos(a/2)).
        const float turn[4] = {0, std::sin(prop.yaw / 2), 0, std::cos(prop.yaw / 2)};
        objects.push_back(Placed(name, "", prop.model, "MiniProps.dds", prop.position, turn, prop.scale));
    }
    for (int w = 0; w < kMapWaypoints; ++w) {
        char name[64];
        std::snprintf(name, sizeof name, "CheckPoint_%02d", w);
        objects.push_back(Placed(name, "", "CheckPoint", "", layout.waypoint[w], identity, layout.markerScale[w]));
    }
    // Captions face the camera: their axes are the camera's. They come last, so that
    // they blend over everything else of the scene.
    const MapCamera camera = MakeMapCamera();
    float facing[4];
    QuaternionFromRows(camera.xAxis, camera.yAxis, camera.zAxis, facing);
    for (int c = 0; c < kMapChapters; ++c) {
        char name[64], texture[64];
        std::snprintf(name, sizeof name, "Caption%d", c + 1);
        std::snprintf(texture, sizeof texture, "MapCaption%d.dds", c + 1);
        objects.push_back(Placed(name, "", "MapCaption", texture, layout.captions[c].position, facing,
                                 layout.captions[c].width));
    }
    return WriteSceneFile(path, objects);
}

}  // namespace

const char* const kChapterNames[kMapChapters] = {
    "Wreck Shallows", "Coral Gardens", "Sunken Ruins", "Serpent Stones", "The Dark Keep", "Ice Kingdom",
};

MapCamera MakeMapCamera()
{
    MapCamera c;
    c.eye = {-69.6f, 377, -510.3f};
    c.at = {9.5f, -25.5f, 81.4f};
    c.zAxis = Normalize(Sub(c.at, c.eye));
    c.xAxis = Normalize(Cross({0, 1, 0}, c.zAxis));
    c.yAxis = Cross(c.zAxis, c.xAxis);
    c.tanHalfFov = std::tan(kPi / 8);
    c.aspect = 1.3f;
    c.width = 800;
    c.height = 600;
    return c;
}

void ProjectToPicture(const MapCamera& c, V3 p, float* px, float* py, float* depth)
{
    const V3 world{p.x * kMapScale, p.y * kMapScale + kMapLift, p.z * kMapScale};
    const V3 d = Sub(world, c.eye);
    const float vx = Dot(d, c.xAxis), vy = Dot(d, c.yAxis), vz = Dot(d, c.zAxis);
    *px = (vx / (vz * c.tanHalfFov * c.aspect) * 0.5f + 0.5f) * float(c.width);
    *py = (0.5f - vy / (vz * c.tanHalfFov) * 0.5f) * float(c.height);
    *depth = vz;
}

V3 ChartPoint(const MapLayout& layout, float s, float t)
{
    static const MapCamera camera = MakeMapCamera();
    return PictureToScene(camera, layout.chartLeft + s * (layout.chartRight - layout.chartLeft),
                          layout.chartTop + t * (layout.chartBottom - layout.chartTop), kBankLevel);
}

void ChartParameters(const MapLayout& layout, V3 p, float* s, float* t)
{
    static const MapCamera camera = MakeMapCamera();
    float px, py, depth;
    ProjectToPicture(camera, {p.x, kBankLevel, p.z}, &px, &py, &depth);
    *s = (px - layout.chartLeft) / (layout.chartRight - layout.chartLeft);
    *t = (py - layout.chartTop) / (layout.chartBottom - layout.chartTop);
}

V3 PictureToScene(const MapCamera& c, float px, float py, float sceneY)
{
    const float nx = (px / float(c.width) * 2 - 1) * c.tanHalfFov * c.aspect;
    const float ny = (1 - py / float(c.height) * 2) * c.tanHalfFov;
    const V3 d{c.zAxis.x + nx * c.xAxis.x + ny * c.yAxis.x, c.zAxis.y + nx * c.xAxis.y + ny * c.yAxis.y,
               c.zAxis.z + nx * c.xAxis.z + ny * c.yAxis.z};
    const float worldY = sceneY * kMapScale + kMapLift;
    const float s = (worldY - c.eye.y) / d.y;
    return {(c.eye.x + d.x * s) / kMapScale, sceneY, (c.eye.z + d.z * s) / kMapScale};
}

const MapLayout& GetMapLayout()
{
    static const MapLayout layout = BuildLayout();
    return layout;
}

bool GenerateMap(const std::string& root)
{
    for (const char* folder : {"/Levels", "/Models/Common", "/Textures"})
        if (!MakeContentFolder(root + folder)) return false;
    bool ok = WriteMiniScene(root + "/Levels/Mini.a");
    if (!ok) std::fprintf(stderr, "map: cannot write Levels/Mini.a\n");
    ok = ok && WriteMapModels(root + "/Models/Common");
    ok = ok && WriteMapTextures(root + "/Textures");
    ok = ok && WriteTutorialPictures(root + "/Textures");
    return ok;
}
