// The audio device: one OpenAL device and context for the whole run.
#pragma once

// False when no output device exists; every later sound call is then harmless.
bool InitAudio();
void ShutdownAudio();
