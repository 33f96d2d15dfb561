// The menu commands and the menu keyboard.
#pragma once

// A key-down from the window: key is its virtual-key code (platform/messages.h).
void HandleMenuKey(int key);
