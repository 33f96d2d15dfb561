#include "world/scene_animation.h"

// Stand-ins until scene animation lands.
int AnimationSpeedOfName(const char*) { return 30; }
Mat4 EvaluateKeys(SceneObject*, float) { return MatIdentity(); }
void AnimateAndDraw(SceneObject*, GfxDevice*, float) {}
