/*
 * Gives rendering tests a device on a hidden off-screen window, with helpers that draw, read the
 * picture back and compare colours or device states. OpenGfxFixture has to succeed before the rest
 * is used. The drawing helpers all end in DrawTemporary, which changes the device's vertex format
 * and stream source; the picture helpers take their size from the current viewport.
 */
#include "support/gfx_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window.h"
#include "support/test_support.h"

GfxFixture::~GfxFixture() { CloseGfxFixture(this); }

bool OpenGfxFixture(GfxFixture* f, int width, int height, int multisampleSamples)
{
    UseVideoDriver("offscreen");
    PlatformWindowDesc desc = {};
    desc.caption = "test";
    desc.width = width;
    desc.height = height;
    desc.hidden = true;
    desc.multisampleSamples = 0;  // the device multisamples its own back buffer
    f->window = CreatePlatformWindow(desc);
    if (!f->window) return false;
    GfxPresentParams params = {width, height, true, multisampleSamples, false};
    f->device = GfxCreateDevice(f->window, params);
    // A failure here undoes the window too, so the caller never holds a half-open fixture.
    if (!f->device) {
        DestroyPlatformWindow(f->window);
        f->window = nullptr;
        return false;
    }
    f->width = width;
    f->height = height;
    return true;
}

// The device goes first because it was created on the window. Clearing both pointers lets the
// destructor call this again after an explicit close.
void CloseGfxFixture(GfxFixture* f)
{
    if (f->device) GfxReleaseDevice(f->device);
    if (f->window) DestroyPlatformWindow(f->window);
    f->device = nullptr;
    f->window = nullptr;
}

GfxStateSnapshot TakeStateSnapshot(GfxDevice* d)
{
    GfxStateSnapshot out{};
    for (uint32_t r = 0; r < 16; ++r) out.render[r] = GfxGetRenderState(d, GfxRenderState(r));
    for (int st = 0; st < 2; ++st)
        for (uint32_t k = 0; k < 15; ++k) out.stage[st][k] = GfxGetStageState(d, st, GfxStageState(k));
    return out;
}

std::string DescribeStateChanges(const GfxStateSnapshot& a, const GfxStateSnapshot& b)
{
    // Entry r names the state with the number r, and the stage names work the same way, so the
    // order must follow the enums or changes are reported under the wrong name.
    static const char* const renderNames[16] = {
        "ZENABLE", "ZWRITEENABLE", "ALPHATESTENABLE", "SRCBLEND", "DESTBLEND", "CULLMODE",
        "ALPHAREF", "ALPHAFUNC", "ALPHABLENDENABLE", "SPECULARENABLE", "TEXTUREFACTOR",
        "LIGHTING", "AMBIENT", "NORMALIZENORMALS", "DIFFUSEMATERIALSOURCE",
        "SPECULARMATERIALSOURCE"};
    static const char* const stageNames[15] = {
        "COLOROP", "COLORARG1", "COLORARG2", "ALPHAOP", "ALPHAARG1", "ALPHAARG2",
        "TEXCOORDINDEX", "ADDRESSU", "ADDRESSV", "MAGFILTER", "MINFILTER", "MIPFILTER",
        "MAXANISOTROPY", "TEXTURETRANSFORMFLAGS", "ADDRESSW"};
    std::string out;
    char line[96];
    for (int r = 0; r < 16; ++r)
        if (a.render[r] != b.render[r]) {
            std::snprintf(line, sizeof line, "%s %u -> %u\n", renderNames[r], a.render[r], b.render[r]);
            out += line;
        }
    for (int st = 0; st < 2; ++st)
        for (int k = 0; k < 15; ++k)
            if (a.stage[st][k] != b.stage[st][k]) {
                std::snprintf(line, sizeof line, "stage %d %s %u -> %u\n", st, stageNames[k],
                              a.stage[st][k], b.stage[st][k]);
                out += line;
            }
    return out;
}

std::vector<uint32_t> ReadGfxPicture(const GfxFixture& f, const char* name)
{
    Viewport vp = GfxGetViewport(f.device);
    // Sized by the viewport in force now, not by the fixture, so a test that shrinks the viewport
    // gets a smaller picture. A failed read gives an empty one.
    std::vector<uint32_t> picture((size_t)vp.width * vp.height, 0);
    if (!GfxReadPixels(f.device, 0, 0, vp.width, vp.height, picture.data())) return {};
    if (name) SaveTestPicture(name, picture.data(), vp.width, vp.height);
    return picture;
}

uint32_t PixelAt(const GfxFixture& f, const std::vector<uint32_t>& picture, int x, int y)
{
    Viewport vp = GfxGetViewport(f.device);
    if (x < 0 || y < 0 || x >= vp.width || y >= vp.height) return 0;
    // Catches a failed read, or a viewport whose area has changed since the picture was taken. The
    // 0 returned is also a possible colour, so it does not prove an error.
    if (picture.size() != (size_t)vp.width * vp.height) return 0;
    return picture[(size_t)y * vp.width + x];
}

bool ColoursNear(uint32_t a, uint32_t b, int tolerance)
{
    // Each of the four bytes is compared by itself, alpha included: 0xFF102030 and 0xFF122030
    // differ by 2 in one byte, so they match at tolerance 2 but not at 1.
    for (int s = 0; s < 32; s += 8) {
        int d = (int)((a >> s) & 0xFF) - (int)((b >> s) & 0xFF);
        if (std::abs(d) > tolerance) return false;
    }
    return true;
}

std::string ColourText(uint32_t argb)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", argb);
    return text;
}

void SetTestCamera(GfxDevice* d, int width, int height)
{
    // The eye is 10 units from the origin and the view is 90 degrees high, so at z = 0 the picture
    // spans y from -10 to 10. The near and far planes at 1 and 100 leave z from -9 to 90 visible.
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
    GfxSetTransform(d, GFX_PROJECTION,
                    MatPerspectiveFovLH(3.14159265f / 2, (float)width / (float)height, 1.0f, 100.0f));
    GfxSetTransform(d, GFX_WORLD, MatIdentity());
}

namespace {

// Draws from a buffer that exists for this one call. If it cannot be created or locked, nothing is
// drawn and no error is reported, so a test sees only the missing pixels.
template <typename Vertex>
void DrawTemporary(GfxDevice* d, const Vertex* vertices, int count, uint32_t fvf)
{
    uint32_t bytes = (uint32_t)(sizeof(Vertex) * count);
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, bytes, GFX_USAGE_STATIC, fvf);
    if (!vb) return;
    void* p = GfxLockVertexBuffer(vb, 0, bytes, 0);
    if (p) {
        std::memcpy(p, vertices, bytes);
        GfxUnlockVertexBuffer(vb);
        GfxSetVertexFormat(d, fvf);
        GfxSetStreamSource(d, vb, sizeof(Vertex));
        // Only whole triangles are drawn: 7 vertices give 2, and the last vertex is ignored.
        GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, (uint32_t)count / 3);
    }
    GfxReleaseVertexBuffer(vb);
}

}  // namespace

void DrawMeshTriangles(GfxDevice* d, const GfxMeshVertex* vertices, int count)
{
    DrawTemporary(d, vertices, count, GFX_FVF_MESH);
}

std::vector<GfxColouredVertex> ReadColouredVertices(GfxVertexBuffer* buffer, uint32_t count)
{
    uint32_t bytes = count * sizeof(GfxColouredVertex);
    auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(buffer, 0, bytes, GFX_LOCK_READONLY));
    // Copied before the unlock, because the pointer is valid only while the buffer is locked.
    std::vector<GfxColouredVertex> out(v, v + count);
    GfxUnlockVertexBuffer(buffer);
    return out;
}

void DrawColouredTriangles(GfxDevice* d, const GfxColouredVertex* vertices, int count)
{
    DrawTemporary(d, vertices, count, GFX_FVF_COLOURED);
}

// Seen from the test camera, x grows to the right and y upwards on screen. The
// corners top-left, top-right, bottom-right run clockwise on the game's screen; the
// game's clockwise culling keeps counter-clockwise ones, so the quad goes the other way.
void DrawMeshQuad(GfxDevice* d, float x0, float y0, float x1, float y1, float z)
{
    // Expects x0 < x1 and y0 < y1: swapping one pair alone reverses the winding, and culling then
    // hides the quad. The normals point at the camera, and the texture's top edge lies along y1.
    const GfxMeshVertex v[6] = {
        {x0, y1, z, 0, 0, -1, 0, 0}, {x1, y0, z, 0, 0, -1, 1, 1}, {x1, y1, z, 0, 0, -1, 1, 0},
        {x0, y1, z, 0, 0, -1, 0, 0}, {x0, y0, z, 0, 0, -1, 0, 1}, {x1, y0, z, 0, 0, -1, 1, 1},
    };
    DrawMeshTriangles(d, v, 6);
}

void DrawColouredQuad(GfxDevice* d, float x0, float y0, float x1, float y1, float z, uint32_t c)
{
    const GfxColouredVertex v[6] = {
        {x0, y1, z, c, 0, 0}, {x1, y0, z, c, 1, 1}, {x1, y1, z, c, 1, 0},
        {x0, y1, z, c, 0, 0}, {x0, y0, z, c, 0, 1}, {x1, y0, z, c, 1, 1},
    };
    DrawColouredTriangles(d, v, 6);
}
