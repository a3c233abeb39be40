// Game scripts: the script records of the map and the game, the script
// list, the per-frame script callback and the requests that scripts raise
// for the frame loop.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
int scr_init();
// New-game step.
void scr_reset();
// Shutdown step.
void scr_exit();
// Start-up step of the game's own scripts: 0, non-zero ends start-up.
int scr_game_init();
// New-game step of the game's own scripts.
void scr_game_reset();
// Shutdown step of the game's own scripts.
void scr_game_exit();
// Stops and resumes running scripts (the frame loop enables them while a
// game runs). 0, non-zero on failure.
int scr_disable();
int scr_enable();
// 1 while scripts run.
int scr_is_enabled();
// Carries out the requests that scripts raised during a pass of the frame
// loop (combat, world map, dialogue ...). 0.
int scripts_handle_requests();
