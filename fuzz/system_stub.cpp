// The one system call the scene reader makes (the random start frame of an object's
// model), without SDL.
#include <cstdlib>

#include "platform/system.h"

float GameRandomUnit()
{
    return float(std::rand() & 0x7FFF) / 32768.0f;
}
