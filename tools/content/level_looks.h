// Each chapter's own look: its palette as textures, the style of its tracks, the shape
// of its floor, its backdrop and haze, the cover over a path's start, and the models its
// levels share (stones, plants and the like), written once into Models\E<c>\.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/level_scene.h"
#include "lib/image.h"
#include "lib/sea_floor.h"

struct ChapterLook {
    int chapter = 1;
    std::string floorTexture, trackTexture, backdropTexture, hazeTexture, stoneTexture;
    TrackStyle track;
    float trackRepeat = 64;
    float floorTile = 480;
    // Dunes, hills and hollows for a level seed; flattened near the paths.
    std::function<float(float x, float z, uint32_t seed)> floorShape;
    Rgba haze{0.1f, 0.4f, 0.5f, 1};
    // The cover that hides where balls come from: a chapter model whose mouth is at its
    // origin and opens towards +z (the way the balls come out); its body reaches back
    // along -z over the start of the track.
    std::string coverModel, coverTexture;
    // Filler that any level of the chapter may scatter.
    std::vector<ScatterKind> stones, plants, small;
    // Great masses along the back and the far sides that close the scene.
    std::vector<ScatterKind> masses;
    // Triangles of the chapter's shared models, by name, for the budget.
    std::map<std::string, int> triangles;
};

// The stone plinth under a crusher: its top this far above the floor ("CrusherPlinth").
constexpr float kPlinthHeight = 16;

// Writes the chapter's textures and shared models (once per run) and returns its look;
// null when writing failed.
const ChapterLook* BuildChapterLook(const std::string& root, int chapter);
