// Where the game is installed, for a program started outside its install folder: a small
// key-value file, "Korvath/Vemra/install.ini" with a line "InstallPath=<folder>". The
// user's own file under $XDG_CONFIG_HOME (else ~/.config) comes first; otherwise the
// system-wide one written by the installer, looked for in each folder of
// $XDG_CONFIG_DIRS (else /etc/xdg) and in etc/xdg beside the executable's bin folder.
#pragma once

#include <cstddef>

enum InstallPathResult {
    InstallPathFound = 0,
    InstallKeyMissing = -1,    // no install file anywhere
    InstallValueMissing = -2,  // the first file found has no usable InstallPath
};

// The longest value accepted is outSize - 1 characters; a longer one counts as missing.
InstallPathResult ReadInstallPath(char* out, size_t outSize);
// The value of `key` (compared without regard to case) in key-value text; false when
// absent or longer than outSize - 1. Lines are "Key=Value"; '#' and ';' start comments,
// "[section]" lines are skipped.
bool FindKeyValue(const char* text, size_t textSize, const char* key, char* out, size_t outSize);
