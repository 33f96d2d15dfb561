// Textures: creation, DDS and JPEG loading, updates.
#include <climits>
#include <cstring>
#include <vector>

#include "platform/dds_file.h"
#include "platform/game_path.h"
#include "platform/gfx_internal.h"
#include "platform/jpeg_file.h"

namespace {

// How one of the game's formats is stored in OpenGL and how its texels are laid out in memory. For
// compressed formats format and type are 0 and must not reach glTexImage2D.
struct GlFormat {
    GLenum internal;
    GLenum format, type;  // for uncompressed uploads
    bool compressed;
};

// Fills out and returns true for a supported format; otherwise out is left as it was, so callers
// must check before using it.
bool FormatOf(GfxFormat f, GlFormat* out)
{
    switch (f) {
    case GFX_FMT_A8R8G8B8: *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    // The unused byte is dropped: sampling gives alpha 1.
    case GFX_FMT_X8R8G8B8: *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false}; return true;
    // Kept in 8 bits a channel (the 5 and 6 bits widen exactly): llvmpipe draws into and
    // samples those much faster, and the shadow map is both every frame.
    case GFX_FMT_R5G6B5: *out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false}; return true;
    case GFX_FMT_DXT1: *out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true}; return true;
    case GFX_FMT_DXT3: *out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true}; return true;
    case GFX_FMT_DXT5: *out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true}; return true;
    default: return false;
    }
}

GfxFormat FromDds(DdsFormat f)
{
    switch (f) {
    case DDS_ARGB8888: return GFX_FMT_A8R8G8B8;
    case DDS_XRGB8888: return GFX_FMT_X8R8G8B8;
    case DDS_RGB565: return GFX_FMT_R5G6B5;
    case DDS_DXT1: return GFX_FMT_DXT1;
    case DDS_DXT3: return GFX_FMT_DXT3;
    // DDS_DXT5 ends up here. Each result is a format FormatOf knows, which LoadDds relies on.
    default: return GFX_FMT_DXT5;
    }
}

// Binds t on unit 0 for an upload and tells the state cache so.
void BindForUpload(GfxTexture* t)
{
    GfxDevice* d = t->device;
    // Uploads use one fixed unit, so only that unit's cached binding needs correcting.
    GfxSelectUnit(d, 0);
    glBindTexture(GL_TEXTURE_2D, t->id);
    d->unitTexture[0] = t->id;
    // The unit may now hold a texture its stage did not ask for; the next ApplyStages sees the
    // mismatch and binds the right one.
    d->dirty |= GFX_DIRTY_STAGES;
}

GfxTexture* NewTexture(GfxDevice* d, int width, int height, int levels, GfxFormat format,
                       bool renderTarget)
{
    // Stays 0 if the query fails, and then each size is refused.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) return nullptr;
    GfxTexture* t = new GfxTexture();
    t->device = d;
    t->width = width;
    t->height = height;
    t->levels = levels;
    t->format = format;
    t->renderTarget = renderTarget;
    // OpenGL's own initial values, so the first draw sends what differs.
    t->applied = {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 1.0f};
    glGenTextures(1, &t->id);
    // The new texture stays bound on unit 0 when this returns, so callers can upload to it
    // straight away.
    BindForUpload(t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this OpenGL expects a chain down to 1x1 and treats a shorter one as incomplete when
    // a mipmap filter is used. Four levels give a last level of 3.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Counts the live render targets of the device; GfxReleaseTexture takes it down again, so both
    // must test the same flag.
    if (renderTarget) ++d->resetSensitiveObjects;
    return t;
}

// Allocates every level of t without contents.
void AllocateLevels(GfxTexture* t, const GlFormat& gl)
{
    int w = t->width, h = t->height;
    for (int i = 0; i < t->levels; ++i) {
        if (gl.compressed) {
            // DXT3 and DXT5 both use 16 bytes for a block of 4x4 texels, so DXT5 stands for
            // either; DXT1 uses 8.
            size_t bytes = DdsLevelSize(t->format == GFX_FMT_DXT1 ? DDS_DXT1 : DDS_DXT5, w, h);
            std::vector<uint8_t> zero(bytes, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, i, gl.internal, w, h, 0, (GLsizei)bytes,
                                   zero.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, gl.internal, w, h, 0, gl.format, gl.type, nullptr);
        }
        // Each side halves, rounding down, and stops at 1: 20x6 goes to 10x3, 5x1, 2x1 and 1x1.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

GfxTexture* LoadDds(GfxDevice* d, const uint8_t* data, size_t size, int levels)
{
    DdsImage img;
    if (!ParseDds(data, size, &img)) return nullptr;
    GfxFormat format = FromDds(img.format);
    GlFormat gl;
    // The result needs no check, since FromDds returns only formats that FormatOf accepts.
    FormatOf(format, &gl);
    int fileLevels = img.levels;
    int chain = DdsFullChainLevels(img.width, img.height);
    // With no count given, a file with several levels keeps its own number and a file with one
    // level gets a full chain. A 256x256 file with one level wants 9; asking for 3 of a file's 9
    // uploads just 3.
    int want = levels <= 0 ? (fileLevels > 1 ? fileLevels : chain) : levels;
    if (want > chain) want = chain;
    int upload = want < fileLevels ? want : fileLevels;
    GfxTexture* t = NewTexture(d, img.width, img.height, want, format, false);
    if (!t) return nullptr;
    // Rows in the file follow each other without padding. The default alignment of 4 would skip
    // two bytes after each row of an odd-width 16-bit image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Old errors are cleared first, so the check after the upload speaks only of this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Compressed levels are decoded here, once, into 32-bit texels. A software rasteriser
    // (llvmpipe) would decode every texel it samples, every frame, and that cost more than
    // everything else a level's frame draws; the texels are the same either way.
    std::vector<uint32_t> decoded(gl.compressed ? (size_t)img.width * img.height : 0);
    for (int i = 0; i < upload; ++i) {
        const DdsLevel& l = img.level[i];
        if (gl.compressed) {
            DecodeDxtLevel(img.format, l, decoded.data());
            // The texture keeps its DXT format in t->format although the storage is RGBA8, so
            // GfxGetTextureInfo reports the file's format and GfxUpdateTexture refuses the
            // texture.
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, l.width, l.height, 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, decoded.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, gl.internal, l.width, l.height, 0, gl.format, gl.type,
                         l.data);
        }
    }
    // The file has fewer levels than asked for: make the rest from level 0.
    if (upload < want) glGenerateMipmap(GL_TEXTURE_2D);
    if (glGetError() != GL_NO_ERROR) {
        // GfxReleaseTexture also takes the name out of the binding cache, which a bare delete
        // would not do.
        GfxReleaseTexture(t);
        return nullptr;
    }
    return t;
}

GfxTexture* LoadJpeg(GfxDevice* d, const uint8_t* data, size_t size, int levels)
{
    JpegImage image;
    if (!DecodeJpeg(data, size, &image)) return nullptr;
    int chain = DdsFullChainLevels(image.width, image.height);
    // A count of 0 or less, or more than the chain has, means the full chain: 10 levels for
    // 640x480.
    int want = levels <= 0 || levels > chain ? chain : levels;
    GfxTexture* t = NewTexture(d, image.width, image.height, want, GFX_FMT_X8R8G8B8, false);
    if (!t) return nullptr;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The decoder delivers four bytes a texel, and GL_RGB8 drops the fourth, which agrees with the
    // X8R8G8B8 format recorded above.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // A JPEG holds only one picture, so the smaller levels are made from it.
    if (want > 1) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

}  // namespace

GfxTexture* GfxCreateTexture(GfxDevice* device, int width, int height, int levels,
                             GfxFormat format, bool renderTarget)
{
    GlFormat gl;
    if (!device || !FormatOf(format, &gl)) return nullptr;
    // OpenGL cannot draw into a compressed texture, so the combination is refused before anything
    // is created.
    if (renderTarget && gl.compressed) return nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    int chain = DdsFullChainLevels(width, height);
    // Zero, negative or too many levels give the full chain down to 1x1.
    if (levels <= 0 || levels > chain) levels = chain;
    GfxTexture* t = NewTexture(device, width, height, levels, format, renderTarget);
    if (!t) return nullptr;
    AllocateLevels(t, gl);
    return t;
}

GfxTexture* GfxLoadTextureFromMemory(GfxDevice* device, const void* data, size_t size, int levels)
{
    // Four bytes are the least that the signature tests below read.
    if (!device || !data || size < 4) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The contents decide the loader, never a file name. A DDS file opens with these four
    // characters, a JPEG with the bytes FF D8; anything else gives null.
    if (std::memcmp(bytes, "DDS ", 4) == 0) return LoadDds(device, bytes, size, levels);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return LoadJpeg(device, bytes, size, levels);
    return nullptr;
}

GfxTexture* GfxLoadTextureFromFile(GfxDevice* device, const char* gamePath, int levels)
{
    std::vector<uint8_t> bytes;
    // The bytes are needed only until the upload is done, so the local vector can go when this
    // returns.
    if (!device || !gamePath || !ReadGameFile(gamePath, &bytes, 64u << 20)) return nullptr;
    return GfxLoadTextureFromMemory(device, bytes.data(), bytes.size(), levels);
}

bool GfxUpdateTexture(GfxTexture* texture, const uint32_t* argb, int width, int height)
{
    // Replaces the whole of level 0, so the size must match exactly; there is no partial update.
    if (!texture || !argb || width != texture->width || height != texture->height) return false;
    GlFormat gl;
    // Textures with a DXT format are refused here, those loaded through LoadDds included.
    if (!FormatOf(texture->format, &gl) || gl.compressed) return false;
    BindForUpload(texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The input is 32-bit ARGB for each format accepted; OpenGL converts it to the texture's
    // storage, and for formats without alpha the top byte is lost.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    argb);
    // The smaller levels would otherwise still show the old picture at a distance.
    if (texture->levels > 1) glGenerateMipmap(GL_TEXTURE_2D);
    return true;
}

GfxTextureInfo GfxGetTextureInfo(const GfxTexture* texture)
{
    // Null is answered with zero sizes and GFX_FMT_UNKNOWN, so callers can ask without checking
    // first.
    if (!texture) return {0, 0, 0, GFX_FMT_UNKNOWN};
    return {texture->width, texture->height, texture->levels, texture->format};
}

void GfxReleaseTexture(GfxTexture* texture)
{
    if (!texture) return;
    // The device is used throughout the release, so it must still exist when its textures are
    // released.
    GfxDevice* d = texture->device;
    for (int s = 0; s < kGfxStages; ++s) {
        if (d->boundTexture[s] == texture) {
            d->boundTexture[s] = nullptr;
            d->dirty |= GFX_DIRTY_STAGES;
        }
        // OpenGL unbinds a deleted texture; the cache must not think it still bound.
        if (d->unitTexture[s] == texture->id) d->unitTexture[s] = 0;
    }
    glDeleteTextures(1, &texture->id);
    if (texture->renderTarget) --d->resetSensitiveObjects;
    delete texture;
}
