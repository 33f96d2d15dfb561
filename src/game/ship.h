// The player's submarine: the ball it holds and the next one.
#pragma once

// Level lifetime: both balls become colour 0 when a level ends or a life is lost.
extern int CurrentBall;  // colour of the held ball (13 bomb, 666 joker)
extern int NextBall;     // colour of the ball that a swap brings
extern int BombLoaded;   // the held ball is a bomb

// Both held balls to colour 0, no bomb loaded.
void ClearHeldBalls();
