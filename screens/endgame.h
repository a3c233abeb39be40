// End-of-game slides and the death endings.
#pragma once

// Death-ending reasons of endgameSetupDeathEnding.
constexpr int kDeathEndingNormal = 0;
constexpr int kDeathEndingTimeOut = 2;

// Last start-up step: reads the death-ending table; 0, non-zero ends
// start-up.
// interim: the death-ending table is not read yet.
int endgameDeathEndingInit();
// Frees the table.
// interim: no table was read.
void endgameDeathEndingExit();
// Chooses the death narration shown later by the death screen.
// interim: no narration exists yet to choose from.
void endgameSetupDeathEnding(int reason);

// interim: the end-game slides and the finale.
void endgamePlaySlideshow();
void endgamePlayFinale();
// interim: the narration file of the chosen death ending ("folder\\name").
const char* endgameGetDeathEndingFileName();
