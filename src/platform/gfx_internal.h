// Private to the drawing device (gfx_*.cpp): the records behind the handles of gfx.h
// and the OpenGL state they carry.
//
// How the game's conventions land on OpenGL:
// - Matrices: a row-major row-vector matrix has the same sixteen floats as OpenGL's
//   column-major column-vector one, so world x view loads unchanged as the modelview.
//   The projection is followed by z' = 2z - w, because the game's projections end at
//   depth 0..1 and OpenGL clips at -1..1; with glDepthRange(0, 1) window depth then
//   equals the game's depth.
// - Winding: both judge it as the finished picture shows it (the game's screen y
//   points down, OpenGL's window y up, but the picture is the same), so culling
//   clockwise is glFrontFace(GL_CCW) with back faces culled: the game's visible
//   triangles run counter-clockwise on screen. A pixel test holds this down.
// - The back buffer is a framebuffer object of the presented size, so that its size
//   and multisampling do not depend on what the window system offers; Present copies
//   it into the window.
// - Texture origin: images are uploaded top row first, so v = 0 is the top row for
//   OpenGL too. Drawing into a render-target texture flips y in the projection (and
//   the winding with it) so that the picture lands in the texture top row first.
// - DXT images are decoded when they load and kept as 32-bit texels: llvmpipe decodes
//   a compressed texel again every time it samples it.
// - Lights: a directional light shines along its direction; OpenGL wants the way
//   towards the light, so the position is (-direction, 0), set while the modelview
//   holds only the view matrix, and set again whenever the view changes.
// - Texture coordinates: camera-space position is eye-linear generation with identity
//   planes; normal and reflection vector are the normal and reflection maps. OpenGL
//   always divides by q, so the texture matrix moves the divisor the game asks for
//   (or 1) into q.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include "platform/gfx.h"

// Fixed tables of the device; calls naming an entry beyond them are ignored.
constexpr int kGfxStages = 2;          // the game uses two texture stages
constexpr int kGfxLights = 8;          // lights 8 and above are refused
constexpr int kGfxRenderStates = 160;  // every render state number of the game is below
constexpr int kGfxStageStates = 32;    // every stage state number of the game is below

struct GfxSamplerParams {
    GLint minFilter, magFilter, wrapS, wrapT;
    GLfloat anisotropy;
};

struct GfxTexture {
    GfxDevice* device;
    GLuint id;
    int width, height, levels;
    GfxFormat format;
    bool renderTarget;
    GfxSamplerParams applied;  // what the texture object holds now
};

// What vertex and index buffers share: the buffer object and the copy of its bytes.
struct GfxBufferStorage {
    GfxDevice* device;
    GLuint id;
    uint32_t bytes;
    GfxUsage usage;
    uint8_t* copy;  // what was written; locks hand out pointers into it
    uint32_t lockOffset, lockBytes, lockFlags;
    bool locked;
    // Written since the buffer object last got the copy: a byte range, or all of it.
    uint32_t pendingBegin, pendingEnd;
    bool pendingWhole;
};

struct GfxVertexBuffer : GfxBufferStorage {
    uint32_t fvf;
};

struct GfxIndexBuffer : GfxBufferStorage {
    uint16_t maxIndex;  // the largest index ever written, to keep draws inside the vertices
};

struct GfxRenderSurface {
    GfxDevice* device;
    GLuint framebuffer;
    int width, height;
    GfxFormat format;
    GfxTexture* target;  // while between Begin and End
};

// Dirty bits: what must reach OpenGL before the next draw.
enum : uint32_t {
    GFX_DIRTY_MODELVIEW = 1u << 0,
    GFX_DIRTY_PROJECTION = 1u << 1,
    GFX_DIRTY_LIGHTS = 1u << 2,   // positions (view changed) or parameters
    GFX_DIRTY_MATERIAL = 1u << 3,
    GFX_DIRTY_STAGES = 1u << 4,   // combiners, texgen, texture matrices
    GFX_DIRTY_ARRAYS = 1u << 5,   // vertex array pointers
    GFX_DIRTY_CULL = 1u << 6,
    GFX_DIRTY_ALL = 0xFFFFFFFFu,
};

struct GfxDevice {
    PlatformWindow* window;
    SDL_Window* sdl;
    SDL_GLContext context;
    GfxPresentParams params;
    int samples;        // of the back buffer; 0 without multisampling
    // The back buffer: a framebuffer object of the presentation size (multisampled
    // when asked and offered), copied into the window at Present. It is 0 when the
    // window itself is multisampled and is drawn into directly.
    GLuint frameFbo, frameColour, frameDepth;
    GLuint resolveFbo, resolveColour;  // single-sample copy of a multisampled frame
    bool windowMultisampled;
    int driverAnisotropy;     // the driver's largest; 1 when it has none
    bool softwareRasterizer;  // llvmpipe and its kind: see GfxOfferSoftwareAnisotropy

    // Emulated device loss (see GfxReset).
    bool needsReset;
    GfxResult forcedState;
    int failingResets;
    int resetSensitiveObjects;  // dynamic buffers and render targets alive
    bool skipDrawing;           // see GfxSkipDrawing

    // The game's state, as last set.
    uint32_t renderState[kGfxRenderStates];
    uint32_t stageState[kGfxStages][kGfxStageStates];
    Mat4 world, view, projection, texture[kGfxStages];
    GfxMaterial material;
    GfxLight light[kGfxLights];
    bool lightOn[kGfxLights];
    GfxTexture* boundTexture[kGfxStages];
    uint32_t fvf;
    GfxVertexBuffer* stream;
    uint32_t stride;
    GfxIndexBuffer* indices;
    uint32_t baseVertex;

    uint32_t dirty;
    bool inSurface;    // drawing into a render-target texture: y is flipped
    int targetHeight;  // of what is drawn into now, for read-back
    Viewport viewport;

    GLuint whiteTexture;  // stands in for a missing texture on an active stage
    GfxStats stats;

    // What OpenGL holds now, so that unchanged values are not sent again.
    bool colourMaterialOn;
    bool separateSpecularOn;  // GL_SEPARATE_SPECULAR_COLOR, else GL_SINGLE_COLOR
    bool colourArrayOn;
    bool normalArrayOn;
    bool texcoordArrayOn[kGfxStages];
    int activeUnit;  // outside ApplyStages always 0
    bool unitEnabled[kGfxStages];
    GLuint unitTexture[kGfxStages];
    uint32_t unitFactor[kGfxStages];  // ARGB the unit's constant colour holds
    GLint unitEnv[kGfxStages][12];
    uint32_t unitTexgen[kGfxStages];  // GFX_TCI_* mode, or ~0 for unknown
    Mat4 unitMatrix[kGfxStages];
    GLuint arrayBuffer, elementBuffer;
    uint32_t arraysFvf, arraysStride;
};

// Hands the bytes written since the last draw to the buffer objects a draw is about to use.
void GfxUploadPendingBuffers(GfxDevice* device, GfxVertexBuffer* vertices, GfxIndexBuffer* indices);
// Builds the OpenGL side of a fresh device: every state to the game's defaults.
void GfxResetStates(GfxDevice* device);
// Applies whatever the dirty bits say before a draw.
void GfxFlushStates(GfxDevice* device);
void GfxApplyViewport(GfxDevice* device, int width, int height);
// Makes the back buffer the target of drawing again.
void GfxBindBackBuffer(GfxDevice* device);
// An ARGB word as OpenGL's red, green, blue, alpha in 0..1.
void GfxColourOf(uint32_t argb, GLfloat out[4]);
// The largest anisotropy the device offers now; 1 for none.
int GfxMaxAnisotropy(const GfxDevice* device);
// Makes unit the active texture unit, unless it already is.
void GfxSelectUnit(GfxDevice* device, int unit);
// The OpenGL texture an active stage samples from.
GLuint GfxTextureName(GfxDevice* device, int stage);
void GfxCountStateChange(GfxDevice* device);
