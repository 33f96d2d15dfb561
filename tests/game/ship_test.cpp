// The ship without a device: the aim, the colour rule for the held balls, firing and
// swapping through the input layer on a fake clock, the entrance and bobbing, and the
// shots' flight and hit test on hand-made trains.
#include "game/ship.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/play_field.h"
#include "lib/ogg_writer.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/input_events.h"
#include "support/play_field_fixture.h"
#include "support/test_support.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/level_table.h"
#include "world/paths.h"

namespace {

// Tolerances below go down to 1e-5, so pi is given to more digits than a float keeps.
constexpr float kPi = 3.14159265358979f;
constexpr int kRed = 0, kGreen = 1, kBlue = 2, kYellow = 3;

// The walk begins at shots.next because playField.shots itself is only the head of the list, so an
// empty list gives 0.
int ShotCount()
{
    int n = 0;
    for (const Ball* s = playField.shots.next; s; s = s->next) ++n;
    return n;
}

// Walks to the tail, which is the shot fired last as long as new shots are appended there. It
// returns null for an empty list, so callers make sure of a shot through ShotCount first.
Ball* LastShot()
{
    Ball* last = nullptr;
    for (Ball* s = playField.shots.next; s; s = s->next) last = s;
    return last;
}

// Every case starts and ends with an empty field, the ship as the run started, no held
// balls, no bonus running and the frame's globals at rest (playing, not paused).
struct ShipTest : ::testing::Test {
    // Saved before the first Clean and put back after the last one, so a case can change the
    // strike count without the next test seeing it.
    int whirlpoolShotsBefore = 0;
    void SetUp() override
    {
        whirlpoolShotsBefore = WhirlpoolShots;
        Clean();
        // Comes after Clean, so that the state set here holds whatever ResetFrameState leaves
        // behind.
        gameState = Playing;
    }
    void TearDown() override
    {
        Clean();
        WhirlpoolShots = whirlpoolShotsBefore;
    }
    // Used on both sides of a case: before it, against leftovers of other tests in the process,
    // and after it, against its own. ResetShip follows ShutdownShip, so the case starts from the
    // reset values.
    void Clean()
    {
        ResetPlayFieldFixture();
        ShutdownShip();
        ResetShip();
        ClearHeldBalls();
        ResetBonusValues();
        ResetFrameState();
    }
};

// Plays for real on the loopback device from a private folder holding only the sounds a
// case writes; the input devices take synthetic events and the clock is fake.
struct ShipPlayTest : ShipTest {
    // Destroyed only after TearDown has run, by which time the working directory is no longer
    // inside it.
    TempDir dir;
    char oldCwd[4096] = {};
    FakeClock clock;
    void SetUp() override
    {
        ShipTest::SetUp();
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_TRUE(InitAudioLoopback(22050));
        ASSERT_EQ(CreateInputDevices(nullptr), 0);
        ASSERT_EQ(PollInput(0), 0);
        ASSERT_EQ(PollInput(0), 0);
    }
    void TearDown() override
    {
        // A case that stopped at a failed ASSERT may have left a button down. Both are let go
        // while the input devices still exist, before they are released and reset.
        SendButton(SDL_BUTTON_LEFT, false);
        SendButton(SDL_BUTTON_RIGHT, false);
        ReleaseInputDevices();
        ResetInputDevices();
        ResetSoundBank();
        ShutdownAudio();
        ASSERT_EQ(chdir(oldCwd), 0);
        ShipTest::TearDown();
    }
    // Every name gets the same short sine, 2205 samples, a tenth of what the 22050 Hz device plays
    // in a second. Cases therefore tell sounds apart by file name, never by content. A failed
    // ASSERT in here leaves only this helper, not the case that called it.
    void WriteSounds(std::initializer_list<const char*> names)
    {
        std::vector<int16_t> pcm(2205);
        for (size_t i = 0; i < pcm.size(); i++) pcm[i] = int16_t(6000 * std::sin(float(i) * 0.2f));
        MakeFolders(dir.File("Sound"));
        for (const char* name : names)
            ASSERT_TRUE(WriteOggVorbis(dir.File(std::string("Sound/") + name), pcm.data(), pcm.size(), OggEncodeParams{}));
    }
    // How often the one-shots in the sound bank play this file ("Sound\\Ship_Throw.ogg").
    int Plays(const std::string& fileName)
    {
        // Goes from each one-shot's source to its buffer and from the buffer to the file name in
        // bufferCache. The name must match exactly, backslash included. Entries of the bank are
        // counted whether or not they still sound, so counts add up over a case until
        // ResetSoundBank.
        int n = 0;
        for (qcSound* s = soundBank.head.next; s; s = s->next) {
            // Stays 0, OpenAL's name for no buffer, if the query fails.
            ALint buffer = 0;
            alGetSourcei(s->source, AL_BUFFER, &buffer);
            auto it = bufferCache.find(unsigned(buffer));
            if (it != bufferCache.end() && it->second.fileName == fileName) ++n;
        }
        return n;
    }
    // One frame of the game's input: 17 ms later, polled at the tick time.
    void NextFrame()
    {
        // The clock moves before the poll, so the poll sees the new time. PlatformTicks is in
        // milliseconds and PollInput takes seconds: tick 1700 is polled as 1.7.
        clock.Advance(17);
        ASSERT_EQ(PollInput(float(PlatformTicks()) / 1000.0f), 0);
    }
};

}  // namespace

// The button goes down once and stays down, so everything after the first action comes from the
// repeat. In frames of 17 ms a 400 ms repeat comes round every 24 frames (408 ms) and a 300 ms one
// every 18 (306 ms). Over 180 frames that gives 8 shots or 10 swaps if the first comes at once,
// well above the 6 asked for below.
TEST_F(ShipPlayTest, HeldButtonsFireAndSwapAtTheirRepeatRates)
{
    WriteSounds({"Ship_Throw.ogg", "Ship_Swap.ogg"});
    struct Case {
        uint8_t button;
        uint32_t repeatMs;
        const char* sound;
    } cases[] = {{SDL_BUTTON_LEFT, 400, "Sound\\Ship_Throw.ogg"}, {SDL_BUTTON_RIGHT, 300, "Sound\\Ship_Swap.ogg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        // Both buttons share one fixture, so the shots and sounds of the first case have to go
        // before the second one counts its own.
        ClearPlayField();
        ResetSoundBank();
        CurrentBall = kRed;
        NextBall = kGreen;
        NextFrame();
        SendButton(c.button, true);
        std::vector<uint32_t> times;
        for (int frame = 0; frame < 180; ++frame) {  // about three seconds
            NextFrame();
            // Taken right before FireOrSwap, since what the call did is read from the difference.
            const int heldBefore = CurrentBall, nextBefore = NextBall, shotsBefore = ShotCount();
            FireOrSwap();
            // Nothing calls MoveShots here, so shots never leave the list and a higher count means
            // exactly that the button fired. The held colour would not do as a sign, because the
            // ball moving up may have the same colour as the one thrown.
            if (c.button == SDL_BUTTON_LEFT && ShotCount() > shotsBefore) {
                times.push_back(PlatformTicks());
                // The held ball flies and the next one takes its place.
                const Ball* shot = LastShot();
                EXPECT_EQ(shot->colour, heldBefore);
                EXPECT_EQ(CurrentBall, nextBefore);
                // A shot starts 30 in front of the ship, at z -200 for a ship resting at -230. Its
                // height is the 40 of the play plane and not the ship's own, which bobs round
                // 39.5.
                EXPECT_FLOAT_EQ(shot->worldPos.z, ship.position.z + 30);
                EXPECT_FLOAT_EQ(shot->worldPos.y, 40);
                EXPECT_FLOAT_EQ(shot->shotVelocity.z, DefaultThrowSpeed);
                EXPECT_EQ(shot->state, Inserting);
                EXPECT_TRUE(ship.recoiling);
            }
            // A change of the held colour is enough to see a swap because the two balls start out
            // different, red and green, and swapping only exchanges them.
            if (c.button == SDL_BUTTON_RIGHT && CurrentBall != heldBefore) {
                times.push_back(PlatformTicks());
                EXPECT_EQ(CurrentBall, nextBefore);
                EXPECT_EQ(NextBall, heldBefore);
            }
        }
        SendButton(c.button, false);
        ASSERT_GE(times.size(), 6u);
        for (size_t i = 1; i < times.size(); ++i) {
            // The repeat has to be exceeded, not just reached, and is noticed at the next frame at
            // the latest: 408 ms lies between 400 and 417, and 306 ms between 300 and 317.
            EXPECT_GT(times[i] - times[i - 1], c.repeatMs);
            EXPECT_LE(times[i] - times[i - 1], c.repeatMs + 17);
        }
        EXPECT_EQ(Plays(c.sound), int(times.size()));
        if (c.button == SDL_BUTTON_RIGHT) {
            EXPECT_EQ(ShotCount(), 0) << "a swap fires nothing";
        }
        // 30 frames are 510 ms, longer than the longer of the two repeats.
        for (int frame = 0; frame < 30; ++frame) NextFrame();  // the last block runs out
    }
}

// The first two rows are swaps that do work. They show that a single press handled this way
// reaches FireOrSwap, without which the rows expecting no change would prove little.
TEST_F(ShipPlayTest, PressesThatChangeNothing)
{
    WriteSounds({"Ship_Throw.ogg", "Ship_Swap.ogg"});
    // The state before one press and what is expected after it. A null sound means that neither
    // the throw nor the swap may be heard.
    struct Case {
        const char* name;
        uint8_t button;
        int held, next, bombLoaded;
        bool paused;
        int heldAfter, nextAfter;
        int shots;
        const char* sound;
    } cases[] = {
        {"swap", SDL_BUTTON_RIGHT, kRed, kBlue, 0, false, kBlue, kRed, 0, "Sound\\Ship_Swap.ogg"},
        {"a joker moves to the back", SDL_BUTTON_RIGHT, JokerColour, kBlue, 0, false, kBlue, JokerColour, 0, "Sound\\Ship_Swap.ogg"},
        {"a bomb stays", SDL_BUTTON_RIGHT, BombColour, kBlue, 1, false, BombColour, kBlue, 0, nullptr},
        {"no swap while paused", SDL_BUTTON_RIGHT, kRed, kBlue, 0, true, kRed, kBlue, 0, nullptr},
        {"no shot while paused", SDL_BUTTON_LEFT, kRed, kBlue, 0, true, kRed, kBlue, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSoundBank();
        CurrentBall = c.held;
        NextBall = c.next;
        // A loaded bomb is two values that go together: BombLoaded set and BombColour as the held
        // ball. The bomb row sets both.
        BombLoaded = c.bombLoaded;
        Paused = c.paused;
        SendButton(c.button, true);
        NextFrame();
        FireOrSwap();
        EXPECT_EQ(CurrentBall, c.heldAfter);
        EXPECT_EQ(NextBall, c.nextAfter);
        EXPECT_EQ(ShotCount(), c.shots);
        // Adding both sounds up catches the wrong one playing as well as one too many; the check
        // after it then pins down which one it was.
        EXPECT_EQ(Plays("Sound\\Ship_Swap.ogg") + Plays("Sound\\Ship_Throw.ogg"), c.sound ? 1 : 0);
        if (c.sound) {
            EXPECT_EQ(Plays(c.sound), 1);
        }
        SendButton(c.button, false);
        // 510 ms without a button, so that the repeat limit of this press cannot swallow the next
        // row's.
        for (int frame = 0; frame < 30; ++frame) NextFrame();
        Paused = false;
    }
}

TEST_F(ShipPlayTest, BombShotsAndWhirlpoolStrikes)
{
    WriteSounds({"Ship_Throw.ogg", "whirp_shot.ogg", "whirp_down.ogg"});
    // One complete press. The button is still down when FireOrSwap looks at it, and the 30 idle
    // frames (510 ms) outlast the 400 ms repeat, so each click acts on its own.
    auto click = [&] {
        SendButton(SDL_BUTTON_LEFT, true);
        NextFrame();
        FireOrSwap();
        SendButton(SDL_BUTTON_LEFT, false);
        for (int frame = 0; frame < 30; ++frame) NextFrame();
    };
    // A loaded bomb leaves as a bomb shot with its countdown, and the next ball moves up.
    BombLoaded = 1;
    CurrentBall = BombColour;
    NextBall = kYellow;
    // Not zero, so that the check for 0 after the shot shows a reset and not just the starting
    // value.
    ship.bombShowTime = 0.3f;
    click();
    ASSERT_EQ(ShotCount(), 1);
    const Ball* bomb = LastShot();
    EXPECT_TRUE(bomb->isBomb);
    EXPECT_EQ(bomb->colour, BombColour);
    EXPECT_EQ(bomb->bombTimer, 0);
    EXPECT_FLOAT_EQ(bomb->bombNextTick, 0.7f);
    EXPECT_EQ(BombLoaded, 0);
    EXPECT_EQ(ship.bombShowTime, 0);
    EXPECT_EQ(CurrentBall, kYellow);
    // With whirlpool strikes left the button strikes instead, until the last one.
    WhirlpoolShots = 2;
    // Rays fully up and turning at the resting spin of 1, so that the effect of a strike on each
    // value can be seen.
    ship.whirlTarget = 1;
    ship.whirlLevel = 1;
    ship.whirlSpin = 1;
    const int held = CurrentBall;
    click();
    EXPECT_EQ(ShotCount(), 1);
    EXPECT_EQ(WhirlpoolShots, 1);
    // A strike lowers the rays from 1 to 0.8 and throws the spin up to 10. The target stays at 1
    // while another strike is left, which lets UpdateShip raise the rays again.
    EXPECT_FLOAT_EQ(ship.whirlLevel, 0.8f);
    EXPECT_FLOAT_EQ(ship.whirlSpin, 10);
    EXPECT_FLOAT_EQ(ship.whirlTarget, 1);
    EXPECT_EQ(Plays("Sound\\whirp_shot.ogg"), 1);
    EXPECT_EQ(Plays("Sound\\whirp_down.ogg"), 0);
    click();
    EXPECT_EQ(WhirlpoolShots, 0);
    // The last strike also drops the target to 0, so the rays sink from then on, and only now is
    // the second sound played.
    EXPECT_EQ(ship.whirlTarget, 0);
    EXPECT_EQ(Plays("Sound\\whirp_shot.ogg"), 2);
    EXPECT_EQ(Plays("Sound\\whirp_down.ogg"), 1);
    EXPECT_EQ(CurrentBall, held) << "strikes throw no ball";
    click();
    EXPECT_EQ(ShotCount(), 2) << "balls again once the strikes are used up";
}

// The rule as the rows show it: with no plain colour in the trains anything passes, otherwise an
// absent colour is refused. A present colour passes for certain while no ball is beyond 0.93, and
// so does the colour of a ball that is. The remaining present colours then pass only by chance,
// which the next test measures.
TEST_F(ShipTest, ColourRule)
{
    MakeStraightPath(&PathBuffers[0], 1000);  // balls 0.026 apart: only the front one past 0.93
    struct Case {
        const char* name;
        std::vector<int> colours;  // the train from its rear to its front ball
        float front;
        int colour;
        bool allowed;
    } cases[] = {
        {"a colour in the train", {kRed, kBlue, kBlue}, 0.5f, kRed, true},
        {"a colour in no train", {kRed, kBlue, kBlue}, 0.5f, kGreen, false},
        {"only bombs and jokers: anything", {BombColour, JokerColour}, 0.5f, kGreen, true},
        {"the colour near the end", {kBlue, kBlue, kRed}, 0.95f, kRed, true},
        {"exactly at 0.93 is not near the end", {kBlue, kRed}, 0.93f, kBlue, true},
        {"near the end, absent colours stay out", {kBlue, kRed}, 0.95f, kGreen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPlayField();
        ASSERT_NE(MakeTrain(&PathBuffers[0], c.colours, c.front), nullptr);
        // Each row must give the same answer for all twenty seeds, which tells a fixed answer from
        // a chance one. In the row at exactly 0.93, blue would be refused for some seed if red
        // already counted as near the end, so the limit itself is outside.
        for (int seed = 1; seed <= 20; ++seed) {
            SeedGameRandom(seed);
            EXPECT_EQ(ColourAllowed(c.colour), c.allowed);
        }
    }
    ClearPlayField();
    // Even -1 passes, so without trains the rule is no check that a colour is within the table.
    for (int colour : {kRed, 5, 7, -1}) EXPECT_TRUE(ColourAllowed(colour)) << "no trains: any colour";
}

// The red front ball at 0.95 is past the limit and the blue one behind it, at 0.924, is not. With
// 4000 draws at a chance of 0.3 the share spreads by about 0.007, so the tolerance of 0.03 is some
// four times that. The fixed seed makes the result repeatable.
TEST_F(ShipTest, OtherColoursPassOnlyThreeTimesInTenWhileOneIsNearTheEnd)
{
    MakeStraightPath(&PathBuffers[0], 1000);  // balls 0.026 apart: only the front one past 0.93
    ASSERT_NE(MakeTrain(&PathBuffers[0], {kBlue, kBlue, kBlue, kBlue, kRed}, 0.95f), nullptr);
    SeedGameRandom(7);
    int passed = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; ++i) passed += ColourAllowed(kBlue) ? 1 : 0;
    EXPECT_NEAR(double(passed) / draws, 0.3, 0.03);
}

// Red is always allowed here, so a ball that has turned red stays red and the loop only waits for
// both to get there. The limit of 30 frames keeps a broken rule from looping forever.
TEST_F(ShipTest, HeldBlueTurnsRedWithinAFewFramesWhenRedNearsTheEnd)
{
    MakeStraightPath(&PathBuffers[0], 1000);  // balls 0.026 apart: only the front one past 0.93
    ASSERT_NE(MakeTrain(&PathBuffers[0], {kBlue, kBlue, kBlue, kBlue, kBlue, kRed}, 0.95f), nullptr);
    ship.colourCount = 4;
    int keptFirstFrame = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        SeedGameRandom(seed);
        CurrentBall = NextBall = kBlue;
        int frames = 0;
        while ((CurrentBall != kRed || NextBall != kRed) && frames < 30) {
            ValidateHeldBalls();
            ++frames;
            if (frames == 1 && CurrentBall == kBlue) ++keptFirstFrame;
            // Only colours in the train come up: a refused draw is drawn again.
            EXPECT_TRUE(CurrentBall == kRed || CurrentBall == kBlue);
        }
        EXPECT_LE(frames, 25);
    }
    // A blue ball passes the rule with a chance of 0.3, and a refused one is drawn again
    // from all four colours: it stays blue about half the time, but not for long.
    EXPECT_GT(keptFirstFrame, 15);
    // Blue stays if it passes (0.3) or if it is refused and drawn again: 0.7 x 0.075 / (0.25 +
    // 0.075), about 0.16. That makes 0.46, or about 28 of the 60 seeds, with a spread near 4, so
    // both bounds leave room for more than three spreads.
    EXPECT_LT(keptFirstFrame, 42);
}

// The front ball at 0.4 is far from the end, so no chance is involved in whether a colour is kept.
// Red and yellow are missing from the green and blue train and have to go within a single
// ValidateHeldBalls call.
TEST_F(ShipTest, HeldColoursThatLeftTheTrainsChangeInTheNextFrame)
{
    MakeStraightPath(&PathBuffers[0], 2000);
    struct Case {
        const char* name;
        bool trains;
        int held, next, bomb;
        bool heldKept, nextKept;
    } cases[] = {
        {"both gone", true, kRed, kYellow, 0, false, false},
        {"a held joker stays", true, JokerColour, kYellow, 0, true, false},
        {"a loaded bomb stays", true, BombColour, kRed, 1, true, false},
        {"present colours stay", true, kGreen, kBlue, 0, true, true},
        {"without trains nothing changes", false, kRed, kYellow, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPlayField();
        if (c.trains) {
            ASSERT_NE(MakeTrain(&PathBuffers[0], {kGreen, kBlue, kGreen, kBlue}, 0.4f), nullptr);
        }
        // The replacement is random, so one seed could give an allowed colour by luck. The held
        // balls are set anew for each seed because the call before may have changed them.
        for (int seed = 1; seed <= 30; ++seed) {
            SeedGameRandom(seed);
            CurrentBall = c.held;
            NextBall = c.next;
            BombLoaded = c.bomb;
            ValidateHeldBalls();
            if (c.heldKept) EXPECT_EQ(CurrentBall, c.held);
            else EXPECT_TRUE(CurrentBall == kGreen || CurrentBall == kBlue) << CurrentBall;
            if (c.nextKept) EXPECT_EQ(NextBall, c.next);
            else EXPECT_TRUE(NextBall == kGreen || NextBall == kBlue) << NextBall;
        }
    }
}

// The colour count is held within 1 to 6. A throw speed of zero or less becomes the default, while
// any positive one is taken as it is, even 1.
TEST_F(ShipTest, LevelValuesOutsideTheTablesAreNotPlayed)
{
    struct Case {
        int numColors, throwSpeed;
        int colourCount;
        float speed;
    } cases[] = {{0, 0, 1, DefaultThrowSpeed},   {-3, -50, 1, DefaultThrowSpeed}, {1, 900, 1, 900},
                 {6, 1050, 6, 1050},             {7, 1, 6, 1},                   {1000, 800, 6, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numColors);
        LevelRecord record = {};
        record.numColors = c.numColors;
        record.throwSpeed = c.throwSpeed;
        ApplyShipLevelStart(record);
        EXPECT_EQ(ship.colourCount, c.colourCount);
        EXPECT_EQ(ship.throwSpeed, c.speed);
    }
    ResetShipLevelValues();
    EXPECT_EQ(ship.colourCount, 4);
    EXPECT_EQ(ship.throwSpeed, DefaultThrowSpeed);
}

// The count of 40 is cut to 6, so draws give colours 0 to 5 and none of them is in the train of 7,
// 8 and 9. The search for a new colour must therefore have a limit of its own; without one this
// test would hang rather than fail.
TEST_F(ShipTest, ValidationEndsWhenNoTrainBallHasAColourInPlay)
{
    // Balls of colours beyond the level's count (a broken level or scene): every draw is
    // refused, the held balls still come out inside the colour table.
    MakeStraightPath(&PathBuffers[0], 2000);
    ASSERT_NE(MakeTrain(&PathBuffers[0], {8, 9, 7}, 0.5f), nullptr);
    LevelRecord record = {};
    record.numColors = 40;
    ApplyShipLevelStart(record);
    CurrentBall = 9;
    NextBall = -4;
    SeedGameRandom(3);
    ValidateHeldBalls();
    EXPECT_GE(CurrentBall, 0);
    EXPECT_LT(CurrentBall, MaxBallColours);
    EXPECT_GE(NextBall, 0);
    EXPECT_LT(NextBall, MaxBallColours);
}

// HandleAim follows the ray to the height 40 and keeps the distance within 460 to 900. From this
// eye, straight down would meet the plane after about 242, so 460 is used; the shallow ray would
// need over 2400, so 900 is. A rising ray gets 460 and a level one 900. The ship takes over the
// aim's x, held within 280 to either side, while the aim itself is not held.
TEST_F(ShipTest, AimFollowsTheRayWithinItsLimits)
{
    const Vec3 eye = {0, 282, -520};
    auto towards = [&](Vec3 p) { return Vec3Sub(p, eye); };
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float s;      // expected distance along the ray; < 0: where it meets y = 40
        float shipX;
    } cases[] = {
        {"a point of the play plane", eye, towards({100, 40, 200}), -1, 100},
        {"far right: the ship stops at 280", eye, towards({450, 40, 150}), -1, 280},
        {"far left", eye, towards({-450, 40, 150}), -1, -280},
        {"above the horizon", eye, {0.3f, 0.2f, 1}, 460, 0.3f / std::sqrt(1.13f) * 460},
        {"straight ahead", eye, {0, 0, 1}, 900, 0},
        {"horizontal in the plane itself", {0, 40, -520}, {1, 0, 0}, 900, 280},
        {"steeply down", eye, {0, -1, 0.05f}, 460, 0},
        {"shallow, beyond 900", eye, {0, -0.1f, 1}, 900, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 d = Vec3Normalize(c.direction);
        // The direction goes in at whatever length the row has, while the expected point uses the
        // normalized one, so HandleAim has to normalize for itself.
        HandleAim(c.origin, c.direction);
        // For the first row d.y is -242/766, so (40 - 282) / d.y gives 766, the distance from the
        // eye to the point.
        const float s = c.s < 0 ? (40 - c.origin.y) / d.y : c.s;
        // Guards the table: a row whose plane point lies nearer than 460 or further than 900 has
        // to state its distance itself.
        ASSERT_GE(s, 460);
        ASSERT_LE(s, 900);
        EXPECT_NEAR(ship.aim.x, c.origin.x + s * d.x, 1e-2f);
        EXPECT_NEAR(ship.aim.y, c.origin.y + s * d.y, 1e-2f);
        EXPECT_NEAR(ship.aim.z, c.origin.z + s * d.z, 1e-2f);
        EXPECT_NEAR(ship.position.x, c.shipX, 1e-2f);
    }
    // Pointing at the sky still puts the aim 460 along the ray.
    HandleAim(eye, {0, 1, 0.01f});
    EXPECT_NEAR(Vec3Length(Vec3Sub(ship.aim, eye)), 460, 1e-2f);
}

// AimPoint is flat: its y holds the aim's z, kept within -150 to 400. Its x is not held to the
// ship's 280, as the 350 of the first row shows. The origins are chosen so that each point lies
// between 460 and 900 along its ray; otherwise the aim would miss it.
TEST_F(ShipTest, WhirlpoolTargetFollowsTheAimWhileStrikesRemain)
{
    struct Case {
        Vec3 origin, at;
        Vec2 target;
    } cases[] = {{{0, 282, -520}, {350, 40, 100}, {350, 100}},
                 {{0, 282, 0}, {-30, 40, 500}, {-30, 400}},
                 {{0, 282, -900}, {-20, 40, -300}, {-20, -150}}};
    HandleAim(cases[0].origin, Vec3Sub(cases[0].at, cases[0].origin));
    EXPECT_EQ(AimPoint.x, 0) << "no strikes: the target stays";
    WhirlpoolShots = 1;
    for (const Case& c : cases) {
        HandleAim(c.origin, Vec3Sub(c.at, c.origin));
        EXPECT_NEAR(ship.aim.z, c.at.z, 0.05f);
        EXPECT_NEAR(AimPoint.x, c.target.x, 0.05f);
        EXPECT_NEAR(AimPoint.y, c.target.y, 0.05f);
    }
}

// The ship turns a quarter round in the first second, holds, and turns back in the last, from 3 to
// 4. The turn also lifts it by 28 per radian, about 44 at the quarter turn.
TEST_F(ShipTest, EntranceTurnsLiftsAndBringsTheShipHome)
{
    ship.position = {150, 18, -230};
    ship.bobPhase = 0;
    StartShipEntrance();
    struct Check {
        float t, angle;
    } checks[] = {{0.5f, kPi / 4}, {1.0f, kPi / 2}, {2.0f, kPi / 2}, {3.5f, kPi / 4}, {4.0f, 0}, {5.0f, 0}};
    const float dt = 0.05f;
    float t = 0, lastX = ship.position.x;
    for (const Check& c : checks) {
        // Adding 0.05 repeatedly drifts a little in float, and the small margin keeps that from
        // causing one step too many.
        while (t < c.t - 1e-4f) {
            // Read before the step, because UpdateShip places the ship by the old phase and only
            // then moves the phase on.
            const float phase = ship.bobPhase;
            UpdateShip(dt);
            t += dt;
            EXPECT_LE(ship.position.x, lastX);
            lastX = ship.position.x;
            EXPECT_NEAR(ship.position.y, 2 * std::sin(2 * phase) + 39.5f + 28 * ship.entranceAngle, 1e-3f);
        }
        SCOPED_TRACE(c.t);
        // The time stops at 4 although the last check is a second later.
        EXPECT_NEAR(ship.entranceTime, c.t < 4 ? c.t : 4, 1e-3f);
        EXPECT_NEAR(ship.entranceAngle, c.angle, 1e-3f);
        // The tail angle is set afresh from the entrance time in each step, then loses the usual 3
        // a second for that one step. Summing up instead would lose more with every step. It still
        // holds at 5 seconds, so the entrance stays in force until something ends it, here
        // ResetShip.
        EXPECT_NEAR(ship.tailAngle, 9 * ship.entranceTime - 3 * dt, 1e-3f);
    }
    EXPECT_EQ(ship.position.x, 0);
    EXPECT_EQ(ship.position.z, -230);
    ResetShip();
    EXPECT_FALSE(ship.entering);
    EXPECT_EQ(ship.position.x, 0);
    EXPECT_EQ(ship.position.z, -230);
}

TEST_F(ShipTest, BobbingRecoilAimTimerAndWhirlpoolRays)
{
    ResetShip();
    for (float phase : {0.0f, kPi / 4, 1.0f, 2.5f}) {
        SCOPED_TRACE(phase);
        ship.bobPhase = phase;
        const float tail = ship.tailAngle;
        UpdateShip(0.02f);
        // The height comes from the phase before the step: pi/4 gives 2 x 1 + 39.5 = 41.5.
        EXPECT_NEAR(ship.position.y, 2 * std::sin(2 * phase) + 39.5f, 1e-4f);
        EXPECT_NEAR(ship.bobPhase, phase + 0.02f, 1e-5f);
        EXPECT_NEAR(ship.tailAngle, tail - 0.06f, 1e-5f);
    }
    // Without the manipulator model there are no recoil frames: the recoil ends at once.
    ship.recoiling = 1;
    UpdateShip(0.01f);
    EXPECT_FALSE(ship.recoiling);
    EXPECT_EQ(ship.recoilFrame, 0);
    // The aim beam's timer runs down; the bomb's show time grows only while one is loaded.
    AimTimer = 1;
    UpdateShip(0.25f);
    EXPECT_FLOAT_EQ(AimTimer, 0.75f);
    EXPECT_EQ(ship.bombShowTime, 0);
    BombLoaded = 1;
    UpdateShip(0.25f);
    EXPECT_FLOAT_EQ(ship.bombShowTime, 0.25f);
    // The rays rise towards their target; a strike's spin dies down towards 1.
    ship.whirlTarget = 1;
    ship.whirlLevel = 0;
    ship.whirlSpin = 10;
    ship.whirlAngle = 0;
    // The order inside the step shows in the numbers. The spin falls first, from 10 to 10 - 6.3 =
    // 3.7, and the angle then grows by the new spin: 0.1 x 3.7 x 2000 = 740. The old spin would
    // have given 2000. The angle is not wrapped at a full turn.
    UpdateShip(0.1f);
    EXPECT_NEAR(ship.whirlLevel, 0.1f, 1e-5f);
    EXPECT_NEAR(ship.whirlSpin, 10 + 0.1f * (1 - 10) * 7, 1e-4f);
    EXPECT_NEAR(ship.whirlAngle, 0.1f * ship.whirlSpin * 2000, 1e-2f);
    ClearShipWhirlpool();
    EXPECT_EQ(ship.whirlLevel + ship.whirlSpin + ship.whirlTarget + ship.whirlAngle, 0);
}

TEST_F(ShipPlayTest, ShotsThatMissFlyOutAndAreRemoved)
{
    WriteSounds({"Ship_Throw.ogg", "Balls_Out.ogg"});
    // A baseline, since only the balls this case adds matter.
    const int before = BallsInUse();
    // Fired on a level without trains, at the level's speed.
    LevelRecord record = {};
    record.numColors = 4;
    record.throwSpeed = 1024;
    ApplyShipLevelStart(record);
    CurrentBall = kYellow;
    SendButton(SDL_BUTTON_LEFT, true);
    NextFrame();
    FireOrSwap();
    SendButton(SDL_BUTTON_LEFT, false);
    ASSERT_EQ(ShotCount(), 1);
    Ball* shot = playField.shots.next;
    float z = shot->worldPos.z;
    int frames = 0;
    while (ShotCount() > 0 && frames < 100) {
        // 1024 / 64 is exactly 16 units a frame. After 37 frames the shot is at 392, still inside,
        // and the 38th carries it past 400.
        MoveShots(1 / 64.0f);
        ++frames;
        // Once the shot has left the list its ball may be gone, so the pointer is followed only
        // while the list still holds it.
        if (ShotCount() > 0) {
            EXPECT_NEAR(shot->worldPos.z - z, 16, 1e-3f);
            EXPECT_LE(shot->worldPos.z, 400);
            z = shot->worldPos.z;
        }
    }
    // From z = -200 to beyond 400 at 16 a frame; its explosion goes off where it left.
    EXPECT_EQ(frames, 38);
    const Ball* explosion = playField.explosions.next;
    ASSERT_NE(explosion, nullptr);
    EXPECT_EQ(explosion->next, nullptr);
    EXPECT_EQ(explosion->colour, kYellow);
    EXPECT_GT(explosion->worldPos.z, 400);
    // A frame is flown in steps of at most 2.6, and the shot is taken out at the first one beyond
    // 400. Checking only at the end of the frame would put the explosion at 408.
    EXPECT_LE(explosion->worldPos.z, 400 + 2.6f);
    EXPECT_EQ(explosion->explosionStyle, 500);
    EXPECT_EQ(BallsInUse(), before + 1) << "only the explosion is left";
    EXPECT_EQ(Plays("Sound\\Balls_Out.ogg"), 1);
}

TEST_F(ShipTest, NoShotOutlivesItsLevel)
{
    const int before = BallsInUse();
    for (int i = 0; i < 3; ++i) ASSERT_NE(CreateShot({0, 40, -200}, 900, kRed), nullptr);
    // Even one that could never leave the field.
    ASSERT_NE(CreateShot({0, 40, -200}, 0, kRed), nullptr);
    // 900 x 0.05 is 45 units, to z -155, so none of the shots is anywhere near leaving.
    MoveShots(0.05f);
    EXPECT_EQ(ShotCount(), 4);
    ClearPlayField();
    EXPECT_EQ(ShotCount(), 0);
    EXPECT_EQ(BallsInUse(), before);
}

// A whole frame of 50 would happen to end at z 100, level with the ball, and still touch it. What
// proves the short steps is where the shot is found: no more than 2.6 beyond the first contact.
TEST_F(ShipPlayTest, ShortStepsCatchAShotThatOnlyGrazesABall)
{
    WriteSounds({"Balls_Hit_1.ogg", "Balls_Hit_2.ogg", "Balls_Hit_3.ogg", "Balls_Hit_4.ogg"});
    MakeStraightPath(&PathBuffers[0], 2000, 40, 100);
    Pusher* train = MakeTrain(&PathBuffers[0], {kRed}, 0.4f);
    ASSERT_NE(train, nullptr);
    const Vec3 ball = train->next->worldPos;
    // 25.5 to the side, the two balls overlap over only 10 units of the flight, far less
    // than the 50 a frame covers.
    Ball* shot = CreateShot({ball.x + 25.5f, 40, -200}, 1000, kBlue);
    ASSERT_NE(shot, nullptr);
    // The hit may play any of the four sounds, so they are counted together.
    auto hits = [&] {
        int n = 0;
        for (const char* name : {"Sound\\Balls_Hit_1.ogg", "Sound\\Balls_Hit_2.ogg", "Sound\\Balls_Hit_3.ogg", "Sound\\Balls_Hit_4.ogg"})
            n += Plays(name);
        return n;
    };
    for (int frame = 0; frame < 20 && hits() == 0; ++frame) MoveShots(0.05f);
    EXPECT_EQ(hits(), 1);
    // Both radii are 13, so the balls touch at a distance of 26. With 25.5 of it sideways, about
    // 5.1 is left along the flight, before and behind the ball.
    const float reach = std::sqrt(26.0f * 26.0f - 25.5f * 25.5f);
    EXPECT_GT(shot->worldPos.z, ball.z - reach);
    EXPECT_LE(shot->worldPos.z, ball.z - reach + 2.6f);
}

// FindShotHit gets a ball that is in no list, with only its radius and place filled in, so the
// cases test the choice of the node alone, without flight or insertion.
TEST_F(ShipTest, HitTest)
{
    // Two straight paths 10 apart in depth, and a diagonal one whose balls further along
    // lie nearer to the ship (or, reversed, further from it).
    struct Case {
        const char* name;
        int setup;
        int expectTrain;  // slot, -1 none
        int expectNode;   // 0 the pusher, 1 the first ball after it ...
    } cases[] = {
        {"where two trains overlap the shot the lower slot wins", 0, 0, 1},
        {"also when the lower slot is the far one", 1, 0, 1},
        {"a finished train is passed by", 2, 1, 1},
        {"nothing is hit once a ball reached the end", 3, -1, 0},
        {"between two balls, the successor nearer the ship", 4, 0, 2},
        {"between two balls, the predecessor when it is nearer", 5, 0, 1},
        {"exactly touching is no hit", 6, -1, 0},
        {"nodes not yet on the path are not hit", 7, -1, 0},
        {"the pusher", 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each scene needs an empty field. Setup 3 also leaves EndReached set, and with that the
        // scenes after it could hit nothing.
        ResetPlayFieldFixture();
        Ball shot = {};
        shot.radius = 13;
        Pusher* trains[2] = {};
        if (c.setup <= 3) {
            MakeStraightPath(&PathBuffers[0], 2000, 40, 100);
            MakeStraightPath(&PathBuffers[1], 2000, 40, 110);
            PathBuffer* first = c.setup == 1 ? &PathBuffers[1] : &PathBuffers[0];
            PathBuffer* second = c.setup == 1 ? &PathBuffers[0] : &PathBuffers[1];
            trains[0] = MakeTrain(first, {kRed}, 0.5f);
            trains[1] = MakeTrain(second, {kBlue}, 0.5f);
            ASSERT_TRUE(trains[0] && trains[1]);
            const Vec3 a = trains[0]->next->worldPos;
            // Depth 105 is 5 from either path, so the shot overlaps a ball of both trains and only
            // the order of the slots decides. Setup 1 swaps the paths, which rules out nearness as
            // the reason.
            shot.worldPos = {a.x, 40, 105};
            if (c.setup == 2) trains[0]->finished = 1;
            if (c.setup == 3) EndReached = true;
        } else if (c.setup <= 5) {
            PathBuffer* path = &PathBuffers[0];
            const Vec3 from = {-400, 40, 300}, to = {400, 40, -100};
            path->points[0] = c.setup == 4 ? from : to;
            path->points[1] = c.setup == 4 ? to : from;
            path->count = 2;
            // The points were written by hand, so the path has to be prepared before MakeTrain
            // places balls on it.
            PreparePath(path);
            trains[0] = MakeTrain(path, {kRed, kGreen, kBlue}, 0.5f);
            ASSERT_NE(trains[0], nullptr);
            const Ball* b1 = trains[0]->next;
            // Half way between two touching balls the shot is 13 from each and overlaps both
            // equally. The winner is the one with the smaller z, nearer the ship: the successor on
            // the path towards it, the predecessor on the reversed one.
            shot.worldPos = Vec3Lerp(b1->worldPos, b1->next->worldPos, 0.5f);
        } else {
            MakeStraightPath(&PathBuffers[0], 2000, 40, 100);
            // A front just below 0 puts the whole train before the start of the path. In setup 7
            // the shot then sits right on the front ball, so only the ball's path position can
            // rule out the hit.
            trains[0] = MakeTrain(&PathBuffers[0], {kRed, kGreen}, c.setup == 7 ? -0.001f : 0.5f);
            ASSERT_NE(trains[0], nullptr);
            const Ball* front = trains[0]->next->next;
            // Exactly 26 away, the sum of the two radii: the distance has to be smaller than that
            // to count.
            if (c.setup == 6) shot.worldPos = Vec3Add(front->worldPos, {0, 0, -26});
            if (c.setup == 7) shot.worldPos = front->worldPos;
            if (c.setup == 8) shot.worldPos = Vec3Add(trains[0]->worldPos, {0, 0, -20});
        }
        Pusher* hitTrain = nullptr;
        Ball* hit = FindShotHit(&shot, &hitTrain);
        if (c.expectTrain < 0) {
            EXPECT_EQ(hit, nullptr);
            continue;
        }
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hitTrain, playField.trains[c.expectTrain]);
        Ball* expected = playField.trains[c.expectTrain];
        // The pusher is itself the first node of its train, so 0 steps leave it as the expected
        // hit.
        for (int i = 0; i < c.expectNode; ++i) expected = expected->next;
        EXPECT_EQ(hit, expected);
    }
}
