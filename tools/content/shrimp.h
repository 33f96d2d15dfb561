// The shrimp of the fish family ("Krivetka"): its swimming frames and its skin.
#pragma once

#include <vector>

#include "lib/image.h"
#include "lib/mesh_builder.h"

// Head along +x, back up, paddling its swimmerets, waving its feelers and flexing its
// tail; `count` frames of one loop. About 85 units long with the tail fan.
std::vector<Mesh> MakeShrimpFrames(int count);
Image MakeShrimpSkin(int width, int height);
