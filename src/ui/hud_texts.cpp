/*
 * Holds the text objects drawn over play and gives them their first wording, font, colour and
 * place. CreateHudTexts has to run before they are drawn; the wording set here is a starting
 * value.
 */
#include "ui/hud_texts.h"

// All made by CreateHudTexts at start-up and kept for the run.
TextObject pauseHintText;
TextObject pauseHint2Text;
TextObject levelCaptionText;
TextObject whirlpoolHintText;
TextObject scoreText;
TextObject levelTimeText;

bool CreateHudTexts()
{
    const float tilt = 1.0471976f;  // the panel leans back by a third of pi
    bool ok = true;
    // &= does not short-circuit, so each InitText call runs even after an earlier one has failed,
    // and ok stays false from the first failure on.
    ok &= InitText("CLICK   to  continue...", &pauseHintText, "", "text_font.gfd", 0xFFFFFFFFu, 0, 150, 0, 0, 1.0f);
    ok &= InitText("Press   SPACE   to  pause  again.", &pauseHint2Text, "", "text_font.gfd", 0xFFFFFFFFu, 0, 125,
                   0, 0, 1.0f);
    ok &= InitText("Level 1-1", &levelCaptionText, "", "text_font.gfd", 0xFFFFDECDu, 0, 180, 0, 0, 1.25f);
    ok &= InitText("Click   to   activate   whirlpool", &whirlpoolHintText, "", "text_font.gfd", 0xFFDDFFEEu, 0,
                   210, 0, 0, 1.0f);
    ok &= InitText("0000000", &scoreText, "", "main_font.gfd", 0xFF074155u, 100, 290, 100, tilt, 0.24f);
    ok &= InitText("00:00", &levelTimeText, "", "main_font.gfd", 0xFFD1591Fu, 100, 290, 100, tilt, 0.24f);
    ok &= InitText("0/100", &levelPercentText, "", "main_font.gfd", 0xAA074155u, 190, 290, 100, tilt, 0.22f);
    return ok;
}
