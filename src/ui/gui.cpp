#include "ui/gui.h"

Gui gui;                                // lives for the whole run
Mat4 pickerTransform = MatIdentity();   // moved by every cursor step

// Stand-ins until the menus land.
bool LoadGuiModels() { return false; }
bool LoadGuiDescription() { return false; }
bool LoadCursorModels() { return false; }
void SelectForm(const char*) {}
void StartFlip() {}
void SetLabelText(const char*, const char*, const char*, bool) {}
void ShowMenuWindow() { gui.visible = true; }
void HideMenuWindow() {}
void AnimateMenuWindow(float) {}
void DrawMenuWindow() {}
bool MovePicker(float, float) { return false; }
bool ClickPicker() { return false; }
void AnimateCursor(float) {}
const PickNode* PickerTree() { return nullptr; }
