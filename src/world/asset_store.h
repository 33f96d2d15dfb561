// Process-wide caches of textures and models: each file is read once however often it
// is asked for, and everything stays until shut-down. Path files are the exception:
// they are read again on every request so the path buffers hold the current level's.
#pragma once

#include <cstddef>

struct GfxDevice;
struct GfxTexture;
struct Model;

struct TextureEntry {
    GfxTexture* texture;  // owned
    TextureEntry* next;
    char key[260];        // "Textures\" + base name with the extension dds
};

struct AssetStore {
    GfxDevice* device;       // set once the device exists; loads need it
    TextureEntry* textures;  // load order
    TextureEntry* lastTexture;
    Model* models;           // load order
    Model* lastModel;
};

// Empty at start; filled on demand; emptied by ShutdownAssetStore.
extern AssetStore Assets;

// The cache key of a texture name: "Textures\" + its base name (after the last
// backslash) with the extension replaced by dds, or .dds added when it has none. False
// when the name is missing, empty or too long.
bool TextureKey(const char* name, char* key, size_t keySize);

// Finds or loads a texture by any name that has its base name (Data\foo.png, foo.PNG and
// FOO.dds are one texture, read from Textures\foo.dds). Null when it cannot be loaded;
// the next request tries again.
GfxTexture* LoadTexture(const char* name);

// Finds or loads a model by its path without extension ("Models\\Common\\Ball"). Keys
// compare without regard to case. Paths containing Path1 or Path2 are read anew each
// time. Null when the file is missing or bad.
Model* LoadModel(const char* path);

// A model named in a scene file: the level's chapter and level folders first, then the
// common one. Level 0 looks in Models\Common only.
Model* ResolveModel(const char* name, int level);

// Releases every texture and model and empties both lists.
void ShutdownAssetStore();
