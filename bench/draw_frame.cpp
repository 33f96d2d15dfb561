// What one frame of a busy level costs the drawing device: 300 lit, textured meshes of
// 500 triangles each at 800 x 600, with the texture, material, world matrix and now
// and then blending and culling changing between them, as the scene renderer does.
// Runs offscreen (Mesa's llvmpipe); the time includes finishing the frame on the
// device, so it measures drawing, not just the calls.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx.h"
#include "platform/window.h"

namespace {

const int kMeshes = 300;
// Quads round the dome and from rim to top.
const int kColumns = 25, kRows = 10;  // 250 quads: 500 triangles
const int kTextures = 8;

// OpenScene fills this and CloseScene releases it. One vertex and one index buffer serve all the
// meshes.
struct Scene {
    PlatformWindow* window = nullptr;
    GfxDevice* device = nullptr;
    GfxVertexBuffer* vertices = nullptr;
    GfxIndexBuffer* indices = nullptr;
    GfxTexture* textures[kTextures] = {};
    uint32_t vertexCount = 0, triangleCount = 0;
};

// A bumpy dome: a grid bent round a sphere so that lighting varies over it.
void BuildMesh(Scene* s)
{
    // One more vertex than quads each way, 26 x 11 = 286. The last column repeats the first one's
    // positions but has u = 1, so the texture closes without running backwards over the seam.
    const int vx = kColumns + 1, vy = kRows + 1;
    std::vector<GfxMeshVertex> v;
    for (int j = 0; j < vy; ++j)
        for (int i = 0; i < vx; ++i) {
            // a goes once round and b climbs from the rim (0) to a quarter turn at the top, where
            // the last row shrinks to a point. On a unit sphere the position is also the normal,
            // so x, y, z serve as both, with the position scaled to radius 10.
            float a = 6.2831853f * i / kColumns, b = 1.5707963f * j / kRows;
            float x = std::cos(a) * std::cos(b), y = std::sin(b), z = std::sin(a) * std::cos(b);
            v.push_back({x * 10, y * 10, z * 10, x, y, z, (float)i / kColumns, (float)j / kRows});
        }
    std::vector<uint16_t> idx;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            // a and b are neighbours in one row, c and d those above them in the next. For j = 1,
            // i = 2 they are 28, 29, 54 and 55, giving triangles 28-54-29 and 29-54-55. The
            // highest index is 285, well within 16 bits.
            uint16_t a = (uint16_t)(j * vx + i), b = (uint16_t)(a + 1), c = (uint16_t)(a + vx),
                     d = (uint16_t)(c + 1);
            uint16_t quad[6] = {a, c, b, b, c, d};
            idx.insert(idx.end(), quad, quad + 6);
        }
    s->vertexCount = (uint32_t)v.size();
    s->triangleCount = (uint32_t)idx.size() / 3;
    // Sizes in bytes: 1500 indices of two bytes make 3000.
    uint32_t vb = (uint32_t)(v.size() * sizeof v[0]), ib = (uint32_t)(idx.size() * 2);
    s->vertices = GfxCreateVertexBuffer(s->device, vb, GFX_USAGE_STATIC, GFX_FVF_MESH);
    s->indices = GfxCreateIndexBuffer(s->device, ib, GFX_USAGE_STATIC);
    std::memcpy(GfxLockVertexBuffer(s->vertices, 0, 0, 0), v.data(), vb);
    GfxUnlockVertexBuffer(s->vertices);
    std::memcpy(GfxLockIndexBuffer(s->indices, 0, 0, 0), idx.data(), ib);
    GfxUnlockIndexBuffer(s->indices);
}

bool OpenScene(Scene* s)
{
    // SDL reads this when its video starts, so it must be set before the window is created.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformWindowDesc desc = {};
    desc.caption = "bench";
    desc.width = 800;
    desc.height = 600;
    desc.hidden = true;
    s->window = CreatePlatformWindow(desc);
    if (!s->window) return false;
    s->device = GfxCreateDevice(s->window, {800, 600, true, 0, false});
    if (!s->device) return false;
    BuildMesh(s);
    std::vector<uint32_t> pixels(256 * 256);
    for (int t = 0; t < kTextures; ++t) {
        // Opaque texels whose red ramp steepens with t, so the textures differ. For t = 1, x = 3,
        // y = 2: red 3 * 2 = 6, green 2 * 3 = 6, blue (3 ^ 2) * 5 = 5, hence 0xFF060605. Each
        // channel wraps at 256.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                pixels[(size_t)y * 256 + x] =
                    0xFF000000u | (uint32_t)((x * (t + 1)) & 0xFF) << 16 | (uint32_t)((y * 3) & 0xFF) << 8 |
                    (uint32_t)(((x ^ y) * 5) & 0xFF);
        s->textures[t] = GfxCreateTexture(s->device, 256, 256, 0, GFX_FMT_A8R8G8B8, false);
        GfxUpdateTexture(s->textures[t], pixels.data(), 256, 256);
    }
    GfxDevice* d = s->device;
    GfxSetRenderState(d, GFX_RS_CULLMODE, GFX_CULL_CW);
    GfxSetRenderState(d, GFX_RS_AMBIENT, 0xFFBBBBBB);
    GfxSetRenderState(d, GFX_RS_NORMALIZENORMALS, 1);
    // The mesh vertices carry position, normal and texture coordinates but no colour, so diffuse
    // must come from the material.
    GfxSetRenderState(d, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxLight light = {{0.99f, 0.99f, 0.99f, 0}, {1, 1, 1, 1}, {0, 0, 0, 0},
                      Vec3Normalize({0.5f, -1, -0.2f}), 1000};
    GfxSetLight(d, 0, light);
    GfxEnableLight(d, 0, true);
    // The second light reuses the first one's colours and shines upward where the first shines
    // down.
    light.direction = Vec3Normalize({-0.5f, 1, -0.2f});
    GfxSetLight(d, 1, light);
    GfxEnableLight(d, 1, true);
    for (int st = 0; st < 2; ++st) {
        GfxSetStageState(d, st, GFX_TSS_MAGFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, st, GFX_TSS_MINFILTER, GFX_TEXF_LINEAR);
        GfxSetStageState(d, st, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
    }
    // A 45 degree field of view, with the aspect ratio matching the 800 x 600 target.
    GfxSetTransform(d, GFX_PROJECTION, MatPerspectiveFovLH(0.7853982f, 800.0f / 600.0f, 10, 1650));
    GfxSetTransform(d, GFX_VIEW, MatLookAtLH({0.1f, 400, -400}, {0, 0, 100}, {0, 1, 0}));
    return true;
}

// Resources go before the device that made them, and the device before its window.
void CloseScene(Scene* s)
{
    for (GfxTexture* t : s->textures) GfxReleaseTexture(t);
    GfxReleaseIndexBuffer(s->indices);
    GfxReleaseVertexBuffer(s->vertices);
    GfxReleaseDevice(s->device);
    DestroyPlatformWindow(s->window);
}

// Relies on the lights, filters and camera set once by OpenScene; what changes from mesh to mesh
// is set here.
void DrawFrame(Scene* s, float time)
{
    GfxDevice* d = s->device;
    GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF3C5064, 1.0f);
    GfxBeginScene(d);
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    GfxSetStreamSource(d, s->vertices, sizeof(GfxMeshVertex));
    GfxSetIndices(d, s->indices, 0);
    GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(d, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    for (int i = 0; i < kMeshes; ++i) {
        // A grid of 20 columns and 15 rows, 40 units apart. Mesh 47 is column 7, row 2, at x =
        // -380 + 280 = -100 and z = -150 + 80 = -70.
        int col = i % 20, row = i / 20;
        Mat4 world = MatMultiply(MatRotationY(time + i * 0.1f),
                                 MatTranslation(-380.0f + col * 40.0f, 0, -150.0f + row * 40.0f));
        GfxSetTransform(d, GFX_WORLD, world);
        GfxSetTexture(d, 0, s->textures[i % kTextures]);
        // Seven shades from 0.5 to 1; i % 7 = 3 gives 0.75.
        float shade = 0.5f + 0.5f * (float)(i % 7) / 6.0f;
        GfxMaterial m = {{shade, shade, 1, 1}, {shade, shade, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 40};
        GfxSetMaterial(d, m);
        // Every tenth mesh blended and drawn from both sides, as gems and jellyfish are.
        bool special = i % 10 == 9;
        // Both cases set every one of these states, so a blended mesh leaves nothing behind for
        // the next. Source alpha with a destination factor of one adds the mesh to the picture
        // behind it.
        GfxSetRenderState(d, GFX_RS_ALPHABLENDENABLE, special);
        GfxSetRenderState(d, GFX_RS_SRCBLEND, special ? GFX_BLEND_SRCALPHA : GFX_BLEND_ONE);
        GfxSetRenderState(d, GFX_RS_DESTBLEND, special ? GFX_BLEND_ONE : GFX_BLEND_ZERO);
        GfxSetRenderState(d, GFX_RS_SPECULARENABLE, i % 3 == 0);
        GfxSetRenderState(d, GFX_RS_CULLMODE, special ? GFX_CULL_NONE : GFX_CULL_CW);
        GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, s->vertexCount, 0, s->triangleCount);
    }
    GfxEndScene(d);
}

// Opening and closing the scene stay outside the timed loop. The time passed to DrawFrame grows by
// 0.016 an iteration, so the meshes keep turning.
void BM_DrawFrame(benchmark::State& state)
{
    Scene scene;
    if (!OpenScene(&scene)) {
        state.SkipWithError("no offscreen OpenGL device");
        return;
    }
    float time = 0;
    uint32_t pixel = 0;
    GfxStats totals = {};
    for (auto _ : state) {
        // Reset every frame, so the figures read after drawing belong to this frame alone and can
        // be summed into totals.
        GfxResetStats(scene.device);
        DrawFrame(&scene, time);
        // Reading one pixel waits for the frame to be finished.
        GfxReadPixels(scene.device, 400, 300, 1, 1, &pixel);
        GfxStats stats = GfxGetStats(scene.device);
        totals.draws += stats.draws;
        totals.stateChanges += stats.stateChanges;
        GfxPresent(scene.device);
        time += 0.016f;
    }
    benchmark::DoNotOptimize(pixel);
    // kAvgIterations makes the library divide the sum by the number of iterations.
    state.counters["draws/frame"] = benchmark::Counter((double)totals.draws, benchmark::Counter::kAvgIterations);
    state.counters["stateChanges/frame"] =
        benchmark::Counter((double)totals.stateChanges, benchmark::Counter::kAvgIterations);
    // Worked out rather than measured, and already per frame: 300 * 500 = 150000.
    state.counters["triangles/frame"] = (double)kMeshes * scene.triangleCount;
    CloseScene(&scene);
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
