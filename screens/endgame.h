// End-of-game slides and the death endings.
#pragma once

// Death-ending reasons of endgameSetupDeathEnding.
constexpr int kDeathEndingNormal = 0;
constexpr int kDeathEndingTimeOut = 2;

// Last start-up step: reads the death-ending table; 0, non-zero ends
// start-up.
int endgameDeathEndingInit();
// Frees the table.
void endgameDeathEndingExit();
// Chooses the death narration shown later by the death screen.
void endgameSetupDeathEnding(int reason);
