// Ready-made voices built from the synthesis primitives, each mixed into a signal at a
// start time (seconds) with an amplitude and a pan. With wrap set, what would ring past
// the end of the signal continues at its start (for loops).
#pragma once

#include "lib/synth.h"

struct VoicePlace {
    double start = 0; // seconds
    float amp = 0.5f;
    float pan = 0;    // -1 left ... 1 right (stereo signals only)
    bool wrap = false;
};

// A rising air bubble: a sine whose pitch climbs as it decays (the sound of a bubble
// leaving a nozzle). freq is its resonance, duration its length.
void AddBubble(Signal* s, const VoicePlace& at, double freq, double duration, double rise = 0.6);
// A tone that glides exponentially from f0 to f1 over duration, shaped by attack and
// a decay time constant. shape: 0 sine, 1 triangle, 2 saw, 3 square.
void AddGlide(Signal* s, const VoicePlace& at, double f0, double f1, double duration,
              double attack, double tau, int shape = 0, double vibratoHz = 0,
              double vibratoDepth = 0);
// Band-passed noise whose centre sweeps from lowHz to highHz, with attack and decay.
void AddNoiseBurst(Signal* s, const VoicePlace& at, double duration, double fromHz, double toHz,
                   double q, double attack, double tau, uint32_t seed);
// An FM bell or chime.
void AddBell(Signal* s, const VoicePlace& at, double freq, double ratio, double index,
             double tau, double duration);
// A short metallic tick: a few inharmonic partials with a very fast decay.
void AddClick(Signal* s, const VoicePlace& at, double freq, double tau = 0.012);
// A deep thump whose pitch drops from f0 to f1 (kicks, booms).
void AddThump(Signal* s, const VoicePlace& at, double f0, double f1, double drop, double tau,
              double duration);
// A glassy pop: a sharp noise tick with ringing glass partials above freq.
void AddGlassPop(Signal* s, const VoicePlace& at, double freq, double tau, uint32_t seed);
// A soft plucked string (Karplus-Strong), used for plucks and bass.
void AddPluck(Signal* s, const VoicePlace& at, double freq, double duration, float brightness,
              uint32_t seed);
// A brass-like note: a band-limited saw whose low-pass opens with the attack and settles,
// with a late, gentle vibrato.
void AddBrass(Signal* s, const VoicePlace& at, double freq, double duration, double brightHz);
// A warm pad note: three detuned band-limited saws through a gentle low-pass, with slow
// attack and release. gate is how long it is held.
void AddPadNote(Signal* s, const VoicePlace& at, double freq, double gate, double attack,
                double release, double cutoffHz, uint32_t seed);
