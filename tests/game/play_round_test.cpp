// A round of play with everything running as the frame runs it: the ship aims and fires
// through the input layer, the fish swim, the bonuses fly and the field moves. A fish
// rises in a bubble, a match sets it free; three runs in one combo throw a bonus; the
// ship steers under both bonuses, catches them, and they take effect.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/input_events.h"
#include "support/play_field_fixture.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/level_table.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr float Frame = 0.02f;

int Count(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

int IndexOf(const Pusher* train, const Ball* ball)
{
    int i = 0;
    for (const Ball* b = train->next; b; b = b->next, ++i)
        if (b == ball) return i;
    return -1;
}

class PlayRound : public FieldWithEffects {
protected:
    FakeClock clock;
    int savedState = 0;
    float aimX = 0;
    void SetUp() override
    {
        FieldWithEffects::SetUp();
        ASSERT_EQ(CreateInputDevices(nullptr), 0);
        ASSERT_EQ(PollInput(0), 0);
        savedState = gameState;
        gameState = Playing;
        levelRecord.power = 10;
        levelRecord.throwSpeed = 1200;
        levelRecord.numColors = 4;
        levelRecord.env = 1;
        levelRecord.fishGroupCount = 1;
        FishGroup& group = levelRecord.fishGroups[0];
        group = {};
        std::snprintf(group.modelName, sizeof group.modelName, "FishButterflyOrange");
        std::snprintf(group.textureName, sizeof group.textureName, "FishButterflyOrange.dds");
        group.scale1 = 0.2f;
        group.scale2 = 0.27f;
        group.inBubble = 1;
        InitShip();
        ResetShip();
        ApplyShipLevelStart(levelRecord);
        StartLevelProgress(500);
    }
    void TearDown() override
    {
        SendButton(SDL_BUTTON_LEFT, false);
        ReleaseInputDevices();
        ResetInputDevices();
        ShutdownShip();
        ResetShipLevelValues();
        ClearHeldBalls();
        gameState = savedState;
        FieldWithEffects::TearDown();
    }
    // One frame in the order the game runs it, the pointer over (aimX, 40, 100); with
    // fire the left button goes down for the frame.
    void PlayFrame(bool fire = false)
    {
        if (fire) SendButton(SDL_BUTTON_LEFT, true);
        clock.Advance(20);
        ASSERT_EQ(PollInput(float(PlatformTicks()) / 1000.0f), 0);
        const Vec3 eye = {aimX, 300, -500};
        HandleAim(eye, Vec3Sub({aimX, 40, 100}, eye));
        FireOrSwap();
        UpdateShip(Frame);
        UpdateFishList(&levelFish, Frame);
        UpdateBonuses(Frame);
        UpdatePlayField(Frame);
        CheckTrainEnds();
        AdvanceExplosions(Frame);
        if (fire) SendButton(SDL_BUTTON_LEFT, false);
    }
    // Fires the colour at the middle of two balls and plays on until the next shot may go.
    void FireAt(const Ball* a, const Ball* b, int colour)
    {
        aimX = (a->worldPos.x + b->worldPos.x) / 2;
        PlayFrame();  // the ship slides over first
        CurrentBall = colour;
        PlayFrame(true);
        for (int i = 0; i < 22; ++i) PlayFrame();
    }
};

}  // namespace

TEST_F(PlayRound, AMatchFreesABubbleFishAndAComboThrowsABonusThatTheShipCatches)
{
    // The top rank: a caught whirlpool brings three strikes.
    progressState.rank = 9;
    MakeStraightPath(&PathBuffers[0], 5000, 40, 100);
    // Pairs of each colour: one more of a colour explodes a pair.
    Pusher* train = MakeTrain(&PathBuffers[0], {3, 3, 2, 2, 1, 1, 0, 0}, 0.5f);
    ASSERT_NE(train, nullptr);
    train->mayFollow = 0;
    aimX = train->next->worldPos.x;

    // A fish rises in a bubble on one of the balls.
    playField.fishCooldown = 0;
    Ball* carrier = nullptr;
    for (int i = 0; i < 3000 && !carrier; ++i) {
        PlayFrame();
        for (Ball* b = train->next; b; b = b->next)
            if (b->fishState == 3) carrier = b;
    }
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(levelFish.count, 1);
    Fish* fish = levelFish.first;
    EXPECT_EQ(fish->ball, carrier);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Fish_In.ogg"), 1);
    EXPECT_NEAR(playField.fishCooldown, 55 - 1, 0.1f);  // a second ago

    // The match with its partner frees it, and two more runs make a combo of three.
    const int pair = IndexOf(train, carrier) / 2;
    std::vector<int> others;
    for (int p = 3; p >= 0 && others.size() < 2; --p)
        if (p != pair) others.push_back(p);
    const int scoreBefore = Score;
    FireAt(NodeAt(train, 2 * pair), NodeAt(train, 2 * pair + 1), carrier->colour);
    EXPECT_EQ(ComboCount, 1);
    EXPECT_EQ(Count(PopupTexts(), "FISH SAVED!"), 1);
    EXPECT_EQ(fish->state, FishSwimming);
    EXPECT_EQ(fish->ball, nullptr);
    EXPECT_EQ(fishSavedCount, 1);
    EXPECT_EQ(fishBonus, 1500);
    EXPECT_EQ(progressState.levelCount, 3 + 5);
    ASSERT_NE(firstBonus, nullptr);
    EXPECT_EQ(firstBonus->kind, BonusWhirlpool);
    for (int p : others) {
        // The balls in front of the first run moved down the list by its two.
        const int first = 2 * p - (p > pair ? 2 : 0);
        FireAt(NodeAt(train, first), NodeAt(train, first + 1), NodeAt(train, first)->colour);
    }
    EXPECT_EQ(ComboCount, 3);
    EXPECT_EQ(progressState.levelCount, 3 + 5 + 3 + 3);
    EXPECT_EQ(TrainColours(train).size(), 2u);
    int thrown = 0;
    for (Bonus* b = firstBonus; b; b = b->next) ++thrown;
    ASSERT_EQ(thrown, 2);
    const int comboKind = firstBonus->next->kind;
    EXPECT_NE(comboKind, BonusWhirlpool);

    // The ship steers under whichever bonus comes down first and catches both.
    const int scoreBeforeCatch = Score;
    for (int i = 0; i < 300 && firstBonus; ++i) {
        for (Bonus* b = firstBonus; b; b = b->next)
            if (!b->sinking) {
                aimX = b->position.x;
                break;
            }
        PlayFrame();
    }
    EXPECT_EQ(firstBonus, nullptr);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Bonus_Lost.ogg"), 0);
    EXPECT_EQ(Score - scoreBeforeCatch, 2 * 2500);
    EXPECT_EQ(Count(PopupTexts(), "WHIRLPOOL"), 1);
    EXPECT_EQ(Count(PopupTexts(), BonusCaption(comboKind)), 1);
    EXPECT_EQ(Count(PlayedSounds(), BonusCatchSound(comboKind)), 1);
    // The combo's bonus works as its kind says.
    switch (comboKind) {
    case BonusAim: EXPECT_GT(AimTimer, 30); break;
    case BonusStop: EXPECT_GT(StopTimer, 0.01f); break;
    case BonusBomb:
        EXPECT_EQ(CurrentBall, BombColour);
        EXPECT_TRUE(BombLoaded);
        break;
    case BonusJoker: EXPECT_EQ(CurrentBall, JokerColour); break;
    case BonusBack: EXPECT_GT(BackTimer, 0.01f); break;
    case BonusSlow: EXPECT_GT(SlowTimer, 0.01f); break;
    }
    EXPECT_GT(Score, scoreBefore);

    // The rescued fish's whirlpool: three strikes at the top rank, the last one with its
    // own sound, each taking the balls under the aim.
    EXPECT_EQ(WhirlpoolShots, 3);
    EXPECT_EQ(ship.whirlTarget, 1);
    MakeTrain(&PathBuffers[0], {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}, 0.45f)->mayFollow = 0;
    Pusher* target = playField.trains[playField.trainCount - 1];
    for (int strike = 1; strike <= 3; ++strike) {
        SCOPED_TRACE("strike " + std::to_string(strike));
        const size_t before = TrainColours(target).size();
        aimX = NodeAt(target, 0)->worldPos.x;
        PlayFrame();
        PlayFrame(true);
        EXPECT_EQ(WhirlpoolShots, 3 - strike);
        EXPECT_LT(TrainColours(target).size(), before);
        EXPECT_EQ(Count(PlayedSounds(), "Sound\\whirp_shot.ogg"), strike);
        EXPECT_EQ(Count(PlayedSounds(), "Sound\\whirp_down.ogg"), strike == 3 ? 1 : 0);
        for (int i = 0; i < 22; ++i) PlayFrame();
    }
    EXPECT_EQ(ship.whirlTarget, 0);
}
