/*
 * Validates a model description, then serialises it in file order: a fixed header of magic, type,
 * texture name and transform, followed by whatever the body kind calls for. All checks come before
 * the first byte is written, so an empty vector means refusal and any other result is complete.
 */
#include "lib/mdl_writer.h"

#include <cstring>

#include "lib/byte_writer.h"
#include "lib/file_bytes.h"

std::vector<uint8_t> EncodeMdl(const MdlFile& file)
{
    std::vector<uint8_t> out;
    // The name field has 260 bytes; stopping at 259 leaves room for a closing zero.
    if (file.texture.size() >= 260) return out;
    uint32_t vertexCount = file.frames.empty() ? 0 : uint32_t(file.frames[0].size());
    if (file.body == MdlBody::Mesh) {
        for (const auto& frame : file.frames)
            if (frame.size() != vertexCount) return out;
        if (file.indices.size() % 3 != 0) return out;
        for (uint16_t index : file.indices)
            if (index >= vertexCount) return out;
    }

    PutU32(&out, kMdlMagic);
    PutU32(&out, uint32_t(file.type));
    size_t nameAt = out.size();
    // Resizing with zeros pads the name, so the header has a constant length: 8 + 260 + 4 + 12 +
    // 16 + 12 = 312 bytes.
    out.resize(nameAt + 260, 0);
    std::memcpy(out.data() + nameAt, file.texture.data(), file.texture.size());

    const MdlTransform& t = file.transform;
    PutU32(&out, t.unused);
    for (float f : t.scale) PutF32(&out, f);
    for (float f : t.rotation) PutF32(&out, f);
    for (float f : t.position) PutF32(&out, f);

    switch (file.body) {
    case MdlBody::Mesh:
        PutU32(&out, uint32_t(file.frames.size()));
        PutU32(&out, vertexCount);
        PutU32(&out, uint32_t(file.indices.size() / 3));
        // Indices are written once, ahead of the vertices, and serve all frames.
        for (uint16_t index : file.indices) PutU16(&out, index);
        for (const auto& frame : file.frames)
            for (const MdlVertex& v : frame)
                for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) PutF32(&out, f);
        break;
    case MdlBody::Path:
        PutU32(&out, file.pathWord);
        PutU32(&out, uint32_t(file.points.size()));
        for (const MdlPoint& p : file.points) {
            PutF32(&out, p.x);
            PutF32(&out, p.y);
            PutF32(&out, p.z);
        }
        break;
    case MdlBody::None:
        break;
    }
    return out;
}

bool WriteMdlFile(const std::string& path, const MdlFile& file)
{
    std::vector<uint8_t> bytes = EncodeMdl(file);
    if (bytes.empty()) return false;
    return WriteFileBytes(path, bytes.data(), bytes.size());
}
