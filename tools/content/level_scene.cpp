/*
 * Turns a level's designed paths and its chapter look into model files and a list of scene
 * objects, then writes that list as a scene file. BeginScene sets up the folders, the seed and the
 * known triangle counts. Once the paths are in the scene, LayGround checks them and sets down
 * floor, tracks, crushers and covers, claiming floor as it goes, so that the scatter functions can
 * fill what is left within the triangle budget. Problems met on the way clear the scene's ok flag
 * through Fail, and FinishScene then writes no scene file. The triangle counts per folder are
 * shared by all scenes behind a mutex.
 */
#include "content/level_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "content/level_looks.h"
#include "lib/dds_writer.h"
#include "lib/noise.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Where the play camera may stand while it follows the ship's aim.
const V3 CameraEyes[] = {{0, 282, -520}, {-93, 328, -520}, {93, 328, -520}};

// The crusher machine's mouth lies this far past a path's last point; the game's sinking
// tail (22 units on, 34 down) ends inside it.
constexpr float kMouthDistance = 26;
// The machine's drum reaches this far below its mouth; a plinth fills the rest.
constexpr float kCrusherFoot = 24;
// Triangles the game draws for a crusher: the machine with its jaws and radar.
constexpr int kCrusherTriangles = 1300;
// Scenery keeps this far from a path's centre line, beyond its own radius.
constexpr float kTrackClearance = 42;

// The two digits are written separately, so level 7 gives "L07" and level 23 gives "L23".
std::string LevelFolderName(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "L%d%d", n / 10, n % 10);
    return name;
}

// Success is read from the error code, because create_directories also returns false when the
// folder already exists, which is fine here.
bool MakeFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

// Triangles of the models written into each level folder so far: the menu scene shares
// level 1's folder and uses some of its models.
std::map<std::string, std::map<std::string, int>> FolderTriangles;
// Held just while the map is touched, not during file writing. BeginScene needs it too, since its
// lookup with [] inserts an empty entry for a new folder.
std::mutex FolderTrianglesLock;

// Records the failure but does not stop the work. Callers may carry on and report further
// problems, and the cleared flag is what holds back the scene file in the end.
void Fail(SceneBuild& scene, const char* what)
{
    std::fprintf(stderr, "levels: level %d: %s\n", scene.number, what);
    scene.ok = false;
}

// The model names of the menu scene live in level 1's folder beside level 1's own.
std::string OwnName(const SceneBuild& scene, const std::string& name)
{
    // Without the prefix, scene 81 would write its Floor.mdl over the one of level 1, as both use
    // the folder E1/L01.
    return scene.number > 80 ? "Menu" + name : name;
}

// Projects the point onto the segment and clamps to its ends; t receives the place of the nearest
// point, 0 at a and 1 at b. For a (0, 0), b (10, 0) and p (15, 5) the raw value 1.5 becomes 1, and
// the distance is hypot(5, 5), about 7.1. A segment of no length gives t = 0 and the distance to
// a.
float SegmentPointDistance2D(float ax, float az, float bx, float bz, float px, float pz, float* t)
{
    float dx = bx - ax, dz = bz - az, len2 = dx * dx + dz * dz;
    *t = len2 > 0 ? std::clamp(((px - ax) * dx + (pz - az) * dz) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(px - (ax + dx * *t), pz - (az + dz * *t));
}

}  // namespace

// Numbers above 80 are menu scenes that borrow a level's assets: 81 becomes asset number 1,
// chapter 1. Chapters hold ten levels each, so level 20 gives (20 - 1) / 10 + 1 = 2 and level 21
// gives 3. A scene comes back even on failure, with its ok flag cleared.
SceneBuild BeginScene(const std::string& root, int number, const ChapterLook* look)
{
    SceneBuild scene;
    scene.root = root;
    scene.number = number;
    scene.assetNumber = number > 80 ? number - 80 : number;
    scene.chapter = (scene.assetNumber - 1) / 10 + 1;
    scene.chapterFolder = root + "/Models/E" + std::to_string(scene.chapter);
    scene.levelFolder = scene.chapterFolder + "/" + LevelFolderName(scene.assetNumber);
    scene.look = look;
    if (look) scene.triangles = look->triangles;
    {
        // Takes a copy of the counts known at this moment, so a menu scene must begin after level
        // 1 has written the models it wants to use. A level model replaces a chapter model of the
        // same name in the count.
        std::lock_guard<std::mutex> lock(FolderTrianglesLock);
        for (const auto& [name, count] : FolderTriangles[scene.levelFolder]) scene.triangles[name] = count;
    }
    // Seeded from the scene's own number, not the asset number, so the menu scene does not repeat
    // the scatter of level 1.
    scene.seed = HashU32(uint32_t(number) * 7919u + 17u);
    if (!look || !MakeFolder(scene.levelFolder)) Fail(scene, "no folder or chapter look");
    return scene;
}

// Checks the frames before anything is written, so a bad mesh leaves no new file behind. The
// folder must exist already. The triangles map may be null when no count is wanted.
bool WriteModelFile(const std::string& folder, const std::string& name, const std::vector<Mesh>& frames,
                    const std::string& texture, int32_t type, std::map<std::string, int>* triangles)
{
    if (frames.empty() || frames[0].indices.empty()) {
        std::fprintf(stderr, "levels: model %s is empty or its frames differ\n", name.c_str());
        return false;
    }
    // Every frame is tested, not just the first, because a moving mesh can turn a triangle over in
    // a later frame.
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            // Three indices make a triangle, so triangle 5 begins at index 15; its first corner is
            // enough to locate it in the message.
            const MdlVertex& v = frames[k].vertices[frames[k].indices[size_t(bad) * 3]];
            std::fprintf(stderr, "levels: model %s frame %zu triangle %d (at %.0f, %.0f, %.0f) is wound against its normals\n",
                         name.c_str(), k, bad, v.x, v.y, v.z);
            return false;
        }
    MdlFile file = MakeMeshFile(frames, texture);
    file.type = type;
    // Frame 0 stands for the whole model in the count, so 36 indices count as 12 triangles however
    // many frames there are.
    if (triangles) (*triangles)[name] = int(frames[0].indices.size() / 3);
    if (!WriteMdlFile(folder + "/" + name + ".mdl", file)) {
        std::fprintf(stderr, "levels: cannot write model %s\n", name.c_str());
        return false;
    }
    return true;
}

// Stores the count twice: in the folder's map for scenes begun later, and in this scene's own map
// for the objects put down next. Write a model before placing it, or PutObject counts it as 0
// triangles.
bool WriteLevelModel(SceneBuild& scene, const std::string& name, const std::vector<Mesh>& frames,
                     const std::string& texture, int32_t type)
{
    {
        std::lock_guard<std::mutex> lock(FolderTrianglesLock);
        if (!frames.empty()) FolderTriangles[scene.levelFolder][name] = int(frames[0].indices.size() / 3);
    }
    if (!WriteModelFile(scene.levelFolder, name, frames, texture, type, &scene.triangles)) {
        Fail(scene, ("cannot make its model " + name).c_str());
        return false;
    }
    return true;
}

// A single pixel with alpha below 255 moves a compressed texture from DXT1 to DXT5, which keeps
// smooth alpha but takes twice the space. Uncompressed textures keep all four channels either way.
bool WriteSceneTexture(const std::string& root, const std::string& name, const Image& image, bool compress)
{
    const std::string folder = root + "/Textures";
    if (!MakeFolder(folder)) return false;
    bool opaque = std::all_of(image.argb.begin(), image.argb.end(), [](uint32_t p) { return (p >> 24) == 255; });
    DdsWriteFormat format = compress ? (opaque ? DDS_WRITE_DXT1 : DDS_WRITE_DXT5) : DDS_WRITE_ARGB8888;
    if (!WriteDdsFile(folder + "/" + name, image.argb, image.width, image.height, format, true)) {
        std::fprintf(stderr, "levels: cannot write texture %s\n", name.c_str());
        return false;
    }
    return true;
}

Pose At(float x, float y, float z, float angleY, float scale)
{
    Pose p;
    p.position = {x, y, z};
    p.angleY = angleY;
    p.scale = {scale, scale, scale};
    return p;
}

// The rotation is a quaternion in the order x, y, z, w for a turn about the y axis alone.
MdlTransform PoseTransform(const Pose& pose)
{
    MdlTransform t;
    // Stored with the last two swapped: the game scales y by the third value.
    t.scale[0] = pose.scale.x;
    t.scale[1] = pose.scale.z;
    t.scale[2] = pose.scale.y;
    t.rotation[0] = 0;
    // A quaternion holds half the angle: a quarter turn gives sin and cos of 45 degrees, so (0,
    // 0.707, 0, 0.707).
    t.rotation[1] = std::sin(pose.angleY * 0.5f);
    t.rotation[2] = 0;
    t.rotation[3] = std::cos(pose.angleY * 0.5f);
    t.position[0] = pose.position.x;
    t.position[1] = pose.position.y;
    t.position[2] = pose.position.z;
    return t;
}

// Goes through PoseTransform so that the swapped scale order is decided in one place for keys as
// well.
SceneKeyRecord PoseKey(uint32_t time, const Pose& pose)
{
    MdlTransform t = PoseTransform(pose);
    SceneKeyRecord key;
    key.time = time;
    std::copy(t.scale, t.scale + 3, key.scale);
    std::copy(t.rotation, t.rotation + 4, key.rotation);
    std::copy(t.position, t.position + 3, key.position);
    return key;
}

// A model that was not recorded counts as 0, so it weighs nothing against the budget.
int ModelTriangles(const SceneBuild& scene, const std::string& model)
{
    auto found = scene.triangles.find(model);
    return found == scene.triangles.end() ? 0 : found->second;
}

void PutObject(SceneBuild& scene, const std::string& name, const std::string& model, const std::string& texture,
               const Pose& pose, bool env)
{
    SceneObjectRecord o;
    o.name = name;
    o.tag = env ? "Env" : "";
    o.model = model;
    o.texture = texture;
    // The pose goes into the object's one key rather than its placement: the game sorts
    // the blended objects far to near by where their keys put them when the level loads.
    o.keys.push_back(PoseKey(0, pose));
    scene.objects.push_back(o);
    const int tris = ModelTriangles(scene, model);
    // Floor, tracks and backdrop go by these two names and are counted apart, so they use up none
    // of the filler budget, which is compared with the scenery count alone.
    if (name == "dno" || name == "bg")
        scene.groundTriangles += tris;
    else
        scene.sceneryTriangles += tris;
}

// The keys are stored as given, so their scales must already be in the swapped order that PoseKey
// produces. Whatever its name, the object counts as scenery.
void PutMovingObject(SceneBuild& scene, const std::string& name, const std::string& model,
                     const std::string& texture, const std::vector<SceneKeyRecord>& keys, bool env)
{
    SceneObjectRecord o;
    o.name = name;
    o.tag = env ? "Env" : "";
    o.model = model;
    o.texture = texture;
    o.keys = keys;
    scene.objects.push_back(o);
    scene.sceneryTriangles += ModelTriangles(scene, model);
}

void PutFlare(SceneBuild& scene, const std::string& name, float x, float y, float z)
{
    SceneObjectRecord o;
    o.name = name;
    o.model = "Flare";
    o.texture = "Flare.dds";
    o.keys.push_back(PoseKey(0, At(x, y, z)));
    scene.objects.push_back(o);
    scene.sceneryTriangles += ModelTriangles(scene, "Flare");
}

// Claims a circle without testing it, so claims may overlap; FloorIsFree keeps later filler out of
// them.
void TakeFloor(SceneBuild& scene, float x, float z, float radius, float height)
{
    scene.taken.push_back({x, z, radius, height});
}

// Whether the sight line from `eye` to a ball's centre at p runs through the cylinder.
static bool SightBlocked(const V3& eye, const V3& p, float x, float z, float radius, float height)
{
    float t;
    // Looked at from above first: if the line passes outside the circle, height does not matter.
    float d = SegmentPointDistance2D(eye.x, eye.z, p.x, p.z, x, z, &t);
    if (d >= radius) return false;
    // It runs through the cylinder's disc around t and is lowest where it leaves it.
    float seg = std::max(std::hypot(p.x - eye.x, p.z - eye.z), 1.0f);
    float tOut = std::min(1.0f, t + std::sqrt(radius * radius - d * d) / seg);
    // An eye at 282 and a ball at 20 with tOut 0.75 give a line height of 85.5, so a cylinder 90
    // high blocks the sight and one 80 high does not.
    return eye.y + (p.y - eye.y) * tOut < height;
}

// One hidden path point from any one of the camera places is enough. The points of skipPath from
// the arc length skipFrom onwards are left out, for an object that belongs at the end of that
// path.
bool HidesPath(const SceneBuild& scene, float x, float z, float radius, float height, int skipPath, float skipFrom)
{
    for (size_t q = 0; q < scene.paths.size(); ++q) {
        const DesignPath& path = scene.paths[q];
        std::vector<float> along = PathArcLengths(path);
        for (size_t k = 0; k < path.points.size(); ++k) {
            if (int(q) == skipPath && along[k] >= skipFrom) continue;
            for (const V3& eye : CameraEyes)
                if (SightBlocked(eye, path.points[k], x, z, radius, height)) return true;
        }
    }
    return false;
}

bool InPlayView(float x, float z, float radius, float height)
{
    // The play camera's view, with a little room for the aim follow: from the bottom
    // edge of the picture (z about -250 on the floor) outwards, widening with distance.
    const float depth = (z + 520) * 0.92f + (282 - height * 0.5f) * 0.39f;
    // The factors follow from the camera that ProjectToPicture uses: 0.92 and 0.39 are the forward
    // and downward parts of its unit view direction, and 0.538 is tan(22.5 degrees) times the
    // aspect 1.3. At z = 0 and height 0 the depth is about 588 and the half width about 377, of
    // which 60 is the spare room.
    const float halfWidth = depth * 0.538f + 60;
    return z > -260 - radius && std::fabs(x) < halfWidth + radius * 0.5f;
}

// Runs the cheap tests first and the sight lines last, as those go through every path point for
// each camera place. Something out of the play view is refused too, since it would cost triangles
// unseen.
bool FloorIsFree(const SceneBuild& scene, float x, float z, float radius, float height)
{
    if (std::fabs(x) > kLevelHalfWidth - radius || z < -430 || z > 1000) return false;
    if (!InPlayView(x, z, radius, height)) return false;
    std::vector<const DesignPath*> paths;
    for (const DesignPath& p : scene.paths) paths.push_back(&p);
    // Measured from the object's centre: one of radius 20 must stand at least 62 from a path's
    // centre line. With no paths there is nothing to measure.
    if (!paths.empty() && DistanceToPaths(paths, x, z) < radius + kTrackClearance) return false;
    for (const SceneBuild::Footprint& f : scene.taken)
        if (std::hypot(f.x - x, f.z - z) < f.radius + radius) return false;
    return !HidesPath(scene, x, z, radius, height);
}

// Tries up to 60 spots for each piece wanted and returns how many found room, which may be fewer
// than count. The random values come from hashing, so the same scene built in the same order gets
// the same layout.
int Scatter(SceneBuild& scene, const ScatterKind& kind, int count, float x0, float z0, float x1, float z1)
{
    int placed = 0;
    for (int attempt = 0; attempt < count * 60 && placed < count; ++attempt) {
        // The object count is part of the hash, so each placement changes the numbers that follow,
        // as does the attempt number after a refusal.
        uint32_t h = HashU32(scene.seed ^ HashU32(uint32_t(attempt) * 2654435761u + uint32_t(kind.prefix.size()) * 97u +
                                                  uint32_t(scene.objects.size()) * 131u));
        // One hash serves both axes: the low 16 bits choose x and the high 16 bits z. For
        // 0x8000FFFF, rx is 1 and rz about 0.5. The second hash gives scale and angle in the same
        // way.
        float rx = float(h & 0xFFFF) / 65535.0f, rz = float(h >> 16) / 65535.0f;
        uint32_t h2 = HashU32(h);
        float s = kind.minScale + (kind.maxScale - kind.minScale) * float(h2 & 0xFFFF) / 65535.0f;
        float angle = 2 * kPi * float(h2 >> 16) / 65535.0f;
        float x = x0 + (x1 - x0) * rx, z = z0 + (z1 - z0) * rz;
        if (!FloorIsFree(scene, x, z, kind.radius * s, kind.height * s)) continue;
        // Stops instead of trying another spot, because the triangle cost is the same wherever
        // this model stands.
        if (scene.sceneryTriangles + ModelTriangles(scene, kind.model) > scene.fillerBudget) break;
        PutObject(scene, kind.prefix + std::to_string(scene.objects.size()), kind.model, kind.texture,
                  At(x, 0, z, angle, s), kind.env);
        TakeFloor(scene, x, z, kind.radius * s, kind.height * s);
        ++placed;
    }
    return placed;
}

// Like Scatter, but over a ring between r0 and r1 about a centre, with 40 tries for each piece.
// The radius is drawn evenly, so pieces gather more densely towards the inner edge.
int ScatterAround(SceneBuild& scene, const ScatterKind& kind, int count, float cx, float cz, float r0, float r1)
{
    int placed = 0;
    for (int attempt = 0; attempt < count * 40 && placed < count; ++attempt) {
        // Mixing in the centre gives each cluster its own pattern. The sum may be negative, and
        // converting a negative float straight to an unsigned type is undefined, hence the step
        // through int32_t.
        uint32_t h = HashU32(scene.seed ^ HashU32(uint32_t(attempt) * 2246822519u + uint32_t(int32_t(cx * 13 + cz * 7)) +
                                                  uint32_t(scene.objects.size()) * 131u));
        float a = 2 * kPi * float(h & 0xFFFF) / 65535.0f, rr = r0 + (r1 - r0) * float(h >> 16) / 65535.0f;
        uint32_t h2 = HashU32(h);
        float s = kind.minScale + (kind.maxScale - kind.minScale) * float(h2 & 0xFFFF) / 65535.0f;
        float angle = 2 * kPi * float(h2 >> 16) / 65535.0f;
        float x = cx + rr * std::cos(a), z = cz + rr * std::sin(a);
        if (!FloorIsFree(scene, x, z, kind.radius * s, kind.height * s)) continue;
        if (scene.sceneryTriangles + ModelTriangles(scene, kind.model) > scene.fillerBudget) break;
        PutObject(scene, kind.prefix + std::to_string(scene.objects.size()), kind.model, kind.texture,
                  At(x, 0, z, angle, s), kind.env);
        TakeFloor(scene, x, z, kind.radius * s, kind.height * s);
        ++placed;
    }
    return placed;
}

// Where a point lands in the play camera's 800 x 600 picture (eye (0, 282, -520) looking
// at (0, 0, 145), 45 degrees high, aspect 1.3).
static bool ProjectToPicture(V3 p, float* x, float* y)
{
    const V3 eye = CameraEyes[0], at{0, 0, 145};
    V3 f{at.x - eye.x, at.y - eye.y, at.z - eye.z};
    float fl = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    f = {f.x / fl, f.y / fl, f.z / fl};
    // Right = up x forward, up = forward x right (left-handed look-at).
    V3 r{f.z, 0, -f.x};
    // The sideways vector is shorter than 1 because the camera looks down, so it needs its own
    // normalising before up is built from it.
    float rl = std::sqrt(r.x * r.x + r.z * r.z);
    r = {r.x / rl, 0, r.z / rl};
    V3 u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    V3 d{p.x - eye.x, p.y - eye.y, p.z - eye.z};
    float depth = d.x * f.x + d.y * f.y + d.z * f.z;
    // Points behind the camera or almost at it have no usable place in the picture; x and y are
    // then left unwritten.
    if (depth <= 10) return false;
    // Half of the 45 degree view. Dividing by depth times this puts the picture's edges at -1 and
    // 1, and y is negated since it grows downwards. The point looked at lands in the middle, at
    // (400, 300).
    const float t = std::tan(kPi / 8);
    *x = (0.5f + 0.5f * (d.x * r.x + d.y * r.y + d.z * r.z) / (depth * t * 1.3f)) * 800;
    *y = (0.5f - 0.5f * (d.x * u.x + d.y * u.y + d.z * u.z) / (depth * t)) * 600;
    return true;
}

// Each test returns at its first failure, so one run reports one problem. The lane test at the end
// needs scene.crossings, which LayGround fills before calling.
static void CheckPaths(SceneBuild& scene)
{
    for (const DesignPath& path : scene.paths)
        for (const V3& p : path.points) {
            float x = 0, y = 0;
            bool shown = ProjectToPicture(p, &x, &y) && x > 13 && x < 787 && y > 13 && y < 587;
            if (std::fabs(p.x) > 300 || p.z < -120 || p.z > 380 || !shown) {
                char what[96];
                std::snprintf(what, sizeof what, "path point (%.0f, %.0f) outside the play area or the picture", p.x, p.z);
                Fail(scene, what);
                return;
            }
        }
    // The game adds a sinking tail of about 47 units to every path's end.
    for (const DesignPath& path : scene.paths)
        if (PathLength(path) + 47 < scene.minPathLength) {
            char what[96];
            std::snprintf(what, sizeof what, "a path of %.0f is shorter than a train needs (%.0f)", PathLength(path),
                          scene.minPathLength);
            Fail(scene, what);
            return;
        }
    // A bend tighter than this folds the track and throws balls round too sharply.
    for (const DesignPath& path : scene.paths)
        for (size_t i = 3; i + 3 < path.points.size(); ++i) {
            // Points three apart are compared, which evens out small jitter between neighbours. A
            // path of fewer than seven points has no such triple and passes.
            const V3 &a = path.points[i - 3], &b = path.points[i], &c = path.points[i + 3];
            float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
            float turn = std::fabs(std::atan2(ux * vz - uz * vx, ux * vx + uz * vz));
            // Arc length divided by turning angle gives the radius: two chords of 10 that turn by
            // 0.5 radians give 20, which is refused. A nearly straight stretch gets a huge radius,
            // avoiding a division by zero.
            float radius = turn > 1e-4f ? (std::hypot(ux, uz) + std::hypot(vx, vz)) / 2 / turn : 1e9f;
            if (radius < 24) {
                char what[96];
                std::snprintf(what, sizeof what, "bend of radius %.0f at (%.0f, %.0f)", radius, b.x, b.z);
                Fail(scene, what);
                return;
            }
        }
    std::vector<const DesignPath*> paths;
    for (const DesignPath& p : scene.paths) paths.push_back(&p);
    if (!LanesKeepApart(paths, scene.crossings, 48, 75)) Fail(scene, "two lanes run too close together");
}

// The paths and the look must be set beforehand, and filler should come afterwards, when crushers
// and covers have claimed their floor. A failure inside does not end the function.
void LayGround(SceneBuild& scene, const std::vector<int>& overFirst)
{
    const ChapterLook& look = *scene.look;
    std::vector<DesignPath*> paths;
    for (DesignPath& p : scene.paths) paths.push_back(&p);
    scene.crossings = LayCrossings(paths, overFirst);
    // Each sink pairs a path index with a share of that path's length: 0.5 on a path 600 long
    // means 300 along it. Indices beyond the last path are ignored.
    for (const auto& sink : scene.sinks)
        if (sink.first < int(scene.paths.size()))
            SinkPath(scene.paths[sink.first], sink.second * PathLength(scene.paths[sink.first]));
    // Comes after the crossings and sinks have been applied, so that the points tested are the
    // ones written to the path files.
    CheckPaths(scene);

    // The path files come first, so that the first one read fills the first path buffer.
    std::vector<SceneObjectRecord> ground;
    for (size_t i = 0; i < scene.paths.size(); ++i) {
        const std::string name = "Path" + std::to_string(i + 1);
        MdlFile file;
        file.body = MdlBody::Path;
        file.type = kMdlPathType;
        for (const V3& p : scene.paths[i].points) file.points.push_back({p.x, p.y, p.z});
        if (!WriteMdlFile(scene.levelFolder + "/" + name + ".mdl", file)) Fail(scene, "cannot write a path file");
        SceneObjectRecord o;
        o.name = name;
        o.model = name;
        o.keys.push_back(SceneKeyRecord{});
        ground.push_back(o);
    }
    // Inserted at the front, so the paths lead the list even if objects were added before this
    // call.
    scene.objects.insert(scene.objects.begin(), ground.begin(), ground.end());

    std::vector<const DesignPath*> constPaths(paths.begin(), paths.end());
    FloorPlan plan;
    const uint32_t seed = scene.seed;
    // A chapter without a floor shape gets a flat floor at height 0. The look is captured by
    // reference and outlives the plan, which is local.
    plan.shape = [&look, seed](float x, float z) { return look.floorShape ? look.floorShape(x, z, seed) : 0.0f; };
    plan.tile = look.floorTile;
    const std::string floorModel = OwnName(scene, "Floor");
    WriteLevelModel(scene, floorModel, {MakeSeaFloor(plan, constPaths)}, look.floorTexture);
    PutObject(scene, "dno", floorModel, look.floorTexture, Pose{}, true);
    for (size_t i = 0; i < scene.paths.size(); ++i) {
        const std::string model = OwnName(scene, "Track" + std::to_string(i + 1));
        WriteLevelModel(scene, model,
                        {MakeTrackMesh(scene.paths[i], look.track, look.trackRepeat, 30, kMouthDistance - 10)},
                        look.trackTexture);
        PutObject(scene, "dno", model, look.trackTexture, Pose{}, true);
    }
    PutObject(scene, "bg", "Backdrop", look.backdropTexture, Pose{}, false);
    // Veils of haze one behind the other fog the far floor more the farther it lies. They
    // stand behind where fish swim (z up to 620), so no fish ever vanishes behind one.
    for (int i = 0; i < 3; ++i)
        PutObject(scene, "Haze" + std::to_string(i + 1), "HazeVeil", look.hazeTexture, At(0, 0, 650 + 120.0f * i),
                  false);

    for (size_t i = 0; i < scene.paths.size(); ++i) {
        const DesignPath& p = scene.paths[i];
        // A turn by angle a about y carries +x to (cos a, 0, -sin a), so atan2(-d.z, d.x) below
        // lines the machine up with d. For balls arriving along +z the angle is -90 degrees.
        P2 d = PathEndDirection(p);
        const V3 last = p.points.back();
        // Turned so that the machine's +x axis points the way the balls arrive.
        Pose crusher = At(last.x + d.x * kMouthDistance, last.y, last.z + d.z * kMouthDistance, std::atan2(-d.z, d.x));
        // The machine's drum is about 100 across; its engine house on the far side stands 60
        // above the mouth. No other lane may run into it or hide behind it.
        const float ownFrom = PathLength(p) - 70;
        for (size_t q = 0; q < scene.paths.size(); ++q) {
            std::vector<float> along = PathArcLengths(scene.paths[q]);
            for (size_t k = 0; k < scene.paths[q].points.size(); ++k) {
                // The last 70 units of a path lead into its own crusher and are bound to be close.
                // Its earlier stretches are still tested, so a path may not loop back into its own
                // machine.
                if (q == i && along[k] > ownFrom) continue;
                const V3& pt = scene.paths[q].points[k];
                if (std::hypot(pt.x - crusher.position.x, pt.z - crusher.position.z) < 70) {
                    Fail(scene, "a lane runs into a crusher");
                    // The break leaves just the inner loop; moving q to the end stops the outer
                    // one too, giving one message per crusher.
                    q = scene.paths.size();
                    break;
                }
            }
        }
        PutObject(scene, "Crusher_" + std::to_string(i + 1), "Crusher", "Crusher.dds", crusher, true);
        // PutObject has already added whatever count is known for the model, so adding the
        // difference makes the crusher count as exactly kCrusherTriangles.
        scene.sceneryTriangles += kCrusherTriangles - ModelTriangles(scene, "Crusher");
        scene.fillerBudget -= kCrusherTriangles;
        // The plinth's top meets the foot of the drum: with the path's end at height 40, the
        // plinth's base is at 40 - 24 - 16 = 0 and its top at 16.
        PutObject(scene, "Plinth" + std::to_string(i + 1), "CrusherPlinth", look.stoneTexture,
                  At(crusher.position.x, last.y - kCrusherFoot - kPlinthHeight, crusher.position.z, crusher.angleY), true);
        TakeFloor(scene, crusher.position.x, crusher.position.z, 60, 60);
        // A level's own cover takes the place of the chapter's. Both choices test the model name,
        // so model and texture come from the same source.
        const std::string& coverModel = scene.coverModel.empty() ? look.coverModel : scene.coverModel;
        const std::string& coverTexture = scene.coverModel.empty() ? look.coverTexture : scene.coverTexture;
        if (!coverModel.empty()) {
            P2 s = PathStartDirection(p);
            const V3 first = p.points.front();
            // The mouth stands 12 units along the path, and atan2(s.x, s.z) turns the model's +z
            // that way.
            PutObject(scene, "Cover" + std::to_string(i + 1), coverModel, coverTexture,
                      At(first.x + s.x * 12, 0, first.z + s.z * 12, std::atan2(s.x, s.z)), true);
            // The claimed circle is centred behind the start, where the cover's body lies. For a
            // path starting at x = -200 and running along +x, the mouth is at -188 and the circle
            // spans -260 to -170.
            TakeFloor(scene, first.x - s.x * 15, first.z - s.z * 15, 45, 60);
        }
    }
}

// Writes the scene file last and just for a scene without failures. Model files written earlier
// stay on disk either way.
bool FinishScene(SceneBuild& scene, const std::string& fileName)
{
    if (!scene.ok) return false;
    const std::string folder = scene.root + "/Levels";
    if (!MakeFolder(folder) || !WriteSceneFile(folder + "/" + fileName, scene.objects)) {
        Fail(scene, "cannot write the scene file");
        return false;
    }
    return true;
}
