// The generated sounds played for real through the game's sound bank on OpenAL Soft's
// loopback device, from the install folder: the volume table loads, every effect plays,
// the loudest moments of play stay clear of clipping, and the music streams loop on
// without a drop-out.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/sound_bank.h"

namespace {

const int MixRate = 22050;

struct InstalledSound : ::testing::Test {
    char oldCwd[4096];
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(InitAudioLoopback(MixRate));
    }
    void TearDown() override
    {
        ResetSoundBank();
        ShutdownAudio();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
};

std::vector<int16_t> RenderFrames(int frames)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    RenderAudio(out.data(), frames);
    return out;
}

int Peak(const std::vector<int16_t>& mix)
{
    int peak = 0;
    for (int16_t v : mix) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

double Rms(const std::vector<int16_t>& mix, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(mix[i]) * mix[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

const char* const Effects[] = {
    "Bonus_Create", "Bonus_Slow", "Bonus_Back", "Bonus_Stop", "Bonus_Blow", "Bonus_Joker",
    "Bonus_Aim", "Bonus_Lost", "Bonus_Bomb_Explode", "Balls_Create", "Balls_Explode_1",
    "Balls_Explode_2", "Balls_Explode_3", "Balls_Explode_4", "Fish_In", "Fish_Out",
    "Fish_Explode", "Second", "Balls_Out", "Bomb_Timer", "Balls_Hit_1", "Balls_Hit_2",
    "Balls_Hit_3", "Balls_Hit_4", "Pusher_Acc", "Pusher_Explode", "Pusher_Die", "Crusher_Eat",
    "Crusher_Work", "Ship_Swap", "Ship_Throw", "Game_Life", "Button_Click_01",
    "Button_Click_02", "Button_Click_03", "Button_Click_04", "Game_Win", "Game_Finish",
    "Info_Hide", "Info_Show", "Menu_Hide", "Menu_Show", "Level_Next", "whirp_shot", "whirp_up",
    "whirp_down", "amb_bubble", "amb_three", "amb_one", "amb_vspl"};

std::string SoundPath(const char* name) { return std::string("Sound\\") + name + ".ogg"; }

TEST_F(InstalledSound, EveryEffectPlaysAndBusyMomentsDoNotClip)
{
    ASSERT_TRUE(LoadSoundVolumes());
    EXPECT_GT(soundBank.count, 0);
    // Start-up plays each effect once, silently, so that all decoding happens then.
    for (const char* name : Effects) EXPECT_TRUE(PlaySound(SoundPath(name).c_str(), 0)) << name;
    EXPECT_TRUE(PlaySound("Sound\\Logo.ogg", 1.0f));
    const std::vector<int16_t> logo = RenderFrames(MixRate * 3);
    EXPECT_GT(Rms(logo, 0, logo.size()), 300) << "the opening sting is not heard";
    EXPECT_LT(Peak(logo), 32767);
    CollectFinishedSounds();

    // The busiest moments of play: a long combo that drops a bonus while a shot lands
    // and the next ball is fired; the menu's four clicks at once.
    const char* combo[] = {"Balls_Explode_2", "Balls_Explode_4", "Bonus_Create", "Balls_Hit_1",
                           "Ship_Throw", "Fish_Explode", "Game_Finish"};
    for (const char* name : combo) ASSERT_TRUE(PlaySound(SoundPath(name).c_str(), 1.0f)) << name;
    const std::vector<int16_t> busy = RenderFrames(MixRate * 2);
    EXPECT_GT(Rms(busy, 0, busy.size()), 500);
    EXPECT_LT(Peak(busy), 32767) << "the mix clips";
    CollectFinishedSounds();
    for (int k = 1; k <= 4; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Button_Click_%02d", k);
        ASSERT_TRUE(PlaySound(SoundPath(name).c_str(), 1.0f));
    }
    const std::vector<int16_t> clicks = RenderFrames(MixRate / 5);
    EXPECT_GT(Peak(clicks), 1000);
    EXPECT_LT(Peak(clicks), 32767);
}

TEST_F(InstalledSound, MusicStreamsLoopWithoutADropOut)
{
    struct Track {
        qcSound* sound;
        const char* file;
        double seconds; // somewhat more than one turn of the loop
    } tracks[] = {{&menuMusic, "Sound\\trackmenu.ogg", 72}, {&gameMusic, "Sound\\track01_48kbps.ogg", 72}};
    for (const Track& track : tracks) {
        SCOPED_TRACE(track.file);
        ASSERT_TRUE(track.sound->Load(track.file, true, true));
        alSourcePlay(track.sound->source);
        // Render in frame-sized steps with one refill per step, as the game does, and
        // measure every 50 ms window: the music never falls silent, not at the seam either.
        const int step = MixRate / 50;
        const int windows = int(track.seconds * 50);
        double quietest = 1e9;
        int quietestAt = -1;
        for (int w = 0; w < windows; ++w) {
            const std::vector<int16_t> part = RenderFrames(step);
            track.sound->UpdateStream();
            const double rms = Rms(part, 0, part.size());
            if (rms < quietest) {
                quietest = rms;
                quietestAt = w;
            }
            EXPECT_LT(Peak(part), 32767) << "at " << w / 50.0 << " s";
        }
        EXPECT_GT(quietest, 150) << "a drop-out at " << quietestAt / 50.0 << " s";
        ALint state = 0;
        alGetSourcei(track.sound->source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(state, AL_PLAYING);
        alSourceStop(track.sound->source);
        alDeleteSources(1, &track.sound->source);
    }
}

} // namespace
