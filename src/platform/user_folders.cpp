/*
 * Finds the user's data and configuration folders and creates or tests folders on disk. The two
 * lookups share GetBaseFolder, which builds a path in the caller's buffer from the environment,
 * using AppendPath for the fallback part. Finding a folder does not create it;
 * CreateFolderWithParents does that as a separate step. Failures are reported as false, without a
 * message.
 */
#include "platform/user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// An XDG base folder: the variable when it holds an absolute path (relative ones are to
// be ignored), else $HOME + fallback.
static bool GetBaseFolder(const char* variable, const char* fallback, char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    out[0] = 0;
    const char* value = getenv(variable);
    if (value && value[0] == '/') {
        if (strlen(value) + 1 > outSize) return false;
        strcpy(out, value);
        return true;
    }
    const char* home = getenv("HOME");
    if (!home || !home[0]) return false;
    if (strlen(home) + 1 > outSize) return false;
    strcpy(out, home);
    if (!AppendPath(out, outSize, fallback)) {
        out[0] = 0;
        return false;
    }
    return true;
}

bool GetUserDataFolder(char* out, size_t outSize)
{
    return GetBaseFolder("XDG_DATA_HOME", ".local/share", out, outSize);
}

bool GetUserConfigFolder(char* out, size_t outSize)
{
    return GetBaseFolder("XDG_CONFIG_HOME", ".config", out, outSize);
}

bool AppendPath(char* path, size_t pathSize, const char* more)
{
    if (!path || !more) return false;
    size_t len = strnlen(path, pathSize);
    if (len == pathSize) return false;
    while (*more == '/') ++more;
    bool slash = len > 0 && path[len - 1] != '/';
    // The last 1 is for the terminator: "/home/a" plus ".config" needs 7 + 1 + 7 + 1 = 16 bytes.
    // Checking before the first write keeps the buffer unchanged on failure.
    size_t need = len + (slash ? 1 : 0) + strlen(more) + 1;
    if (need > pathSize) return false;
    if (slash) path[len++] = '/';
    strcpy(path + len, more);
    return true;
}

bool FolderExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const char* path)
{
    struct stat st;
    return path && stat(path, &st) == 0;
}

bool CreateFolderWithParents(const char* path)
{
    if (!path || !path[0]) return false;
    char buffer[4096];
    size_t len = strlen(path);
    if (len + 1 > sizeof buffer) return false;
    memcpy(buffer, path, len + 1);
    // Each prefix ending before a slash, then the whole path.
    for (size_t i = 1; i <= len; ++i) {
        // For "/a/b" this makes "/a" at i = 2 and "/a/b" at i = 4. Starting at 1 keeps the leading
        // slash from giving an empty name.
        if (i < len && buffer[i] != '/') continue;
        char saved = buffer[i];
        buffer[i] = 0;
        if (mkdir(buffer, 0755) != 0 && errno != EEXIST) return false;
        buffer[i] = saved;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so success is decided here.
    return FolderExists(path);
}
