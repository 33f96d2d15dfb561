#include "ui/menu_commands.h"

// Replaced by the menu work; until then keys reach no menu.
void HandleMenuKey(int) {}
