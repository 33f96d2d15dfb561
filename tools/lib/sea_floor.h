// The ground of a level: the sea floor as a height field that stays flat where the
// paths run, the raised track that carries each path's groove (and turns into a bridge
// where it passes over another path), and the backdrop that closes the view.
//
// Seen from the play camera (eye (0, 282, -520), looking at (0, 0, 145)) the floor shows
// from z of about -250 at the bottom of the picture to the horizon just above its top
// edge; the backdrop stands around z 700 ... 950 and fills the picture's top. Levels slide
// in from 1626 units to the right, so everything keeps to |x| < 813 or falls away beyond
// it (the floor dips, the backdrop curves back), and the next level covers the seam.
#pragma once

#include <functional>
#include <vector>

#include "lib/mesh_builder.h"
#include "lib/path_design.h"

// Half the width of the floor the rules care about: beyond it the next level's floor
// takes over while levels slide.
constexpr float kLevelHalfWidth = 813;

// The track's cross-section, measured from the ball's centre: a groove that the balls
// roll in, flat lips on both sides, and flanks that fall to the floor (an embankment) or,
// where the track runs high, end in a deck edge (a bridge).
struct TrackStyle {
    float grooveDepth = 14.5f;   // groove bottom below the ball's centre
    float grooveHalf = 10;       // half-width of the groove's floor
    float lipInner = 15;         // where the lip begins
    float lipOuter = 21;         // where it ends
    float lipHeight = 6.5f;      // lip top below the ball's centre
    float flankSlope = 1.25f;    // horizontal run per unit of fall down the embankment
    float deckDepth = 20;        // a bridge's side below the ball's centre
};

// The track as a mesh: u runs across the cross-section (0 at the left foot, 0.5 at the
// groove's bottom, 1 at the right foot; the lips lie at 0.25 ... 0.33 and mirrored),
// v along the path, one texture repeat every `repeat` units. It begins `lead` units
// before the first point (under the start's cover) and ends `tail` units past the last.
Mesh MakeTrackMesh(const DesignPath& path, const TrackStyle& style, float repeat, float lead, float tail);
// u positions of the cross-section's vertices, left to right: texture painters use them.
std::vector<float> TrackProfileU();

// The floor's height at (x, z) before the paths flatten it.
using FloorShape = std::function<float(float x, float z)>;

struct FloorPlan {
    FloorShape shape;            // dunes, hills, hollows
    float flatRadius = 70;       // the floor stays level within this distance of a path
    float blendRadius = 170;     // and reaches its own shape beyond this one
    float tile = 256;            // world units per texture repeat
};

// The sea floor from z -450 to 1050 and x -1050 ... 1050, finer near the camera and the
// middle. Beyond |x| = kLevelHalfWidth it drops away.
Mesh MakeSeaFloor(const FloorPlan& plan, const std::vector<const DesignPath*>& paths);

// The backdrop: a band curving around the scene, its middle at z `distance`, from y
// -60 to `top`, u from 0 (left) to 1 (right) across `span` radians, v 0 at the top.
Mesh MakeBackdrop(float distance, float top, float span, int segments);

// A hanging veil of haze: a vertical band at depth z spanning |x| < halfWidth, from the
// floor (v = 1) to `height` (v = 0). Drawn blended, it fogs what lies behind it.
Mesh MakeHazeVeil(float z, float halfWidth, float height, int segments);
