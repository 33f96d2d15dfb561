// Shapes for level scenery: rocks, tubes swept along curves (coral branches, pipes,
// tentacles, snakes, ropes), ribbons (weed leaves), lofts through cross-sections (hulls),
// double-sided cards and the small helpers they share. Every shape sits on its own floor
// (y = 0 where it meets the sand) unless it says otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/mesh_builder.h"
#include "lib/mesh_parts.h"

// A point of a flat outline or cross-section.
struct P2D {
    float x, y;
};

// A quad a-b-c-d (in order around it) facing `normal`.
void PushQuadFacing(Mesh& mesh, uint16_t a, uint16_t b, uint16_t c, uint16_t d, V3 normal);

// A copy of every triangle turned the other way, with flipped normals: thin things seen
// from both sides (leaves, sails, cards).
void AddBackFaces(Mesh& mesh);

// A lumpy stone: a sphere of `radius` pushed in and out by noise (`roughness` 0 ... 0.5),
// squashed to `height` / radius and cut flat a little below the floor. u goes around, v
// from the top (0) to the foot (1), so a texture can dust the top with sand or algae.
Mesh MakeRock(float radius, float height, float roughness, uint32_t seed, int slices = 11, int stacks = 7);

// A tube along a polyline with a radius per point; `sides` around. Ends are closed with
// a point when `capEnds`. u goes around, v along (one repeat per `repeat` units).
Mesh MakeTube(const std::vector<V3>& spine, const std::vector<float>& radii, int sides, bool capEnds,
              float repeat = 64);

// A flat strip along a polyline, `widths` across (to both sides of the spine) in the
// plane spanned by the spine and `across` (a unit vector), seen from both sides. u runs
// across (0 ... 1), v along (0 at the first point ... 1 at the last).
Mesh MakeRibbon(const std::vector<V3>& spine, const std::vector<float>& widths, V3 across);

// A hull or trough through cross-sections: section k is a list of (x, y) points at depth
// z[k], all sections with the same count, running from one rim over the bottom to the
// other. The outside is the run's direction turned a quarter turn from +x towards +y
// when `outward` is +1, the other side when it is -1 (a hull whose sections run from the
// left rim down and up to the right rim has its outside at -1). u follows the section, v
// the depth.
Mesh MakeLoft(const std::vector<std::vector<P2D>>& sections, const std::vector<float>& z, float outward);

// Crossed vertical cards for tufts and fronds drawn with an alpha texture: `count` quads
// through the y axis, `halfWidth` wide and `height` tall, each seen from both sides.
Mesh MakeCrossedCards(int count, float halfWidth, float height, float lean, uint32_t seed);

// Bends a mesh sideways with height, for swaying plants: every vertex moves along
// `direction` by amount × (y / height)^2.
void BendMesh(Mesh& mesh, float height, V3 direction, float amount);

// A copy of `part` at `count` places, each turned about y, scaled and moved; for
// scattering pebbles, coins or spikes into one model.
struct Placement {
    float x, y, z, angleY, scale;
};
void AppendPlaced(Mesh& into, const Mesh& part, const std::vector<Placement>& places);

// Planar texture coordinates from the position: u from x (or z where the surface faces
// sideways along x), v from -y, `unitsPerRepeat` units per repeat. For boxes and walls
// that need their texture to meet across faces.
void ProjectUV(Mesh& mesh, float unitsPerRepeat);
