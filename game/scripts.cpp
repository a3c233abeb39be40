#include "game/scripts.h"

namespace {
bool scripts_enabled = false;
}

// interim: no script list is read until the script manager is built.
int scr_init() { return 0; }

// interim: no script records exist yet.
void scr_reset() {}

// interim: no script records exist yet.
void scr_exit() {}

// interim: the game's own scripts are not loaded until the script manager is built.
int scr_game_init() { return 0; }

// interim: the game's own scripts are not loaded until the script manager is built.
void scr_game_reset() {}

// interim: the game's own scripts are not loaded until the script manager is built.
void scr_game_exit() {}

// interim: only the running flag is kept until the script manager is built.
int scr_disable() {
  scripts_enabled = false;
  return 0;
}

// interim: only the running flag is kept until the script manager is built.
int scr_enable() {
  scripts_enabled = true;
  return 0;
}

// interim: the flag kept by scr_enable and scr_disable.
int scr_is_enabled() { return scripts_enabled ? 1 : 0; }

// interim: no scripts run yet, so none can raise a request.
int scripts_handle_requests() { return 0; }

namespace {
int next_object_id = 18000;
}  // namespace

// interim: no script is made until the script manager is built.
int obj_create_script(Object* object, int* sid) {
  (void)object;
  *sid = -1;
  return -1;
}

// interim: ids count up from the player's until the script manager keeps them.
int new_obj_id() { return ++next_object_id; }

// interim: no script runs until the script manager is built.
int exec_script_proc(int sid, int proc) {
  (void)sid;
  (void)proc;
  return -1;
}

// interim: there are no script records to remove yet.
void scr_remove_all() {}

// interim: there are no script records to remove yet.
int scr_remove(int sid) {
  (void)sid;
  return -1;
}

// interim: no script record exists yet.
int scr_ptr(int sid, Object*** owner, int* script_index) {
  (void)sid;
  (void)owner;
  (void)script_index;
  return -1;
}

// interim: the player has no script record yet.
void scr_clear_dude_script() {}

// interim: the player has no script record yet.
void scr_set_dude_script() {}
