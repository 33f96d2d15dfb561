#include "audio/audio_device.h"

// Replaced by the sound work; until then the game is silent.
bool InitAudio() { return false; }
void ShutdownAudio() {}
