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
