// Writes scene files (".a"): a list of objects, each with a name, a tag, a model name, a
// texture name, a placement and its animation keys. The bytes are exactly what the
// game's scene reader expects: little-endian, no padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/mdl_writer.h"

constexpr uint32_t kSceneMagic = 0x02229222;

// One key: a time in animation frames and the transform at that time. The scale is
// stored like a model's transform block (read back with the last two values swapped).
struct SceneKeyRecord {
    uint32_t time = 0;
    float scale[3] = {1, 1, 1};
    float rotation[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
};

struct SceneObjectRecord {
    std::string name;     // at most 63 bytes
    std::string tag;      // at most 63 bytes; "Env" receives the moving caustic light
    std::string model;    // at most 63 bytes
    std::string texture;  // at most 259 bytes; may be empty
    MdlTransform placement;
    std::vector<SceneKeyRecord> keys;  // at least one, in time order
};

// Empty result when a name is too long, an object has no key, or keys go back in time.
std::vector<uint8_t> EncodeScene(const std::vector<SceneObjectRecord>& objects);
bool WriteSceneFile(const std::string& path, const std::vector<SceneObjectRecord>& objects);
