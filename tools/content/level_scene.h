// What every level scene is built with: the folders its models go to, the objects of
// its scene file, its paths with the ground they run on, and the places its scenery
// already takes. Chapter looks (level_looks.cpp) give each chapter its palette and
// shared models; each level's own design (levels_e1.cpp ... levels_menu.cpp) places its
// paths and scenery with the calls below.
//
// Where models live, as the game looks them up for a level n of chapter c:
// - Models\E<c>\L<nn>\ holds the level's own models, its path files among them (a path
//   file in a chapter-wide folder would replace the paths of every level there);
// - Models\E<c>\ holds what the chapter's levels share.
// The menu scene (81) is looked up as level 1, so its own models sit in level 1's folder
// under names of their own.
//
// The crushers: the objects "Crusher_1" and "Crusher_2" (model "Crusher", texture
// "Crusher.dds") have their origin at the middle of the machine's mouth, 26 units past
// the path's last point at the height of the balls there, turned so that their local +x
// axis points the way the balls arrive; a stone plinth carries each machine down to the
// sea floor.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/image.h"
#include "lib/mesh_builder.h"
#include "lib/path_design.h"
#include "lib/scene_writer.h"
#include "lib/sea_floor.h"

// Blended models (drawn after the opaque scene, far to near, with alpha) are stored with
// this type word; opaque ones with 0.
constexpr int32_t kBlendedModel = 1;

struct ChapterLook;

struct SceneBuild {
    std::string root;      // the install folder
    int number = 0;        // the level's number (81: the menu scene)
    int chapter = 1;       // 1 ... 6: the folders its models are searched in
    int assetNumber = 1;   // the number its models are searched under
    std::string levelFolder, chapterFolder;  // real paths of Models\E<c>\L<nn> and Models\E<c>
    const ChapterLook* look = nullptr;
    std::vector<SceneObjectRecord> objects;
    std::vector<DesignPath> paths;
    std::vector<PathCrossing> crossings;
    // Stretches sunk towards the floor (to pass under a cover): path index and fraction
    // of its length; applied by LayGround.
    std::vector<std::pair<int, float>> sinks;
    // The cover over the paths' starts, when the level has one of its own instead of its
    // chapter's (empty: the chapter's).
    std::string coverModel, coverTexture;
    struct Footprint {
        float x, z, radius, height;
    };
    std::vector<Footprint> taken;  // scenery already placed
    std::map<std::string, int> triangles;  // model name -> triangles, for the budget
    int sceneryTriangles = 0, groundTriangles = 0;
    // Filler stops adding once the scenery reaches this many triangles: a frame of the
    // busiest level draws the scenery twice (the shadow pass) besides the trains.
    int fillerBudget = 10500;
    uint32_t seed = 1;
    // Every path holds a whole train of the level with room to spare (world units).
    float minPathLength = 0;
    bool ok = true;
};

// Starts a level: folders made, chapter look attached, seed from the number.
SceneBuild BeginScene(const std::string& root, int number, const ChapterLook* look);
// Writes the scene file; false when anything on the way failed.
bool FinishScene(SceneBuild& scene, const std::string& fileName);

// Model files. Frames are checked for winding; the triangle count is remembered under
// the model's name for the budget. `type` is 0 (opaque) or kBlendedModel.
bool WriteModelFile(const std::string& folder, const std::string& name, const std::vector<Mesh>& frames,
                    const std::string& texture, int32_t type, std::map<std::string, int>* triangles);
bool WriteLevelModel(SceneBuild& scene, const std::string& name, const std::vector<Mesh>& frames,
                     const std::string& texture, int32_t type = 0);
// A texture into Textures\ (DXT1 when it has no alpha and `compress` is set).
bool WriteSceneTexture(const std::string& root, const std::string& name, const Image& image, bool compress);

// A placement: position, turn about y (radians), uniform scale or per axis.
struct Pose {
    V3 position{0, 0, 0};
    float angleY = 0;
    V3 scale{1, 1, 1};
};
Pose At(float x, float y, float z, float angleY = 0, float scale = 1);
MdlTransform PoseTransform(const Pose& pose);
SceneKeyRecord PoseKey(uint32_t time, const Pose& pose);

// A still object. `env` puts the moving caustic light on it.
void PutObject(SceneBuild& scene, const std::string& name, const std::string& model, const std::string& texture,
               const Pose& pose, bool env);
// An object that moves along keys (its placement stays at rest; the keys carry it).
void PutMovingObject(SceneBuild& scene, const std::string& name, const std::string& model,
                     const std::string& texture, const std::vector<SceneKeyRecord>& keys, bool env);
// A twinkling flare: the game draws it at its key's position, so the pose goes there.
void PutFlare(SceneBuild& scene, const std::string& name, float x, float y, float z);
// Marks a patch of floor as taken by scenery (a cylinder of `radius` and `height`).
void TakeFloor(SceneBuild& scene, float x, float z, float radius, float height);

// Whether scenery of this footprint may stand at (x, z): off the tracks (with a margin),
// off other scenery, inside the floor, and not hiding any ball from the play camera.
bool FloorIsFree(const SceneBuild& scene, float x, float z, float radius, float height);
// Whether scenery at (x, z) shows in the play camera's picture at all.
bool InPlayView(float x, float z, float radius, float height);
// Whether a cylinder at (x, z) would hide part of a path from the play camera.
// Points of path `skipPath` beyond `skipFrom` units along it do not count (a crusher does
// not hide the balls going into its own mouth).
bool HidesPath(const SceneBuild& scene, float x, float z, float radius, float height, int skipPath = -1,
               float skipFrom = 0);

// Scatters `count` copies of a chapter or level model over a region of the floor where
// they fit, each with a random turn and a scale in [minScale, maxScale]. The footprint
// is the model's radius and height at scale 1. Names are `prefix` + a number.
struct ScatterKind {
    std::string prefix, model, texture;
    float radius = 10, height = 10;
    float minScale = 0.8f, maxScale = 1.2f;
    bool env = true;
};
int Scatter(SceneBuild& scene, const ScatterKind& kind, int count, float x0, float z0, float x1, float z1);
// The same in a ring from r0 to r1 around (x, z).
int ScatterAround(SceneBuild& scene, const ScatterKind& kind, int count, float x, float z, float r0, float r1);

// The ground of the level once its paths are drawn: the path files, the floor and the
// tracks (both "dno"), the backdrop ("bg"), the haze veils, the cover over each path's
// start and a crusher at each path's end. Paths are laid over one another first.
void LayGround(SceneBuild& scene, const std::vector<int>& overFirst = {});
