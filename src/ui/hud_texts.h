// The texts drawn over play: the pause hint, the level caption, the whirlpool hint and
// the panel's score, time and level percent. Made once at start-up, kept for the run.
#pragma once

#include "game/ranks.h"
#include "world/text.h"

extern TextObject pauseHintText;       // "CLICK   to  continue..."
extern TextObject pauseHint2Text;      // "Press   SPACE   to  pause  again."
extern TextObject levelCaptionText;    // "Level 1-1"
extern TextObject whirlpoolHintText;   // "Click   to   activate   whirlpool"
extern TextObject scoreText;           // drawn by the panel
extern TextObject levelTimeText;       // drawn by the panel
// levelPercentText, the seventh, belongs to the level progress (game/ranks.h).

// Sets up all seven in their start-up order. False when any font is missing; the others
// are still made.
bool CreateHudTexts();
