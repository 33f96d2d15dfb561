// The encoder the content generator and these tests use: what it writes must decode
// back to the same length and layout, and the same input must give the same bytes.
#include "lib/ogg_writer.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>

namespace {

// Samples are interleaved, and channel c carries hz * (c + 1): at 440 Hz the left side gets 440
// and the right 880, so the two channels never hold the same data. The peak of 12000 stays well
// inside int16_t.
std::vector<int16_t> Sine(size_t frames, int channels, float hz, int rate)
{
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[i * channels + c] =
                static_cast<int16_t>(12000 * std::sin(6.2831853f * hz * (c + 1) * i / rate));
    return pcm;
}

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// Read callback for vorbisfile, which asks with size 1, so the byte count returned equals the item
// count fread would give. At the end n is 0, which the decoder takes as end of file.
size_t MemRead(void* dst, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(dst, f->bytes->data() + f->pos, n);
    f->pos += n;
    return n;
}

}  // namespace

TEST(OggWriter, DecodesToTheSameLengthRateAndChannels)
{
    struct Case {
        int channels, rate;
        size_t frames;
    } cases[] = {{1, 22050, 22050}, {2, 44100, 10001}, {1, 11025, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        std::vector<int16_t> pcm = Sine(c.frames, c.channels, 440, c.rate);
        OggEncodeParams params;
        params.channels = c.channels;
        params.rate = c.rate;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeOggVorbis(pcm.data(), c.frames, params, &bytes));

        MemoryFile file{&bytes, 0};
        // Without a seek callback vorbisfile treats the input as a plain forward stream, and
        // without a close callback the bytes stay with the test.
        ov_callbacks callbacks{MemRead, nullptr, nullptr, nullptr};
        OggVorbis_File vf;
        ASSERT_EQ(ov_open_callbacks(&file, &vf, nullptr, 0, callbacks), 0);
        vorbis_info* info = ov_info(&vf, -1);
        EXPECT_EQ(info->channels, c.channels);
        EXPECT_EQ(info->rate, c.rate);
        size_t decodedBytes = 0;
        char buffer[8192];
        int section = 0;
        // ov_read returns bytes, 0 at the end and a negative code on an error. An error also ends
        // the loop, and then shows as a short total below.
        long n;
        while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) decodedBytes += n;
        // Two bytes a sample: 10001 stereo frames must give 40004 bytes, with no padding from the
        // codec's block size.
        EXPECT_EQ(decodedBytes, c.frames * c.channels * 2);
        ov_clear(&vf);
    }
}

TEST(OggWriter, SameInputGivesSameBytesAndBadParametersFail)
{
    std::vector<int16_t> pcm = Sine(5000, 2, 300, 22050);
    OggEncodeParams params;
    params.channels = 2;
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(EncodeOggVorbis(pcm.data(), 5000, params, &a));
    ASSERT_TRUE(EncodeOggVorbis(pcm.data(), 5000, params, &b));
    EXPECT_EQ(a, b);

    params.channels = 3;
    EXPECT_FALSE(EncodeOggVorbis(pcm.data(), 5000, params, &a));
    // Back to a valid channel count, so that the rate alone is what gets refused.
    params.channels = 1;
    params.rate = 0;
    EXPECT_FALSE(EncodeOggVorbis(pcm.data(), 5000, params, &a));
    EXPECT_FALSE(WriteOggVorbis("/nonexistent-folder/x.ogg", pcm.data(), 10, OggEncodeParams{}));
}
