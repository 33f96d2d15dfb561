// Play-field cases: hand-made trains on straight paths, run with a fixed time step, with
// the level values they read put back afterwards. FieldWithEffects also plays the game's
// own sounds on the loopback device and opens a drawing device, so that the sounds played
// and the pop-up texts shown can be read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "world/level_table.h"

struct Ball;
struct Pusher;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Frames of the play: the field's update, then the end check that drawing runs.
    void Step(float dt, int frames = 1);

    LevelRecord savedRecord{};
    int savedWhirlpoolShots = 0;
};

class FieldWithEffects : public FieldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TempWorkingFolder back;  // the working folder comes back afterwards
    GfxFixture gfx;
    bool ready = false;
};

// The node `index` places after the pusher (0 = the pusher's successor); null past the end.
Ball* NodeAt(Pusher* train, int index);
// File names of the one-shots in the sound bank, in the order they were played.
std::vector<std::string> PlayedSounds();
// The texts of the level's pop-ups, in slot order.
std::vector<std::string> PopupTexts();
// Distance between two neighbours along the path, in world units.
float SpacingOf(const Pusher* train, const Ball* a, const Ball* b);
