// The map screen's content, shared by the files of that family. Positions are in the
// scene's own units: the map draws its scene scaled by 3 and raised by 10, and looks at
// it from a fixed camera, so the layout is planned in that camera's 800 x 600 picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/image.h"
#include "lib/mesh_builder.h"

constexpr int kMapWaypoints = 51;  // 0 is where the route starts; 1 to 50 are the waypoints
constexpr int kMapChapters = 6;
constexpr float kMapScale = 3, kMapLift = 10;  // the map's placement of its scene

// The map camera and its picture, for planning the layout.
struct MapCamera {
    V3 eye, at, xAxis, yAxis, zAxis;
    float tanHalfFov, aspect;
    int width, height;
};
MapCamera MakeMapCamera();
// Scene point -> picture pixel and depth along the view (world units).
void ProjectToPicture(const MapCamera& camera, V3 scenePoint, float* px, float* py, float* depth);
// The scene point at height `sceneY` under picture pixel (px, py).
V3 PictureToScene(const MapCamera& camera, float px, float py, float sceneY);

struct MapIsland {
    float x, z;      // centre
    float radius;    // at the waterline
    float height;    // of the summit above the waterline
    int chapter;     // picks the land's colours
    uint32_t seed;   // shape
    bool atoll;      // a ring of reef around a lagoon instead of a hill
};

struct MapProp {
    std::string model;
    V3 position;
    float yaw;
    float scale;
};

struct MapCaption {
    V3 position;  // centre of the label
    float width;  // in scene units
};

struct MapLayout {
    V3 waypoint[kMapWaypoints];
    int chapter[kMapWaypoints];       // 0 .. 5
    bool hasLevel[kMapWaypoints];     // waypoints without a level are bends of the route
    float markerScale[kMapWaypoints]; // far markers a little larger, so they read as well
    std::vector<MapIsland> islands;
    std::vector<MapProp> props;
    MapCaption captions[kMapChapters];
    // The backdrop: a sphere about the point the camera looks at.
    V3 backCentre;
    float backRadius;
    // The chart covers these picture pixels (and a margin), so that its texels and
    // vertices spread evenly over the map's picture instead of over the sea.
    float chartLeft, chartRight, chartTop, chartBottom;
};

// The whole plan, the same on every run.
const MapLayout& GetMapLayout();

// The chart: sea floor, islands and the route's sand bank.
float ChartHeight(const MapLayout& layout, float x, float z);
// The chart's parametrisation: (s, t) in 0..1 over its picture rectangle, to a scene point
// on the route's level (its y is that level).
V3 ChartPoint(const MapLayout& layout, float s, float t);
// The (s, t) of the chart point on the route's level under a scene point.
void ChartParameters(const MapLayout& layout, V3 scenePoint, float* s, float* t);
// The same without the markers' pads: where a marker's foot goes.
float ChartFloorHeight(const MapLayout& layout, float x, float z);
Mesh MakeChartMesh(const MapLayout& layout);
Image MakeChartTexture(const MapLayout& layout, int size);
// The backdrop sphere, seen from inside, and its picture.
Mesh MakeBackdropMesh(const MapLayout& layout);
Image MakeBackdropTexture();

// Regions of "gui_1024.dds" in pixels, and the shapes of the models that show them in
// their own units (the window is drawn at scale 0.3, the tutorial's parts unscaled).
struct MapAtlasBox {
    float x0, y0, x1, y1;
};
constexpr MapAtlasBox kWindowArt{0, 0, 512, 465};
constexpr MapAtlasBox kTutorFrameArt{512, 0, 1024, 336};
constexpr MapAtlasBox kButtonArt{0, 480, 512, 651};
constexpr float kWindowX0 = -36, kWindowX1 = 30, kWindowY0 = -38, kWindowY1 = 22;
constexpr float kButtonCx = -6.5f, kButtonCy = -2, kButtonHalfW = 24, kButtonHalfH = 8;
constexpr float kTutorX0 = -110, kTutorX1 = 110, kTutorY0 = -28, kTutorY1 = 82;
constexpr float kFrameX0 = -122, kFrameX1 = 122, kFrameY0 = -66, kFrameY1 = 94;
// The tutorial pictures' size: the same shape as the surface that shows them.
constexpr int kTutorialWidth = 1024, kTutorialHeight = 512;

// Names of the chapters, as the captions show them.
extern const char* const kChapterNames[kMapChapters];

// Writers of the family's parts; each returns false on any failure.
bool WriteMapModels(const std::string& modelFolder);
bool WriteMapTextures(const std::string& textureFolder);
bool WriteTutorialPictures(const std::string& textureFolder);
