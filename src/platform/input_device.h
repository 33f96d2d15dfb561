// Keyboard and mouse state in place of the system's input devices. The message loop
// hands every SDL event to PlatformInputEvent; the game's input code reads the state.
#pragma once

union SDL_Event;

void PlatformInputEvent(const SDL_Event* event);
