/*
 * Puts finished meshes and images on disk, reporting each failure both on stderr and as a false
 * return so that callers can combine results.
 */
#include "lib/content_output.h"

#include <cstdio>
#include <filesystem>

bool MakeContentFolder(const std::string& path)
{
    // With an error_code the call reports failure instead of throwing, and a folder that already
    // exists is not an error.
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) std::fprintf(stderr, "content: cannot create %s\n", path.c_str());
    return !error;
}

bool WriteCheckedModel(const std::string& folder, const char* name, const std::vector<Mesh>& frames,
                       const std::string& texture)
{
    if (frames.empty()) {
        std::fprintf(stderr, "models: %s has frames of different shapes\n", name);
        return false;
    }
    // All frames are checked before the write, so a rejected model leaves no new file. A negative
    // index means the frame passed; triangle 0 is a real failure.
    for (size_t k = 0; k < frames.size(); ++k)
        if (int bad = FindMisWoundTriangle(frames[k]); bad >= 0) {
            std::fprintf(stderr, "models: %s frame %zu triangle %d is wound against its normals\n", name, k, bad);
            return false;
        }
    if (!WriteMdlFile(folder + "/" + name + ".mdl", MakeMeshFile(frames, texture))) {
        std::fprintf(stderr, "models: cannot write %s\n", name);
        return false;
    }
    return true;
}

bool WriteTexture(const std::string& folder, const char* name, const Image& image, DdsWriteFormat format)
{
    if (!WriteDdsFile(folder + "/" + name, image.argb, image.width, image.height, format, true)) {
        std::fprintf(stderr, "textures: cannot write %s\n", name);
        return false;
    }
    return true;
}
