/*
 * Turns the bytes of scene and model files into values that tests can compare. ReadTestScene
 * fetches a file and hands it to ParseTestScene, which walks it with a Reader whose position and
 * remaining count move together, so no read passes the end. ReadModelBounds leaves the parsing to
 * ParseModelFile and only scans the vertices.
 */
#include "support/content_files.h"

#include <algorithm>

#include <cstring>
#include <string>

#include "platform/game_path.h"

namespace {

struct Reader {
    const uint8_t* at;
    size_t left;
    bool Take(void* out, size_t n)
    {
        if (n > left) return false;
        std::memcpy(out, at, n);
        at += n;
        left -= n;
        return true;
    }
    // The terminator must lie inside the field, and the whole field is consumed: "ab" in a field
    // of 64 still moves on by 64.
    bool Text(size_t field, std::string* out)
    {
        if (field > left) return false;
        const void* end = std::memchr(at, 0, field);
        if (!end) return false;
        out->assign(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(end) - at);
        at += field;
        left -= field;
        return true;
    }
};

}  // namespace

// On failure the list keeps the objects read before the bad one.
bool ParseTestScene(const std::vector<uint8_t>& bytes, std::vector<TestSceneObject>* out)
{
    out->clear();
    Reader r{bytes.data(), bytes.size()};
    uint32_t magic, count;
    if (!r.Take(&magic, 4) || magic != 0x02229222u || !r.Take(&count, 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        TestSceneObject o;
        uint32_t keys;
        if (!r.Text(64, &o.name) || !r.Text(64, &o.tag) || !r.Text(64, &o.model) || !r.Text(260, &o.texture) ||
            !r.Take(&o.placement, sizeof o.placement) || !r.Take(&keys, 4) || keys == 0 ||
            keys > r.left / sizeof(TransformBlock))
            return false;
        // The count was compared by division beforehand, so a corrupt one can neither overflow the
        // size nor cause a huge allocation.
        o.keys.resize(keys);
        if (!r.Take(o.keys.data(), keys * sizeof(TransformBlock))) return false;
        out->push_back(std::move(o));
    }
    return r.left == 0;
}

bool ReadTestScene(const char* gamePath, std::vector<TestSceneObject>* out)
{
    std::vector<uint8_t> bytes;
    return ReadGameFile(gamePath, &bytes) && ParseTestScene(bytes, out);
}

// Needs an object with a key, which ParseTestScene guarantees.
Mat4 FirstKeyMatrix(const TestSceneObject& object) { return TransformBlockMatrix(object.keys[0]); }

bool ReadModelBounds(const char* modelPath, Vec3* min, Vec3* max)
{
    std::vector<uint8_t> bytes;
    ModelFileContents contents;
    if (!ReadGameFile((std::string(modelPath) + ".mdl").c_str(), &bytes) ||
        !ParseModelFile(modelPath, bytes.data(), bytes.size(), &contents) || !contents.hasMesh ||
        contents.vertexCount == 0)
        return false;
    *min = {1e30f, 1e30f, 1e30f};
    *max = {-1e30f, -1e30f, -1e30f};
    // Vertices lie 32 bytes apart, with the position in the first 12.
    for (uint32_t i = 0; i < contents.vertexCount; ++i) {
        float p[3];
        std::memcpy(p, contents.vertices + size_t(i) * 32, 12);
        *min = {std::min(min->x, p[0]), std::min(min->y, p[1]), std::min(min->z, p[2])};
        *max = {std::max(max->x, p[0]), std::max(max->y, p[1]), std::max(max->z, p[2])};
    }
    return true;
}
