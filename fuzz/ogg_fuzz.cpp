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

static void Release(qcSound* sound)
{
    if (!sound->source) return;
    alSourceStop(sound->source);
    alSourcei(sound->source, AL_BUFFER, 0);
    ALuint source = sound->source;
    alDeleteSources(1, &source);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile("Sound/fuzz.ogg", data, size)) std::abort();
    {
        qcSound oneShot;
        if (oneShot.Load("Sound\\fuzz.ogg", false, false)) {
            alSourcePlay(oneShot.source);
            RenderAudio(mixed, 1024);
        }
        Release(&oneShot);
    }
    {
        qcSound stream;
        if (stream.Load("Sound\\fuzz.ogg", true, true)) {
            // Played fast, so that each stretch of mixing uses up buffers to refill.
            alSourcef(stream.source, AL_PITCH, 64.0f);
            alSourcePlay(stream.source);
            for (int i = 0; i < 3; ++i) {
                RenderAudio(mixed, 1024);
                stream.UpdateStream();
            }
        }
        Release(&stream);
    }
    for (auto& entry : bufferCache) {
        ALuint buffer = entry.first;
        alDeleteBuffers(1, &buffer);
    }
    bufferCache.clear();
    if (alGetError() == AL_OUT_OF_MEMORY) std::abort();
    return 0;
}
