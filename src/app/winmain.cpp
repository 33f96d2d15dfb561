#include "app/winmain.h"

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "game/ranks.h"
#include "platform/game_path.h"
#include "platform/install_path.h"
#include "platform/system.h"
#include "profile/settings.h"

// The file whose presence marks the install folder.
static const char ProbeFile[] = "Data\\gui.xml";
static const char CreditText[] = "Abyssara: code, pictures and sounds made by its developers.";

int ProbeDataFolder(const char* executablePath)
{
    // The probes keep their files open until the folder is settled.
    FILE* probes[3] = {};
    int result = 0;
    probes[0] = OpenGameFile(ProbeFile, "rb");
    if (!probes[0]) {
        char path[260] = {};
        if (executablePath) {
            snprintf(path, sizeof path, "%s", executablePath);
        } else {
            GetExecutablePath(path, sizeof path);
        }
        if (char* slash = strrchr(path, '/')) {
            *slash = 0;
            SetCurrentFolder(path[0] ? path : "/");
        }
        probes[1] = OpenGameFile(ProbeFile, "rb");
        if (!probes[1]) {
            char installPath[260];
            InstallPathResult found = ReadInstallPath(installPath, sizeof installPath);
            if (found != InstallPathFound) {
                result = found;
            } else {
                SetCurrentFolder(installPath);
                if (strstr(installPath, "CopyRight")) ShowMessageBox(nullptr, "About", CreditText);
                probes[2] = OpenGameFile(ProbeFile, "rb");
                if (!probes[2]) result = -3;
            }
        }
    }
    for (FILE* f : probes)
        if (f) fclose(f);
    return result;
}

void LoadStartupSettings()
{
    // Every profile load from here on recomputes the rank from the loaded score.
    RankRecomputeHook = UpdateRank;
    LoadSettingsFile();
    if (!FindProfile(CurrentProfileName)) strcpy(CurrentProfileName, "default");
    LoadProfile(FindProfile(CurrentProfileName));
    theApp.width = VideoSettings.Width;
    theApp.height = VideoSettings.Height;
}

int WinMain(int, char**)
{
    int probe = ProbeDataFolder();
    if (probe != 0) return probe;
    LoadStartupSettings();
    // A window that could not open or a failed installation check ends with Run's
    // non-zero status.
    return theApp.Run(nullptr);
}
