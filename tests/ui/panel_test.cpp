// The in-game panel: what it draws while the level bar and a promotion blink, its four
// buttons under the picker, and the statistics count-up after a won level.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstring>
#include <string>

#include "game/ranks.h"
#include "menu_fixture.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "support/fake_clock.h"
#include "ui/hud_texts.h"
#include "ui/panel.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/model_file.h"

namespace {

struct PanelTest : MenuTest {
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(InitPanel());
        ASSERT_TRUE(CreateHudTexts());
        panel.lift = 0;
    }

    uint32_t DrawsOfOnePanel()
    {
        GfxBeginScene(gfx.device);
        GfxResetStats(gfx.device);
        DrawPanel();
        const uint32_t draws = GfxGetStats(gfx.device).draws;
        GfxEndScene(gfx.device);
        return draws;
    }

    // Points the picker at the middle of one of the panel's models.
    void PointAtPanelModel(const Model* model)
    {
        const PickNode& box = model->pickRoot;
        const Vec3 centre{(box.boxMin[0] + box.boxMax[0]) / 2, (box.boxMin[1] + box.boxMax[1]) / 2,
                          (box.boxMin[2] + box.boxMax[2]) / 2};
        PointAtWorld(Vec3TransformCoord(centre, PanelTransform()));
    }
};

std::string StoredScore(const std::string& file)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(file.c_str())) return "";
    const TiXmlElement* profile = doc.FirstChildElement("Settings")->FirstChildElement("Profile");
    const TiXmlElement* game = profile->FirstChildElement("GameData");
    return game && game->Attribute("Scores") ? game->Attribute("Scores") : "";
}

int hookCalls = 0;

}  // namespace

TEST_F(PanelTest, APromotionBlinksTheRankTextsInPeriodsOf700msForTenSeconds)
{
    FakeClock clock;
    Score = 0;
    UpdateRank(true);
    const uint32_t plain = DrawsOfOnePanel();  // the rank's name, no promotion
    Score = 100000;
    UpdateRank(false);
    ASSERT_EQ(progressState.promotionTime, clock.ticks);
    ASSERT_STREQ(progressState.bonusText.text, "Nothing yet.");

    const struct {
        uint32_t at;  // ms after the promotion
        int extra;    // draws beside those of the plain panel
    } moments[] = {
        {0, 2},    {699, 2},  {700, -1}, {1399, -1}, {1400, 2}, {2100, -1}, {6999, -1},
        {7000, 2}, {9799, -1}, {9800, 2}, {9999, 2},
        // Then the name stays and the bonus is gone.
        {10000, 0}, {12345, 0},
    };
    const uint32_t start = clock.ticks;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        clock.ticks = start + m.at;
        EXPECT_EQ(int(DrawsOfOnePanel()) - int(plain), m.extra);
    }
    EXPECT_EQ(progressState.promotionTime, 0u);
}

TEST_F(PanelTest, TheFullLevelBarBlinksForThreeSeconds)
{
    FakeClock clock;
    const uint32_t plain = DrawsOfOnePanel();
    progressState.levelDoneTime = clock.ticks;
    const uint32_t start = clock.ticks;
    const struct {
        uint32_t at;
        int extra;
    } moments[] = {{0, 0}, {299, 0}, {300, -1}, {599, -1}, {600, 0}, {2999, -1}, {3000, 0}};
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        clock.ticks = start + m.at;
        EXPECT_EQ(int(DrawsOfOnePanel()) - int(plain), m.extra);
    }
    EXPECT_EQ(progressState.levelDoneTime, 0u);
}

TEST_F(PanelTest, TheButtonUnderThePickerLightsUpAndDoesItsJob)
{
    input.window = gfx.window;
    hookCalls = 0;
    DeactivateApplicationHook = [] { ++hookCalls; };
    const struct {
        Model* model;
        PanelButton flag;
    } buttons[] = {{panel.menuButton, PanelMenu},
                   {panel.closeButton, PanelClose},
                   {panel.minimiseButton, PanelMinimise},
                   {panel.windowButton, PanelWindow}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.flag);
        ASSERT_NE(b.model, nullptr);
        gameState = Playing;
        PointAtPanelModel(b.model);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(panel.hover[i], i == b.flag) << i;
    }

    // Clicks during play go to the button under the picker.
    gameState = Playing;
    PointAtPanelModel(panel.menuButton);
    ASSERT_TRUE(ClickPicker());
    EXPECT_EQ(gameState, ToMenu);
    EXPECT_STREQ(CurrentForm()->name, "IngameMenu");

    gui.clicking = false;
    gameState = Playing;
    Paused = false;
    VideoSettings.Fullscreen = false;
    PointAtPanelModel(panel.windowButton);
    ASSERT_TRUE(ClickPicker());
    EXPECT_TRUE(displayModeChangeRequested);
    EXPECT_TRUE(Paused);
    EXPECT_TRUE(VideoSettings.Fullscreen);

    Paused = false;
    PointAtPanelModel(panel.minimiseButton);
    ASSERT_TRUE(ClickPicker());
    EXPECT_TRUE(Paused);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(IsPlatformWindowMinimized(gfx.window));

    PointAtPanelModel(panel.closeButton);
    ASSERT_TRUE(ClickPicker());
    WindowMessage m;
    while (GetWindowMessage(&m)) {
    }
    EXPECT_EQ(m.id, uint32_t(MsgQuit));

    // Off the panel nothing is under the picker.
    PointAtWorld({0, 0, 300});
    for (bool h : panel.hover) EXPECT_FALSE(h);
    EXPECT_FALSE(ClickPicker());
    input.window = nullptr;
}

// After a won level the three bonuses move into the score, a step of 1 + 26000 dt
// points a frame, then the map opens and the score is saved.
TEST_F(PanelTest, TheStatisticsCountTheBonusesIntoTheScoreExactly)
{
    ShowFormAtRest("Statistics");
    statisticsTimeBonus = 2500;
    statisticsFishBonus = 1000;
    statisticsSkillBonus = 1049;
    Score = 10000;
    gui.phase = MenuCounting;
    AnimateMenuWindow(1.0f / 60);
    EXPECT_EQ(statisticsTimeBonus, 2500 - 434);
    EXPECT_EQ(Score, 10434);
    EXPECT_STREQ(Label("Statistics", "TimeBonus")->text, "2066");
    EXPECT_STREQ(Label("Statistics", "TotalBonus")->text, "10434");
    AnimateMenuWindow(1.0f / 60);
    EXPECT_EQ(Score, 10868);

    // Whatever the frame rate, the score gains the bonuses and nothing more.
    for (float dt : {1.0f / 60, 0.05f, 1.0f / 144, 0.0f, 0.013f}) {
        SCOPED_TRACE(dt);
        ShowFormAtRest("Statistics");
        statisticsTimeBonus = 2500;
        statisticsFishBonus = 1000;
        statisticsSkillBonus = 1049;
        Score = 10000;
        gui.phase = MenuCounting;
        int frames = 0;
        while (gameState != MapScreen && frames < 100000) {
            AnimateMenuWindow(dt);
            ++frames;
            EXPECT_LE(Score, 10000 + 2500 + 1000 + 1049);
        }
        EXPECT_EQ(Score, 10000 + 2500 + 1000 + 1049);
        EXPECT_EQ(statisticsTimeBonus + statisticsFishBonus + statisticsSkillBonus, 0);
        EXPECT_STREQ(Label("Statistics", "TimeBonus")->text, "0000");
        EXPECT_STREQ(Label("Statistics", "FishesBonus")->text, "0000");
        EXPECT_STREQ(Label("Statistics", "SkillBonus")->text, "0000");
        EXPECT_STREQ(Label("Statistics", "TotalBonus")->text, "14549");
        // Then the board leaves for the map, and the score is on disk.
        EXPECT_EQ(gui.phase, MenuHiding);
        EXPECT_EQ(gui.stateAfterHide, MapScreen);
        EXPECT_EQ(StoredScore(UserFile()), "14549");
    }
}
