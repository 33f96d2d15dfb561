// Bonuses: the throw that brings a capsule down in front of the ship, the catch and its
// effects, the miss, the random kind, the stop's ticking seconds, the bomb's countdown
// and blast, and the whirlpool strike.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "audio/sound_bank.h"
#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "platform/system.h"
#include "support/play_field_fixture.h"
#include "world/camera.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr float Length = 1000;
const Vec3 kShipAt = {0, 39.5f, -230};

int Count(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

// The gains of the one-shots still in the bank that play this file, in play order.
std::vector<float> GainsOf(const std::string& name)
{
    std::vector<float> gains;
    const std::vector<std::string> names = PlayedSounds();
    size_t i = 0;
    for (qcSound* sound = soundBank.head.next; sound; sound = sound->next, ++i)
        if (i < names.size() && names[i] == name) {
            float gain = -1;
            alGetSourcef(sound->source, AL_GAIN, &gain);
            gains.push_back(gain);
        }
    return gains;
}

// The volume table's percent for a sound, 100 without a row.
int PercentOf(const char* bare)
{
    for (int i = 0; i < soundBank.count; ++i)
        if (std::string(soundBank.names[i]) == bare) return soundBank.volumes[i];
    return 100;
}

// A lone ball at a world point, to drop a bonus from.
struct LooseBall {
    Ball* ball;
    explicit LooseBall(Vec3 at) : ball(NewBall()) { ball->worldPos = at; }
    ~LooseBall() { FreeBall(ball); }
};

class BonusTest : public FieldWithEffects {
protected:
    Ship savedShip{};
    Camera camera;
    Camera* savedShake = nullptr;
    void SetUp() override
    {
        FieldWithEffects::SetUp();
        savedShip = ship;
        ship.position = kShipAt;
        savedShake = shakeCamera;
        shakeCamera = &camera;
        ClearHeldBalls();
    }
    void TearDown() override
    {
        ship = savedShip;
        shakeCamera = savedShake;
        ClearHeldBalls();
        FieldWithEffects::TearDown();
    }
    Bonus* Throw(int kind, Vec3 from)
    {
        LooseBall source(from);
        Bonus* bonus = DropBonus(kind, source.ball);
        LaunchBonus(bonus);
        return bonus;
    }
};

using BonusRules = FieldTest;

}  // namespace

TEST_F(BonusRules, AThrownBonusComesDownInFrontOfTheShipTwoSecondsLaterAtAnyFrameRate)
{
    for (float dt : {0.01f, 1 / 60.0f, 0.02f, 0.025f, 1 / 30.0f, 0.05f}) {
        SCOPED_TRACE("dt " + std::to_string(dt));
        LooseBall source({0, 40, 100});
        Bonus* bonus = DropBonus(BonusSlow, source.ball);
        ASSERT_NE(bonus, nullptr);
        EXPECT_TRUE(bonus->attached);
        LaunchBonus(bonus);
        EXPECT_FALSE(bonus->attached);
        EXPECT_EQ(bonus->ball, nullptr);
        EXPECT_NEAR(bonus->velocity.x, 0, 1e-6f);
        EXPECT_NEAR(bonus->velocity.y, 89, 1e-4f);
        EXPECT_NEAR(bonus->velocity.z, -145, 1e-4f);
        const int frames = int(std::lround(2 / dt));
        float highest = 0;
        for (int i = 0; i < frames; ++i) {
            UpdateBonus(bonus, dt);
            highest = std::fmax(highest, bonus->position.y);
        }
        EXPECT_NEAR(bonus->position.x, 0, 1e-4f);
        EXPECT_NEAR(bonus->position.y, 18, 0.02f);
        EXPECT_NEAR(bonus->position.z, -190, 0.02f);
        // Up over the trains and down again: the top of the arc is 40 + 89^2 / 200.
        EXPECT_NEAR(highest, 40 + 89.0f * 89 / 200, 0.5f);
        // Settled: its translation is where it is.
        EXPECT_FLOAT_EQ(bonus->matrix.m[3][1], bonus->position.y);
        ClearBonuses();
    }
    EXPECT_EQ(BonusesInUse(), 0);
}

TEST_F(BonusRules, CombosThrowTheKindsThatSuitHowFarTheTrainsHaveCome)
{
    struct Case {
        float front;
        std::vector<int> possible;
        float backShare;
    } cases[] = {
        {0.1f, {BonusAim, BonusStop, BonusBomb, BonusJoker}, 0},
        {0.6f, {BonusAim, BonusStop, BonusBomb, BonusJoker, BonusBack, BonusSlow}, 1 / 6.0f},
        // Near the end a move back comes half the time, and as one of the six otherwise.
        {0.97f, {BonusAim, BonusStop, BonusBomb, BonusJoker, BonusBack, BonusSlow}, 0.5f + 1 / 12.0f},
    };
    LooseBall source({0, 40, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE("front " + std::to_string(c.front));
        playField.pathFronts[0] = -30;
        playField.pathFronts[1] = c.front;
        std::map<int, int> seen;
        constexpr int draws = 1200;
        for (int i = 0; i < draws; ++i) {
            Bonus* bonus = DropBonus(-1, source.ball);
            ASSERT_NE(bonus, nullptr);
            ++seen[bonus->kind];
            ClearBonuses();
        }
        for (int kind : c.possible) EXPECT_GT(seen[kind], draws / 25) << "kind " << kind;
        int total = 0;
        for (int kind : c.possible) total += seen[kind];
        EXPECT_EQ(total, draws);  // nothing else, never the whirlpool
        EXPECT_NEAR(float(seen[BonusBack]) / draws, c.backShare, 0.05f);
    }
}

TEST_F(BonusRules, ThePoolHoldsSixtyFourBonusesAndADropBeyondIsLost)
{
    LooseBall source({0, 40, 100});
    for (int i = 0; i < MaxBonuses; ++i) ASSERT_NE(DropBonus(BonusAim, source.ball), nullptr);
    EXPECT_EQ(DropBonus(BonusAim, source.ball), nullptr);
    EXPECT_EQ(DropBonus(7, source.ball), nullptr);
    EXPECT_EQ(BonusesInUse(), MaxBonuses);
    int listed = 0;
    for (Bonus* b = firstBonus; b; b = b->next) ++listed;
    EXPECT_EQ(listed, MaxBonuses);
    ClearBonuses();
    EXPECT_EQ(firstBonus, nullptr);
    EXPECT_NE(DropBonus(BonusAim, source.ball), nullptr);
}

// What each kind does when the ship catches it, by rank and by what the ship held.
TEST_F(BonusTest, ACaughtBonusPaysItsPointsShowsItsCaptionAndTakesEffect)
{
    struct Case {
        int kind;
        int rank;
        int heldBefore, bombBefore;
        int heldAfter, bombAfter;
        float aim, stop, back, slow;
        int whirlpools;
    } cases[] = {
        {BonusAim, 0, 1, 0, 1, 0, 10, 0, 0, 0, 0},
        {BonusAim, 2, 1, 0, 1, 0, 20, 0, 0, 0, 0},
        {BonusAim, 6, 1, 0, 1, 0, 30, 0, 0, 0, 0},
        {BonusAim, 8, 1, 0, 1, 0, 40, 0, 0, 0, 0},
        {BonusStop, 0, 1, 0, 1, 0, 0, 5, 0, 0, 0},
        {BonusBack, 0, 1, 0, 1, 0, 0, 0, 5, 0, 0},
        {BonusSlow, 0, 1, 0, 1, 0, 0, 0, 0, 5, 0},
        // The bomb replaces a held joker; the joker unloads a bomb.
        {BonusBomb, 0, JokerColour, 0, BombColour, 1, 0, 0, 0, 0, 0},
        {BonusJoker, 0, BombColour, 1, JokerColour, 0, 0, 0, 0, 0, 0},
        {BonusWhirlpool, 0, 2, 0, 2, 0, 0, 0, 0, 0, 1},
        {BonusWhirlpool, 4, 2, 0, 2, 0, 0, 0, 0, 0, 2},
        {BonusWhirlpool, 8, 2, 0, 2, 0, 0, 0, 0, 0, 2},
        {BonusWhirlpool, 9, 2, 0, 2, 0, 0, 0, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(BonusCaption(c.kind)) + " at rank " + std::to_string(c.rank));
        ResetBonusValues();
        ResetSoundBank();
        ClearPopupTexts(&LevelPopups);
        Score = 0;
        progressState.rank = c.rank;
        CurrentBall = c.heldBefore;
        BombLoaded = c.bombBefore;
        ship.bombShowTime = 3;
        ship.whirlTarget = 0;
        Throw(c.kind, {0, 40, 100});
        float t = 0;
        while (firstBonus && t < 3) {
            UpdateBonuses(0.02f);
            t += 0.02f;
        }
        EXPECT_EQ(firstBonus, nullptr);
        EXPECT_NEAR(t, 1.95f, 0.1f);  // caught as it comes within 50 of the ship
        EXPECT_EQ(Score, 2500);
        EXPECT_EQ(Count(PopupTexts(), BonusCaption(c.kind)), 1);
        const std::vector<std::string> played = PlayedSounds();
        EXPECT_EQ(Count(played, BonusCatchSound(c.kind)), 1);
        EXPECT_EQ(Count(played, "Sound\\Bonus_Create.ogg"), 1);
        EXPECT_EQ(Count(played, "Sound\\Bonus_Lost.ogg"), 0);
        EXPECT_EQ(CurrentBall, c.heldAfter);
        EXPECT_EQ(BombLoaded, c.bombAfter);
        if (c.kind == BonusBomb || c.kind == BonusJoker) {
            EXPECT_EQ(ship.bombShowTime, 0);
        }
        EXPECT_FLOAT_EQ(AimTimer, c.aim);
        EXPECT_FLOAT_EQ(StopTimer, c.stop);
        EXPECT_FLOAT_EQ(StopSecond, c.stop);
        EXPECT_FLOAT_EQ(BackTimer, c.back);
        EXPECT_FLOAT_EQ(SlowTimer, c.slow);
        EXPECT_EQ(WhirlpoolShots, c.whirlpools);
        EXPECT_EQ(ship.whirlTarget, c.kind == BonusWhirlpool ? 1 : 0);
    }
    // A second whirlpool adds to the strikes left.
    progressState.rank = 9;
    Throw(BonusWhirlpool, {0, 40, 100});
    for (int i = 0; i < 150 && firstBonus; ++i) UpdateBonuses(0.02f);
    EXPECT_EQ(WhirlpoolShots, 6);
}

TEST_F(BonusTest, ABonusAwayFromTheShipIsLostOnceAndSinksOutOfSight)
{
    Bonus* bonus = Throw(BonusStop, {100, 40, 100});
    ASSERT_NE(bonus, nullptr);
    float lastY = 0, lostAt = 99;
    int lostSounds = 0;
    for (int i = 0; i < 400 && firstBonus; ++i) {
        lastY = bonus->position.y;
        UpdateBonuses(0.02f);
        const int now = Count(PlayedSounds(), "Sound\\Bonus_Lost.ogg");
        if (now > lostSounds) {
            lostAt = bonus->position.y;
            EXPECT_TRUE(bonus->sinking);
        }
        lostSounds = now;
    }
    EXPECT_EQ(lostSounds, 1);
    EXPECT_LT(lostAt, 5);
    EXPECT_GT(lostAt, 2.4f);  // the frame it passed 5, falling at most 2.6 a frame
    EXPECT_EQ(firstBonus, nullptr);
    EXPECT_GE(lastY, -5);               // still there above -5 ...
    EXPECT_LT(lastY - 14 * 0.02f, -5);  // ... and gone in the frame it sank below
    EXPECT_EQ(Score, 0);
    EXPECT_FLOAT_EQ(StopTimer, 0);
}

TEST_F(BonusTest, TheStopTicksEachSecondLouderAndTheFirstTickSilently)
{
    ApplyTimerBonus(BonusStop);
    std::vector<float> tickTimes;
    size_t ticks = 0;
    for (int i = 0; i < 700; ++i) {
        const float before = StopTimer;
        CountDownBonusTimers(0.01f);
        const size_t now = GainsOf("Sound\\Second.ogg").size();
        if (now > ticks) tickTimes.push_back(before);
        ticks = now;
    }
    ASSERT_EQ(tickTimes.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        // In the first update after the timer dropped below 5, 4, 3, 2 and 1 s.
        EXPECT_LT(tickTimes[k], 5.0f - k);
        EXPECT_GT(tickTimes[k], 5.0f - k - 0.0101f);
    }
    EXPECT_LE(StopTimer, 0.01f);
    // The factors -1/3, 0, 1/3, 2/3 and 1 of the sound's volume: the first is silent.
    const std::vector<float> gains = GainsOf("Sound\\Second.ogg");
    const float factors[5] = {-1 / 3.0f, 0, 1 / 3.0f, 2 / 3.0f, 1};
    const int percent = PercentOf("Second.ogg");
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(gains[size_t(k)], OneShotGain(percent, factors[k])) << "tick " << k;
    EXPECT_EQ(gains[0], 0);
    EXPECT_GT(gains[4], gains[3]);
    EXPECT_GT(gains[3], gains[2]);
    EXPECT_GT(gains[2], 0);
}

TEST_F(BonusRules, TheSlowAndBackTimersRunDownToTheirEnd)
{
    SlowTimer = 5;
    BackTimer = 0.5f;
    for (int i = 0; i < 600; ++i) CountDownBonusTimers(0.01f);
    EXPECT_LE(SlowTimer, 0.01f);
    EXPECT_GT(SlowTimer, 0.0f);
    EXPECT_LE(BackTimer, 0.01f);
    EXPECT_GT(BackTimer, 0.0f);
}

namespace {

using BombTest = BonusTest;

// A train of ordinary balls with a bomb at `bombAt` (index after the pusher), ready to
// count down as if it had just been fired and inserted.
Pusher* TrainWithBomb(std::vector<int> colours, int bombAt, float front)
{
    colours[size_t(bombAt)] = BombColour;
    Pusher* train = MakeTrain(&PathBuffers[0], colours, front);
    train->mayFollow = 0;
    Ball* bomb = NodeAt(train, bombAt);
    bomb->isBomb = 1;
    bomb->bombNextTick = 0.7f;
    return train;
}

}  // namespace

TEST_F(BombTest, ABombCountsThreeTwoOneAndBlowsAfter244Seconds)
{
    MakeStraightPath(&PathBuffers[0], Length);
    Pusher* train = TrainWithBomb({0, 1, 2, 3, 0, 1}, 5, 0.5f);
    std::vector<std::pair<std::string, float>> shown;
    size_t popups = 0;
    float blastAt = 0;
    for (int i = 1; i <= 300 && blastAt == 0; ++i) {
        Step(0.01f);
        const std::vector<std::string> texts = PopupTexts();
        for (size_t k = popups; k < texts.size(); ++k) shown.push_back({texts[k], i * 0.01f});
        popups = texts.size();
        if (TrainColours(train).size() < 6) blastAt = i * 0.01f;
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].first, "3");
    EXPECT_NEAR(shown[0].second, 0.7f, 0.011f);
    EXPECT_EQ(shown[1].first, "2");
    EXPECT_NEAR(shown[1].second, 1.3f, 0.011f);
    EXPECT_EQ(shown[2].first, "1");
    EXPECT_NEAR(shown[2].second, 1.9f, 0.011f);
    EXPECT_NEAR(blastAt, 2.45f, 0.011f);
    EXPECT_EQ(Count(PlayedSounds(), "Sound\\Bonus_Bomb_Explode.ogg"), 1);
    EXPECT_FLOAT_EQ(camera.shakeStrength, 500);
    EXPECT_FLOAT_EQ(camera.shakeDuration, 0.1f);
}

// The blast takes every ball within its radius, the bomb too, each worth 150 more than
// the last; the radius grows with the rank.
TEST_F(BombTest, TheBlastScoresEachVictim150MoreThanTheOneBefore)
{
    struct Case {
        int rank;
        int victims;  // the bomb at the front and the balls behind it within the radius
        int points;
    } cases[] = {
        {0, 3, 150 + 300 + 450},
        {3, 4, 1500},
        {7, 5, 150 + 300 + 450 + 600 + 750},
    };
    MakeStraightPath(&PathBuffers[0], Length);
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        ClearPlayField();
        ClearPopupTexts(&LevelPopups);
        ResetLevelProgress();
        StartLevelProgress(500);
        ResetSoundBank();
        Score = 0;
        progressState.rank = c.rank;
        Pusher* train = TrainWithBomb({0, 1, 2, 3, 0, 1, 2, 3, 0}, 8, 0.5f);
        Ball* bomb = NodeAt(train, 8);
        const int explosionsBefore = [] {
            int n = 0;
            for (Ball* e = playField.explosions.next; e; e = e->next) ++n;
            return n;
        }();
        ExplodeBomb(bomb);
        EXPECT_EQ(Score, c.points);
        EXPECT_EQ(progressState.levelCount, c.victims);
        EXPECT_EQ(TrainColours(train).size(), size_t(9 - c.victims));
        std::vector<std::string> expected;
        for (int k = 1; k <= c.victims; ++k) expected.push_back(std::to_string(150 * k));
        EXPECT_EQ(PopupTexts(), expected);
        int explosions = 0;
        for (Ball* e = playField.explosions.next; e; e = e->next) {
            ++explosions;
            EXPECT_EQ(e->explosionStyle, ExplosionNormal);
        }
        EXPECT_EQ(explosions - explosionsBefore, c.victims);
        // What is left is still one clean list.
        Ball* last = train;
        for (Ball* b = train->next; b; b = b->next) {
            EXPECT_EQ(b->prev, last);
            last = b;
        }
        EXPECT_EQ(last->next, nullptr);
        EXPECT_FALSE(last->joinedNext);
    }
}

TEST_F(BombTest, TheBlastSparesPushersAndFarBallsAndTakesABombBehindTheStartToo)
{
    MakeStraightPath(&PathBuffers[0], Length);
    // A short train: its pusher lies inside the blast.
    Pusher* shortTrain = TrainWithBomb({0, 1}, 1, 0.3f);
    Pusher* farTrain = MakeTrain(&PathBuffers[0], {2, 2, 2}, 0.6f);
    farTrain->mayFollow = 0;
    ExplodeBomb(NodeAt(shortTrain, 1));
    EXPECT_EQ(playField.trainCount, 2);
    EXPECT_EQ(shortTrain->next, nullptr);
    EXPECT_FALSE(shortTrain->joinedNext);
    EXPECT_EQ(TrainColours(farTrain), (std::vector<int>{2, 2, 2}));

    // Pushed back behind the start, the bomb still goes with its own blast (it would
    // blow again every frame otherwise) while a ball behind the start stays.
    Pusher* back = TrainWithBomb({3, 0}, 1, -0.01f);
    const int before = Score;
    ExplodeBomb(NodeAt(back, 1));
    EXPECT_EQ(TrainColours(back), (std::vector<int>{3}));
    EXPECT_EQ(Score - before, 150);
}

TEST_F(BombTest, AWhirlpoolStrikeTakesTheBallsWithin50OfTheAimAcrossTheField)
{
    MakeStraightPath(&PathBuffers[0], Length);
    // A second path above the first: the cylinder reaches any height.
    MakeStraightPath(&PathBuffers[1], Length, 140, 100);
    Pusher* low = MakeTrain(&PathBuffers[0], {0, 1, 2, 3, 0, 1}, 0.5f);
    Pusher* high = MakeTrain(&PathBuffers[1], {3, 3, 3, 3}, 0.5f);
    low->mayFollow = high->mayFollow = 0;
    const Vec3 centre = NodeAt(low, 4)->worldPos;
    AimPoint = {centre.x + 10, centre.z + 20};
    WhirlpoolStrike();
    // Balls 26.1 apart: the one aimed at and its neighbours are within 50 across x and z.
    EXPECT_EQ(TrainColours(low), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(TrainColours(high), (std::vector<int>{3}));
    EXPECT_EQ(Score, 150 * (1 + 2 + 3 + 4 + 5 + 6));
    int whirled = 0;
    for (Ball* e = playField.explosions.next; e; e = e->next) whirled += e->explosionStyle == ExplosionWhirlpool;
    EXPECT_EQ(whirled, 6);
    EXPECT_FLOAT_EQ(camera.shakeStrength, 500);
    AimPoint = {0, 0};
}
