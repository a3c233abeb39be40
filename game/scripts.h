// Game scripts: the script records of the map and the game, the script
// list, the per-frame script callback and the requests that scripts raise
// for the frame loop.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
// interim: no script list is read until the script manager is built.
int scr_init();
// New-game step.
// interim: no script records exist yet.
void scr_reset();
// Shutdown step.
// interim: no script records exist yet.
void scr_exit();
// Start-up step of the game's own scripts: 0, non-zero ends start-up.
// interim: the game's own scripts are not loaded until the script manager is built.
int scr_game_init();
// New-game step of the game's own scripts.
// interim: the game's own scripts are not loaded until the script manager is built.
void scr_game_reset();
// Shutdown step of the game's own scripts.
// interim: the game's own scripts are not loaded until the script manager is built.
void scr_game_exit();
// Stops and resumes running scripts (the frame loop enables them while a
// game runs). 0, non-zero on failure.
// interim: only the running flag is kept until the script manager is built.
int scr_disable();
// interim: only the running flag is kept until the script manager is built.
int scr_enable();
// 1 while scripts run.
// interim: the flag kept by scr_enable and scr_disable.
int scr_is_enabled();
// Carries out the requests that scripts raised during a pass of the frame
// loop (combat, world map, dialogue ...). 0.
// interim: no scripts run yet, so none can raise a request.
int scripts_handle_requests();
