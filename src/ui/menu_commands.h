// The menu commands: a button pressed on a form becomes "Form.Button", which runs a
// command of the table (login and profiles, options, start, continue, restart, map,
// quit) or else switches to the form its OnClick names. Also the menu keyboard.
#pragma once

#include "platform/math3d.h"

constexpr int MaxPlayerNameLength = 13;  // characters the name field takes

// Presses a button of the current form: the one the picker (at that transform) touches,
// or the one named buttonName (exactly). True when a command was accepted. Nothing is
// accepted during a flip or while the window is not at rest.
bool DispatchCommand(const Mat4* picker, const char* buttonName);
// A key-down from the window: key is its virtual-key code (platform/messages.h).
void HandleMenuKey(int key);
// Writes the edited options into the labels of the "Options" form.
void RefreshOptionLabels();
