// A drawing device on a hidden offscreen window for pixel tests. SDL's offscreen video
// driver gives a real OpenGL context (llvmpipe) without any display.
//
//   GfxFixture gfx;
//   ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
//   GfxApplyFrameDefaults(gfx.device);
//   ... draw ...
//   std::vector<uint32_t> picture = ReadGfxPicture(gfx, "my_test");  // also saved as PNG
//   EXPECT_EQ(PixelAt(gfx, picture, 10, 20), 0xFF00FF00u);
//   CloseGfxFixture(&gfx);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"

struct PlatformWindow;

struct GfxFixture {
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    int width = 0, height = 0;
    ~GfxFixture();
};

// Windowed, no multisampling unless asked for, synchronised presentation off.
bool OpenGfxFixture(GfxFixture* fixture, int width, int height, int multisampleSamples = 0);
void CloseGfxFixture(GfxFixture* fixture);

// The game's fixed states, as start-up and every device reset set them: the graphics
// layer's GfxApplyFrameDefaults, under the name the fixture's users know.
inline void ApplyGameFixedStates(GfxDevice* device)
{
    GfxApplyFrameDefaults(device);
}

// Every render state and the states of both texture stages, for tests that a draw
// routine leaves the device as it found it.
struct GfxStateSnapshot {
    uint32_t render[16];
    uint32_t stage[2][15];
};
GfxStateSnapshot TakeStateSnapshot(GfxDevice* device);
// The states that differ between two snapshots by name ("stage 0 ALPHAOP 4 -> 2"), one
// per line; empty when they are the same.
std::string DescribeStateChanges(const GfxStateSnapshot& before, const GfxStateSnapshot& after);

// Reads the whole back buffer (or the render target being drawn) as ARGB, top row
// first, and saves it as <name>.png in the test-output folder when a name is given.
std::vector<uint32_t> ReadGfxPicture(const GfxFixture& fixture, const char* name);
uint32_t PixelAt(const GfxFixture& fixture, const std::vector<uint32_t>& picture, int x, int y);

// True when every channel of a and b differs by at most tolerance.
bool ColoursNear(uint32_t a, uint32_t b, int tolerance);
std::string ColourText(uint32_t argb);

// Copies the first count vertices out of a buffer of coloured vertices.
std::vector<GfxColouredVertex> ReadColouredVertices(GfxVertexBuffer* buffer, uint32_t count);

// A camera that looks down +z from (0, 0, -10) at a 90-degree field of view, so the
// plane z = 0 shows x and y in -10..10 across the picture (x right, y up).
void SetTestCamera(GfxDevice* device, int width, int height);

// Draws the vertices as a triangle list from a temporary buffer.
void DrawMeshTriangles(GfxDevice* device, const GfxMeshVertex* vertices, int count);
void DrawColouredTriangles(GfxDevice* device, const GfxColouredVertex* vertices, int count);
// A quad facing the camera (counter-clockwise on screen: kept by clockwise culling)
// from (x0, y0) to (x1, y1) at depth z, normal towards the camera, u v 0..1 with
// v = 0 at the top.
void DrawMeshQuad(GfxDevice* device, float x0, float y0, float x1, float y1, float z);
void DrawColouredQuad(GfxDevice* device, float x0, float y0, float x1, float y1, float z,
                      uint32_t argb);
