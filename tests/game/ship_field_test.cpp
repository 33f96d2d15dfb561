// The ship on a running play field: a ball fired by a click flies up the field, is
// inserted into the train it hits, and three of a colour explode with their points,
// sound and pop-up text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field_fixture.h"
#include "game/matching.h"
#include "game/play_field.h"
#include "game/ship.h"
#include "game/train_drawing.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/input_events.h"
#include "support/play_field_fixture.h"
#include "world/asset_store.h"
#include "world/input.h"
#include "world/particles.h"
#include "world/paths.h"
#include "world/text.h"

namespace {

struct ShipOnTheField : FieldWithEffects {
    FakeClock clock;
    void SetUp() override
    {
        FieldWithEffects::SetUp();
        ASSERT_TRUE(ready);
        InitShip();
        ASSERT_NE(ship.ball, nullptr);
        ASSERT_TRUE(LoadPlayFieldResources());
        ASSERT_EQ(CreateInputDevices(nullptr), 0);
        ASSERT_EQ(PollInput(0), 0);
        ASSERT_EQ(PollInput(0), 0);
    }
    void TearDown() override
    {
        SendButton(SDL_BUTTON_LEFT, false);
        ReleaseInputDevices();
        ResetInputDevices();
        ShutdownShip();
        ClearHeldBalls();
        ReleasePlayFieldResources();
        FieldWithEffects::TearDown();
    }
    void NextFrame()
    {
        clock.Advance(20);
        ASSERT_EQ(PollInput(float(PlatformTicks()) / 1000.0f), 0);
    }
};

bool Played(const std::vector<std::string>& sounds, const std::string& name)
{
    return std::find(sounds.begin(), sounds.end(), name) != sounds.end();
}

}  // namespace

TEST_F(ShipOnTheField, AFiredBallCompletesARunOfThreeThatExplodes)
{
    LevelRecord record = levelRecord;
    record.numColors = 4;
    record.throwSpeed = 900;
    ApplyShipLevelStart(record);
    MakeStraightPath(&PathBuffers[0], 1000);
    Pusher* train = MakeTrain(&PathBuffers[0], {1, 0, 0, 2}, 0.5f);
    ASSERT_NE(train, nullptr);
    train->mayFollow = 0;
    // Aim from the play camera at the point between the two red balls.
    const Vec3 eye = {0, 282, -520};
    const Vec3 between = Vec3Lerp(NodeAt(train, 1)->worldPos, NodeAt(train, 2)->worldPos, 0.5f);
    CurrentBall = 0;
    NextBall = 2;
    HandleAim(eye, Vec3Sub(between, eye));
    ASSERT_NEAR(ship.position.x, between.x, 0.05f);
    EXPECT_EQ(CurrentBall, 0) << "red is in the train";

    SendButton(SDL_BUTTON_LEFT, true);
    NextFrame();
    FireOrSwap();
    SendButton(SDL_BUTTON_LEFT, false);
    ASSERT_NE(playField.shots.next, nullptr);
    Ball* shot = playField.shots.next;
    EXPECT_EQ(shot->colour, 0);
    EXPECT_TRUE(Played(PlayedSounds(), "Sound\\Ship_Throw.ogg"));

    // It flies 18 units a frame and reaches the train at z 100 - 26 after about 16 frames.
    int frames = 0;
    while (playField.shots.next && frames < 40) {
        NextFrame();
        Step(0.02f);
        ++frames;
    }
    ASSERT_EQ(playField.shots.next, nullptr) << "the shot is in the train";
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 17);
    const std::vector<std::string> afterHit = PlayedSounds();
    EXPECT_TRUE(std::any_of(afterHit.begin(), afterHit.end(),
                            [](const std::string& s) { return s.rfind("Sound\\Balls_Hit_", 0) == 0; }));
    // The slide takes a tenth of a second; then the three reds explode.
    for (int i = 0; i < 20 && Score == 0; ++i) Step(0.02f);
    EXPECT_EQ(Score, 180);
    EXPECT_EQ(TrainColours(train), (std::vector<int>{1, 2}));
    EXPECT_TRUE(Played(PlayedSounds(), "Sound\\Balls_Explode_3.ogg"));
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"180"}));
    int explosions = 0;
    for (const Ball* e = playField.explosions.next; e; e = e->next) explosions += e->colour == 0 ? 1 : 0;
    EXPECT_EQ(explosions, 3);
}

TEST_F(ShipOnTheField, EmittersFollowTheShipAndItsShots)
{
    auto at = [](int id) {
        const Emitter* e = FindEmitter(&particleList, id);
        return e ? Vec3{e->matrix.m[3][0], e->matrix.m[3][1], e->matrix.m[3][2]} : Vec3{-1e9f, -1e9f, -1e9f};
    };
    auto active = [](int id) {
        const Emitter* e = FindEmitter(&particleList, id);
        return e && e->active;
    };
    // The thrusters sit beside the ship's tail and go out when the frame says so.
    ship.position.x = 120;
    UpdateShip(0.02f);
    const Vec3 p = ship.position;
    for (int side = 0; side < 2; ++side) {
        const Vec3 e = at(ship.thrusterEmitters[side]);
        EXPECT_NEAR(e.x, p.x + (side ? 24 : -24), 1e-3f);
        EXPECT_NEAR(e.y, p.y - 9, 1e-3f);
        EXPECT_NEAR(e.z, p.z - 14, 1e-3f);
        EXPECT_TRUE(active(ship.thrusterEmitters[side]));
    }
    SetShipThrusters(false);
    EXPECT_FALSE(active(ship.thrusterEmitters[0]) || active(ship.thrusterEmitters[1]));
    // The tail blows bubbles only during the entrance; the sand marks the whirlpool
    // target only while its rays are up.
    StartShipEntrance();
    UpdateShip(0.5f);
    DrawShip();
    for (int id : ship.tailEmitters) {
        EXPECT_TRUE(active(id));
        const Emitter* e = FindEmitter(&particleList, id);
        ASSERT_NE(e, nullptr);
        // Backwards from the turned ship: 190 a second, turned by the entrance angle.
        EXPECT_NEAR(e->velocity.x, -190 * std::sin(ship.entranceAngle), 1e-2f);
        EXPECT_NEAR(e->velocity.z, -190 * std::cos(ship.entranceAngle), 1e-2f);
        EXPECT_LT(Vec3Length(Vec3Sub(at(id), ship.position)), 50);
    }
    EXPECT_FALSE(active(ship.sandEmitter));
    ResetShip();
    ship.whirlLevel = 0.5f;
    DrawShip();
    for (int id : ship.tailEmitters) EXPECT_FALSE(active(id));
    EXPECT_TRUE(active(ship.sandEmitter));
    // A shot's trail follows it and dies out with it, whether it flies out of the field
    // or the level ends under it.
    Ball* lost = CreateShot({0, 40, 390}, 900, 1);
    Ball* left = CreateShot({50, 40, -200}, 900, 2);
    ASSERT_TRUE(lost && left);
    const int lostTrail = lost->trailEmitter, leftTrail = left->trailEmitter;
    ASSERT_GE(lostTrail, 0);
    ASSERT_GE(leftTrail, 0);
    MoveShots(0.02f);
    EXPECT_EQ(playField.shots.next, left);
    EXPECT_TRUE(FindEmitter(&particleList, lostTrail)->stopped);
    EXPECT_NEAR(at(leftTrail).z, left->worldPos.z, 1e-3f);
    EXPECT_NEAR(at(leftTrail).x, 50, 1e-3f);
    EXPECT_FALSE(FindEmitter(&particleList, leftTrail)->stopped);
    ClearPlayField();
    EXPECT_TRUE(FindEmitter(&particleList, leftTrail)->stopped);
}
