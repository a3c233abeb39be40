// The map mouse: the cursor image of every screen, the mouse modes of the
// map (move, command, attack, use an item or a skill on), the two cursor
// objects on the map (the hex cursor and the text marker beside it), the
// per-frame hover handler with edge scrolling and the actions shown once
// the pointer rests, the click handler and the action menu of a held
// button.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

// Cursor indexes of gmouse_set_cursor (0..26), each one interface art.
constexpr int kMouseCursorNone = 0;  // the cursor objects on the map show the pointer
constexpr int kMouseCursorArrow = 1;
constexpr int kMouseCursorSmallUp = 2;
constexpr int kMouseCursorSmallDown = 3;
constexpr int kMouseCursorScrollFirst = 4;  // north-west, then clockwise to west (11)
constexpr int kMouseCursorScrollLast = 11;
constexpr int kMouseCursorBlockedFirst = 12;  // a scroll cursor + 8: cannot scroll further
constexpr int kMouseCursorBlockedLast = 19;
constexpr int kMouseCursorBlockedShift = 8;
constexpr int kMouseCursorCrosshair = 20;
constexpr int kMouseCursorPick = 21;
constexpr int kMouseCursorUseOn = 23;
constexpr int kMouseCursorWait = 25;        // animated busy cursor
constexpr int kMouseCursorCombatWait = 26;  // animated wait cursor
constexpr int kMouseCursorCount = 27;

// Mouse modes; the hex cursor object shows the mode's art.
constexpr int kMouseModeMove = 0;
constexpr int kMouseModeCommand = 1;
constexpr int kMouseModeCrosshair = 2;
constexpr int kMouseModeUseItem = 3;
constexpr int kMouseModeSkillFirst = 4;  // 4..10 use a skill on
constexpr int kMouseModeSkillLast = 10;

// Actions of the action menu and the command-mode icon; the inventory's
// menus use the same numbers and icons.
enum MouseAction {
  kMouseActionCancel = 0,
  kMouseActionDrop = 1,
  kMouseActionUseOn = 2,
  kMouseActionLook = 3,
  kMouseActionRotate = 4,
  kMouseActionTalk = 5,
  kMouseActionUse = 6,
  kMouseActionUnload = 7,
  kMouseActionSkill = 8,
  kMouseActionPush = 9,
};
constexpr int kMouseActionCount = 10;
// The most entries an action menu shows.
constexpr int kMouseMenuMax = 9;

// The map view's part of the screen: the whole width, above the bar.
constexpr int kMouseViewWidth = 640;
constexpr int kMouseViewHeight = 380;

// The text marker (shows the move cost) and the hex cursor object; they
// live off the map from start-up to exit and are never saved.
extern Object* obj_mouse;
extern Object* obj_mouse_flat;

// Set by the game's input handler while the left button was pressed on a
// screen edge and is still held.
extern int gmouse_edge_press;

// Lifecycle: 0, or -1.
int gmouse_init();
int gmouse_reset();
void gmouse_exit();

// Switching the map mouse on and off (bit 0 of flags keeps edge scrolling).
void gmouse_enable();
void gmouse_disable(int flags);
int gmouse_is_enabled();
void gmouse_enable_scrolling();
void gmouse_disable_scrolling();
int gmouse_scrolling_enabled();
void gmouse_set_click_to_scroll(int on);
int gmouse_click_to_scroll();
// 1 while scrolling is allowed, the pointer is on a screen edge and a
// scroll arrow shows; the game ignores keys meanwhile.
int gmouse_at_scroll_edge();

// The cursor image: 0 when it changed, -1 otherwise.
int gmouse_set_cursor(int cursor);
int gmouse_get_cursor();

void gmouse_set_mode(int mode);
int gmouse_get_mode();
void gmouse_cycle_mode();
void gmouse_allow_mode_changes();
void gmouse_forbid_mode_changes();
int gmouse_mode_changes_allowed();
// Forgets the pointer position and runs the hover handler at once.
void gmouse_refresh_hover();

// The cursor objects.
void gmouse_show_hex_cursor();
void gmouse_hide_hex_cursor();
int gmouse_hex_cursor_visible();
// The text marker's art: -1 before start-up, for art that does not exist
// or the art it has; else the result of obj_change_fid.
int gmouse_set_hex_cursor_fid(int fid);
void gmouse_reset_hex_cursor();
int gmouse_get_hex_cursor_fid();

// Forgets an object being destroyed (a destruction listener of obj_destroy).
void gmouse_forget_object(Object* object);

// The object under the pointer on the elevation whose pid type is `type`
// (0..5, -1 any, where roofs hide what lies beneath them), the player only
// with `include_player`; null when none lies there.
Object* gmouse_pick_object(int type, int include_player, int elevation);
// 1 for scenery whose prototype is a door.
int gmouse_is_door(Object* object);

// The command-mode cursor image: the arrow with the action's icon beside
// it, kept inside the limits (screen width, view height). 0, or -1.
int gmouse_draw_action_icon(int x, int y, int action, int width_limit, int height_limit);
void gmouse_get_action_icon_offset(int* x, int* y);
// The action menu image: the arrow and a column of `count` (1..9) icons,
// the first highlighted. 0, or -1.
int gmouse_open_action_menu(int x, int y, const int* actions, int count, int width_limit,
                            int height_limit);
// Highlights row `row` of the open menu: 0, or -1 outside the rows.
int gmouse_highlight_action(int row);
void gmouse_get_action_menu_offset(int* x, int* y);
// The art ids of an action's icon and its highlighted form (-1 for no action).
int gmouse_action_icon_fid(int action, int highlighted);

// Re-reads preferences.item_highlight when the key exists.
void gmouse_load_item_highlight();

// The background process of the map view, and every mouse event of the map
// screen (the pointer position and the MouseButtons bits).
void gmouse_handle_hover();
void gmouse_handle_click(int x, int y, int buttons);
