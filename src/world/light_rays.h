// Light rays: swaying translucent beams falling from above, drawn as one triangle strip
// whose rays are joined by degenerate triangles. One set shines over the game scene and
// the menus, another over the map screen.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct GfxDevice;
struct GfxTexture;
struct GfxVertexBuffer;

struct Ray {
    Vec3 base;       // where the beam starts, world units
    Vec3 direction;  // unit length
    float length;
    float phase;     // radians; sways the far end
    float halfWidth;
    float speed;     // radians per second
};

enum { MaxRays = 32 };  // CreateRays makes at most this many; further ones are dropped

struct RaySet {
    Ray rays[MaxRays];
    int count = 0;
    GfxVertexBuffer* vertexBuffer = nullptr;  // dynamic: lost with the device, see RecreateRayBuffer
    GfxTexture* texture = nullptr;            // "Ray1.dds", from the texture cache
    int vertexCount = 0;                      // 6 per ray
    GfxDevice* device = nullptr;
};

extern RaySet gameRays;  // the rays over the game and the menus; made at start-up, kept for the run

// Spreads count rays evenly in x from start to end (only the x of end is used), each
// aimed away from source with a little random spread in depth, swaying at baseSpeed plus
// a random part. Loads the texture and makes the vertex buffer.
void CreateRays(RaySet* set, GfxDevice* device, Vec3 source, Vec3 start, Vec3 end, int count,
                float length, float halfWidth, float baseSpeed);
// Advances every ray's sway and rewrites the strip.
void UpdateRays(RaySet* set, float dt);
// Draws the strip added onto the picture; fade (0..1) is the alpha of the whole set, so
// that the rays fade out and in with the scene.
void DrawRays(const RaySet* set, float fade);
// The vertex buffer is dynamic: release it before a device reset and make it again after.
void ReleaseRayBuffer(RaySet* set);
void RecreateRayBuffer(RaySet* set);
