// The interface bar at the bottom of the map screen, with the message
// monitor and the indicator boxes.
#pragma once

struct XFile;

// Appends a message to the monitor of the interface bar.
// interim: the message goes to the debug output until the interface bar is built.
void monitor_print(const char* text);

// interim: 1 while the bar's buttons are enabled.
int intface_is_enabled();
// interim: enables and disables the bar's buttons.
void intface_enable();
void intface_disable();
// interim: makes the other hand active.
void intface_toggle_hand(int animate);
// interim: the active item's next action.
void intface_cycle_item_action();
// interim: uses the item of the active hand.
void intface_use_item();
// interim: redraws the action-point lights; nothing until the interface bar is built.
void intface_update_action_points(int action_points, int free_moves);
// interim: the hit mode and aimed flag of the active item's action.
int intface_get_attack(int* hit_mode, int* aimed);
// interim: redraws the hit-point counter (animated or not); nothing until the bar is built.
void intface_update_hit_points(int animate);
// interim: saved-game row: interface bar state words (4 int32). 0, or -1.
int intface_save(XFile* stream);
int intface_load(XFile* stream);

// interim: redraws the item slots of the interface bar.
void intface_update_items(int animate);
// interim: the active hand (0 left, 1 right).
int intface_active_hand();
// interim: start-up, reset, shutdown and showing of the interface bar.
int intface_init();
void intface_reset();
void intface_exit();
void intface_show();
// interim: redraws the bar and rebuilds its indicator boxes; nothing until the bar is built.
void intface_redraw();
void intface_refresh_indicators();
// interim: closes the combat panel of the bar; nothing until the bar is built.
void intface_hide_combat_panel(int animate);
// interim: opens the combat panel of the bar; nothing until the bar is built.
void intface_show_combat_panel(int animate);
// interim: the bar's lights for the start and the end of the player's turn; nothing until the
// bar is built.
void intface_combat_turn_start();
void intface_combat_turn_end();
// interim: redraws the armour class box; nothing until the bar is built.
void intface_update_armor_class();
