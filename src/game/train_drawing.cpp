#include "game/train_drawing.h"

int CurrentColourSet = 0;  // set by the level start

// Stand-ins until the train drawing lands.
int ColourSetOfLevel(int levelNumber)
{
    int set = levelNumber / 10;
    return set < 0 ? 0 : set > 5 ? 5 : set;
}
void SetBallMaterial(int, float, int) {}
const char* ParticleTextureOf(int) { return "particle.dds"; }
void DrawPlayField(float) {}
void DrawBall(Ball*, float) {}
void DrawBallShadows(const Mat4&) {}
bool LoadPlayFieldResources() { return true; }
void ReleasePlayFieldResources() {}
int AddGameplayEmitter(GameplayEffect, Vec3, GfxTexture*) { return -1; }
