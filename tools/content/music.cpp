// The two music loops: a calm menu theme and a livelier game theme in the relative minor
// of the same key, so that the switch between them never jars. Each is a whole number
// of bars whose tails wrap to the start, so the game's stream loops without a seam.
#include <filesystem>
#include <string>
#include <thread>

#include "content/content.h"
#include "lib/sequencer.h"

namespace {

const int MusicRate = 44100;
const float MusicQuality = 0.5f;
const double MusicPeakDb = -2.0;
const int KeyD = 50; // D3: both themes use the notes of D major

struct Step {
    int degree, size;
    bool sus4;
};

// The menu: slow and spacious. Pads hold each chord for a bar, a soft bell arpeggio
// walks through it, a sine bass breathes underneath and a sparse chime melody floats over
// the middle part.
Signal MenuTheme()
{
    Song song;
    MakeSong(&song, 68, 4, 20, MusicRate, 0x5EA);
    // I vi IV V(sus) ... with a turn through iii and ii; the last bar leads back to I.
    const Step steps[20] = {
        {0, 5, false}, {5, 4, false}, {3, 4, false}, {4, 3, true},  {0, 4, false},
        {5, 4, false}, {3, 5, false}, {4, 4, false}, {5, 4, false}, {2, 4, false},
        {3, 4, false}, {0, 4, false}, {1, 4, false}, {3, 5, false}, {4, 3, true},
        {4, 4, false}, {3, 4, false}, {0, 4, false}, {1, 4, false}, {4, 3, true},
    };
    const int chime[] = {74, 76, 78, 81, 83, 86};
    for (int bar = 0; bar < song.bars; ++bar) {
        const Step& st = steps[bar];
        const Chord chord = ChordOnDegree(KeyD + 12, MajorScale, st.degree, st.size, st.sus4);
        PlayPad(&song, bar, 4, VoiceNear(chord, 64), 0.07f, 1400);
        // The arpeggio thins out in the first bars and fills in later.
        const int steps8 = bar < 4 ? 1 : 2;
        PlayArpeggio(&song, bar, 4, chord, steps8, 69, 0.06f, false);
        PlayBass(&song, bar, 0, chord.root, 2.5, 0.17f, false);
        PlayBass(&song, bar, 2.5, chord.root + (bar % 2 ? 7 : 12), 1.5, 0.09f, false);
        if (bar >= 8 && bar < 16 && bar % 2 == 0) {
            const int a = chime[int(NoiseUniform(&song.rng) * 6)];
            const int b = chime[int(NoiseUniform(&song.rng) * 6)];
            PlayChime(&song, bar, 0.5, a, 0.07f, -0.3f);
            PlayChime(&song, bar, 2.5, b, 0.06f, 0.3f);
        }
    }
    SprinkleBubbles(&song, 30, 0.05f);
    return MixSong(&song, 0.75, 0.45f, 0.85f, 0.55f, MusicPeakDb);
}

// The game: B minor, more rhythm but never busy. Four-bar phrases: a light opening,
// the groove, a part with a lead melody, a breakdown without kick, and the way back.
Signal GameTheme()
{
    Song song;
    MakeSong(&song, 96, 4, 28, MusicRate, 0x6A3E);
    // i VI III VII, then iv VI i VII(sus) — on the degrees of D major.
    const Step phraseA[4] = {{5, 4, false}, {3, 4, false}, {0, 3, false}, {4, 3, false}};
    const Step phraseB[4] = {{1, 4, false}, {3, 4, false}, {5, 4, false}, {4, 3, true}};
    const int pentatonic[5] = {71, 74, 76, 78, 81}; // B D E F# A
    for (int bar = 0; bar < song.bars; ++bar) {
        const int phrase = bar / 4;
        const Step& st = (phrase % 2 == 0 ? phraseA : phraseB)[bar % 4];
        const Chord chord = ChordOnDegree(KeyD + 12, MajorScale, st.degree, st.size, st.sus4);
        const bool opening = phrase == 0, breakdown = phrase == 5, melody = phrase == 3 || phrase == 4;
        PlayPad(&song, bar, 4, VoiceNear(chord, 62), breakdown ? 0.08f : 0.06f, 1300);
        // Drums.
        for (int eighth = 0; eighth < 8; ++eighth) {
            const double beat = eighth * 0.5;
            if (!opening || eighth % 2 == 1)
                PlayHat(&song, bar, beat, (eighth % 2 ? 0.09f : 0.05f), eighth == 7 && bar % 4 == 3);
            if (!breakdown) PlayShaker(&song, bar, beat + 0.25, 0.03f);
        }
        if (!opening && !breakdown) {
            PlayKick(&song, bar, 0, 0.45f);
            PlayKick(&song, bar, 2, 0.4f);
            if (bar % 2 == 1) PlayKick(&song, bar, 3.5, 0.28f);
            PlaySnare(&song, bar, 1, 0.16f);
            PlaySnare(&song, bar, 3, 0.18f);
        } else if (opening) {
            PlayKick(&song, bar, 0, 0.35f);
        }
        // Bass: root on the beat, a pushed octave and the fifth.
        const int root = chord.root;
        if (!breakdown) {
            PlayBass(&song, bar, 0, root, 0.9, 0.2f, true);
            PlayBass(&song, bar, 1.5, root + 12, 0.4, 0.12f, true);
            PlayBass(&song, bar, 2, root, 0.9, 0.17f, true);
            PlayBass(&song, bar, 3, root + 7, 0.45, 0.13f, true);
            PlayBass(&song, bar, 3.5, root + (bar % 2 ? 10 : 12), 0.45, 0.11f, true);
        } else {
            PlayBass(&song, bar, 0, root, 3.5, 0.15f, false);
        }
        // Arpeggio: eighths, sixteenths while the lead rests and in the build.
        const int perBeat = (phrase == 2 || phrase == 6) ? 4 : 2;
        if (!opening || bar % 4 >= 2) PlayArpeggio(&song, bar, 4, chord, perBeat, 66, 0.1f, true);
        // The lead: a seeded phrase from the pentatonic, chord tones on strong beats.
        if (melody) {
            const double rhythm[2][4] = {{0, 1.5, 2, 3}, {0, 0.5, 2.5, 3}};
            const double lengths[2][4] = {{1.5, 0.5, 1, 1}, {0.5, 2, 0.5, 1}};
            const int pattern = bar % 2;
            for (int k = 0; k < 4; ++k) {
                int note;
                if (k == 0) {
                    note = chord.notes[int(NoiseUniform(&song.rng) * 3)] + 12;
                    while (note < 69) note += 12;
                    while (note > 86) note -= 12;
                } else {
                    note = pentatonic[int(NoiseUniform(&song.rng) * 5)];
                }
                PlayLead(&song, bar, rhythm[pattern][k], note, lengths[pattern][k], 0.1f, 0.15f);
            }
        }
    }
    SprinkleBubbles(&song, 20, 0.04f);
    return MixSong(&song, 0.75, 0.35f, 0.6f, 0.35f, MusicPeakDb);
}

} // namespace

bool GenerateMusic(const std::string& root)
{
    const std::string folder = root + "/Sound";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    // The two themes render and encode side by side; each has its own seed.
    bool menuOk = false, gameOk = false;
    std::thread menu([&] { menuOk = WriteSignalOgg(folder + "/trackmenu.ogg", MenuTheme(), MusicQuality); });
    std::thread game([&] { gameOk = WriteSignalOgg(folder + "/track01_48kbps.ogg", GameTheme(), MusicQuality); });
    menu.join();
    game.join();
    return menuOk && gameOk;
}
