// Sound synthesis for the content generator: signals, a seeded noise source, oscillators,
// filters, envelopes, FM voices, echoes and a small reverb. Everything is deterministic:
// the same calls with the same seeds give the same samples on every run.
//
// Loops: the effects that take `wrap` treat the signal as one turn of an endless loop, so
// what would ring past the end comes back in at the start and the seam does not click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Signal {
    int rate = 44100;          // sample frames per second
    int channels = 1;          // 1 mono, 2 stereo (interleaved left, right)
    std::vector<float> samples; // full scale is -1 .. 1
};

Signal MakeSignal(double seconds, int rate, int channels);
size_t SignalFrames(const Signal& s);
double SignalSeconds(const Signal& s);
// Adds v to channel c of frame i; frames past the end wrap to the start when wrap is set
// and are dropped otherwise.
void MixSample(Signal* s, long frame, int channel, float v, bool wrap);
// Adds a mono sample to both sides of a stereo signal with an equal-power pan
// (-1 left ... 1 right), or to the one channel of a mono signal.
void MixPanned(Signal* s, long frame, float v, float pan, bool wrap);
// The two gains MixPanned uses for a pan.
void PanGains(float pan, float* left, float* right);

// The frequency of a MIDI note number on the equal-tempered scale (A4 = 440 Hz).
double Midi(double note);

// xorshift32: a tiny generator whose sequence depends only on its seed.
struct Noise {
    uint32_t state = 0x9E3779B9u;
};
Noise MakeNoise(uint32_t seed);
float NoiseUniform(Noise* n); // 0 .. 1
float NoiseSigned(Noise* n);  // -1 .. 1
// Pink-ish noise (Kellet's three-pole approximation), -1 .. 1 roughly.
struct PinkNoise {
    Noise white;
    float b0 = 0, b1 = 0, b2 = 0;
};
float NextPink(PinkNoise* p);

// Oscillators keep their phase in cycles (0 .. 1); each call advances by freq / rate.
struct Oscillator {
    double phase = 0;
};
float NextSine(Oscillator* o, double freq, int rate);
float NextTriangle(Oscillator* o, double freq, int rate);
float NextSaw(Oscillator* o, double freq, int rate);    // band-limited (polyBLEP)
float NextSquare(Oscillator* o, double freq, int rate); // band-limited (polyBLEP)

// RBJ biquads.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
};
void SetLowpass(Biquad* f, int rate, double freq, double q);
void SetHighpass(Biquad* f, int rate, double freq, double q);
void SetBandpass(Biquad* f, int rate, double freq, double q); // unity gain at the centre
void SetPeak(Biquad* f, int rate, double freq, double q, double gainDb);
float RunBiquad(Biquad* f, float x);
// One-pole smoother: y += (x - y) * k.
struct OnePole {
    float y = 0, k = 1;
};
void SetOnePoleCutoff(OnePole* f, int rate, double freq);
float RunOnePole(OnePole* f, float x);

// Envelopes as functions of the time since the note began (seconds).
// Linear attack, then an exponential fall with the time constant tau.
float AttackDecay(double t, double attack, double tau);
// Attack, decay to the sustain level, held until gate, then an exponential release.
float Adsr(double t, double attack, double decay, double sustain, double gate, double release);

// A two-operator FM voice: a sine carrier modulated by a sine at ratio × freq whose depth
// (the index, in radians) falls from index to index × indexEnd with the time constant
// indexTau. Gives bells, chimes and glassy plucks.
struct FmVoice {
    double freq = 440, ratio = 2, index = 2, indexEnd = 0.1, indexTau = 0.2;
};
float FmSampleAt(const FmVoice& v, double t);

// Whole-signal effects.
// Feedback echo: delay in seconds, feedback 0 .. 0.9, wet level; stereo signals get a
// ping-pong echo that alternates sides.
void ApplyEcho(Signal* s, double delay, float feedback, float wet, bool wrap,
               double dampHz = 4000);
// A Schroeder-Moorer reverb (eight damped combs and four allpasses per side): size 0 .. 1
// sets the decay, damp 0 .. 1 the darkening of the tail.
void ApplyReverb(Signal* s, float size, float damp, float wet, bool wrap);
// A filter over the whole signal, per channel; run twice around a loop when wrap is set so
// the filter starts in the state the end of the loop leaves it in.
void ApplyBiquad(Signal* s, const Biquad& design, bool wrap);
// Soft saturation, drive >= 1.
void ApplySaturation(Signal* s, float drive);

// Finishing.
float PeakOf(const Signal& s);
// The RMS level of the loudest stretch of the given length, in dB below full scale (all
// channels together); a stand-in for how loud a short sound seems.
double LoudestWindowDb(const Signal& s, double seconds);
void ScaleSignal(Signal* s, float gain);
void NormalizePeak(Signal* s, double peakDb); // peakDb below 0, for example -6
// Raised-cosine fades of the given length at both ends.
void FadeEdges(Signal* s, double seconds);
// Drops the silent tail (below threshold) beyond minSeconds, keeping tailPad seconds.
void TrimSilence(Signal* s, float threshold, double minSeconds, double tailPad);
void SignalToPcm16(const Signal& s, std::vector<int16_t>* out);
// Encodes the signal as Ogg Vorbis at the given quality into the file at path.
bool WriteSignalOgg(const std::string& path, const Signal& s, float quality);
