// Opening the game's web page through the desktop. Linux desktops do not open Windows
// internet-shortcut files, so the URL is read from the file's "URL=" line and handed to
// xdg-open, started directly (no shell) and not waited for.
#pragma once

#include <cstddef>

// Only http and https addresses without blanks or control characters are handed on.
bool IsOpenableUrl(const char* url);
// Reads the shortcut (a game path such as "play.url") and opens its URL. False when the
// file is missing, holds no acceptable URL, or xdg-open could not be started.
bool OpenUrlShortcut(const char* gamePath);
// Tests catch the URL instead of starting a browser; the hook's result is returned.
// Null restores the real opener.
using UrlOpenHook = bool (*)(const char* url);
void SetUrlOpenHook(UrlOpenHook hook);
