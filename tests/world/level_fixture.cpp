/*
 * Sets up a small level that tests can fill with their own models, textures and scene objects,
 * draw, and read back as pixels. The constructor enters a folder, opens the device, sets the play
 * camera and puts a recording hook in front of the object drawing; the destructor undoes these
 * shared settings. Objects added to a node list are drawn by DrawFrame, and the hook notes the
 * render state each one was drawn with. Pictures are then probed by projecting world points
 * through the device's current camera. Tests must check ready before using the rest.
 */
#include "level_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/plain_text.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"
#include "world/scene_animation.h"

namespace {

constexpr float kPi = 3.14159265f;

// The fixture that receives the draw records; null lets draws pass without a record. There is one
// such pointer for the whole program, so a second live fixture would take the records over.
LevelFixture* recording = nullptr;

// Stands in for AnimateAndDraw through the DrawSceneObject pointer. The state is read before the
// call is passed on, since it has to be what the renderer prepared for this object and not what
// drawing leaves behind.
void RecordingDraw(SceneObject* o, GfxDevice* d, float dt)
{
    if (recording) {
        DrawRecord r = {};
        r.object = o;
        r.dt = dt;
        r.ambient = GfxGetRenderState(d, GFX_RS_AMBIENT);
        r.cull = GfxGetRenderState(d, GFX_RS_CULLMODE);
        r.specular = GfxGetRenderState(d, GFX_RS_SPECULARENABLE);
        r.destBlend = GfxGetRenderState(d, GFX_RS_DESTBLEND);
        r.mipFilter0 = GfxGetStageState(d, 0, GFX_TSS_MIPFILTER);
        r.stage0ColorOp = GfxGetStageState(d, 0, GFX_TSS_COLOROP);
        r.stage1ColorOp = GfxGetStageState(d, 1, GFX_TSS_COLOROP);
        r.stage1TexCoords = GfxGetStageState(d, 1, GFX_TSS_TEXCOORDINDEX);
        r.texture0Matrix = GfxGetTransform(d, GFX_TEXTURE0);
        r.texture1Matrix = GfxGetTransform(d, GFX_TEXTURE1);
        recording->draws.push_back(r);
    }
    AnimateAndDraw(o, d, dt);
}

// Links the node in at the end without taking ownership. In an empty list the node becomes both
// first and last.
void Append(SceneNodeList* list, SceneNode* node)
{
    node->prev = list->last;
    node->next = nullptr;
    if (list->last) list->last->next = node;
    else list->first = node;
    list->last = node;
}

}  // namespace

void SetPlayCamera(GfxDevice* device)
{
    GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
    // The field of view is 45 degrees, and geometry closer than 10 or farther than 1650 along the
    // view direction is clipped.
    GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(kPi / 4, 1.3f, 10, 1650));
}

Mesh FloorMesh(float width, float depth)
{
    return MakeTerrain(width, depth, 8, 8, [](float, float) { return 0.0f; });
}

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 255); }
// The weights add up to 10, so the result stays within 0 to 255. For 0xFFC8B48A the channels are
// 200, 180 and 138, giving (600 + 1080 + 138) / 10 = 181.
int Luma(uint32_t argb) { return (Channel(argb, 16) * 3 + Channel(argb, 8) * 6 + Channel(argb, 0)) / 10; }

LevelFixture::LevelFixture(LevelFolder folder)
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return;
    // Stored before any change of folder; while it is empty the destructor leaves the folder
    // alone.
    previousFolder = cwd;
    if (folder == LevelFolder::Game) {
        if (chdir(GAME_DIR) != 0) return;
    } else {
        std::filesystem::create_directories(temp.File("Textures"));
        std::filesystem::create_directories(temp.File("Models/Common"));
        if (chdir(temp.path.c_str()) != 0) return;
    }
    if (!OpenGfxFixture(&gfx, kViewWidth, kViewHeight)) return;
    device = gfx.device;
    // Functions such as LoadTexture take no device argument, so the shared Assets record is
    // pointed at this device before a test calls them.
    Assets.device = device;
    GfxApplyFrameDefaults(device);
    SetPlayCamera(device);
    InitLevel(&level);
    recording = this;
    DrawSceneObject = RecordingDraw;
    ready = CreateShadowMap(device);
}

LevelFixture::~LevelFixture()
{
    // Cleared first, so that no later draw can write into a fixture that is going away.
    recording = nullptr;
    DrawSceneObject = AnimateAndDraw;
    ReleaseShadowMap();
    ResetRenderer();
    ResetCrushers();
    FreeEmitters(&particleList);
    // Models and textures are freed here in the body, because the members, among them gfx and
    // temp, are destroyed only after it ends.
    for (Model* m : models) DestroyModel(m);
    for (GfxTexture* t : textures) GfxReleaseTexture(t);
    EmptyWorldCaches();
    slideMatrix = MatIdentity();
    ResetFrameState();
    if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) ADD_FAILURE() << "cannot go back";
}

// Stores the frames one after another in one vertex buffer, with a single index buffer taken from
// the first frame. At least one frame is needed, and all must have the first one's vertex count
// and triangle order, since the sizes come from frames[0].
Model* LevelFixture::AddModel(const char* name, const std::vector<Mesh>& frames, int32_t type)
{
    Model* m = CreateModel();
    models.push_back(m);
    CopyText(m->name, sizeof m->name, name);
    m->type = type;
    m->frameCount = uint32_t(frames.size());
    m->vertexCount = uint32_t(frames[0].vertices.size());
    m->triangleCount = uint32_t(frames[0].indices.size() / 3);
    // A vertex takes 32 bytes and a triangle three 16-bit indices, 6 bytes. Two frames of 81
    // vertices need 81 * 2 * 32 = 5184 bytes.
    const uint32_t vertexBytes = m->vertexCount * m->frameCount * 32, indexBytes = m->triangleCount * 6;
    m->vertexBuffer = GfxCreateVertexBuffer(device, vertexBytes, GFX_USAGE_STATIC, GFX_FVF_MESH);
    m->indexBuffer = GfxCreateIndexBuffer(device, indexBytes, GFX_USAGE_STATIC);
    auto* v = static_cast<uint8_t*>(GfxLockVertexBuffer(m->vertexBuffer, 0, 0, 0));
    for (const Mesh& f : frames) {
        std::memcpy(v, f.vertices.data(), f.vertices.size() * 32);
        v += f.vertices.size() * 32;
    }
    GfxUnlockVertexBuffer(m->vertexBuffer);
    std::memcpy(GfxLockIndexBuffer(m->indexBuffer, 0, 0, 0), frames[0].indices.data(), indexBytes);
    GfxUnlockIndexBuffer(m->indexBuffer);
    return m;
}

GfxTexture* LevelFixture::SolidTexture(uint32_t argb)
{
    GfxTexture* t = GfxCreateTexture(device, 4, 4, 1, GFX_FMT_A8R8G8B8, false);
    std::vector<uint32_t> texels(16, argb);
    GfxUpdateTexture(t, texels.data(), 4, 4);
    textures.push_back(t);
    return t;
}

SceneObject* LevelFixture::AddObject(SceneNodeList* list, const char* name, const char* tag, Model* model,
                                     GfxTexture* texture, Vec3 at)
{
    // The node, the key pointer and the returned pointer all hold addresses of stored elements, so
    // the containers for objects, keys and nodes must not move their elements as they grow.
    SceneObject& o = objects.emplace_back();
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.model = model;
    CopyText(o.name, sizeof o.name, name);
    CopyText(o.tag, sizeof o.tag, tag);
    CopyText(o.modelName, sizeof o.modelName, model ? model->name : "");
    o.texture = texture;
    o.speed = 30;
    // Two keys: the object stays at the first, while its key clock runs round 1000 frames.
    SceneKey* pair = keys.emplace_back().keys;
    pair[0] = SceneKey{0, {1, 1, 1}, QuatIdentity(), at};
    pair[1] = SceneKey{1000, {1, 1, 1}, QuatIdentity(), at};
    o.keys = pair;
    o.keyCount = 2;
    o.lastKeyTime = 1000;
    o.currentKey = pair[0];
    o.transform.scale[0] = o.transform.scale[1] = o.transform.scale[2] = 1;
    o.transform.rotation = QuatIdentity();
    // The matrices start out agreeing with the first key, so the object has a valid position even
    // before it is first animated.
    o.keyMatrix = o.worldMatrix = MatTranslation(at.x, at.y, at.z);
    o.offsetMatrix = o.placementMatrix = MatIdentity();
    SceneNode& node = nodes.emplace_back();
    node.object = &o;
    Append(list, &node);
    return &o;
}

// The shadow map is made before the main view is cleared and its scene begun, so it is ready when
// DrawLevel runs. The records in draws are not cleared here, so DrawsOf returns those of all
// frames drawn so far.
std::vector<uint32_t> LevelFixture::DrawFrame(float dt, bool shadowPass, const char* pictureName)
{
    if (shadowPass) RenderShadowMap(device, &level);
    GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
    GfxBeginScene(device);
    GfxMaterial white = {};
    white.diffuse = white.ambient = white.specular = {1, 1, 1, 1};
    white.power = 100;
    GfxSetMaterial(device, white);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    DrawLevel(device, &level, dt);
    GfxEndScene(device);
    return ReadGfxPicture(gfx, pictureName);
}

std::vector<DrawRecord> LevelFixture::DrawsOf(const SceneObject* object) const
{
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : draws)
        if (r.object == object) out.push_back(r);
    return out;
}

bool LevelFixture::ScreenPoint(Vec3 world, int* x, int* y) const
{
    // Uses the transforms set on the device at the time of the call, so the camera must still be
    // the one the picture was drawn with.
    const Mat4 all = MatMultiply(GfxGetTransform(device, GFX_VIEW), GfxGetTransform(device, GFX_PROJECTION));
    Vec4 c = Vec3Transform(world, all);
    // A point level with or behind the camera has no place on screen, and this also keeps the
    // divisions below from a zero w. After the division, 0 maps to the middle of the view, and y
    // is flipped because rows count downwards.
    if (c.w <= 0) return false;
    *x = int((c.x / c.w * 0.5f + 0.5f) * kViewWidth);
    *y = int((0.5f - c.y / c.w * 0.5f) * kViewHeight);
    return *x >= 0 && *y >= 0 && *x < kViewWidth && *y < kViewHeight;
}

uint32_t LevelFixture::PixelOf(const std::vector<uint32_t>& picture, Vec3 world) const
{
    int x = 0, y = 0;
    if (!ScreenPoint(world, &x, &y)) {
        // The failure is not fatal: the test goes on with 0 as the pixel, and the message names
        // the point.
        ADD_FAILURE() << "off screen: " << world.x << ", " << world.y << ", " << world.z;
        return 0;
    }
    return PixelAt(gfx, picture, x, y);
}
