#include "ui/intface.h"

#include "files/db.h"
#include "platform/debug.h"

// interim: the message goes to the debug output until the interface bar is built.
void monitor_print(const char* text) { debug_printf("%s\n", text); }

namespace {
bool bar_enabled = true;
}  // namespace

// interim: the flag kept by intface_enable and intface_disable.
int intface_is_enabled() { return bar_enabled ? 1 : 0; }

// interim: only the flag is kept until the bar is built.
void intface_enable() { bar_enabled = true; }

// interim: only the flag is kept until the bar is built.
void intface_disable() { bar_enabled = false; }

// interim: there are no hands to switch yet.
void intface_toggle_hand(int /*animate*/) {}

// interim: there are no items yet.
void intface_cycle_item_action() {}

// interim: there are no items yet.
void intface_use_item() {}
// interim: there are no action-point lights until the interface bar is built.
void intface_update_action_points(int /*action_points*/, int /*free_moves*/) {}

// interim: the unarmed punch, not aimed, until the interface bar is built.
int intface_get_attack(int* hit_mode, int* aimed) {
  if (hit_mode != nullptr) *hit_mode = 0;
  if (aimed != nullptr) *aimed = 0;
  return 0;
}

namespace {
int32_t intface_save_words[4];
}  // namespace

// interim: the interface bar state words are held as they were read until the module is built.
int intface_save(XFile* stream) { return db_fwrite_int_count(stream, intface_save_words, 4); }

// interim: the interface bar state words are held as they were read until the module is built.
int intface_load(XFile* stream) { return db_fread_int_count(stream, intface_save_words, 4); }

// interim: there is no interface bar to redraw yet.
void intface_update_items(int /*animate*/) {}

// interim: the right hand until the interface bar is built.
int intface_active_hand() { return 1; }

// interim: there is no interface bar yet.
int intface_init() { return 0; }
// interim: there is no interface bar yet.
void intface_reset() {}
// interim: there is no interface bar yet.
void intface_exit() {}
// interim: there is no interface bar yet.
void intface_show() {}
// interim: there is no interface bar yet.
void intface_redraw() {}
// interim: there is no interface bar yet.
void intface_refresh_indicators() {}
// interim: there is no interface bar yet.
void intface_hide_combat_panel(int /*animate*/) {}

// interim: there is no interface bar yet.
void intface_show_combat_panel(int /*animate*/) {}
void intface_combat_turn_start() {}
void intface_combat_turn_end() {}
void intface_update_armor_class() {}

// interim: the hit-point counter is not drawn until the interface bar is built.
void intface_update_hit_points(int /*animate*/) {}
