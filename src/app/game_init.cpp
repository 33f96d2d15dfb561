#include "app/game_init.h"

#include <cstdio>

#include "app/application.h"
#include "app/frame.h"
#include "app/level_flow.h"
#include "app/preload_lists.h"
#include "audio/audio_device.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/play_field.h"
#include "game/ranks.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/game_path.h"
#include "platform/input_device.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "platform/window.h"
#include "profile/settings.h"
#include "ui/gui.h"
#include "ui/hud_texts.h"
#include "ui/map_screen.h"
#include "ui/panel.h"
#include "world/asset_store.h"
#include "world/camera.h"
#include "world/crusher.h"
#include "world/game_state.h"
#include "world/input.h"
#include "world/level_table.h"
#include "world/light_rays.h"
#include "world/loading_screen.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"
#include "world/scene.h"
#include "world/text.h"

GfxPresentParams presentParams = {800, 600, true, 0, true};  // refilled for every reset
void (*StartupStepHook)(int step) = nullptr;                 // set by benchmarks

namespace {

constexpr float QuarterPi = 0.7853982f;
const char CorruptText[] = "Some files are corrupt. The game may not run. Please reinstall the game.";
const char NoDriverText[] = "You must install Microsoft DirectX 8.1 or higher!";
const char VideoText[] = "Incorrect video settings. Try to reinstall the game.";

int loadingShares = 0;  // start-up's progress so far, in the shares of its steps

void Step(int step)
{
    if (StartupStepHook) StartupStepHook(step);
}

void Draw()
{
    DrawLoadingFrame();
}

int32_t Fail(CApplication* app, const char* text)
{
    ShowMessageBox(app->hwnd, "Error", text);
    return AppFail;
}

Model* LoadCommonModel(const char* name)
{
    char path[96];
    std::snprintf(path, sizeof path, "Models\\Common\\%s", name);
    return LoadModel(path);
}

// The level load draws its fish into the level's list, anywhere in their box.
void SpawnLevelFishInList(const char* model, const char* texture, const float bounds[6], float scale1,
                          float scale2, int env)
{
    SpawnFish(&levelFish, model, texture, {99999, 0, 0}, bounds, scale1, scale2, env);
}

// A level load starts the level's fish count, fish points and play clock from zero.
void ResetLoadedLevelCounts()
{
    fishSavedCount = 0;
    fishBonus = 0;
    ResetLevelClock();
}

// The shadow pass draws the game's moving things as flat silhouettes.
void DrawGameShadowCasters(GfxDevice*, const Mat4& shadowView)
{
    for (const Bonus* bonus = firstBonus; bonus; bonus = bonus->next)
        if (bonus->position.y > 4) DrawBonus(bonus);
    for (const Fish* fish = levelFish.first; fish; fish = fish->next) DrawOneFish(fish);
    DrawShipSilhouette();
    DrawBallShadows(shadowView);
}

// The panel's minimise button leaves the frame loop as losing the focus does.
void DeactivateApplication()
{
    theApp.active = false;
}

// The warning beep goes through the game's own sound device.
void BeepThroughAudio(uint32_t frequency, uint32_t milliseconds)
{
    PlayTone(frequency, milliseconds);
}

// The map asks which level is loaded to choose how it goes there: back to it, by a
// scroll within its chapter, or by a restart in place into another chapter.
int CurrentLevelNumber()
{
    return currentLevel ? currentLevel->levelNumber : 0;
}

void SetStartupHooks()
{
    SpawnLevelFish = SpawnLevelFishInList;
    ResetLevelCounts = ResetLoadedLevelCounts;
    DrawShadowCasters = DrawGameShadowCasters;
    DeactivateApplicationHook = DeactivateApplication;
    LoadedLevelNumber = CurrentLevelNumber;
    SetBeepHook(BeepThroughAudio);
}

void LoadStream(qcSound* stream, const char* fileName, float gain)
{
    stream->Load(fileName, true, true);
    SetSoundGain(stream, gain);
    StopSound(stream);
}

// One splash card: faded in and out on the logo, held for two seconds between. A card
// that cannot be read is skipped without a wait.
void ShowSplash(GfxDevice* device, const char* gamePath)
{
    GfxTexture* texture = GfxLoadTextureFromFile(device, gamePath, 1);
    if (!texture) return;
    splashTexture = texture;
    const uint32_t fadeInStart = PlatformTicks();
    do {
        splashFade = float(PlatformTicks() - fadeInStart) * 0.001f;
        Draw();
    } while (splashFade <= 1);
    splashFade = 1;
    PlatformSleep(2000);
    const uint32_t fadeOutStart = PlatformTicks();
    do {
        splashFade = 1 - float(PlatformTicks() - fadeOutStart) * 0.001f;
        Draw();
    } while (splashFade >= 0);
    PlatformSleep(80);
    GfxReleaseTexture(texture);
    splashTexture = nullptr;
}

void PlaceCamera(CApplication* app, Vec3 eye, Vec3 lookAt, float nearPlane, float farPlane)
{
    SetCameraEye(&app->camera, eye.x, eye.y, eye.z);
    app->camera.lookAt = app->camera.lookAtTarget = lookAt;
    SetProjection(app->device, QuarterPi, nearPlane, farPlane);
    UpdateView(app->device, &app->camera);
}

// The device with the parameters, or, when the driver cannot multisample after all,
// without multisampling.
GfxDevice* CreateDevice(CApplication* app)
{
    GfxDevice* device = GfxCreateDevice(app->hwnd, presentParams);
    if (!device && presentParams.multisampleSamples > 0) {
        presentParams.multisampleSamples = 0;
        device = GfxCreateDevice(app->hwnd, presentParams);
    }
    return device;
}

// The menu scene: level 81 with its fish, behind every menu. The same as a level load,
// but start-up cannot go on without it.
int32_t LoadMenuScene(CApplication* app)
{
    nextLevel = nullptr;
    currentLevel = new Level;
    InitLevel(currentLevel);
    if (!FindLevel(MenuLevelNumber, &levelRecord)) {
        std::fprintf(stderr, "Abyssara: level %d is not in Data\\levels.xml\n", MenuLevelNumber);
        return Fail(app, CorruptText);
    }
    if (!LoadLevel(currentLevel, MenuLevelNumber)) {
        std::fprintf(stderr, "Abyssara: cannot read the scene Levels\\%s\n", levelRecord.fileName);
        return Fail(app, CorruptText);
    }
    return 0;
}

void PreloadModelsAndTextures()
{
    for (const char* name : PreloadExplosionModels) LoadCommonModel(name);
    AddLoadingProgress(3);
    Draw();
    for (const char* name : PreloadFieldModels) LoadCommonModel(name);
    AddLoadingProgress(3);
    Draw();
    for (const char* name : PreloadParticleTextures) LoadTexture(name);
    AddLoadingProgress(3);
    Draw();
    for (const char* name : PreloadBonusTextures) LoadTexture(name);
    AddLoadingProgress(3);
    Draw();
    for (const char* name : PreloadSharedTextures) LoadTexture(name);
    AddLoadingProgress(3);
    Draw();
}

// Every effect is played once without sound, so that its buffer is decoded now.
void DecodeEffects()
{
    int next = 0;
    for (int group = 0; group < PreloadEffectGroupCount; ++group) {
        for (int i = 0; i < PreloadEffectGroupSizes[group]; ++i) PlaySound(PreloadEffects[next++], 0);
        AddLoadingProgress(group + 1 < PreloadEffectGroupCount ? 3 : 5);
        Draw();
    }
}

void OpenFirstMenu()
{
    LoadGuiModels();
    LoadGuiDescription();
    if (!SameTextIgnoringCase(CurrentProfileName, "default")) {
        char caption[72];
        std::snprintf(caption, sizeof caption, "[%s]", CurrentProfileName);
        SetLabelText("MainMenu", "Player", caption, true);
        SelectForm("MainMenu");
    } else {
        gui.flipping = true;
        SelectForm("Login");
    }
}

}  // namespace

void AddLoadingProgress(int share)
{
    loadingShares += share;
    // 99 at most: the start-up frame stops drawing the bar at 100.
    const int shown = loadingShares * 99 / LoadingShares;
    loadingBar.progress = shown < 99 ? shown : 99;
}

void FillPresentParameters(CApplication* app)
{
    GfxAdapterInfo adapter;
    if (!app->hwnd || !GfxQueryAdapter(app->hwnd, &adapter)) return;
    GfxPresentParams p = {};
    p.windowed = !VideoSettings.Fullscreen;
    if (p.windowed) {
        GetPlatformWindowClientSize(app->hwnd, &p.width, &p.height);
    } else {
        p.width = VideoSettings.Width;
        p.height = VideoSettings.Height;
    }
    // Drivers that can do 8 samples get 2: smooth edges at a fraction of the cost.
    p.multisampleSamples = adapter.maxMultisampleSamples >= 8 ? 2 : 0;
    p.vsync = p.windowed;
    presentParams = p;
    anisotropyAvailable = adapter.maxAnisotropy > 2;
}

int32_t CheckInstallation(PlatformWindow* window)
{
    if (GameFileExists("play.url")) return 0;
    startupErrorFlag = true;
    PlatformSleep(500);
    ShowMessageBox(window, "Error", CorruptText);
    return AppFail;
}

int32_t InitGame(CApplication* app)
{
    if (CheckInstallation(app->hwnd) < 0) return AppFail;
    Step(StartupDevice);
    SeedGameRandom(PlatformTimeSeconds());
    slideMatrix = MatIdentity();
    shakeCamera = &app->camera;
    SetStartupHooks();

    GfxAdapterInfo adapter;
    if (!GfxQueryAdapter(app->hwnd, &adapter)) return Fail(app, NoDriverText);
    FillPresentParameters(app);
    app->device = CreateDevice(app);
    if (!app->device) return Fail(app, VideoText);
    GfxDevice* device = app->device;

    Assets.device = device;
    // The effects of play come from these pools, so that play allocates nothing.
    CreateEmitterPool(device);
    CreatePopupPool(device);
    InitPlayField();
    LoadPlayFieldResources();
    InitCrusher(&Crushers[0], &crusherNoise);
    InitCrusher(&Crushers[1], nullptr);
    LoadMapScreen();
    CreateRays(&gameRays, device, {0, 1000, 300}, {-300, 300, 300}, {300, 300, 300}, 20, 270, 30, 1.2f);
    if (!CreateShadowMap(device)) return Fail(app, VideoText);
    GfxApplyFrameDefaults(device);

    // The loading screen's camera.
    PlaceCamera(app, {0.1f, 0, -300}, {0, 0, 0}, 1, 1750);
    logoModel = LoadCommonModel("LogoKv");
    if (logoModel) LoadTexture(PreloadLogoTexture);
    splashTexture = nullptr;
    loadingShares = 0;
    InitLoadingBar(&loadingBar, 0, -115, 100);
    loadingBar.progress = 0;
    Draw();
    if (VideoSettings.Fullscreen) PlatformSleep(2000);
    AddLoadingProgress(20);

    Step(StartupAudio);
    InitAudio();
    LoadSoundVolumes();
    ApplyVolumeGains(SoundVol, MusicVol);
    PlaySound("Sound\\Logo.ogg", 1.0f);
    Draw();
    AddLoadingProgress(20);

    Step(StartupPanel);
    InitPanel();
    Draw();
    AddLoadingProgress(20);
    CreateHudTexts();
    InitShip();
    UpdateShip(0);
    Draw();
    LoadCursorModels();
    CreateInputDevices(app->hwnd);
    AddLoadingProgress(10);
    input.sensitivity = 0.83f;
    Draw();

    Step(StartupStreams);
    LoadStream(&crusherNoise, "Sound\\Crusher_Work.ogg", 0.9f);
    LoadLevelTable();
    gameState = Menu;
    LoadStream(&menuMusic, "Sound\\trackmenu.ogg", float(MusicVol) * 0.3f / 100);
    AddLoadingProgress(5);
    Draw();
    LoadStream(&gameMusic, "Sound\\track01_48kbps.ogg", float(MusicVol) * 0.2f / 100);
    AddLoadingProgress(5);
    Draw();

    Step(StartupMenuScene);
    if (LoadMenuScene(app) < 0) return AppFail;
    AddLoadingProgress(15);
    Draw();
    ApplyLevelStart(levelRecord, MenuLevelNumber);
    AddLoadingProgress(3);
    Draw();
    // Bubbles rising from the middle of the menu scene.
    AddEmitter(&particleList, {.capacity = 50, .velocity = {0, 20, 0}, .drift = {0, 0.1f, 0}, .halfAngle = -0.1f,
                               .lifeSpan = 10, .duration = 3, .startSize = 2, .texture = LoadTexture("particle.dds"),
                               .device = device});
    UpdateShip(0);

    Step(StartupCaustics);
    LoadCausticTextures();
    Draw();
    AddLoadingProgress(5);

    Step(StartupModels);
    PreloadModelsAndTextures();
    Step(StartupEffects);
    DecodeEffects();

    Step(StartupGui);
    OpenFirstMenu();
    loadingBar.progress = 100;
    Draw();

    Step(StartupSplash);
    for (const char* card : SplashImages) ShowSplash(device, card);

    // The menus' camera, which the map also zooms.
    PlaceCamera(app, {0.1f, 400, -400}, {0, 0, 100}, 10, 1650);
    zoomCamera = &app->camera;
    StartFrameLoop();
    ShowMenuWindow();
    Step(StartupDone);
    return 0;
}

void ReleaseGame(CApplication* app)
{
    GfxDevice* device = app->device;
    ReleaseLevels();
    FreeFishList(&levelFish);
    ClearBonuses();
    ClearPlayField();
    ReleasePlayFieldResources();
    FreeMapScreen();
    ResetMapScreen();
    ResetGui();
    ResetPanel();
    ShutdownShip();
    ResetCrushers();
    FreeEmitters(&particleList);
    ReleaseRayBuffer(&gameRays);
    gameRays = RaySet{};
    ResetLevelState();
    ClearPopupTexts(&MapPopups);
    DestroyEmitterPool();
    DestroyPopupPool();
    for (TextObject* text : {&pauseHintText, &pauseHint2Text, &levelCaptionText, &whirlpoolHintText, &scoreText,
                             &levelTimeText})
        FreeText(text);
    ResetProgress();
    ReleaseShadowMap();
    ResetRenderer();
    ResetLoadingScreen();
    ResetSoundBank();
    ShutdownAudio();
    ReleaseInputDevices();
    ResetInputDevices();
    ShutdownAssetStore();
    Assets.device = nullptr;
    ClearFontCache();
    FreeLevelTable();
    InitPlayField();
    ResetFrameLoop();
    ResetLevelFlow();
    ResetFrameState();
    slideMatrix = MatIdentity();
    shakeCamera = zoomCamera = nullptr;
    SpawnLevelFish = nullptr;
    ResetLevelCounts = nullptr;
    DrawShadowCasters = nullptr;
    LoadedLevelNumber = nullptr;
    SetBeepHook(nullptr);
    startupErrorFlag = false;
    loadingShares = 0;
    if (device) GfxReleaseDevice(device);
    app->device = nullptr;
}
