// The real output device: silent and harmless when there is none, and the mix captured
// by OpenAL Soft's wave-file writer when there is one.
#include "audio_fixture.h"

#include "audio/audio_device.h"
#include "audio/sound_bank.h"

#include <AL/al.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// OpenAL Soft reads its configuration once, at its first use in the process: a case
// with a configuration of its own runs in a process of its own.
void UseOpenAlConfig(const std::string& path, const std::string& text)
{
    WriteTextFile(path, text);
    setenv("ALSOFT_CONF", path.c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
}

struct WaveCapture {
    int channels = 0, rate = 0, bits = 0;
    std::vector<int16_t> samples;
};

uint32_t Le32(const std::string& s, size_t at)
{
    return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// The writer's file is WAVE_FORMAT_EXTENSIBLE; only the chunks we need are read.
bool ReadWaveCapture(const std::string& path, WaveCapture* out)
{
    std::string s = ReadTextFile(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
    for (size_t at = 12; at + 8 <= s.size();) {
        std::string id = s.substr(at, 4);
        size_t size = Le32(s, at + 4);
        size_t body = at + 8;
        if (body + size > s.size()) size = s.size() - body;
        if (id == "fmt " && size >= 16) {
            out->channels = uint8_t(s[body + 2]) | uint8_t(s[body + 3]) << 8;
            out->rate = static_cast<int>(Le32(s, body + 4));
            out->bits = uint8_t(s[body + 14]) | uint8_t(s[body + 15]) << 8;
        } else if (id == "data") {
            out->samples.resize(size / 2);
            std::memcpy(out->samples.data(), s.data() + body, out->samples.size() * 2);
        }
        at = body + size + (size & 1);
    }
    return out->channels > 0 && !out->samples.empty();
}

}  // namespace

using AudioDeviceTest = SoundFolderTest;

TEST_F(AudioDeviceTest, WithoutAnOutputDeviceEverySoundCallIsHarmless)
{
    if (RunCaseInOwnProcess()) return;
    // The wave writer without a file to write is a driver that cannot open a device.
    UseOpenAlConfig(dir.File("alsoft.conf"), "[general]\ndrivers = wave\n[wave]\nfile =\n");
    WriteTone("Beep.ogg", 2000, 1, kTestRate, 440);
    WriteTone("Music.ogg", 2000, 2, kTestRate, 440, 440);
    ASSERT_FALSE(InitAudio());
    EXPECT_FALSE(AudioAvailable());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(PlaySound("Sound\\Beep.ogg", 1.0f));
    EXPECT_EQ(PlayingOneShots(), 0) << "nothing may pile up in the list";
    CollectFinishedSounds();
    EXPECT_FALSE(menuMusic.Load("Sound\\Music.ogg", true, true));
    menuMusic.UpdateStream();
    alSourcePlay(menuMusic.source);
    alSourcef(menuMusic.source, AL_GAIN, 0.3f);
    alListenerf(AL_GAIN, 0.5f);
    EXPECT_TRUE(bufferCache.empty());
    ShutdownAudio();
    ShutdownAudio();
}

TEST_F(AudioDeviceTest, WaveWriterCapturesAPlayedEffect)
{
    if (RunCaseInOwnProcess()) return;
    std::string capture = dir.File("mix.wav");
    UseOpenAlConfig(dir.File("alsoft.conf"),
                    "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                    "frequency = 22050\n[wave]\nfile = " + capture + "\n");
    WriteTone("Ping.ogg", kTestRate / 4, 1, kTestRate, 440);  // 0.25 s
    ASSERT_TRUE(InitAudio());
    ASSERT_TRUE(AudioAvailable());
    ASSERT_TRUE(PlaySound("Sound\\Ping.ogg", 1.0f));
    // The writer mixes in real time: wait for the effect to end as the frame loop would,
    // with room for a machine so busy that the mixer's thread runs late.
    for (int frame = 0; frame < 500 && PlayingOneShots() > 0; ++frame) {
        usleep(20000);
        CollectFinishedSounds();
    }
    EXPECT_EQ(PlayingOneShots(), 0);
    usleep(100000);
    ShutdownAudio();  // the writer completes the file when the device closes

    WaveCapture wave;
    ASSERT_TRUE(ReadWaveCapture(capture, &wave));
    EXPECT_EQ(wave.channels, 2);
    EXPECT_EQ(wave.rate, 22050);
    EXPECT_EQ(wave.bits, 16);
    // Find the stretch of 10 ms windows that carry the tone.
    const size_t window = 220;
    size_t frames = wave.samples.size() / 2;
    int loudWindows = 0;
    size_t firstLoud = 0;
    for (size_t begin = 0; begin + window <= frames; begin += window) {
        if (ChannelRms(wave.samples, 0, begin, begin + window) > 2000) {
            if (loudWindows++ == 0) firstLoud = begin;
        }
    }
    EXPECT_NEAR(loudWindows * 0.01, 0.25, 0.03) << "the effect was heard once, whole";
    ASSERT_GT(loudWindows, 0);
    size_t toneEnd = firstLoud + window * 20;
    EXPECT_NEAR(ZeroCrossingsPerSecond(wave.samples, 0, firstLoud, toneEnd, 22050), 880, 40);
    EXPECT_NEAR(ChannelRms(wave.samples, 1, firstLoud, toneEnd),
                ChannelRms(wave.samples, 0, firstLoud, toneEnd), 50)
        << "unpositioned: the same in both ears";
}
