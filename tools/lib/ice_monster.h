// The ice monster of the last level: a hunched giant of crystal shards with a crown of
// spikes, clawed arms and two glowing eyes, standing behind the play field. The ending
// of the final level draws its breaking apart ("E6IcekillKilled") with the identity
// matrix, so the shape is built in world coordinates; a scene object that shows the whole
// monster uses the same shape at the identity placement, and the break starts from
// exactly what the player saw.
#pragma once

#include "lib/image.h"
#include "lib/mesh_builder.h"

// Where the monster stands: the middle of its feet on the sea floor, behind the paths.
constexpr V3 kIceMonsterBase{0, 5, 270};

// The monster at moment t of its end: 0 whole, then cracking, then its shards burst
// outwards, tumble, float up and melt away, gone at 1. Every moment shares one topology.
// Texture coordinates address "E6_Icekill.dds" (see MakeIceMonsterSkin).
Mesh MakeIceMonster(float t);

// "E6_Icekill.dds": frosted, cracked ice with glowing veins; its top right corner is the
// glow of the eyes.
Image MakeIceMonsterSkin(int size);
