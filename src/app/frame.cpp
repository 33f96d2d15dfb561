/*
 * Runs one frame of the game. RunFrame checks the device, measures a limited time step, then
 * handles music, level states, input, shooting, pause and brightness before DrawFrame draws and
 * presents. Much of the world is moved by the same function that draws it, so the order of calls
 * there is part of the game's behaviour. The steps talk through globals: gameState and Paused
 * choose what moves, and clickTaken keeps one click from serving twice. A device that asks for a
 * reset goes through ResetDevice, which releases the objects bound to it, resets it and makes them
 * again.
 */
#include "app/frame.h"

#include <cmath>
#include <cstring>

#include "app/application.h"
#include "app/game_init.h"
#include "app/level_flow.h"
#include "audio/sound_bank.h"
#include "game/bonuses.h"
#include "game/fish.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/gfx.h"
#include "platform/input_device.h"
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
#include "world/light_rays.h"
#include "world/loading_screen.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"
#include "world/scene.h"
#include "world/text.h"

// For the whole run; see ResetFrameLoop.
uint32_t lastFrameTick = 0;
// Seconds covered by the current frame, after the limit of MaxFrameStep.
float frameStep = 0;
// While set, HandlePause ends the pause by itself once pauseCountdown is below zero.
bool autoUnpause = false;
float pauseCountdown = 0;
float logoFade = 0;
// Stays set through failed resets, so that a retry does not release the same objects again.
bool deviceObjectsReleased = false;
// Set when the picker used this frame's click, which then neither fires a shot nor ends a pause.
bool clickTaken = false;
Vec3 cursorRayOrigin = {0, 0, 0};
Vec3 cursorRayDirection = {0, 0, 1};

namespace {

constexpr float Pi = 3.14159265f;
constexpr float QuarterPi = 0.7853982f;
// At 0.25 per second the logo takes 0.4 / 0.25 = 1.6 seconds to fade in fully.
constexpr float LogoFadeMax = 0.4f;

bool firstFrameDone = false;        // the first frame takes lastFrameTick afresh
int lastState = Menu;               // gameState as the camera step saw it last
char previousFolder[260] = {};      // the current directory the last frame saw
uint32_t lastShadowTick = 0;        // ms tick of the last shadow pass

bool ShowsPlay(int state)
{
    return state == LevelIntro || state == Playing || state == ToMenu;
}

// The state alone is not enough: until mapView.showing is set, the bonuses, crushers and fish
// still move and the menu window is still drawn.
bool MapOwnsTheScreen()
{
    return gameState == MapScreen && mapView.showing;
}

// A changed working folder is worth a warning: every data file is opened relative to it.
void WatchWorkingFolder()
{
    char folder[260];
    if (!GetCurrentFolder(folder, sizeof folder)) folder[0] = 0;
    // An empty previous name means there is nothing to compare with yet, so the first frame is
    // silent. The new name is then remembered, which gives one beep per change and not one per
    // frame.
    if (previousFolder[0] && std::strcmp(previousFolder, folder) != 0) PlatformBeep(1000, 1000);
    std::memcpy(previousFolder, folder, sizeof folder);
}

void ReleaseDeviceObjects()
{
    if (deviceObjectsReleased) return;
    GfxRenderSurfaceLost(shadowMap.surface);
    ReleaseShadowMap();
    ReleasePlayFieldResources();
    ReleaseRayBuffer(&gameRays);
    ReleaseMapBuffers();
    ReleaseEmitterPoolBuffers();
    deviceObjectsReleased = true;
}

void ControlGameMusic()
{
    if (SlowTimer < 0) SlowTimer = 0;
    SetSoundPitch(&gameMusic, GameMusicPitch(SlowTimer));
    // A running stop timer mutes the music whether or not the menus are up. Otherwise a MusicVol
    // of 50 gives a gain of 50 * 0.2 / 100 = 0.1, and while the menus are visible the gain is left
    // as it was.
    if (StopTimer > 0.01f) SetSoundGain(&gameMusic, 0);
    else if (!gui.visible) SetSoundGain(&gameMusic, float(MusicVol) * 0.2f / 100);
}

// The menu track while the main menus are up, the game track otherwise; the other one
// is left to play out what it has queued.
void FeedMusic()
{
    qcSound* music = gui.visible && gui.mainMenuMode ? &menuMusic : &gameMusic;
    if (!IsSoundPlaying(music)) StartSound(music);
    music->UpdateStream();
    CollectFinishedSounds();
}

void ReadInput(CApplication* app)
{
    PollInput(float(PlatformTicks()) / 1000.0f);
    int x = 0, y = 0;
    if (app->hwnd && GetCursorPosition(app->hwnd, &x, &y)) {
        // The picture is stretched over the window when they differ in size (a full
        // screen the display could not switch to the game's size): the pointer aims
        // into the picture.
        int width = 0, height = 0;
        GetPlatformWindowClientSize(app->hwnd, &width, &height);
        if (width > 0 && height > 0 && (width != presentParams.width || height != presentParams.height)) {
            // With an 800x600 picture in a 1600x1200 window, a pointer at x = 1000 aims at 1000 *
            // 800 / 1600 = 500. The product is taken in 64 bits so that it cannot overflow before
            // the division.
            x = int(int64_t(x) * presentParams.width / width);
            y = int(int64_t(y) * presentParams.height / height);
        }
        cursorPointX = x;
        cursorPointY = y;
    }
    // Cleared before MoveCursor, which may set it again for this frame.
    clickTaken = false;
    // The mouse runs free in play and comes back for the menus and the pause.
    SetRelativeMouse(app->hwnd, gameState == Playing && !Paused && app->active);
}

void MoveCursor(GfxDevice* device)
{
    if (input.mouseReady) MovePicker(input.dx, input.dy);
    else MovePicker(0, 0);
    if (LeftButtonPressed(0.2f) && ClickPicker()) clickTaken = true;
    Vec3 origin, direction;
    MouseRay(device, float(cursorPointX), float(cursorPointY), &origin, &direction);
    cursorRayOrigin = origin;
    // A direction of zero length cannot be normalised, so the ray then points along +z.
    cursorRayDirection = Vec3Length(direction) > 0 ? Vec3Normalize(direction) : Vec3{0, 0, 1};
}

void HandlePause(float step)
{
    bool unpausedByClick = false;
    if (Paused && gameState == Playing && !clickTaken) {
        // The click that ends a pause is no shot: it holds the buttons for their repeat
        // time, as a shot would, so that a click longer than a frame does not fire.
        const bool left = LeftButtonPressed(FireRepeat);
        // Both buttons are asked before either answer is tested; a single condition with || would
        // skip the right one after a left press and leave it without its repeat time.
        const bool right = RightButtonPressed(SwapRepeat);
        if (left || right) {
            Paused = false;
            autoUnpause = false;
            unpausedByClick = true;
        }
    }
    // The countdown is tested before it is lowered. With 0.05 seconds and steps of 0.02 it goes
    // 0.03, 0.01, -0.01, and the pause ends on the fourth frame.
    if (!unpausedByClick && autoUnpause && pauseCountdown < 0) {
        Paused = false;
        autoUnpause = false;
    }
    pauseCountdown -= step;
}

void RenderShadows(GfxDevice* device)
{
    const uint32_t now = PlatformTicks();
    // Limits the shadow pass to once in 11 ms or more. The unsigned difference stays right when
    // the tick counter wraps round to zero.
    if (now - lastShadowTick <= 10) return;
    lastShadowTick = now;
    // Shadows follow the level that fills the view: the current one down to an offset just above
    // -650, the next one from -650 on.
    if (slideOffset > -650) {
        if (currentLevel) RenderShadowMap(device, currentLevel);
    } else if (nextLevel) {
        RenderShadowMap(device, nextLevel);
    }
}

void BeginDrawing(GfxDevice* device)
{
    GfxClear(device, GFX_CLEAR_ZBUFFER, 0, 1);
    GfxBeginScene(device);
    GfxSetRenderState(device, GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_MATERIAL);
    GfxSetStageState(device, 0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    GfxSetStageState(device, 0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    GfxSetVertexFormat(device, GFX_FVF_MESH);
    GfxSetTransform(device, GFX_WORLD, MatIdentity());
    SetBallMaterial(NeutralColour, 1.0f, 0);
}

void StepCameraAndShip(CApplication* app, float step)
{
    Camera* camera = &app->camera;
    if (gameState == MapScreen && !mapView.showing) {
        // The look-at point and its target are set together, which leaves no distance to glide.
        SetCameraEye(camera, 0, 282, -520);
        camera->lookAt = camera->lookAtTarget = {0, 0, 145};
    }
    // Runs once per change of gameState. Only the targets are set here, unlike above, so the
    // camera is not made to jump.
    if (gameState != lastState) {
        camera->eyeTarget = {0, 282, -520};
        camera->lookAtTarget = {0, 0, 145};
        lastState = gameState;
    }
    StepCamera(camera, step);
    // The ship moves before FollowShipWithCamera runs, so the camera works from this frame's
    // position.
    UpdateShip(step);
    FollowShipWithCamera(app);
}

void DrawPauseHints(GfxDevice* device)
{
    const uint32_t colour = PauseHintColour(PlatformTicks());
    SetTextStyle(&pauseHintText, nullptr, colour, 0, false);
    SetTextStyle(&pauseHint2Text, nullptr, colour, 0, false);
    // The glyphs stay sharp at their size.
    GfxSetStageState(device, 0, GFX_TSS_MIPFILTER, GFX_TEXF_NONE);
    DrawText(&pauseHintText, 0, 0, 0, false, false);
    DrawText(&pauseHint2Text, 0, 0, 0, false, false);
    DrawText(&levelCaptionText, 0, 0, 0, false, false);
    GfxSetStageState(device, 0, GFX_TSS_MIPFILTER, GFX_TEXF_LINEAR);
}

// The logo hangs in front of the camera, faded in behind the in-game menus.
void DrawMenuLogo(GfxDevice* device, float step)
{
    if (logoModel && logoFade > 0 && !gui.mainMenuMode) {
        GfxMaterial material = {};
        material.diffuse = material.ambient = {0.1f, 0.25f, 0.5f, logoFade};
        GfxSetMaterial(device, material);
        GfxDrawStates states = GfxPresetAlphaBlended;
        states.zEnable = 0;
        // Alpha comes from the diffuse colour alone, so logoFade and not the texture decides how
        // strongly the logo shows.
        states.alphaOp = GFX_TOP_SELECTARG1;
        states.alphaArg1 = GFX_TA_DIFFUSE;
        states.colorArg2 = GFX_TA_DIFFUSE;
        GfxApplyDrawStates(device, states);
        GfxSetTexture(device, 0, LoadTexture("logo1.dds"));
        Mat4 world;
        // The inverse of the view matrix is the camera's own placement in the world; a view that
        // cannot be inverted falls back to the identity.
        if (!MatInverse(GfxGetTransform(device, GFX_VIEW), &world, nullptr)) world = MatIdentity();
        world.m[3][2] += 1;
        DrawModel(device, world, logoModel, 0, false);
        GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
    }
    // The fade is stepped after the drawing, so a change shows one frame later. It also runs down
    // while the logo is not drawn, as in the main menus.
    const bool inGameMenu = gui.visible && !gui.mainMenuMode;
    if (!inGameMenu) {
        if (logoFade > 0) logoFade -= 0.25f * step;
    } else if (logoFade < LogoFadeMax) {
        logoFade += 0.25f * step;
    }
}

void DrawFrame(CApplication* app, float step)
{
    GfxDevice* device = app->device;
    // The shadow pass has to be over before BeginDrawing clears the depth buffer and opens the
    // scene.
    RenderShadows(device);
    BeginDrawing(device);
    UpdatePlayTexts(step);
    StepCameraAndShip(app, step);
    RunLevelScroll(app, step);

    // Taken after RunLevelScroll, so that an offset changed there already counts in this frame. It
    // goes back to the identity before the logo and the menus, which must not slide with the
    // level.
    slideMatrix = MatTranslation(slideOffset, 0, 0);
    if (!MapOwnsTheScreen()) {
        UpdateBonuses(step);
        UpdateCrusher(&Crushers[0], step);
        UpdateCrusher(&Crushers[1], step);
    }
    DrawEndingAnimation(step);
    if (!mapView.showing && currentLevel) UpdateLevel(currentLevel, device, step);
    if (!MapOwnsTheScreen()) {
        UpdateFishList(&levelFish, step);
        DrawFish(&levelFish);
    }
    DrawBonuses();
    // While paused the play field is neither moved nor drawn; the panel and the pause hints still
    // are.
    if ((gameState == Playing && !Paused) || gameState == LevelScroll) {
        UpdatePlayField(step);
        DrawPlayField(step);
    }
    SetShipThrusters(gameState == Playing);
    if (!mapView.showing) {
        UpdateEmitters(&particleList, step);
        DrawEmitters(&particleList);
        UpdatePopupTexts(&LevelPopups, step);
        DrawPopupTexts(&LevelPopups);
        UpdateRays(&gameRays, step);
        DrawRays(&gameRays, sceneBrightnessPhase);
    }

    GfxSetVertexFormat(device, GFX_FVF_MESH);
    if (gameState == LevelScroll || ShowsPlay(gameState)) DrawShip();
    if (ShowsPlay(gameState)) {
        DrawPanel();
        if (Paused) DrawPauseHints(device);
        GfxSetVertexFormat(device, GFX_FVF_MESH);
        for (int i = 0; i < 2; ++i)
            if (crusherPresent[i]) DrawCrusherFlame(&Crushers[i]);
    }
    if (gameState == Playing && WhirlpoolShots > 0) DrawText(&whirlpoolHintText, 0, 0, 0, false, false);

    slideMatrix = MatIdentity();
    DrawMenuLogo(device, step);
    const bool menus = gameState == Menu || gameState == MapScreen;
    if (menus) {
        SetBallMaterial(NeutralColour, 1.0f, 0);
        AnimateMenuWindow(step);
        if (!MapOwnsTheScreen()) DrawMenuWindow();
    }
    if (mapView.active) {
        ScareMapFish(cursorRayOrigin, cursorRayDirection);
        UpdateMapScreen(step);
    }
    // gameState is read again instead of reusing menus, because UpdateMapScreen may have changed
    // it.
    if (gameState == Menu || gameState == MapScreen) {
        SetBallMaterial(NeutralColour, 1.0f, 0);
        AnimateCursor(step);
    }
    GfxEndScene(device);
    GfxPresent(device);
}

}  // namespace

// From 4.5 up the pitch is s - 4.5: 5.5 gives 1 and 4.5 gives 0. Below 4.5 it is 1 - s / 9: about
// 0.5 just under 4.5, 0.75 at 2.25 and 1 at 0. As the timer falls, the music winds down to
// nothing, steps to half pitch and recovers.
float GameMusicPitch(float slowTimer)
{
    const float s = slowTimer < 0 ? 0 : slowTimer;
    const float pitch = s < 4.5f ? 1 - s / 9 : s - 4.5f;
    return pitch < 0 ? 0 : pitch;
}

// White whose alpha follows three quarters of a sine wave every 2000 ms: 102 at the start, about
// 205 after a third of the time, close to 0 at the end, then a step back to 102.
uint32_t PauseHintColour(uint32_t ticks)
{
    const float t = float(ticks % 2000) * 0.0005f * 1.5f * Pi;
    const uint32_t alpha = uint32_t(std::floor((std::sin(t) * 0.5f + 0.5f) * 205));
    return (alpha << 24) + 0xFFFFFFu;
}

// With transitionFlag set, phase runs from 1 to 0 in one second and the value falls from 1 to 0.4.
// Without it, phase takes two seconds to return while the value climbs to about 0.9, and passing 1
// snaps everything to 1. The target is dragged along during both fades, so the drift at the end
// stays idle.
void StepSceneBrightness(float step)
{
    float& phase = sceneBrightnessPhase;
    float& value = sceneBrightness;
    float& target = sceneBrightnessTarget;
    if (transitionFlag) {
        if (phase > 0) {
            phase -= step;
            value -= 0.6f * step;
            target = value;
        }
    } else if (phase < 1) {
        phase += 0.5f * step;
        value += 0.25f * step;
        target = value;
    }
    if (phase > 1) {
        phase = value = target = 1;
    } else if (phase < 0) {
        phase = 0;
        value = target = 0.4f;
    }
    // Outside the fades the value drifts at 0.3 per second towards a target set elsewhere; the
    // 0.01 margin keeps it from swinging around the target on small steps.
    if (std::fabs(target - value) > 0.01f) value += (target > value ? 0.3f : -0.3f) * step;
}

int32_t ResetDevice(CApplication* app)
{
    if (presentParams.windowed) {
        int screenWidth = 0, screenHeight = 0, x = 0, y = 0;
        GetScreenSize(&screenWidth, &screenHeight);
        ComputeWindowPosition(screenWidth, screenHeight, VideoSettings.Width, VideoSettings.Height, &x, &y);
        SetPlatformWindowPlacement(app->hwnd, x, y, VideoSettings.Width, VideoSettings.Height);
        ShowPlatformWindow(app->hwnd);
        PlatformSleep(200);
        FillPresentParameters(app);
    }
    // Released before the reset and made again only after it succeeds; anything new that is bound
    // to the device needs a place in both halves.
    ReleaseDeviceObjects();
    if (GfxReset(app->device, presentParams) != GFX_OK) {
        // RunTurn reads this count: above 0 it skips hotkeys and view, and at 5 it ends the loop.
        ++app->resetFailures;
        // The new mode may be one the screen cannot show: the old one comes back.
        if (app->resetFailures == 2) {
            VideoSettings = savedDisplayMode;
            FillPresentParameters(app);
        }
        return AppFail;
    }
    GfxApplyFrameDefaults(app->device);

    Camera* camera = &app->camera;
    if (mapView.showing) {
        SetCameraEye(camera, -69.6f, 377, -510.3f);
        camera->lookAt = camera->lookAtTarget = {9.5f, -25.5f, 81.4f};
    } else {
        SetCameraEye(camera, 0, 282, -520);
        camera->lookAt = camera->lookAtTarget = {0, 0, 145};
    }
    SetProjection(app->device, QuarterPi, 10, 1650);
    StepCamera(camera, 0);
    UpdateView(app->device, camera);
    // Otherwise a state change since the last drawn frame would make StepCameraAndShip overwrite
    // the look-at target just set, for instance the one for the map.
    lastState = gameState;

    if (!CreateShadowMap(app->device)) return AppFail;
    lastFrameTick = PlatformTicks() - 1;
    app->resetFailures = 0;
    LoadPlayFieldResources();
    RecreateRayBuffer(&gameRays);
    RecreateMapBuffers();
    RecreateEmitterPoolBuffers();
    PlatformSleep(300);

    // The settings are written only now that the device has accepted the mode, so a mode that
    // failed is not saved from here. The working mode also becomes the one a later failure returns
    // to.
    SaveProfile(FindProfile(CurrentProfileName));
    SaveSettingsFile();
    savedDisplayMode = VideoSettings;
    deviceObjectsReleased = false;
    return 0;
}

int32_t RunFrame(CApplication* app)
{
    GfxDevice* device = app->device;
    if (!device) {
        // Nothing to draw into: rest instead of spinning a core.
        PlatformSleep(10);
        return 0;
    }
    if (!firstFrameDone) {
        // Makes the first step close to zero instead of the whole time since the tick counter
        // started.
        lastFrameTick = PlatformTicks();
        firstFrameDone = true;
    }
    GfxSetTexture(device, 0, nullptr);
    GfxSetTexture(device, 1, nullptr);
    WatchWorkingFolder();

    if (displayModeChangeRequested) {
        FillPresentParameters(app);
        GfxRenderSurfaceLost(shadowMap.surface);
        // The device asks for a reset afterwards, which completes the change.
        GfxReset(device, presentParams);
        displayModeChangeRequested = false;
    }
    switch (GfxTestCooperativeLevel(device)) {
    case GFX_DRIVER_INTERNAL_ERROR: return AppFail;
    // lastFrameTick is not advanced while the device is lost; the limit on the step absorbs the
    // gap afterwards.
    case GFX_DEVICE_LOST: PlatformSleep(300); return 0;
    case GFX_DEVICE_NOT_RESET:
        if (ResetDevice(app) < 0) return AppFail;
        break;
    default: break;
    }

    const uint32_t now = PlatformTicks();
    float step = float(now - lastFrameTick) / 1000.0f;
    if (step < 0) step = 0;
    // After a stall the game moves on by at most this much, so objects do not leap across the
    // field.
    if (step > MaxFrameStep) step = MaxFrameStep;
    lastFrameTick = now;
    frameStep = step;

    ControlGameMusic();
    RunLevelStates(app, step);
    FeedMusic();
    // Input comes first, then the cursor: MoveCursor needs the new pointer position, and the
    // shooting and the pause below need its ray and clickTaken.
    ReadInput(app);
    MoveCursor(device);
    if (gameState == Playing && !clickTaken) {
        HandleAim(cursorRayOrigin, cursorRayDirection);
        FireOrSwap();
    }
    HandlePause(step);
    StepSceneBrightness(step);
    DrawFrame(app, step);
    return 0;
}

// Makes the next frame take its time and working folder afresh and leaves the rest of the loop's
// state alone, unlike ResetFrameLoop.
void StartFrameLoop()
{
    firstFrameDone = false;
    previousFolder[0] = 0;
}

// Repeats the starting values of the variables at the top; a new one added there has to be reset
// here too.
void ResetFrameLoop()
{
    lastFrameTick = 0;
    frameStep = 0;
    autoUnpause = false;
    pauseCountdown = 0;
    logoFade = 0;
    deviceObjectsReleased = false;
    clickTaken = false;
    cursorRayOrigin = {0, 0, 0};
    cursorRayDirection = {0, 0, 1};
    firstFrameDone = false;
    lastState = Menu;
    previousFolder[0] = 0;
    lastShadowTick = 0;
}

// Time spent before this call does not count towards the next frame's step.
void MarkFrameTick()
{
    lastFrameTick = PlatformTicks();
}

// Does not pause by itself: it only arms the countdown that HandlePause uses to clear Paused. A
// second call replaces the time left.
void SetAutoUnpause(float seconds)
{
    pauseCountdown = seconds;
    autoUnpause = true;
}
