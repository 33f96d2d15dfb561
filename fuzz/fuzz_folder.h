// A private working folder for the targets whose readers open files by name: made in
// memory-backed /dev/shm where it exists, so that writing each input costs little, and
// removed when the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes the folder the current directory once; returns its path.
const std::string& EnterFuzzFolder();
// Writes the bytes as the whole file at path (relative to the current folder). False
// when it cannot be written.
bool WriteFuzzFile(const char* path, const uint8_t* data, size_t size);
