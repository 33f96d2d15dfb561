/*
 * Checks how a score turns into a rank, and how clearing balls fills a level's goal. The
 * thresholds are tested as pure functions, while the remaining cases drive the global Score and
 * progressState and then read back counts, percentages, laid-out texts and started sounds. Because
 * that state is shared by the whole process, the fixtures reset it after each test and the text
 * case does so at its end. UpdateRank compares the rank for Score with the stored one, so Score
 * has to be set before the call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/hud_texts.h"
#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "game/matching.h"
#include "lib/ogg_writer.h"
#include "platform/game_path.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "game/ranks.h"

namespace {

// Plays for real on the loopback device, from a private folder that holds only the
// sounds a case writes, so the one-shots in the bank are the ones it caused.
struct RankSoundTest : ::testing::Test {
    TempDir dir;
    char oldCwd[4096];
    // The old folder is saved before the move, since relative sound paths resolve against the
    // current directory and TearDown has to find its way back.
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_TRUE(InitAudioLoopback(22050));
    }
    // The bank is emptied while the device is still open, and the process leaves the temporary
    // folder before the dir member is destroyed.
    void TearDown() override
    {
        ResetSoundBank();
        ShutdownAudio();
        ResetProgress();
        Score = 0;
        ASSERT_EQ(chdir(oldCwd), 0);
    }
    // Writes a sine of 22050 samples at about a quarter of full scale. A failed ASSERT here
    // returns only from this helper, not from the test that called it.
    void WriteSound(const std::string& name)
    {
        std::vector<int16_t> pcm(22050);
        for (size_t i = 0; i < pcm.size(); i++) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
        MakeFolders(dir.File("Sound"));
        ASSERT_TRUE(WriteOggVorbis(dir.File("Sound/" + name), pcm.data(), pcm.size(), OggEncodeParams{}));
    }
    // Walks the bank's linked list from the node after the head, so an empty bank gives 0.
    int Playing()
    {
        int n = 0;
        for (qcSound* s = soundBank.head.next; s; s = s->next) n++;
        return n;
    }
};

}  // namespace

TEST(RankOfScore, ThresholdsAndPercent)
{
    // The percent is the progress inside the current rank: 160000 lies 60000 into the 120000
    // between 100000 and 220000, so 50. A threshold itself belongs to the new rank at 0 percent,
    // except the last, which stays at 100 because no rank follows.
    struct Case {
        int score;
        int rank;
        float percent;
    } cases[] = {
        {0, 0, 0.0f},          {99999, 0, 99.999f},     {100000, 1, 0.0f},
        {160000, 1, 50.0f},    {219999, 1, 99.99917f},  {220000, 2, 0.0f},
        {450000, 3, 0.0f},     {799999, 3, 99.99971f},  {1300000, 5, 0.0f},
        {2500000, 6, 50.0f},   {3399999, 7, 99.99983f}, {3999999, 8, 99.99983f},
        {4000000, 9, 100.0f},  {9000000, 9, 100.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RankOfScore(c.score), c.rank) << c.score;
        EXPECT_NEAR(RankPercentOfScore(c.score), c.percent, 0.0005f) << c.score;
    }
}

namespace {

struct LevelProgress : ::testing::Test {
    void TearDown() override { ResetProgress(); }
};

}  // namespace

TEST_F(LevelProgress, FillsToTheGoalAndCompletesOnce)
{
    StartLevelProgress(40);
    EXPECT_STREQ(levelPercentText.text, "0%");
    AddLevelProgress(10);
    EXPECT_EQ(progressState.levelCount, 10);
    EXPECT_FLOAT_EQ(progressState.levelPercent, 25.0f);
    EXPECT_STREQ(levelPercentText.text, "25%");
    EXPECT_FALSE(progressState.LevelComplete);
    // A fish counts as five balls: 15 of 40 is 37.5 percent, and the text drops the fraction.
    AddFishLevelProgress();
    EXPECT_EQ(progressState.levelCount, 15);
    EXPECT_STREQ(levelPercentText.text, "37%");
    // 15 + 30 would be 45, but the count is held at the goal of 40.
    AddLevelProgress(30);
    EXPECT_STREQ(levelPercentText.text, "100%");
    EXPECT_EQ(progressState.levelCount, 40);
    EXPECT_EQ(progressState.levelPercent, 100.0f);
    EXPECT_TRUE(progressState.LevelComplete);
    AddLevelProgress(7);
    EXPECT_EQ(progressState.levelCount, 40);
    EXPECT_EQ(progressState.levelPercent, 100.0f);

    // The reset clears the count, percentage and completion but keeps the goal, so the same level
    // can be started over.
    ResetLevelProgress();
    EXPECT_EQ(progressState.levelCount, 0);
    EXPECT_EQ(progressState.levelPercent, 0.0f);
    EXPECT_FALSE(progressState.LevelComplete);
    EXPECT_EQ(progressState.levelGoal, 40);
}

TEST_F(LevelProgress, AGoalOfZeroIsMetWithoutDividing)
{
    // An empty level has to count as complete; working out 0 / 0 would give NaN instead of 100.
    StartLevelProgress(0);
    AddLevelProgress(0);
    EXPECT_TRUE(progressState.LevelComplete);
    EXPECT_EQ(progressState.levelPercent, 100.0f);
    EXPECT_STREQ(levelPercentText.text, "100%");
}

// The texts are laid out with the generated fonts of the build's install folder.
TEST(RankTexts, PromotionShowsTheBonusCentredAndKeepsTheNamesLeftEdge)
{
    char oldCwd[4096];
    ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
    ASSERT_EQ(chdir(GAME_DIR), 0);
    // The skip leaves the test early, so the working directory is restored first.
    if (!GameFileExists("Fonts\\main_font.gfd")) {
        ASSERT_EQ(chdir(oldCwd), 0);
        GTEST_SKIP() << "generated font Fonts/main_font.gfd not built";
    }
    GfxFixture gfx;
    // Declared after gfx, so it is destroyed before it, while the graphics device still exists.
    WorldCachesEmptier emptier;
    ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
    Assets.device = gfx.device;
    InitRankTexts();
    TextObject& name = progressState.rankText;
    TextObject& bonus = progressState.bonusText;
    TextObject& heading = progressState.headingText;
    EXPECT_STREQ(name.text, "Rank:  Plankton");
    EXPECT_STREQ(heading.text, "New rank bonus:");
    EXPECT_GT(heading.width, 0.0f);
    EXPECT_NEAR(heading.x, -heading.width / 2, 1e-3f);
    // The angle is a third of pi, 60 degrees in radians.
    EXPECT_NEAR(name.angle, 1.0471976f, 1e-6f);
    EXPECT_EQ(progressState.levelGoal, 100);
    // Kept to show that a longer name grows to the right, whereas the bonus line is centred again
    // from its new width.
    float left = name.x;

    Score = 100000;
    UpdateRank(false);
    EXPECT_EQ(progressState.rank, 1);
    EXPECT_STREQ(name.text, "Rank:  1.Coral");
    EXPECT_EQ(name.x, left);
    EXPECT_FLOAT_EQ(name.scale, 0.17f);
    EXPECT_EQ(name.colour, 0xAAFFFFFFu);
    EXPECT_STREQ(bonus.text, "Nothing yet.");
    EXPECT_GT(bonus.width, 0.0f);
    EXPECT_NEAR(bonus.x, -bonus.width / 2, 1e-3f);
    EXPECT_FLOAT_EQ(bonus.scale, 0.2f);

    // Without a promotion the bonus stays; the name follows the score.
    Score = 1300000;
    // The silent call already moves the rank to 5, so the next one finds no change and leaves the
    // bonus text alone.
    UpdateRank(true);
    UpdateRank(false);
    EXPECT_STREQ(name.text, "Rank: 5.Jellyfish");
    EXPECT_STREQ(bonus.text, "Nothing yet.");
    ResetProgress();
    Score = 0;
    ASSERT_EQ(chdir(oldCwd), 0);
}

TEST_F(RankSoundTest, PassingTheGoalPlaysTheFinishSoundOnce)
{
    WriteSound("Game_Finish.ogg");
    StartLevelProgress(10);
    AddLevelProgress(9);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(progressState.levelDoneTime, 0u);
    // 9 + 3 passes the goal of 10 without hitting it exactly, which must still trigger the sound.
    AddLevelProgress(3);
    EXPECT_EQ(Playing(), 1);
    EXPECT_TRUE(progressState.LevelComplete);
    AddLevelProgress(5);
    AddFishLevelProgress();
    AddLevelProgress(0);
    EXPECT_EQ(Playing(), 1);
    EXPECT_EQ(progressState.levelPercent, 100.0f);
}

TEST_F(RankSoundTest, APromotionPlaysOnlyWhenTheRankChangesAndNotWhenSilent)
{
    WriteSound("Game_Life.ogg");
    Score = 50000;
    UpdateRank(true);
    EXPECT_EQ(progressState.rank, 0);
    Score = 450000;  // loading a profile: the rank follows without a fanfare
    UpdateRank(true);
    EXPECT_EQ(progressState.rank, 3);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(progressState.promotionTime, 0u);

    // Still rank 3, which runs from 450000 to 800000: 150000 of 350000 is about 42.86 percent.
    Score = 600000;
    UpdateRank(false);
    EXPECT_EQ(Playing(), 0);
    EXPECT_NEAR(progressState.rankPercent, 150000.0 / 350000.0 * 100.0, 1e-3);
    Score = 800000;
    UpdateRank(false);
    EXPECT_EQ(progressState.rank, 4);
    EXPECT_EQ(Playing(), 1);
    EXPECT_NE(progressState.promotionTime, 0u);
    EXPECT_EQ(progressState.rankPercent, 0.0f);
    // With the score unchanged the stored rank already matches, so the fanfare is not repeated.
    UpdateRank(false);
    EXPECT_EQ(Playing(), 1);
}
