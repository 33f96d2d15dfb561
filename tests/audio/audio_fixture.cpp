/*
 * Supplies the sound tests with known input and with measures of the resulting mix. Sines are
 * encoded into a temporary folder that is also the current directory, so relative sound paths
 * resolve there. Render pulls the mix on demand, and the measures index its interleaved samples by
 * frame.
 */
#include "audio_fixture.h"

#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "lib/ogg_writer.h"

#include <unistd.h>

#include <climits>
#include <cmath>

void SoundFolderTest::SetUp()
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previousDir = cwd;
    MakeFolders(dir.File("Sound"));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
}

void SoundFolderTest::TearDown()
{
    ASSERT_EQ(chdir(previousDir.c_str()), 0);
}

void SoundFolderTest::WriteTone(const std::string& name, int frames, int channels, int rate,
                                float leftHz, float rightHz, int amplitude)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            float hz = c == 0 ? leftHz : rightHz;
            // A frequency of 0 gives sin(0), hence silence; 440 Hz at 22050 takes about 50 frames
            // a cycle. The amplitude must stay within 32767 to fit the sample.
            pcm[static_cast<size_t>(i) * channels + c] =
                static_cast<int16_t>(amplitude * std::sin(6.2831853 * hz * i / rate));
        }
    OggEncodeParams params;
    params.channels = channels;
    params.rate = rate;
    ASSERT_TRUE(WriteOggVorbis(dir.File("Sound/" + name), pcm.data(), frames, params));
}

void LoopbackTest::SetUp()
{
    SoundFolderTest::SetUp();
    ASSERT_TRUE(InitAudioLoopback(kTestRate));
}

void LoopbackTest::TearDown()
{
    // The sounds go while the device is still open, and the folder is left last, the reverse of
    // SetUp.
    ResetSoundBank();
    ShutdownAudio();
    SoundFolderTest::TearDown();
}

std::vector<int16_t> Render(int frames)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    RenderAudio(out.data(), frames);
    return out;
}

double ChannelRms(const std::vector<int16_t>& stereo, int channel, size_t begin, size_t end)
{
    double sum = 0;
    for (size_t i = begin; i < end; ++i) {
        double v = stereo[i * 2 + channel];
        sum += v * v;
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0;
}

double ZeroCrossingsPerSecond(const std::vector<int16_t>& stereo, int channel, size_t begin,
                              size_t end, int rate)
{
    int crossings = 0;
    // Starts one frame in because each sample is compared with the one before. Zero counts as
    // positive, so pure silence has no crossings.
    for (size_t i = begin + 1; i < end; ++i)
        if ((stereo[(i - 1) * 2 + channel] < 0) != (stereo[i * 2 + channel] < 0)) ++crossings;
    return end > begin ? crossings * static_cast<double>(rate) / static_cast<double>(end - begin) : 0;
}

int PlayingOneShots()
{
    int n = 0;
    // The head is only the list's anchor, so counting starts after it.
    for (qcSound* s = soundBank.head.next; s; s = s->next) ++n;
    return n;
}
