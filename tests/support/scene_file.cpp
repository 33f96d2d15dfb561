/*
 * Reads a scene file from memory through a bounds-checked cursor and works out where an object
 * stands. ReadTestScene refuses objects without keys, so TestObjectWorld can use keys[0] of what
 * it read.
 */
#include "support/scene_file.h"

#include <cstring>

#include "support/test_support.h"

namespace {

// Holds a reference, so the string must outlive it. Since at never passes the size, bytes.size() -
// at cannot wrap round.
struct Cursor {
    const std::string& bytes;
    size_t at = 0;
    bool Read(void* out, size_t n)
    {
        if (n > bytes.size() - at) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
    }
    bool Name(size_t field, std::string* out)
    {
        if (field > bytes.size() - at) return false;
        const char* start = bytes.data() + at;
        const void* end = std::memchr(start, 0, field);
        if (!end) return false;
        *out = std::string(start, static_cast<const char*>(end));
        // Skips the whole fixed-width field, however short the name: "box" in a 64-byte field
        // still moves on by 64.
        at += field;
        return true;
    }
};

}  // namespace

bool ReadTestScene(const std::string& path, std::vector<TestSceneObject>* objects)
{
    const std::string bytes = ReadTextFile(path);
    Cursor c{bytes};
    uint32_t magic = 0, count = 0;
    // The list is cleared only after a good header; a later failure leaves the objects read so far
    // in it.
    if (!c.Read(&magic, 4) || magic != 0x02229222 || !c.Read(&count, 4)) return false;
    objects->clear();
    for (uint32_t i = 0; i < count; ++i) {
        TestSceneObject o;
        uint32_t keys = 0;
        if (!c.Name(64, &o.name) || !c.Name(64, &o.tag) || !c.Name(64, &o.model) || !c.Name(260, &o.texture) ||
            !c.Read(&o.placement, sizeof o.placement) || !c.Read(&keys, 4))
            return false;
        // Tested before the resize, so a corrupt count cannot ask for a huge allocation.
        if (keys == 0 || keys > (bytes.size() - c.at) / sizeof(TransformBlock)) return false;
        o.keys.resize(keys);
        if (!c.Read(o.keys.data(), keys * sizeof(TransformBlock))) return false;
        objects->push_back(o);
    }
    // Bytes left over after the last object also make the file invalid.
    return c.at == bytes.size();
}

Mat4 TestObjectWorld(const TestSceneObject& object, const Model& model)
{
    Mat4 local = TransformBlockMatrix(model.transform), inverse;
    float det = 0;
    // A local matrix without an inverse counts as identity.
    if (!MatInverse(local, &inverse, &det)) inverse = MatIdentity();
    return MatMultiply(MatMultiply(inverse, TransformBlockMatrix(object.placement)),
                       TransformBlockMatrix(object.keys[0]));
}
