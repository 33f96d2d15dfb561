// Insertion of hit shots, the match test with its joker rules, combos, points, chains,
// and the explosion animations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "field_fixture.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/train_drawing.h"
#include "support/play_field_fixture.h"
#include "world/crusher.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

constexpr int J = JokerColour;
// Positions along a path are fractions of its total length, so this factor turns them into world
// units and dividing by it turns units back into positions.
float L() { return PathBuffers[0].totalLength; }

// A shot in flight at the hit ball's world point moved by (dx along the path, 0, -10).
Ball* ShotBeside(const Ball* hit, float dx, int colour = 0)
{
    // The shot goes to the head of the shots list, because InsertShot is expected to take it out
    // of there. Its own links are set before the list head is overwritten, and an empty list has
    // no old first shot to relink.
    Ball* shot = NewBall();
    shot->colour = colour;
    shot->state = Inserting;
    shot->worldPos = {hit->worldPos.x + dx, hit->worldPos.y, hit->worldPos.z - 10};
    shot->next = playField.shots.next;
    shot->prev = &playField.shots;
    if (shot->next) shot->next->prev = shot;
    playField.shots.next = shot;
    return shot;
}

// Every ball from index to the front moves forward by the same distance, so spacing within the
// front segment is kept. Both join flags at the cut must be cleared, since each neighbour holds
// its own half of the joint. The balls stay linked as neighbours in the list.
void SplitBefore(Pusher* train, int index, float units)
{
    Ball* front = NodeAt(train, index);
    front->prev->joinedNext = 0;
    front->joinedPrev = 0;
    for (Ball* b = front; b; b = b->next) b->position += units / L();
}

// Counts as NodeAt does: 0 is the first ball after the pusher, and the pusher itself is not found.
// Returns -1 for a ball that is not in this train.
int IndexOf(Pusher* train, const Ball* ball)
{
    int i = 0;
    for (Ball* b = train->next; b; b = b->next, ++i)
        if (b == ball) return i;
    return -1;
}

int BonusCount()
{
    int n = 0;
    for (const Bonus* b = firstBonus; b; b = b->next) ++n;
    return n;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

}  // namespace

using MatchTest = FieldTest;

// Which balls a landed ball takes with it, and what the run is worth as the first of a
// combo (n x n x 20).
TEST_F(MatchTest, CountsTheRunBothWaysWithTheJokerRules)
{
    // A joker counts for the run it touches, but a run started by a coloured ball does not go on
    // past it to another colour. With a joker landed between two reds and three balls of colour 1,
    // both sides count: 2 + 1 + 3 = 6 balls, worth 6 x 6 x 20 = 720. In {0, J, 0} a landed red
    // reaches only two balls, so nothing explodes.
    struct Case {
        const char* what;
        std::vector<int> colours;
        std::vector<int> landed;
        int splitBefore;  // -1: all joined
        std::vector<int> left;
        int points;
    } cases[] = {
        {"a third red", {1, 0, 0, 0, 2}, {3}, -1, {1, 2}, 180},
        {"a joker between two runs", {2, 0, 0, J, 1, 1, 1, 2}, {3}, -1, {2, 2}, 720},
        {"a red beside a joker beside a red", {0, J, 0}, {2}, -1, {0, J, 0}, 0},
        {"a landed joker between two reds", {0, J, 0}, {1}, -1, {}, 180},
        {"a joker does not bridge two runs", {0, 0, J, 1, 1}, {4}, -1, {0, 0}, 180},
        {"the pusher is never counted", {0, 0, 0}, {2}, -1, {}, 180},
        {"a gap ends the run", {0, 0, 0}, {2}, 2, {0, 0, 0}, 0},
        {"two landed balls of one run pay once", {1, 0, 0, 0, 2}, {1, 3}, -1, {1, 2}, 180},
        {"runs of two only rest", {1, 0, 0, 2}, {2}, -1, {1, 0, 0, 2}, 0},
    };
    MakeStraightPath(&PathBuffers[0], 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        // The points depend on the place in the combo, so every case must start as the first
        // explosion. A count left over from the case before would multiply the expected score.
        ComboCount = 0;
        ComboTimer = 0;
        Score = 0;
        StartLevelProgress(100);
        Pusher* train = MakeTrain(&PathBuffers[0], c.colours, 0.5f);
        if (c.splitBefore >= 0) SplitBefore(train, c.splitBefore, 30);
        // Only the landed balls start a match test. Three equal balls that are merely resting
        // would stay where they are.
        for (int i : c.landed) NodeAt(train, i)->state = Landed;
        MatchAndExplode(train);
        EXPECT_EQ(TrainColours(train), c.left);
        EXPECT_EQ(Score, c.points);
        // One removed run raises the combo by one, however many landed balls it held. The case
        // with balls 1 and 3 landed therefore still gives 1 and 180 points.
        EXPECT_EQ(ComboCount, c.points ? 1 : 0);
        const int exploded = int(c.colours.size() - c.left.size());
        EXPECT_EQ(progressState.levelCount, exploded);
        // Survivors must be back at rest, including a landed ball that matched nothing, and the
        // backward links must agree with the forward ones after the cut.
        for (Ball* b = train->next; b; b = b->next) {
            EXPECT_EQ(b->state, Resting);
            EXPECT_FALSE(b->exploding);
            EXPECT_EQ(b->prev->next, b);
        }
        // Each removed ball leaves exactly one entry in the explosions list.
        int explosions = 0;
        for (Ball* e = playField.explosions.next; e; e = e->next) ++explosions;
        EXPECT_EQ(explosions, exploded);
    }
}

// The removal knocks the balls on both sides of the hole back when a chain is running,
// and the ball in front carries the chain one level deeper.
TEST_F(MatchTest, RemovalCarriesTheChainToTheBallInFront)
{
    // Both speeds grow in proportion to the chain level of the landed ball: -250 per level behind
    // the hole and -150 per level in front. Level 2 gives -500 and -300, and level 0 leaves both
    // sides still.
    struct Case {
        int chain;
        float rearSpeed, frontSpeed;
    } cases[] = {{0, 0, 0}, {1, -250, -150}, {2, -500, -300}};
    MakeStraightPath(&PathBuffers[0], 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        ClearPlayField();
        Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 0, 2, 2}, 0.5f);
        // The nodes are fetched before the match because the removal shifts the indices: the ball
        // at 4 is at 1 afterwards.
        Ball* rear = NodeAt(train, 0);
        Ball* front = NodeAt(train, 4);
        Ball* landed = NodeAt(train, 3);
        landed->state = Landed;
        landed->chainLevel = c.chain;
        MatchAndExplode(train);
        EXPECT_EQ(rear->next, front);
        EXPECT_EQ(front->prev, rear);
        // The two sides become list neighbours at once but stay unjoined, since the hole between
        // them is still open on the path.
        EXPECT_FALSE(rear->joinedNext);
        EXPECT_FALSE(front->joinedPrev);
        EXPECT_EQ(rear->speed, c.rearSpeed);
        EXPECT_EQ(front->speed, c.frontSpeed);
        EXPECT_EQ(front->chainLevel, c.chain + 1);
    }
}

TEST_F(MatchTest, ABubbleBallInTheRunAddsFiveToTheProgress)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    StartLevelProgress(100);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 0}, 0.5f);
    // This ball lies inside the run of three, so the progress gets 3 for the balls and 5 more for
    // the bubble.
    NodeAt(train, 1)->fishState = 3;
    NodeAt(train, 3)->state = Landed;
    MatchAndExplode(train);
    EXPECT_EQ(progressState.levelCount, 3 + 5);
}

TEST_F(MatchTest, AChainThroughAReturningSegmentRaisesTheCombo)
{
    // Long enough for the return to land within the combo's window.
    MakeStraightPath(&PathBuffers[0], 4000);
    // Removing the three 0s at 3 to 5 puts a 1 on each side of the hole. The front segment
    // returns, its 1 lands on the two behind it, and that run of three is the second explosion.
    // What remains is a pair of 2s, too short for a third.
    Pusher* train = MakeTrain(&PathBuffers[0], {2, 1, 1, 0, 0, 0, 1, 2}, 0.5f);
    // Keeps a second train from spawning behind this one during the long run.
    train->mayFollow = 0;
    NodeAt(train, 5)->state = Landed;
    Step(0.02f);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{2, 1, 1, 1, 2}));
    EXPECT_EQ(ComboCount, 1);
    EXPECT_EQ(NodeAt(train, 3)->state, Returning);
    EXPECT_EQ(NodeAt(train, 3)->targetSpeed, -90);  // one link deep
    // The frame limit ends the loop even if the second explosion does not come, and the check
    // below then reports it.
    for (int i = 0; i < 500 && ComboCount < 2; ++i) Step(0.02f);
    EXPECT_EQ(ComboCount, 2);
    // The first run pays 3 x 3 x 20 = 180. The second pays the same times its combo count of 2, so
    // 360, and the total is 540.
    EXPECT_EQ(Score, 180 + 2 * 9 * 20);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{2, 2}));
    // The last two return as well, land and rest: no third explosion.
    for (int i = 0; i < 500 && !NodeAt(train, 1)->joinedPrev; ++i) Step(0.02f);
    EXPECT_TRUE(NodeAt(train, 1)->joinedPrev);
    EXPECT_EQ(Score, 540);
    // The combo's window closes and pays the skill bonus.
    for (int i = 0; i < 200 && ComboCount > 0; ++i) Step(0.02f);
    EXPECT_EQ(ComboCount, 0);
    // The skill bonus is 250 for each explosion of the combo, here 2 x 250.
    EXPECT_EQ(SkillBonus, 500);
}

TEST_F(MatchTest, TheComboTimerPaysOnlyForCombosOfTwoOrMore)
{
    // With 0.5 left, a step of 0.6 brings the timer to -0.1 and closes the combo: a count of 3
    // pays 3 x 250 = 750, a count of 1 pays nothing. A step of 0.4 leaves 0.1, so the count stays.
    // With no combo the timer just runs on below zero.
    struct Case {
        int count;
        float timer, dt;
        int count2, bonus;
    } cases[] = {
        {1, 0.5f, 0.6f, 0, 0},
        {3, 0.5f, 0.6f, 0, 750},
        {3, 0.5f, 0.4f, 3, 0},
        {0, -1, 0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        ComboCount = c.count;
        ComboTimer = c.timer;
        SkillBonus = 0;
        UpdateComboTimer(c.dt);
        EXPECT_EQ(ComboCount, c.count2);
        EXPECT_EQ(SkillBonus, c.bonus);
        EXPECT_NEAR(ComboTimer, c.timer - c.dt, 1e-6f);
    }
}

using ExplosionList = FieldTest;

TEST_F(ExplosionList, EntriesLastTheFramesOfTheirModel)
{
    Model blow{};
    blow.frameCount = 10;
    Model whirl{};
    whirl.frameCount = 2;
    StartExplosion({1, 2, 3}, 2, ExplosionNormal);
    StartExplosion({4, 5, 6}, 13, ExplosionWhirlpool);
    // A style that is neither of the known ones is stored as the normal one, as the check on the
    // third entry shows.
    StartExplosion({7, 8, 9}, 1, 77);
    Ball* first = playField.explosions.next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->worldPos.z, 3.0f);
    EXPECT_EQ(first->colour, 2);
    EXPECT_EQ(first->explosionStyle, ExplosionNormal);
    EXPECT_EQ(first->next->explosionStyle, ExplosionWhirlpool);
    EXPECT_EQ(first->next->next->explosionStyle, ExplosionNormal);

    // Without models every animation ends at once.
    AdvanceExplosions(0.001f);
    EXPECT_EQ(playField.explosions.next, nullptr);

    playField.blowModel = &blow;
    playField.blowModelWhirl = &whirl;
    StartExplosion({1, 2, 3}, 2, ExplosionNormal);
    StartExplosion({4, 5, 6}, 2, ExplosionWhirlpool);
    // Animations run at 30 frames a second. An entry outlives its frame count by a fraction of a
    // frame: with 2 frames it is still there at 2.5 and gone at 3.5, and with 10 it is there at
    // 10.5 and gone at 11.5.
    AdvanceExplosions(2.5f / 30);  // frame 2.5: the whirlpool's last frame
    ASSERT_NE(playField.explosions.next, nullptr);
    EXPECT_NE(playField.explosions.next->next, nullptr);
    AdvanceExplosions(1.0f / 30);  // 3.5: past it
    ASSERT_NE(playField.explosions.next, nullptr);
    EXPECT_EQ(playField.explosions.next->next, nullptr);
    AdvanceExplosions(7.0f / 30);  // 10.5: the last frame of the normal one
    EXPECT_NE(playField.explosions.next, nullptr);
    AdvanceExplosions(1.0f / 30);
    EXPECT_EQ(playField.explosions.next, nullptr);
    // Explosion entries are balls from the same pool as the trains, so a finished one has to be
    // given back.
    EXPECT_EQ(BallsInUse(), 0);
}

using InsertionTest = FieldTest;

TEST_F(InsertionTest, TheShotFindsItsPlaceBesideTheBallItHit)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    // A shot at the pusher goes in front of it even when it strikes from behind, because the
    // pusher stays the rear end of its train. Neighbouring balls lie 26.1 apart, the pusher and
    // its first ball 23.1. Behind a segment's rear ball the shot stays where it struck: 20 behind
    // gives 20, while 30 behind is cut to 26.
    struct Case {
        const char* what;
        int hit;  // -1: the pusher
        float dx;  // along the path, from the hit ball
        int expectIndex;
        float spacingBehind;  // to the ball before the shot; 0: placed at -gap from the hit ball
        float gap;
    } cases[] = {
        {"the pusher from behind", -1, -5, 0, 23.1f, 0},
        {"the pusher from ahead", -1, 5, 0, 23.1f, 0},
        {"ahead of a ball", 1, 8, 2, 26.1f, 0},
        {"behind a ball joined to the one before", 1, -8, 1, 26.1f, 0},
        {"behind a segment's rear ball", 2, -20, 2, 0, 20},
        {"far behind a segment's rear ball", 2, -30, 2, 0, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPlayField();
        Pusher* train = MakeTrain(&PathBuffers[0], {1, 2, 3, 1}, 0.5f);
        if (c.gap > 0) SplitBefore(train, 2, 40);
        // ShotBeside starts from the world point of the hit ball, so the points must follow the
        // positions, which the split has just changed.
        for (Ball* b = train; b; b = b->next) b->worldPos = PathPointAt(PathBuffers[0], b->position);
        Ball* hit = c.hit < 0 ? static_cast<Ball*>(train) : NodeAt(train, c.hit);
        Ball* shot = ShotBeside(hit, c.dx, 0);
        // Copied before the call, so that the start of the slide is compared with the point of
        // impact even if the insertion moves the shot.
        const Vec3 impact = shot->worldPos;
        InsertShot(shot, hit, train);

        EXPECT_EQ(playField.shots.next, nullptr);
        EXPECT_EQ(IndexOf(train, shot), c.expectIndex);
        EXPECT_EQ(TrainColours(train).size(), 5u);
        EXPECT_EQ(shot->state, Inserting);
        EXPECT_EQ(shot->insertProgress, 0.0f);
        EXPECT_EQ(shot->startPos.x, impact.x);
        Ball* before = shot->prev;
        Ball* after = shot->next;
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(before->next, shot);
        EXPECT_EQ(after->prev, shot);
        if (c.gap > 0) {
            // Placed where it struck, at most 26 behind, and joined to the segment.
            EXPECT_EQ(after, hit);
            EXPECT_NEAR((hit->position - shot->position) * L(), c.gap, 1e-2f);
            EXPECT_TRUE(shot->joinedNext && hit->joinedPrev);
            EXPECT_FALSE(shot->joinedPrev || before->joinedNext);
        } else {
            EXPECT_NEAR(SpacingOf(train, before, shot), c.spacingBehind, 1e-2f);
            // Within a segment the shot is joined to the ball behind it at once. The joint to the
            // ball ahead stays open until the slide is over, because that ball has yet to make
            // room.
            EXPECT_TRUE(shot->joinedPrev && before->joinedNext);
            EXPECT_FALSE(shot->joinedNext || after->joinedPrev);
        }
    }
}

TEST_F(InsertionTest, TheSlideTakesATenthOfASecondAndThenLands)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 2, 3}, 0.5f);
    train->mayFollow = 0;
    Ball* hit = NodeAt(train, 1);
    Ball* ahead = NodeAt(train, 2);
    Ball* shot = ShotBeside(hit, 8, 0);
    InsertShot(shot, hit, train);
    // Larger than any real distance here, so the first frame passes and each later one must bring
    // the shot closer to its place on the path.
    float lastDistance = 1e9f;
    // Each frame of 0.02 adds 0.2 to the progress, so these four reach about 0.8 and the shot is
    // still sliding. The room ahead grows with it, from 26.1 x 0.2 = 5.22 to 20.88.
    for (int frame = 1; frame <= 4; ++frame) {
        Step(0.02f);
        SCOPED_TRACE(frame);
        ASSERT_EQ(shot->state, Inserting);
        const Vec3 onPath = PathPointAt(PathBuffers[0], shot->position);
        const float distance = Vec3Length(Vec3Sub(shot->worldPos, onPath));
        EXPECT_LT(distance, lastDistance);
        lastDistance = distance;
        // The ball ahead makes room as the shot comes in.
        EXPECT_NEAR(SpacingOf(train, shot, ahead), 26.1f * shot->insertProgress, 0.05f);
    }
    // Landed in the frame that completes the tenth of a second (sums of 0.2 may stop a
    // hair short of 1), and resting since it matches nothing.
    Step(0.02f, 2);
    EXPECT_EQ(shot->state, Resting);
    EXPECT_TRUE(shot->joinedPrev && shot->joinedNext);
    EXPECT_NEAR(SpacingOf(train, hit, shot), 26.1f, 1e-2f);
    EXPECT_NEAR(SpacingOf(train, shot, ahead), 26.1f, 1e-2f);
}

TEST_F(InsertionTest, WhereThePathDoublesBackTheShotStillFindsTheWayOfThePath)
{
    // Out along +x and back the same way: a little behind a ball just past the turn lies
    // the same point as the ball itself.
    PathBuffer& path = PathBuffers[0];
    path.points[0] = {-300, 40, 100};
    path.points[1] = {200, 40, 100};
    path.points[2] = {-300, 40, 100};
    path.count = 3;
    PreparePath(&path);
    path.crusher = &Crushers[0];
    const float turn = 500.065f / path.totalLength;
    // The front ball is set one spacing past the turn, which puts the ball at index 1 exactly on
    // it, as the check below confirms.
    Pusher* train = MakeTrain(&path, {1, 2, 3}, turn + 26.1f / path.totalLength);
    Ball* hit = NodeAt(train, 1);
    ASSERT_NEAR(hit->position, turn, 1e-6f);
    // On the way back, ahead along the path is towards -x.
    Ball* shot = ShotBeside(hit, -8, 0);
    InsertShot(shot, hit, train);
    EXPECT_EQ(IndexOf(train, shot), 2);
    // Two points that coincide have no direction between them, and dividing by their zero distance
    // would give a position that is not a finite number.
    EXPECT_TRUE(std::isfinite(shot->position));
}

// The whole road of a shot, with the game's sounds and pop-up texts.
using ScoringTest = FieldWithEffects;

TEST_F(ScoringTest, ARedShotBetweenTwoRedsIsWorth180WithTheRunOfThreeSound)
{
    MakeStraightPath(&PathBuffers[0], 1000);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 2}, 0.5f);
    train->mayFollow = 0;
    // Striking 8 units behind the second red places the shot between the two reds, so the run of
    // three forms only when the slide ends.
    Ball* shot = ShotBeside(NodeAt(train, 2), -8, 0);
    shot->trailEmitter = AddGameplayEmitter(EffectShotTrail, shot->worldPos, nullptr);
    const Emitter* trail = FindEmitter(&particleList, shot->trailEmitter);
    ASSERT_NE(trail, nullptr);
    // Counted with the trail already in the list. The trail is only stopped by the hit and still
    // counts, so the puff makes it one more.
    const int emitters = particleList.count;
    InsertShot(shot, NodeAt(train, 2), train);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{1, 0, 0, 0, 2}));
    // The trail dies out; a puff of sand marks the hit.
    EXPECT_TRUE(trail->oneShot && trail->stopped);
    EXPECT_EQ(particleList.count, emitters + 1);
    for (int i = 0; i < 10 && Score == 0; ++i) Step(0.02f);
    EXPECT_EQ(particleList.count, emitters + 1 + 3 * 2);  // two bursts for every ball
    EXPECT_EQ(Score, 180);
    EXPECT_EQ(ComboCount, 1);
    // The window after an explosion is 3 seconds less a tenth for each explosion so far, so the
    // first one leaves 2.9.
    EXPECT_NEAR(ComboTimer, 2.9f, 1e-5f);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{1, 2}));
    const std::vector<std::string> sounds = PlayedSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "Sound\\Balls_Explode_3.ogg");
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"180"}));
    for (const TextObject* popup : LevelPopups.slots)
        if (popup) {
            EXPECT_EQ(popup->colour, 0xdd8888eeu);
            EXPECT_NEAR(popup->y, 40 + 15, 1e-3f);
            EXPECT_FLOAT_EQ(popup->lifetime, 1.33f);
        }
}

TEST_F(ScoringTest, EachExplosionOfAComboRaisesItsSoundPointsAndWindow)
{
    // The points are run x run x 20 x combo count: the last step has four balls as the fifth
    // explosion, 16 x 20 x 5 = 1600. The window shrinks by a tenth each time, from 2.9 down to
    // 2.5.
    struct ComboStep {
        int run;
        const char* sound;
        int points;
        float window;
        const char* comboText;  // null: none
    } steps[] = {
        {3, "Sound\\Balls_Explode_3.ogg", 180, 2.9f, nullptr},
        {3, "Sound\\Balls_Explode_1.ogg", 360, 2.8f, nullptr},
        {3, "Sound\\Balls_Explode_4.ogg", 540, 2.7f, "COMBO x3"},
        {3, "Sound\\Balls_Explode_2.ogg", 720, 2.6f, "COMBO x4"},
        {4, "Sound\\Balls_Explode_2.ogg", 1600, 2.5f, "COMBO x5"},
    };
    MakeStraightPath(&PathBuffers[0], 1000);
    int combo = 0;
    for (const ComboStep& s : steps) {
        SCOPED_TRACE(++combo);
        // Clearing the field leaves the combo count and the score running. The steps rely on this
        // to form one combo, and the points of a step are taken as a difference.
        ClearPlayField();
        ClearPopupTexts(&LevelPopups);
        const int before = Score;
        Pusher* train = MakeTrain(&PathBuffers[0], std::vector<int>(size_t(s.run), 0), 0.5f);
        NodeAt(train, s.run - 1)->state = Landed;
        MatchAndExplode(train);
        EXPECT_EQ(ComboCount, combo);
        EXPECT_EQ(Score - before, s.points);
        EXPECT_NEAR(ComboTimer, s.window, 1e-5f);
        EXPECT_EQ(PlayedSounds().back(), s.sound);
        const std::vector<std::string> texts = PopupTexts();
        EXPECT_TRUE(Contains(texts, std::to_string(s.points)));
        EXPECT_EQ(texts.size(), s.comboText ? 2u : 1u);
        if (s.comboText) {
            EXPECT_TRUE(Contains(texts, s.comboText));
        }
        // The third explosion throws a bonus of a combo's kinds towards the ship.
        EXPECT_EQ(BonusCount(), combo >= 3 ? 1 : 0);
        if (combo == 3) {
            ASSERT_NE(firstBonus, nullptr);
            EXPECT_NE(firstBonus->kind, BonusWhirlpool);
            EXPECT_FALSE(firstBonus->attached);
            EXPECT_GT(firstBonus->velocity.y, 0.0f);
        }
        UpdateComboTimer(0.5f);  // within the window
    }
    // The last window of 2.5 has lost 0.5 in the loop, so 2.0 is left and this step runs past it.
    // The combo of five closes and pays 1250.
    UpdateComboTimer(2.1f);
    EXPECT_EQ(ComboCount, 0);
    EXPECT_EQ(SkillBonus, 250 * 5);
}

TEST_F(ScoringTest, AFishFreedByAMatchSwimsOffAndThrowsAWhirlpool)
{
    levelRecord.fishGroupCount = 1;
    FishGroup& group = levelRecord.fishGroups[0];
    group = FishGroup{};
    std::snprintf(group.modelName, sizeof group.modelName, "FishButterflyOrange");
    std::snprintf(group.textureName, sizeof group.textureName, "FishButterflyOrange.dds");
    group.scale1 = 20;
    group.scale2 = 27;
    group.inBubble = 1;
    MakeStraightPath(&PathBuffers[0], 1000);
    StartLevelProgress(100);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 0, 2}, 0.5f);
    Ball* carrier = NodeAt(train, 1);
    // The carrier must be marked before the fish is caught in it. It sits at the rear of the run
    // of three that explodes below.
    carrier->fishState = 3;
    CatchFishInBubble(carrier);
    Fish* fish = levelFish.first;
    ASSERT_NE(fish, nullptr);
    ASSERT_EQ(fish->ball, carrier);

    NodeAt(train, 3)->state = Landed;
    MatchAndExplode(train);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{1, 2}));
    EXPECT_EQ(levelFish.first, fish);  // the fish lives on, free
    // The carrier has left the train, so the fish must let go of it and not keep a pointer to a
    // ball that can be used again.
    EXPECT_EQ(fish->ball, nullptr);
    EXPECT_EQ(fish->state, 1);
    EXPECT_EQ(progressState.levelCount, 3 + 5);
    // A first explosion throws no combo bonus, so this single one comes from the freed fish.
    ASSERT_EQ(BonusCount(), 1);
    EXPECT_EQ(firstBonus->kind, BonusWhirlpool);
    EXPECT_FALSE(firstBonus->attached);
    EXPECT_TRUE(Contains(PopupTexts(), "FISH SAVED!"));
}
