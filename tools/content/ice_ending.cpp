// The end of the last level: "Models\Common\E6IcekillKilled", the ice monster bursting
// into shards that tumble, float up and melt away, and its skin "Textures\E6_Icekill.dds".
// The game plays frames 1 to 61 at 30 a second with the identity matrix, so the frames
// are in world coordinates; frame 0 and frame 1 are the whole monster.
#include <cstdio>
#include <filesystem>

#include "content/content.h"
#include "lib/dds_writer.h"
#include "lib/ice_monster.h"
#include "lib/mdl_writer.h"
#include "lib/mesh_builder.h"

bool GenerateIceEnding(const std::string& root)
{
    const std::string models = root + "/Models/Common", textures = root + "/Textures";
    std::error_code error;
    std::filesystem::create_directories(models, error);
    std::filesystem::create_directories(textures, error);
    if (error) return false;
    const std::vector<Mesh> frames = MakeFrames(62, false, [](float t) { return MakeIceMonster(t); });
    if (frames.empty()) return false;
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "ice ending: frame %zu triangle %d is wound against its normals\n", k, bad);
            return false;
        }
    const Image skin = MakeIceMonsterSkin(256);
    return WriteMdlFile(models + "/E6IcekillKilled.mdl", MakeMeshFile(frames, "E6_Icekill.dds")) &&
           WriteDdsFile(textures + "/E6_Icekill.dds", skin.argb, skin.width, skin.height, DDS_WRITE_ARGB8888, true);
}
