/*
 * Decodes little-endian fields through a cursor. The readers all go through TakeBytes, which alone
 * checks the remaining length and advances, so the bounds rule lives in one place. The values are
 * built by shifts, independent of the host's byte order and of alignment.
 */
#include "platform/byte_reader.h"

#include <cstring>

uint16_t LittleU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t LittleU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool TakeBytes(ByteReader* reader, size_t count, const uint8_t** out)
{
    // Comparing with the count left, rather than adding to the pointer, cannot overflow for a huge
    // count.
    if (count > reader->left) return false;
    *out = reader->at;
    reader->at += count;
    reader->left -= count;
    return true;
}

bool SkipBytes(ByteReader* reader, size_t count)
{
    const uint8_t* ignored;
    return TakeBytes(reader, count, &ignored);
}

bool CopyBytes(ByteReader* reader, void* out, size_t count)
{
    const uint8_t* p;
    if (!TakeBytes(reader, count, &p)) return false;
    if (count > 0) std::memcpy(out, p, count);
    return true;
}

bool ReadU16(ByteReader* reader, uint16_t* out)
{
    const uint8_t* p;
    if (!TakeBytes(reader, 2, &p)) return false;
    *out = LittleU16(p);
    return true;
}

bool ReadU32(ByteReader* reader, uint32_t* out)
{
    const uint8_t* p;
    if (!TakeBytes(reader, 4, &p)) return false;
    *out = LittleU32(p);
    return true;
}

bool ReadI32(ByteReader* reader, int32_t* out)
{
    uint32_t bits;
    if (!ReadU32(reader, &bits)) return false;
    *out = int32_t(bits);
    return true;
}

bool ReadF32(ByteReader* reader, float* out)
{
    uint32_t bits;
    if (!ReadU32(reader, &bits)) return false;
    // Copying the bits keeps the exact pattern without breaking the aliasing rules.
    std::memcpy(out, &bits, sizeof bits);
    return true;
}
