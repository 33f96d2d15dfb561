/*
 * Walks a game path one component at a time, replacing each name with the spelling the disk really
 * holds. Opening, testing and reading all resolve the path first and hand the result to fopen or
 * stat. Nothing is remembered between calls, so each one looks at the disk again.
 */
#include "platform/game_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

// Looks for `name` in `folder`: the exact name first (cheap and the usual case), then
// any entry equal to it ignoring case.
static bool MatchComponent(const std::string& folder, const std::string& name, std::string* found)
{
    std::string exact = folder.empty() ? name : folder + "/" + name;
    struct stat st;
    if (stat(exact.c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool ok = false;
    // If several entries differ only in case, the first one readdir returns wins.
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            *found = entry->d_name;
            ok = true;
            break;
        }
    }
    closedir(dir);
    return ok;
}

bool ResolveGamePath(const char* gamePath, char* out, size_t outSize)
{
    if (!gamePath || !out || outSize == 0) return false;
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\') c = '/';
    std::string result;
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        result = "/";
        start = 1;
    }
    // The bound includes path.size() so that a trailing slash gets one last round with an empty
    // component: "Data/" has size 5, and start reaches 5. An empty path also runs once and ends up
    // as ".".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        bool last = end == std::string::npos;
        std::string component = path.substr(start, last ? std::string::npos : end - start);
        if (!component.empty() && component != ".") {
            std::string found;
            std::string folder = result == "/" ? "/" : result;
            if (component == "..") {
                found = component;
            } else if (!MatchComponent(folder, component, &found)) {
                // Only the last component may be missing, so "New/" fails: the empty piece after
                // the slash is the last one.
                if (!last) return false;
                found = component;  // a new file in an existing folder
            }
            if (!result.empty() && result != "/") result += "/";
            result += found;
        }
        if (last) break;
        start = end + 1;
    }
    if (result.empty()) result = ".";
    if (result.size() + 1 > outSize) return false;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

FILE* OpenGameFile(const char* gamePath, const char* mode)
{
    char real[4096];
    if (!ResolveGamePath(gamePath, real, sizeof real)) return nullptr;
    return fopen(real, mode);
}

bool GameFileExists(const char* gamePath)
{
    char real[4096];
    if (!ResolveGamePath(gamePath, real, sizeof real)) return false;
    struct stat st;
    // Resolving succeeds even for a missing last name, so stat decides; folders give false.
    return stat(real, &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* out, size_t maxBytes)
{
    FILE* f = OpenGameFile(gamePath, "rb");
    if (!f) return false;
    out->clear();
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        size_t n = fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            // Checked before appending, so out never grows past maxBytes; a file of exactly
            // maxBytes passes.
            if (out->size() + n > maxBytes) {
                ok = false;
                break;
            }
            out->insert(out->end(), chunk, chunk + n);
        }
        // A short read means end of file or an error, and ferror tells which. A 65536-byte file
        // takes a second read that returns 0.
        if (n < sizeof chunk) {
            ok = !ferror(f);
            break;
        }
    }
    fclose(f);
    if (!ok) out->clear();
    return ok;
}
