// The map screen as the game runs it, for the map's tests: the menus' fixture (install
// folder, device, GUI with its picker, a private settings file), the map loaded from the
// generated chart and seen from its own camera, and every map global put back afterwards.
#pragma once

#include <vector>

#include "menu_fixture.h"
#include "ui/map_screen.h"
#include "world/camera.h"

class MapTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The map as the chart is read from the current folder (LoadMapScreen's result).
    bool LoadMap();
    // Entered and fully open, drawn once.
    void OpenMap(bool inGameMode = false);
    // One frame of the map with the given step, drawn between the scene's begin and end.
    void Frame(float dt);
    // Frames of 50 ms until the map has faded out, or until it no longer shows (or the
    // frames run out).
    void RunUntilClosed(int frames = 200);
    void RunWhileShowing(int frames = 100);
    // The picker through a world point, or through a point relative to the camera.
    void PointAtWaypoint(int waypoint);
    void PointAtCameraPoint(Vec3 cameraPoint);
    // Where the middle of a button placed relative to the camera is.
    Vec3 ButtonCentre(const Mat4& placement);
    Vec3 OkButtonCentre();
    // The head of a waypoint's marker in the world, and in the picture.
    Vec3 WaypointHead(int waypoint);
    bool ProjectToPicture(Vec3 world, int* x, int* y);
    // Makes the frames alike: no fish, no bubbles or sparkles, no notes.
    void StillMap();

    // The level the map sees behind it.
    static int loadedLevel;
    Camera camera;
};

// The texts of the map's notes now alive.
std::vector<std::string> MapNotes();
