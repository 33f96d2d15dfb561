/*
 * Carries a level from its start to its statistics as a state machine over gameState, which the
 * handlers themselves move on. StartLevel reads a scene into nextLevel while currentLevel stays on
 * show, LevelScroll slides the new one in and hands it over, and LevelIntro lowers the panel and
 * passes to Playing. Playing watches for a loss or a win; both choose a form and go to ToMenu,
 * which lifts the panel away and opens the window. RestartLevel swaps currentLevel in place,
 * without a scroll. Each load needs ResetLevelState before LoadLevel and ApplyLevelStart after it.
 */
#include "app/level_flow.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/frame.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/hud_texts.h"
#include "ui/map_screen.h"
#include "ui/panel.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/level_table.h"
#include "world/model_file.h"
#include "world/paths.h"
#include "world/renderer.h"
#include "world/scene.h"
#include "world/text.h"

// For the whole run; ReleaseLevels and ResetLevelFlow give the start values back.
Level* currentLevel = nullptr;
// Set from a successful start until the scroll ends; while it is set, RunStartLevel refuses to
// begin another level.
Level* nextLevel = nullptr;
// Raised by RunStartLevel once the load has succeeded, and lowered by the first frame of
// RunPlaying.
bool transitionFlag = false;
// Level lifetime.
float levelTimeAccumulator = 0;
int levelSeconds = 0;
// Exactly 0 means that the ending has not begun, which is what lets RunPlaying start it.
float levelEndTimer = 0;
Model* finalModel = nullptr;
bool developerWinFlag = false;

namespace {

// FollowShipWithCamera repeats these numbers: with the ship's aim at x = 0 its targets are this
// same eye and look-at point. Change both places together, or the camera drifts when play begins.
constexpr float PlayEye[3] = {0, 282, -520};
constexpr float PlayLookAt[3] = {0, 0, 145};
constexpr float PanelAway = 30;  // the panel's lift when it is out of sight
// Seconds given to SetAutoUnpause: the longer wait follows a scroll, the shorter one a restart.
constexpr int ScrollPauseSeconds = 8, RestartPauseSeconds = 5;

int lastShownScore = 0;     // the score the panel's text shows
int lastShownSeconds = -1;  // the play time it shows; -1 before the first frame of play

// The look-at point and its target get the same value, so no distance is left between them when
// the level appears.
void PlacePlayCamera(CApplication* app)
{
    SetCameraEye(&app->camera, PlayEye[0], PlayEye[1], PlayEye[2]);
    app->camera.lookAt = app->camera.lookAtTarget = {PlayLookAt[0], PlayLookAt[1], PlayLookAt[2]};
    UpdateView(app->device, &app->camera);
}

void ClearBonusTimers()
{
    AimTimer = SlowTimer = StopTimer = BackTimer = 0;
}

// Call it after the lives, the retries and the map have taken their new values, as LoseLife and
// CloseWonLevel do.
void SaveCurrentProfile()
{
    SaveProfile(FindProfile(CurrentProfileName));
    SaveSettingsFile();
}

// What a level load overwrites before it knows whether the level can be played: kept,
// so that a level that fails leaves the game as it was.
struct LoadBackup {
    LevelRecord record;
    int fishSaved, fishPoints;
    float clock;
    int seconds;
};

// Must run before ResetLevelState and LoadLevel, while the values still belong to the level on
// show.
void BackUp(LoadBackup* backup)
{
    backup->record = levelRecord;
    backup->fishSaved = fishSavedCount;
    backup->fishPoints = fishBonus;
    backup->clock = levelTimeAccumulator;
    backup->seconds = levelSeconds;
}

void Restore(const LoadBackup& backup)
{
    levelRecord = backup.record;
    fishSavedCount = backup.fishSaved;
    fishBonus = backup.fishPoints;
    levelTimeAccumulator = backup.clock;
    levelSeconds = backup.seconds;
}

// Whether level n is in the table and its scene file is there; the record is not touched.
bool LevelCanLoad(int n)
{
    static LevelRecord probe;  // large; one lookup at a time
    // The lookup writes into a copy, so a level that is missing leaves levelRecord describing the
    // current one.
    probe = levelRecord;
    if (!FindLevel(n, &probe)) return false;
    char path[300];
    std::snprintf(path, sizeof path, "Levels\\%s", probe.fileName);
    return GameFileExists(path);
}

// A level that cannot be played is never entered: the map opens again over the level
// that was there. Reading a broken scene has emptied the path buffers, so that level no
// longer counts as loaded: choosing it again on the map reads it anew.
void ReturnToMap(bool pathsLost)
{
    std::fprintf(stderr, "Abyssara: level %d cannot be loaded\n", selectedLevelNumber);
    // No level is chosen under number 0, so the level on show cannot be mistaken for one whose
    // paths are still in the buffers.
    if (pathsLost && currentLevel) currentLevel->levelNumber = 0;
    gameState = MapScreen;
    EnterMap(mapView.inGameMode);
}

// The level start after a successful load.
void StartLoadedLevel(int levelNumber)
{
    ApplyLevelStart(levelRecord, levelNumber);
}

// Loads the chosen level beside the current one and starts the scroll. The cheap check comes
// first, before anything is changed; a scene that then fails to load is undone step by step from
// the values kept here, and currentLevel is not replaced on either path.
void RunStartLevel(CApplication* app)
{
    if (nextLevel) return;
    const int n = selectedLevelNumber;
    if (!LevelCanLoad(n)) {
        ReturnToMap(false);
        return;
    }
    // Kept apart from LoadBackup because these are changed before the backup is taken; the failure
    // path below puts them back.
    const bool wasMainMenuMode = gui.mainMenuMode, wasPaused = Paused;
    const int whirlpool = WhirlpoolShots;
    ClearShipWhirlpool();
    Paused = true;
    gui.mainMenuMode = false;
    WhirlpoolShots = 0;
    PlacePlayCamera(app);
    // Fish already swimming count one level more. The failure path takes the same step back, so
    // the two loops must stay a pair.
    for (Fish* fish = levelFish.first; fish; fish = fish->next) ++fish->levelCounter;

    LoadBackup backup;
    BackUp(&backup);
    ResetLevelState();
    nextLevel = new Level;
    InitLevel(nextLevel);
    // LoadLevel may have overwritten the record, the fish totals and the clock by the time it
    // fails, so all of them are restored before the map opens.
    if (!LoadLevel(nextLevel, n)) {
        delete nextLevel;
        nextLevel = nullptr;
        Restore(backup);
        for (Fish* fish = levelFish.first; fish; fish = fish->next) --fish->levelCounter;
        gui.mainMenuMode = wasMainMenuMode;
        Paused = wasPaused;
        WhirlpoolShots = whirlpool;
        ReturnToMap(true);
        return;
    }
    StartLoadedLevel(n);
    PlaySound("Sound\\Level_Next.ogg", 1.0f);

    // The time spent loading is no time of play.
    MarkFrameTick();
    StartShipEntrance();
    // RunLevelStates has no case for this state; RunLevelScroll does the work until the new level
    // is in place.
    gameState = LevelScroll;
    transitionFlag = true;
    ClearPlayField();
    // An ending that has run out leaves a remainder below 0.1 here. It has to be exactly 0 again,
    // or the final level would close without its ending.
    levelEndTimer = 0;
    finalAnimation = 0;
}

// Reads the chosen level again and puts it straight in the place of currentLevel. There is no
// scroll, so the state goes directly to LevelIntro and the pause is the shorter one.
void RunRestartLevel(CApplication* app)
{
    const int n = selectedLevelNumber;
    if (!LevelCanLoad(n)) {
        ReturnToMap(false);
        return;
    }
    levelEndTimer = 0;
    gui.mainMenuMode = false;
    finalAnimation = 0;
    Paused = true;
    SetAutoUnpause(RestartPauseSeconds);
    WhirlpoolShots = 0;
    ClearShipWhirlpool();
    PlacePlayCamera(app);

    ClearFish(&levelFish, -1);
    // The path buffers are emptied here, so from this point the old level can be shown but not
    // played; hence the true given to ReturnToMap below.
    ResetLevelState();
    // The new level is read before the old one goes, so that a broken scene leaves a
    // level to show.
    Level* level = new Level;
    InitLevel(level);
    if (!LoadLevel(level, n)) {
        delete level;
        ReturnToMap(true);
        return;
    }
    // The old level is freed only now that its successor has loaded.
    if (currentLevel) {
        DestroyLevel(currentLevel);
        delete currentLevel;
    }
    currentLevel = level;
    ShiftRescuedFish(&levelFish);
    StartLoadedLevel(n);
    ResetShip();

    MarkFrameTick();
    WhirlpoolShots = 0;
    gameState = LevelIntro;
    SetBallMaterial(NeutralColour, 1.0f, 0);
    ClearPlayField();
}

// Lifts the panel at 50 units a second, so the full 30 take about 0.6 seconds, then opens the form
// that LoseLife or CloseWonLevel selected. The state left behind is LevelIntro, which brings the
// panel down again before play goes on.
void RunToMenu(float step)
{
    if (panel.lift < PanelAway) {
        panel.lift += PanelLiftSpeed * step;
        return;
    }
    gameState = LevelIntro;
    ShowMenuWindow();
}

// About one ambient sound every 5000 frames of play.
void PlayAmbientSound()
{
    // The cast cuts towards zero: a GameRandom of 1216 gives -1113.28, so n is -1113 and the
    // bubble sounds. One random number is drawn on each call, whether a sound follows or not.
    const int n = int(-30000.0 * GameRandom() / 32768.0);
    switch (n) {
    case -1113:
    case -1131: PlaySound("Sound\\amb_bubble.ogg", 1.0f); break;
    case -1115: PlaySound("Sound\\amb_three.ogg", 1.0f); break;
    case -1117: PlaySound("Sound\\amb_one.ogg", 1.0f); break;
    case -1119:
    case -1153: PlaySound("Sound\\amb_vspl.ogg", 1.0f); break;
    default: break;
    }
}

void ResetLevelBar()
{
    progressState.levelPercent = 0;
    progressState.LevelComplete = false;
    progressState.levelCount = 0;
}

// Takes a life, empties the level's progress and clock, and sends the panel up towards the
// LostLife form. The state leaves Playing here, so one loss costs one life.
void LoseLife()
{
    ClearShipWhirlpool();
    ++RetryCount;
    WhirlpoolShots = 0;
    // The count stops at 0 and never goes negative.
    if (Lifes > 0) --Lifes;
    // The progress goes first, so that a full bar does not win the level as well.
    ResetLevelBar();
    EndReached = false;
    AddLevelProgress(0);
    ResetLevelClock();
    SelectForm("LostLife");
    ClearBonusTimers();
    gameState = ToMenu;
    CurrentBall = NextBall = 0;
    // The lives and the retries are the profile's now.
    SaveCurrentProfile();
}

// Writes the labels of the Statistics form and keeps the three bonuses in the statistics variables
// for the count-up. It reads SkillBonus, so it has to run before CloseWonLevel clears that.
void FillStatistics()
{
    char text[32];
    FormatClock(levelSeconds, text, sizeof text);
    SetLabelText("Statistics", "Time", text, false);
    // numNeeds serves twice: here as the par time in seconds, and in ApplyLevelStart as the goal
    // of the level progress. Changing it moves both.
    FormatClock(levelRecord.numNeeds, text, sizeof text);
    SetLabelText("Statistics", "AceTime", text, false);
    statisticsTimeBonus = TimeBonusOf(levelRecord.numNeeds, levelSeconds);
    std::snprintf(text, sizeof text, "%04d", statisticsTimeBonus);
    SetLabelText("Statistics", "TimeBonus", text, false);
    std::snprintf(text, sizeof text, "%d", fishSavedCount);
    SetLabelText("Statistics", "Fishes", text, false);
    statisticsFishBonus = fishBonus;
    std::snprintf(text, sizeof text, "%04d", fishBonus);
    SetLabelText("Statistics", "FishesBonus", text, false);
    // Each 150 points of skill bonus show as one combo: 450 points give 3.
    std::snprintf(text, sizeof text, "%d", SkillBonus / 150);
    SetLabelText("Statistics", "Combos", text, false);
    statisticsSkillBonus = SkillBonus;
    std::snprintf(text, sizeof text, "%04d", SkillBonus);
    SetLabelText("Statistics", "SkillBonus", text, false);
    // As the count-up writes it, so that the total does not change its look when it starts.
    std::snprintf(text, sizeof text, "%d", Score);
    SetLabelText("Statistics", "TotalBonus", text, false);
}

// The order matters: the retries are cleared and the map advanced before the profile is saved, and
// the form is filled before SkillBonus goes to 0.
void CloseWonLevel()
{
    CrusherColourBurst(&Crushers[0]);
    if (crusherPresent[1]) CrusherColourBurst(&Crushers[1]);
    ClearShipWhirlpool();
    WhirlpoolShots = 0;
    RetryCount = 0;
    AdvanceMap();
    SaveCurrentProfile();
    // Left set, the flag would win the next level on its first frame of play.
    developerWinFlag = false;
    PlaySound("Sound\\Game_Win.ogg", 1.0f);
    ResetLevelBar();
    FillStatistics();
    SelectForm("Statistics");
    ClearBonusTimers();
    gameState = ToMenu;
    SkillBonus = 0;
    CurrentBall = NextBall = 0;
}

// One group of the ending's school: so many fish of one model, each wearing the given texture.
struct EndingFish {
    int count;
    const char* model;
    const char* texture;
};
// The counts add up to 325 fish, all spawned in a single frame. A model may appear with several
// textures, as FishSmall does.
constexpr EndingFish EndingSchool[] = {
    {4, "FishButterflyOrange", "FishButterflyBlue.dds"}, {4, "FishButterflyOrange", "FishButterflyOrange.dds"},
    {4, "FishOrangeGreen", "FishOrangeGreen.dds"},       {9, "Krivetka", "Krivetka.dds"},
    {4, "FishWhiteBlue", "FishWhiteBlue.dds"},           {100, "FishSmall", "FishSmall2.dds"},
    {100, "FishSmall", "FishSmall4.dds"},                {100, "FishSmall", "FishSmall1.dds"},
};

// The ice monster breaks and the sea fills with fish.
void StartEnding()
{
    const float bounds[6] = {-500, 100, -400, 500, 270, 400};
    for (const EndingFish& group : EndingSchool)
        for (int i = 0; i < group.count; ++i)
            SpawnFish(&levelFish, group.model, group.texture, {-50, 100, 100}, bounds, 0.27f,
                      0.9f + 0.10000002f * GameRandom() / 32768.0f, 0);
    finalModel = LoadModel("Models\\Common\\E6IcekillKilled");
    // Any value above 0 starts DrawEndingAnimation, which advances the frame from here.
    finalAnimation = 1;
    PlaySound("Sound\\Game_End.ogg", 1.0f);
    levelEndTimer = EndingSeconds;
    CrusherColourBurst(&Crushers[0]);
    CrusherColourBurst(&Crushers[0]);
}

// The loss is tested before the win. Both need the field to be empty of trains, except for the
// developer's win, which ignores the trains and the progress.
void RunPlaying(float step)
{
    PlayAmbientSound();
    transitionFlag = false;
    if (playField.trainCount == 0 && EndReached) {
        LoseLife();
        return;
    }
    const bool won = (playField.trainCount == 0 && progressState.LevelComplete && !EndReached) || developerWinFlag;
    if (!won) return;
    // The timer is 0 only before the ending, so it starts once. Other levels keep the timer at 0
    // and fall through to CloseWonLevel in the same frame; the final level comes back here each
    // frame until its 20 seconds have run down.
    if (currentLevel && currentLevel->levelNumber == FinalLevelNumber && levelEndTimer == 0) StartEnding();
    if (levelEndTimer >= 0.1f) levelEndTimer -= step;
    if (levelEndTimer < 0.1f) CloseWonLevel();
}

// Lowers the panel, then clears any loaded bomb and enters Playing. The first frame of play runs
// within the same call, so no frame is lost between the two states.
void RunLevelIntro(float step)
{
    const int waypoint = mapView.selectedWaypoint;
    char caption[64];
    std::snprintf(caption, sizeof caption, "Level    %s",
                  waypoint >= 1 && waypoint < WaypointCount ? LevelNames[waypoint] : LevelNames[0]);
    SetText(&levelCaptionText, caption, true);
    if (panel.lift > 0) {
        panel.lift -= PanelLiftSpeed * step;
        return;
    }
    gameState = Playing;
    // The last step may carry the lift below 0, so it is set to rest exactly.
    panel.lift = 0;
    BombLoaded = 0;
    ship.bombShowTime = 0;
    ship.recoiling = 1;
    RunPlaying(step);
}

}  // namespace

// Has to come before LoadLevel: it empties the path buffers that reading the scene fills. The
// colour count and colour set cleared here get their real values from ApplyLevelStart.
void ResetLevelState()
{
    ResetBonusValues();
    ClearHeldBalls();
    ResetShipLevelValues();
    ResetLevelScoring();
    ResetLevelProgress();
    ResetColourCount();
    CurrentColourSet = 0;
    ResetPaths();
    ClearPopupTexts(&LevelPopups);
    developerWinFlag = false;
}

// Both go together, because levelSeconds is recomputed from the accumulator only while play is not
// paused.
void ResetLevelClock()
{
    levelTimeAccumulator = 0;
    levelSeconds = 0;
}

void ApplyLevelStart(const LevelRecord& record, int levelNumber)
{
    // A goal of 0 would be met at once, and the level won before it began.
    StartLevelProgress(record.numNeeds > 0 ? record.numNeeds : 1);
    // The colour tables hold six colours, and a level needs one at least.
    ColourCount = record.numColors < 1 ? 1 : record.numColors > MaxBallColours ? MaxBallColours : record.numColors;
    playField.colourCount = ColourCount;
    ApplyShipLevelStart(record);
    CurrentColourSet = ColourSetOfLevel(levelNumber);
}

// Runs one handler a call. A state set by a handler is acted on at the next call, apart from
// LevelIntro, which calls RunPlaying itself.
void RunLevelStates(CApplication* app, float step)
{
    switch (gameState) {
    case StartLevel: RunStartLevel(app); break;
    case RestartLevel: RunRestartLevel(app); break;
    case LevelIntro: RunLevelIntro(step); break;
    case ToMenu: RunToMenu(step); break;
    case Playing: RunPlaying(step); break;
    default: break;
    }
}

// Moves the scroll on while no form is open, then makes the next level the current one. The 1626
// units at 400 a second take about 4 seconds.
void RunLevelScroll(CApplication* app, float step)
{
    if (gameState != LevelScroll || !nextLevel) return;
    if (!gui.visible) slideOffset -= ScrollSpeed * step;
    // The next level starts 1626 to the right and arrives at 0: with slideOffset at -813 it stands
    // at 813, halfway.
    slideMatrix = MatTranslation(slideOffset + ScrollDistance, 0, 0);
    UpdateLevel(nextLevel, app->device, step);
    if (slideOffset < -ScrollDistance) {
        if (currentLevel) {
            DestroyLevel(currentLevel);
            delete currentLevel;
        }
        currentLevel = nextLevel;
        nextLevel = nullptr;
        // levelRecord already describes the new level here, so the fish are sorted out by its env,
        // not by the old one's.
        ClearFish(&levelFish, levelRecord.env);
        ShiftRescuedFish(&levelFish);
        // Back to 0 for the next scroll, which would otherwise end at once.
        slideOffset = 0;
        ResetShip();
        SetAutoUnpause(ScrollPauseSeconds);
        gameState = LevelIntro;
        WhirlpoolShots = 0;
        Paused = true;
    }
    SetBallMaterial(NeutralColour, 1.0f, 0);
}

// Counts the play time and refreshes the texts. The clock stands still during a pause, while a
// changed score is still written.
void UpdatePlayTexts(float step)
{
    if (gameState != Playing) return;
    if (!Paused) {
        levelTimeAccumulator += step;
        levelSeconds = int(std::floor(levelTimeAccumulator));
        // The text is laid out again only when it changes.
        if (levelSeconds != lastShownSeconds) {
            char text[32];
            FormatClock(levelSeconds, text, sizeof text);
            SetTextStyle(&levelTimeText, text, 0xFFD1591Fu, 0.26f, false);
            lastShownSeconds = levelSeconds;
        }
    }
    // Once the level is complete the score text stays as it is. The rank is updated here too, so
    // it follows changes of the shown score.
    if (Score != lastShownScore && !progressState.LevelComplete) {
        char text[32];
        std::snprintf(text, sizeof text, "%08d", Score);
        SetText(&scoreText, text, false);
        lastShownScore = Score;
        UpdateRank(false);
    }
}

// Sets only the targets, not the camera itself. An aim of 90, if within ShipXLimit, gives an eye
// at x 30 and height 297, looking at x 15; the eye rises equally to either side.
void FollowShipWithCamera(CApplication* app)
{
    if (gameState != Playing) return;
    const float a = ship.aim.x < -ShipXLimit ? -ShipXLimit : ship.aim.x > ShipXLimit ? ShipXLimit : ship.aim.x;
    app->camera.eyeTarget = {a / 3, 282 + std::fabs(a / 3) / 2, -520};
    app->camera.lookAtTarget = {a / 6, 0, 145};
}

// Advances 30 frames a second from 1 to 62, about 2 seconds, and then draws nothing more, although
// levelEndTimer runs on for the rest of its 20.
void DrawEndingAnimation(float step)
{
    if (!(finalAnimation > 0 && finalAnimation < 62)) return;
    finalAnimation += 30 * step;
    GfxDevice* device = Assets.device;
    if (!device) return;
    GfxSetTexture(device, 0, LoadTexture("E6_Icekill.dds"));
    if (finalModel) DrawModel(device, MatIdentity(), finalModel, int(finalAnimation), true);
}

// Works digit by digit: 754 seconds give 1, 2, 3 and 4, so "12:34", and 6000 give "100:00".
// Negative times show as "00:00", and a short buffer cuts the text.
void FormatClock(int seconds, char* out, int outSize)
{
    if (seconds < 0) seconds = 0;
    std::snprintf(out, size_t(outSize), "%d%d:%d%d", seconds / 600, (seconds % 600) / 60, (seconds % 60) / 10,
                  seconds % 10);
}

// A par of 120 seconds beaten in 95 gives 2500 points; meeting the par exactly gives none.
int TimeBonusOf(int numNeeds, int seconds)
{
    return numNeeds > seconds ? (numNeeds - seconds) * 100 : 0;
}

void ReleaseLevels()
{
    // Walks the addresses of the two pointers, so that the globals themselves become null and a
    // second call does nothing.
    for (Level** level : {&currentLevel, &nextLevel}) {
        if (!*level) continue;
        DestroyLevel(*level);
        delete *level;
        *level = nullptr;
    }
}

void ResetLevelFlow()
{
    ReleaseLevels();
    transitionFlag = false;
    ResetLevelClock();
    levelEndTimer = 0;
    // The model is only forgotten here, not deleted.
    finalModel = nullptr;
    finalAnimation = 0;
    lastShownScore = 0;
    // No play time equals -1, so the next unpaused frame of play writes the clock text even at 0
    // seconds.
    lastShownSeconds = -1;
    developerWinFlag = false;
}
