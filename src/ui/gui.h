// The menu windows described by "Data\GUI.xml": forms on a floating 3D window that slides
// in, bobs and flips between forms, and the 3D cursor with its picker that points at
// their buttons.
#pragma once

#include <cstdint>

#include "platform/math3d.h"

struct PickNode;

enum MenuPhase : int32_t {
    MenuShowing = 0,
    MenuShown = 1,
    MenuHiding = 2,
    MenuCounting = 3,  // the statistics count-up
};

// Only the fields other modules read so far; the menus fill in the rest.
struct Gui {
    bool visible = false;       // a form is shown, from ShowMenuWindow until its hide animation ends
    bool mainMenuMode = true;   // the menus are reached from the main menu, not from a running level
    bool flipping = true;       // a half turn between forms is running; buttons are hidden meanwhile
    int32_t stateAfterHide = 0; // the game state entered when the hide animation ends
    int32_t phase = MenuShown;  // MenuPhase
};

extern Gui gui;  // lives for the whole run

bool LoadGuiModels();
// Parses "Data\GUI.xml" into the forms and fonts. False when it cannot be read (no forms:
// the menus draw nothing).
bool LoadGuiDescription();
bool LoadCursorModels();
// The first form of that name (ignoring case) becomes current; unknown names change nothing.
void SelectForm(const char* name);
// Starts a half turn of the window to the form just selected.
void StartFlip();
// The first label of that name on the first form of that name gets the text (its size and
// colour kept).
void SetLabelText(const char* formName, const char* labelName, const char* text, bool recentre);
void ShowMenuWindow();
void HideMenuWindow();
void AnimateMenuWindow(float dt);
void DrawMenuWindow();
// The cursor: the mouse movement of the frame (mickeys); true when it hit an edge.
bool MovePicker(float dx, float dy);
// A click: hands the picker to the menu commands, the map or the panel. True when used.
bool ClickPicker();
// Advances the cursor's click animation (the Cursor model's frames at 60 per second).
void AnimateCursor(float dt);

// The picker's world transform of the last MovePicker, and its picking tree (null while
// the "Picker" model is missing): the map and the panel test their models against it.
extern Mat4 pickerTransform;
const PickNode* PickerTree();
