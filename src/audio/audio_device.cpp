#include "audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

std::map<unsigned, BufferInfo> bufferCache;  // for the whole run; emptied at shut-down

namespace {

// Live from InitAudio to ShutdownAudio.
ALCdevice* device = nullptr;
ALCcontext* context = nullptr;
bool alutReady = false;
LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set for a loopback device only

// For the whole run: counts the devices opened, never goes back.
unsigned session = 0;

// Context current, listener placed once; only its gain changes afterwards.
bool StartContext(const ALCint* attributes)
{
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        context = nullptr;
        device = nullptr;
        return false;
    }
    const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    alListenerfv(AL_ORIENTATION, orientation);
    // The WAV reader of the utility library; it needs no context of its own.
    alutReady = alutInitWithoutContext(nullptr, nullptr) == AL_TRUE;
    ++session;
    return true;
}

}  // namespace

bool InitAudio()
{
    if (device) return false;
    device = alcOpenDevice(nullptr);
    if (!device) return false;
    return StartContext(nullptr);
}

bool InitAudioLoopback(int rate)
{
    if (device) return false;
    auto openLoopback = reinterpret_cast<ALCdevice* (*)(const ALCchar*)>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !renderSamples) return false;
    device = openLoopback(nullptr);
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, rate, 0};
    if (!StartContext(attributes)) {
        renderSamples = nullptr;
        return false;
    }
    return true;
}

void RenderAudio(int16_t* out, int frames)
{
    if (device && renderSamples && frames > 0) renderSamples(device, out, frames);
}

bool AudioAvailable()
{
    return context != nullptr;
}

unsigned AudioSession()
{
    return session;
}

void ShutdownAudio()
{
    for (auto& entry : bufferCache) {
        ALuint buffer = entry.first;
        alDeleteBuffers(1, &buffer);
    }
    bufferCache.clear();
    if (alutReady) alutExit();
    alutReady = false;
    if (device) {
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
    }
    context = nullptr;
    device = nullptr;
    renderSamples = nullptr;
}
