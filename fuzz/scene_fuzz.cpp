// Scene files: the parse in an install folder whose models resolve (a mesh, a blended
// mesh, a marker and a path), then every object that loaded played through its keys and
// frames, with steps short and long.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/mdl_writer.h"
#include "world/asset_store.h"
#include "world/paths.h"
#include "world/scene_animation.h"
#include "world/scene_file.h"

namespace {

std::string installFolder;  // removed at exit
std::string startFolder;    // libFuzzer's own paths (corpus, artefacts) are relative to it

void RemoveInstallFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(installFolder, ignored);
}

MdlFile Mesh(int32_t type, int frames)
{
    MdlFile f;
    f.type = type;
    f.texture = "rock.dds";
    f.transform.scale[0] = 2;
    f.transform.position[1] = 5;
    for (int k = 0; k < frames; ++k)
        f.frames.push_back({{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, float(k), 0, 0, -1, 0, 1}});
    f.indices = {0, 1, 2};
    return f;
}

void CheckProgress(int progress, int)
{
    if (progress < 8 || progress > 99) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/abyssara-scene-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    installFolder = pattern;
    std::atexit(RemoveInstallFolder);
    std::filesystem::create_directories(installFolder + "/Models/Common");
    MdlFile marker;
    marker.body = MdlBody::None;
    marker.type = kMdlPathType;
    MdlFile path;
    path.body = MdlBody::Path;
    path.type = kMdlPathType;
    for (int i = 0; i < 6; ++i) path.points.push_back({float(i * 40), 38, float(i * i)});
    bool ok = WriteMdlFile(installFolder + "/Models/Common/Rock.mdl", Mesh(0, 3)) &&
              WriteMdlFile(installFolder + "/Models/Common/Glass.mdl", Mesh(1, 1)) &&
              WriteMdlFile(installFolder + "/Models/Common/Marker.mdl", marker) &&
              WriteMdlFile(installFolder + "/Models/Common/Path1.mdl", path);
    if (!ok) std::abort();
    startFolder = std::filesystem::current_path().string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Game paths are relative to the install folder; the fuzzer's own are not.
    if (chdir(installFolder.c_str()) != 0) std::abort();
    ResetPaths();
    Scene scene{};
    // Level 0 searches the common folder alone: one file lookup per model name.
    if (ParseScene(&scene, data, size, 0, CheckProgress)) {
        for (SceneObject* o = scene.first; o; o = o->next) {
            if (!o->model || o->keyCount == 0) __builtin_trap();
            for (float dt : {0.0f, 0.05f, 1000.0f}) AnimateAndDraw(o, nullptr, dt);
            for (float t : {-1.0f, 0.0f, float(o->lastKeyTime), 1e9f}) EvaluateKeys(o, t);
        }
    } else if (scene.first) {
        __builtin_trap();  // a refused file leaves nothing behind
    }
    FreeScene(&scene);
    // Every path object adds a model to the cache; emptied, each input starts alike and
    // leaves nothing the leak check would take for lost.
    ShutdownAssetStore();
    if (chdir(startFolder.c_str()) != 0) std::abort();
    return 0;
}
