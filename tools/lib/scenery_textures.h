// Pictures for level scenery: sand, the track's groove, stone, planks, leaves, tufts,
// backdrops and haze. Every picture that repeats on a surface tiles without seams.
// Scenery stays in muted, mid-range colours so that the balls are the brightest,
// most saturated things on screen; the shading a surface needs to show its form is
// painted in where the game draws it at full light (the floor and the track).
#pragma once

#include <cstdint>
#include <functional>

#include "lib/image.h"

// Tileable fractal noise over the unit square, about -1 ... 1: `period` cells across
// (a power of two), `octaves` octaves; `layer` picks an independent pattern.
float TileNoise(float u, float v, int period, int octaves, float layer);

// Fills every pixel from a function of (u, v) in 0 ... 1 (pixel centres).
Image PaintImage(int width, int height, const std::function<Rgba(float u, float v, int x, int y)>& paint);

struct SandLook {
    Rgba light, dark;   // the mottled base
    Rgba crest;         // ripple crests
    float ripples = 1;  // 0: smooth, 1: clear ripples
    uint32_t seed = 1;
};
Image PaintSand(const SandLook& look, int size);

struct TrackLook {
    Rgba floor;    // where the flanks meet the floor: the floor's own colour
    Rgba flank;    // the embankment's sides
    Rgba lip;      // the edging stones along both rims
    Rgba groove;   // the channel the balls roll in
    float cobbles = 1;  // 0: a smooth rim, 1: set stones
    uint32_t seed = 1;
};
// u across the track as the track mesh maps it, v along it.
Image PaintTrack(const TrackLook& look, int width, int height);

struct StoneLook {
    Rgba light, dark;  // the stone itself
    Rgba cover;        // sand or algae settled on top (towards v = 0)
    float coverAmount = 0.5f;
    float cracks = 0.6f;  // strength of the crack network
    float grain = 0.5f;
    uint32_t seed = 1;
    Rgba growth{0, 0, 0, 1};  // patches of weed or moss on its sides
    float growthAmount = 0;
    float strata = 0;         // layered bands across v
};
Image PaintStone(const StoneLook& look, int size);

struct PlankLook {
    Rgba light, dark;  // weathered wood
    Rgba growth;       // algae towards v = 1
    int planks = 8;    // seams across u
    uint32_t seed = 1;
};
// Planks run along v, seams at even steps of u.
Image PaintPlanks(const PlankLook& look, int width, int height);

struct LeafLook {
    Rgba base, tip;  // colour from the stem (v = 0) to the tip (v = 1)
    Rgba vein;
    uint32_t seed = 1;
};
Image PaintLeaf(const LeafLook& look, int width, int height);

// Blades of grass or fine weed on a transparent card, rooted along the bottom edge.
struct TuftLook {
    Rgba base, tip;
    int blades = 14;
    float curl = 0.3f;
    uint32_t seed = 1;
};
Image PaintTuft(const TuftLook& look, int width, int height);

// The backdrop: distance haze from the top of the picture (v = 0) down, with silhouettes
// of far scenery painted by `skyline` (height of the far shapes, 0 ... 1 of the
// picture, for u across), soft light shafts and a few bubbles.
struct BackdropLook {
    Rgba top, horizon, deep;  // water colour high up, at the far floor, below it
    Rgba far;                 // far silhouettes (a little darker than the haze)
    float horizonAt = 0.78f;  // v of the far floor
    int shafts = 5;
    uint32_t seed = 1;
};
Image PaintBackdrop(const BackdropLook& look, int width, int height,
                    const std::function<float(float u)>& skyline);

// A veil of haze: the colour everywhere, alpha rising from the bottom edge to `peak`.
Image PaintHaze(const Rgba& colour, float peak, int height);
