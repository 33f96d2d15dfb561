// Sizes shared by the menu models and the menu description: where the glass of the window
// and the face of the info board lie around the window position, and the size of each
// button model, so that the description's labels and captions can be checked against
// them. World units; x right, y up, labels and buttons at z = 0 in front of the glass.
#pragma once

namespace gui_layout {

// The window: a glass pane in a round frame. The frame tube's centre line runs around
// this rectangle; the bubbles of the menu rise from its bottom corners, (+-65, -73).
constexpr float kWindowCentreY = -3;
constexpr float kWindowHalfWidth = 120;
constexpr float kWindowHalfHeight = 64;
constexpr float kWindowCorner = 16;
constexpr float kWindowTube = 5.5f;
// Text and buttons stay inside the glass, clear of the frame.
constexpr float kWindowInnerHalfWidth = kWindowHalfWidth - kWindowTube - 2;
constexpr float kWindowInnerBottom = kWindowCentreY - kWindowHalfHeight + kWindowTube + 1;
constexpr float kWindowInnerTop = kWindowCentreY + kWindowHalfHeight - kWindowTube - 1;

// The info board: an opaque tablet hanging from the axle of the twin rotors, which the
// game draws 81 units above the board's position.
constexpr float kInfoCentreY = -16;
constexpr float kInfoHalfWidth = 122;
constexpr float kInfoHalfHeight = 82;
constexpr float kInfoCorner = 14;
constexpr float kInfoBorder = 9;  // the painted border inside the board's edge
constexpr float kRotorsHeight = 81;
constexpr float kInfoInnerHalfWidth = kInfoHalfWidth - kInfoBorder - 2;
constexpr float kInfoInnerBottom = kInfoCentreY - kInfoHalfHeight + kInfoBorder + 1;
constexpr float kInfoInnerTop = kInfoCentreY + kInfoHalfHeight - kInfoBorder - 1;

// The scales the game draws buttons at: at rest and while under the cursor.
constexpr float kButtonScale = 0.9f;
constexpr float kButtonHoverScale = 0.86f;

struct ButtonModel {
    const char* name;
    float halfWidth, halfHeight;
    bool captioned;  // shows a caption drawn over it, or carries its own symbol
    bool field;      // a backdrop for a label laid over it (the name entry)
};

// Every name holds "utton" or "ditbox", which gives the model a picking tree.
constexpr ButtonModel kButtonModels[] = {
    {"Button", 50, 10, true, false},
    {"ButtonLarge", 68, 12, true, false},
    {"ButtonLeft", 10, 8, false, false},
    {"ButtonRight", 10, 8, false, false},
    {"Editbox", 86, 11, false, true},
};

}  // namespace gui_layout
