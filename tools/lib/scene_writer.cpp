/*
 * Turns a list of scene objects into one byte buffer and writes it to disk. EncodeScene appends
 * the values in file order, so the order of its calls is the format itself. One bad object
 * discards the whole buffer, and WriteSceneFile takes that empty result as failure before it
 * touches the file.
 */
#include "lib/scene_writer.h"

#include <cstring>

#include "lib/byte_writer.h"
#include "lib/file_bytes.h"

namespace {

// A zero-terminated, zero-padded text field; false when it does not fit.
bool PutName(std::vector<uint8_t>* out, const std::string& text, size_t field)
{
    // The text must be shorter than the field so that a terminator fits: a 64-byte field takes 63
    // bytes.
    if (text.size() >= field || text.find('\0') != std::string::npos) return false;
    size_t at = out->size();
    out->resize(at + field, 0);
    std::memcpy(out->data() + at, text.data(), text.size());
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeScene(const std::vector<SceneObjectRecord>& objects)
{
    std::vector<uint8_t> out;
    PutU32(&out, kSceneMagic);
    PutU32(&out, uint32_t(objects.size()));
    for (const SceneObjectRecord& o : objects) {
        if (!PutName(&out, o.name, 64) || !PutName(&out, o.tag, 64) || !PutName(&out, o.model, 64) ||
            !PutName(&out, o.texture, 260) || o.keys.empty())
            return {};
        const MdlTransform& t = o.placement;
        PutU32(&out, t.unused);
        for (float f : t.scale) PutF32(&out, f);
        for (float f : t.rotation) PutF32(&out, f);
        for (float f : t.position) PutF32(&out, f);
        PutU32(&out, uint32_t(o.keys.size()));
        for (size_t k = 0; k < o.keys.size(); ++k) {
            const SceneKeyRecord& key = o.keys[k];
            // Equal times pass; a step backwards rejects the scene.
            if (k > 0 && key.time < o.keys[k - 1].time) return {};
            PutU32(&out, key.time);
            for (float f : key.scale) PutF32(&out, f);
            for (float f : key.rotation) PutF32(&out, f);
            for (float f : key.position) PutF32(&out, f);
        }
    }
    return out;
}

bool WriteSceneFile(const std::string& path, const std::vector<SceneObjectRecord>& objects)
{
    std::vector<uint8_t> bytes = EncodeScene(objects);
    // A list without objects still yields the magic and a zero count, so an empty buffer can only
    // mean failure.
    if (bytes.empty()) return false;
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
