/*
 * Turns scale degrees into chords and writes timed notes onto the four buses of a Song, which are
 * then filtered, echoed and summed into one signal. MakeSong has to run first, since it sets the
 * tempo that every time is computed from and creates the buses; the parts then add to those buses
 * in any musical order, and MixSong comes last. Random seeds, accents and positions come from the
 * one generator in the Song, so adding, removing or reordering a part that draws from it changes
 * the random details of the parts after it.
 */
#include "lib/sequencer.h"

#include <algorithm>
#include <cmath>

#include "lib/voices.h"

// The extern declaration in the header gives this const array external linkage; without it the
// definition would be local to this source.
const int MajorScale[7] = {0, 2, 4, 5, 7, 9, 11};

namespace {

// Sets the loop flag that lets a tail wrap to the start. Each part places its notes through here.
VoicePlace Looped(double start, float amp, float pan) { return VoicePlace{start, amp, pan, true}; }

// Steps may lie outside 0 to 6, and scale must have seven entries.
int ScaleNote(int keyRoot, const int* scale, int step)
{
    // Rounds down for negative steps too, where plain division would round towards zero. Step -1
    // gives octave -1 and index 6, so in C major from 60 it yields 60 + 11 - 12 = 59.
    const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
    return keyRoot + scale[step - octave * 7] + 12 * octave;
}

} // namespace

// On degree 4 of a major scale at 60, size 3 takes steps 4, 6 and 8, giving 67, 71 and 74. A size
// outside 1 to MaxChordNotes is clamped.
Chord ChordOnDegree(int keyRoot, const int* scale, int degree, int size, bool sus4)
{
    Chord c{};
    c.count = std::clamp(size, 1, int(MaxChordNotes));
    for (int k = 0; k < c.count; ++k) {
        int step = degree + 2 * k;
        if (sus4 && k == 1) step = degree + 3;
        c.notes[k] = ScaleNote(keyRoot, scale, step);
    }
    // Folds the root into 36 to 47 whatever the key: 67 becomes 55, then 43. VoiceNear leaves this
    // field alone, so the bass note survives an inversion.
    c.root = c.notes[0];
    while (c.root >= 48) c.root -= 12;
    while (c.root < 36) c.root += 12;
    return c;
}

// Tries each allowed inversion at seven octave shifts and keeps the one whose mean pitch is
// nearest centre. For 67, 71, 74 and centre 60, the root position an octave down (mean 58.67)
// beats the first inversion an octave down (62.67), so the result is 55, 59, 62. An empty chord
// comes back unchanged.
Chord VoiceNear(const Chord& chord, int centre)
{
    // Stacked thirds never put two tones a second apart, so seventh and ninth chords keep
    // their stacking and only move by octaves; triads may also be inverted, which keeps
    // the pad's middle steady from chord to chord.
    auto mean = [](const Chord& c) {
        double sum = 0;
        for (int k = 0; k < c.count; ++k) sum += c.notes[k];
        return c.count ? sum / c.count : 0.0;
    };
    Chord best = chord;
    double bestDistance = 1e9;
    const int inversions = chord.count <= 3 ? chord.count : 1;
    Chord candidate = chord;
    for (int inv = 0; inv < inversions; ++inv) {
        for (int shift = -3; shift <= 3; ++shift) {
            Chord moved = candidate;
            for (int k = 0; k < moved.count; ++k) moved.notes[k] += 12 * shift;
            const double distance = std::fabs(mean(moved) - centre);
            // The strict comparison keeps the earlier candidate on a tie: the lower inversion,
            // then the lower shift.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = moved;
            }
        }
        // Next inversion: the lowest note goes up an octave.
        const int lowest = candidate.notes[0] + 12;
        for (int k = 0; k + 1 < candidate.count; ++k) candidate.notes[k] = candidate.notes[k + 1];
        candidate.notes[candidate.count - 1] = lowest;
    }
    return best;
}

void MakeSong(Song* song, double bpm, int beatsPerBar, int bars, int rate, uint32_t seed)
{
    song->bpm = bpm;
    song->beatsPerBar = beatsPerBar;
    song->bars = bars;
    // Reads the tempo and bar fields just stored, so they must be set first. One length and rate
    // for all buses lets MixSong add them index by index.
    const double seconds = SongSeconds(*song);
    song->pads = MakeSignal(seconds, rate, 2);
    song->echoes = MakeSignal(seconds, rate, 2);
    song->drums = MakeSignal(seconds, rate, 2);
    song->bass = MakeSignal(seconds, rate, 2);
    song->rng = MakeNoise(seed);
}

double BeatSeconds(const Song& song) { return 60.0 / song.bpm; }
double BarSeconds(const Song& song) { return BeatSeconds(song) * song.beatsPerBar; }
double SongSeconds(const Song& song) { return BarSeconds(song) * song.bars; }
// At 90 bpm in 4/4, bar 2 beat 1.5 is 2 * 2.667 + 1 = 6.333 seconds. A beat may be fractional or
// run past its bar.
double TimeAt(const Song& song, int bar, double beat) { return bar * BarSeconds(song) + beat * BeatSeconds(song); }

void PlayPad(Song* song, int bar, double beats, const Chord& chord, float amp, double cutoffHz)
{
    const double gate = beats * BeatSeconds(*song);
    const double start = TimeAt(*song, bar, 0);
    for (int k = 0; k < chord.count; ++k) {
        // Spreads the notes from left to right, -0.6, 0 and 0.6 for a triad; a single note sits in
        // the centre, which also avoids dividing by zero.
        const float pan = chord.count > 1 ? -0.6f + 1.2f * k / (chord.count - 1) : 0.0f;
        const uint32_t seed = uint32_t(NoiseUniform(&song->rng) * 1e6) + 1;
        AddPadNote(&song->pads, Looped(start, amp, pan), Midi(chord.notes[k]), gate,
                   std::min(1.2, gate * 0.3), 1.4, cutoffHz, seed);
    }
}

// Octave shifts of the chord, or inversions of a triad, make no difference here, because each tone
// is folded back into the same octave.
void PlayArpeggio(Song* song, int bar, double beats, const Chord& chord, int stepsPerBeat, int low,
                  float amp, bool plucked)
{
    // The chord's tones (up to four) in the octave from low, then the octave above,
    // walked up and down.
    int notes[8];
    const int tones = std::min(chord.count, 4);
    for (int k = 0; k < tones; ++k) {
        int n = chord.notes[k];
        while (n < low) n += 12;
        while (n >= low + 12) n -= 12;
        // Insertion sort: higher tones move up one place, so the walk climbs even when folding has
        // changed their order.
        int at = k;
        while (at > 0 && notes[at - 1] > n) {
            notes[at] = notes[at - 1];
            --at;
        }
        notes[at] = n;
    }
    for (int k = 0; k < tones; ++k) notes[tones + k] = notes[k] + 12;
    const int count = 2 * tones;
    const int steps = int(beats * stepsPerBeat);
    const double step = 1.0 / stepsPerBeat;
    for (int i = 0; i < steps; ++i) {
        // One round trip without repeating the top or bottom note. Three tones give count 6 and
        // cycle 10: steps 0 to 5 climb, step 6 maps to index 4, step 9 to 1, and step 10 starts
        // again at 0.
        const int cycle = 2 * count - 2;
        int index = cycle > 0 ? i % cycle : 0;
        if (index >= count) index = cycle - index;
        const bool strong = (i % stepsPerBeat) == 0;
        // Only steps off the beat draw a random number here.
        const float accent = strong ? 1.0f : 0.6f + 0.3f * NoiseUniform(&song->rng);
        const float pan = (i % 2 ? 0.35f : -0.35f);
        const double t = TimeAt(*song, bar, i * step);
        const double freq = Midi(notes[index]);
        if (plucked)
            AddPluck(&song->echoes, Looped(t, amp * accent, pan), freq, 0.9, 0.35f,
                     uint32_t(NoiseUniform(&song->rng) * 1e6) + 1);
        else
            AddBell(&song->echoes, Looped(t, amp * accent, pan), freq, 2.0, 0.9, 0.5, 1.6);
    }
}

void PlayBass(Song* song, int bar, double beat, int note, double beats, float amp, bool plucked)
{
    const double t = TimeAt(*song, bar, beat);
    const double length = beats * BeatSeconds(*song);
    const double f = Midi(note);
    if (plucked) {
        AddPluck(&song->bass, Looped(t, amp * 0.8f, 0), f, length, 0.25f,
                 uint32_t(NoiseUniform(&song->rng) * 1e6) + 1);
        AddGlide(&song->bass, Looped(t, amp * 0.6f, 0), f, f, length, 0.005, length * 0.6, 0);
    } else {
        // Sounds 0.3 seconds beyond its beats, so it overlaps a note that follows directly; the
        // quiet octave above adds the body.
        AddGlide(&song->bass, Looped(t, amp, 0), f, f, length + 0.3, 0.08, length * 0.9, 0);
        AddGlide(&song->bass, Looped(t, amp * 0.15f, 0), f * 2, f * 2, length + 0.3, 0.08, length * 0.5, 1);
    }
}

void PlayKick(Song* song, int bar, double beat, float amp)
{
    AddThump(&song->drums, Looped(TimeAt(*song, bar, beat), amp, 0), 120, 45, 0.035, 0.16, 0.5);
}

void PlaySnare(Song* song, int bar, double beat, float amp)
{
    const double t = TimeAt(*song, bar, beat);
    const uint32_t seed = uint32_t(NoiseUniform(&song->rng) * 1e6) + 1;
    AddNoiseBurst(&song->drums, Looped(t, amp, 0.1f), 0.25, 2200, 1400, 0.9, 0.002, 0.06, seed);
    AddThump(&song->drums, Looped(t, amp * 0.5f, 0.1f), 240, 180, 0.02, 0.05, 0.2);
}

void PlayHat(Song* song, int bar, double beat, float amp, bool open)
{
    const double t = TimeAt(*song, bar, beat);
    const uint32_t seed = uint32_t(NoiseUniform(&song->rng) * 1e6) + 1;
    // Open and closed hats differ only in the two time values chosen here.
    AddNoiseBurst(&song->drums, Looped(t, amp, -0.3f), open ? 0.3 : 0.08, 9000, 8000, 1.5, 0.001,
                  open ? 0.08 : 0.018, seed);
}

void PlayShaker(Song* song, int bar, double beat, float amp)
{
    const double t = TimeAt(*song, bar, beat);
    const uint32_t seed = uint32_t(NoiseUniform(&song->rng) * 1e6) + 1;
    AddNoiseBurst(&song->drums, Looped(t, amp, 0.4f), 0.1, 6500, 7000, 2.0, 0.012, 0.025, seed);
}

void PlayLead(Song* song, int bar, double beat, int note, double beats, float amp, float pan)
{
    const double t = TimeAt(*song, bar, beat);
    const double length = beats * BeatSeconds(*song);
    const double f = Midi(note);
    // Both layers take the same last two values, so the octave above moves with the fundamental.
    AddGlide(&song->echoes, Looped(t, amp, pan), f, f, length + 0.25, 0.03, length * 1.2, 1, 5.0, 0.004);
    AddGlide(&song->echoes, Looped(t, amp * 0.3f, pan), f * 2, f * 2, length + 0.2, 0.04, length * 0.6, 0, 5.0, 0.004);
}

void PlayChime(Song* song, int bar, double beat, int note, float amp, float pan)
{
    AddBell(&song->echoes, Looped(TimeAt(*song, bar, beat), amp, pan), Midi(note), 3.5, 1.2, 1.2, 3.5);
}

// The count is of bursts, not single bubbles: each has one to four, 0.07 seconds apart and sharing
// a pan. They go on the pads bus, so they get reverb but no echo.
void SprinkleBubbles(Song* song, int count, float amp)
{
    const double seconds = SongSeconds(*song);
    for (int i = 0; i < count; ++i) {
        const double t = seconds * NoiseUniform(&song->rng);
        const int burst = 1 + int(NoiseUniform(&song->rng) * 4);
        const float pan = NoiseSigned(&song->rng) * 0.8f;
        for (int b = 0; b < burst; ++b) {
            const double f = 400 + 900 * NoiseUniform(&song->rng);
            AddBubble(&song->pads, Looped(t + 0.07 * b, amp * (0.5f + 0.5f * NoiseUniform(&song->rng)), pan), f,
                      0.05 + 0.04 * NoiseUniform(&song->rng));
        }
    }
}

// Processes the echoes, drums and bass buses in place, so call it once, after the last part; a
// second call would echo and filter them again.
Signal MixSong(Song* song, double echoBeats, float echoFeedback, float reverbSize, float reverbWet,
               double peakDb)
{
    ApplyEcho(&song->echoes, echoBeats * BeatSeconds(*song), echoFeedback, 0.45f, true, 3500);
    // The echoes join the pads only after their own echo has run, so the pads stay free of it
    // while both share the reverb.
    Signal room = song->pads;
    for (size_t i = 0; i < room.samples.size(); ++i) room.samples[i] += song->echoes.samples[i];
    ApplyReverb(&room, reverbSize, 0.5f, reverbWet, true);
    ApplyReverb(&song->drums, 0.3f, 0.6f, 0.25f, true);
    // Keep the bass mono and clean below the rest.
    Biquad low;
    SetLowpass(&low, song->bass.rate, 900, 0.7);
    ApplyBiquad(&song->bass, low, true);
    Signal mix = room;
    for (size_t i = 0; i < mix.samples.size(); ++i)
        mix.samples[i] += song->drums.samples[i] + song->bass.samples[i];
    // A touch of saturation glues the parts and tames the odd peak.
    NormalizePeak(&mix, -3.0);
    // The first normalization gives the saturation the same peak level however many parts were
    // played; the second is needed because saturation changes the peak.
    ApplySaturation(&mix, 1.3f);
    NormalizePeak(&mix, peakDb);
    return mix;
}
