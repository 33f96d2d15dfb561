#include "ui/map_screen.h"

int unlockedWaypoint = 0;  // set from the profile, raised by winning levels
