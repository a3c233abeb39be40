// Game scripts: the script records of the map and the game, the script
// list, the per-frame script callback and the requests that scripts raise
// for the frame loop.
#pragma once

struct Object;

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

// interim: creates an object's script from its prototype's script id; 0, or -1.
int obj_create_script(Object* object, int* sid);
// interim: a new object id.
int new_obj_id();
// interim: runs a procedure of a script.
int exec_script_proc(int sid, int proc);
// interim: removes every script record.
void scr_remove_all();
// interim: removes one script record; 0, or -1.
int scr_remove(int sid);
// interim: the owner slot and scripts.lst index of a script; 0, or -1 when absent.
int scr_ptr(int sid, Object*** owner, int* script_index);
// interim: detaches and attaches the player's script around a read of the player.
void scr_clear_dude_script();
void scr_set_dude_script();
// The procedure number of "destroy_p_proc".
constexpr int kScriptProcDestroy = 18;
