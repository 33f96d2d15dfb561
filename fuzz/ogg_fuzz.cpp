// Ogg sounds through the sound object on a loopback device: each input is loaded as a
// one-shot and as a looping stream, played and mixed for a moment, then let go of with its
// buffers, so that every input starts from an empty buffer cache.
#include <sys/stat.h>

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "audio/audio_device.h"
#include "audio/sound.h"
#include "fuzz_folder.h"

static int16_t mixed[2 * 1024];  // one short stretch of stereo output

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    EnterFuzzFolder();
    mkdir("Sound", 0755);
    if (!InitAudioLoopback(22050)) std::abort();
    std::atexit(ShutdownAudio);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile("Sound/fuzz.ogg", data, size)) std::abort();
    {
        qcSound oneShot;
        if (oneShot.Load("Sound\\fuzz.ogg", false, false)) {
            StartSound(&oneShot);
            RenderAudio(mixed, 1024);
        }
        oneShot.Unload();
    }
    {
        qcSound stream;
        if (stream.Load("Sound\\fuzz.ogg", true, true)) {
            // Played fast, so that each stretch of mixing uses up buffers to refill.
            SetSoundPitch(&stream, 64.0f);
            StartSound(&stream);
            for (int i = 0; i < 3; ++i) {
                RenderAudio(mixed, 1024);
                stream.UpdateStream();
            }
        }
        stream.Unload();
    }
    for (auto& entry : bufferCache) {
        ALuint buffer = entry.first;
        alDeleteBuffers(1, &buffer);
    }
    bufferCache.clear();
    if (alGetError() == AL_OUT_OF_MEMORY) std::abort();
    return 0;
}
