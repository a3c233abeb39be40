// The premade-character selection of a new game: three ready-made
// characters (face, statistics, biography) to browse, take, modify or
// replace by one made in the character editor. Each character shown is
// loaded into the player at once.
#pragma once

// Results of premade_select_run.
constexpr int kPremadeFailed = 0;
constexpr int kPremadeTaken = 2;
constexpr int kPremadeBack = 3;

// The longest character or biography file name, with its end.
constexpr int kPremadePathMax = 260;

// Runs the selection: 2 when the player took a character or completed one
// in the editor, 3 back, 0 when the screen could not be built or the game
// state ended it.
int premade_select_run();

// The window with its buttons and the first character: 1, or 0 after
// taking down what was made (0 also when it stands already).
int premade_select_window_init();
void premade_select_window_exit();
// Loads the current row's character into the player and draws it: 1, or 0
// when the character file did not load ('T' is then refused until a row
// loads).
int premade_select_show();
void premade_select_draw_face();
void premade_select_draw_stats();
void premade_select_draw_bio();
// The row shown (0..2).
int premade_select_current();
