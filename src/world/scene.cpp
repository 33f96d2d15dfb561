#include "world/scene.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/game_path.h"
#include "platform/system.h"
#include "world/asset_store.h"
#include "world/level_table.h"
#include "world/loading_screen.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/renderer.h"

LevelFishSpawner SpawnLevelFish = nullptr;      // set at start-up
LevelCountsResetter ResetLevelCounts = nullptr;  // set at start-up

namespace {

void ShowLoadProgress(int progress, int level)
{
    loadingBar.progress = progress;
    DrawLevelLoadFrame(&loadingBar, level);
}

void AppendNode(SceneNodeList* list, SceneObject* object)
{
    SceneNode* node = new SceneNode{object, nullptr, list->last};
    if (list->last) list->last->next = node;
    else list->first = node;
    list->last = node;
}

void FreeNodes(SceneNodeList* list)
{
    for (SceneNode* node = list->first; node;) {
        SceneNode* next = node->next;
        delete node;
        node = next;
    }
    *list = SceneNodeList{};
}

std::vector<SceneNode*> NodesOf(const SceneNodeList& list)
{
    std::vector<SceneNode*> nodes;
    for (SceneNode* node = list.first; node; node = node->next) nodes.push_back(node);
    return nodes;
}

void Relink(SceneNodeList* list, const std::vector<SceneNode*>& nodes)
{
    *list = SceneNodeList{};
    for (SceneNode* node : nodes) {
        node->prev = list->last;
        node->next = nullptr;
        if (list->last) list->last->next = node;
        else list->first = node;
        list->last = node;
    }
}

// Equal textures become neighbours, so the renderer sets each texture once per run of
// them: each later node with the texture of an earlier one moves to the end of that
// one's group. First appearances and the order inside a group stay.
void GroupByTexture(SceneNodeList* list)
{
    std::vector<SceneNode*> nodes = NodesOf(*list);
    for (size_t i = 0; i < nodes.size(); ++i) {
        size_t groupEnd = i;  // the group's last node
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            if (nodes[j]->object->texture != nodes[i]->object->texture) continue;
            SceneNode* moving = nodes[j];
            for (size_t k = j; k > groupEnd + 1; --k) nodes[k] = nodes[k - 1];
            nodes[++groupEnd] = moving;
        }
    }
    Relink(list, nodes);
}

// Far (large z) to near, for blending over what lies behind. Each place takes the node
// with the greatest z from there on; of equal ones the earliest wins, so the file order
// of objects at one depth stays.
void SortFarToNear(SceneNodeList* list)
{
    std::vector<SceneNode*> nodes = NodesOf(*list);
    for (size_t at = 0; at < nodes.size(); ++at) {
        float best = -100000.0f;
        size_t found = at;
        for (size_t j = at; j < nodes.size(); ++j) {
            float z = nodes[j]->object->worldMatrix.m[3][2];
            if (z > best) {
                best = z;
                found = j;
            }
        }
        SceneNode* moving = nodes[found];
        for (size_t k = found; k > at; --k) nodes[k] = nodes[k - 1];
        nodes[at] = moving;
    }
    Relink(list, nodes);
}

void BuildDrawLists(Level* level)
{
    level->sceneRef = &level->scene;
    for (SceneObject* o = level->scene.first; o; o = o->next) {
        // Border objects only mark the edges of the play area for the level's designer.
        if (std::strncmp(o->name, "Border", 6) == 0 || !o->model) continue;
        bool opaque = o->model->type == 0 || o->model->type == 2;
        AppendNode(opaque ? &level->opaque : &level->blended, o);
    }
    GroupByTexture(&level->opaque);
    GroupByTexture(&level->blended);
    SortFarToNear(&level->blended);
}

void SpawnFishGroups(const LevelRecord& record)
{
    if (!SpawnLevelFish) return;
    for (int g = 0; g < record.fishGroupCount; ++g) {
        const FishGroup& group = record.fishGroups[g];
        for (int i = 0; i < group.count && i < MaxFishPerGroup; ++i)
            SpawnLevelFish(group.modelName, group.textureName, group.bounds, group.scale1,
                           group.scale2, record.env);
    }
}

}  // namespace

void InitLevel(Level* level)
{
    std::memset(static_cast<void*>(level), 0, sizeof(Level));
    level->shadowEye = {-50, 350, 125};
    level->shadowTarget = {50, 0, 225};
    level->shadowWidth = 1000;
    level->shadowHeight = 950;
    level->lastCausticStep = PlatformTicks();
}

bool ReadSceneFile(Scene* scene, const char* gamePath, int n)
{
    // A level without paths, or one that fails to load, must not roll its trains along
    // the paths of the level before.
    ResetPaths();
    ShowLoadProgress(8, n);
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(gamePath, &bytes)) return false;
    return ParseScene(scene, bytes.data(), bytes.size(), n, ShowLoadProgress);
}

bool LoadLevel(Level* level, int n)
{
    DestroyLevel(level);
    char path[300];
    bool loaded = n != 0 && FindLevel(n, &levelRecord);
    if (loaded) {
        if (ResetLevelCounts) ResetLevelCounts();
        std::snprintf(path, sizeof path, "Levels\\%s", levelRecord.fileName);
        loaded = ReadSceneFile(&level->scene, path, n);
    }
    if (!loaded) {
        // Path files read before the scene turned out corrupt filled the buffers.
        FreeScene(&level->scene);
        ResetPaths();
        return false;
    }
    BuildDrawLists(level);
    level->particleTexture = LoadTexture("particle.dds");
    level->explosionTexture = LoadTexture("ParticleExplode.dds");
    SpawnFishGroups(levelRecord);
    level->levelNumber = n;
    return true;
}

void UpdateLevel(Level* level, GfxDevice* device, float dt)
{
    uint32_t now = PlatformTicks();
    if (now - level->lastCausticStep > 50) {
        level->causticFrame = (level->causticFrame + 1) % 32;
        level->lastCausticStep = now;
    }
    if (level->sceneRef) DrawLevel(device, level, dt);
}

void DestroyLevel(Level* level)
{
    FreeNodes(&level->opaque);
    FreeNodes(&level->blended);
    FreeScene(&level->scene);
    level->sceneRef = nullptr;
    level->particleTexture = nullptr;
    level->explosionTexture = nullptr;
    level->levelNumber = 0;
}
