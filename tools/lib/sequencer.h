// A small seeded sequencer for looping music: a song is a whole number of bars on a
// stereo loop, chords come from scale degrees, and the parts (pads, arpeggios, bass,
// drums, a lead) are written onto buses whose every note tail wraps around to the start.
// The buses are mixed with echoes and a reverb that also run around the loop, so the end
// flows into the start without a seam.
#pragma once

#include <cstdint>

#include "lib/synth.h"

enum { MaxChordNotes = 6 };

struct Chord {
    int notes[MaxChordNotes]; // MIDI note numbers, lowest first
    int count;
    int root;                 // MIDI note of the root, in the bass octave
};

// The seven notes of a mode as semitones above its tonic.
extern const int MajorScale[7];

// Stacks thirds on a degree (0-based) of the scale whose tonic is keyRoot: size 3 gives
// a triad, 4 a seventh chord, 5 adds the ninth. sus4 swaps the third for the fourth.
Chord ChordOnDegree(int keyRoot, const int* scale, int degree, int size, bool sus4 = false);
// The chord's notes moved by octaves to lie as close as possible to centre (a smooth,
// compact voicing for pads).
Chord VoiceNear(const Chord& chord, int centre);

// The buses of a song, all stereo loops of the same length.
struct Song {
    double bpm = 90;
    int beatsPerBar = 4;
    int bars = 16;
    Signal pads;   // reverb
    Signal echoes; // echo, then reverb
    Signal drums;  // a little reverb
    Signal bass;   // dry
    Noise rng;     // the song's one random source, seeded
};

void MakeSong(Song* song, double bpm, int beatsPerBar, int bars, int rate, uint32_t seed);
double BeatSeconds(const Song& song);
double BarSeconds(const Song& song);
double SongSeconds(const Song& song);
// The time of a beat position (bars and beats from the loop's start).
double TimeAt(const Song& song, int bar, double beat);

// Parts. Times are in bars and beats; levels are linear amplitudes.
void PlayPad(Song* song, int bar, double beats, const Chord& chord, float amp, double cutoffHz);
// An arpeggio over the chord: stepsPerBeat notes per beat for the given beats, climbing
// and falling through its notes from the octave above `low`, with seeded accents.
void PlayArpeggio(Song* song, int bar, double beats, const Chord& chord, int stepsPerBeat, int low,
                  float amp, bool plucked);
// One bass note (sine with a little body) of the given length in beats.
void PlayBass(Song* song, int bar, double beat, int note, double beats, float amp, bool plucked);
void PlayKick(Song* song, int bar, double beat, float amp);
void PlaySnare(Song* song, int bar, double beat, float amp);
void PlayHat(Song* song, int bar, double beat, float amp, bool open);
void PlayShaker(Song* song, int bar, double beat, float amp);
// A sustained lead note with a soft vibrato.
void PlayLead(Song* song, int bar, double beat, int note, double beats, float amp, float pan);
// A high glassy note that rings out (for sparse melodies over pads).
void PlayChime(Song* song, int bar, double beat, int note, float amp, float pan);
// Bubbles drifting up in the distance: count of them spread over the loop.
void SprinkleBubbles(Song* song, int count, float amp);

// Mixes the buses into one stereo loop: echo time in beats and feedback for the echo
// bus, reverb size and wet level, and the peak level of the result in dBFS.
Signal MixSong(Song* song, double echoBeats, float echoFeedback, float reverbSize, float reverbWet,
               double peakDb);
