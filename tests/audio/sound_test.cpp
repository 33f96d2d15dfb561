// Sound objects on OpenAL Soft's loopback device: formats, streams and their looping,
// bad files, and what a destroyed object gives back.
#include "audio_fixture.h"

#include "audio/audio_device.h"
#include "audio/sound.h"
#include "audio/sound_bank.h"
#include "lib/byte_writer.h"
#include "lib/ogg_writer.h"

#include <AL/al.h>
#include <dirent.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using SoundTest = LoopbackTest;

// Stops and deletes the source, as every owner of a qcSound does before destroying it.
void DeleteSource(qcSound* sound)
{
    // Only the OpenAL name is deleted. The object's source field keeps its old value, unlike after
    // Unload(), so it must not be used for playing again.
    ALuint source = sound->source;
    alSourceStop(source);
    alDeleteSources(1, &source);
}

// Counts the entries of /proc/self/fd without "." and "..". The descriptor opendir itself holds is
// counted too, so a result only means something when compared with another one from this function.
int OpenFileDescriptors()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// Writes a mono 16-bit PCM file with the plain 44-byte header. The RIFF size leaves out its own
// first 8 bytes, hence 36 plus the data: 3000 frames give 6000 data bytes and a RIFF size of 6036.
void WriteWavFile(const std::string& path, int rate, int frames)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) { PutU32(&b, v); };
    auto u16 = [&](uint16_t v) { PutU16(&b, v); };
    auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i])); };
    tag("RIFF"); u32(36 + frames * 2); tag("WAVE");
    tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    tag("data"); u32(frames * 2);
    // The cast to int16_t comes first so that negative samples keep their two's complement bits in
    // the unsigned writer.
    for (int i = 0; i < frames; ++i) u16(uint16_t(int16_t(10000 * std::sin(6.2831853 * 300 * i / rate))));
    WriteBinaryFile(path, b);
}

}  // namespace

TEST_F(SoundTest, MonoAndStereoUploadInTheirFormatAndRate)
{
    WriteTone("Mono.ogg", 8000, 1, 22050, 440);
    WriteTone("Stereo.ogg", 8000, 2, 44100, 440, 0);  // sound on the left only
    struct Case {
        const char* file;
        bool streaming;
        int channels, rate, format;
    } cases[] = {
        {"Sound\\Mono.ogg", false, 1, 22050, AL_FORMAT_MONO16},
        {"Sound\\Stereo.ogg", false, 2, 44100, AL_FORMAT_STEREO16},
        {"Sound\\Mono.ogg", true, 1, 22050, AL_FORMAT_MONO16},
        {"Sound\\Stereo.ogg", true, 2, 44100, AL_FORMAT_STEREO16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.streaming ? " streamed" : " one-shot"));
        qcSound sound;
        ASSERT_TRUE(sound.Load(c.file, false, c.streaming));
        if (c.streaming) {
            ALint queued = 0;
            alGetSourcei(sound.source, AL_BUFFERS_QUEUED, &queued);
            // Even in stereo 8000 frames are 32000 bytes, against 131072 in a stream buffer.
            EXPECT_EQ(queued, 1) << "8000 frames fit into one buffer of a stream that plays once";
        }
        ALint buffer = 0;
        if (c.streaming) {
            // The stream's buffers are cached under its name; one of them holds the sound.
            for (const auto& entry : bufferCache) {
                ALint bytes = 0;
                // Stream buffers that were never filled have size 0. The stream flag keeps out the
                // one-shot buffer that an earlier case cached under the same file name.
                alGetBufferi(entry.first, AL_SIZE, &bytes);
                if (entry.second.stream && entry.second.fileName == c.file && bytes > 0)
                    buffer = static_cast<ALint>(entry.first);
            }
        } else {
            alGetSourcei(sound.source, AL_BUFFER, &buffer);
        }
        // This must come before the lookups with [] below, which would add an empty entry for an
        // unknown name. It also fails when the search above found nothing and buffer is still 0.
        ASSERT_EQ(bufferCache.count(buffer), 1u);
        ALint channels = 0, rate = 0, bits = 0, size = 0;
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_FREQUENCY, &rate);
        alGetBufferi(buffer, AL_BITS, &bits);
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(bits, 16);
        // Frames times two bytes times channels: 16000 for the mono file, 32000 for the stereo
        // one.
        EXPECT_EQ(size, 8000 * 2 * c.channels);
        EXPECT_EQ(bufferCache[buffer].format, c.format);
        EXPECT_EQ(bufferCache[buffer].rate, c.rate);
        DeleteSource(&sound);
    }
    // The stereo file keeps its channels apart: left loud, right silent.
    qcSound stereo;
    ASSERT_TRUE(stereo.Load("Sound\\Stereo.ogg", false, false));
    alSourcePlay(stereo.source);
    std::vector<int16_t> out = Render(2000);
    EXPECT_GT(ChannelRms(out, 0, 0, 2000), 4000);
    // Vorbis is lossy, so the silent channel need not decode to exact zeros.
    EXPECT_LT(ChannelRms(out, 1, 0, 2000), 50);
    DeleteSource(&stereo);
}

TEST_F(SoundTest, ExtensionDecidesTheReaderIgnoringCase)
{
    WriteTone("Tone.ogg", 1000, 1, kTestRate, 440);
    WriteWavFile(dir.File("Sound/Blip.wav"), 11025, 3000);
    struct Case {
        const char* file;
        bool loads;
    } cases[] = {
        {"Sound\\Tone.ogg", true},  {"Sound\\Tone.Ogg", true},  {"Sound\\Tone.OGG", true},
        {"Sound\\Blip.wav", true},  {"Sound\\Blip.WAV", true},  {"Sound\\Tone.og", false},
        {"Sound\\Tone", false},     {"Sound\\Tone.ogg.mp3", false},
    };
    // Only Tone.ogg and Blip.wav are written, so the other spellings load only if both the choice
    // of reader and the search for the file ignore case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        qcSound sound;
        EXPECT_EQ(sound.Load(c.file, false, false), c.loads);
        if (c.loads) {
            EXPECT_TRUE(alIsSource(sound.source));
            DeleteSource(&sound);
        } else {
            EXPECT_EQ(sound.source, 0u) << "a failed load gives its source back";
        }
    }
    // The WAV reader's rate arrives in the buffer, and the file plays.
    qcSound wav;
    ASSERT_TRUE(wav.Load("Sound\\Blip.wav", false, false));
    ALint buffer = 0, rate = 0;
    alGetSourcei(wav.source, AL_BUFFER, &buffer);
    alGetBufferi(buffer, AL_FREQUENCY, &rate);
    EXPECT_EQ(rate, 11025);
    alSourcePlay(wav.source);
    EXPECT_GT(ChannelRms(Render(2000), 0, 0, 2000), 2000);
    DeleteSource(&wav);
}

TEST_F(SoundTest, LoopingStreamContinuesFromTheStartWithoutGapOrStop)
{
    // First half 400 Hz, second half 800 Hz, so the position in the file can be heard.
    // One length is not aligned to the 128 KiB buffers and longer than the queue; the
    // other ends exactly on a buffer boundary, where a refill finds nothing left.
    for (int frames : {300000, 131072}) {
        // In 16-bit mono, 300000 frames are 600000 bytes, more than the 524288 that four buffers
        // hold, so the file cannot be queued whole. 131072 frames are 262144 bytes, exactly two
        // buffers.
        SCOPED_TRACE(frames);
        std::vector<int16_t> pcm(frames);
        for (int i = 0; i < frames; ++i) {
            double hz = i < frames / 2 ? 400 : 800;
            pcm[i] = static_cast<int16_t>(12000 * std::sin(6.2831853 * hz * i / kTestRate));
        }
        OggEncodeParams params;
        params.rate = kTestRate;
        ASSERT_TRUE(WriteOggVorbis(dir.File("Sound/Loop.ogg"), pcm.data(), frames, params));

        qcSound music;
        // The second argument asks for looping, the third for streaming.
        ASSERT_TRUE(music.Load("Sound\\Loop.ogg", true, true));
        ALint looping = -1;
        alGetSourcei(music.source, AL_LOOPING, &looping);
        // With AL_LOOPING set, OpenAL would repeat the queue itself and no buffer would ever count
        // as processed, so the stream could not be refilled.
        EXPECT_EQ(looping, AL_FALSE) << "a stream loops by rewinding, not on the source";
        alSourcePlay(music.source);

        const int step = 441;  // one frame of the game at 50 frames per second
        std::vector<int16_t> mix;
        // Three and a third periods, so the seam is crossed three times: 1000000 frames for the
        // longer file, 436906 for the shorter.
        int totalFrames = frames * 3 + frames / 3;
        for (int done = 0; done < totalFrames; done += step) {
            std::vector<int16_t> part = Render(step);
            mix.insert(mix.end(), part.begin(), part.end());
            // The refill has to keep ahead of playback. A source whose queue runs dry goes to
            // AL_STOPPED, which the state check catches at the step where it happens.
            music.UpdateStream();
            ALint state = 0;
            alGetSourcei(music.source, AL_SOURCE_STATE, &state);
            ASSERT_EQ(state, AL_PLAYING) << "at frame " << done;
        }
        int wrong = 0, silent = 0;
        const size_t window = 441;
        // The mix is interleaved stereo, so half its size is the number of frames.
        for (size_t begin = 0; begin + window <= mix.size() / 2; begin += window) {
            // Maps the output position to the place in the file. A lost or repeated buffer would
            // shift everything after it, and the later windows would hold the wrong tone.
            size_t inFile = begin % frames;
            size_t end = inFile + window;
            // Counted before any window is skipped, so a gap right at the seam is found as well.
            if (ChannelRms(mix, 0, begin, begin + window) < 2500) ++silent;
            // Skip windows that straddle a change of tone.
            bool nearChange = (inFile < size_t(frames / 2) && end + window > size_t(frames / 2)) ||
                              end + window > size_t(frames) || inFile < window;
            // One more window of margin is kept before each change and after the loop's start.
            // With 300000 frames the tone changes at 150000: the window from 149058 to 149499 is
            // still judged, the next two are skipped, and the one from 150381 is judged again.
            if (nearChange) continue;
            // A sine crosses zero twice a cycle, so 400 Hz gives 800 crossings a second and 800 Hz
            // gives 1600.
            double expected = inFile < size_t(frames / 2) ? 800 : 1600;
            double crossings = ZeroCrossingsPerSecond(mix, 0, begin, begin + window, kTestRate);
            // A window is a fiftieth of a second, so one crossing more or less moves the figure by
            // about 50. The tolerance of 150 allows for that and still keeps 800 and 1600 well
            // apart.
            if (std::fabs(crossings - expected) > 150) ++wrong;
        }
        EXPECT_EQ(silent, 0);
        EXPECT_EQ(wrong, 0) << "the loop plays the file in order, period after period";
        DeleteSource(&music);
    }
}

TEST_F(SoundTest, StreamThatDoesNotLoopStopsAtItsEnd)
{
    WriteTone("Once.ogg", 30000, 1, kTestRate, 500);
    qcSound sound;
    ASSERT_TRUE(sound.Load("Sound\\Once.ogg", false, true));
    alSourcePlay(sound.source);
    std::vector<int16_t> mix;
    // Runs to twice the length of the file and goes on calling UpdateStream after the end, which
    // must neither refill the queue nor start the source again.
    for (int done = 0; done < 60000; done += 441) {
        std::vector<int16_t> part = Render(441);
        mix.insert(mix.end(), part.begin(), part.end());
        sound.UpdateStream();
    }
    ALint state = 0;
    alGetSourcei(sound.source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_GT(ChannelRms(mix, 0, 1000, 29000), 3000);
    // The gap from 29000 to 31000 is left unjudged, so the exact frame where the sound ends does
    // not matter.
    EXPECT_LT(ChannelRms(mix, 0, 31000, 60000), 2) << "played once, not again";
    DeleteSource(&sound);
}

TEST_F(SoundTest, ListenerGainZeroMutesMusicAndEffects)
{
    WriteTone("Music.ogg", 60000, 2, kTestRate, 300, 300);
    WriteTone("Effect.ogg", 20000, 1, kTestRate, 900);
    ASSERT_TRUE(gameMusic.Load("Sound\\Music.ogg", true, true));
    alSourcef(gameMusic.source, AL_GAIN, 0.2f);
    alSourcePlay(gameMusic.source);
    ASSERT_TRUE(PlaySound("Sound\\Effect.ogg", 1.0f));
    EXPECT_GT(ChannelRms(Render(4000), 0, 0, 4000), 3000);
    // The listener's gain multiplies that of each source. The sources keep their own gains and go
    // on playing while nothing is heard.
    alListenerf(AL_GAIN, 0.0f);
    // The mix fades to the new gain over a couple of thousand frames.
    std::vector<int16_t> muted = Render(6000);
    EXPECT_LT(ChannelRms(muted, 0, 3000, 6000), 2);
    EXPECT_LT(ChannelRms(muted, 1, 3000, 6000), 2);
    alListenerf(AL_GAIN, 1.0f);
    gameMusic.UpdateStream();
    // The effect has 20000 frames and only 14000 are rendered by the end of this line, so both
    // music and effect are still sounding when the gain returns.
    EXPECT_GT(ChannelRms(Render(4000), 1, 1000, 4000), 1000);
    DeleteSource(&gameMusic);
}

TEST_F(SoundTest, BadFilesFailToLoadAndHoldNothing)
{
    WriteTone("Good.ogg", 20000, 1, kTestRate, 440);
    std::string good = ReadTextFile(dir.File("Sound/Good.ogg"));
    WriteTextFile(dir.File("Sound/Empty.ogg"), "");
    // The first page of an Ogg Vorbis file is 58 bytes long, so 40 bytes end inside it and not
    // even the first header is complete.
    WriteTextFile(dir.File("Sound/Header.ogg"), good.substr(0, 40));
    WriteTextFile(dir.File("Sound/Text.ogg"), std::string(5000, 'a'));
    WriteTextFile(dir.File("Sound/Text.wav"), "RIFF but not really");
    // Cut inside the audio: what is there plays, nothing breaks.
    WriteTextFile(dir.File("Sound/Cut.ogg"), good.substr(0, good.size() / 2));
    // Damaged in the middle: decoding skips the damage and ends.
    std::string damaged = good;
    // The pattern depends on the index alone, so the damage is the same in each run.
    for (size_t i = good.size() / 3; i < good.size() / 3 + 600; ++i) damaged[i] = char(i * 37);
    WriteTextFile(dir.File("Sound/Damaged.ogg"), damaged);

    // Taken once the files are written, so that only descriptors left open by the loads can change
    // the count.
    int fdsBefore = OpenFileDescriptors();
    for (bool streaming : {false, true}) {
        for (const char* name : {"Sound\\Missing.ogg", "Sound\\Empty.ogg", "Sound\\Header.ogg",
                                 "Sound\\Text.ogg", "Sound\\Text.wav", "Sound\\Missing.wav"}) {
            SCOPED_TRACE(name);
            qcSound sound;
            EXPECT_FALSE(sound.Load(name, true, streaming));
            EXPECT_EQ(sound.source, 0u);
            // Updating a sound whose load failed must do no harm, since the object has no source
            // then.
            sound.UpdateStream();
        }
        for (const char* name : {"Sound\\Cut.ogg", "Sound\\Damaged.ogg"}) {
            SCOPED_TRACE(name);
            qcSound sound;
            // Either answer from Load is accepted for these two files. What counts is that a sound
            // that does load can be played and updated, and that no descriptor stays open.
            if (sound.Load(name, true, streaming)) {
                alSourcePlay(sound.source);
                // Renders 88200 frames, over four times the length of the undamaged file, so the
                // looping stream also meets the damaged or missing end and has to rewind from
                // there.
                for (int i = 0; i < 20; ++i) {
                    Render(4410);
                    sound.UpdateStream();
                }
                DeleteSource(&sound);
            }
        }
    }
    EXPECT_EQ(OpenFileDescriptors(), fdsBefore);
}

TEST_F(SoundTest, DestroyedSoundReleasesItsDecoderAndFile)
{
    WriteTone("Short.ogg", 200, 1, kTestRate, 440);
    // The source is deleted while the object still exists; the destructor then runs at the end of
    // the lambda and has the decoder and the file to release.
    auto loadAndDestroy = [] {
        auto sound = std::make_unique<qcSound>();
        ASSERT_TRUE(sound->Load("Sound\\Short.ogg", false, true));
        DeleteSource(sound.get());
    };
    loadAndDestroy();  // the first load sets up what stays for the whole run
    int fdsBefore = OpenFileDescriptors();
    // uordblks is the number of heap bytes in use, as glibc's allocator counts them.
    size_t heapBefore = mallinfo2().uordblks;
    for (int i = 0; i < 40; ++i) loadAndDestroy();
    EXPECT_EQ(OpenFileDescriptors(), fdsBefore);
    // Each stream load keeps its four (here tiny) buffers in the cache; a decoder that
    // was not released would leave far more behind.
    size_t perLoad = (mallinfo2().uordblks - heapBefore) / 40;
    // An average, so a few one-time allocations do not matter: growth over all 40 loads has to
    // stay under 240000 bytes.
    EXPECT_LT(perLoad, 6000u);
}

// Owners drive a long-lived sound through its functions: play, gain, pitch, state, stop
// and unload, and none of them touches the library for a sound that is not loaded.
TEST_F(SoundTest, LongLivedSoundsArePlayedAndTunedThroughTheirFunctions)
{
    qcSound idle;
    // Clears any error left earlier, so the check after these calls sees only what they cause. A
    // call on source name 0 would leave AL_INVALID_NAME.
    alGetError();
    StartSound(&idle);
    SetSoundGain(&idle, 0.5f);
    SetSoundPitch(&idle, 2.0f);
    StopSound(&idle);
    EXPECT_FALSE(IsSoundPlaying(&idle));
    EXPECT_FALSE(IsSoundPlaying(nullptr));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    WriteTone("Hum.ogg", 44100, 1, kTestRate, 400);
    qcSound hum;
    ASSERT_TRUE(hum.Load("Sound\\Hum.ogg", true, true));
    // Loading only prepares the queue; the sound stays silent until StartSound.
    EXPECT_FALSE(IsSoundPlaying(&hum));
    StartSound(&hum);
    EXPECT_TRUE(IsSoundPlaying(&hum));
    std::vector<int16_t> plain = Render(8820);
    EXPECT_NEAR(ZeroCrossingsPerSecond(plain, 0, 2205, 8820, kTestRate), 800, 40);
    // Measured from frame 2205, past the start of the source, as the reference for the halved gain
    // below.
    double loud = ChannelRms(plain, 0, 2205, 8820);

    SetSoundGain(&hum, 0.5f);
    SetSoundPitch(&hum, 1.5f);
    ALfloat gain = 0, pitch = 0;
    alGetSourcef(hum.source, AL_GAIN, &gain);
    alGetSourcef(hum.source, AL_PITCH, &pitch);
    EXPECT_EQ(gain, 0.5f);
    EXPECT_EQ(pitch, 1.5f);
    hum.UpdateStream();
    // Pitch 1.5 uses up 13230 frames of the file here. With the 8820 before, that is 22050 of
    // 44100, so the loop's seam stays out of the measurement.
    std::vector<int16_t> tuned = Render(8820);
    // Pitch changes the playback speed: 400 Hz becomes 600 Hz, which is 1200 crossings a second.
    // Judging starts at frame 4410, when the change of gain has settled.
    EXPECT_NEAR(ZeroCrossingsPerSecond(tuned, 0, 4410, 8820, kTestRate), 1200, 60);
    EXPECT_NEAR(ChannelRms(tuned, 0, 4410, 8820), loud / 2, loud * 0.1);

    StopSound(&hum);
    EXPECT_FALSE(IsSoundPlaying(&hum));
    EXPECT_LT(ChannelRms(Render(4410), 0, 2205, 4410), 2);
    // Unload gives back the source and the decoder and clears both fields, which is why the same
    // object can be loaded again below, this time without looping.
    hum.Unload();
    EXPECT_EQ(hum.source, 0u);
    EXPECT_EQ(hum.decoder, nullptr);
    EXPECT_FALSE(IsSoundPlaying(&hum));
    ASSERT_TRUE(hum.Load("Sound\\Hum.ogg", false, true)) << "an unloaded sound loads again";
    hum.Unload();
}
