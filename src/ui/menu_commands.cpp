#include "ui/menu_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/sound_bank.h"
#include "game/play_field.h"
#include "platform/messages.h"
#include "platform/plain_text.h"
#include "platform/shell_open.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/map_screen.h"
#include "world/game_state.h"

namespace {

constexpr int VolumeStep = 20;   // percent per press
const char EditLabel[] = "Edit";  // the name field of the login form
const char EmptyName[] = "/";    // what an empty name field shows

int ClampPercent(int percent)
{
    return std::clamp(percent, 0, 100);
}

// The player's own gains while the options are edited: heard at once, undone by Cancel.
void ApplyEditedVolumes()
{
    ApplyVolumeGains(gui.options.sound, gui.options.music);
}

// The pair every change of profiles or options ends with.
void SaveCurrentProfile()
{
    SaveProfile(FindProfile(CurrentProfileName));
    SaveSettingsFile();
}

// The map is entered at a waypoint; the level flow needs that waypoint's level.
void SelectProfileLevel()
{
    const int waypoint = std::clamp(ProfileLevel, 0, WaypointCount - 1);
    if (WaypointLevels[waypoint] != 0) selectedLevelNumber = WaypointLevels[waypoint];
}

bool ReturnToMenuForm()
{
    SelectForm(gui.mainMenuMode ? "MainMenu" : "IngameMenu");
    StartFlip();
    return true;
}

// Sets every name field of the form, keeping its left edge.
void SetNameField(GuiForm* form, const char* text)
{
    if (!form) return;
    for (int i = 0; i < form->labelCount; ++i)
        if (std::strcmp(form->labels[i].name, EditLabel) == 0) SetText(&form->labels[i], text, false);
}

// The text of the form's name field (the last, if there are several); null without one.
const char* NameFieldText(GuiForm* form)
{
    const char* text = nullptr;
    for (int i = 0; form && i < form->labelCount; ++i)
        if (std::strcmp(form->labels[i].name, EditLabel) == 0) text = form->labels[i].text;
    return text;
}

bool IsDefaultName(const char* name)
{
    return name && SameTextIgnoringCase(name, "default");
}

// The arrows of the login form step through the saved players (never "default"),
// starting from the one the field shows. Only the field changes: the player whose values
// the game holds stays current until the login, so that no save can write one player's
// values into another's profile.
void CycleNameField(bool forward)
{
    GuiForm* form = CurrentForm();
    TiXmlElement* start = FindProfile(NameFieldText(form));
    if (!start) start = FindProfile(CurrentProfileName);
    TiXmlElement* reached = forward ? NextProfile(start) : PreviousProfile(start);
    if (IsDefaultName(ProfileName(reached))) reached = forward ? NextProfile(reached) : PreviousProfile(reached);
    const char* name = ProfileName(reached);
    if (!name || IsDefaultName(name)) return;
    SetNameField(form, name);
}

bool LogIn()
{
    char name[64];
    const char* typed = NameFieldText(CurrentForm());
    if (!typed || !*typed || std::strcmp(typed, EmptyName) == 0 || IsDefaultName(typed)) return false;
    CopyText(name, sizeof name, typed);

    if (TiXmlElement* profile = FindProfile(name)) {
        LoadProfile(profile);
    } else {
        LoadProfile(FindProfile("default"));
        CreateProfile(name);
    }
    // A hand-edited file may hold volumes outside the scale.
    SoundVol = ClampPercent(SoundVol);
    MusicVol = ClampPercent(MusicVol);
    ApplyVolumeGains(SoundVol, MusicVol);
    displayModeChangeRequested = true;  // the profile's own size and window mode
    CopyText(CurrentProfileName, sizeof CurrentProfileName, name);
    SaveCurrentProfile();
    SyncMapWithProfile();

    char caption[72];
    std::snprintf(caption, sizeof caption, "[%s]", name);
    SetLabelText("MainMenu", "Player", caption, true);
    SelectForm("MainMenu");
    StartFlip();
    return true;
}

void FillOptionsCopy()
{
    gui.options.sound = ClampPercent(SoundVol);
    gui.options.music = ClampPercent(MusicVol);
    gui.options.width = VideoSettings.Width;
    gui.options.height = VideoSettings.Height;
    gui.options.fullscreen = VideoSettings.Fullscreen ? 1 : 0;
    RefreshOptionLabels();
}

void StepVolume(int* percent, int direction)
{
    if (direction < 0 && *percent > 0) *percent = std::max(0, *percent - VolumeStep);
    if (direction > 0 && *percent < 100) *percent = std::min(100, *percent + VolumeStep);
    RefreshOptionLabels();
    ApplyEditedVolumes();
}

// A size not in the list (from a hand-edited file) counts as the first entry.
void StepResolution(int direction)
{
    int index = 0;
    for (int i = 0; i < ResolutionCount; ++i)
        if (gui.resolutions[i][0] == gui.options.width && gui.resolutions[i][1] == gui.options.height) {
            index = i;
            break;
        }
    index = (index + direction + ResolutionCount) % ResolutionCount;
    gui.options.width = gui.resolutions[index][0];
    gui.options.height = gui.resolutions[index][1];
    RefreshOptionLabels();
}

bool ToggleFullscreen()
{
    gui.options.fullscreen = gui.options.fullscreen == 1 ? 0 : 1;
    RefreshOptionLabels();
    return true;
}

// The display mode changes only when the height or the window mode does; a new width at
// the same height is stored without one.
void ApplyOptions()
{
    SoundVol = gui.options.sound;
    MusicVol = gui.options.music;
    savedDisplayMode = VideoSettings;
    const bool fullscreen = gui.options.fullscreen == 1;
    const bool change = VideoSettings.Height != gui.options.height || VideoSettings.Fullscreen != fullscreen;
    if (change) {
        displayModeChangeRequested = true;
        // The file keeps the old mode until the frame has made the change and saves again.
        SaveCurrentProfile();
    }
    VideoSettings.Width = gui.options.width;
    VideoSettings.Height = gui.options.height;
    VideoSettings.Fullscreen = fullscreen;
    if (!change) SaveCurrentProfile();
}

void EnterMapFromMenu(bool inGameMode)
{
    gui.stateAfterHide = MapScreen;
    SelectProfileLevel();
    HideMenuWindow();
    if (!inGameMode) MoveMapTo(ProfileLevel);
    gameState = MapScreen;
    EnterMap(inGameMode);
}

// Each returns true when the command is done, or sets *continues to go on to the
// button's target.
using CommandHandler = bool (*)(bool* continues);

struct CommandRow {
    const char* name;
    CommandHandler run;
};

const CommandRow Commands[] = {
    {"Login.OK", [](bool*) { return LogIn(); }},
    {"Login.ProfileLeft", [](bool* c) { CycleNameField(false); return *c = true; }},
    {"Login.ProfileRight", [](bool* c) { CycleNameField(true); return *c = true; }},
    {"Options.SoundLeft", [](bool*) { StepVolume(&gui.options.sound, -1); return true; }},
    {"Options.SoundRight", [](bool*) { StepVolume(&gui.options.sound, +1); return true; }},
    {"Options.MusicLeft", [](bool*) { StepVolume(&gui.options.music, -1); return true; }},
    {"Options.MusicRight", [](bool*) { StepVolume(&gui.options.music, +1); return true; }},
    {"Options.ResLeft", [](bool*) { StepResolution(-1); return true; }},
    {"Options.ResRight", [](bool*) { StepResolution(+1); return true; }},
    {"Options.FSLeft", [](bool*) { return ToggleFullscreen(); }},
    {"Options.FSRight", [](bool*) { return ToggleFullscreen(); }},
    {"Options.OK", [](bool*) { ApplyOptions(); return ReturnToMenuForm(); }},
    {"Options.Cancel", [](bool*) { ApplyVolumeGains(SoundVol, MusicVol); return ReturnToMenuForm(); }},
    {"MainMenu.Start", [](bool*) {
         // A new game from the main menu: the map has no level of its own behind it.
         EnterMapFromMenu(false);
         return true;
     }},
    {"MainMenu.Options", [](bool* c) { FillOptionsCopy(); return *c = true; }},
    {"IngameMenu.Options", [](bool* c) { FillOptionsCopy(); return *c = true; }},
    {"MainMenu.Player", [](bool* c) { SetNameField(FindForm("Login"), CurrentProfileName); return *c = true; }},
    {"IngameMenu.Continue", [](bool*) {
         if (mapView.inGameMode) {
             gui.stateAfterHide = MapScreen;
             HideMenuWindow();
             gameState = MapScreen;
             EnterMap(true);
         } else {
             HideMenuWindow();  // back to where the menu was opened
         }
         return true;
     }},
    {"IngameMenu.Restart", [](bool*) {
         // The level runs out as lost, which starts it again.
         gui.stateAfterHide = Playing;
         EndReached = true;
         HideMenuWindow();
         return true;
     }},
    {"IngameMenu.Map", [](bool*) { EnterMapFromMenu(true); return true; }},
    {"Quit.Quit", [](bool*) {
         OpenUrlShortcut("play.url");  // a missing shortcut just quits
         PostQuit(0);
         return true;
     }},
    {"Quit.Cancel", [](bool*) { return ReturnToMenuForm(); }},
    {"Statistics.Menu", [](bool*) {
         SelectForm("MainMenu");
         gui.mainMenuMode = true;
         mapView.inGameMode = false;  // the won level is left behind
         StartFlip();
         return true;
     }},
    {"Statistics.OK", [](bool*) { gui.phase = MenuCounting; return true; }},
    {"LostLife.OK", [](bool*) { HideMenuWindow(); return true; }},
};

GuiButton* ChooseButton(GuiForm* form, const Mat4* picker, const char* buttonName)
{
    for (int i = 0; i < form->buttonCount; ++i) {
        GuiButton* b = &form->buttons[i];
        if (buttonName ? std::strcmp(b->name, buttonName) == 0 : picker && PickerTouches(*picker, b->model, b->world))
            return b;
    }
    return nullptr;
}

}  // namespace

bool DispatchCommand(const Mat4* picker, const char* buttonName)
{
    if (gui.flipping || gui.phase != MenuShown) return false;
    GuiForm* form = CurrentForm();
    if (!form) return false;
    GuiButton* button = ChooseButton(form, picker, buttonName);
    if (!button) return false;

    char command[sizeof form->name + sizeof button->name + 1];
    std::snprintf(command, sizeof command, "%s.%s", form->name, button->name);
    // The command may select another form; the target is the pressed button's.
    char target[sizeof button->target];
    CopyText(target, sizeof target, button->target);
    bool continues = true;
    for (const CommandRow& row : Commands)
        if (SameTextIgnoringCase(row.name, command)) {
            continues = false;
            const bool done = row.run(&continues);
            if (!continues) return done;
            break;
        }
    if (target[0]) {
        SelectForm(target);
        StartFlip();
    }
    return true;
}

void RefreshOptionLabels()
{
    GuiForm* form = FindForm("Options");
    if (!form) return;
    char text[32];
    for (int i = 0; i < form->labelCount; ++i) {
        TextObject* label = &form->labels[i];
        if (std::strcmp(label->name, "SoundLabel") == 0)
            std::snprintf(text, sizeof text, "Sound %d%%", gui.options.sound);
        else if (std::strcmp(label->name, "MusicLabel") == 0)
            std::snprintf(text, sizeof text, "Music %d%%", gui.options.music);
        else if (std::strcmp(label->name, "ResLabel") == 0)
            std::snprintf(text, sizeof text, "%dx%d", gui.options.width, gui.options.height);
        else if (std::strcmp(label->name, "FSLabel") == 0)
            std::snprintf(text, sizeof text, "%s", gui.options.fullscreen == 1 ? "Full Screen" : "Windowed");
        else
            continue;
        SetText(label, text, true);
    }
}

// Keys act only on a form at rest. Enter and typing act only on a form the player sees
// (the menus keep their last form while the game or the map runs).
void HandleMenuKey(int key)
{
    if (gui.phase != MenuShown) return;
    GuiForm* form = CurrentForm();
    const bool shown = gameState == Menu && gui.visible;
    if (key == VkEscape) {
        if (gameState == Playing && !gui.mainMenuMode) {
            gameState = ToMenu;
            SelectForm("IngameMenu");
        } else if (gameState == Menu && form && SameTextIgnoringCase(form->name, "IngameMenu")) {
            HideMenuWindow();
        } else if (shown && form) {
            for (int i = 0; i < form->buttonCount; ++i)
                if (SameTextIgnoringCase(form->buttons[i].name, "Back")) {
                    SelectForm(form->buttons[i].target);
                    StartFlip();
                    break;
                }
        }
        return;
    }
    if (!shown) return;
    if (key == VkReturn) {
        DispatchCommand(nullptr, "OK");
        return;
    }
    if (key != VkBack && (key < '0' || key > 'Z')) return;
    for (int i = 0; form && i < form->labelCount; ++i) {
        TextObject* label = &form->labels[i];
        if (std::strcmp(label->name, EditLabel) != 0) continue;
        char text[sizeof label->text];
        CopyText(text, sizeof text, label->text);
        size_t length = std::strlen(text);
        if (key == VkBack) {
            if (length == 0) continue;
            text[length - 1] = 0;
        } else {
            if (std::strcmp(text, EmptyName) == 0) length = 0;
            if (length >= size_t(MaxPlayerNameLength)) continue;
            text[length] = char(key);
            text[length + 1] = 0;
        }
        SetText(label, text, false);
    }
}
