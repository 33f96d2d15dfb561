// Writes model files (".mdl"): one indexed triangle mesh with vertex-animation frames, or
// a ball path, or a bare marker, each with a texture name and a transform block. The
// bytes are exactly what the game's model reader expects: little-endian, no padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kMdlMagic = 0x00622535;
constexpr int32_t kMdlPathType = 100;  // a path or marker: never drawn

struct MdlVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The scale is stored as (s0, s1, s2) and read back with the last two swapped: a matrix
// built from it scales x by s0, y by s2 and z by s1.
struct MdlTransform {
    uint32_t unused = 0;  // a time in scene key records; nothing reads it here
    float scale[3] = {1, 1, 1};
    float rotation[4] = {0, 0, 0, 1};  // quaternion x, y, z, w
    float position[3] = {0, 0, 0};
};

struct MdlPoint {
    float x, y, z;
};

enum class MdlBody { Mesh, Path, None };

struct MdlFile {
    MdlBody body = MdlBody::Mesh;
    int32_t type = 0;      // the type word as stored; the reader adds bits from the name
    std::string texture;   // at most 259 bytes
    MdlTransform transform;
    // Mesh: every frame holds the same number of vertices; the indices (three per
    // triangle) count from the start of a frame.
    std::vector<std::vector<MdlVertex>> frames;
    std::vector<uint16_t> indices;
    // Path: stored after one ignored word. Only files named Path1 or Path2 carry one.
    std::vector<MdlPoint> points;
    uint32_t pathWord = 0;
};

// Empty result when the description cannot be written: a texture name too long, frames
// of different sizes, an index count that is not a multiple of three, or an index
// outside a frame.
std::vector<uint8_t> EncodeMdl(const MdlFile& file);
// Encodes and writes to a real file path (slashes); false on any failure.
bool WriteMdlFile(const std::string& path, const MdlFile& file);
