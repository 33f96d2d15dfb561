// Vertex and index buffers in OpenGL buffer objects, and the draw calls.
//
// Every buffer keeps a copy of its bytes: a lock hands out a pointer into the copy. What
// the unlocks wrote reaches OpenGL when a draw first uses the buffer, in one upload
// however often it was written meanwhile, so that making an effect during play (which
// writes its buffers and then updates them in the same frame) calls into the driver only
// once. So reading locks see what was written and nothing needs reloading after a reset.
#include <cstdlib>
#include <cstring>

#include "platform/gfx_internal.h"

namespace {

bool LockRange(uint32_t size, uint32_t offset, uint32_t* bytes)
{
    if (offset > size) return false;
    if (*bytes == 0) *bytes = size - offset;  // zero locks everything from offset on
    return *bytes <= size - offset;
}

GLenum UsageHint(GfxUsage usage)
{
    return usage == GFX_USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// Remembers what an unlock wrote, to be sent before the next draw with the buffer.
void MarkPending(GfxBufferStorage* b)
{
    if (b->lockFlags & GFX_LOCK_READONLY) return;
    if ((b->lockFlags & GFX_LOCK_DISCARD) || (b->lockOffset == 0 && b->lockBytes == b->bytes)) {
        b->pendingWhole = true;
        return;
    }
    uint32_t end = b->lockOffset + b->lockBytes;
    if (b->pendingEnd <= b->pendingBegin) {
        b->pendingBegin = b->lockOffset;
        b->pendingEnd = end;
        return;
    }
    if (b->lockOffset < b->pendingBegin) b->pendingBegin = b->lockOffset;
    if (end > b->pendingEnd) b->pendingEnd = end;
}

// Sends what was written to the buffer object, binding it at target.
void UploadPending(GfxBufferStorage* b, GLenum target, GLuint* bound)
{
    if (!b->pendingWhole && b->pendingEnd <= b->pendingBegin) return;
    glBindBuffer(target, b->id);
    *bound = b->id;
    if (b->pendingWhole) {
        // The whole buffer is new (or a discard lock promised the old contents are not
        // needed): fresh storage lets the driver go on without waiting for draws still
        // reading the old.
        glBufferData(target, b->bytes, b->copy, UsageHint(b->usage));
    } else {
        glBufferSubData(target, b->pendingBegin, b->pendingEnd - b->pendingBegin, b->copy + b->pendingBegin);
    }
    b->pendingWhole = false;
    b->pendingBegin = b->pendingEnd = 0;
}

// Makes the copy and the buffer object; false (nothing made) when memory runs out.
bool CreateStorage(GfxBufferStorage* b, GfxDevice* device, uint32_t bytes, GfxUsage usage,
                   GLenum target)
{
    uint8_t* copy = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!copy) return false;
    b->device = device;
    b->bytes = bytes;
    b->usage = usage;
    b->copy = copy;
    glGenBuffers(1, &b->id);
    glBindBuffer(target, b->id);
    glBufferData(target, bytes, copy, UsageHint(usage));
    if (usage == GFX_USAGE_DYNAMIC) ++device->resetSensitiveObjects;
    ++device->stats.buffersCreated;
    return true;
}

void* LockStorage(GfxBufferStorage* b, uint32_t offset, uint32_t bytes, uint32_t flags)
{
    if (b->locked || !LockRange(b->bytes, offset, &bytes)) return nullptr;
    b->locked = true;
    b->lockOffset = offset;
    b->lockBytes = bytes;
    b->lockFlags = flags;
    return b->copy + offset;
}

void ReleaseStorage(GfxBufferStorage* b)
{
    glDeleteBuffers(1, &b->id);
    if (b->usage == GFX_USAGE_DYNAMIC) --b->device->resetSensitiveObjects;
    std::free(b->copy);
}

}  // namespace

GfxVertexBuffer* GfxCreateVertexBuffer(GfxDevice* device, uint32_t bytes, GfxUsage usage,
                                       uint32_t fvf)
{
    if (!device || bytes == 0) return nullptr;
    GfxVertexBuffer* b = new GfxVertexBuffer();
    if (!CreateStorage(b, device, bytes, usage, GL_ARRAY_BUFFER)) {
        delete b;
        return nullptr;
    }
    b->fvf = fvf;
    device->arrayBuffer = b->id;
    return b;
}

void* GfxLockVertexBuffer(GfxVertexBuffer* buffer, uint32_t offset, uint32_t bytes, uint32_t flags)
{
    return buffer ? LockStorage(buffer, offset, bytes, flags) : nullptr;
}

void GfxUnlockVertexBuffer(GfxVertexBuffer* buffer)
{
    if (!buffer || !buffer->locked) return;
    buffer->locked = false;
    MarkPending(buffer);
}

uint32_t GfxVertexBufferSize(const GfxVertexBuffer* buffer) { return buffer ? buffer->bytes : 0; }

void GfxReleaseVertexBuffer(GfxVertexBuffer* buffer)
{
    if (!buffer) return;
    GfxDevice* d = buffer->device;
    if (d->stream == buffer) {
        d->stream = nullptr;
        d->dirty |= GFX_DIRTY_ARRAYS;
    }
    if (d->arrayBuffer == buffer->id) d->arrayBuffer = 0;
    ReleaseStorage(buffer);
    delete buffer;
}

GfxIndexBuffer* GfxCreateIndexBuffer(GfxDevice* device, uint32_t bytes, GfxUsage usage)
{
    if (!device || bytes == 0) return nullptr;
    GfxIndexBuffer* b = new GfxIndexBuffer();
    if (!CreateStorage(b, device, bytes, usage, GL_ELEMENT_ARRAY_BUFFER)) {
        delete b;
        return nullptr;
    }
    device->elementBuffer = b->id;
    return b;
}

void* GfxLockIndexBuffer(GfxIndexBuffer* buffer, uint32_t offset, uint32_t bytes, uint32_t flags)
{
    return buffer ? LockStorage(buffer, offset, bytes, flags) : nullptr;
}

void GfxUnlockIndexBuffer(GfxIndexBuffer* buffer)
{
    if (!buffer || !buffer->locked) return;
    buffer->locked = false;
    if (!(buffer->lockFlags & GFX_LOCK_READONLY)) {
        const uint8_t* p = buffer->copy + (buffer->lockOffset & ~1u);
        const uint8_t* end = buffer->copy + buffer->lockOffset + buffer->lockBytes;
        for (; p + 2 <= end; p += 2) {
            uint16_t index;
            std::memcpy(&index, p, 2);
            if (index > buffer->maxIndex) buffer->maxIndex = index;
        }
    }
    MarkPending(buffer);
}

uint32_t GfxIndexBufferSize(const GfxIndexBuffer* buffer) { return buffer ? buffer->bytes : 0; }

void GfxReleaseIndexBuffer(GfxIndexBuffer* buffer)
{
    if (!buffer) return;
    GfxDevice* d = buffer->device;
    if (d->indices == buffer) d->indices = nullptr;
    if (d->elementBuffer == buffer->id) d->elementBuffer = 0;
    ReleaseStorage(buffer);
    delete buffer;
}

namespace {

bool PrimitiveShape(GfxPrimitive type, uint32_t primitives, GLenum* mode, uint32_t* vertices)
{
    if (primitives == 0) return false;
    if (type == GFX_TRIANGLE_LIST) {
        *mode = GL_TRIANGLES;
        *vertices = primitives * 3;
    } else if (type == GFX_TRIANGLE_STRIP) {
        *mode = GL_TRIANGLE_STRIP;
        *vertices = primitives + 2;
    } else {
        return false;
    }
    return true;
}

// Bytes of one vertex of the layout: position, then normal, colour, u v as present.
uint32_t LayoutBytes(uint32_t fvf)
{
    return 12 + ((fvf & GFX_FVF_NORMAL) ? 12 : 0) + ((fvf & GFX_FVF_DIFFUSE) ? 4 : 0) +
           ((fvf & GFX_FVF_TEX1) ? 8 : 0);
}

// The draw must stay inside its buffer: OpenGL would read past it otherwise. A stride
// shorter than the vertex format would let the last vertex's attributes run over the end.
bool StreamReady(GfxDevice* d)
{
    return d->stream && !d->stream->locked && d->stride >= LayoutBytes(d->fvf);
}

}  // namespace

void GfxUploadPendingBuffers(GfxDevice* device, GfxVertexBuffer* vertices, GfxIndexBuffer* indices)
{
    if (vertices) UploadPending(vertices, GL_ARRAY_BUFFER, &device->arrayBuffer);
    if (indices) UploadPending(indices, GL_ELEMENT_ARRAY_BUFFER, &device->elementBuffer);
}

GfxResult GfxDrawPrimitive(GfxDevice* device, GfxPrimitive type, uint32_t startVertex,
                           uint32_t primitiveCount)
{
    if (!device || !StreamReady(device)) return GFX_FAIL;
    GLenum mode;
    uint32_t count;
    if (!PrimitiveShape(type, primitiveCount, &mode, &count)) return GFX_FAIL;
    uint64_t end = ((uint64_t)startVertex + count) * device->stride;
    if (end > device->stream->bytes) return GFX_FAIL;
    if (device->skipDrawing) return GFX_OK;
    GfxUploadPendingBuffers(device, device->stream, nullptr);
    GfxFlushStates(device);
    glDrawArrays(mode, (GLint)startVertex, (GLsizei)count);
    ++device->stats.draws;
    device->stats.triangles += primitiveCount;
    return GFX_OK;
}

GfxResult GfxDrawIndexedPrimitive(GfxDevice* device, GfxPrimitive type, uint32_t minIndex,
                                  uint32_t vertexCount, uint32_t startIndex,
                                  uint32_t primitiveCount)
{
    (void)minIndex;
    (void)vertexCount;
    if (!device || !StreamReady(device) || !device->indices || device->indices->locked)
        return GFX_FAIL;
    GLenum mode;
    uint32_t count;
    if (!PrimitiveShape(type, primitiveCount, &mode, &count)) return GFX_FAIL;
    uint64_t endIndex = ((uint64_t)startIndex + count) * 2;
    if (endIndex > device->indices->bytes) return GFX_FAIL;
    // No index written so far may reach past the vertices.
    uint64_t lastVertex = (uint64_t)device->baseVertex + device->indices->maxIndex + 1;
    if (lastVertex * device->stride > device->stream->bytes) return GFX_FAIL;
    if (device->skipDrawing) return GFX_OK;
    GfxUploadPendingBuffers(device, device->stream, device->indices);
    GfxFlushStates(device);
    if (device->elementBuffer != device->indices->id) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, device->indices->id);
        device->elementBuffer = device->indices->id;
    }
    const char* offset = nullptr;
    glDrawElementsBaseVertex(mode, (GLsizei)count, GL_UNSIGNED_SHORT, offset + startIndex * 2,
                             (GLint)device->baseVertex);
    ++device->stats.draws;
    device->stats.triangles += primitiveCount;
    return GFX_OK;
}
