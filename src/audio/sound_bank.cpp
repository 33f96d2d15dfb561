#include "audio/sound_bank.h"

#include "platform/game_path.h"
#include "platform/plain_text.h"

#include <AL/al.h>

#include <cstdio>
#include <cstring>

SoundBank soundBank;  // whole run: the table is read once, the list lives to the end; see ResetSoundBank
// Loaded once by start-up and kept until exit.
qcSound crusherNoise;
qcSound menuMusic;
qcSound gameMusic;

bool LoadSoundVolumes()
{
    FILE* file = OpenGameFile("sounds.ini", "r");
    if (!file) return false;
    char name[kSoundNameLength];
    int percent = 0;
    int read;
    // The width keeps a long token from running past the name; it is cut into pieces
    // instead, none of which matches a sound.
    while ((read = std::fscanf(file, "%127s %d", name, &percent)) != EOF) {
        if (read != 2) continue;  // a percent that is not a number: the row is skipped
        if (soundBank.count >= kMaxSoundVolumes) continue;
        std::memcpy(soundBank.names[soundBank.count], name, sizeof name);
        soundBank.volumes[soundBank.count] = percent;
        ++soundBank.count;
    }
    std::fclose(file);
    return true;
}

float OneShotGain(int percent, float factor)
{
    if (factor < 0) factor = 0;
    return static_cast<float>(static_cast<int>(static_cast<float>(percent) * factor)) / 100.0f;
}

void ApplyVolumeGains(int soundPercent, int musicPercent)
{
    alListenerf(AL_GAIN, static_cast<float>(soundPercent) / 100.0f);
    // A track that failed to load has no source to set.
    SetSoundGain(&gameMusic, static_cast<float>(musicPercent) * 0.2f / 100.0f);
    SetSoundGain(&menuMusic, static_cast<float>(musicPercent) * 0.3f / 100.0f);
}

bool PlaySound(const char* fileName, float factor)
{
    qcSound* last = &soundBank.head;
    while (last->next) last = last->next;
    qcSound* sound = new qcSound;
    last->next = sound;
    if (!sound->Load(fileName, false, false)) {
        delete sound;
        last->next = nullptr;
        return false;
    }
    // Table rows hold the name without its folder "Sound\".
    size_t length = std::strlen(fileName);
    const char* bare = fileName + (length < 6 ? length : 6);
    int percent = 100;
    for (int i = 0; i < soundBank.count; ++i) {
        if (SameTextIgnoringCase(soundBank.names[i], bare)) {
            percent = soundBank.volumes[i];
            break;
        }
    }
    alSourcef(sound->source, AL_GAIN, OneShotGain(percent, factor));
    alSourcePlay(sound->source);
    return true;
}

void CollectFinishedSounds()
{
    qcSound* trailing = &soundBank.head;
    while (qcSound* sound = trailing->next) {
        ALint state = 0;
        alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED) {
            trailing = sound;
            continue;
        }
        trailing->next = sound->next;
        ALuint source = sound->source;
        alSourceStop(source);
        if (alIsSource(source)) alDeleteSources(1, &source);
        delete sound;
    }
}

void ResetSoundBank()
{
    while (qcSound* sound = soundBank.head.next) {
        soundBank.head.next = sound->next;
        ALuint source = sound->source;
        alSourceStop(source);
        if (alIsSource(source)) alDeleteSources(1, &source);
        delete sound;
    }
    for (qcSound* stream : {&crusherNoise, &menuMusic, &gameMusic}) stream->Unload();
    soundBank.count = 0;
}
