/*
 * Keeps textures and models in two linked lists, searched from the front by a key that ignores
 * case and extended at the tail. A request that finds nothing loads the file and links the result
 * only when that succeeded. Callers get plain pointers that the store goes on owning, valid until
 * ShutdownAssetStore. ResolveModel adds no cache of its own; it tries candidate paths through
 * LoadModel.
 */
#include "world/asset_store.h"

#include <cstdio>
#include <cstring>

#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "world/model_file.h"

// Empty at start; emptied by ShutdownAssetStore.
AssetStore Assets = {};

bool TextureKey(const char* name, char* key, size_t keySize)
{
    if (!name || !*name) return false;
    // Only a backslash separates folders here; a forward slash stays part of the name.
    const char* slash = std::strrchr(name, '\\');
    const char* base = slash ? slash + 1 : name;
    size_t length = std::strlen(base);
    // The last dot after the first character; a name without one gets ".dds" added.
    size_t stem = length;
    // Index 0 is not tested, so ".png" counts as a name without an extension and gives
    // "Textures\.png.dds", while "a.b.png" gives "Textures\a.b.dds".
    for (size_t i = length; i-- > 1;)
        if (base[i] == '.') {
            stem = i;
            break;
        }
    int n = std::snprintf(key, keySize, "Textures\\%.*s.dds", int(stem), base);
    // snprintf returns the length it needed, so a result of keySize or more means the key was cut
    // short.
    return n > 0 && size_t(n) < keySize;
}

GfxTexture* LoadTexture(const char* name)
{
    char key[260];
    if (!TextureKey(name, key, sizeof key)) return nullptr;
    // The search comes before the device test, so cached textures are found even without a device.
    for (TextureEntry* e = Assets.textures; e; e = e->next)
        if (SameTextIgnoringCase(e->key, key)) return e->texture;
    if (!Assets.device) return nullptr;
    GfxTexture* texture = GfxLoadTextureFromFile(Assets.device, key, 0);
    if (!texture) return nullptr;
    TextureEntry* entry = new TextureEntry{};
    entry->texture = texture;
    // Copies the whole buffer, so the local key and TextureEntry::key must stay the same size.
    std::memcpy(entry->key, key, sizeof key);
    if (Assets.lastTexture) Assets.lastTexture->next = entry;
    else Assets.textures = entry;
    Assets.lastTexture = entry;
    return texture;
}

Model* LoadModel(const char* path)
{
    // The length test is what lets the strcpy below fit into cacheKey.
    if (!path || !*path || std::strlen(path) >= sizeof(Model::cacheKey)) return nullptr;
    bool pathFile = std::strstr(path, "Path1") || std::strstr(path, "Path2");
    if (!pathFile)
        for (Model* m = Assets.models; m; m = m->next)
            if (SameTextIgnoringCase(m->cacheKey, path)) return m;
    Model* model = CreateModel();
    if (!ReadModelFile(path, model, Assets.device)) {
        DestroyModel(model);
        return nullptr;
    }
    std::strcpy(model->cacheKey, path);
    // A path file read again has refilled the path buffers; the cache keeps its first
    // reading, so that level after level it holds one model per path file instead of
    // growing, and a model handed out earlier stays valid.
    if (pathFile)
        for (Model* m = Assets.models; m; m = m->next)
            if (SameTextIgnoringCase(m->cacheKey, path)) {
                // The new reading was never linked into the list, so it can be destroyed at once.
                DestroyModel(model);
                return m;
            }
    if (Assets.lastModel) Assets.lastModel->next = model;
    else Assets.models = model;
    Assets.lastModel = model;
    return model;
}

// Level 23 gives chapter E3 and folder L23, level 10 still E1. The order is Levels\E3,
// Models\E3\L23, Models\E3, Models\Common, and the first hit wins. Misses are not remembered, so
// each request for a common model tries the level's folders again.
Model* ResolveModel(const char* name, int level)
{
    if (!name) return nullptr;
    char path[300];
    if (level != 0) {
        char chapter[16], folder[16];
        std::snprintf(chapter, sizeof chapter, "E%d", (level - 1) / 10 + 1);
        std::snprintf(folder, sizeof folder, "L%d%d", level / 10, level % 10);
        std::snprintf(path, sizeof path, "Levels\\%s\\%s", chapter, name);
        if (Model* m = LoadModel(path)) return m;
        std::snprintf(path, sizeof path, "Models\\%s\\%s\\%s", chapter, folder, name);
        if (Model* m = LoadModel(path)) return m;
        std::snprintf(path, sizeof path, "Models\\%s\\%s", chapter, name);
        if (Model* m = LoadModel(path)) return m;
    }
    std::snprintf(path, sizeof path, "Models\\Common\\%s", name);
    return LoadModel(path);
}

void ShutdownAssetStore()
{
    for (TextureEntry* e = Assets.textures; e;) {
        // The link has to be read before the entry that holds it is deleted.
        TextureEntry* next = e->next;
        GfxReleaseTexture(e->texture);
        delete e;
        e = next;
    }
    for (Model* m = Assets.models; m;) {
        Model* next = m->next;
        DestroyModel(m);
        m = next;
    }
    // The device is not the store's to release, so it outlives the reset and loading can start
    // again. Model and texture pointers handed out earlier, such as those in the panel, are dead
    // from here on.
    GfxDevice* device = Assets.device;
    Assets = {};
    Assets.device = device;
}
