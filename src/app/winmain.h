// Program entry: settles the install folder, loads the settings and the current
// profile, and runs the application. Returns 0, or -1, -2, -3 when the data are found
// nowhere.
#pragma once

int WinMain(int argc, char** argv);
