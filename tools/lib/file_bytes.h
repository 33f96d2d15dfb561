// Writing a file image made in memory to a real path (slashes), replacing any file there.
#pragma once

#include <cstddef>
#include <string>

// False when the file cannot be created or a write or the close fails.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);
