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
// back to z = -length and closed there (or open at both ends for a tunnel); inner height
// and half-width clear a ball on the track. Lumpy on the outside (`seed`).
Mesh MakeRockArch(float length, float innerRadius, float outerRadius, uint32_t seed, bool tunnel = false);

// A piece of a large ship's hull from `from` to `to` of its length (0 the stern, 1 the
// bow), lying upright along z: planked outside and inside (texture halves as for the
// rowing boat), a deck's beams across, and bare ribs standing out of a broken end.
Mesh MakeWreckHull(float length, float beam, float depth, float from, float to, uint32_t seed);

// A barrel standing on end (u around, v from top to bottom); a crate (box mapped per
// face); a cannon barrel along +z on a low carriage.
Mesh MakeBarrel(float radius, float height);
Mesh MakeCrate(float size);
Mesh MakeCannon(float length);

// A toothed wheel `radius` across, `thickness` deep, lying in the xy plane about the z
// axis; `frames` frames of one turn of a tooth (0: a still wheel, one frame).
std::vector<Mesh> MakeGearFrames(float radius, float thickness, int teeth, int frames, float offset = 0);
// A riveted boiler standing on end with a domed top.
Mesh MakeBoiler(float radius, float height);
// A pipe run through the given points (elbows at the corners), with flanges.
Mesh MakePipe(const std::vector<V3>& points, float radius);
// A pier on pilings: a deck `length` long (along z) and `width` wide at `height`.
Mesh MakePier(float length, float width, float height, uint32_t seed);
// A treasure chest with its lid thrown back; gold heaped inside (the texture's right
// half is gold, its left half wood and iron).
Mesh MakeChest(float width);
// A cut gem standing on its point.
Mesh MakeGem(float radius, int facets);
// A lathed vessel (amphora, goblet, urn) from a profile of radius over height, lying
// on its side when `lying`.
Mesh MakeVessel(const std::vector<ProfilePoint>& profile, bool lying);

// A fluted column on a square plinth with a capital; `broken` snaps it off at its
// height with a jagged top and no capital. u around, v down the shaft.
Mesh MakeColumn(float radius, float height, bool broken, uint32_t seed);
// A drum of a fallen column lying on its side along x.
Mesh MakeColumnDrum(float radius, float length, uint32_t seed);
// A dressed stone block with slightly rounded edges and chipped corners, standing on the
// floor, mapped with one texture repeat per `repeat` units.
Mesh MakeBlock(V3 halfSize, float repeat, uint32_t seed);
// Steps rising towards +z: `count` steps, each `rise` high and `run` deep, `width` wide.
Mesh MakeSteps(int count, float width, float rise, float run, float repeat);
// A temple front: steps, a row of columns, the beam across them and a pediment, facing
// -z, `width` wide. `standing` columns of `columns` are whole, the rest broken.
Mesh MakeTempleFront(float width, float height, int columns, uint32_t seed);
// A sail hanging from a yard, torn at its foot: u across, v down; seen from both sides.
Mesh MakeSail(float width, float height, uint32_t seed);

// A carved stone figure `height` tall facing -z: a blocky body and head, arms at its
// sides, a headdress. Kinds: 0 a man with a tall crest, 1 a woman with a flared skirt and
// braids, 2 a warrior with a round shield and a spear. u, v map it from the front.
Mesh MakeFigureStatue(float height, int kind, uint32_t seed);
// A great stone head facing -z, `height` tall, with brow, eyes, nose and mouth cut in.
Mesh MakeStoneHead(float height);
// A sundial: a wide low disc (u, v from above) with a slanted gnomon along +z.
Mesh MakeSundial(float radius);
// A round cage of bars between two rings, `radius` and `height`.
Mesh MakeCage(float radius, float height, int bars);
// An obelisk: a tapering square shaft with a pointed cap, on a step.
Mesh MakeObelisk(float base, float height);
// A stepped pyramid with `steps` terraces and a small shrine on top.
Mesh MakeStepPyramid(float base, float height, int steps);
// A serpent's head with open jaws facing +z, `size` long: its mouth is a way in for a
// track (balls come out of it).
Mesh MakeSerpentHead(float size);

// A stretch of castle wall along x, `length` long and `height` high, with merlons on top;
// a round tower with a crenellated top and a pointed roof.
Mesh MakeCastleWall(float length, float height, float repeat);
Mesh MakeTower(float radius, float height, float repeat);
// A catapult facing +z: a frame on wheels and its throwing arm raised.
Mesh MakeCatapult(float size);
// A spiny sea urchin `radius` across.
Mesh MakeUrchin(float radius, uint32_t seed);
// A smoking vent: a cone of rock with a glowing mouth (the texture's top is the glow).
Mesh MakeVent(float radius, float height, uint32_t seed);
// A tank sunk to its tracks: hull, turret and gun along +z.
Mesh MakeTank(float length);
// A sword stuck point down in the sand, `length` long.
Mesh MakeSword(float length);
// A shield lying or leaning: a domed disc `radius` across.
Mesh MakeShield(float radius);
// A pyramid of round shot, `levels` high, each ball `radius`.
Mesh MakeShotPile(float radius, int levels);
// A standing stone.
Mesh MakeMenhir(float width, float height, uint32_t seed);
// A ring of runes lying flat on the floor for an alpha texture (u around, v across).
Mesh MakeRuneRing(float inner, float outer, int segments);
// A cluster of six-sided ice crystals pointing up and out.
Mesh MakeCrystals(float height, int count, uint32_t seed);
// A throne of `height` facing -z.
Mesh MakeThrone(float height);
// An egg standing on the floor, cracked open at the top; shards of shell round its foot.
Mesh MakeCrackedEgg(float height, uint32_t seed);
// The enemy's command centre: a domed hall on a ring of pillars, antennae and spikes,
// standing centred on its origin.
Mesh MakeCommandCentre(float radius);
