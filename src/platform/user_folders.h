// The user's own folders and plain file-system questions about them. Paths here are
// real paths (slashes), not game paths.
#pragma once

#include <cstddef>

// The per-user data folder: $XDG_DATA_HOME, else ~/.local/share. False when neither an
// absolute $XDG_DATA_HOME nor $HOME is set, or the path does not fit.
bool GetUserDataFolder(char* out, size_t outSize);
// The per-user configuration folder: $XDG_CONFIG_HOME, else ~/.config.
bool GetUserConfigFolder(char* out, size_t outSize);

// Appends one or more components with a single slash between; false (buffer unchanged)
// when the result would not fit.
bool AppendPath(char* path, size_t pathSize, const char* more);
// Creates the folder and every missing parent. True when the folder exists afterwards.
bool CreateFolderWithParents(const char* path);
bool FolderExists(const char* path);
// A file or a folder of that name exists.
bool PathExists(const char* path);
