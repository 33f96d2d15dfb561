// The one entry point for sound effects: fire-and-forget plays scaled by the per-file
// volume table "sounds.ini", kept in a list until they have finished. Also home of the
// three long-lived streams (the two music tracks and the crusher's working noise).
#pragma once

#include "audio/sound.h"

const int kMaxSoundVolumes = 64;  // rows of "sounds.ini" beyond this are ignored
const int kSoundNameLength = 128;

// One-shots sounding at once. A play that finds every slot taken collects the finished
// ones first; when none has finished, the oldest one-shot is cut off and its slot reused,
// so that the newest effect is always heard.
const int kOneShotSlots = 64;

struct SoundBank {
    qcSound head;  // never loaded; its next link starts the list of playing one-shots
    char names[kMaxSoundVolumes][kSoundNameLength];  // file names without the folder
    int volumes[kMaxSoundVolumes];                   // percent, 0..100
    int count = 0;
    // The records of the one-shots. Their sources are made by the first play on a device
    // and kept, so that a play takes a free slot and the collection gives it back without
    // making or deleting anything.
    qcSound oneShots[kOneShotSlots];
    // The buffer each slot's source holds. It stays attached after the play, and a play
    // prefers a free slot that holds its effect already: OpenAL allocates for every buffer
    // attached.
    unsigned heldBuffers[kOneShotSlots];
    int freeSlots[kOneShotSlots];  // indices into oneShots of the slots not in the list
    int freeCount = 0;
    int slotCount = 0;             // slots holding a source: all of them unless the device ran out
    unsigned session = 0;          // the AudioSession the sources belong to; 0 while there are none
};

extern SoundBank soundBank;  // for the whole run; the table is read once at start-up

// Loaded looping and streaming by start-up, then driven by their owners.
extern qcSound crusherNoise;  // "Sound\\Crusher_Work.ogg"
extern qcSound menuMusic;     // "Sound\\trackmenu.ogg"
extern qcSound gameMusic;     // "Sound\\track01_48kbps.ogg"

// Back to the start of the run: every one-shot stopped, the pool's sources deleted, the
// three streams unloaded and the volume table empty.
void ResetSoundBank();
// Reads the name/percent pairs of "sounds.ini", percents clamped to 0..100; false when
// the file does not open.
bool LoadSoundVolumes();
// Plays fileName ("Sound\\Name.ogg") once at gain trunc(percent x max(factor, 0)) / 100,
// where percent comes from the table (100 without a row). False when it cannot load.
bool PlaySound(const char* fileName, float factor);
// A sine tone of the given pitch and length (the warning beep), played once like an
// effect, at half of full scale with short fades so that it does not click; it does not
// wait for the tone to end. Its sound is made on first use and kept. False without a
// sound device.
bool PlayTone(unsigned frequency, unsigned milliseconds);
// Takes the one-shots whose sources have stopped out of the list and gives their slots
// back to the pool; once per frame.
void CollectFinishedSounds();
// The gain PlaySound gives a one-shot.
float OneShotGain(int percent, float factor);
// The player's volumes (percent) as gains: the listener carries the sound volume, so it
// scales the music as well; the game track plays at 0.2 and the menu track at 0.3 of the
// music volume. Start-up, the options and a login apply the stored or the edited values.
void ApplyVolumeGains(int soundPercent, int musicPercent);
