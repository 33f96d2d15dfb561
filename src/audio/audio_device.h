// The audio device: one OpenAL device and context for the whole run, and the buffer
// cache that owns every OpenAL buffer the game makes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct BufferInfo {
    unsigned buffer = 0;   // the OpenAL buffer name (the cache key)
    std::string fileName;  // exactly as given to qcSound::Load
    int rate = 0;          // samples per second
    int format = 0;        // the OpenAL format of the data
    bool stream = false;   // one of a stream's four buffers, refilled as it plays
};

// Every buffer ever generated, by buffer name; deleted only by ShutdownAudio.
extern std::map<unsigned, BufferInfo> bufferCache;

// Opens the default output device with a context and the listener at the origin looking
// along -z. False when no output device exists; every later sound call is then harmless.
bool InitAudio();
// Deletes the cached buffers and closes context and device.
void ShutdownAudio();
// True between a successful InitAudio (or InitAudioLoopback) and ShutdownAudio.
bool AudioAvailable();
// Changes whenever a device is opened: sources and buffers named under an earlier one
// died with it, whatever names the new one hands out.
unsigned AudioSession();

// Test seam: a device that mixes only when asked to (stereo, 16-bit, the given rate),
// so that tests render the same samples on every run.
bool InitAudioLoopback(int rate);
// Mixes the next `frames` stereo frames into out (2 x frames samples). Only for a
// loopback device; does nothing otherwise.
void RenderAudio(int16_t* out, int frames);
