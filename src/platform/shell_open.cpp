/*
 * Reads the web address out of a shortcut file among the game's files and, once IsOpenableUrl
 * accepts it as http or https, hands it to the desktop through xdg-open.
 */
#include "platform/shell_open.h"

#include <spawn.h>
#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/game_path.h"
#include "platform/install_path.h"

extern char** environ;

static UrlOpenHook urlOpenHook = nullptr;  // set by tests, for the whole run
static const size_t MaxShortcutBytes = 64 * 1024;

void SetUrlOpenHook(UrlOpenHook hook)
{
    urlOpenHook = hook;
}

bool IsOpenableUrl(const char* url)
{
    if (!url) return false;
    size_t schemeLen;
    if (strncasecmp(url, "https://", 8) == 0)
        schemeLen = 8;
    else if (strncasecmp(url, "http://", 7) == 0)
        schemeLen = 7;
    else
        return false;
    if (!url[schemeLen]) return false;
    // Blanks, control characters and DEL are refused. The bytes are read as unsigned so that those
    // from 0x80 up pass instead of comparing as negative.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(url); *p; ++p)
        if (*p <= 0x20 || *p == 0x7F) return false;
    return true;
}

bool OpenUrlShortcut(const char* gamePath)
{
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(gamePath, &bytes, MaxShortcutBytes)) return false;
    char url[2048];
    if (!FindKeyValue(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "URL", url, sizeof url))
        return false;
    if (!IsOpenableUrl(url)) return false;
    // The hook comes after the checks, so a test sees only addresses that passed them.
    if (urlOpenHook) return urlOpenHook(url);
    char program[] = "xdg-open";
    char* argv[] = {program, url, nullptr};
    pid_t pid;
    // The child is not waited for: the game is about to end and the browser outlives it.
    return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0;
}
