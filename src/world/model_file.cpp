/*
 * Turns the bytes of a model file into a mesh that can be drawn or a path that is stored
 * elsewhere. ReadModelFile loads the file and has ParseModelFile check it first; the result only
 * points into the loaded bytes, so the buffers, the picking tree and the path points are all
 * filled before those bytes go. DrawModel then selects one animation frame by its base vertex,
 * with one index list shared by the frames. DestroyModel gives back what a complete or half-filled
 * model owns.
 */
#include "world/model_file.h"

#include <cstring>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "world/paths.h"

// Identity at start; the frame loop sets it every frame.
Mat4 slideMatrix = MatIdentity();

namespace {

bool IsPathName(const char* name)
{
    return SameTextIgnoringCase(name, "Path1") || SameTextIgnoringCase(name, "Path2");
}

}  // namespace

Mat4 TransformBlockMatrix(const TransformBlock& block)
{
    Mat4 m = MatMultiply(MatScaling(block.scale[0], block.scale[2], block.scale[1]),
                         MatRotationQuat(block.rotation));
    // Set after the product, so the position is neither scaled nor rotated.
    m.m[3][0] = block.position.x;
    m.m[3][1] = block.position.y;
    m.m[3][2] = block.position.z;
    return m;
}

void ModelNameFromPath(const char* path, char out[64])
{
    // Only a backslash separates folders here; a path without one is taken whole, forward slashes
    // included.
    const char* slash = std::strrchr(path, '\\');
    CopyText(out, 64, slash ? slash + 1 : path);
}

int32_t ModelTypeWithNameBits(int32_t stored, const char* name)
{
    // Bits are only added, so one already in the stored word stays: stored 1 with the name
    // "Shadow" gives 5.
    int32_t type = stored;
    if (std::strcmp(name, "Shadow") == 0 || std::strcmp(name, "shadow") == 0) type |= ModelBitShadow;
    if (std::strncmp(name, "Ray", 3) == 0) type |= ModelBitRay;
    if (SameTextIgnoringCase(name, "FishBubble")) type |= ModelBitFishBubble;
    if (SameTextIgnoringCase(name, "Flare")) type |= ModelBitFlare;
    if (std::strncmp(name, "E2LongGras", 10) == 0) type |= ModelBitFullAmbient;
    return type;
}

bool IsPickablePath(const char* path)
{
    // The search is case-sensitive and covers the whole path, folders included. The missing first
    // letters let "Button" and "button" both match.
    static const char* const markers[] = {"utton", "icker", "UI", "tamp", "ditbox", "CheckPoint", "ogo"};
    for (const char* marker : markers)
        if (std::strstr(path, marker)) return true;
    return false;
}

bool ParseModelFile(const char* path, const uint8_t* data, size_t size, ModelFileContents* out)
{
    *out = ModelFileContents{};
    ModelNameFromPath(path, out->name);
    ByteReader cur{data, size};
    uint32_t magic, type;
    if (!ReadU32(&cur, &magic) || magic != ModelFileMagic) return false;
    if (!ReadU32(&cur, &type)) return false;
    out->type = ModelTypeWithNameBits(int32_t(type), out->name);
    if (!CopyBytes(&cur, out->textureName, sizeof out->textureName)) return false;
    // The stored field may fill its 260 bytes without a zero; ending it here keeps at most 259
    // characters.
    out->textureName[sizeof out->textureName - 1] = 0;
    if (!CopyBytes(&cur, &out->transform, sizeof out->transform)) return false;

    if (out->type != ModelTypePath) {
        uint32_t f, v, t;
        if (!ReadU32(&cur, &f) || !ReadU32(&cur, &v) || !ReadU32(&cur, &t)) return false;
        // Both buffer sizes must fit the device's 32-bit lengths and the file. The
        // vertex count is checked before it is multiplied by the vertex size, which
        // could carry it past 64 bits.
        uint64_t indexBytes = uint64_t(t) * 6;
        // Two 32-bit counts cannot overflow a 64-bit product. 10 frames of 500 vertices give 5000
        // vertices, then 160000 bytes.
        uint64_t vertices = uint64_t(f) * v;
        if (indexBytes > UINT32_MAX || vertices > UINT32_MAX / 32) return false;
        uint64_t vertexBytes = vertices * 32;
        if (t > 0 && (f == 0 || v == 0)) return false;  // triangles with nothing to index
        if (!TakeBytes(&cur, size_t(indexBytes), &out->indices)) return false;
        if (!TakeBytes(&cur, size_t(vertexBytes), &out->vertices)) return false;
        // Indices count within one frame, hence the test against v and not f * v; DrawModel adds
        // the frame's start.
        for (uint64_t i = 0; i < uint64_t(t) * 3; ++i)
            if (LittleU16(out->indices + 2 * i) >= v) return false;
        out->hasMesh = true;
        out->frameCount = f;
        out->vertexCount = v;
        out->triangleCount = t;
        out->pickable = IsPickablePath(path);
    } else if (IsPathName(out->name)) {
        uint32_t ignored, count;
        if (!ReadU32(&cur, &ignored) || !ReadU32(&cur, &count)) return false;
        // A count of 0x80000000 or more turns negative and is refused below, before it is
        // multiplied.
        int32_t n = int32_t(count);
        if (n < 0 || n > MaxPathPoints) return false;
        if (!TakeBytes(&cur, size_t(n) * 12, &out->points)) return false;
        out->hasPath = true;
        out->pointCount = n;
    }
    // A path-type file with another name also succeeds, with hasMesh and hasPath both false.
    return true;
}

Model* CreateModel()
{
    Model* model = new Model{};
    model->localMatrix = MatIdentity();
    model->inverseLocalMatrix = MatIdentity();
    return model;
}

bool ReadModelFile(const char* path, Model* model, GfxDevice* device)
{
    char file[300];
    // snprintf returns the length it needed, so a path over 295 characters fails here instead of
    // opening a shortened name.
    if (std::snprintf(file, sizeof file, "%s.mdl", path) >= int(sizeof file)) return false;
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(file, &bytes)) return false;
    ModelFileContents contents;
    if (!ParseModelFile(path, bytes.data(), bytes.size(), &contents)) return false;

    std::memcpy(model->name, contents.name, sizeof model->name);
    model->type = contents.type;
    std::memcpy(model->textureName, contents.textureName, sizeof model->textureName);
    model->transform = contents.transform;

    // A mesh without triangles has nothing to draw and gets no buffers.
    if (contents.hasMesh && contents.triangleCount > 0) {
        // Neither product can wrap: ParseModelFile refused sizes beyond 32 bits.
        uint32_t indexBytes = contents.triangleCount * 6;
        uint32_t vertexBytes = contents.frameCount * contents.vertexCount * 32;
        model->indexBuffer = GfxCreateIndexBuffer(device, indexBytes, GFX_USAGE_STATIC);
        // On this and the later failures the buffers made so far stay in the model, for
        // DestroyModel to release.
        if (!model->indexBuffer) return false;
        void* ib = GfxLockIndexBuffer(model->indexBuffer, 0, indexBytes, 0);
        if (!ib) return false;
        std::memcpy(ib, contents.indices, indexBytes);
        GfxUnlockIndexBuffer(model->indexBuffer);

        model->vertexBuffer = GfxCreateVertexBuffer(device, vertexBytes, GFX_USAGE_STATIC, GFX_FVF_MESH);
        if (!model->vertexBuffer) return false;
        void* vb = GfxLockVertexBuffer(model->vertexBuffer, 0, vertexBytes, 0);
        if (!vb) return false;
        std::memcpy(vb, contents.vertices, vertexBytes);
        GfxUnlockVertexBuffer(model->vertexBuffer);

        model->frameCount = contents.frameCount;
        model->vertexCount = contents.vertexCount;
        model->triangleCount = contents.triangleCount;
        // From the first frame, straight from the bytes just copied into the buffers.
        if (contents.pickable)
            BuildPickTree(contents.triangleCount, &model->pickRoot, contents.vertices,
                          contents.indices, contents.vertexCount);
    } else if (contents.hasMesh) {
        model->frameCount = contents.frameCount;
        model->vertexCount = contents.vertexCount;
    }
    // Comes after the last failing return, so a model that fails has stored no path.
    if (contents.hasPath) StorePathFile(contents.name, contents.points, contents.pointCount);
    return true;
}

int ModelFrameToDraw(uint32_t frameCount, int frame)
{
    // With 5 frames, 7 and -1 both become 4; with none, 0 becomes -1 and is raised to 0 below. The
    // cast is reached only by non-negative values.
    if (frame < 0 || uint32_t(frame) >= frameCount) frame = int(frameCount) - 1;
    return frame < 0 ? 0 : frame;
}

void DrawModel(GfxDevice* device, const Mat4& world, const Model* model, int frame, bool slide)
{
    if (!model || !model->vertexBuffer) return;
    Mat4 m = slide ? MatMultiply(world, slideMatrix) : world;
    frame = ModelFrameToDraw(model->frameCount, frame);
    GfxSetTransform(device, GFX_WORLD, m);
    GfxSetStreamSource(device, model->vertexBuffer, 32);
    // The base vertex selects the frame: frame 3 of a 200-vertex model starts at vertex 600.
    GfxSetIndices(device, model->indexBuffer, uint32_t(frame) * model->vertexCount);
    GfxDrawIndexedPrimitive(device, GFX_TRIANGLE_LIST, 0, model->vertexCount, 0, model->triangleCount);
}

void DestroyModel(Model* model)
{
    if (!model) return;
    if (model->vertexBuffer) GfxReleaseVertexBuffer(model->vertexBuffer);
    if (model->indexBuffer) GfxReleaseIndexBuffer(model->indexBuffer);
    // pickRoot lies inside the model, so its tree must go before the delete.
    FreePickTree(&model->pickRoot);
    delete model;
}
