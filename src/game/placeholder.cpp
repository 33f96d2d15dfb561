// Holds the subsystem library together until its modules land.
