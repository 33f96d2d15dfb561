#include "app/hotkeys.h"

// Replaced by the input work; until then the keyboard does nothing.
void RunHotkeys(GfxDevice*, Camera*) {}
