#include "game/fish.h"

#include "game/play_field.h"

// The level's fish: emptied by the level changes.
FishList levelFish = {};
int fishSavedCount = 0;  // level lifetime
int fishBonus = 0;       // level lifetime

// Stand-ins until the fish land: no fish is ever made, so no ball holds one.
Fish* SpawnFish(FishList*, const char*, const char*, Vec3, const float[6], float, float, int) { return nullptr; }
void CatchFishInBubble(Ball*) {}
void UpdateBubble(Ball*, float) {}
void RescueFish(Ball*) {}
void ReleaseFishOfBall(Ball*) {}
void SpawnBubbles() {}
void UpdateFish(Fish*, float) {}
void UpdateFishList(FishList*, float) {}
void DrawFish(FishList*) {}
void DrawOneFish(const Fish*) {}
void ScareFish(FishList*, Vec3, Vec3) {}
void ClearFish(FishList*, int) {}
void ShiftRescuedFish(FishList*) {}
void FreeFishList(FishList*) {}
