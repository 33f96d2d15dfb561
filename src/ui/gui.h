// The menu windows described by "Data\GUI.xml": forms on a floating 3D window that slides
// in, bobs and flips between forms, and the 3D cursor with its picker that points at
// their buttons.
#pragma once

#include <cstdint>

#include "platform/math3d.h"
#include "ui/gui_description.h"
#include "world/text.h"

struct Model;
struct PickNode;
struct GfxTexture;

enum MenuPhase : int32_t {
    MenuShowing = 0,
    MenuShown = 1,
    MenuHiding = 2,
    MenuCounting = 3,  // the statistics count-up
};

struct GuiButton {
    char name[64];          // with the form's name, the command it gives ("Options.SoundLeft")
    char target[64];        // the form its click switches to when no command takes it; may be empty
    Vec3 position;          // relative to the window
    Model* model;           // owned by the model cache
    Mat4 world;             // as last drawn; hit tests use it
    float targetScale;      // 0.9; 0.86 while under the cursor
    float scale;            // moves 5 % of the way to the target each frame it is drawn
};

struct GuiForm {
    char name[64];
    char modelName[64];     // "window": on the window and rotor; anything else on the info board
    GuiButton buttons[MaxFormButtons];
    int buttonCount;
    TextObject labels[MaxFormLabels];  // the labels in file order, then the button captions
    int labelCount;
};

// What the Options form edits until OK or Cancel.
struct OptionsCopy {
    int fullscreen;  // 0 or 1
    int width, height;
    int sound, music;  // percent, 0..100
};

constexpr int ResolutionCount = 5;

struct Gui {
    GuiForm forms[MaxGuiForms];   // in file order
    int formCount = 0;
    GuiFont fonts[MaxGuiFonts];
    int fontCount = 0;
    int skippedElements = 0;      // left out of the description: unusable or over a table's size
    Model* windowModel = nullptr; // the menus draw nothing while it is missing
    Model* rotorModel = nullptr;
    Model* infoModel = nullptr;
    Model* rotorsModel = nullptr;
    Model* logoModel = nullptr;
    GfxTexture* logoTexture = nullptr;
    GfxTexture* rotorTexture = nullptr;
    Vec3 windowPosition{0, 500, -200};  // world units
    float spinPhase = 0;          // radians, [0, 2 pi): the rotor's turn and the bob
    TextObject footerText;        // the game's name and version under the menus
    int bubbleEmitter = -1;       // follows the rotor while a window form is up
    float flipAngle = 0;          // radians about the vertical axis
    bool visible = false;         // a form is shown, from ShowMenuWindow until its hide animation ends
    bool mainMenuMode = true;     // the menus are reached from the main menu, not from a running level
    bool flipSide = true;         // the next flip turns to pi (else back to 2 pi)
    int currentForm = 0;
    OptionsCopy options = {};
    int resolutions[ResolutionCount][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1280, 960}};
    bool flipping = true;         // a half turn between forms is running; buttons are hidden meanwhile
    int32_t stateAfterHide = 0;   // the game state entered when the hide animation ends
    int32_t phase = MenuShown;    // MenuPhase

    // The cursor.
    float cursorX = 0.01f, cursorY = 0.01f;  // -1 .. 1 across the view
    Model* cursorModel = nullptr;  // never drawn: its frames time the click animation
    Model* pickerModel = nullptr;  // no picker: nothing can be pointed at
    GfxTexture* cursorTexture = nullptr;
    bool clicking = false;         // the click animation runs; further clicks are ignored
    float clickFrame = 0;
};

extern Gui gui;  // lives for the whole run; ResetGui gives the start of the run back

// The picker's world transform of the last MovePicker, and its picking tree (null while
// the "Picker" model is missing): the map and the panel test their models against it.
extern Mat4 pickerTransform;
const PickNode* PickerTree();

// Back to the start of the run: no forms, fonts or models, every text released, the
// window waiting above the view, the cursor centred.
void ResetGui();

// The window, rotor, info board, rotors and logo models and their textures, and the
// bubble emitter (off); the window waits at (0, 500, -200).
bool LoadGuiModels();
// Parses "Data\GUI.xml" into the forms and fonts. False when it cannot be read (no forms:
// the menus show an empty window).
bool LoadGuiDescription();
// Makes the forms of a parsed description (the labels' texts, the buttons' models) in
// place of any there were. A button whose model cannot be loaded is left out.
void BuildGuiForms(const GuiDescription& description);
// The "Cursor" model (false without it), then the "Picker" model and the cursor's texture.
bool LoadCursorModels();

// The first form of that name (ignoring case) becomes current; unknown names change nothing.
void SelectForm(const char* name);
// The first form of that name (ignoring case), or null.
GuiForm* FindForm(const char* name);
// The current form, or null when there are no forms.
GuiForm* CurrentForm();
// Starts a half turn of the window to the form just selected.
void StartFlip();
// The first label of that name (exact) on the first form of that name (ignoring case)
// gets the text (its size and colour kept); recentre keeps its centre, else its left edge.
void SetLabelText(const char* formName, const char* labelName, const char* text, bool recentre);
// Whether the current form is shown on the window (else on the info board).
bool CurrentFormIsWindow();

// Slides the current form in, remembering the state to return to.
void ShowMenuWindow();
void HideMenuWindow();
// Every frame while the menus are up: the flip, the slide, the spin and bob, the bubbles
// and the statistics count-up.
void AnimateMenuWindow(float dt);
void DrawMenuWindow();

// The cursor: the mouse movement of the frame (mickeys); true when it hit an edge.
bool MovePicker(float dx, float dy);
// Scales the current form's buttons and colours their captions by whether the picker
// touches them.
void UpdateHover(const Mat4& picker);
// Whether the picker (at its transform) touches the model placed at world.
bool PickerTouches(const Mat4& picker, const Model* model, const Mat4& world);
// A click: hands the picker to the menu commands, the map or the panel. True when used.
bool ClickPicker();
// Advances the cursor's click animation (the Cursor model's frames at 60 per second).
void AnimateCursor(float dt);
