#include "platform/input_device.h"

// Replaced by the input work; until then events are ignored.
void PlatformInputEvent(const SDL_Event*) {}
