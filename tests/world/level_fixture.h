// Levels put together by hand for the renderer's and the crushers' tests: models made
// from the mesh builder straight into device buffers, one-colour textures, scene objects
// at fixed places in the draw lists, the play camera on an 800 x 600 offscreen device,
// and a recorder of every scene-object draw with the states it was drawn in.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "lib/mesh_builder.h"
#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "world/scene.h"

constexpr int kViewWidth = 800, kViewHeight = 600;
constexpr uint32_t kWater = 0xFF0E5570;

// One scene-object draw and the device's states at that moment.
struct DrawRecord {
    const SceneObject* object;
    float dt;
    uint32_t ambient, cull, specular, mipFilter0;
    uint32_t stage0ColorOp, stage1ColorOp, stage1TexCoords, destBlend;
    Mat4 texture0Matrix, texture1Matrix;
};

// Where the fixture's install folder is: the generated game's (real caustics, crusher,
// reflection maps), or an empty temporary one the test fills.
enum class LevelFolder { Game, Temporary };

struct LevelFixture {
    GfxFixture gfx;
    GfxDevice* device = nullptr;
    TempDir temp;
    std::string previousFolder;
    std::vector<Model*> models;
    std::vector<GfxTexture*> textures;
    std::deque<SceneObject> objects;
    struct KeyPair {
        SceneKey keys[2];
    };
    std::deque<KeyPair> keys;
    std::deque<SceneNode> nodes;
    Level level;
    std::vector<DrawRecord> draws;  // every scene-object draw of the renderer, in order
    bool ready = false;

    explicit LevelFixture(LevelFolder folder);
    ~LevelFixture();
    LevelFixture(const LevelFixture&) = delete;
    LevelFixture& operator=(const LevelFixture&) = delete;

    // A model of the given frames (all of one topology) in device buffers, owned here.
    Model* AddModel(const char* name, const std::vector<Mesh>& frames, int32_t type = 0);
    Model* AddModel(const char* name, const Mesh& mesh, int32_t type = 0) { return AddModel(name, std::vector<Mesh>{mesh}, type); }
    GfxTexture* SolidTexture(uint32_t argb);
    // A scene object standing at `at`, appended to the opaque or the blended list.
    SceneObject* AddObject(SceneNodeList* list, const char* name, const char* tag, Model* model,
                           GfxTexture* texture, Vec3 at);
    SceneObject* AddOpaque(const char* name, const char* tag, Model* model, GfxTexture* texture, Vec3 at)
    {
        return AddObject(&level.opaque, name, tag, model, texture, at);
    }
    SceneObject* AddBlended(const char* name, Model* model, GfxTexture* texture, Vec3 at)
    {
        return AddObject(&level.blended, name, "", model, texture, at);
    }

    // One frame as the frame loop draws it: clear, the plain white material, the level
    // (and first the shadow map when asked), then the picture (saved when named).
    std::vector<uint32_t> DrawFrame(float dt, bool shadowPass, const char* pictureName = nullptr);
    // The records of one object, in order.
    std::vector<DrawRecord> DrawsOf(const SceneObject* object) const;

    // The pixel a world point lands on with the play camera; false when off screen.
    bool ScreenPoint(Vec3 world, int* x, int* y) const;
    uint32_t PixelOf(const std::vector<uint32_t>& picture, Vec3 world) const;
};

// The play camera: eye (0, 282, -520) looking at (0, 0, 145), pi/4, aspect 1.3.
void SetPlayCamera(GfxDevice* device);
// A flat floor facing up, width x depth, centred on the origin.
Mesh FloorMesh(float width, float depth);
int Luma(uint32_t argb);
int Channel(uint32_t argb, int shift);
