/*
 * Runs the real menu code for the tests over an 800x600 device and a settings file written for
 * each test. SetUp builds that state from the game folder, a test then puts a form at rest and
 * acts on it by command name or by cursor position, and TearDown resets the shared globals. Since
 * the menus keep their state in globals such as gui, gameState and mapView, whatever a test
 * changes there has to be put back before the next one.
 */
#include "menu_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstring>

#include "audio/sound_bank.h"
#include "game/ranks.h"
#include "profile/settings.h"
#include "support/world_reset.h"
#include "ui/hud_texts.h"
#include "ui/menu_commands.h"
#include "ui/map_screen.h"
#include "ui/panel.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/game_state.h"
#include "world/particles.h"

namespace {

constexpr float Pi = 3.14159265f;

void FreeHudTexts()
{
    for (TextObject* t : {&pauseHintText, &pauseHint2Text, &levelCaptionText, &whirlpoolHintText, &scoreText,
                          &levelTimeText, &levelPercentText}) {
        FreeText(t);
        *t = TextObject{};
    }
}

}  // namespace

// The name is pasted in as it stands, so one with markup characters must come already escaped.
std::string ProfileXml(const std::string& name, int width, int height, bool fullscreen, int sound, int music,
                       int score, int level)
{
    return "  <Profile>" + name + "\n    <Options Width=\"" + std::to_string(width) + "\" Height=\"" +
           std::to_string(height) + "\" Fullscreen=\"" + (fullscreen ? "true" : "false") + "\" SoundVol=\"" +
           std::to_string(sound) + "\" MusicVol=\"" + std::to_string(music) + "\" />\n    <GameData Scores=\"" +
           std::to_string(score) + "\" Rand=\"0\" Lock=\"0\" Level=\"" + std::to_string(level) +
           "\" Difficulty=\"1\" Lifes=\"3\" />\n    <Stats TotalTimePlaying=\"0\" BallsShoot=\"0\" BallsKilled=\"0\" "
           "BonusesCollect=\"0\" />\n  </Profile>\n";
}

// The default profile is written first, and CountProfiles relies on this because it starts there
// and only walks forward. The current name should belong to one of the profiles, since the loading
// code looks it up.
std::string SettingsWithProfiles(const std::string& current, const std::string& profiles)
{
    return "<?xml version=\"1.0\" ?>\n<Settings>" + current + "\n" +
           ProfileXml("default", 800, 600, false, 100, 100) + profiles + "</Settings>\n";
}

// The order matters: the settings must be on disk before LoadSettingsFile, and CurrentProfileName
// is read only after it.
void MenuTest::SetUp()
{
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    previousFolder = cwd;
    ASSERT_EQ(chdir(GAME_DIR), 0);
    ASSERT_TRUE(OpenGfxFixture(&gfx, 800, 600));
    Assets.device = gfx.device;
    ApplyGameFixedStates(gfx.device);
    // The camera over a level, which the menus are seen from.
    GfxSetTransform(gfx.device, GFX_VIEW, MatLookAtLH({0, 282, -520}, {0, 0, 145}, {0, 1, 0}));
    SetProjection(gfx.device, Pi / 4, 10, 1650);

    WriteUserSettings(SettingsWithProfiles("default", ""));
    ASSERT_TRUE(LoadSettingsFile());
    LoadProfile(FindProfile(CurrentProfileName));
    ASSERT_TRUE(LoadGuiModels());
    ASSERT_TRUE(LoadGuiDescription());
    ASSERT_TRUE(LoadCursorModels());
    ASSERT_NE(PickerTree(), nullptr);
}

// The menus, texts and caches are emptied while the device is still open, and the old working
// folder comes back last.
void MenuTest::TearDown()
{
    ResetGui();
    ResetPanel();
    FreeHudTexts();
    ResetProgress();
    FreeEmitters(&particleList);
    ResetSoundBank();
    ResetSettings();
    ResetFrameState();
    ResetMapScreen();
    mapView = MapView{};
    selectedLevelNumber = 1;
    unlockedWaypoint = 0;
    EmptyWorldCaches();
    CloseGfxFixture(&gfx);
    ASSERT_EQ(chdir(previousFolder.c_str()), 0);
}

std::string MenuTest::UserFile() const
{
    return home.data + "/Korvath/Vemra/Settings.xml";
}

void MenuTest::WriteUserSettings(const std::string& xml)
{
    MakeFolders(home.data + "/Korvath/Vemra");
    WriteTextFile(UserFile(), xml);
}

// Acts as a restart of the game: values held only in memory are lost and the file on disk decides.
void MenuTest::ReloadSettings()
{
    ResetSettings();
    ASSERT_TRUE(LoadSettingsFile());
    LoadProfile(FindProfile(CurrentProfileName));
}

void MenuTest::ShowFormAtRest(const char* name)
{
    SelectForm(name);
    ASSERT_STRCASEEQ(CurrentForm()->name, name);
    gameState = Menu;
    gui.visible = true;
    gui.flipping = false;
    gui.phase = MenuShown;
    gui.windowPosition = {0, CurrentFormIsWindow() ? 200.0f : 180.0f, -200};
}

// True means the movement is over, not that the menu can be seen: after Start it holds with
// gui.visible false. The last check counts a window that comes to rest on the final step.
bool MenuTest::Settle(int frames)
{
    for (int i = 0; i < frames; ++i) {
        if (!gui.flipping && gui.phase == MenuShown) return true;
        AnimateMenuWindow(1.0f / 60);
    }
    return !gui.flipping && gui.phase == MenuShown;
}

void MenuTest::DrawFrame(float dt)
{
    GfxBeginScene(gfx.device);
    GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0B4A66, 1);
    AnimateMenuWindow(dt);
    DrawMenuWindow();
    GfxEndScene(gfx.device);
}

void MenuTest::PointAtWorld(Vec3 at)
{
    const Mat4 view = GfxGetTransform(gfx.device, GFX_VIEW);
    const Mat4 projection = GfxGetTransform(gfx.device, GFX_PROJECTION);
    const Vec4 clip = Vec3Transform(at, MatMultiply(view, projection));
    const float nx = clip.x / clip.w, ny = clip.y / clip.w;
    cursorPointX = int32_t(std::lround((nx * 0.5f + 0.5f) * 800));
    cursorPointY = int32_t(std::lround((0.5f - ny * 0.5f) * 600));
    // The cursor's point in front of the camera on the same line of sight.
    const float halfHeight = 12 * std::tan(Pi / 8);
    // Pi / 8 is half the field of view given to SetProjection, so halfHeight is about 4.97 at
    // distance 12; the two must change together.
    gui.cursorX = nx * halfHeight * 1.3f / 6.2f;
    gui.cursorY = ny * halfHeight / 5;
    MovePicker(0, 0);
}

// Button positions are offsets from the window. Only the shift is added, no rotation, so the form
// should be at rest.
void MenuTest::PointAtButton(const char* name)
{
    GuiForm* form = CurrentForm();
    ASSERT_NE(form, nullptr);
    DrawFrame(0);  // the buttons' matrices of the window at rest
    GuiButton* b = Button(form->name, name);
    ASSERT_NE(b, nullptr) << name;
    const Vec3& w = gui.windowPosition;
    PointAtWorld({w.x + b->position.x, w.y + b->position.y, w.z + b->position.z});
}

// Goes straight to the command without cursor or hit test; false means a refused command or an
// unknown button.
bool MenuTest::Press(const char* buttonName)
{
    return DispatchCommand(nullptr, buttonName);
}

GuiForm* MenuTest::Form(const char* name)
{
    return FindForm(name);
}

// Returns the form's own label, not a copy, so later changes show through it; null for an unknown
// form or label.
TextObject* MenuTest::Label(const char* form, const char* name)
{
    GuiForm* f = FindForm(form);
    for (int i = 0; f && i < f->labelCount; ++i)
        if (std::strcmp(f->labels[i].name, name) == 0) return &f->labels[i];
    return nullptr;
}

GuiButton* MenuTest::Button(const char* form, const char* name)
{
    GuiForm* f = FindForm(form);
    for (int i = 0; f && i < f->buttonCount; ++i)
        if (std::strcmp(f->buttons[i].name, name) == 0) return &f->buttons[i];
    return nullptr;
}
