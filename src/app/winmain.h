// Program entry: settles the install folder, loads the settings and the current
// profile, and runs the application. Returns 0; -1, -2, -3 when the data are found
// nowhere; 1 when the window cannot open (no display) or the installation check fails.
#pragma once

// Finds the install folder and makes it the current directory: the current folder, the
// executable's folder (executablePath; null asks the system), then the install-path
// file. 0 when found; -1 no install file; -2 no usable value in it; -3 the folder it
// names has no data either.
int ProbeDataFolder(const char* executablePath = nullptr);
// Hooks the rank to profile loads, loads the settings file and the current profile
// ("default" when the stored one is gone) and hands the window size to theApp.
void LoadStartupSettings();
int WinMain(int argc, char** argv);
