// Reef fish for the content tools: a body of rings along x with flat fins, swimming with a
// travelling wave, and a skin painted in the same side view the texture is mapped by, so
// that stripes, fins and the eye land where the mesh has them.
//
// A form is authored one unit long, nose at x = +0.5 and tail tip at x = -0.5, y up, the
// fish's flat sides facing +z and -z; the mesh is scaled to its length. The game swims a
// fish along its local +x with y up.
#pragma once

#include <functional>
#include <vector>

#include "lib/image.h"
#include "lib/mesh_builder.h"

struct P2 {
    float x, y;
};

// One ring of the body: its x, the heights of its back and belly and its half-width.
struct BodyStation {
    float x, top, bottom, halfWidth;
};

// A flat fin in the fish's middle plane between a root line (inside the body) and its
// outer edge, the same number of points each. Rays run from root to edge.
struct MedianFin {
    std::vector<P2> root, edge;
};

struct FishForm {
    float length = 1;                 // world units from nose to tail tip
    int ringSides = 8;                // vertices round the body
    std::vector<BodyStation> body;    // nose first; the first station is the nose point
    std::vector<MedianFin> fins;      // dorsal, anal, tail ...
    // The pair of side fins behind the gills, paddling about their root.
    P2 pectoral{0.25f, -0.02f};       // root centre on the body's side
    float pectoralLength = 0.12f;     // 0: none
    float pectoralHeight = 0.05f;
    float pectoralSweep = 0.5f;       // radians away from the body at rest
    float pectoralFlap = 0.25f;       // radians either way
    int pectoralBeats = 6;            // strokes per animation loop
    // The swimming wave: sideways amplitude at the nose and at the tail tip (in lengths),
    // its wavelength along the body (in lengths) and tail beats per loop.
    float headSway = 0.012f, tailSway = 0.11f, wavelength = 1.1f;
    int tailBeats = 5;
    P2 eye{0.38f, 0.03f};
    float eyeRadius = 0.03f;          // 0: no painted eye or gill line
};

// The strip along the bottom of the skin below the side view: swatches for parts that are
// not mapped by the side view. The side fins use u 0.03 .. 0.35 of it.
constexpr float kFishSwatchV0 = 0.905f, kFishSwatchV1 = 0.995f;

// Frame at loop phase t (0..1; 1 is 0 again) of the swimming animation.
Mesh MakeFishFrame(const FishForm& form, float t);
std::vector<Mesh> MakeFishFrames(const FishForm& form, int count);

// Where the skin is in the side view: the painted region and the strip along the bottom
// of the picture that holds the side fins' swatch.
enum class FishPart { Body, Fin, SideFin, Eye, Outside };
struct SkinPoint {
    FishPart part;
    int fin;          // index into form.fins for fins
    float x, y;       // authoring units
    float s;          // 0 at the nose .. 1 at the tail tip
    float up;         // body: 0 at the belly .. 1 at the back
    float along;      // fins: 0 .. 1 along the root; side fin: 0 .. 1 down its height
    float out;        // fins: 0 at the root .. 1 at the edge
    float u, v;       // where in the picture (0..1)
};

// The skin: `colour` gives the fish's own colours; the painter adds scales, fin rays and
// edges, the gill line, the mouth and the eye (iris colour `iris`), supersampled.
Image PaintFishSkin(const FishForm& form, int width, int height, const Rgba& iris,
                    const std::function<Rgba(const SkinPoint&)>& colour);

// The body's back and belly heights at x (authoring units), for patterns that follow them.
void FishBodyAt(const FishForm& form, float x, float* top, float* bottom);
