#include <gtest/gtest.h>

#include "world/game_state.h"

// The game starts on the menu state with nothing paused.
TEST(GameStateDefaults, StartOnMenuUnpaused)
{
    EXPECT_EQ(gameState, Menu);
    EXPECT_FALSE(Paused);
    EXPECT_FLOAT_EQ(sceneBrightness, 1.0f);
}
