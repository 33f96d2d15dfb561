// Made things lying on the sea floor: boats and wrecks, anchors, arches over a track,
// and the other pieces levels are built from. Each stands on y = 0 unless it says
// otherwise; lengths are in world units (a ball is 26 across).
#pragma once

#include <cstdint>
#include <vector>

#include "lib/mesh_builder.h"

// An open wooden boat, bow towards +z: hull with planks (u across the hull from rim to
// rim, 0.5 along the keel; v from stern to bow), thwarts, transom. Lies upright on its
// keel at y = 0.
Mesh MakeRowingBoat(float length, float beam, float depth);

// An anchor lying on its side: shank along +x, flukes, stock and ring; about `size`
// long. u, v follow its parts (texture with a rusty metal).
Mesh MakeAnchor(float size);

// A rock arch over a track: its mouth at z = 0 opening towards +z, its body reaching
// back to z = -length and closed there; inner height and half-width clear a ball on the
// track. Lumpy on the outside (`seed`).
Mesh MakeRockArch(float length, float innerRadius, float outerRadius, uint32_t seed);
