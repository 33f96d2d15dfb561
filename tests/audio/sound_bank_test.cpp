// Fire-and-forget effects: the volume table, the gains, the list of playing one-shots
// and its collection, mixed for real on OpenAL Soft's loopback device.
#include "audio_fixture.h"

#include "audio/audio_device.h"
#include "audio/sound_bank.h"

#include <AL/al.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

using SoundBankTest = LoopbackTest;

TEST_F(SoundBankTest, OneShotPlaysAndIsCollectedOnlyAfterItStops)
{
    WriteTone("Beep.ogg", kTestRate / 5, 1, kTestRate, 440);  // 0.2 s
    ASSERT_TRUE(PlaySound("Sound\\Beep.ogg", 1.0f));
    ASSERT_EQ(PlayingOneShots(), 1);
    unsigned source = soundBank.head.next->source;

    std::vector<int16_t> during = Render(kTestRate / 10);
    EXPECT_GT(ChannelRms(during, 0, 0, during.size() / 2), 2000);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 1) << "still playing";
    // Only a stopped sound is finished: a paused one, or one rewound to its start, is
    // kept and can play on.
    alSourcePause(source);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 1) << "paused";
    alSourceRewind(source);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    ASSERT_EQ(state, AL_INITIAL);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 1) << "rewound";
    alSourcePlay(source);  // from the start again: 0.2 s

    std::vector<int16_t> after = Render(kTestRate / 4);
    EXPECT_LT(ChannelRms(after, 0, after.size() / 2 - 1000, after.size() / 2), 2) << "silent once ended";
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 0);
    // The source goes back to the pool, stopped at its start, for the next play.
    ASSERT_TRUE(alIsSource(source));
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_INITIAL);
    ASSERT_TRUE(PlaySound("Sound\\Beep.ogg", 1.0f));
    EXPECT_EQ(soundBank.head.next->source, source) << "the same effect comes back to its source";
    EXPECT_GT(ChannelRms(Render(kTestRate / 10), 0, 0, kTestRate / 10), 2000) << "and sounds again";
}

TEST_F(SoundBankTest, SameEffectTwiceDecodesTheFileOnce)
{
    WriteTone("Click.ogg", 2000, 1, kTestRate, 1000);
    ASSERT_TRUE(PlaySound("Sound\\Click.ogg", 1.0f));
    ASSERT_EQ(bufferCache.size(), 1u);
    // The second play must not need the file at all.
    ASSERT_EQ(std::remove("Sound/Click.ogg"), 0);
    ASSERT_TRUE(PlaySound("Sound\\Click.ogg", 1.0f));
    EXPECT_EQ(bufferCache.size(), 1u);
    ALint first = 0, second = 0;
    alGetSourcei(soundBank.head.next->source, AL_BUFFER, &first);
    alGetSourcei(soundBank.head.next->next->source, AL_BUFFER, &second);
    EXPECT_NE(first, 0);
    EXPECT_EQ(first, second);
    // The cache matches the name exactly: another spelling is another file, and missing.
    EXPECT_FALSE(PlaySound("Sound\\click.ogg", 1.0f));
}

TEST_F(SoundBankTest, OverlappingPlaysMixTogetherAndAreCollectedSeparately)
{
    WriteTone("Long.ogg", kTestRate / 2, 1, kTestRate, 300);
    WriteTone("Short.ogg", kTestRate / 10, 1, kTestRate, 300);

    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 1.0f));
    double single = ChannelRms(Render(kTestRate / 20), 0, 0, kTestRate / 20);
    Render(kTestRate / 10);
    CollectFinishedSounds();
    ASSERT_EQ(PlayingOneShots(), 0);

    ASSERT_TRUE(PlaySound("Sound\\Long.ogg", 0.2f));
    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0.2f));
    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0.2f));
    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0.2f));
    EXPECT_EQ(PlayingOneShots(), 4);
    // The same tone four times in phase at a fifth of the gain: 0.8 of one full play.
    double four = ChannelRms(Render(kTestRate / 20), 0, 0, kTestRate / 20);
    EXPECT_NEAR(four / single, 0.8, 0.08);

    Render(kTestRate / 10);
    CollectFinishedSounds();
    ASSERT_EQ(PlayingOneShots(), 1) << "the three short plays are gone, the long one stays";
    Render(kTestRate / 2);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 0);
}

TEST_F(SoundBankTest, VolumeTableAndFactorGiveTheGain)
{
    WriteTextFile(dir.File("sounds.ini"),
                  "Button_Click_01.ogg 60\n"
                  "FISH_IN.OGG 33\n"
                  "Loud.ogg 150\n"
                  "Huge.ogg 2147483647\n"
                  "Negative.ogg -50\n");
    ASSERT_TRUE(LoadSoundVolumes());
    ASSERT_EQ(soundBank.count, 5);
    struct Case {
        const char* file;
        float factor;
        float gain;
    } cases[] = {
        {"Sound\\Fish_In.ogg", 0.5f, 0.16f},        // 33 x 0.5 = 16.5, cut to 16
        {"Sound\\Fish_In.ogg", 1.0f, 0.33f},
        {"Sound\\Button_Click_01.ogg", 1.0f, 0.6f},
        {"Sound\\Other.ogg", 1.0f, 1.0f},           // no row: 100 %
        {"Sound\\Other.ogg", 0.0f, 0.0f},
        {"Sound\\Other.ogg", -2.0f, 0.0f},          // below 0 is silent too
        // Percents are held to 0..100: no row makes an effect louder than normal.
        {"Sound\\Loud.ogg", 0.5f, 0.5f},
        {"Sound\\Huge.ogg", 1.0f, 1.0f},
        {"Sound\\Huge.ogg", 0.5f, 0.5f},
        {"Sound\\Negative.ogg", 1.0f, 0.0f},
    };
    for (const char* name : {"Fish_In.ogg", "Button_Click_01.ogg", "Other.ogg", "Loud.ogg", "Huge.ogg",
                             "Negative.ogg"})
        WriteTone(name, 1000, 1, kTestRate, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " x " + std::to_string(c.factor));
        ASSERT_TRUE(PlaySound(c.file, c.factor));
        qcSound* last = soundBank.head.next;
        while (last->next) last = last->next;
        ALfloat gain = -1;
        alGetSourcef(last->source, AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, c.gain);
    }
}

TEST_F(SoundBankTest, SilentFactorIsSilentInTheMix)
{
    WriteTone("Tone.ogg", kTestRate / 5, 1, kTestRate, 440);
    ASSERT_TRUE(PlaySound("Sound\\Tone.ogg", 0.0f));
    std::vector<int16_t> out = Render(kTestRate / 10);
    // Only the output's dither is left.
    EXPECT_LT(ChannelRms(out, 0, 0, kTestRate / 10), 2);
    EXPECT_LT(ChannelRms(out, 1, 0, kTestRate / 10), 2);
}

TEST_F(SoundBankTest, VolumeTableEdges)
{
    EXPECT_FALSE(LoadSoundVolumes()) << "no sounds.ini";
    EXPECT_EQ(soundBank.count, 0);

    std::string text(300, 'x');  // a token longer than a name may be
    text += " 10\n";
    for (int i = 0; i < 70; ++i) text += "Row" + std::to_string(i) + ".ogg " + std::to_string(i) + "\n";
    WriteTextFile(dir.File("sounds.ini"), text);
    ASSERT_TRUE(LoadSoundVolumes());
    EXPECT_EQ(soundBank.count, kMaxSoundVolumes);
    for (int i = 0; i < soundBank.count; ++i) EXPECT_LT(std::strlen(soundBank.names[i]), 128u);
    WriteTone("Row5.ogg", 500, 1, kTestRate, 500);
    WriteTone("Row69.ogg", 500, 1, kTestRate, 500);
    ASSERT_TRUE(PlaySound("Sound\\Row5.ogg", 1.0f));
    ALfloat gain = -1;
    alGetSourcef(soundBank.head.next->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.05f);
    ASSERT_TRUE(PlaySound("Sound\\Row69.ogg", 1.0f));
    alGetSourcef(soundBank.head.next->next->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f) << "rows beyond the table have no effect";
}

TEST_F(SoundBankTest, FilesThatCannotPlayLeaveNothingBehind)
{
    WriteTone("Good.ogg", 4000, 1, kTestRate, 440);
    std::vector<uint8_t> good;
    {
        FILE* f = std::fopen("Sound/Good.ogg", "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) good.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    WriteBinaryFile(dir.File("Sound/Empty.ogg"), {});
    WriteBinaryFile(dir.File("Sound/Truncated.ogg"), std::vector<uint8_t>(good.begin(), good.begin() + 60));
    WriteTextFile(dir.File("Sound/Text.ogg"), "this is not an Ogg Vorbis file at all\n");
    WriteBinaryFile(dir.File("Sound/Good.mp3"), good);
    // Many more failed plays than the device has sources: none may keep one.
    for (int round = 0; round < 80; ++round)
        for (const char* name : {"Sound\\Missing.ogg", "Sound\\Empty.ogg", "Sound\\Truncated.ogg",
                                 "Sound\\Text.ogg", "Sound\\Good.mp3", "Sound\\Missing.wav", "x"})
            ASSERT_FALSE(PlaySound(name, 1.0f)) << name;
    EXPECT_EQ(PlayingOneShots(), 0);
    CollectFinishedSounds();
    ASSERT_TRUE(PlaySound("Sound\\Good.ogg", 1.0f));
    EXPECT_GT(ChannelRms(Render(2000), 0, 0, 2000), 2000);
}

// One-shots come from a fixed pool of sources. A play into a full pool first takes back
// the plays that have ended, and only when none has cuts off the oldest; the newest effect
// is always heard and no source is made beyond the pool.
TEST_F(SoundBankTest, MorePlaysThanThePoolHoldsReuseItsSources)
{
    WriteTone("Long.ogg", kTestRate, 1, kTestRate, 300);        // 1 s
    WriteTone("Short.ogg", kTestRate / 20, 1, kTestRate, 300);  // 0.05 s
    WriteTone("Tone.ogg", kTestRate / 5, 1, kTestRate, 300);
    WriteTextFile(dir.File("sounds.ini"), "Tone.ogg 50\n");
    ASSERT_TRUE(LoadSoundVolumes());
    auto fileOf = [](const qcSound* sound) {
        ALint buffer = 0;
        alGetSourcei(sound->source, AL_BUFFER, &buffer);
        auto it = bufferCache.find(unsigned(buffer));
        return it == bufferCache.end() ? std::string("?") : it->second.fileName;
    };

    ASSERT_TRUE(PlaySound("Sound\\Long.ogg", 1.0f));
    for (int i = 1; i < kOneShotSlots; ++i) ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0));
    ASSERT_EQ(PlayingOneShots(), kOneShotSlots);
    Render(kTestRate / 10);  // the short plays end; nothing collects them
    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0));
    EXPECT_EQ(PlayingOneShots(), 2) << "the ended plays were taken back";
    EXPECT_EQ(fileOf(soundBank.head.next), "Sound\\Long.ogg");
    EXPECT_GT(ChannelRms(Render(1000), 0, 0, 1000), 2000) << "the long effect plays on";

    Render(kTestRate / 10);
    CollectFinishedSounds();
    ASSERT_EQ(PlayingOneShots(), 1);
    for (int i = 1; i < kOneShotSlots; ++i) ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0));
    ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0));  // every slot still sounding
    EXPECT_EQ(PlayingOneShots(), kOneShotSlots);
    for (const qcSound* s = soundBank.head.next; s; s = s->next)
        EXPECT_EQ(fileOf(s), "Sound\\Short.ogg") << "the oldest play, the long one, was cut off";
    EXPECT_LT(ChannelRms(Render(2000), 0, 1000, 2000), 2);

    // A long burst of plays, failed ones among them, never holds more than the pool.
    for (int i = 0; i < 3 * kOneShotSlots; ++i) {
        ASSERT_TRUE(PlaySound("Sound\\Short.ogg", 0));
        ASSERT_FALSE(PlaySound("Sound\\Missing.ogg", 1.0f));
    }
    EXPECT_EQ(PlayingOneShots(), kOneShotSlots);
    std::set<unsigned> sources;
    for (int i = 0; i < kOneShotSlots; ++i) {
        EXPECT_TRUE(alIsSource(soundBank.oneShots[i].source));
        sources.insert(soundBank.oneShots[i].source);
    }
    EXPECT_EQ(sources.size(), size_t(kOneShotSlots)) << "one source to a slot";
    for (const qcSound* s = soundBank.head.next; s; s = s->next)
        EXPECT_TRUE(s >= soundBank.oneShots && s < soundBank.oneShots + kOneShotSlots);
    ALuint probe = 0;
    alGenSources(1, &probe);
    EXPECT_EQ(sources.count(probe), 0u);
    alDeleteSources(1, &probe);

    // A source that played a silent effect plays the next one at that one's own gain.
    Render(kTestRate / 10);
    CollectFinishedSounds();
    ASSERT_EQ(PlayingOneShots(), 0);
    ASSERT_TRUE(PlaySound("Sound\\Tone.ogg", 1.0f));
    ALfloat gain = -1;
    alGetSourcef(soundBank.head.next->source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.5f);
    double half = ChannelRms(Render(2000), 0, 1000, 2000);
    Render(kTestRate / 5);
    CollectFinishedSounds();
    ASSERT_TRUE(PlaySound("Sound\\Tone.ogg", 2.0f));
    double full = ChannelRms(Render(2000), 0, 1000, 2000);
    EXPECT_NEAR(half / full, 0.5, 0.05);

    // The reset deletes every source the pool made.
    ResetSoundBank();
    for (unsigned source : sources) EXPECT_FALSE(alIsSource(source)) << source;
}

// The warning beep is a made tone played like an effect, from the same pool.
TEST_F(SoundBankTest, WarningToneSoundsAndIsCollectedLikeAnEffect)
{
    ASSERT_TRUE(PlayTone(1000, 100));
    ASSERT_EQ(PlayingOneShots(), 1);
    const qcSound* tone = soundBank.head.next;
    EXPECT_TRUE(tone >= soundBank.oneShots && tone < soundBank.oneShots + kOneShotSlots);
    std::vector<int16_t> out = Render(kTestRate / 20);
    EXPECT_NEAR(ZeroCrossingsPerSecond(out, 0, 200, kTestRate / 20, kTestRate), 2000, 100);
    EXPECT_GT(ChannelRms(out, 0, 200, kTestRate / 20), 4000);
    Render(kTestRate / 10);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 0);
    ASSERT_TRUE(PlayTone(1000, 100));
    EXPECT_EQ(soundBank.head.next, tone) << "the same tone comes back to its slot";
}

// The device closes without the bank being reset (the game's exit does so) and another
// opens, whose names may already belong to a new owner: the bank makes sources of its own.
TEST_F(SoundBankTest, ANewDeviceGivesThePoolNewSources)
{
    WriteTone("Beep.ogg", kTestRate / 10, 1, kTestRate, 440);
    WriteTone("Hum.ogg", kTestRate * 2, 1, kTestRate, 200);
    ASSERT_TRUE(PlaySound("Sound\\Beep.ogg", 1.0f));
    ShutdownAudio();
    EXPECT_FALSE(PlaySound("Sound\\Beep.ogg", 1.0f)) << "no device";
    CollectFinishedSounds();

    ASSERT_TRUE(InitAudioLoopback(kTestRate));
    ASSERT_TRUE(menuMusic.Load("Sound\\Hum.ogg", true, true));
    alSourcePlay(menuMusic.source);
    ASSERT_TRUE(PlaySound("Sound\\Beep.ogg", 1.0f));
    EXPECT_EQ(PlayingOneShots(), 1) << "the play of the closed device is gone";
    for (int i = 0; i < soundBank.slotCount; ++i) EXPECT_NE(soundBank.oneShots[i].source, menuMusic.source);
    EXPECT_GT(ChannelRms(Render(kTestRate / 20), 0, 0, kTestRate / 20), 2000);
    Render(kTestRate / 5);
    CollectFinishedSounds();
    EXPECT_EQ(PlayingOneShots(), 0);
    EXPECT_TRUE(IsSoundPlaying(&menuMusic)) << "the music's source is its own";
}

// The owners of the music tracks and the crusher noise drive their sources directly, also
// when a track failed to load and its source is 0. The error that leaves in OpenAL must
// not make the next effect fail, nor strand the source that effect was given.
TEST_F(SoundBankTest, ErrorLeftByAnotherCallerDoesNotFailTheNextPlay)
{
    WriteTone("Beep.ogg", 2000, 1, kTestRate, 440);
    qcSound missingTrack;
    ASSERT_FALSE(missingTrack.Load("Sound\\track01_48kbps.ogg", true, true));
    ALuint probe = 0;
    alGenSources(1, &probe);
    ASSERT_NE(probe, 0u);
    for (int frame = 0; frame < 3; ++frame) {
        alSourcef(missingTrack.source, AL_GAIN, 0.2f);
        EXPECT_TRUE(PlaySound("Sound\\Beep.ogg", 1.0f)) << "frame " << frame;
    }
    EXPECT_EQ(PlayingOneShots(), 3);
    // The first play made the pool's sources under that error: every source made since
    // the probe belongs to the pool, and the pool is full.
    EXPECT_EQ(soundBank.slotCount, kOneShotSlots);
    for (ALuint name = probe + 1; name < probe + 2 * kOneShotSlots; ++name) {
        if (!alIsSource(name)) continue;
        bool owned = false;
        for (int i = 0; i < soundBank.slotCount; ++i) owned |= soundBank.oneShots[i].source == name;
        EXPECT_TRUE(owned) << "source " << name << " was left behind";
    }
    alDeleteSources(1, &probe);
}

// The player's sound and music volumes as heard: the listener carries the sound volume
// over everything, the two tracks their shares of the music volume.
TEST_F(SoundBankTest, PlayerVolumesBecomeListenerAndTrackGains)
{
    ApplyVolumeGains(60, 80);  // before the tracks exist: nothing to set, nothing goes wrong
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    WriteTone("Game.ogg", 60000, 2, kTestRate, 300, 300);
    WriteTone("Menu.ogg", 60000, 2, kTestRate, 300, 300);
    ASSERT_TRUE(gameMusic.Load("Sound\\Game.ogg", true, true));
    ASSERT_TRUE(menuMusic.Load("Sound\\Menu.ogg", true, true));
    struct Case {
        int sound, music;
        float listener, game, menu;
    } cases[] = {{100, 100, 1.0f, 0.2f, 0.3f}, {40, 60, 0.4f, 0.12f, 0.18f}, {0, 100, 0, 0.2f, 0.3f},
                 {100, 0, 1.0f, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + " / " + std::to_string(c.music));
        ApplyVolumeGains(c.sound, c.music);
        ALfloat listener = -1, game = -1, menu = -1;
        alGetListenerf(AL_GAIN, &listener);
        alGetSourcef(gameMusic.source, AL_GAIN, &game);
        alGetSourcef(menuMusic.source, AL_GAIN, &menu);
        EXPECT_FLOAT_EQ(listener, c.listener);
        EXPECT_FLOAT_EQ(game, c.game);
        EXPECT_FLOAT_EQ(menu, c.menu);
    }
    // In the mix the menu track is half as loud again as the game track.
    ApplyVolumeGains(100, 100);
    alSourcePlay(gameMusic.source);
    Render(3000);  // past the fade-in of a new source
    double game = ChannelRms(Render(2000), 0, 0, 2000);
    alSourceStop(gameMusic.source);
    alSourcePlay(menuMusic.source);
    Render(3000);
    double menu = ChannelRms(Render(2000), 0, 0, 2000);
    EXPECT_NEAR(menu / game, 1.5, 0.1);
    ApplyVolumeGains(0, 100);
    Render(3000);
    EXPECT_LT(ChannelRms(Render(2000), 0, 0, 2000), 2) << "no sound volume, no music";
    for (qcSound* track : {&gameMusic, &menuMusic}) {
        ALuint source = track->source;
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
}
