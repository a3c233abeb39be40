// The interface bar at the bottom of the map screen: its buttons, the item
// slot of the active hand, the hit point and armour class counters, the
// action point lights, the ammunition bar, the combat panel and the
// indicator boxes above its left end. The message monitor lives in its
// window (ui/monitor.h).
#pragma once

#include <cstdint>
#include <vector>

struct Object;
struct XFile;

// The bar window's place and size.
constexpr int kBarX = 0;
constexpr int kBarY = 379;
constexpr int kBarWidth = 640;
constexpr int kBarHeight = 100;

// What get_input returns for a left click on the item slot.
constexpr int kBarKeyUseItem = -20;

// Item slot actions.
enum ItemAction {
  kItemActionNone = 0,
  kItemActionPrimary = 1,
  kItemActionPrimaryAimed = 2,
  kItemActionSecondary = 3,
  kItemActionSecondaryAimed = 4,
  kItemActionReload = 5,
};

// Start-up, reset and shutdown with the map view. intface_init: 0, or -1
// when the bar exists already or something cannot be made.
int intface_init();
void intface_reset();
void intface_exit();
// The bar window id, -1 when there is none.
int intface_window();
// Saved-game block: enabled, hidden, active hand, combat panel open, four
// 32-bit big-endian integers. 0, or -1 (a load with a hand other than 0 or
// 1 is refused before the bar changes).
int intface_save(XFile* stream);
int intface_load(XFile* stream);

void intface_show();
void intface_hide();
int intface_is_hidden();
int intface_is_enabled();
// The bar's buttons and the monitor's scroll buttons on and off; the swap
// hands button always answers.
void intface_enable();
void intface_disable();
void intface_redraw();

// The counters (rolling when animated) and the lights; action points -1
// mean it is not the player's turn.
void intface_update_hit_points(int animate);
void intface_update_armor_class(int animate);
void intface_update_action_points(int action_points, int bonus_move_points);
void intface_update_ammo_bar();

// Re-reads both hands; an action of -1 keeps the default. -1 without a bar.
int intface_update_items(int animate, int left_action, int right_action);
void intface_get_item_actions(int* left_action, int* right_action);
int intface_toggle_hand(int animate);
int intface_cycle_item_action();
void intface_use_item();
int intface_active_hand();
int intface_get_active_item(Object** item);
// The active slot's attack: hit mode and aimed flag; -1 for a slot whose
// action is no attack, or without a bar.
int intface_get_attack(int* hit_mode, int* aimed);
void intface_invalidate_items();
int intface_reload_weapon();

// The combat panel beside the bar.
void intface_show_combat_panel(int animate);
void intface_hide_combat_panel(int animate);
void intface_combat_turn_start();
void intface_combat_turn_end();
int intface_combat_panel_open();

// The indicator boxes above the bar's left end.
int intface_refresh_indicators();
int intface_indicators_show();
int intface_indicators_hide();
int intface_indicators_init();
void intface_indicators_free();
void intface_indicators_reset();

// Rules of the bar, pure, for its users and tests.
// The unarmed hit mode of an empty hand (0 left, 1 right), primary or
// secondary, from the unarmed skill, agility, strength and level.
int intface_unarmed_hit_mode(int hand, bool secondary, int unarmed, int agility, int strength,
                             int level);
// The ammunition bar's level: amount / maximum x 70 rounded down, 0..70.
int intface_ammo_level(int amount, int maximum);
// One stretch of the hit point counter's roll: from, to, colour offset and
// step delay in ms.
struct CounterStretch {
  int from;
  int to;
  int colour;
  int delay;
};
// The stretches of a roll from `last` (shown in `colour`) to `hp` of `max`.
std::vector<CounterStretch> intface_hit_point_stretches(int last, int colour, int hp, int max);
// The delay of each step of a roll between two values.
int intface_counter_delay(int from, int to);
// Draws a counter at (x, y) of the bar: rolling from `from` to `to` a unit
// at a time with the step delay, or at once without one; both clamped to
// -999..999.
void intface_draw_counter(int x, int y, int from, int to, int colour, int delay);
