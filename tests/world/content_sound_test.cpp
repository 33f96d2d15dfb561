// The generated sounds, decoded as the game decodes them: every effect the game plays is
// there, short, faded at both ends and below clipping; the three long streams loop
// without a jump at the seam; "sounds.ini" names only files that exist.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> pcm; // interleaved
    size_t Frames() const { return channels ? pcm.size() / channels : 0; }
    double Seconds() const { return rate ? double(Frames()) / rate : 0; }
};

std::string GamePath(const std::string& relative) { return std::string(GAME_DIR) + "/" + relative; }

bool Decode(const std::string& path, Decoded* out)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) < 0) return false;
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info) {
        ov_clear(&vf);
        return false;
    }
    out->channels = info->channels;
    out->rate = info->rate;
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    out->pcm.clear();
    out->pcm.reserve(size_t(std::max<ogg_int64_t>(total, 0)) * info->channels);
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            ov_clear(&vf);
            return false;
        }
        const int16_t* samples = reinterpret_cast<const int16_t*>(buffer);
        out->pcm.insert(out->pcm.end(), samples, samples + got / 2);
    }
    ov_clear(&vf);
    return out->Frames() == size_t(total);
}

int PeakOf(const Decoded& d, size_t fromFrame, size_t toFrame)
{
    int peak = 0;
    for (size_t i = fromFrame * d.channels; i < toFrame * d.channels && i < d.pcm.size(); ++i)
        peak = std::max(peak, std::abs(int(d.pcm[i])));
    return peak;
}

double Db(int peak) { return 20 * std::log10(std::max(peak, 1) / 32768.0); }

// Every effect file the game plays through its sound bank.
const char* const EffectNames[] = {
    "Bonus_Create", "Bonus_Slow", "Bonus_Back", "Bonus_Stop", "Bonus_Blow", "Bonus_Joker",
    "Bonus_Aim", "Bonus_Lost", "Bonus_Bomb_Explode", "Balls_Create", "Balls_Explode_1",
    "Balls_Explode_2", "Balls_Explode_3", "Balls_Explode_4", "Fish_In", "Fish_Out",
    "Fish_Explode", "Second", "Balls_Out", "Bomb_Timer", "Balls_Hit_1", "Balls_Hit_2",
    "Balls_Hit_3", "Balls_Hit_4", "Pusher_Acc", "Pusher_Explode", "Pusher_Die", "Crusher_Eat",
    "Ship_Swap", "Ship_Throw", "Game_Life", "Button_Click_01", "Button_Click_02",
    "Button_Click_03", "Button_Click_04", "Game_Win", "Game_Finish", "Info_Hide", "Info_Show",
    "Menu_Hide", "Menu_Show", "Level_Next", "whirp_shot", "whirp_up", "whirp_down",
    "amb_bubble", "amb_three", "amb_one", "amb_vspl", "Logo", "Game_End"};

TEST(GeneratedEffects, ShortMonoFadedAndBelowClipping)
{
    std::set<size_t> fingerprints;
    for (const char* name : EffectNames) {
        SCOPED_TRACE(name);
        Decoded d;
        ASSERT_TRUE(Decode(GamePath(std::string("Sound/") + name + ".ogg"), &d));
        EXPECT_EQ(d.channels, 1);
        EXPECT_TRUE(d.rate == 22050 || d.rate == 44100) << d.rate;
        // The opening sting and the ending fanfare may ring longer than an effect, and
        // the bomb's timer runs as long as its countdown.
        const bool long_ = std::string(name) == "Logo" || std::string(name) == "Game_End";
        const bool countdown = std::string(name) == "Bomb_Timer";
        EXPECT_GE(d.Seconds(), 0.05);
        EXPECT_LE(d.Seconds(), long_ ? 8.0 : countdown ? 2.7 : 1.5);
        // Peaks near -6 dBFS: loud enough to hear, with room for several at once.
        const int peak = PeakOf(d, 0, d.Frames());
        EXPECT_LT(peak, 32767);
        EXPECT_GT(Db(peak), -9.0);
        EXPECT_LT(Db(peak), -4.5);
        // Faded in and out: the first and last half millisecond stay far below the peak.
        const size_t edge = size_t(d.rate / 2000);
        EXPECT_LT(PeakOf(d, 0, edge), peak * 0.15) << "starts with a click";
        EXPECT_LT(PeakOf(d, d.Frames() - edge, d.Frames()), peak * 0.15) << "ends with a click";
        // No two events share one sound.
        const size_t print = std::hash<std::string>()(
            std::string(reinterpret_cast<const char*>(d.pcm.data()), d.pcm.size() * 2));
        EXPECT_TRUE(fingerprints.insert(print).second) << "same samples as another effect";
    }
}

// The volumes of "sounds.ini" by file name.
std::map<std::string, int> ReadVolumeTable()
{
    std::map<std::string, int> table;
    FILE* f = std::fopen(GamePath("sounds.ini").c_str(), "r");
    if (!f) return table;
    char name[128];
    int percent = 0;
    while (std::fscanf(f, "%127s %d", name, &percent) == 2) table[name] = percent;
    std::fclose(f);
    return table;
}

TEST(GeneratedEffects, ComboExplosionsGrowInTheOrderTheyArePlayed)
{
    // The first explosion of a combo plays _3, then _1, _4 and _2 for longer chains; as
    // heard, with their volumes, each is longer and carries more energy than the last.
    const char* order[4] = {"Balls_Explode_3", "Balls_Explode_1", "Balls_Explode_4", "Balls_Explode_2"};
    std::map<std::string, int> volumes = ReadVolumeTable();
    double previousEnergy = 0, previousLength = 0;
    for (const char* name : order) {
        SCOPED_TRACE(name);
        Decoded d;
        const std::string file = std::string(name) + ".ogg";
        ASSERT_TRUE(Decode(GamePath("Sound/" + file), &d));
        ASSERT_EQ(volumes.count(file), 1u);
        const double gain = volumes[file] / 100.0;
        double energy = 0;
        for (int16_t v : d.pcm) energy += double(v) * v * gain * gain;
        EXPECT_GT(energy, previousEnergy * 1.2);
        EXPECT_GT(d.Seconds(), previousLength);
        previousEnergy = energy;
        previousLength = d.Seconds();
    }
}

struct Stream {
    const char* name;
    int channels;
    long rate;
};

TEST(GeneratedStreams, LongLoopsWithoutASeam)
{
    const Stream streams[] = {
        {"Sound/trackmenu.ogg", 2, 44100},
        {"Sound/track01_48kbps.ogg", 2, 44100},
        {"Sound/Crusher_Work.ogg", 1, 22050},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        Decoded d;
        ASSERT_TRUE(Decode(GamePath(s.name), &d));
        EXPECT_EQ(d.channels, s.channels);
        EXPECT_EQ(d.rate, s.rate);
        EXPECT_GE(d.Seconds(), 60.0);
        EXPECT_LE(d.Seconds(), 180.0);
        EXPECT_LT(PeakOf(d, 0, d.Frames()), 32767);
        const size_t n = d.Frames();
        for (int c = 0; c < d.channels; ++c) {
            // The step from the last sample to the first must look like any other step of
            // the signal: no larger than nearly all of them.
            std::vector<int> steps;
            steps.reserve(n);
            for (size_t i = 1; i < n; ++i)
                steps.push_back(std::abs(d.pcm[i * d.channels + c] - d.pcm[(i - 1) * d.channels + c]));
            std::sort(steps.begin(), steps.end());
            const int typical = steps[size_t(steps.size() * 0.999)];
            const int seam = std::abs(d.pcm[c] - d.pcm[(n - 1) * d.channels + c]);
            EXPECT_LE(seam, typical) << "channel " << c;
            // A loop that fades out and in would dip at the seam: the level around the
            // seam stays near the level of the whole.
            auto rms = [&](size_t from, size_t count) {
                double sum = 0;
                for (size_t i = 0; i < count; ++i) {
                    const double v = d.pcm[((from + i) % n) * d.channels + c];
                    sum += v * v;
                }
                return std::sqrt(sum / count);
            };
            const size_t window = size_t(d.rate / 10);
            EXPECT_GT(rms(n - window / 2, window), rms(0, n) * 0.3) << "channel " << c;
        }
    }
}

TEST(GeneratedVolumeTable, NamesExistingEffectsWithSanePercents)
{
    FILE* f = std::fopen(GamePath("sounds.ini").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char name[128];
    int percent = 0, rows = 0;
    std::set<std::string> seen;
    while (std::fscanf(f, "%127s %d", name, &percent) == 2) {
        ++rows;
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "named twice";
        EXPECT_GT(percent, 0);
        EXPECT_LE(percent, 100);
        FILE* sound = std::fopen(GamePath(std::string("Sound/") + name).c_str(), "rb");
        EXPECT_NE(sound, nullptr) << "no such sound";
        if (sound) std::fclose(sound);
    }
    EXPECT_TRUE(std::feof(f)) << "a row that is not a name and a percent";
    std::fclose(f);
    // The bank holds 64 rows.
    EXPECT_LE(rows, 64);
    EXPECT_GT(rows, 0);
}

} // namespace
