// Every sound effect of the game, the crusher's working loop and "sounds.ini".
// One family of sounds: watery bubbles and soft plops for creation and movement, glassy
// pops for explosions that grow with the combo, metallic clicks for the menus, a motor for
// the crusher, chimes and fanfares for rewards. Effects peak at -6 dBFS so that several
// at once stay clear of clipping, and fade in and out over 5 ms so nothing clicks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "content/content.h"
#include "lib/synth.h"
#include "lib/voices.h"

namespace {

const int EffectRate = 44100;
const double EffectPeakDb = -6.0;
const float EffectQuality = 0.4f;

VoicePlace At(double start, float amp, float pan = 0) { return VoicePlace{start, amp, pan, false}; }

// --- bubbles and water -------------------------------------------------------------------

void BubbleCluster(Signal* s, double start, double spread, int count, double lowHz,
                   double highHz, float amp, uint32_t seed)
{
    Noise n = MakeNoise(seed);
    for (int i = 0; i < count; ++i) {
        const double t = start + spread * NoiseUniform(&n) * NoiseUniform(&n);
        const double f = lowHz * std::pow(highHz / lowHz, NoiseUniform(&n));
        const double length = 0.04 + 0.05 * NoiseUniform(&n) * (900 / f);
        AddBubble(s, At(t, amp * (0.5f + 0.5f * NoiseUniform(&n))), f, length,
                  0.4 + 0.5 * NoiseUniform(&n));
    }
}

void WaterWhoosh(Signal* s, double start, double length, double fromHz, double toHz, float amp,
                 uint32_t seed)
{
    AddNoiseBurst(s, At(start, amp), length, fromHz, toHz, 1.2, length * 0.45, length * 0.25, seed);
}

// --- the effects -------------------------------------------------------------------------

void BonusCreate(Signal* s)
{
    // A bonus is born: a rising sparkle over a burst of bubbles.
    BubbleCluster(s, 0.0, 0.25, 10, 500, 1400, 0.5f, 11);
    const int notes[4] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i) AddBell(s, At(0.05 + 0.06 * i, 0.35f), Midi(notes[i]), 3.0, 2.0, 0.18, 0.55);
}

void BonusSlow(Signal* s)
{
    // Slow motion: a tone that sags like a tape winding down.
    AddGlide(s, At(0, 0.6f), 660, 180, 0.85, 0.01, 0.5, 1, 5.0, 0.02);
    AddGlide(s, At(0, 0.3f), 990, 270, 0.85, 0.01, 0.4, 0, 5.0, 0.02);
    BubbleCluster(s, 0.0, 0.6, 6, 300, 600, 0.25f, 12);
}

void BonusBack(Signal* s)
{
    // Move back: a reversed swell that snaps off, then two falling steps.
    AddNoiseBurst(s, At(0, 0.6f), 0.35, 400, 3000, 1.5, 0.33, 0.05, 13);
    AddGlide(s, At(0.3, 0.45f), 880, 660, 0.18, 0.005, 0.1, 1);
    AddGlide(s, At(0.45, 0.45f), 660, 440, 0.25, 0.005, 0.12, 1);
}

void BonusStop(Signal* s)
{
    // Stop: a heavy latch falls shut.
    AddClick(s, At(0, 0.7f), 900, 0.02);
    AddThump(s, At(0, 0.8f), 220, 90, 0.03, 0.08, 0.4);
    AddClick(s, At(0.14, 0.6f), 620, 0.03);
    AddThump(s, At(0.14, 0.7f), 160, 60, 0.04, 0.12, 0.4);
}

void BonusBlow(Signal* s)
{
    // The bomb is handed over: a fizzing fuse lit with a spark.
    AddGlassPop(s, At(0, 0.5f), 1800, 0.05, 14);
    AddNoiseBurst(s, At(0.02, 0.35f), 0.6, 5000, 2500, 3.0, 0.02, 0.25, 15);
    AddThump(s, At(0, 0.5f), 200, 70, 0.05, 0.15, 0.5);
}

void BonusJoker(Signal* s)
{
    // The joker: a quick magic arpeggio of a major chord.
    const int notes[6] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i)
        AddBell(s, At(0.05 * i, 0.32f, 0), Midi(notes[i]), 2.0, 1.2, 0.25, 0.75 - 0.05 * i);
}

void BonusAim(Signal* s)
{
    // The aiming beam powers up: a clean rising tone with a shimmer.
    AddGlide(s, At(0, 0.45f), 300, 1200, 0.6, 0.05, 0.5, 1, 7, 0.01);
    AddGlide(s, At(0, 0.25f), 600, 2400, 0.6, 0.05, 0.4, 0, 7, 0.01);
    AddBell(s, At(0.5, 0.3f), 1200, 3.5, 1.0, 0.15, 0.3);
}

void BonusLost(Signal* s)
{
    // A missed bonus sinks into the sand: a falling minor third and a soft plop.
    AddGlide(s, At(0, 0.45f), Midi(76), Midi(75), 0.22, 0.005, 0.15, 1);
    AddGlide(s, At(0.2, 0.45f), Midi(72), Midi(68), 0.35, 0.005, 0.2, 1);
    AddBubble(s, At(0.45, 0.3f), 350, 0.12, -0.3);
}

void Explosion(Signal* s, double boomHz, double length, float boomAmp, float noiseAmp, uint32_t seed)
{
    AddThump(s, At(0, boomAmp), boomHz * 3, boomHz, 0.06, length * 0.25, length);
    AddNoiseBurst(s, At(0, noiseAmp), length, 2500, 180, 0.7, 0.004, length * 0.22, seed);
    BubbleCluster(s, 0.05, length * 0.6, 18, 200, 900, 0.3f, seed + 1);
}

void BonusBombExplode(Signal* s) { Explosion(s, 45, 1.4, 0.9f, 0.8f, 16); }

void BallsCreate(Signal* s)
{
    // A new train rolls in: a rumbling gush of bubbles.
    AddNoiseBurst(s, At(0, 0.35f), 0.9, 300, 150, 0.8, 0.1, 0.3, 17);
    BubbleCluster(s, 0.0, 0.7, 24, 250, 800, 0.45f, 18);
}

// Ball explosions: glassy pops that grow brighter and fuller with the combo. Combo level
// 0 is the plainest, 3 the biggest.
void BallsExplode(Signal* s, int level)
{
    const uint32_t seed = 20 + level * 7;
    const int pops = 1 + level;
    Noise n = MakeNoise(seed);
    for (int i = 0; i < pops; ++i) {
        const double t = i * 0.045;
        AddGlassPop(s, At(t, 0.55f - 0.05f * i), 1500 + 500 * level + 400 * NoiseUniform(&n),
                    0.05 + 0.02 * level, seed + i);
    }
    AddBubble(s, At(0.0, 0.3f), 500 - 60 * level, 0.1, 0.5);
    if (level >= 1) AddThump(s, At(0, 0.25f + 0.15f * level), 180, 70, 0.03, 0.06 + 0.04 * level, 0.4);
    if (level >= 2) {
        const int chord[3] = {84, 88, 91};
        for (int i = 0; i < 3; ++i) AddBell(s, At(0.05 + 0.03 * i, 0.18f), Midi(chord[i]), 3.0, 1.5, 0.2, 0.6);
        AddNoiseBurst(s, At(0, 0.25f), 0.5, 6000, 3000, 2.0, 0.005, 0.1, seed + 9);
    }
    if (level >= 3) {
        const int sparkle[5] = {91, 95, 98, 103, 100};
        for (int i = 0; i < 5; ++i) AddBell(s, At(0.15 + 0.06 * i, 0.15f), Midi(sparkle[i]), 3.5, 1.0, 0.15, 0.45);
        BubbleCluster(s, 0.1, 0.6, 14, 600, 1800, 0.22f, seed + 10);
    }
}

void FishIn(Signal* s)
{
    // A fish is caught in a bubble: a big bubble swells with a rising bloop.
    AddGlide(s, At(0, 0.55f), 220, 560, 0.35, 0.02, 0.12);
    AddBubble(s, At(0.1, 0.3f), 700, 0.08);
}

void FishOut(Signal* s)
{
    // The bubble shrinks away: a falling blub.
    AddGlide(s, At(0, 0.55f), 560, 180, 0.35, 0.01, 0.12);
    AddBubble(s, At(0.05, 0.25f), 400, 0.08, -0.3);
}

void FishExplode(Signal* s)
{
    // A fish is saved: the bubble pops and a happy chirp swims away.
    AddGlassPop(s, At(0, 0.45f), 1300, 0.04, 30);
    AddGlide(s, At(0.08, 0.35f), Midi(84), Midi(91), 0.12, 0.005, 0.08, 1);
    AddGlide(s, At(0.2, 0.35f), Midi(88), Midi(96), 0.15, 0.005, 0.1, 1);
    BubbleCluster(s, 0.05, 0.3, 8, 700, 1600, 0.25f, 31);
}

void Second(Signal* s)
{
    // One second of the stop bonus passes: a dry wooden tick.
    AddClick(s, At(0, 0.8f), 1400, 0.008);
    AddThump(s, At(0, 0.3f), 900, 600, 0.01, 0.015, 0.06);
}

void BallsOut(Signal* s)
{
    // A shot leaves the field and sinks away: a gurgle going down.
    AddGlide(s, At(0, 0.4f), 500, 160, 0.6, 0.01, 0.25, 1);
    BubbleCluster(s, 0.05, 0.4, 10, 200, 500, 0.3f, 32);
}

// When the bomb's countdown shows its numbers and when it goes off, in seconds after it
// sticks in a train (which is when this sound starts).
const double BombCountdown[3] = {0.7, 1.3, 1.9};
const double BombBlast = 2.44;

void BombTimer(Signal* s)
{
    // The bomb sticks with a metallic clunk and arms itself, then a clock ticks faster
    // and faster: a bright beep, rising, at each number of the countdown (3, 2, 1), and a
    // fizzing fuse over the last half second that stops dead when the bomb goes off.
    AddThump(s, At(0, 0.55f), 320, 120, 0.02, 0.05, 0.15);
    AddClick(s, At(0.004, 0.5f), 950, 0.02);
    AddClick(s, At(0.09, 0.35f), 2100, 0.006);
    AddClick(s, At(0.13, 0.35f), 2500, 0.006);
    // Tick spacing in each stretch of the countdown, then the beeps.
    const double from[4] = {0.22, BombCountdown[0], BombCountdown[1], BombCountdown[2]};
    const double to[4] = {BombCountdown[0], BombCountdown[1], BombCountdown[2], BombBlast - 0.03};
    const double step[4] = {0.12, 0.1, 0.075, 0.05};
    for (int k = 0; k < 4; ++k)
        for (double t = from[k] + (k == 0 ? 0 : step[k]); t < to[k] - 0.02; t += step[k])
            AddClick(s, At(t, 0.22f + 0.04f * k), 2800 + 200 * k, 0.004);
    const int beep[3] = {88, 90, 93};
    for (int i = 0; i < 3; ++i) {
        AddClick(s, At(BombCountdown[i], 0.5f), 3200, 0.004);
        AddGlide(s, At(BombCountdown[i], 0.5f), Midi(beep[i]), Midi(beep[i]), 0.13, 0.003, 0.05, 0);
        AddGlide(s, At(BombCountdown[i], 0.2f), Midi(beep[i] + 12), Midi(beep[i] + 12), 0.09, 0.003, 0.03, 0);
    }
    const double fuse = BombCountdown[2] + 0.05;
    AddNoiseBurst(s, At(fuse, 0.3f), BombBlast - fuse, 3000, 8000, 2.0, BombBlast - fuse, 10.0, 131);
}

void BallsHit(Signal* s, int variant)
{
    // A shot lands in a train: a glassy knock, four pitches so repeats do not drone.
    const double base[4] = {780, 880, 990, 700};
    AddClick(s, At(0, 0.5f), base[variant] * 1.8, 0.01);
    AddGlassPop(s, At(0, 0.35f), base[variant] * 2, 0.025, 40 + variant);
    AddThump(s, At(0, 0.4f), 300, 150, 0.02, 0.04, 0.15);
}

void PusherAcc(Signal* s)
{
    // The empty pusher revs up and races off: a motor climbing in pitch.
    AddGlide(s, At(0, 0.35f), 70, 260, 1.2, 0.05, 0.6, 2, 18, 0.04);
    AddGlide(s, At(0, 0.25f), 140, 520, 1.2, 0.05, 0.5, 3, 18, 0.04);
    AddNoiseBurst(s, At(0, 0.3f), 1.2, 400, 2000, 1.0, 0.2, 0.5, 50);
}

void PusherExplode(Signal* s)
{
    // A pusher meets the train ahead: a metallic bang.
    Explosion(s, 70, 1.0, 0.7f, 0.6f, 51);
    AddClick(s, At(0, 0.6f), 1100, 0.04);
    AddClick(s, At(0.02, 0.5f), 1650, 0.05);
}

void PusherDie(Signal* s)
{
    // A pusher reaches the crusher: crunched, then gone with a gulp.
    AddNoiseBurst(s, At(0, 0.6f), 0.5, 1200, 300, 1.0, 0.005, 0.15, 52);
    AddClick(s, At(0, 0.5f), 700, 0.03);
    AddClick(s, At(0.07, 0.5f), 560, 0.03);
    AddClick(s, At(0.13, 0.4f), 480, 0.04);
    AddGlide(s, At(0.25, 0.4f), 300, 90, 0.6, 0.01, 0.25);
}

void CrusherEat(Signal* s)
{
    // A ball reaches the crusher and a life is lost: a heavy grinding crunch.
    AddThump(s, At(0, 0.8f), 120, 40, 0.1, 0.4, 1.4);
    Noise n = MakeNoise(53);
    for (int i = 0; i < 9; ++i) {
        const double t = 0.02 + i * 0.09 + 0.03 * NoiseUniform(&n);
        AddClick(s, At(t, 0.45f), 300 + 200 * NoiseUniform(&n), 0.03);
        AddNoiseBurst(s, At(t, 0.35f), 0.12, 900, 400, 1.5, 0.003, 0.04, 54 + i);
    }
    AddGlide(s, At(0.6, 0.35f), 200, 55, 0.8, 0.02, 0.3, 2);
}

void ShipSwap(Signal* s)
{
    // The held balls trade places: a quick two-tone flip.
    AddClick(s, At(0, 0.5f), 1300, 0.006);
    AddGlide(s, At(0.01, 0.4f), 500, 900, 0.07, 0.004, 0.04, 1);
    AddGlide(s, At(0.07, 0.4f), 900, 600, 0.07, 0.004, 0.04, 1);
}

void ShipThrow(Signal* s)
{
    // A ball is fired: a soft pneumatic thwup with a trail of bubbles.
    AddNoiseBurst(s, At(0, 0.6f), 0.2, 2500, 700, 1.2, 0.005, 0.05, 60);
    AddThump(s, At(0, 0.5f), 260, 120, 0.03, 0.05, 0.2);
    BubbleCluster(s, 0.03, 0.15, 5, 600, 1200, 0.25f, 61);
}

void GameLife(Signal* s)
{
    // A rank promotion: a warm rising chime on a major chord.
    const int notes[5] = {62, 66, 69, 74, 78};
    for (int i = 0; i < 5; ++i)
        AddBell(s, At(0.1 * i, 0.28f), Midi(notes[i]), 1.0, 1.5, 0.5, 1.45 - 0.1 * i);
    AddPadNote(s, At(0.1, 0.18f), Midi(50), 0.8, 0.2, 0.3, 1200, 62);
}

void ButtonClick(Signal* s, int variant)
{
    // The four clicks are played together from a random first one; their pitches form a
    // chord so the stack sounds like one crisp metallic click.
    const double pitch[4] = {2400, 3000, 3600, 4500};
    AddClick(s, At(0, 0.7f), pitch[variant], 0.006 + 0.002 * variant);
    AddThump(s, At(0, 0.2f), 1200 - 200 * variant, 700, 0.005, 0.01, 0.05);
}

void Fanfare(Signal* s, const int* melody, const double* beats, int count, double beat,
             double chordRoot, float amp)
{
    double t = 0;
    for (int i = 0; i < count; ++i) {
        const double length = beats[i] * beat;
        // Two brass voices a third apart in spirit: the tune and its octave, with a bell
        // on top for sparkle.
        AddBrass(s, At(t, amp, -0.15f), Midi(melody[i]), length * 0.92, 2600);
        AddBrass(s, At(t, amp * 0.45f, 0.15f), Midi(melody[i] - 12), length * 0.92, 1800);
        AddBell(s, At(t, amp * 0.35f), Midi(melody[i] + 12), 1.0, 2.0, length, length + 0.3);
        t += length;
    }
    const int chord[4] = {0, 4, 7, 12};
    for (int k = 0; k < 4; ++k)
        AddPadNote(s, At(0, 0.12f, -0.5f + 0.33f * k), Midi(chordRoot + chord[k]), t, 0.05, 0.4, 2500, 70 + k);
}

void GameWin(Signal* s)
{
    // A level won: a short bright fanfare.
    const int melody[5] = {74, 78, 81, 78, 86};
    const double beats[5] = {1, 1, 1, 0.5, 2.5};
    Fanfare(s, melody, beats, 5, 0.15, 62, 0.3f);
    BubbleCluster(s, 0.0, 1.0, 12, 700, 1800, 0.15f, 71);
}

void GameFinish(Signal* s)
{
    // The goal is reached: a bright three-note call.
    const int melody[3] = {79, 83, 86};
    const double beats[3] = {1, 1, 3};
    Fanfare(s, melody, beats, 3, 0.12, 67, 0.3f);
}

void GameEnd(Signal* s)
{
    // The whole sea is saved: the longer fanfare of the ending.
    const int melody[12] = {62, 66, 69, 74, 73, 71, 69, 71, 73, 74, 78, 81};
    const double beats[12] = {1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 5};
    Fanfare(s, melody, beats, 12, 0.22, 50, 0.28f);
    for (int i = 0; i < 8; ++i) AddBell(s, At(3.6 + 0.09 * i, 0.12f), Midi(86 + (i % 4) * 3), 3.0, 1.0, 0.4, 1.2);
    BubbleCluster(s, 0.0, 5.0, 40, 500, 1800, 0.12f, 72);
}

void Logo(Signal* s)
{
    // The opening sting: a deep swell rising out of the water into a chord.
    AddPadNote(s, At(0, 0.25f, -0.3f), Midi(38), 1.6, 0.6, 0.8, 700, 80);
    AddPadNote(s, At(0, 0.22f, 0.3f), Midi(45), 1.6, 0.7, 0.8, 900, 81);
    const int notes[4] = {69, 74, 78, 81};
    for (int i = 0; i < 4; ++i) AddBell(s, At(0.8 + 0.12 * i, 0.22f), Midi(notes[i]), 1.0, 1.8, 0.6, 1.6);
    BubbleCluster(s, 0.0, 1.2, 20, 300, 1200, 0.18f, 82);
    WaterWhoosh(s, 0.0, 1.0, 200, 1500, 0.25f, 83);
}

void InfoShow(Signal* s) { WaterWhoosh(s, 0, 0.4, 500, 2000, 0.6f, 90); AddClick(s, At(0.3, 0.3f), 2200, 0.008); }
void InfoHide(Signal* s) { WaterWhoosh(s, 0, 0.4, 2000, 500, 0.6f, 91); AddClick(s, At(0.32, 0.3f), 1700, 0.008); }

void MenuShow(Signal* s)
{
    WaterWhoosh(s, 0, 0.55, 300, 1800, 0.5f, 92);
    BubbleCluster(s, 0.05, 0.45, 10, 500, 1400, 0.35f, 93);
}

void MenuHide(Signal* s)
{
    WaterWhoosh(s, 0, 0.55, 1800, 300, 0.5f, 94);
    BubbleCluster(s, 0.0, 0.45, 10, 350, 900, 0.35f, 95);
}

void LevelNext(Signal* s)
{
    // The scene scrolls on to the next level: a long sweep of water with bubbles.
    WaterWhoosh(s, 0, 1.3, 250, 1200, 0.55f, 96);
    BubbleCluster(s, 0.2, 1.0, 22, 300, 1300, 0.3f, 97);
    AddBell(s, At(0.9, 0.2f), Midi(81), 1.0, 1.2, 0.3, 0.55);
}

void Whirl(Signal* s, double fromHz, double toHz, double length, uint32_t seed)
{
    // A whirlpool: noise swirling through a sweeping band, with a wobbling tone inside.
    const double swirlHz = 9;
    AddNoiseBurst(s, At(0, 0.55f), length, fromHz, toHz, 4.0, length * 0.3, length * 0.35, seed);
    AddGlide(s, At(0, 0.25f), fromHz / 2, toHz / 2, length, length * 0.3, length * 0.35, 1, swirlHz, 0.08);
    BubbleCluster(s, 0.0, length * 0.8, 10, 300, 900, 0.2f, seed + 1);
}

void WhirpShot(Signal* s) { Whirl(s, 1500, 250, 0.9, 100); }
void WhirpUp(Signal* s) { Whirl(s, 250, 1600, 1.0, 102); }
void WhirpDown(Signal* s) { Whirl(s, 1600, 200, 1.0, 104); }

void AmbBubble(Signal* s) { BubbleCluster(s, 0, 1.1, 26, 350, 1500, 0.5f, 110); }

void AmbThree(Signal* s)
{
    AddBubble(s, At(0.0, 0.6f), 520, 0.09);
    AddBubble(s, At(0.22, 0.5f), 610, 0.08);
    AddBubble(s, At(0.41, 0.55f), 470, 0.1);
}

void AmbOne(Signal* s) { AddBubble(s, At(0, 0.7f), 300, 0.18, 0.7); }

void AmbSplash(Signal* s)
{
    // A splash somewhere above: bright noise falling off into drops.
    AddNoiseBurst(s, At(0, 0.6f), 0.6, 4000, 1200, 0.8, 0.01, 0.12, 112);
    BubbleCluster(s, 0.05, 0.6, 16, 700, 2200, 0.3f, 113);
}

// --- the crusher's working loop ----------------------------------------------------------

// A machine turning at a steady pace: a motor hum, a grinding band of noise that swells
// with each turn, a clank at every turn and a hydraulic breath every four. Every period
// divides the loop length, and every tail wraps, so the loop has no seam.
Signal CrusherWork()
{
    const int rate = 22050;
    const double seconds = 64;
    Signal s = MakeSignal(seconds, rate, 1);
    const size_t frames = SignalFrames(s);
    Noise noise = MakeNoise(120);
    Oscillator motor, motor2;
    const double turn = 1.0; // seconds per turn
    Biquad grind;
    SetBandpass(&grind, rate, 700, 2.0);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The motor wanders by a few hertz over the loop (4 slow cycles per loop).
        const double f = 55 * (1 + 0.02 * std::sin(2 * 3.14159265358979 * 4 * t / seconds));
        const float hum = 0.35f * NextSaw(&motor, f, rate) + 0.2f * NextSquare(&motor2, f * 2, rate);
        const double phase = std::fmod(t, turn) / turn;
        const float swell = float(0.5 + 0.5 * std::sin(2 * 3.14159265358979 * phase));
        const float scrape = RunBiquad(&grind, NoiseSigned(&noise)) * (0.3f + 0.7f * swell * swell);
        s.samples[i] = hum * 0.5f + scrape * 0.9f;
    }
    // Tame the motor's buzz; the filter runs around the loop so its start matches its end.
    Biquad low;
    SetLowpass(&low, rate, 1800, 0.7);
    ApplyBiquad(&s, low, true);
    for (int k = 0; k < int(seconds / turn); ++k) {
        const double t = k * turn + 0.55;
        AddClick(&s, VoicePlace{t, 0.5f, 0, true}, 420 + 30 * (k % 3), 0.035);
        AddThump(&s, VoicePlace{t, 0.4f, 0, true}, 140, 60, 0.02, 0.08, 0.3);
        if (k % 4 == 3)
            AddNoiseBurst(&s, VoicePlace{k * turn + 0.1, 0.35f, 0, true}, 0.7, 3000, 1200, 0.9,
                          0.25, 0.2, 130 + k);
    }
    ApplyEcho(&s, 0.137, 0.3f, 0.3f, true, 2000);
    return s;
}

// --- the list ----------------------------------------------------------------------------

struct Effect {
    const char* name;  // file name inside the Sound folder
    double seconds;    // rendered length; silent tails are trimmed
    void (*make)(Signal*);
    // How loud the effect should sound in the mix: its loudest 50 ms, in dB below full
    // scale, after its "sounds.ini" volume. The volume is worked out from what was made.
    double loudnessDb;
    float reverb;      // wet level of the shared underwater room, 0 for none
    double lowpassHz = 0; // softens buzzy motors and noise; 0 for none
};

#define VARIANT(fn, k) [](Signal* s) { fn(s, k); }
const Effect Effects[] = {
    {"Bonus_Create.ogg", 0.9, BonusCreate, -21.0, 0.25f},
    {"Bonus_Slow.ogg", 1.0, BonusSlow, -21.0, 0.2f},
    {"Bonus_Back.ogg", 0.9, BonusBack, -21.0, 0.2f},
    {"Bonus_Stop.ogg", 0.6, BonusStop, -21.0, 0.15f},
    {"Bonus_Blow.ogg", 0.8, BonusBlow, -21.0, 0.2f},
    {"Bonus_Joker.ogg", 1.0, BonusJoker, -21.0, 0.3f},
    {"Bonus_Aim.ogg", 0.9, BonusAim, -22.0, 0.25f},
    {"Bonus_Lost.ogg", 0.8, BonusLost, -23.0, 0.2f},
    {"Bonus_Bomb_Explode.ogg", 1.5, BonusBombExplode, -16.0, 0.3f, 7000},
    {"Balls_Create.ogg", 1.0, BallsCreate, -25.0, 0.15f, 5000},
    // The match code plays Explode_3 for the first explosion of a combo, then _1, _4 and
    // _2 for longer chains: the files grow in that order.
    {"Balls_Explode_1.ogg", 0.7, VARIANT(BallsExplode, 1), -20.5, 0.2f},
    {"Balls_Explode_2.ogg", 1.3, VARIANT(BallsExplode, 3), -17.5, 0.3f},
    {"Balls_Explode_3.ogg", 0.5, VARIANT(BallsExplode, 0), -22.0, 0.15f},
    {"Balls_Explode_4.ogg", 1.0, VARIANT(BallsExplode, 2), -19.0, 0.25f},
    {"Fish_In.ogg", 0.5, FishIn, -23.0, 0.2f},
    {"Fish_Out.ogg", 0.5, FishOut, -23.0, 0.2f},
    {"Fish_Explode.ogg", 0.6, FishExplode, -20.0, 0.2f},
    {"Second.ogg", 0.08, Second, -22.0, 0.0f},
    {"Balls_Out.ogg", 0.8, BallsOut, -25.0, 0.2f},
    // Longer than an effect: it follows the bomb's countdown to the blast.
    {"Bomb_Timer.ogg", 2.5, BombTimer, -21.0, 0.05f},
    {"Balls_Hit_1.ogg", 0.2, VARIANT(BallsHit, 0), -24.0, 0.1f},
    {"Balls_Hit_2.ogg", 0.2, VARIANT(BallsHit, 1), -24.0, 0.1f},
    {"Balls_Hit_3.ogg", 0.2, VARIANT(BallsHit, 2), -24.0, 0.1f},
    {"Balls_Hit_4.ogg", 0.2, VARIANT(BallsHit, 3), -24.0, 0.1f},
    {"Pusher_Acc.ogg", 1.3, PusherAcc, -22.0, 0.15f, 3500},
    {"Pusher_Explode.ogg", 1.1, PusherExplode, -18.0, 0.25f},
    {"Pusher_Die.ogg", 1.0, PusherDie, -20.0, 0.2f, 6000},
    {"Crusher_Eat.ogg", 1.5, CrusherEat, -17.0, 0.25f, 6000},
    {"Ship_Swap.ogg", 0.16, ShipSwap, -27.0, 0.0f},
    {"Ship_Throw.ogg", 0.3, ShipThrow, -25.0, 0.1f},
    {"Game_Life.ogg", 1.5, GameLife, -19.0, 0.35f},
    {"Button_Click_01.ogg", 0.06, VARIANT(ButtonClick, 0), -28.0, 0.0f},
    {"Button_Click_02.ogg", 0.07, VARIANT(ButtonClick, 1), -28.0, 0.0f},
    {"Button_Click_03.ogg", 0.08, VARIANT(ButtonClick, 2), -28.0, 0.0f},
    {"Button_Click_04.ogg", 0.09, VARIANT(ButtonClick, 3), -28.0, 0.0f},
    {"Game_Win.ogg", 1.5, GameWin, -18.0, 0.35f},
    {"Game_Finish.ogg", 1.2, GameFinish, -19.0, 0.3f},
    {"Info_Hide.ogg", 0.45, InfoHide, -26.0, 0.15f, 5000},
    {"Info_Show.ogg", 0.45, InfoShow, -26.0, 0.15f, 5000},
    {"Menu_Hide.ogg", 0.6, MenuHide, -25.0, 0.2f, 5000},
    {"Menu_Show.ogg", 0.6, MenuShow, -25.0, 0.2f, 5000},
    {"Level_Next.ogg", 1.5, LevelNext, -22.0, 0.3f, 5000},
    {"whirp_shot.ogg", 1.0, WhirpShot, -20.0, 0.25f, 6000},
    {"whirp_up.ogg", 1.1, WhirpUp, -21.0, 0.25f, 6000},
    {"whirp_down.ogg", 1.1, WhirpDown, -21.0, 0.25f, 6000},
    {"amb_bubble.ogg", 1.3, AmbBubble, -29.0, 0.3f},
    {"amb_three.ogg", 0.7, AmbThree, -29.0, 0.3f},
    {"amb_one.ogg", 0.4, AmbOne, -29.0, 0.3f},
    {"amb_vspl.ogg", 0.9, AmbSplash, -28.0, 0.3f, 7000},
    {"Logo.ogg", 2.5, Logo, -18.0, 0.4f},
    {"Game_End.ogg", 6.0, GameEnd, -18.0, 0.4f},
};
#undef VARIANT
const int EffectCount = int(sizeof Effects / sizeof Effects[0]);

// Renders, finishes and writes one effect; percent receives its "sounds.ini" volume.
bool RenderEffect(const Effect& e, const std::string& folder, int* percent)
{
    Signal s = MakeSignal(e.seconds, EffectRate, 1);
    e.make(&s);
    if (e.lowpassHz > 0) {
        Biquad low;
        SetLowpass(&low, s.rate, e.lowpassHz, 0.7);
        ApplyBiquad(&s, low, false);
    }
    if (e.reverb > 0) ApplyReverb(&s, 0.55f, 0.5f, e.reverb, false);
    TrimSilence(&s, 0.0005f, 0.05, 0.02);
    // Fade first: a click's attack lies inside the fade, and the level is set on what stays.
    FadeEdges(&s, 0.005);
    NormalizePeak(&s, EffectPeakDb);
    // Sounds whose energy is packed tight seem louder than sparse ones of the same peak;
    // the volume table evens that out towards each effect's intended loudness.
    const double volume = std::pow(10.0, (e.loudnessDb - LoudestWindowDb(s, 0.05)) / 20);
    *percent = std::clamp(int(std::lround(volume * 100)), 5, 100);
    return WriteSignalOgg(folder + "/" + e.name, s, EffectQuality);
}

bool WriteVolumeTable(const std::string& path, const std::vector<int>& percents)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    for (int i = 0; i < EffectCount; ++i) std::fprintf(f, "%s %d\n", Effects[i].name, percents[i]);
    return std::fclose(f) == 0;
}

} // namespace

bool GenerateSounds(const std::string& root)
{
    const std::string folder = root + "/Sound";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    // The effects are independent; a few threads share them out by index, so the output
    // does not depend on which thread made which file.
    const int threads = 4;
    std::vector<char> ok(EffectCount + 1, 0);
    std::vector<int> percents(EffectCount, 100);
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w)
        workers.emplace_back([&, w] {
            for (int i = w; i < EffectCount; i += threads) ok[i] = RenderEffect(Effects[i], folder, &percents[i]);
            if (w == 0) ok[EffectCount] = WriteSignalOgg(folder + "/Crusher_Work.ogg", [] {
                Signal s = CrusherWork();
                NormalizePeak(&s, -3.0);
                return s;
            }(), EffectQuality);
        });
    for (std::thread& t : workers) t.join();
    for (char good : ok)
        if (!good) return false;
    return WriteVolumeTable(root + "/sounds.ini", percents);
}
