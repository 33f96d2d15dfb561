/*
 * Writes a buffer to a path, closing the file even after a short write.
 */
#include "lib/file_bytes.h"

#include <cstdio>

bool WriteFileBytes(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
