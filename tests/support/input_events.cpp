/*
 * Builds zeroed SDL events and hands them straight to PlatformInputEvent, without SDL's queue. The
 * motion functions share a pointer position that lasts for the whole process, so it carries over
 * from one test case to the next.
 */
#include "support/input_events.h"

#include "platform/input_device.h"

void SendKey(SDL_Scancode scancode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    // Only the scancode is filled in; the key symbol stays 0.
    e.key.keysym.scancode = scancode;
    PlatformInputEvent(&e);
}

void SendButton(uint8_t button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    PlatformInputEvent(&e);
}

static int pointerX = 0, pointerY = 0;  // where the events put the pointer

void SendMotionTo(int x, int y, int dx, int dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    pointerX = x;
    pointerY = y;
    PlatformInputEvent(&e);
}

// From (10, 5), a call with (3, -2) sends position (13, 3).
void SendMotion(int dx, int dy)
{
    SendMotionTo(pointerX + dx, pointerY + dy, dx, dy);
}

void SendFocus(bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    PlatformInputEvent(&e);
}
