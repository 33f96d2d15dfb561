// The game's fixed-function drawing device, carried onto an OpenGL compatibility
// context. Everything visible is drawn through these calls; nothing outside
// src/platform includes OpenGL.
//
// Conventions the game draws with (the implementation maps them onto OpenGL):
// - matrices are row-vector, left-handed, translation in the fourth row; the game's
//   projections map depth to 0..1;
// - winding is judged on the game's screen, whose y axis points down; the game's fixed
//   cull mode is GFX_CULL_CW, so visible triangles are counter-clockwise on screen;
// - texture coordinate v = 0 is the top row of an image;
// - colours are 32-bit ARGB words (in memory B, G, R, A).
//
// How each of these lands on OpenGL is told in gfx_internal.h, and held down by the
// pixel tests in tests/platform.
//
// States and arguments are known by name; their numbers are this layer's own, except
// where the game's tables give a value (cull modes, filters, addressing, material
// sources, vertex layouts and pixel formats), which are kept as the tables give them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/math3d.h"

struct PlatformWindow;
struct GfxDevice;
struct GfxTexture;
struct GfxVertexBuffer;
struct GfxIndexBuffer;
struct GfxRenderSurface;

// Results of the device operations. Negative values are failures.
enum GfxResult : int32_t {
    GFX_OK = 0,
    GFX_FAIL = -1,
    GFX_DEVICE_LOST = -2,        // frames should wait and try again
    GFX_DEVICE_NOT_RESET = -3,   // a Reset is due before drawing
    GFX_DRIVER_INTERNAL_ERROR = -4,
};

// Vertex layout flags; the game uses two combinations.
enum : uint32_t {
    GFX_FVF_XYZ = 0x002,
    GFX_FVF_NORMAL = 0x010,
    GFX_FVF_DIFFUSE = 0x040,
    GFX_FVF_TEX1 = 0x100,
    GFX_FVF_MESH = 0x112,      // position, normal, u v: 32 bytes
    GFX_FVF_COLOURED = 0x142,  // position, ARGB colour, u v: 24 bytes
};

struct GfxMeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct GfxColouredVertex {
    float x, y, z;
    uint32_t colour;  // ARGB
    float u, v;
};

enum GfxPrimitive : uint32_t {
    GFX_TRIANGLE_LIST = 1,
    GFX_TRIANGLE_STRIP = 2,
};

enum GfxTransformKind : uint32_t {
    GFX_VIEW = 0,
    GFX_PROJECTION = 1,
    GFX_TEXTURE0 = 2,
    GFX_TEXTURE1 = 3,
    GFX_WORLD = 4,
};

enum GfxRenderState : uint32_t {
    GFX_RS_ZENABLE = 0,
    GFX_RS_ZWRITEENABLE = 1,
    GFX_RS_ALPHATESTENABLE = 2,
    GFX_RS_SRCBLEND = 3,
    GFX_RS_DESTBLEND = 4,
    GFX_RS_CULLMODE = 5,
    GFX_RS_ALPHAREF = 6,
    GFX_RS_ALPHAFUNC = 7,
    GFX_RS_ALPHABLENDENABLE = 8,
    GFX_RS_SPECULARENABLE = 9,
    GFX_RS_TEXTUREFACTOR = 10,
    GFX_RS_LIGHTING = 11,
    GFX_RS_AMBIENT = 12,
    GFX_RS_NORMALIZENORMALS = 13,
    GFX_RS_DIFFUSEMATERIALSOURCE = 14,
    GFX_RS_SPECULARMATERIALSOURCE = 15,
};

enum : uint32_t {
    GFX_CULL_NONE = 1,
    GFX_CULL_CW = 2,
    GFX_CULL_CCW = 3,
};

enum : uint32_t {
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
};

enum : uint32_t {
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};

// Where the diffuse (or specular) colour of lighting comes from.
enum : uint32_t {
    GFX_MCS_MATERIAL = 0,
    GFX_MCS_COLOR1 = 1,  // the vertex colour
};

enum GfxStageState : uint32_t {
    GFX_TSS_COLOROP = 0,
    GFX_TSS_COLORARG1 = 1,
    GFX_TSS_COLORARG2 = 2,
    GFX_TSS_ALPHAOP = 3,
    GFX_TSS_ALPHAARG1 = 4,
    GFX_TSS_ALPHAARG2 = 5,
    GFX_TSS_TEXCOORDINDEX = 6,
    GFX_TSS_ADDRESSU = 7,
    GFX_TSS_ADDRESSV = 8,
    GFX_TSS_MAGFILTER = 9,
    GFX_TSS_MINFILTER = 10,
    GFX_TSS_MIPFILTER = 11,
    GFX_TSS_MAXANISOTROPY = 12,
    GFX_TSS_TEXTURETRANSFORMFLAGS = 13,
    GFX_TSS_ADDRESSW = 14,
};

enum : uint32_t {
    GFX_TOP_DISABLE = 1,
    GFX_TOP_SELECTARG1 = 2,
    GFX_TOP_SELECTARG2 = 3,
    GFX_TOP_MODULATE = 4,
    GFX_TOP_ADD = 5,
    GFX_TOP_ADDSIGNED = 6,
    GFX_TOP_ADDSIGNED2X = 7,
};

enum : uint32_t {
    GFX_TA_DIFFUSE = 0,
    GFX_TA_CURRENT = 1,
    GFX_TA_TEXTURE = 2,
    GFX_TA_TFACTOR = 3,
};

// Added to the coordinate index in GFX_TSS_TEXCOORDINDEX.
enum : uint32_t {
    GFX_TCI_PASSTHRU = 0x00000,
    GFX_TCI_CAMERASPACENORMAL = 0x10000,
    GFX_TCI_CAMERASPACEPOSITION = 0x20000,
    GFX_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
};

// GFX_TSS_TEXTURETRANSFORMFLAGS: a count, optionally with GFX_TTFF_PROJECTED.
enum : uint32_t {
    GFX_TTFF_DISABLE = 0,
    GFX_TTFF_COUNT2 = 2,
    GFX_TTFF_COUNT3 = 3,
    GFX_TTFF_PROJECTED = 256,
};

enum : uint32_t {
    GFX_TADDRESS_WRAP = 1,
    GFX_TADDRESS_CLAMP = 3,  // clamp to the edge texel
};

enum : uint32_t {
    GFX_TEXF_NONE = 0,
    GFX_TEXF_POINT = 1,
    GFX_TEXF_LINEAR = 2,
    GFX_TEXF_ANISOTROPIC = 3,
};

enum : uint32_t {
    GFX_CLEAR_TARGET = 1,
    GFX_CLEAR_ZBUFFER = 2,
};

// Lock flags for buffers.
enum : uint32_t {
    GFX_LOCK_READONLY = 1,
    GFX_LOCK_DISCARD = 2,
};

enum GfxUsage : uint32_t {
    GFX_USAGE_STATIC = 0,         // written once (or rarely), kept across a reset
    GFX_USAGE_DYNAMIC = 1,    // rewritten often with discard locks; lost on a reset
};

enum GfxFormat : uint32_t {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_A8R8G8B8 = 21,
    GFX_FMT_X8R8G8B8 = 22,
    GFX_FMT_R5G6B5 = 23,
    GFX_FMT_DXT1 = 0x31545844,
    GFX_FMT_DXT3 = 0x33545844,
    GFX_FMT_DXT5 = 0x35545844,
};

struct GfxColor {
    float r, g, b, a;
};

struct GfxMaterial {
    GfxColor diffuse;
    GfxColor ambient;
    GfxColor specular;
    GfxColor emissive;
    float power;
};

// Directional lights only: the game uses no other kind. The direction is the way the
// light travels, in world space.
struct GfxLight {
    GfxColor diffuse;
    GfxColor specular;
    GfxColor ambient;
    Vec3 direction;
    float range;
};

// What the device presents into. The device draws into a back buffer of this size and
// copies it into the window's client area at Present. Multisampling is the device's:
// create the window without it (a multisampled window is drawn into directly, at the
// window's own size and samples).
struct GfxPresentParams {
    int width;
    int height;
    bool windowed;
    int multisampleSamples;  // 0 (none) or 2
    bool vsync;              // synchronised presentation (windowed) or immediate
};

// What the adapter offers, asked before the device exists.
struct GfxAdapterInfo {
    int desktopWidth;
    int desktopHeight;
    int maxMultisampleSamples;  // 0 when the driver offers none
    int maxAnisotropy;          // 1 when the device offers none (see GfxOfferSoftwareAnisotropy)
    bool softwareRasterizer;    // drawn on the processor (llvmpipe)
};

struct GfxTextureInfo {
    int width;
    int height;
    int levels;
    GfxFormat format;
};

// Device life. The device takes over the window's OpenGL context; it does not own the
// window.
bool GfxQueryAdapter(PlatformWindow* window, GfxAdapterInfo* out);
GfxDevice* GfxCreateDevice(PlatformWindow* window, const GfxPresentParams& params);
void GfxReleaseDevice(GfxDevice* device);
GfxResult GfxTestCooperativeLevel(GfxDevice* device);
// Applies new presentation parameters (size, full screen). A successful reset forgets
// every state and transform, like a new device; dynamic buffers and render targets
// must be created again by their owners.
GfxResult GfxReset(GfxDevice* device, const GfxPresentParams& params);

// A software rasteriser (llvmpipe) filters anisotropically at a cost above everything
// else a level's frame draws, so there the device offers no anisotropic filtering: the
// adapter reports a maximum of 1 and the anisotropic filter is linear filtering. Tests of
// the filter itself offer it anyway (the run's default is false); a device takes the
// change at its next change of a stage's filter.
void GfxOfferSoftwareAnisotropy(bool offer);

// Test seam: makes GfxTestCooperativeLevel report `state` (GFX_OK ends the forcing),
// and makes the next `failingResets` resets fail.
void GfxForceDeviceState(GfxDevice* device, GfxResult state);
void GfxForceResetFailures(GfxDevice* device, int failingResets);
// Seam for programs that play the game by themselves: while set, clears, draws and
// presents hand nothing to OpenGL (and count nothing), so that frames cost only the
// game's own work. States, buffers, textures and device loss behave as always.
void GfxSkipDrawing(GfxDevice* device, bool skip);

// Samples per pixel the device really draws with: 0 when the driver offered none.
int GfxGetMultisampleSamples(GfxDevice* device);
// Dynamic buffers and render targets still alive: the ones a reset expects their
// owners to have released. For tests of the frame's reset sequence.
int GfxCountResetSensitiveObjects(GfxDevice* device);

// Work the device handed to OpenGL since the last GfxResetStats: state changes that
// reached the driver (a state set to its current value does not count), draws, the
// triangles they drew, and vertex and index buffers made.
struct GfxStats {
    uint32_t stateChanges;
    uint32_t draws;
    uint32_t buffersCreated;
    uint32_t triangles;
};
GfxStats GfxGetStats(GfxDevice* device);
void GfxResetStats(GfxDevice* device);

// Frame.
GfxResult GfxClear(GfxDevice* device, uint32_t flags, uint32_t argb, float z);
GfxResult GfxBeginScene(GfxDevice* device);
GfxResult GfxEndScene(GfxDevice* device);
GfxResult GfxPresent(GfxDevice* device);
Viewport GfxGetViewport(GfxDevice* device);
// Reads the back buffer (before Present) as ARGB words, top row first. For tests and
// screenshots.
bool GfxReadPixels(GfxDevice* device, int x, int y, int width, int height, uint32_t* argbOut);

// Transforms and states. Setting a state to its current value costs nothing.
void GfxSetTransform(GfxDevice* device, GfxTransformKind kind, const Mat4& m);
Mat4 GfxGetTransform(GfxDevice* device, GfxTransformKind kind);
void GfxSetRenderState(GfxDevice* device, GfxRenderState state, uint32_t value);
uint32_t GfxGetRenderState(GfxDevice* device, GfxRenderState state);
void GfxSetStageState(GfxDevice* device, int stage, GfxStageState state, uint32_t value);
uint32_t GfxGetStageState(GfxDevice* device, int stage, GfxStageState state);
void GfxSetMaterial(GfxDevice* device, const GfxMaterial& material);
void GfxSetLight(GfxDevice* device, int index, const GfxLight& light);
bool GfxGetLight(GfxDevice* device, int index, GfxLight* out);
void GfxEnableLight(GfxDevice* device, int index, bool enable);
void GfxSetTexture(GfxDevice* device, int stage, GfxTexture* texture);

// Buffers. Static buffers keep a copy of their contents, so a lock for reading sees what
// was written and a reset loses nothing.
GfxVertexBuffer* GfxCreateVertexBuffer(GfxDevice* device, uint32_t bytes, GfxUsage usage,
                                       uint32_t fvf);
void* GfxLockVertexBuffer(GfxVertexBuffer* buffer, uint32_t offset, uint32_t bytes,
                          uint32_t flags);
void GfxUnlockVertexBuffer(GfxVertexBuffer* buffer);
uint32_t GfxVertexBufferSize(const GfxVertexBuffer* buffer);
void GfxReleaseVertexBuffer(GfxVertexBuffer* buffer);

GfxIndexBuffer* GfxCreateIndexBuffer(GfxDevice* device, uint32_t bytes, GfxUsage usage);
void* GfxLockIndexBuffer(GfxIndexBuffer* buffer, uint32_t offset, uint32_t bytes,
                         uint32_t flags);
void GfxUnlockIndexBuffer(GfxIndexBuffer* buffer);
uint32_t GfxIndexBufferSize(const GfxIndexBuffer* buffer);
void GfxReleaseIndexBuffer(GfxIndexBuffer* buffer);

// Drawing. The vertex format and stream stride must match the buffer's layout.
void GfxSetVertexFormat(GfxDevice* device, uint32_t fvf);
void GfxSetStreamSource(GfxDevice* device, GfxVertexBuffer* buffer, uint32_t stride);
// 16-bit indices; baseVertex is added to every index (vertex-animation frames).
void GfxSetIndices(GfxDevice* device, GfxIndexBuffer* buffer, uint32_t baseVertex);
GfxResult GfxDrawPrimitive(GfxDevice* device, GfxPrimitive type, uint32_t startVertex,
                           uint32_t primitiveCount);
GfxResult GfxDrawIndexedPrimitive(GfxDevice* device, GfxPrimitive type, uint32_t minIndex,
                                  uint32_t vertexCount, uint32_t startIndex,
                                  uint32_t primitiveCount);

// Textures. levels 0 means a full mip chain.
GfxTexture* GfxCreateTexture(GfxDevice* device, int width, int height, int levels,
                             GfxFormat format, bool renderTarget);
// Loads a DDS or JPEG image held in memory (the kind is told by its first bytes).
// Null for a short, corrupt or oversized image; never reads past size bytes.
GfxTexture* GfxLoadTextureFromMemory(GfxDevice* device, const void* data, size_t size,
                                     int levels);
// Opens a game path ("Textures\\foo.dds") and loads it as above.
GfxTexture* GfxLoadTextureFromFile(GfxDevice* device, const char* gamePath, int levels);
// Replaces the pixels of mip level 0 with 32-bit ARGB data (rebuilding the chain).
bool GfxUpdateTexture(GfxTexture* texture, const uint32_t* argb, int width, int height);
GfxTextureInfo GfxGetTextureInfo(const GfxTexture* texture);
void GfxReleaseTexture(GfxTexture* texture);

// Render-to-surface for the shadow map: drawing between Begin and End goes into the
// render-target texture; End restores the window's back buffer and viewport.
GfxRenderSurface* GfxCreateRenderSurface(GfxDevice* device, int width, int height,
                                         GfxFormat format);
GfxResult GfxBeginRenderSurface(GfxRenderSurface* surface, GfxTexture* target);
GfxResult GfxEndRenderSurface(GfxRenderSurface* surface);
void GfxRenderSurfaceLost(GfxRenderSurface* surface);
void GfxRenderSurfaceReset(GfxRenderSurface* surface);
void GfxReleaseRenderSurface(GfxRenderSurface* surface);

// Draw-state presets. The states that differ from one kind of drawing to the next, as one
// record; a record left at its defaults is the frame's default drawing: opaque, lit by
// the material, texture times diffuse colour with the texture's alpha, depth test and
// write on, clockwise culling, linear mip filtering, stage 1 off. Every draw routine
// starts from a preset, changes what it needs, and applies GfxPresetOpaqueTextured again
// when it is done, so that the next one finds the frame's defaults.
//
//   GfxDrawStates s = GfxPresetAdditive;
//   s.cullMode = GFX_CULL_NONE;
//   GfxApplyDrawStates(device, s);
//   ... draw ...
//   GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
struct GfxDrawStates {
    uint32_t zEnable = 1;
    uint32_t zWrite = 1;
    uint32_t cullMode = GFX_CULL_CW;
    uint32_t lighting = 1;
    uint32_t diffuseSource = GFX_MCS_MATERIAL;
    uint32_t alphaBlend = 0;
    uint32_t srcBlend = GFX_BLEND_ONE;
    uint32_t destBlend = GFX_BLEND_ZERO;
    uint32_t alphaTest = 0;
    uint32_t alphaFunc = GFX_CMP_ALWAYS;
    uint32_t alphaRef = 0;
    // Stage 0.
    uint32_t colorOp = GFX_TOP_MODULATE;
    uint32_t colorArg1 = GFX_TA_TEXTURE;
    uint32_t colorArg2 = GFX_TA_CURRENT;
    uint32_t alphaOp = GFX_TOP_SELECTARG1;
    uint32_t alphaArg1 = GFX_TA_TEXTURE;
    uint32_t alphaArg2 = GFX_TA_CURRENT;
    uint32_t mipFilter = GFX_TEXF_LINEAR;
    // Stage 1: off unless a routine lays a second texture over the first.
    uint32_t stage1ColorOp = GFX_TOP_DISABLE;
    uint32_t stage1AlphaOp = GFX_TOP_DISABLE;
};

// The frame's default: solid lit models.
inline constexpr GfxDrawStates GfxPresetOpaqueTextured{};
// See-through surfaces over what is behind them; alpha = texture alpha x diffuse alpha.
// Depth is tested but not written.
inline constexpr GfxDrawStates GfxPresetAlphaBlended{
    .zWrite = 0, .alphaBlend = 1, .srcBlend = GFX_BLEND_SRCALPHA,
    .destBlend = GFX_BLEND_INVSRCALPHA, .alphaOp = GFX_TOP_MODULATE,
    .alphaArg2 = GFX_TA_DIFFUSE};
// Light added onto the picture (sparks, rays, flares), weighted by the same alpha.
inline constexpr GfxDrawStates GfxPresetAdditive{
    .zWrite = 0, .alphaBlend = 1, .srcBlend = GFX_BLEND_SRCALPHA, .destBlend = GFX_BLEND_ONE,
    .alphaOp = GFX_TOP_MODULATE, .alphaArg2 = GFX_TA_DIFFUSE};
// The picture multiplied by the texture's colour (shadows laid onto a floor).
inline constexpr GfxDrawStates GfxPresetMultiplied{
    .zWrite = 0, .alphaBlend = 1, .srcBlend = GFX_BLEND_ZERO, .destBlend = GFX_BLEND_SRCCOLOR,
    .colorOp = GFX_TOP_SELECTARG1};
// A surface in its lit material colour alone, without a texture.
inline constexpr GfxDrawStates GfxPresetUntexturedLitColour{
    .colorOp = GFX_TOP_SELECTARG1, .colorArg1 = GFX_TA_DIFFUSE,
    .alphaArg1 = GFX_TA_DIFFUSE};

// Sets every state of the record; unchanged states cost nothing (the state cache).
void GfxApplyDrawStates(GfxDevice* device, const GfxDrawStates& states);
// The ambient light of the frame's fixed states; drawing that raises it puts this back.
constexpr uint32_t GfxFrameAmbient = 0xFFBBBBBB;

// The game's fixed states, set once the device exists and again after every reset:
// the frame's default draw states, clockwise culling, ambient light GfxFrameAmbient,
// lighting with normalised normals, specular colour from the material, linear filtering
// on both stages with stage 1 clamped in w, and the two directional lights.
void GfxApplyFrameDefaults(GfxDevice* device);
