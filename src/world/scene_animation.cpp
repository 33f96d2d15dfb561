#include "world/scene_animation.h"

#include <cmath>
#include <cstring>

#include "world/model_file.h"
#include "world/scene_file.h"

namespace {

// Scaling with the second and third values swapped, the rotation, the position as
// translation: the rule of every placement in the scene and model files.
Mat4 KeyValuesMatrix(const SceneKey& key)
{
    TransformBlock block;
    block.unused = 0;
    std::memcpy(block.scale, key.scale, sizeof block.scale);
    block.rotation = key.rotation;
    block.position = key.position;
    return TransformBlockMatrix(block);
}

// A clock that runs round a loop of the given length; a step longer than the loop still
// lands inside it. Without a loop (keys that all lie at 0, a model without frames) there
// is nothing to wrap round: the clock runs on, and nothing reads it.
float WrapClock(float clock, float loop)
{
    if (loop > 0 && clock >= loop) clock = std::fmod(clock, loop);
    return clock;
}

}  // namespace

int AnimationSpeedOfName(const char* name)
{
    int speed = 30;
    if (std::strncmp(name, "Ray", 3) == 0) speed = 20;
    if (std::strncmp(name, "Turtle", 6) == 0) speed = 10;
    if (std::strncmp(name, "E2Star", 6) == 0) speed = 20;
    if (std::strncmp(name, "E2Long", 6) == 0) speed = 15;
    return speed;
}

Mat4 EvaluateKeys(SceneObject* o, float t)
{
    if (o->keyCount == 0) return MatIdentity();
    const SceneKey* keys = o->keys;
    const uint32_t k = o->keyCount;
    // A two-key object never reaches its second key; a loop of length 0 has nowhere to go.
    if (k <= 2 || o->lastKeyTime == 0) {
        o->currentKey = keys[0];
        return KeyValuesMatrix(o->currentKey);
    }
    uint32_t i = 0;
    while (i < k && !(float(keys[i].time) > t)) ++i;
    // Before the first key the object waits at it.
    if (i == 0) {
        o->currentKey = keys[0];
        return KeyValuesMatrix(o->currentKey);
    }
    uint32_t b = i - 1, n = i;
    if (i == k) b = 0, n = 1;
    float tb = float(keys[b].time), tn = float(keys[n].time);
    float u = (t - tb) / (tn - tb + 0.0001f);
    // Keys out of order (or a time past the last) would carry the object off the line
    // between its two keys.
    if (!(u > 0)) u = 0;
    if (u > 1) u = 1;
    SceneKey& c = o->currentKey;
    for (int j = 0; j < 3; ++j) c.scale[j] = keys[b].scale[j] + (keys[n].scale[j] - keys[b].scale[j]) * u;
    c.position = Vec3Lerp(keys[b].position, keys[n].position, u);
    c.rotation = QuatSlerp(keys[b].rotation, keys[n].rotation, u);
    return KeyValuesMatrix(c);
}

void AnimateAndDraw(SceneObject* o, GfxDevice* device, float dt)
{
    Model* model = o->model;
    if (!model) return;
    float step = dt * float(o->speed);
    o->keyTime = WrapClock(o->keyTime + step, float(o->lastKeyTime));
    o->modelFrame = WrapClock(o->modelFrame + step, float(model->frameCount));
    o->keyMatrix = EvaluateKeys(o, o->keyTime);
    o->worldMatrix = MatMultiply(o->offsetMatrix, o->keyMatrix);
    // Only a model with geometry has a frame count bounded by its file.
    if (model->vertexBuffer) DrawModel(device, o->worldMatrix, model, int(o->modelFrame), true);
}
