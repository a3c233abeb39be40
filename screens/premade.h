// The premade-character selection of a new game.
#pragma once

// Results of premade_select_run.
constexpr int kPremadeFailed = 0;
constexpr int kPremadeTaken = 2;
constexpr int kPremadeBack = 3;

// Runs the selection: 2 when the player took a character, 3 back, 0 on
// set-up failure.
// interim: no characters to choose from yet; the player's character is taken as it is.
int premade_select_run();
