#include "game/matching.h"

int SkillBonus = 0;    // level lifetime; see ResetLevelScoring
int ComboCount = 0;    // ended only by its timer
float ComboTimer = 0;

void ResetLevelScoring()
{
    SkillBonus = 0;
}

// Stand-ins until matching lands.
void InsertShot(Ball*, Ball*, Pusher*) {}
void MatchAndExplode(Pusher*) {}
void StartExplosion(Vec3, int32_t, int32_t) {}
void UpdateComboTimer(float) {}
void AdvanceExplosions(float) {}
