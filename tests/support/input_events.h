// Synthetic desktop events handed to the input devices, as the message loop would.
#pragma once

#include <SDL.h>

#include <cstdint>

void SendKey(SDL_Scancode scancode, bool down);
void SendButton(uint8_t button, bool down);
// Moves the pointer by (dx, dy); the event carries both the movement and where the
// pointer is then (from (0, 0) at the start of the program, as the events moved it).
void SendMotion(int dx, int dy);
// A motion event with the pointer at (x, y) of the window and the given movement.
void SendMotionTo(int x, int y, int dx, int dy);
void SendFocus(bool gained);
