// The map of waypoints between levels.
#pragma once

extern int unlockedWaypoint;  // the highest waypoint the player may select
