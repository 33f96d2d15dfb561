// Little-endian fields appended to a file image in memory, as the game's binary readers
// expect them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline void PutU16(std::vector<uint8_t>* out, uint16_t v)
{
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}

inline void PutU32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

inline void PutF32(std::vector<uint8_t>* out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
