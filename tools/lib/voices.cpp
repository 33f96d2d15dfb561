/*
 * Each voice turns its start time into a frame number, then loops over its length, building one
 * sample per frame from a pitch or noise source, an envelope and sometimes a filter. Most hand
 * that sample to MixPanned along with the place's pan and wrap flag; the pad adds to the sample
 * buffer itself and does its own wrapping. Oscillators, filters and noise generators are locals,
 * so calls share nothing but the signal they add to. Voices that may still sound when their time
 * is up mostly end in a short linear fade.
 */
#include "lib/voices.h"

#include <algorithm>
#include <cmath>

namespace {

const double Pi = 3.14159265358979323846;

// Rounds down, not toward zero, so a slightly negative start lands on the frame before: -0.4 of a
// frame becomes -1, where a plain cast would give 0.
long FrameAt(const Signal& s, double seconds) { return long(std::floor(seconds * s.rate)); }

// Any shape other than 1, 2 or 3 plays as a sine. The caller passes the same oscillator for every
// frame of a note, since it carries the phase.
float Wave(Oscillator* o, int shape, double freq, int rate)
{
    switch (shape) {
    case 1: return NextTriangle(o, freq, rate);
    case 2: return NextSaw(o, freq, rate);
    case 3: return NextSquare(o, freq, rate);
    default: return NextSine(o, freq, rate);
    }
}

} // namespace

void AddBubble(Signal* s, const VoicePlace& at, double freq, double duration, double rise)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    Oscillator o;
    // Four time constants fit into the duration, which leaves an exponential decay at about 2% by
    // the end; this voice has no closing fade.
    const double tau = duration / 4;
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        // The climb steepens with time: with rise 0.6 the pitch is 1.6 times freq halfway through
        // and nears 2.8 times at the end.
        const double f = freq * (1 + rise * t / duration * (1 + 2 * t / duration));
        const float env = AttackDecay(t, 0.002, tau);
        MixPanned(s, start + i, NextSine(&o, f, s->rate) * env * at.amp, at.pan, at.wrap);
    }
}

void AddGlide(Signal* s, const VoicePlace& at, double f0, double f1, double duration,
              double attack, double tau, int shape, double vibratoHz, double vibratoDepth)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    Oscillator o, vib;
    // The glide is even in musical intervals, so 220 to 880 Hz passes 440 halfway. Both pitches
    // must be above zero for the logarithm.
    const double ratio = std::log(f1 / f0);
    // 4 ms, or 176 frames at 44100 Hz, but never longer than the note, so the fade starts at a
    // factor of 1 and ends at 1/tail.
    const long tail = std::min<long>(n, long(0.004 * s->rate));
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        double f = f0 * std::exp(ratio * std::min(1.0, t / duration));
        // The depth is a fraction of the pitch: 0.01 swings 440 Hz by about 4.4 Hz each way.
        if (vibratoHz > 0) f *= 1 + vibratoDepth * NextSine(&vib, vibratoHz, s->rate);
        float env = AttackDecay(t, attack, tau);
        // A short fade at the very end so a cut note never clicks.
        if (i >= n - tail) env *= float(n - i) / tail;
        MixPanned(s, start + i, Wave(&o, shape, f, s->rate) * env * at.amp, at.pan, at.wrap);
    }
}

void AddNoiseBurst(Signal* s, const VoicePlace& at, double duration, double fromHz, double toHz,
                   double q, double attack, double tau, uint32_t seed)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    Noise noise = MakeNoise(seed);
    Biquad f;
    const double ratio = std::log(toHz / fromHz);
    const long tail = std::min<long>(n, long(0.004 * s->rate));
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        // The filter is redesigned every 16 frames to save work. Frame 0 is one of them, so it is
        // set before the first sample runs through it.
        if ((i & 15) == 0) SetBandpass(&f, s->rate, fromHz * std::exp(ratio * t / duration), q);
        float env = AttackDecay(t, attack, tau);
        if (i >= n - tail) env *= float(n - i) / tail;
        // Narrow bands lose level; lift them by the square root of q.
        const float v = RunBiquad(&f, NoiseSigned(&noise)) * float(std::sqrt(q));
        MixPanned(s, start + i, v * env * at.amp, at.pan, at.wrap);
    }
}

void AddBell(Signal* s, const VoicePlace& at, double freq, double ratio, double index,
             double tau, double duration)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    // The voice is set up once and then sampled by time, so the loop has no oscillator to step.
    FmVoice v{freq, ratio, index, 0.15, tau * 0.4};
    const long tail = std::min<long>(n, long(0.01 * s->rate));
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        float env = AttackDecay(t, 0.003, tau);
        if (i >= n - tail) env *= float(n - i) / tail;
        MixPanned(s, start + i, FmSampleAt(v, t) * env * at.amp, at.pan, at.wrap);
    }
}

void AddClick(Signal* s, const VoicePlace& at, double freq, double tau)
{
    static const double partials[4] = {1.0, 2.76, 5.40, 8.93};
    static const double weights[4] = {0.55, 0.3, 0.2, 0.1};
    const long start = FrameAt(*s, at.start);
    // After eight time constants even the slowest partial is down to about 0.03%, so no closing
    // fade is needed. The default tau of 0.012 gives 96 ms.
    const long n = long(tau * 8 * s->rate);
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        double v = 0;
        // Higher partials die sooner: the fourth decays four times as fast as the first, so the
        // tick starts bright and ends near its base pitch.
        for (int k = 0; k < 4; ++k)
            v += weights[k] * std::sin(2 * Pi * freq * partials[k] * t) * std::exp(-t * (k + 1) / tau);
        MixPanned(s, start + i, float(v * AttackDecay(t, 0.0005, tau * 2)) * at.amp, at.pan,
                  at.wrap);
    }
}

void AddThump(Signal* s, const VoicePlace& at, double f0, double f1, double drop, double tau,
              double duration)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    Oscillator o;
    const long tail = std::min<long>(n, long(0.01 * s->rate));
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        // The pitch closes in on f1 without quite reaching it; drop is the time constant in
        // seconds. From 150 to 50 Hz it is at about 87 after one drop.
        const double f = f1 + (f0 - f1) * std::exp(-t / drop);
        float env = AttackDecay(t, 0.001, tau);
        if (i >= n - tail) env *= float(n - i) / tail;
        MixPanned(s, start + i, NextSine(&o, f, s->rate) * env * at.amp, at.pan, at.wrap);
    }
}

void AddGlassPop(Signal* s, const VoicePlace& at, double freq, double tau, uint32_t seed)
{
    // Glass rings at roughly these ratios of its lowest mode.
    static const double modes[5] = {1.0, 1.59, 2.14, 2.95, 3.9};
    static const double weights[5] = {0.5, 0.35, 0.3, 0.2, 0.12};
    Noise noise = MakeNoise(seed);
    const long start = FrameAt(*s, at.start);
    const long n = long(tau * 6 * s->rate);
    double detune[5];
    // These five draws come before the tick's noise from the same generator, so changing their
    // number or order changes the whole sound for a given seed.
    for (double& d : detune) d = 1 + 0.01 * NoiseSigned(&noise);
    Biquad high;
    SetHighpass(&high, s->rate, 2500, 0.7);
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        double v = 0;
        for (int k = 0; k < 5; ++k)
            v += weights[k] * std::sin(2 * Pi * freq * modes[k] * detune[k] * t) *
                 std::exp(-t * (1 + 0.6 * k) / tau);
        const double tick = RunBiquad(&high, NoiseSigned(&noise)) * std::exp(-t / 0.003);
        // The modes carry their own decays, so the envelope's 10 s decay hardly matters and it
        // mainly softens their onset. The tick bypasses it to keep its sharp edge.
        MixPanned(s, start + i, float((v * AttackDecay(t, 0.0007, 10) + tick * 0.8)) * at.amp,
                  at.pan, at.wrap);
    }
}

void AddPluck(Signal* s, const VoicePlace& at, double freq, double duration, float brightness,
              uint32_t seed)
{
    const long start = FrameAt(*s, at.start);
    const long n = long(duration * s->rate);
    const double period = s->rate / freq;
    // The delay line holds one period in whole frames: 440 Hz at 44100 gives 100. At least two
    // cells are kept, so that pos and next always differ.
    const size_t length = std::max<size_t>(2, size_t(period));
    const float frac = float(period - std::floor(period));
    std::vector<float> line(length);
    Noise noise = MakeNoise(seed);
    // A softened noise burst as the excitation: less bright, less plucky.
    OnePole soften;
    SetOnePoleCutoff(&soften, s->rate, 200 + 6000 * brightness);
    for (float& x : line) x = RunOnePole(&soften, NoiseSigned(&noise));
    // The averaging in the loop passes a constant offset unchanged, so only the slight loss would
    // wear it down. Taking the mean out first keeps it from lingering under the note.
    float mean = 0;
    for (float x : line) mean += x;
    mean /= float(length);
    for (float& x : line) x -= mean;
    size_t pos = 0;
    float previous = 0;
    // Applied once per trip round the line, so high notes die sooner: about 440 trips a second
    // leave 17% after one second, 110 trips leave 64%, before the averaging takes its share of the
    // highs.
    const float loss = 0.996f;
    const long tail = std::min<long>(n, long(0.02 * s->rate));
    for (long i = 0; i < n; ++i) {
        const size_t next = (pos + 1) % length;
        // Linear interpolation of the fractional delay keeps the pitch in tune.
        const float out = line[pos] * (1 - frac) + line[next] * frac;
        const float filtered = (out + previous) * 0.5f * loss;
        previous = out;
        line[pos] = filtered;
        pos = next;
        float env = AttackDecay(double(i) / s->rate, 0.002, 10);
        if (i >= n - tail) env *= float(n - i) / tail;
        MixPanned(s, start + i, out * env * at.amp, at.pan, at.wrap);
    }
}

void AddPadNote(Signal* s, const VoicePlace& at, double freq, double gate, double attack,
                double release, double cutoffHz, uint32_t seed)
{
    const long frames = long(SignalFrames(*s));
    // The wrapping below divides by the frame count, so an empty signal must leave here.
    if (frames == 0) return;
    const long n = long((gate + release * 5) * s->rate);
    Noise noise = MakeNoise(seed);
    Oscillator osc[3], lfo;
    // Seeded random phases keep the three saws from starting in step, which would give each note
    // the same hard onset.
    for (Oscillator& o : osc) o.phase = NoiseUniform(&noise);
    lfo.phase = NoiseUniform(&noise);
    const double detune[3] = {1.0, 1.0046, 0.9953};
    const float pans[3] = {at.pan, at.pan - 0.35f, at.pan + 0.35f};
    float gains[3][2];
    for (int k = 0; k < 3; ++k) PanGains(pans[k], &gains[k][0], &gains[k][1]);
    const int ch = s->channels;
    // In mono the two sides are summed again before the filter, so halves make each saw count
    // exactly once.
    if (ch == 1)
        for (auto& g : gains) g[0] = g[1] = 0.5f;
    // The low-pass is linear and the same for all three saws, so each side filters the
    // mix of its share of them: two filters instead of one per saw.
    Biquad sides[2];
    const long tail = std::min<long>(n, long(0.02 * s->rate));
    const int block = 32;
    long frame = FrameAt(*s, at.start);
    // The remainder of a negative number is negative in C++, hence the second step: with 1000
    // frames, -5 becomes 995.
    if (at.wrap) frame = ((frame % frames) + frames) % frames;
    float envFrom = 0, envStep = 0;
    for (long i = 0; i < n; ++i, ++frame) {
        if (i % block == 0) {
            const double t = double(i) / s->rate;
            // The filter breathes slowly, so a held chord keeps moving.
            const double wobble = 1 + 0.15 * std::sin(2 * Pi * (lfo.phase + 0.18 * t));
            Biquad design;
            SetLowpass(&design, s->rate, cutoffHz * wobble, 0.6);
            // Only the coefficients are copied, so whatever else each filter holds from earlier
            // samples carries on across the change.
            for (Biquad& f : sides) {
                f.b0 = design.b0, f.b1 = design.b1, f.b2 = design.b2;
                f.a1 = design.a1, f.a2 = design.a2;
            }
            // The envelope moves in straight lines between points a block apart.
            envFrom = Adsr(t, attack, attack, 0.8, gate, release);
            // Each line ends on the value where the next block starts, so the envelope has no
            // jumps at block borders.
            envStep = (Adsr(t + double(block) / s->rate, attack, attack, 0.8, gate, release) - envFrom) / block;
        }
        float env = envFrom + envStep * float(i % block);
        if (i >= n - tail) env *= float(n - i) / tail;
        float left = 0, right = 0;
        for (int k = 0; k < 3; ++k) {
            const float saw = NextSaw(&osc[k], freq * detune[k], s->rate);
            left += saw * gains[k][0];
            right += saw * gains[k][1];
        }
        if (at.wrap && frame == frames) frame = 0;
        // Without wrap, frames outside the signal are dropped, but the saws have already advanced,
        // so a note that starts before frame 0 enters at the right phase.
        if (frame < 0 || frame >= frames) continue;
        const float level = env * at.amp * 0.5f;
        float* out = &s->samples[size_t(frame) * ch];
        if (ch == 1) {
            out[0] += RunBiquad(&sides[0], left + right) * level;
        } else {
            out[0] += RunBiquad(&sides[0], left) * level;
            out[1] += RunBiquad(&sides[1], right) * level;
        }
    }
}

void AddBrass(Signal* s, const VoicePlace& at, double freq, double duration, double brightHz)
{
    const long start = FrameAt(*s, at.start);
    // The extra 0.15 s leaves room for the release after the held part.
    const long n = long((duration + 0.15) * s->rate);
    Oscillator saw, saw2, vib;
    Biquad filter;
    const long tail = std::min<long>(n, long(0.01 * s->rate));
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / s->rate;
        if ((i & 15) == 0) {
            // The filter swells open over the first 60 ms and falls back to two thirds.
            const double open = t < 0.06 ? t / 0.06 : 0.66 + 0.34 * std::exp(-(t - 0.06) / 0.15);
            // With brightHz 2000 the cutoff rises from 300 to 2300 Hz, then settles near 1620.
            // Both branches give 1 at 60 ms, so it does not jump.
            SetLowpass(&filter, s->rate, 300 + brightHz * open, 0.9);
        }
        // Vibrato is absent for the first 0.2 s, then grows to 0.4% of the pitch by 0.5 s. Its
        // oscillator runs from the start regardless.
        const double depth = t > 0.2 ? 0.004 * std::min(1.0, (t - 0.2) / 0.3) : 0.0;
        const double f = freq * (1 + depth * NextSine(&vib, 5.5, s->rate));
        const float raw = 0.6f * NextSaw(&saw, f, s->rate) + 0.4f * NextSaw(&saw2, f * 1.003, s->rate);
        float env = Adsr(t, 0.02, 0.12, 0.75, duration, 0.08);
        if (i >= n - tail) env *= float(n - i) / tail;
        MixPanned(s, start + i, RunBiquad(&filter, raw) * env * at.amp, at.pan, at.wrap);
    }
}
