// The part of the drawing device that the asset readers call, keeping buffers in plain
// memory so that the fuzz targets run without OpenGL. Textures are never loaded.
#include <cstdint>
#include <vector>

#include "platform/gfx.h"
#include "world/crusher.h"

struct GfxVertexBuffer {
    std::vector<uint8_t> bytes;
};
struct GfxIndexBuffer {
    std::vector<uint8_t> bytes;
};

GfxVertexBuffer* GfxCreateVertexBuffer(GfxDevice*, uint32_t bytes, GfxUsage, uint32_t)
{
    return new GfxVertexBuffer{std::vector<uint8_t>(bytes)};
}
void* GfxLockVertexBuffer(GfxVertexBuffer* b, uint32_t offset, uint32_t, uint32_t)
{
    return b->bytes.data() + offset;
}
void GfxUnlockVertexBuffer(GfxVertexBuffer*) {}
uint32_t GfxVertexBufferSize(const GfxVertexBuffer* b) { return uint32_t(b->bytes.size()); }
void GfxReleaseVertexBuffer(GfxVertexBuffer* b) { delete b; }

GfxIndexBuffer* GfxCreateIndexBuffer(GfxDevice*, uint32_t bytes, GfxUsage)
{
    return new GfxIndexBuffer{std::vector<uint8_t>(bytes)};
}
void* GfxLockIndexBuffer(GfxIndexBuffer* b, uint32_t offset, uint32_t, uint32_t)
{
    return b->bytes.data() + offset;
}
void GfxUnlockIndexBuffer(GfxIndexBuffer*) {}
uint32_t GfxIndexBufferSize(const GfxIndexBuffer* b) { return uint32_t(b->bytes.size()); }
void GfxReleaseIndexBuffer(GfxIndexBuffer* b) { delete b; }

void GfxSetTransform(GfxDevice*, GfxTransformKind, const Mat4&) {}
void GfxSetRenderState(GfxDevice*, GfxRenderState, uint32_t) {}
void GfxSetStageState(GfxDevice*, int, GfxStageState, uint32_t) {}
void GfxSetLight(GfxDevice*, int, const GfxLight&) {}
void GfxEnableLight(GfxDevice*, int, bool) {}
void GfxSetTexture(GfxDevice*, int, GfxTexture*) {}
void GfxSetVertexFormat(GfxDevice*, uint32_t) {}
void GfxSetStreamSource(GfxDevice*, GfxVertexBuffer*, uint32_t) {}
void GfxSetIndices(GfxDevice*, GfxIndexBuffer*, uint32_t) {}
GfxResult GfxDrawPrimitive(GfxDevice*, GfxPrimitive, uint32_t, uint32_t) { return GFX_OK; }
GfxResult GfxDrawIndexedPrimitive(GfxDevice*, GfxPrimitive, uint32_t, uint32_t, uint32_t, uint32_t)
{
    return GFX_OK;
}
GfxTexture* GfxLoadTextureFromFile(GfxDevice*, const char*, int) { return nullptr; }
void GfxReleaseTexture(GfxTexture*) {}

// The path reader links each path to one of the two crusher records; the crushers' own
// code (sound, sparks, drawing) stays out of the readers' targets.
Crusher Crushers[2] = {};
