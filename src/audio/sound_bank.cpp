#include "audio/sound_bank.h"

#include "audio/audio_device.h"
#include "platform/game_path.h"
#include "platform/plain_text.h"

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
        // A row can only make an effect quieter: a huge percent would overflow the gain's
        // arithmetic, and OpenAL refuses a negative gain and plays at full volume instead.
        soundBank.volumes[soundBank.count] = percent < 0 ? 0 : percent > 100 ? 100 : percent;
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

namespace {

int SlotIndex(const qcSound* sound)
{
    return static_cast<int>(sound - soundBank.oneShots);
}

// A slot out of the list, its source stopped and rewound, back among the free.
void GiveBackSlot(qcSound* sound)
{
    sound->next = nullptr;
    alSourceRewind(sound->source);
    soundBank.freeSlots[soundBank.freeCount++] = SlotIndex(sound);
}

// The pool as it stands on the device now open. Sources made under an earlier device died
// with it (their names may already be another owner's), so they are forgotten, not
// deleted; the first play on a new device makes the sources once.
bool PoolReady()
{
    if (!AudioAvailable()) return false;
    if (soundBank.session == AudioSession()) return true;
    soundBank.head.next = nullptr;
    soundBank.freeCount = 0;
    soundBank.slotCount = 0;
    for (qcSound& sound : soundBank.oneShots) {
        sound.next = nullptr;
        sound.source = 0;
    }
    // An error left by another caller must not pass for one of these.
    alGetError();
    while (soundBank.slotCount < kOneShotSlots) {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR || source == 0) break;  // the device has no more
        qcSound* sound = &soundBank.oneShots[soundBank.slotCount++];
        sound->source = source;
        soundBank.heldBuffers[SlotIndex(sound)] = 0;
        GiveBackSlot(sound);
    }
    if (soundBank.slotCount == 0) return false;  // tried again by the next play
    soundBank.session = AudioSession();
    return true;
}

// A free slot for a play of buffer: when all are taken, the finished ones are collected
// first, and when none has finished the oldest one-shot is cut off. Among the free, one
// that holds the buffer already, else one that holds none.
qcSound* TakeSlot(unsigned buffer)
{
    if (soundBank.freeCount == 0) CollectFinishedSounds();
    if (soundBank.freeCount == 0) {
        qcSound* oldest = soundBank.head.next;
        soundBank.head.next = oldest->next;
        GiveBackSlot(oldest);
    }
    int pick = soundBank.freeCount - 1;
    for (int i = soundBank.freeCount - 1; i >= 0; --i) {
        unsigned held = soundBank.heldBuffers[soundBank.freeSlots[i]];
        if (held == buffer) {
            pick = i;
            break;
        }
        if (held == 0 && soundBank.heldBuffers[soundBank.freeSlots[pick]] != 0) pick = i;
    }
    int slot = soundBank.freeSlots[pick];
    soundBank.freeSlots[pick] = soundBank.freeSlots[--soundBank.freeCount];
    return &soundBank.oneShots[slot];
}

// Plays buffer once at gain on a slot of the pool, appended to the list.
void StartOneShot(unsigned buffer, float gain)
{
    qcSound* sound = TakeSlot(buffer);
    sound->UseOneShotBuffer(buffer);
    soundBank.heldBuffers[SlotIndex(sound)] = buffer;
    alSourcef(sound->source, AL_GAIN, gain);
    alSourcePlay(sound->source);
    qcSound* last = &soundBank.head;
    while (last->next) last = last->next;
    last->next = sound;
}

}  // namespace

bool PlaySound(const char* fileName, float factor)
{
    if (!fileName || !PoolReady()) return false;
    // The file first: a play that fails takes no slot, and cuts nothing off.
    unsigned buffer = LoadOneShotBuffer(fileName);
    if (!buffer) return false;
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
    StartOneShot(buffer, OneShotGain(percent, factor));
    return true;
}

namespace {

// The tone's sound, kept in the buffer cache under a name no file can have.
unsigned ToneBuffer(unsigned frequency, unsigned milliseconds)
{
    const std::string name = "<tone " + std::to_string(frequency) + " Hz " + std::to_string(milliseconds) + " ms>";
    for (const auto& entry : bufferCache)
        if (entry.second.fileName == name) return entry.first;
    const int rate = 22050;
    const size_t count = size_t(rate) * milliseconds / 1000;
    if (count == 0) return 0;
    // Rare (a changed working folder), so the samples are made on the heap.
    std::vector<int16_t> samples(count);
    const size_t fade = size_t(rate) * 5 / 1000;
    for (size_t i = 0; i < count; ++i) {
        const size_t edge = i < count - 1 - i ? i : count - 1 - i;
        const double envelope = edge < fade ? double(edge) / double(fade) : 1.0;
        samples[i] = int16_t(16383.0 * envelope * std::sin(2.0 * M_PI * frequency * double(i) / rate));
    }
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(count * sizeof(int16_t)), rate);
    BufferInfo info;
    info.buffer = buffer;
    info.fileName = name;
    info.rate = rate;
    info.format = AL_FORMAT_MONO16;
    bufferCache[buffer] = info;
    return buffer;
}

}  // namespace

bool PlayTone(unsigned frequency, unsigned milliseconds)
{
    if (!PoolReady()) return false;
    const ALuint buffer = ToneBuffer(frequency, milliseconds);
    if (buffer == 0) return false;
    StartOneShot(buffer, 1.0f);
    return true;
}

void CollectFinishedSounds()
{
    if (soundBank.session != AudioSession()) return;  // nothing plays on this device yet
    qcSound* trailing = &soundBank.head;
    while (qcSound* sound = trailing->next) {
        ALint state = 0;
        alGetSourcei(sound->source, AL_SOURCE_STATE, &state);
        if (state != AL_STOPPED) {
            trailing = sound;
            continue;
        }
        trailing->next = sound->next;
        GiveBackSlot(sound);
    }
}

void ResetSoundBank()
{
    // Sources of an earlier device are gone already; only this device's are deleted.
    const bool current = AudioAvailable() && soundBank.session == AudioSession();
    for (int i = 0; i < soundBank.slotCount; ++i) {
        qcSound* sound = &soundBank.oneShots[i];
        ALuint source = sound->source;
        if (current && alIsSource(source)) alDeleteSources(1, &source);
        sound->source = 0;
        sound->next = nullptr;
    }
    soundBank.head.next = nullptr;
    soundBank.freeCount = 0;
    soundBank.slotCount = 0;
    soundBank.session = 0;
    for (qcSound* stream : {&crusherNoise, &menuMusic, &gameMusic}) stream->Unload();
    soundBank.count = 0;
}
