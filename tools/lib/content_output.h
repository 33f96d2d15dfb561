// Writing finished assets into the install folder: models are checked before they are
// written (one topology for all frames, every triangle wound for the game's fixed cull
// mode), textures get a full mip chain. Failures are printed with the file's name.
#pragma once

#include <string>
#include <vector>

#include "lib/dds_writer.h"
#include "lib/image.h"
#include "lib/mesh_builder.h"

// Creates `path` and the folders above it; false when it cannot.
bool MakeContentFolder(const std::string& path);
// Writes "<folder>/<name>.mdl"; an empty frame list means the frames disagreed in shape.
bool WriteCheckedModel(const std::string& folder, const char* name, const std::vector<Mesh>& frames,
                       const std::string& texture);
// Writes "<folder>/<name>" (the name carries its ".dds").
bool WriteTexture(const std::string& folder, const char* name, const Image& image,
                  DdsWriteFormat format = DDS_WRITE_ARGB8888);
