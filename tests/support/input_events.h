// Synthetic desktop events handed to the input devices, as the message loop would.
#pragma once

#include <SDL.h>

#include <cstdint>

void SendKey(SDL_Scancode scancode, bool down);
void SendButton(uint8_t button, bool down);
void SendMotion(int dx, int dy);
void SendFocus(bool gained);
