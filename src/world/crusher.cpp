#include "world/crusher.h"

// Set up once at start-up and kept for the whole run.
Crusher Crushers[2] = {};
