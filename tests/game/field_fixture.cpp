/*
 * Puts the global play-field state into a known start for each case, advances it in fixed steps
 * and reads back what was played and shown. SetUp saves the level record and whirlpool shots
 * before changing them, and TearDown writes them back after its resets. The variant with effects
 * adds audio and a drawing device once the field is ready.
 */
#include "field_fixture.h"

#include <AL/al.h>
#include <unistd.h>

#include <cstdlib>

#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "platform/system.h"
#include "support/play_field_fixture.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/game_state.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/text.h"

void FieldTest::SetUp()
{
    savedRecord = levelRecord;
    savedWhirlpoolShots = WhirlpoolShots;
    ResetPlayFieldFixture();
    ResetBonusValues();
    levelRecord.power = 40;
    levelRecord.numBallsInTrain = 10;
    playField.colourCount = 4;
    Paused = false;
    Score = 0;
    // No fish bubble rises unless a case asks for one: a bubble widens its ball.
    playField.fishCooldown = 1e9f;
    SeedGameRandom(5);
}

void FieldTest::TearDown()
{
    ClearBonuses();
    ClearFish(&levelFish, -1);
    ResetPlayFieldFixture();
    // Matches throw bonuses and free fish; neither may outlive the case.
    ClearBonuses();
    FreeFishList(&levelFish);
    ResetFishCounts();
    ResetBonusValues();
    WhirlpoolShots = savedWhirlpoolShots;
    levelRecord = savedRecord;
    Score = 0;
    ComboCount = 0;
    ComboTimer = 0;
    ResetLevelScoring();
    ResetProgress();
    ClearPopupTexts(&LevelPopups);
    FreeEmitters(&particleList);
    sceneBrightnessTarget = 1;
}

void FieldTest::Step(float dt, int frames)
{
    for (int i = 0; i < frames; ++i) {
        UpdatePlayField(dt);
        CheckTrainEnds();
        AdvanceExplosions(dt);
    }
}

void FieldWithEffects::SetUp()
{
    FieldTest::SetUp();
    // A failed ASSERT leaves SetUp at once and skips the case, but TearDown still runs and can
    // meet devices that were never opened.
    ASSERT_EQ(chdir(GAME_DIR), 0);
    ASSERT_TRUE(InitAudioLoopback(22050));
    ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
    Assets.device = gfx.device;
    ready = true;
}

void FieldWithEffects::TearDown()
{
    FieldTest::TearDown();
    // Users go before their devices: the sound bank is emptied while audio is up, the world caches
    // while the drawing device exists.
    ResetSoundBank();
    ShutdownAudio();
    EmptyWorldCaches();
    CloseGfxFixture(&gfx);
}

Ball* NodeAt(Pusher* train, int index)
{
    // With two balls, index 1 gives the last and index 2 gives null.
    Ball* ball = train->next;
    for (int i = 0; ball && i < index; ++i) ball = ball->next;
    return ball;
}

std::vector<std::string> PlayedSounds()
{
    std::vector<std::string> names;
    for (qcSound* sound = soundBank.head.next; sound; sound = sound->next) {
        ALint buffer = 0;
        alGetSourcei(sound->source, AL_BUFFER, &buffer);
        // The source yields only a buffer id, which keys the cache. An unknown id still adds an
        // entry, so indexes match the bank's list.
        auto entry = bufferCache.find(unsigned(buffer));
        names.push_back(entry == bufferCache.end() ? std::string("?") : entry->second.fileName);
    }
    return names;
}

std::vector<std::string> PopupTexts()
{
    std::vector<std::string> texts;
    for (const TextObject* popup : LevelPopups.slots)
        if (popup) texts.push_back(popup->text);
    return texts;
}

float SpacingOf(const Pusher* train, const Ball* a, const Ball* b)
{
    // Signed: positive when b is further along the path than a.
    return (b->position - a->position) * train->path->totalLength;
}
