// The drawing of the map screen, at the end of each of its updates: while it shows, the
// fish, the chart with its captions and caustics, the window or the tutorial, the
// waypoints, the trail, the rays, notes and particles; in every frame the fade over all.
#pragma once

#include "platform/math3d.h"

// Draws the map as mapView holds it; dt advances the rays, notes and particles.
void DrawMapScreen(float dt);
// The caustic light on the chart, from camera space, 3.5 times denser than on a level.
Mat4 MapCausticTextureMatrix(const Mat4& view);
