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

// A fish leaping clear of a rock, as a statue: curved body, forked tail, fins. Its
// length runs along x; it stands on y = 0 with its rock.
Mesh MakeFishStatue(float length);

// A scallop shell lying open side down: a ribbed fan `radius` across. u, v from above.
Mesh MakeScallop(float radius);

// A crab `width` across its shell, legs spread, claws forward (towards -z): `frames`
// frames of one loop in which the claws open and close and the legs shift.
std::vector<Mesh> MakeCrabFrames(float width, int frames);

// A giant clam `radius` across, lying on the floor with its lid open by `open` radians,
// the hinge towards +z. u, v map each half from above.
Mesh MakeGiantClam(float radius, float open);

// Corals and their kin, each standing on y = 0.
// Staghorn coral: branches forking upwards from a base, `height` tall.
Mesh MakeBranchCoral(float height, uint32_t seed);
// Table coral: a wide, wavy plate on a short trunk, `width` across at `height`.
Mesh MakeTableCoral(float width, float height, uint32_t seed);
// Brain coral: a dome furrowed by winding grooves.
Mesh MakeBrainCoral(float radius, uint32_t seed);
// A cluster of open tube sponges.
Mesh MakeTubeSponges(float height, int count, uint32_t seed);
// A flat fan on a short stalk, seen from both sides, for an alpha texture (u across,
// v from the top of the fan down to its foot).
Mesh MakeSeaFan(float width, float height);
// Tall grass on crossed cards that sways (`frames` frames of one loop), alpha texture.
std::vector<Mesh> MakeSwayingGrassFrames(float width, float height, int cards, int frames, uint32_t seed);
// An anemone: a short column crowned with tentacles that wave (`frames` of one loop).
std::vector<Mesh> MakeAnemoneFrames(float radius, int frames, uint32_t seed);
// A jellyfish bell with trailing tentacles that pulses (`frames` of one loop). u, v
// planar from the side: the bell in the top half, tentacles below.
std::vector<Mesh> MakeJellyfishFrames(float radius, int frames, uint32_t seed);
// A turreted shell (a whelk) `length` long lying along +z, mouth at the front.
Mesh MakeSpiralShell(float length, float turns, uint32_t seed);
// A round coiled shell standing on its edge, flattened across x; u, v map its side (z, y)
// so that a painted coil shows on both faces.
Mesh MakeCoiledShell(float radius);
// The ribs and spine of a great fish or whale half sunk in the sand, along +z.
Mesh MakeSkeleton(float length, int ribs, uint32_t seed);

// A giant sea snail crawling along +z: its coiled shell on a soft foot that ripples
// (`frames` frames of one loop). The shell takes the texture's top-left quarter, the
// foot its bottom-right quarter.
std::vector<Mesh> MakeSnailFrames(float length, int frames, uint32_t seed);

// A sea turtle swimming along +z, `length` long: domed shell, head, four flippers that
// beat once over the loop (`frames` frames). u, v map the shell from above.
std::vector<Mesh> MakeTurtleFrames(float length, int frames, uint32_t seed);
