// Living scenery: weeds that sway, tufts, starfish, turtles, jellyfish, crabs, corals and
// shells. Animated ones come as vertex-animation frames that loop.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/mesh_builder.h"

// A clump of ribbon leaves `height` tall swaying in the current: `frames` frames of one
// loop. Leaves are seen from both sides; u across a leaf, v from its foot to its tip.
std::vector<Mesh> MakeKelpFrames(int leaves, float height, float width, int frames, uint32_t seed);

// A five-armed starfish lying on the floor, `radius` from its centre to an arm's tip;
// its arms curl slowly (`frames` frames of one loop). u, v map the star from above.
std::vector<Mesh> MakeStarfishFrames(float radius, int frames, uint32_t seed);
