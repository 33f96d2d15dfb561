// One OpenAL source together with the file it plays: either a one-shot, decoded whole
// into a buffer shared with every other one-shot of the same file, or a stream, decoded
// piece by piece into four queued buffers that UpdateStream refills once per frame.
//
// Owners of a long-lived sound drive it through the functions below (play, stop, gain,
// pitch, state); the decoder and the audio library stay inside src/audio. Whoever
// destroys a qcSound stops and deletes its source first; the destructor releases only
// the decoder and the file.
#pragma once

struct SoundDecoder;  // the open file and its Ogg Vorbis decoder, private to the sound

class qcSound {
public:
    qcSound();
    virtual ~qcSound();
    qcSound(const qcSound&) = delete;
    qcSound& operator=(const qcSound&) = delete;

    // fileName is a game path ("Sound\\trackmenu.ogg"); ".wav" and ".ogg" in any letter
    // case. False when the name is null, the file is missing or not a sound, or there is
    // no audio device; the source is then deleted again.
    bool Load(const char* fileName, bool looping, bool streaming);
    // Makes the source this sound already holds a one-shot of buffer (one that
    // LoadOneShotBuffer gave), set up as Load sets a source: the sound bank's pooled
    // one-shots keep their sources for the whole run this way. Opens no file and makes
    // nothing; does nothing for a sound without a source.
    void UseOneShotBuffer(unsigned buffer);
    // Refills the processed buffers of a stream; a looping stream goes on from the start
    // of its file without a gap. Does nothing for a one-shot.
    void UpdateStream();
    // Stops and deletes the source and closes the decoder and the file: the object is as
    // new and can be loaded again. Its buffers stay in the audio device's cache.
    void Unload();

    float velocity[3];
    float position[3];
    unsigned char looping;
    qcSound* next;            // link in the list of playing one-shots
    unsigned source;          // the OpenAL source, 0 before Load
    unsigned char streaming;
    SoundDecoder* decoder;    // owned; null unless an Ogg stream is open

private:
    // Pitch, gain, position, velocity and looping as a new sound has them.
    void SetUpSource();
    bool LoadStream(const char* fileName);
};

// The buffer that one-shots of fileName play: the one an earlier one-shot of the same
// file (the exact name) decoded, or else the file decoded whole into a new cached buffer.
// 0 when the file is missing or not a sound, or there is no audio device.
unsigned LoadOneShotBuffer(const char* fileName);

// A loaded sound's source: start (or go on) playing, stop, and whether it plays. All do
// nothing (and report not playing) for a sound that is not loaded.
void StartSound(qcSound* sound);
void StopSound(qcSound* sound);
bool IsSoundPlaying(const qcSound* sound);
// Gain 1 is the file as recorded; pitch 1 its own speed and pitch.
void SetSoundGain(qcSound* sound, float gain);
void SetSoundPitch(qcSound* sound, float pitch);
