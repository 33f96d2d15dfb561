#include "world/scene_file.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/scene_animation.h"

namespace {

// A name field of the record; false when the field holds no terminator.
bool CopyNameField(const uint8_t* field, size_t size, char* out)
{
    if (!std::memchr(field, 0, size)) return false;
    std::memcpy(out, field, size);
    return true;
}

}  // namespace

int SceneAssetLevel(int n)
{
    return n > 80 ? n - 80 : n;
}

SceneObjectRead ReadSceneObject(ByteReader* reader, SceneObject* o, int assetLevel)
{
    const uint8_t* record;
    if (!TakeBytes(reader, SceneObjectFixedBytes, &record)) return SceneObjectRead::Corrupt;
    if (!CopyNameField(record, 64, o->name) || !CopyNameField(record + 64, 64, o->tag) ||
        !CopyNameField(record + 128, 64, o->modelName) ||
        !CopyNameField(record + 192, 260, o->textureName))
        return SceneObjectRead::Corrupt;
    std::memcpy(&o->transform, record + 452, sizeof o->transform);
    uint32_t keyCount = LittleU32(record + 496);
    // The count is checked against what is left before anything is allocated for it.
    if (keyCount > reader->left / SceneKeyBytes) return SceneObjectRead::Corrupt;
    const uint8_t* keyBytes;
    if (!TakeBytes(reader, size_t(keyCount) * SceneKeyBytes, &keyBytes)) return SceneObjectRead::Corrupt;
    // The format asks for at least one key; without one there is no place to put it.
    if (keyCount == 0) return SceneObjectRead::Dropped;
    o->keys = new SceneKey[keyCount];
    std::memcpy(o->keys, keyBytes, size_t(keyCount) * SceneKeyBytes);
    o->keyCount = keyCount;
    o->lastKeyTime = o->keys[keyCount - 1].time;

    o->texture = LoadTexture(o->textureName);
    o->placementMatrix = TransformBlockMatrix(o->transform);
    o->model = ResolveModel(o->modelName, assetLevel);
    if (!o->model) return SceneObjectRead::Dropped;

    o->keyMatrix = EvaluateKeys(o, 0);
    o->worldMatrix = o->keyMatrix;
    Model* model = o->model;
    model->localMatrix = TransformBlockMatrix(model->transform);
    // A model placed with a zero scale has no inverse; it is then left where it stands.
    if (!MatInverse(model->localMatrix, &model->inverseLocalMatrix, nullptr))
        model->inverseLocalMatrix = MatIdentity();
    o->speed = AnimationSpeedOfName(o->name);
    o->offsetMatrix = MatMultiply(model->inverseLocalMatrix, o->placementMatrix);
    o->modelFrame = GameRandomUnit() * float(model->frameCount);
    return SceneObjectRead::Loaded;
}

void FreeSceneObject(SceneObject* object)
{
    if (!object) return;
    delete[] object->keys;
    delete object;
}

bool ParseScene(Scene* scene, const uint8_t* data, size_t size, int n, SceneProgress progress)
{
    FreeScene(scene);
    ByteReader reader{data, size};
    uint32_t magic, count;
    if (!ReadU32(&reader, &magic) || magic != SceneFileMagic) return false;
    if (!ReadU32(&reader, &count)) return false;
    // Every record takes at least its fixed part: a count the file cannot hold is refused
    // before the first loading frame.
    if (count > reader.left / SceneObjectFixedBytes) return false;
    scene->storedCount = count;
    const int assetLevel = SceneAssetLevel(n);
    for (uint32_t i = 1; i <= count; ++i) {
        if (progress) {
            uint64_t percent = uint64_t(92) * i / count + 8;
            progress(percent > 99 ? 99 : int(percent), n);
        }
        SceneObject* object = new SceneObject{};
        SceneObjectRead read = ReadSceneObject(&reader, object, assetLevel);
        if (read == SceneObjectRead::Loaded && object->model->type != ModelTypePath) {
            if (scene->last) scene->last->next = object;
            else scene->first = object;
            scene->last = object;
            continue;
        }
        FreeSceneObject(object);
        if (read == SceneObjectRead::Corrupt) {
            FreeScene(scene);
            return false;
        }
    }
    return true;
}

void FreeScene(Scene* scene)
{
    for (SceneObject* o = scene->first; o;) {
        SceneObject* next = o->next;
        FreeSceneObject(o);
        o = next;
    }
    *scene = Scene{};
}
