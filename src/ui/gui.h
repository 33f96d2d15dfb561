// The menu windows. Only the flags other subsystems read exist so far.
#pragma once

struct Gui {
    bool visible = false;       // a form is shown, from ShowMenuWindow until its hide animation ends
    bool mainMenuMode = true;   // the menus are reached from the main menu, not from a running level
};

extern Gui gui;  // lives for the whole run
