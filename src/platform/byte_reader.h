// Reading the game's binary files: a cursor over bytes held in memory that decodes
// little-endian fields and refuses to pass the end. A failed read moves nothing, so a
// reader checks each result and rejects a short or corrupt file at the first failure.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteReader {
    const uint8_t* at;  // the next byte to read
    size_t left;        // bytes from at to the end
};

// The fields' values at p, which must hold 2 or 4 bytes (already checked by the caller).
uint16_t LittleU16(const uint8_t* p);
uint32_t LittleU32(const uint8_t* p);

// Hands out the next bytes without copying them (they stay in the file's buffer).
bool TakeBytes(ByteReader* reader, size_t count, const uint8_t** out);
bool SkipBytes(ByteReader* reader, size_t count);
bool CopyBytes(ByteReader* reader, void* out, size_t count);
bool ReadU16(ByteReader* reader, uint16_t* out);
bool ReadU32(ByteReader* reader, uint32_t* out);
bool ReadI32(ByteReader* reader, int32_t* out);
// An IEEE single stored as its four bytes, little end first.
bool ReadF32(ByteReader* reader, float* out);
