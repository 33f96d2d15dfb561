/*
 * Finds the install folder by building an ordered list of candidate files, taking the first that
 * opens and searching its text for the InstallPath key. FindKeyValue does the parsing on a plain
 * memory range and can be used on its own. The result separates having no file at all from having
 * a file without a usable value.
 */
#include "platform/install_path.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/game_path.h"
#include "platform/system.h"
#include "platform/user_folders.h"

static const char InstallFileName[] = "Korvath/Vemra/install.ini";
static const size_t MaxInstallFileBytes = 64 * 1024;

// Carriage return counts as blank, so files with CRLF line ends give values without a trailing
// '\r'.
static bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The first line whose key matches decides: if its value is unusable, the search ends with false
// and `out` is untouched. The text needs no terminating zero.
bool FindKeyValue(const char* text, size_t textSize, const char* key, char* out, size_t outSize)
{
    const char* end = text + textSize;
    const size_t keyLen = strlen(key);
    for (const char* line = text; line < end;) {
        const char* lineEnd = static_cast<const char*>(memchr(line, '\n', size_t(end - line)));
        if (!lineEnd) lineEnd = end;
        const char* p = line;
        while (p < lineEnd && IsBlank(*p)) ++p;
        const char* eq = static_cast<const char*>(memchr(p, '=', size_t(lineEnd - p)));
        // A found '=' also proves that p is before lineEnd, so *p may be read here even after a
        // blank line was skipped over.
        if (eq && *p != '#' && *p != ';' && *p != '[') {
            const char* keyEnd = eq;
            while (keyEnd > p && IsBlank(keyEnd[-1])) --keyEnd;
            // Comparing lengths first keeps a key such as "InstallPath2" from matching
            // "InstallPath".
            if (size_t(keyEnd - p) == keyLen && strncasecmp(p, key, keyLen) == 0) {
                const char* v = eq + 1;
                const char* vEnd = lineEnd;
                while (v < vEnd && IsBlank(*v)) ++v;
                while (vEnd > v && IsBlank(vEnd[-1])) --vEnd;
                size_t n = size_t(vEnd - v);
                // With outSize 16 a value of 15 characters still fits beside its terminator. A
                // zero byte inside the value is refused because it would cut the string short.
                if (n == 0 || n + 1 > outSize || memchr(v, 0, n)) return false;
                memcpy(out, v, n);
                out[n] = 0;
                return true;
            }
        }
        line = lineEnd + 1;
    }
    return false;
}

static bool FileOpens(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// Candidate files in the order they are asked.
static std::vector<std::string> InstallFileCandidates()
{
    std::vector<std::string> files;
    char folder[4096];
    if (GetUserConfigFolder(folder, sizeof folder)) files.push_back(std::string(folder) + "/" + InstallFileName);
    const char* dirs = getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/etc/xdg";
    size_t start = 0;
    // Example: "/a:/b" gives "/a" with start moving to 3, then "/b", where no colon is left and
    // the loop ends.
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty entries and relative folders are skipped, so the result does not depend on the
        // current directory.
        if (!dir.empty() && dir[0] == '/') files.push_back(dir + "/" + InstallFileName);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    char exe[4096];
    if (GetExecutablePath(exe, sizeof exe)) {
        std::string bin(exe);
        size_t slash = bin.rfind('/');
        // For /opt/game/bin/app this looks under /opt/game/bin/../etc/xdg/.
        if (slash != std::string::npos) files.push_back(bin.substr(0, slash) + "/../etc/xdg/" + InstallFileName);
    }
    return files;
}

InstallPathResult ReadInstallPath(char* out, size_t outSize)
{
    if (!out || outSize == 0) return InstallKeyMissing;
    // Leaves an empty string for callers on the failure paths below.
    out[0] = 0;
    for (const std::string& file : InstallFileCandidates()) {
        // The first file that opens is the key; a bad value there is not looked past.
        if (!FileOpens(file)) continue;
        std::vector<uint8_t> bytes;
        if (ReadGameFile(file.c_str(), &bytes, MaxInstallFileBytes) &&
            FindKeyValue(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "InstallPath", out, outSize))
            return InstallPathFound;
        out[0] = 0;
        return InstallValueMissing;
    }
    return InstallKeyMissing;
}
