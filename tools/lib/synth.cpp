/*
 * Builds sounds as interleaved float buffers: generators and envelopes give single values, the mix
 * functions add them into a Signal, effects rework it in place, and the last steps set its level,
 * trim it and encode it. Oscillators, filters and noise keep their state in small structs passed
 * by pointer, so sharing one between two voices would mix their states. Mixing adds without
 * clipping; what exceeds full scale is cut on conversion to 16 bits.
 */
#include "lib/synth.h"

#include <algorithm>
#include <cmath>

#include "lib/ogg_writer.h"

namespace {

const double Pi = 3.14159265358979323846;

// Runs a per-sample process over one channel; with wrap, the whole loop is fed once to
// bring the process into the state the loop's end leaves it in, then again for output.
template <typename Process>
void RunChannel(Signal* s, int channel, bool wrap, Process&& process)
{
    const size_t frames = SignalFrames(*s);
    const int ch = s->channels;
    if (frames == 0) return;
    // The warm-up pass discards its results and leaves the samples untouched; only the state
    // inside process advances, by one turn of the loop.
    if (wrap)
        for (size_t i = 0; i < frames; ++i) process(s->samples[i * ch + channel]);
    for (size_t i = 0; i < frames; ++i) {
        float& x = s->samples[i * ch + channel];
        x = process(x);
    }
}

// Correction that rounds off a jump of 2 at phase 0. It climbs from 0 at 1 - dt to 1, switches to
// -1 at phase 0 and returns to 0 at dt. Callers cap dt at 0.5 so the two windows do not overlap.
float PolyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.0f;
}

void Advance(Oscillator* o, double freq, int rate)
{
    o->phase += freq / rate;
    // One subtraction is enough below the sample rate; floor only for wild frequencies.
    if (o->phase >= 1.0) o->phase -= 1.0;
    // Also brings a negative phase back: -0.3 minus its floor of -1 gives 0.7.
    if (o->phase >= 1.0 || o->phase < 0.0) o->phase -= std::floor(o->phase);
}

// A delay line of fixed length used by the echo and the reverb.
struct DelayLine {
    std::vector<float> buffer;
    size_t pos = 0;
    explicit DelayLine(size_t length) : buffer(std::max<size_t>(length, 1), 0.0f) {}
    // The slot at pos holds the oldest value, so Read must come before Write in each step to get
    // the full delay.
    float Read() const { return buffer[pos]; }
    void Write(float v)
    {
        buffer[pos] = v;
        if (++pos == buffer.size()) pos = 0;
    }
};

struct Comb {
    DelayLine line;
    float store = 0;
    explicit Comb(size_t length) : line(length) {}
    float Run(float x, float feedback, float damp)
    {
        const float out = line.Read();
        store = out * (1 - damp) + store * damp;
        line.Write(x + store * feedback);
        return out;
    }
};

struct Allpass {
    DelayLine line;
    explicit Allpass(size_t length) : line(length) {}
    float Run(float x)
    {
        const float delayed = line.Read();
        line.Write(x + delayed * 0.5f);
        return delayed - x;
    }
};

} // namespace

Signal MakeSignal(double seconds, int rate, int channels)
{
    Signal s;
    s.rate = rate;
    s.channels = channels;
    s.samples.assign(size_t(std::max(0.0, seconds) * rate + 0.5) * channels, 0.0f);
    return s;
}

size_t SignalFrames(const Signal& s) { return s.samples.size() / size_t(s.channels); }
double SignalSeconds(const Signal& s) { return double(SignalFrames(s)) / s.rate; }

void MixSample(Signal* s, long frame, int channel, float v, bool wrap)
{
    const long frames = long(SignalFrames(*s));
    if (frames == 0) return;
    if (wrap) {
        frame %= frames;
        // The remainder keeps the sign of frame: in 100 frames, -1 stays -1 above and becomes 99
        // here.
        if (frame < 0) frame += frames;
    } else if (frame < 0 || frame >= frames) {
        return;
    }
    s->samples[size_t(frame) * s->channels + channel] += v;
}

void MixPanned(Signal* s, long frame, float v, float pan, bool wrap)
{
    if (s->channels == 1) {
        MixSample(s, frame, 0, v, wrap);
        return;
    }
    // Equal power, scaled so that the centre keeps the level of a mono sample. Voices mix
    // long runs at one pan, so the gains of the last pan are kept (per thread).
    thread_local float lastPan = 0, left = 1, right = 1;
    // The starting values match pan 0, where PanGains gives 1 and 1, so a first call at the centre
    // needs no computation.
    if (pan != lastPan) {
        PanGains(pan, &left, &right);
        lastPan = pan;
    }
    MixSample(s, frame, 0, v * left, wrap);
    MixSample(s, frame, 1, v * right, wrap);
}

void PanGains(float pan, float* left, float* right)
{
    // Maps -1 .. 1 to 0 .. 90 degrees. The squares of the two gains sum to 2: hard left gives
    // 1.414 and 0.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * Pi / 4;
    *left = float(std::cos(angle) * std::sqrt(2.0));
    *right = float(std::sin(angle) * std::sqrt(2.0));
}

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

Noise MakeNoise(uint32_t seed)
{
    Noise n;
    // Zero is a fixed point of xorshift, so both a zero seed and a product that wraps round to
    // zero are replaced.
    n.state = seed ? seed * 2654435761u + 1u : 0x9E3779B9u;
    if (n.state == 0) n.state = 1;
    for (int i = 0; i < 4; ++i) NoiseUniform(&n);
    return n;
}

float NoiseUniform(Noise* n)
{
    uint32_t x = n->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n->state = x;
    // The top 24 bits fit a float exactly, so the largest result is 1 - 2^-24 and 1 is never
    // returned.
    return float((x >> 8) * (1.0 / 16777216.0));
}

float NoiseSigned(Noise* n) { return NoiseUniform(n) * 2.0f - 1.0f; }

float NextPink(PinkNoise* p)
{
    const float white = NoiseSigned(&p->white);
    // Three leaky sums with slow, medium and fast decay add up to a spectrum that falls with
    // frequency. All start at zero.
    p->b0 = 0.99765f * p->b0 + white * 0.0990460f;
    p->b1 = 0.96300f * p->b1 + white * 0.2965164f;
    p->b2 = 0.57000f * p->b2 + white * 1.0526913f;
    return (p->b0 + p->b1 + p->b2 + white * 0.1848f) * 0.25f;
}

float NextSine(Oscillator* o, double freq, int rate)
{
    const float v = float(std::sin(2 * Pi * o->phase));
    Advance(o, freq, rate);
    return v;
}

float NextTriangle(Oscillator* o, double freq, int rate)
{
    const double p = o->phase;
    const float v = float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    Advance(o, freq, rate);
    return v;
}

float NextSaw(Oscillator* o, double freq, int rate)
{
    const double dt = std::min(0.5, freq / rate);
    // Right at the wrap, the raw -1 minus PolyBlep's -1 gives 0, the middle of the jump.
    const float v = float(2 * o->phase - 1) - PolyBlep(o->phase, dt);
    Advance(o, freq, rate);
    return v;
}

float NextSquare(Oscillator* o, double freq, int rate)
{
    const double dt = std::min(0.5, freq / rate);
    const double p = o->phase;
    float v = p < 0.5 ? 1.0f : -1.0f;
    v += PolyBlep(p, dt);
    // The falling edge at half a cycle gets the same correction with the opposite sign; shifting
    // the phase by half puts that edge at 0.
    double q = p + 0.5;
    q -= std::floor(q);
    v -= PolyBlep(q, dt);
    Advance(o, freq, rate);
    return v;
}

namespace {
// Dividing by a0 here saves doing it per sample. z1 and z2 are left alone, so a running filter can
// be retuned without losing its state.
void SetNormalised(Biquad* f, double b0, double b1, double b2, double a0, double a1, double a2)
{
    f->b0 = float(b0 / a0);
    f->b1 = float(b1 / a0);
    f->b2 = float(b2 / a0);
    f->a1 = float(a1 / a0);
    f->a2 = float(a2 / a0);
}

// Keeps the frequency below half the sample rate, where sin(w) and with it alpha would reach 0; at
// 44100 the ceiling is 21609 Hz.
double Omega(int rate, double freq) { return 2 * Pi * std::clamp(freq, 1.0, rate * 0.49) / rate; }
} // namespace

void SetLowpass(Biquad* f, int rate, double freq, double q)
{
    const double w = Omega(rate, freq), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    SetNormalised(f, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void SetHighpass(Biquad* f, int rate, double freq, double q)
{
    const double w = Omega(rate, freq), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    SetNormalised(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void SetBandpass(Biquad* f, int rate, double freq, double q)
{
    const double w = Omega(rate, freq), c = std::cos(w), alpha = std::sin(w) / (2 * q);
    SetNormalised(f, alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

void SetPeak(Biquad* f, int rate, double freq, double q, double gainDb)
{
    // a is the square root of the linear gain, because the gain at the centre comes out as a * a:
    // 6 dB gives a = 1.41 and a gain of 2.
    const double a = std::pow(10.0, gainDb / 40), w = Omega(rate, freq), c = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    SetNormalised(f, 1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

float RunBiquad(Biquad* f, float x)
{
    // Transposed direct form II.
    const float y = f->b0 * x + f->z1;
    // Uses z2 from the previous sample, so it must run before z2 is replaced.
    f->z1 = f->b1 * x - f->a1 * y + f->z2;
    f->z2 = f->b2 * x - f->a2 * y;
    return y;
}

void SetOnePoleCutoff(OnePole* f, int rate, double freq)
{
    f->k = float(1 - std::exp(-2 * Pi * freq / rate));
}

float RunOnePole(OnePole* f, float x)
{
    f->y += (x - f->y) * f->k;
    return f->y;
}

float AttackDecay(double t, double attack, double tau)
{
    if (t < 0) return 0;
    // Skipped when attack is 0, so nothing divides by it and the envelope starts at 1.
    if (t < attack) return float(t / attack);
    return float(std::exp(-(t - attack) / tau));
}

float Adsr(double t, double attack, double decay, double sustain, double gate, double release)
{
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        return sustain + (1 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4));
    };
    if (t < gate) return float(held(t));
    // The release starts from the level reached at the gate, even during the attack: attack 0.1
    // and gate 0.05 release from 0.5 without a jump.
    return float(held(gate) * std::exp(-(t - gate) / std::max(release, 1e-4)));
}

float FmSampleAt(const FmVoice& v, double t)
{
    const double depth = v.index * (v.indexEnd + (1 - v.indexEnd) * std::exp(-t / v.indexTau));
    const double modulator = std::sin(2 * Pi * v.freq * v.ratio * t) * depth;
    return float(std::sin(2 * Pi * v.freq * t + modulator));
}

void ApplyEcho(Signal* s, double delay, float feedback, float wet, bool wrap, double dampHz)
{
    const size_t length = size_t(delay * s->rate);
    if (length == 0) return;
    const size_t frames = SignalFrames(*s);
    const int ch = s->channels;
    std::vector<DelayLine> lines(ch, DelayLine(length));
    std::vector<OnePole> damp(ch);
    for (OnePole& d : damp) SetOnePoleCutoff(&d, s->rate, dampHz);
    std::vector<float> dry(s->samples);
    const int passes = wrap ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool output = pass == passes - 1;
        for (size_t i = 0; i < frames; ++i) {
            // Two slots, so a signal may have one or two channels here.
            float in[2] = {dry[i * ch], ch > 1 ? dry[i * ch + 1] : 0.0f};
            float echoed[2];
            for (int c = 0; c < ch; ++c) echoed[c] = lines[c].Read();
            if (ch == 1) {
                lines[0].Write(in[0] + RunOnePole(&damp[0], echoed[0]) * feedback);
            } else {
                // Ping-pong: the left input feeds the right line and each line feeds the other.
                const float mono = (in[0] + in[1]) * 0.5f;
                lines[0].Write(mono + RunOnePole(&damp[0], echoed[1]) * feedback);
                lines[1].Write(RunOnePole(&damp[1], echoed[0]) * feedback);
            }
            if (output)
                for (int c = 0; c < ch; ++c) s->samples[i * ch + c] = in[c] + echoed[c] * wet;
        }
    }
}

void ApplyReverb(Signal* s, float size, float damp, float wet, bool wrap)
{
    static const int combTuning[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpassTuning[4] = {556, 441, 341, 225};
    const int spread = 23;
    // The tunings count samples at 44100 Hz; scaling keeps the delay times alike at other rates,
    // so 1116 becomes 1214 at 48000.
    const double scale = s->rate / 44100.0;
    const float feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    const float damping = 0.4f * std::clamp(damp, 0.0f, 1.0f);
    const size_t frames = SignalFrames(*s);
    const int ch = s->channels;
    // The second side still needs the original left input after the first side has been written
    // back.
    std::vector<float> dry(s->samples);
    for (int c = 0; c < ch; ++c) {
        std::vector<Comb> combs;
        std::vector<Allpass> allpasses;
        // The right side's delays are 23 samples longer before scaling, so the two tails differ.
        for (int k = 0; k < 8; ++k) combs.emplace_back(size_t((combTuning[k] + c * spread) * scale));
        for (int k = 0; k < 4; ++k)
            allpasses.emplace_back(size_t((allpassTuning[k] + c * spread) * scale));
        const int passes = wrap ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const bool output = pass == passes - 1;
            for (size_t i = 0; i < frames; ++i) {
                // Both sides hear the sum, so the tail is wide even for a centred sound.
                float in = dry[i * ch];
                if (ch > 1) in = (in + dry[i * ch + 1]) * 0.5f;
                in *= 0.03f;
                float out = 0;
                for (Comb& comb : combs) out += comb.Run(in, feedback, damping);
                for (Allpass& allpass : allpasses) out = allpass.Run(out);
                if (output) s->samples[i * ch + c] = dry[i * ch + c] + out * wet;
            }
        }
    }
}

void ApplyBiquad(Signal* s, const Biquad& design, bool wrap)
{
    for (int c = 0; c < s->channels; ++c) {
        Biquad f = design;
        f.z1 = f.z2 = 0;
        RunChannel(s, c, wrap, [&](float x) { return RunBiquad(&f, x); });
    }
}

void ApplySaturation(Signal* s, float drive)
{
    // Makes full scale map to full scale: with drive 2, 0.5 becomes about 0.79 while 1 stays 1.
    // drive must not be 0.
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : s->samples) x = std::tanh(x * drive) * norm;
}

float PeakOf(const Signal& s)
{
    float peak = 0;
    for (float x : s.samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

double LoudestWindowDb(const Signal& s, double seconds)
{
    const size_t frames = SignalFrames(s);
    const size_t window = std::clamp<size_t>(size_t(seconds * s.rate), 1, std::max<size_t>(frames, 1));
    const int ch = s.channels;
    double sum = 0, loudest = 0;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < ch; ++c) sum += double(s.samples[i * ch + c]) * s.samples[i * ch + c];
        // Sliding sum: the frame that leaves the window is taken out again, so the work per frame
        // does not depend on the window's length.
        if (i >= window)
            for (int c = 0; c < ch; ++c) {
                const double old = s.samples[(i - window) * ch + c];
                sum -= old * old;
            }
        loudest = std::max(loudest, sum);
    }
    const double rms = std::sqrt(std::max(loudest, 0.0) / double(window * ch));
    // The floor keeps the logarithm finite: silence or an empty signal gives -180 dB.
    return 20 * std::log10(std::max(rms, 1e-9));
}

void ScaleSignal(Signal* s, float gain)
{
    for (float& x : s->samples) x *= gain;
}

void NormalizePeak(Signal* s, double peakDb)
{
    const float peak = PeakOf(*s);
    if (peak <= 0) return;
    ScaleSignal(s, float(std::pow(10.0, peakDb / 20) / peak));
}

void FadeEdges(Signal* s, double seconds)
{
    const size_t frames = SignalFrames(*s);
    // At most half the frames, so the two fades do not overlap. With n = 0 the loop is skipped and
    // nothing divides by it.
    const size_t n = std::min(frames / 2, size_t(seconds * s->rate));
    for (size_t i = 0; i < n; ++i) {
        const float g = float(0.5 - 0.5 * std::cos(Pi * i / n));
        for (int c = 0; c < s->channels; ++c) {
            s->samples[i * s->channels + c] *= g;
            s->samples[(frames - 1 - i) * s->channels + c] *= g;
        }
    }
}

void TrimSilence(Signal* s, float threshold, double minSeconds, double tailPad)
{
    const size_t frames = SignalFrames(*s);
    size_t last = 0;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < s->channels; ++c)
            if (std::fabs(s->samples[i * s->channels + c]) > threshold) last = i;
    // Keeps the larger of the minimum and the last loud frame plus the pad: last = 10000 with 0.05
    // s at 44100 gives 12205 frames. The cap below means the signal never grows.
    size_t keep = std::max(size_t(minSeconds * s->rate), last + size_t(tailPad * s->rate));
    keep = std::min(keep, frames);
    s->samples.resize(keep * s->channels);
}

void SignalToPcm16(const Signal& s, std::vector<int16_t>* out)
{
    out->resize(s.samples.size());
    for (size_t i = 0; i < s.samples.size(); ++i) {
        // Clamping first keeps the product within int16_t; -1 maps to -32767, not -32768.
        const float v = std::clamp(s.samples[i], -1.0f, 1.0f) * 32767.0f;
        (*out)[i] = int16_t(std::lround(v));
    }
}

bool WriteSignalOgg(const std::string& path, const Signal& s, float quality)
{
    std::vector<int16_t> pcm;
    SignalToPcm16(s, &pcm);
    OggEncodeParams params;
    params.channels = s.channels;
    params.rate = s.rate;
    params.quality = quality;
    return WriteOggVorbis(path, pcm.data(), SignalFrames(s), params);
}
