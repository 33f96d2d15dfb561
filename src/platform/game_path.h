// Game paths. Every data path in the game is written with backslashes, relative to the
// install folder that start-up makes the current directory ("Data\\gui.xml",
// "Textures\\noise00.dds"). They are opened here: backslashes become slashes and each
// component is matched without regard to letter case, so "Data\\GUI.xml" and
// "Data\\gui.xml" open the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Finds the file or folder a game path names. For a path that does not exist yet (a file
// about to be written), the folders are matched and the last component is kept as given.
// False when a folder on the way does not exist or out is too small.
bool ResolveGamePath(const char* gamePath, char* out, size_t outSize);
// fopen on the resolved path; null when it cannot be opened.
FILE* OpenGameFile(const char* gamePath, const char* mode);
bool GameFileExists(const char* gamePath);
// Reads a whole file into memory; false when it cannot be opened or read, or is larger
// than maxBytes.
bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* out, size_t maxBytes = 256u << 20);
