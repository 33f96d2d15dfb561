// The crushers: the danger following its target, the sparks, the doors and the flame by
// danger, the working noise on the loopback device, the colour burst, and a picture of
// the machine at danger 0, 0.5 and 1 from the play camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "audio/audio_device.h"
#include "audio/sound.h"
#include "level_fixture.h"
#include "world/asset_store.h"
#include "world/crusher.h"
#include "world/model_file.h"
#include "world/particles.h"
#include "world/renderer.h"

namespace {

constexpr float kPi = 3.14159265f;

int CountEmitters() { return particleList.count; }

// The machine's placements for the pictures: turned a little, along the back of the floor.
Mat4 Placement(int i)
{
    // The rotation stands first in the product, so the machine turns about its own origin and is
    // then moved. Placement 1 is a quarter turn at x = 0; placements 0 and 2 stand at x = -230 and
    // 230, turned half a radian further to either side.
    return MatMultiply(MatRotationY(-kPi / 2 + 0.5f * float(i - 1)), MatTranslation(-230 + 230 * float(i), 13, 170));
}

}  // namespace

TEST(CrusherDanger, RisesQuicklyFallsSlowlyAndTurnsItsRadar)
{
    // In a step of 0.02 s the danger covers a fifth of the gap when rising and a twenty-fifth when
    // falling. From 0.3 towards 0.8 it gains 0.2 * 0.5 = 0.1; from 0.8 towards 0.3 it loses 0.04 *
    // 0.5 = 0.02. With no gap it stays put.
    struct Case {
        float danger, target, after;
    } cases[] = {{0, 1, 0.2f}, {1, 0, 0.96f}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.8f, 0.4f}, {0.8f, 0.3f, 0.78f}};
    for (const Case& c : cases) {
        Crusher crusher;
        crusher.danger = c.danger;
        crusher.dangerTarget = c.target;
        UpdateCrusher(&crusher, 0.02f);
        EXPECT_NEAR(crusher.danger, c.after, 1e-5f) << c.danger << " towards " << c.target;
    }
    Crusher crusher;
    // Fifty steps of 0.02 s make up one second, which is what the quarter turn below is measured
    // over.
    for (int i = 0; i < 50; ++i) UpdateCrusher(&crusher, 0.02f);
    EXPECT_NEAR(crusher.radarAngle, kPi / 2, 1e-4f) << "a quarter turn a second";
    EXPECT_EQ(crusher.sparksEmitter, -1) << "a crusher never set up has no sparks";
}

TEST(CrusherSparks, ComeAboveHalfDangerOutOfTheCrusher)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    // Counted before InitCrusher, so the check is on the one emitter it adds, whatever the list
    // already held.
    const int before = CountEmitters();
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    EXPECT_EQ(CountEmitters(), before + 1);
    Emitter* sparks = FindEmitter(&particleList, Crushers[0].sparksEmitter);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->active, 0);
    EXPECT_FLOAT_EQ(sparks->matrix.m[3][0], 1500) << "far away until the crusher is placed";
    EXPECT_EQ(sparks->capacity, 150u);
    EXPECT_EQ(sparks->additive, 1);
    EXPECT_NE(sparks->texture, nullptr);
    EXPECT_NE(Crushers[0].flameTexture, nullptr);

    struct Case {
        float danger;
        uint8_t active;
    } cases[] = {{0.5f, 0}, {0.51f, 1}, {0.2f, 0}, {1, 1}};
    for (const Case& c : cases) {
        // Danger and target are set alike, so the update cannot move the danger away from the
        // value under test.
        Crushers[0].danger = Crushers[0].dangerTarget = c.danger;
        UpdateCrusher(&Crushers[0], 0.02f);
        EXPECT_EQ(sparks->active, c.active) << c.danger;
    }
    const Mat4 at = Placement(2);
    PlaceCrusher(at, &Crushers[0]);
    // Compared byte for byte: the placement has to reach both the emitter and the crusher record
    // unchanged.
    EXPECT_EQ(std::memcmp(&sparks->matrix, &at, sizeof at), 0);
    EXPECT_EQ(std::memcmp(&Crushers[0].world, &at, sizeof at), 0);
}

TEST(CrusherInit, WithoutItsModelsItMovesNoOtherEmitterAndDrawsNothing)
{
    // The temporary level folder starts with empty model and texture folders, which is what makes
    // InitCrusher fail below.
    LevelFixture f(LevelFolder::Temporary);
    ASSERT_TRUE(f.ready);
    // Someone else's emitter, and a record that still names it.
    const int other = AddEmitter(&particleList, {.capacity = 8, .velocity = {0, 1, 0}, .lifeSpan = 1,
                                                 .duration = 1, .startSize = 1, .device = f.device});
    ASSERT_GE(other, 0);
    // Switched off and never placed, this emitter gives the baseline: any later activity or
    // movement must have come through the crusher.
    SetEmitterActive(&particleList, other, 0);
    Crusher crusher;
    crusher.sparksEmitter = other;
    EXPECT_FALSE(InitCrusher(&crusher, nullptr));
    // The failed set-up must still clear the old number. If it stayed, the update at danger 1
    // would switch the other emitter on and PlaceCrusher would move it.
    EXPECT_EQ(crusher.sparksEmitter, -1);
    crusher.danger = crusher.dangerTarget = 1;
    UpdateCrusher(&crusher, 0.02f);
    PlaceCrusher(MatTranslation(10, 20, 30), &crusher);
    Emitter* e = FindEmitter(&particleList, other);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->active, 0);
    EXPECT_TRUE(MatIsIdentity(e->matrix));
    // Clearing the counters here makes the zero below speak for the two crusher draws alone.
    GfxResetStats(f.device);
    DrawCrusher(&crusher);
    DrawCrusherFlame(&crusher);
    EXPECT_EQ(GfxGetStats(f.device).draws, 0u);
}

TEST(CrusherDrawing, DoorsOpenWithTheDangerAndTheFlameBurnsAboveItsThreshold)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    Crusher& c = Crushers[0];
    GfxTexture* skin = LoadTexture("Crusher.dds");
    ASSERT_NE(skin, nullptr);
    PlaceCrusher(Placement(1), &c);
    c.radarAngle = 0.7f;
    // The machine as DrawCrusher draws it, or by hand with the doors at a given frame.
    auto picture = [&](int doorsFrame) {
        GfxClear(f.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(f.device);
        GfxApplyDrawStates(f.device, GfxPresetOpaqueTextured);
        GfxSetVertexFormat(f.device, GFX_FVF_MESH);
        GfxSetTexture(f.device, 0, skin);
        // Reset after the scene is prepared, so a draw count read after picture(-1) belongs to
        // DrawCrusher. Each further call to picture starts the count again, so the count has to be
        // read first.
        GfxResetStats(f.device);
        if (doorsFrame < 0) {
            DrawCrusher(&c);
        } else {
            // The angle repeats the radarAngle set above, or the two pictures could not match. The
            // offset goes into the translation row, and the product with the world matrix comes
            // last, so the radar spins about its own axis and then follows the machine.
            Mat4 radar = MatRotationY(0.7f);
            radar.m[3][0] = 19, radar.m[3][1] = 12, radar.m[3][2] = -40;
            GfxSetStageState(f.device, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
            GfxSetStageState(f.device, 0, GFX_TSS_COLORARG2, GFX_TA_TEXTURE);
            DrawModel(f.device, c.world, c.body, 0, true);
            DrawModel(f.device, MatMultiply(radar, c.world), c.radar, 0, true);
            DrawModel(f.device, c.world, c.doors, doorsFrame, true);
        }
        GfxEndScene(f.device);
        return ReadGfxPicture(f.gfx, nullptr);
    };
    c.danger = 0.3f;
    std::vector<uint32_t> drawn = picture(-1);
    EXPECT_EQ(GfxGetStats(f.device).draws, 3u);
    // The frame is the danger times 45, cut to a whole number: 0.3 * 45 = 13.5 shows frame 13, and
    // danger 1 shows frame 45. The check against frame 14 proves that neighbouring frames can be
    // told apart in the picture.
    EXPECT_EQ(drawn, picture(13)) << "danger 0.3 shows the doors' frame 13";
    EXPECT_NE(drawn, picture(14));
    c.danger = 1;
    EXPECT_EQ(picture(-1), picture(45)) << "wide open";

    // During the final level's ending the machine is gone.
    finalAnimation = 1;
    picture(-1);
    EXPECT_EQ(GfxGetStats(f.device).draws, 0u);
    // finalAnimation is a global, so it is put back before the flame cases that follow.
    finalAnimation = 0;

    struct Flame {
        float danger;
        uint32_t draws;
    } flames[] = {{0.04f, 0}, {0.05f, 2}, {0.5f, 2}};
    for (const Flame& flame : flames) {
        c.danger = flame.danger;
        GfxResetStats(f.device);
        DrawCrusherFlame(&c);
        EXPECT_EQ(GfxGetStats(f.device).draws, flame.draws) << flame.danger;
    }
    // It leaves the frame's defaults behind.
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(GfxGetRenderState(f.device, GFX_RS_CULLMODE), uint32_t(GFX_CULL_CW));
}

TEST(CrusherNoise, RoarsWithTheDangerAndStopsWhenItIsCalm)
{
    // The game's install folder and the loopback device, for this case only.
    struct Stage {
        char cwd[PATH_MAX] = {};
        bool ready = false;
        // The steps are chained, so the folder changes only once the old one is known, and the
        // loopback device opens only inside the game folder.
        Stage() { ready = getcwd(cwd, sizeof cwd) && chdir(GAME_DIR) == 0 && InitAudioLoopback(22050); }
        ~Stage()
        {
            ShutdownAudio();
            if (cwd[0] && chdir(cwd) != 0) ADD_FAILURE() << "cannot go back";
        }
    } stage;
    ASSERT_TRUE(stage.ready);
    {
        qcSound noise;
        ASSERT_TRUE(noise.Load("Sound\\Crusher_Work.ogg", true, true));
        // Stopped after loading, so the sound heard below must have been started by UpdateCrusher.
        StopSound(&noise);
        Crusher crusher;
        crusher.noise = &noise;
        // Half a second of the mix at a steady danger, the crusher updated every 20 ms.
        auto loudness = [&](float danger) {
            crusher.danger = crusher.dangerTarget = danger;
            // At 22050 Hz, 441 frames last 20 ms, and each frame holds a left and a right sample.
            // Twenty-five steps therefore fill half a second, or 22050 values.
            std::vector<int16_t> mix(2 * 441 * 25);
            for (int step = 0; step < 25; ++step) {
                UpdateCrusher(&crusher, 0.02f);
                RenderAudio(mix.data() + step * 2 * 441, 441);
            }
            double sum = 0;
            // Steps by two to take one channel, then returns the root mean square over its 11025
            // samples.
            for (size_t i = 0; i < mix.size(); i += 2) sum += double(mix[i]) * mix[i];
            return std::sqrt(sum / double(mix.size() / 2));
        };
        const double half = loudness(0.5f);
        EXPECT_TRUE(IsSoundPlaying(&noise));
        const double full = loudness(1);
        EXPECT_GT(half, 100);
        // The root mean square grows in line with the gain: danger 0.5 plays at 0.25 and danger 1
        // at 0.5, hence the ratio of 2. The tolerance allows for the two windows covering
        // different stretches of the sound.
        EXPECT_NEAR(full / half, 2.0, 0.3) << "gain is half the danger";
        const double calm = loudness(0.04f);
        EXPECT_FALSE(IsSoundPlaying(&noise));
        EXPECT_LT(calm, half / 10);
        std::vector<int16_t> after(2 * 2205);
        // A further tenth of a second is mixed without updating the crusher, so nothing can start
        // the sound again in between.
        RenderAudio(after.data(), 2205);
        int loudest = 0;
        for (int16_t s : after) loudest = std::max(loudest, std::abs(int(s)));
        EXPECT_LE(loudest, 1) << "silent once stopped";
        // And it comes back with the danger.
        EXPECT_GT(loudness(0.3f), half / 3);
        noise.Unload();
    }
}

TEST(CrusherColourBurst, BurstsOnlyWhereItsSceneObjectStands)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    ASSERT_TRUE(InitCrusher(&Crushers[1], nullptr));
    Model* body = LoadModel("Models\\Common\\Crusher");
    f.AddOpaque("Crusher_1", "", body, LoadTexture("Crusher.dds"), {-200, 13, 300});
    // Drawing the level is what records which crushers stand in it. The object's name counts from
    // 1 and the array from 0, so Crusher_1 sets entry 0.
    f.DrawFrame(0, false);
    ASSERT_TRUE(crusherPresent[0]);
    ASSERT_FALSE(crusherPresent[1]);

    int before = CountEmitters();
    CrusherColourBurst(&Crushers[0]);
    ASSERT_EQ(CountEmitters(), before + 5);
    int found = 0;
    for (Emitter* e = particleList.first; e; e = e->next) {
        // The capacity picks the burst's emitters out of the shared list; the crushers' own sparks
        // have 150.
        if (e->capacity != 190) continue;
        ++found;
        EXPECT_FLOAT_EQ(e->matrix.m[3][0], -200);
        EXPECT_FLOAT_EQ(e->matrix.m[3][2], 300);
        EXPECT_NE(e->texture, nullptr);
        EXPECT_EQ(e->oneShot, 1);
        EXPECT_EQ(e->additive, 0);
    }
    EXPECT_EQ(found, 5);
    // Crusher 2 has no object in this level, and crusher 1 none in the next.
    before = CountEmitters();
    CrusherColourBurst(&Crushers[1]);
    EXPECT_EQ(CountEmitters(), before);
    // Emptying the list stands for a level without the crusher. The frame drawn next must clear
    // the presence flag, or the burst would appear at the old position.
    f.level.opaque.first = f.level.opaque.last = nullptr;
    f.DrawFrame(0, false);
    CrusherColourBurst(&Crushers[0]);
    EXPECT_EQ(CountEmitters(), before) << "no burst at the last level's place";
}

TEST(CrusherPicture, AtDangerNoneHalfAndFull)
{
    LevelFixture f(LevelFolder::Game);
    ASSERT_TRUE(f.ready);
    ASSERT_TRUE(LoadCausticTextures());
    ASSERT_TRUE(InitCrusher(&Crushers[0], nullptr));
    f.AddOpaque("dno", "Env", f.AddModel("Floor", FloorMesh(1600, 1200)), f.SolidTexture(0xFFC8B48A), {0, 0, 100});
    GfxTexture* skin = LoadTexture("Crusher.dds");
    Crusher& c = Crushers[0];
    c.radarAngle = 1.1f;
    const float dangers[3] = {0, 0.5f, 1};
    // Draws the three machines from one crusher record, setting its danger and placement anew
    // before each draw. Material, vertex format and skin are set inside the loop too, so each
    // machine starts from the same state whatever the one before it left behind.
    auto frame = [&](bool flames, const char* name) {
        RenderShadowMap(f.device, &f.level);
        GfxClear(f.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kWater, 1);
        GfxBeginScene(f.device);
        GfxMaterial white = {};
        white.diffuse = white.ambient = {1, 1, 1, 1};
        GfxSetMaterial(f.device, white);
        DrawLevel(f.device, &f.level, 0);
        for (int i = 0; i < 3; ++i) {
            c.danger = dangers[i];
            GfxSetMaterial(f.device, white);
            GfxSetVertexFormat(f.device, GFX_FVF_MESH);
            GfxSetTexture(f.device, 0, skin);
            PlaceCrusher(Placement(i), &c);
            DrawCrusher(&c);
            GfxApplyDrawStates(f.device, GfxPresetOpaqueTextured);
            if (flames) DrawCrusherFlame(&c);
        }
        GfxEndScene(f.device);
        return ReadGfxPicture(f.gfx, name);
    };
    // The two frames differ only in the flames, and the level is drawn with a time step of 0, so a
    // pixel that gets brighter was lit by a flame.
    std::vector<uint32_t> plain = frame(false, nullptr);
    std::vector<uint32_t> picture = frame(true, "crusher_danger");
    // The flame adds light above the machine, more at full danger, none at rest.
    int lit[3] = {};
    for (int i = 0; i < 3; ++i) {
        int cx, cy;
        // The search box is centred on a point 40 units above the machine's origin and reaches 80
        // pixels up, 40 down and 70 to either side.
        ASSERT_TRUE(f.ScreenPoint(Vec3TransformCoord({0, 40, 0}, Placement(i)), &cx, &cy));
        for (int y = cy - 80; y < cy + 40; ++y)
            for (int x = cx - 70; x < cx + 70; ++x) {
                uint32_t a = PixelAt(f.gfx, plain, x, y), b = PixelAt(f.gfx, picture, x, y);
                // Counts a pixel once it is more than 30 brightness steps lighter, which leaves
                // faint differences out.
                lit[i] += Luma(b) > Luma(a) + 30;
            }
    }
    EXPECT_EQ(lit[0], 0);
    EXPECT_GT(lit[1], 200);
    EXPECT_GT(lit[2], lit[1]);
}
