#include "world/scene.h"

#include <cstring>

#include "platform/system.h"

LevelFishSpawner SpawnLevelFish = nullptr;  // set at start-up

void InitLevel(Level* level)
{
    std::memset(static_cast<void*>(level), 0, sizeof(Level));
    level->shadowEye = {-50, 350, 125};
    level->shadowTarget = {50, 0, 225};
    level->shadowWidth = 1000;
    level->shadowHeight = 950;
    level->lastCausticStep = PlatformTicks();
}

// Stand-ins until the scene reader lands.
bool LoadLevel(Level*, int) { return false; }
bool ReadSceneFile(Scene*, const char*, int) { return false; }
bool ParseScene(Scene*, const uint8_t*, size_t, int, bool) { return false; }
void UpdateLevel(Level*, GfxDevice*, float) {}
void DestroyLevel(Level*) {}
void FreeScene(Scene*) {}
