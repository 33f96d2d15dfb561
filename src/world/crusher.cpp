#include "world/crusher.h"

// Set up once at start-up and kept for the whole run.
Crusher Crushers[2] = {};

// Stand-ins until the crushers land.
bool InitCrusher(Crusher*, qcSound*) { return false; }
void UpdateCrusher(Crusher*, float) {}
void PlaceCrusher(const Mat4& world, Crusher* crusher) { crusher->world = world; }
void DrawCrusher(Crusher*) {}
void DrawCrusherFlame(Crusher*) {}
void CrusherColourBurst(Crusher*) {}
