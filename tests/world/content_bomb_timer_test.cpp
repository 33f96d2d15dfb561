// The bomb's timer sound, decoded as the game decodes it, follows the countdown it is
// played with: it starts when the bomb sticks in a train, the numbers 3, 2 and 1 pop up
// 0.7, 1.3 and 1.9 seconds later and the bomb goes off after 2.44 seconds.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The whole file as mono samples, and its rate; empty when it does not decode.
std::vector<float> DecodeMono(const std::string& path, long* rate)
{
    std::vector<float> samples;
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) < 0) return samples;
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info) {
        ov_clear(&vf);
        return samples;
    }
    *rate = info->rate;
    const int channels = info->channels;
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer);
        for (long i = 0; i + channels <= got / 2; i += channels) samples.push_back(pcm[i] / 32768.0f);
    }
    ov_clear(&vf);
    return samples;
}

}  // namespace

TEST(BombTimerSound, TicksFollowTheCountdownToTheBlast)
{
    long rate = 0;
    const std::vector<float> pcm = DecodeMono(std::string(GAME_DIR) + "/Sound/Bomb_Timer.ogg", &rate);
    ASSERT_GT(rate, 0);
    ASSERT_FALSE(pcm.empty());
    const double seconds = double(pcm.size()) / rate;
    // The loudest sample between two times (seconds).
    auto loudest = [&](double from, double to) {
        float peak = 0;
        for (long i = std::max(0L, long(from * rate)); i < std::min(long(pcm.size()), long(to * rate)); ++i)
            peak = std::max(peak, std::fabs(pcm[size_t(i)]));
        return peak;
    };
    const float peak = loudest(0, seconds);
    ASSERT_GT(peak, 0.1f);
    // It lasts until the blast and stops there.
    EXPECT_GT(seconds, 2.44);
    EXPECT_LT(seconds, 2.7);
    EXPECT_GT(loudest(2.3, 2.44), peak * 0.2f) << "still counting just before the blast";
    EXPECT_LT(loudest(2.5, seconds), peak * 0.05f) << "silent once the bomb has gone off";
    // It never pauses before the blast: something sounds in every fifth of a second.
    for (double t = 0; t + 0.2 < 2.44; t += 0.05) EXPECT_GT(loudest(t, t + 0.2), peak * 0.1f) << "a gap at " << t << " s";
    // Each number of the countdown comes with an accent well above the ticks before it.
    for (double at : {0.7, 1.3, 1.9}) {
        SCOPED_TRACE(at);
        const float accent = loudest(at - 0.005, at + 0.04);
        const float ticks = loudest(at - 0.25, at - 0.03);
        EXPECT_GT(accent, ticks * 1.5f);
        EXPECT_GT(accent, peak * 0.6f);
    }
}
