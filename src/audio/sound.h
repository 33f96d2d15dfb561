// One OpenAL source together with the file it plays: either a one-shot, decoded whole
// into a buffer shared with every other one-shot of the same file, or a stream, decoded
// piece by piece into four queued buffers that UpdateStream refills once per frame.
//
// Callers that own a long-lived sound drive its source directly (alSourcePlay,
// alSourceStop, AL_GAIN, AL_PITCH). Whoever destroys a qcSound stops and deletes its
// source first; the destructor releases only the decoder and the file.
#pragma once

#include <cstdio>

#include <vorbis/vorbisfile.h>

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
    OggVorbis_File decoder;
    vorbis_comment* comment;  // kept from the stream, not used
    vorbis_info* info;        // channels and rate
    FILE* file;               // read by the decoder's callbacks; closed with the object
    unsigned char streaming;
    bool decoderOpen;         // the decoder holds state that the destructor clears

private:
    bool LoadWav(const char* fileName);
    bool LoadOgg(const char* fileName);
};
