#include "ui/gmouse.h"

#include "game/anim_driver.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "rules/combat.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {
int mouse_mode = 0;
int mouse_cursor = 1;
bool hex_cursor_shown = false;
constexpr int kModeCount = 3;  // move, command, crosshair
}  // namespace

// interim: the map mouse is not built yet; start-up goes on.
int gmouse_init() { return 0; }

// interim: there is no mouse mode or cursor art yet.
void gmouse_reset() {}

// interim: nothing was made.
void gmouse_exit() {}

// interim: the map mouse holds no objects until it is built.
void gmouse_forget_object(Object* object) { (void)object; }

// interim: the map mouse makes no cursor objects until it is built.
Object* obj_mouse = nullptr;
Object* obj_mouse_flat = nullptr;
// interim: the index is checked and kept; no cursor art is shown until the map mouse exists.
int gmouse_set_cursor(int cursor) {
  if (cursor < 0 || cursor > 26) return -1;
  mouse_cursor = cursor;
  return 0;
}

int gmouse_edge_press = 0;

// interim: move mode only: a left click walks the player, with its action
// points as the limit in combat.
void gmouse_handle_click(int /*x*/, int /*y*/, int buttons) {
  if (mouse_mode != 0 || (buttons & kMouseLeftRelease) == 0 || obj_dude == nullptr) return;
  int limit = -1;
  if (isInCombat() != 0) limit = obj_dude->data.critter.combat.ap + combat_free_move;
  anim_move_player_to_mouse(limit);
}

// interim: there is no edge scrolling yet.
int gmouse_at_scroll_edge() { return 0; }

// interim: only the mode is kept until the map mouse is built.
void gmouse_set_mode(int mode) {
  if (mode >= 0 && mode <= 10) mouse_mode = mode;
}

// interim: the mode kept by gmouse_set_mode.
int gmouse_get_mode() { return mouse_mode; }

// interim: only the mode is kept until the map mouse is built.
void gmouse_cycle_mode() { mouse_mode = mouse_mode >= kModeCount - 1 ? 0 : mouse_mode + 1; }

// interim: the index last set.
int gmouse_get_cursor() { return mouse_cursor; }

// interim: the map mouse has nothing to switch yet.
void gmouse_enable() {}

// interim: the map mouse has nothing to switch yet.
void gmouse_disable(int /*flags*/) {}

// interim: only the flag is kept until the hex cursor is drawn.
void gmouse_show_hex_cursor() { hex_cursor_shown = true; }

// interim: only the flag is kept until the hex cursor is drawn.
void gmouse_hide_hex_cursor() { hex_cursor_shown = false; }

// interim: the flag kept by the two calls above.
int gmouse_hex_cursor_visible() { return hex_cursor_shown ? 1 : 0; }

// interim: the map mouse does not scroll by itself yet.
void gmouse_enable_scrolling() {}
void gmouse_disable_scrolling() {}

// interim: the topmost match on an opaque pixel, else the last one listed; no roofs or
// see-through area yet.
Object* gmouse_pick_object(int type, int include_player, int elevation) {
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  ObjectUnderPoint* list = nullptr;
  const int count = obj_list_under_point(x, y, elevation, -1, &list);
  Object* picked = nullptr;
  for (int i = count - 1; i >= 0; --i) {
    Object* o = list[i].object;
    if (o == obj_dude && include_player == 0) continue;
    if (type != -1 && proto_type(o->pid) != type) continue;
    picked = o;
    if ((list[i].flags & kHitPixel) != 0) break;
  }
  obj_free_under_point_list(&list);
  return picked;
}
