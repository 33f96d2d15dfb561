// Flat symbols as signed distance functions: negative inside, positive outside, in units
// where the symbol fits a circle of radius 1 about the origin (y up). Used for the ball
// decals, the bonus coins and the pictograms on pictures.
#pragma once

#include "lib/image.h"

enum class Symbol {
    Disc,
    Triangle,
    Square,
    Star,
    Wave,
    Ring,
    Crosshair,
    ArrowsBack,
    Octagon,
    Hourglass,
    Spiral,
    Bomb,
};

float SymbolDistance(Symbol symbol, float x, float y);

// Paints the symbol centred at (cx, cy) with radius `radius` pixels, antialiased.
void PaintSymbol(Image& image, Symbol symbol, float cx, float cy, float radius, const Rgba& colour);
