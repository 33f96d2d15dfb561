// Procedural pictures: gradients, soft particle sprites, rings, sparks and flares,
// tileable animated caustics, underwater backdrops with light rays and bubbles, and
// decals projected so that they read undistorted on a UV-mapped sphere.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/image.h"
#include "lib/symbols.h"

struct GradientStop {
    float at;  // 0..1
    Rgba colour;
};
Rgba SampleGradient(const std::vector<GradientStop>& stops, float t);
// Top (t = 0) to bottom (t = 1).
Image MakeVerticalGradient(int width, int height, const std::vector<GradientStop>& stops);

// A round sprite: colour from the centre outwards by `colours`, alpha (1 - r^2)^falloff,
// reaching zero at the edge of the picture. `grain` mixes in periodic noise (0 = none).
Image MakeSoftSprite(int size, const std::vector<GradientStop>& colours, float falloff,
                     float grain, uint32_t seed);
// A thin translucent ring with a bright rim and a faint inner fill (bubbles, ripples).
Image MakeRingSprite(int size, const Rgba& colour, float radius, float width, float fill);
// A bright star burst: a hot core with `rays` spikes, alpha falling to zero at the edge.
Image MakeSparkSprite(int size, const Rgba& core, const Rgba& glow, int rays, float spikeWidth,
                      uint32_t seed);

// A light shaft seen from the side: u runs across it, v from where it enters the water
// (v = 0) down to where it fades out (v = 1). Bright in the middle, soft at both edges,
// with faint streaks along it; alpha carries the brightness (it is drawn additively).
Image MakeLightShaft(int width, int height, float peakAlpha, uint32_t seed);

// Frame `frame` of a `frameCount`-frame caustic loop: a network of bright thin lines on
// black, tileable in both directions and seamless from the last frame to the first.
Image MakeCausticFrame(int size, int frame, int frameCount, uint32_t seed);

// Soft light shafts from above, added onto a picture.
void AddLightRays(Image& image, int count, uint32_t seed, float strength);
// A translucent bubble with a rim and a highlight.
void AddBubble(Image& image, float cx, float cy, float radius, float opacity);

// A decal for a sphere whose texture wraps once around (u) from pole to pole (v): the
// symbol is drawn in the tangent planes of the four horizontal axis directions (u = 0.25
// faces -z) and mapped back, so it reads undistorted on the ball's equator band from
// every side; the polar caps stay plain background. `angularRadius` is the symbol's size
// in radians of the sphere.
Image MakeSphereDecal(int width, int height, Symbol symbol, const Rgba& background,
                      const Rgba& ink, float angularRadius);

// Environment pictures for sphere mapping: light from above, dark below, one highlight.
// They are looked up with the camera-space normal or reflection vector scaled by 0.5 and
// offset by 0.5, so "above" lies in the picture's bottom half (v = 0 is its top row).
Image MakeEnvironmentMap(int size, const Rgba& top, const Rgba& horizon, const Rgba& bottom,
                         float highlight, uint32_t seed);
