// The map mouse: cursors, mouse modes, hover, clicks and edge scrolling on
// the map screen.
#pragma once

struct Object;

// Cursor indexes of gmouse_set_cursor.
constexpr int kMouseCursorNone = 0;
constexpr int kMouseCursorArrow = 1;
constexpr int kMouseCursorWait = 25;

// Start-up step: 0, or -1 (which ends start-up).
// interim: the map mouse is not built yet; start-up goes on.
int gmouse_init();
// New-game step: move mode, arrow cursor.
// interim: there is no mouse mode or cursor art yet.
void gmouse_reset();
// Shutdown step.
// interim: nothing was made.
void gmouse_exit();
// Sets the mouse cursor image (0..26); 0, or -1.
// interim: the index is checked, no cursor art is shown until the map mouse exists.
int gmouse_set_cursor(int cursor);

// interim: forgets an object the map mouse holds (it is being destroyed).
void gmouse_forget_object(Object* object);
// interim: the map mouse's two cursor objects, the hex outline and its
// companion; null until the map mouse makes them.
extern Object* obj_mouse;
extern Object* obj_mouse_flat;

// interim: a mouse event on the map (walk, use, talk, mode change); in move
// mode a left click walks the player to the hex under the mouse (again on
// the same hex: runs).
void gmouse_handle_click(int x, int y, int buttons);
// interim: 1 while the mouse stands on a screen edge with a scroll cursor.
int gmouse_at_scroll_edge();
// interim: set by the input handler when a left press lands on a screen edge.
extern int gmouse_edge_press;
// interim: the map-mouse mode (0..10) and the next one of move, command and crosshair.
void gmouse_set_mode(int mode);
int gmouse_get_mode();
void gmouse_cycle_mode();
// interim: the current cursor index.
int gmouse_get_cursor();
// interim: the map mouse on, and off (bit 0 of flags keeps edge scrolling).
void gmouse_enable();
void gmouse_disable(int flags);
// interim: the two hex-cursor objects shown, hidden, and whether they show.
void gmouse_show_hex_cursor();
void gmouse_hide_hex_cursor();
int gmouse_hex_cursor_visible();
// interim: the topmost object under the pointer on the elevation whose pid type is `type`
// (0..5, -1 any), the player only with `include_player`; null when none lies there.
Object* gmouse_pick_object(int type, int include_player, int elevation);
// interim: allows and forbids edge scrolling; nothing until the map mouse scrolls by itself.
void gmouse_enable_scrolling();
void gmouse_disable_scrolling();
