// Deterministic noise for procedural pictures. Every function is periodic where it says
// so, so that tiled textures and looping animations have no seams.
#pragma once

#include <cstdint>
#include <vector>

// A 32-bit integer hash; the same input always gives the same output.
uint32_t HashU32(uint32_t x);
// Uniform in [0, 1) from a hash of up to three integers and a seed.
float HashUnit(int x, int y, int z, uint32_t seed);

// Gradient (Perlin) noise, about -1..1, periodic with the given periods (powers of two up
// to 256) along each axis.
float PeriodicNoise(float x, float y, float z, int periodX, int periodY, int periodZ);
// Sum of `octaves` periodic octaves, each twice the frequency and `gain` times the
// amplitude of the one before; the periods double too, so the sum stays periodic.
float PeriodicFbm(float x, float y, float z, int periodX, int periodY, int periodZ, int octaves,
                  float gain);

// Feature points of a periodic cell grid of `cells` x `cells` cells over the unit square,
// at one moment of a loop: each cell's point circles its home once per loop, so phase 0
// and phase 1 give the same points.
struct WorleyGrid {
    int cells = 0;
    std::vector<float> x, y;  // cells * cells points in cell units, row by row
};
WorleyGrid MakeWorleyGrid(int cells, float phase, uint32_t seed);
// Distances to the nearest and second nearest feature point from (x, y) in cell units
// (0..cells wraps).
void WorleyDistances(const WorleyGrid& grid, float x, float y, float* f1, float* f2);
