// The game's own generated sounds, loaded the way start-up loads them: the three
// streams first, then every effect once at factor 0.
#include "audio_fixture.h"

#include "audio/audio_device.h"
#include "audio/sound_bank.h"

#include <AL/al.h>
#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct GameSounds : ::testing::Test {
    TempWorkingFolder back;  // brings the working folder back afterwards
    void TearDown() override
    {
        ResetSoundBank();
        ShutdownAudio();
    }
};

}  // namespace

TEST_F(GameSounds, StreamsAndEveryEffectLoadFromTheInstallFolder)
{
    ASSERT_EQ(chdir(GAME_DIR), 0);
    ASSERT_TRUE(InitAudioLoopback(kTestRate));
    ASSERT_TRUE(LoadSoundVolumes());
    EXPECT_GT(soundBank.count, 0);

    ASSERT_TRUE(crusherNoise.Load("Sound\\Crusher_Work.ogg", true, true));
    ASSERT_TRUE(menuMusic.Load("Sound\\trackmenu.ogg", true, true));
    ASSERT_TRUE(gameMusic.Load("Sound\\track01_48kbps.ogg", true, true));
    for (qcSound* stream : {&crusherNoise, &menuMusic, &gameMusic}) alSourceStop(stream->source);

    std::vector<std::string> effects;
    DIR* folder = opendir("Sound");
    ASSERT_NE(folder, nullptr);
    while (dirent* e = readdir(folder)) {
        std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".ogg" && name.rfind("track", 0) != 0)
            effects.push_back("Sound\\" + name);
    }
    closedir(folder);
    ASSERT_GE(effects.size(), 40u);
    for (const std::string& effect : effects) EXPECT_TRUE(PlaySound(effect.c_str(), 0)) << effect;

    // The crusher's effect has a buffer of its own, not one the noise stream refills.
    for (qcSound* s = soundBank.head.next; s; s = s->next) {
        ALint buffer = 0;
        alGetSourcei(s->source, AL_BUFFER, &buffer);
        ASSERT_EQ(bufferCache.count(buffer), 1u);
        EXPECT_FALSE(bufferCache[buffer].stream);
    }

    // Silent preloads finish (the crusher's loop is the longest) and are collected; the menu music then plays on, refilled.
    for (int second = 0; second < 90 && PlayingOneShots() > 0; ++second) {
        Render(kTestRate);
        CollectFinishedSounds();
    }
    EXPECT_EQ(PlayingOneShots(), 0);
    alSourcef(menuMusic.source, AL_GAIN, 100 * 0.3f / 100);
    alSourcePlay(menuMusic.source);
    double quietest = 1e9;
    for (int frame = 0; frame < 50 * 20; ++frame) {
        std::vector<int16_t> part = Render(441);
        menuMusic.UpdateStream();
        if (frame % 50 == 49) {
            ALint state = 0;
            alGetSourcei(menuMusic.source, AL_SOURCE_STATE, &state);
            ASSERT_EQ(state, AL_PLAYING) << "second " << frame / 50;
        }
        quietest = std::min(quietest, ChannelRms(part, 0, 0, 441) + ChannelRms(part, 1, 0, 441));
    }
    EXPECT_GT(quietest, 0) << "not a single silent frame over 20 s";
}
