// The map mouse's pointer side: cursors, modes, the cursor objects and
// where they stand, picking, edge scrolling and the hover handler with its
// rest actions. The canvases, clicks and the action menu are in
// ui/gmouse_menu.cpp.
#include "ui/gmouse.h"

#include "files/config.h"
#include "files/textfmt.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "ui/gmouse_internal.h"
#include "ui/intface.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"
#include "world/tile_draw.h"

// Decides what the mouse looks like over the map and what it tells the player when it comes to
// rest. gmouse_handle_hover drives it: it tries the screen edges first, then tells the map view
// from other windows, places the cursor objects, and after kMouseRestMs without movement runs the
// rest action of the current mode once. The cursor, the mode, the timers and the highlighted item
// live in gmouse_state, which the code here reaches as `s`. gmouse_init has to come first, as
// setting cursors or modes is refused before it. Changed rectangles are joined so that one repaint
// covers them.
MapMouseState gmouse_state;
// Stands at a fixed offset from the hex under the pointer in move mode. Its picture is blank until
// gmouse_set_hex_cursor_fid gives it another.
Object* obj_mouse = nullptr;
// The main cursor object: the outlined hex in move mode, the mode's icon at the pointer in the
// others. Resting may swap its picture for a canvas with an action or a hit chance.
Object* obj_mouse_flat = nullptr;
// Consulted only with click-to-scroll on, where 0 means that an edge must not scroll yet.
int gmouse_edge_press = 0;

namespace {

MapMouseState& s = gmouse_state;

// The art of each cursor index.
constexpr int kCursorArt[kMouseCursorCount] = {
    266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 330, 331,
    329, 328, 332, 334, 333, 335, 279, 280, 281, 293, 310, 278, 295,
};

// The objects' flags: not saved, not blocking, never removed, light and
// shots pass.
constexpr int32_t kCursorObjectFlags =
    kObjectNoSave | kObjectNoBlock | kObjectNoRemove | kObjectLightThru | kObjectShootThru;
// The hex cursor's outline: red, translucent.
constexpr int kHexCursorOutline = 0x40000002;
// The outline of an item the pointer rests on.
constexpr int kItemHoverOutline = 0x10;
// The marker stands this far right of and below the hex's corner.
constexpr int kMarkerDx = 16;
constexpr int kMarkerDy = 15;

// Cursor objects placed once the mouse module exists, looked up by the
// destruction listener.
bool listening = false;

bool is_animated(int cursor) {
  return cursor == kMouseCursorWait || cursor == kMouseCursorCombatWait;
}
bool is_scroll_arrow(int cursor) {
  return cursor >= kMouseCursorScrollFirst && cursor <= kMouseCursorBlockedLast;
}
bool in_combat() { return (combat_state & kCombatRunning) != 0; }

// Until `have` is set, `into` may hold anything, so the first rectangle is copied and only later
// ones are united with it.
void join(Rect* into, bool* have, const Rect& r) {
  if (*have) {
    rect_union(into, &r, into);
  } else {
    *into = r;
    *have = true;
  }
}

void forget_destroyed(Object* object) { gmouse_forget_object(object); }

// Remove the outline of the item the pointer rested on.
void drop_highlight(Rect* rect, bool* have) {
  if (s.highlighted == nullptr) return;
  Rect r;
  obj_remove_outline(s.highlighted, &r);
  join(rect, have, r);
  s.highlighted = nullptr;
}

// The edge test of the hover handler: on an edge the cursor that showed
// before is remembered (unless it was a scroll arrow); off the edges a
// remembered cursor is shown again and forgotten.
enum class EdgeStep { kOff, kOnEdge, kRestored };
EdgeStep edge_step(int x, int y) {
  // Read before gmouse_edge_scroll, which may put up a scroll arrow. If the pointer stays on the
  // edge, the next call finds an arrow here and keeps the cursor remembered first.
  const int before = s.cursor;
  if (gmouse_edge_scroll(x, y) == 0) {
    if (!is_scroll_arrow(before)) s.restore_cursor = before;
    return EdgeStep::kOnEdge;
  }
  if (s.restore_cursor == -1) return EdgeStep::kOff;
  const int cursor = s.restore_cursor;
  s.restore_cursor = -1;
  gmouse_set_cursor(cursor);
  return EdgeStep::kRestored;
}

int read_preference(const char* key, int fallback) {
  // Starts as the fallback, which stays if config_get_value writes nothing.
  int value = fallback;
  config_get_value(&game_config, "preferences", key, &value);
  return value;
}

// The rest actions --------------------------------------------------------------------

void rest_move() {
  if (obj_dude == nullptr || obj_mouse_flat == nullptr) return;
  const int hexes = anim_make_path(obj_dude, obj_dude->tile, obj_mouse_flat->tile, nullptr, 1);
  char text[16] = "";
  int color = color_table[color_rgb555(31, 31, 31)];
  if (hexes == 0) {
    snprintf(text, sizeof(text), "X");
    color = color_table[color_rgb555(31, 0, 0)];
  } else if (in_combat()) {
    // The free move is taken off first: a cost of 5 with 2 free shows 3, and with only 2 action
    // points left that turns into an X. Outside combat the text stays empty unless there is no
    // path.
    int cost = critter_movement_cost(obj_dude, hexes) - combat_free_move;
    if (cost < 0) cost = 0;
    if (cost > obj_dude->data.critter.combat.ap) {
      snprintf(text, sizeof(text), "X");
      color = color_table[color_rgb555(31, 0, 0)];
    } else {
      snprintf(text, sizeof(text), "%d", cost);
    }
  }
  gmouse_draw_move_cost(text, color);
  Rect rect;
  obj_bound(obj_mouse_flat, &rect);
  Rect marker;
  obj_bound(obj_mouse, &marker);
  rect_union(&rect, &marker, &rect);
  gmouse_refresh(&rect);
}

// Chooses the icon that appears when the pointer rests on an object in command mode; -1 means no
// icon. Critters are tested in order: the player's own, then one that can talk, then the rest,
// which are used unless the prototype forbids looting.
int default_action(Object* object) {
  switch (proto_type(object->pid)) {
    case kObjTypeItem:
      return kMouseActionUse;
    case kObjTypeCritter:
      if (object == obj_dude) return kMouseActionRotate;
      if (obj_action_can_talk_to(object) != 0) {
        return in_combat() ? kMouseActionLook : kMouseActionTalk;
      }
      return critter_proto_flag_test(object->pid, kCritterFlagNoLoot) != 0 ? kMouseActionLook
                                                                           : kMouseActionUse;
    case kObjTypeScenery:
      return obj_action_can_use(object) != 0 ? kMouseActionUse : kMouseActionLook;
    case kObjTypeWall:
      return kMouseActionLook;
    default:
      return -1;
  }
}

void rest_command(int x, int y) {
  Object* object = gmouse_pick_object(-1, 1, map_elevation);
  if (object == nullptr) return;
  const int action = default_action(object);
  if (action != -1) {
    Rect rect{0, 0, -1, -1};
    bool have = false;
    // `highlighted` is set only when the outline was really made, so drop_highlight and
    // gmouse_forget_object remove just the outlines put up here.
    if (proto_type(object->pid) == kObjTypeItem && s.item_highlight == 1 &&
        obj_outline_object(object, kItemHoverOutline, &rect) == 0) {
      have = true;
      s.highlighted = object;
    }
    if (gmouse_draw_action_icon(x, y, action, kMouseViewWidth, kMouseViewHeight) == 0) {
      Rect changed;
      if (obj_change_fid(obj_mouse_flat, gmouse_interface_fid(kArtActionCanvas), &changed) == 0) {
        join(&rect, &have, changed);
      }
      // The canvas's shift moved: the object stands anew at the pointer.
      if (gmouse_place_cursor_objects(x, y, map_elevation, &changed) == 0) {
        join(&rect, &have, changed);
      }
      // Joined in any case, because the canvas holds a new drawing even when neither call above
      // reports a change.
      obj_bound(obj_mouse_flat, &changed);
      join(&rect, &have, changed);
    }
    if (have) gmouse_refresh(&rect);
  }
  // Resting again on the same object does not repeat its description.
  if (object != s.looked_at) {
    s.looked_at = object;
    obj_look_at(obj_dude, object);
  }
}

// The to-hit text's colours by target: door, own team, another team; each
// possible and not.
struct ToHitColours {
  int possible;
  int impossible;
};
// These are 15-bit colours and no palette indices yet; rest_attack looks the chosen one up in
// color_table when it draws.
constexpr ToHitColours kDoorColours = {color_rgb555(17, 17, 17), color_rgb555(31, 15, 15)};
constexpr ToHitColours kTeamColours = {color_rgb555(31, 23, 15), color_rgb555(17, 23, 17)};
constexpr ToHitColours kFoeColours = {color_rgb555(31, 31, 31), color_rgb555(31, 0, 0)};

Object* attack_target() {
  // Critters come first, and the player is left out of both searches. Anything else counts only if
  // it is a door.
  Object* target = gmouse_pick_object(kObjTypeCritter, 0, map_elevation);
  if (target != nullptr) return target;
  Object* other = gmouse_pick_object(-1, 0, map_elevation);
  return gmouse_is_door(other) != 0 ? other : nullptr;
}

void rest_attack(int x, int y) {
  Object* target = attack_target();
  if (target == nullptr) {
    Rect rect;
    // With nothing to aim at, an old hit chance is taken down by going back to the mode's own
    // picture.
    if (gmouse_restore_mode_art(&rect) == 0) gmouse_refresh(&rect);
    return;
  }
  if (read_preference("combat_looks", 0) != 0 && obj_examine(obj_dude, target) == -1) {
    obj_look_at(obj_dude, target);
  }
  int chance = 0;
  const bool possible = combat_player_to_hit_chance(target, &chance) != 0;
  const std::string text = possible ? text_format("%d%%", {text_arg(chance)}) : std::string(" X ");
  const ToHitColours* colours = &kFoeColours;
  // attack_target returns only critters and doors, so whatever is not a critter here is a door.
  if (proto_type(target->pid) != kObjTypeCritter) {
    colours = &kDoorColours;
  } else if (target->data.critter.combat.team == 0) {
    colours = &kTeamColours;
  }
  const int color = color_table[possible ? colours->possible : colours->impossible];
  if (gmouse_draw_to_hit(text.c_str(), color) == 0) {
    Rect rect;
    bool have = false;
    Rect changed;
    if (obj_change_fid(obj_mouse_flat, gmouse_interface_fid(kArtToHitCanvas), &changed) == 0) {
      join(&rect, &have, changed);
    }
    if (gmouse_place_cursor_objects(x, y, map_elevation, &changed) == 0) {
      join(&rect, &have, changed);
    }
    obj_bound(obj_mouse_flat, &changed);
    join(&rect, &have, changed);
    gmouse_refresh(&rect);
  }
  s.looked_at = target;
}

}  // namespace

// Shared helpers -------------------------------------------------------------------------

int gmouse_mode_art(int mode) {
  // Modes without a picture of their own, the skills among them, share the use-on picture.
  switch (mode) {
    case kMouseModeMove:
      return kArtModeMove;
    case kMouseModeCommand:
      return kArtModeCommand;
    case kMouseModeCrosshair:
      return kArtModeCrosshair;
    default:
      return kArtModeUseOn;
  }
}

bool gmouse_objects_shown() {
  return obj_mouse_flat != nullptr && (obj_mouse_flat->flags & kObjectHidden) == 0;
}

void gmouse_refresh(Rect* rect) { tile_refresh_rect(rect, map_elevation); }

// Lifecycle ---------------------------------------------------------------------------------

int gmouse_init() {
  if (s.initialised) return -1;
  // The objects come before `initialised`, and the flag before the cursor, because
  // gmouse_set_cursor refuses to work until it is set.
  if (gmouse_cursor_objects_init() == -1) return -1;
  s.initialised = true;
  s.enabled = true;
  gmouse_set_cursor(kMouseCursorArrow);
  return 0;
}

int gmouse_reset() {
  if (!s.initialised || !s.objects_made) return -1;
  // Has to be allowed first, or gmouse_set_mode below would do nothing.
  s.mode_changes = true;
  gmouse_set_hex_cursor_fid(gmouse_interface_fid(kArtMarkerBlank));
  gmouse_set_mode(kMouseModeMove);
  gmouse_show_hex_cursor();
  s.last_x = -1;
  s.last_y = -1;
  s.rest_done = false;
  s.moved_at = get_time();
  gmouse_load_item_highlight();
  // gmouse_enable puts up kMouseCursorNone, so the arrow is set after it.
  if (!s.enabled) gmouse_enable();
  s.scrolling = true;
  gmouse_set_cursor(kMouseCursorArrow);
  s.anim_frame = 0;
  s.anim_time = 0;
  gmouse_edge_press = 0;
  return 0;
}

void gmouse_exit() {
  if (!s.initialised) return;
  mouse_hide();
  // The shape was taken from the locked cursor art, so it is dropped before that art is unlocked
  // below.
  mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
  gmouse_cursor_objects_exit();
  if (s.cursor_handle != nullptr) art_unlock(s.cursor_handle);
  s.cursor_handle = nullptr;
  s.initialised = false;
  s.enabled = false;
  s.cursor = -1;
}

int gmouse_cursor_objects_init() {
  if (s.objects_made) return -1;
  if (obj_new(&obj_mouse, gmouse_interface_fid(kArtMarkerBlank), -1) == -1) return -1;
  if (obj_new(&obj_mouse_flat, gmouse_interface_fid(kArtMoveCostCanvas), -1) == -1 ||
      obj_outline_object(obj_mouse_flat, kHexCursorOutline, nullptr) == -1 ||
      gmouse_load_menu_art() == -1) {
    // The globals are cleared before the objects are destroyed, so nothing run by the destruction
    // finds a pointer to a dying object there. The second pointer may still be null.
    Object* made[] = {obj_mouse, obj_mouse_flat};
    obj_mouse = nullptr;
    obj_mouse_flat = nullptr;
    for (Object* o : made) {
      if (o != nullptr) obj_destroy(o, nullptr);
    }
    return -1;
  }
  obj_mouse->flags |= kCursorObjectFlags;
  obj_mouse_flat->flags |= kCursorObjectFlags;
  obj_toggle_flat(obj_mouse_flat, nullptr);
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  gmouse_place_cursor_objects(x, y, map_elevation, nullptr);
  s.objects_made = true;
  gmouse_load_item_highlight();
  // `listening` outlives the objects, so making them anew does not register the listener twice.
  if (!listening && obj_add_destroy_listener(forget_destroyed) == 0) listening = true;
  return 0;
}

void gmouse_cursor_objects_exit() {
  if (!s.objects_made) return;
  gmouse_free_menu_art();
  Object* objects[] = {obj_mouse, obj_mouse_flat};
  obj_mouse = nullptr;
  obj_mouse_flat = nullptr;
  for (Object* o : objects) {
    if (o == nullptr) continue;
    // The objects carry a flag against removal, which is lifted before they are destroyed.
    o->flags &= ~kObjectNoRemove;
    obj_destroy(o, nullptr);
  }
  s.highlighted = nullptr;
  s.looked_at = nullptr;
  s.objects_made = false;
}

// Switching ---------------------------------------------------------------------------------

void gmouse_enable() {
  if (s.enabled) return;
  // Forgetting the cursor makes gmouse_set_cursor act even when kMouseCursorNone already shows.
  s.cursor = -1;
  gmouse_set_cursor(kMouseCursorNone);
  s.scrolling = true;
  s.enabled = true;
  s.restore_cursor = -1;
}

// Bit 0 of `flags` keeps edge scrolling alive while the rest is off: 1 leaves it on, 0 stops it.
void gmouse_disable(int flags) {
  if (!s.enabled) return;
  gmouse_set_cursor(kMouseCursorNone);
  s.enabled = false;
  s.scrolling = (flags & 1) != 0;
}

int gmouse_is_enabled() { return s.enabled ? 1 : 0; }
void gmouse_enable_scrolling() { s.scrolling = true; }
void gmouse_disable_scrolling() { s.scrolling = false; }
int gmouse_scrolling_enabled() { return s.scrolling ? 1 : 0; }

void gmouse_set_click_to_scroll(int on) {
  if ((on != 0) != s.click_to_scroll) {
    s.click_to_scroll = on != 0;
    gmouse_edge_press = 0;
  }
}

int gmouse_click_to_scroll() { return s.click_to_scroll ? 1 : 0; }

// Being on the border is not enough: a scroll arrow must show as well, so an edge still waiting
// for its click can answer 0.
int gmouse_at_scroll_edge() {
  if (!s.scrolling) return 0;
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  const bool edge =
      x == scr_size.ulx || x == scr_size.lrx || y == scr_size.uly || y == scr_size.lry;
  return edge && is_scroll_arrow(s.cursor) ? 1 : 0;
}

// Cursor and mode ---------------------------------------------------------------------------

int gmouse_set_cursor(int cursor) {
  if (!s.initialised || cursor < 0 || cursor >= kMouseCursorCount) return -1;
  // A cursor that already shows is refused, except for the animated ones, which may have a frame
  // due, and the arrow, which is set again.
  if (cursor == s.cursor && !is_animated(cursor) && cursor != kMouseCursorArrow) return -1;
  CacheEntry* handle = nullptr;
  Art* art = art_lock(gmouse_interface_fid(kCursorArt[cursor]), &handle);
  if (art == nullptr) return -1;
  int frame = 0;
  if (is_animated(cursor)) {
    if (gmouse_objects_shown()) gmouse_hide_hex_cursor();
    const int fps = art_frame_fps(art);
    // 10 frames a second give 100 ms; a rate of 0 or less falls back to the same 100 ms.
    const uint32_t period = fps > 0 ? 1000u / uint32_t(fps) : 100u;
    const uint32_t now = get_time();
    // A cursor that starts to show is shown at once, from its first frame;
    // only its further steps wait for their period.
    if (cursor != s.cursor) {
      s.anim_frame = 0;
    } else if (elapsed_between(now, s.anim_time) < period) {
      art_unlock(handle);
      return -1;
    }
    // Wraps before use: with 3 frames the counter goes 0, 1, 2, and the 3 it then holds becomes 0.
    if (s.anim_frame >= art_frame_count(art)) s.anim_frame = 0;
    frame = s.anim_frame;
    s.anim_time = now;
    ++s.anim_frame;
  }
  int width = 0;
  int height = 0;
  int shift_x = 0;
  int shift_y = 0;
  uint8_t* pixels = art_frame_data(art, frame, 0);
  art_frame_width_height(art, frame, 0, &width, &height);
  art_direction_shift(art, 0, &shift_x, &shift_y);
  // The hot spot is the picture's bottom centre less the art's shift: 20 x 30 pixels with no shift
  // give (10, 29).
  if (pixels == nullptr || mouse_set_shape(pixels, width, height, width, width / 2 - shift_x,
                                           height - 1 - shift_y, 0) == -1) {
    art_unlock(handle);
    return -1;
  }
  // The old art is unlocked only now, when the new shape is in place. The new handle stays locked
  // for as long as its cursor shows.
  if (s.cursor_handle != nullptr) art_unlock(s.cursor_handle);
  s.cursor_handle = handle;
  s.cursor = cursor;
  return 0;
}

int gmouse_get_cursor() { return s.cursor; }

void gmouse_set_mode(int mode) {
  if (!s.initialised || !s.mode_changes || mode == s.mode) return;
  if (mode < kMouseModeMove || mode > kMouseModeSkillLast) return;
  gmouse_set_hex_cursor_fid(gmouse_interface_fid(kArtMarkerBlank));
  Rect rect;
  // If the picture cannot be changed, the old mode stays in force, since s.mode is written only
  // afterwards.
  if (obj_change_fid(obj_mouse_flat, gmouse_interface_fid(gmouse_mode_art(mode)), &rect) == -1) {
    return;
  }
  const int previous = s.mode;
  // Placed for the new mode: on the hex in move mode, at the pointer in the others.
  s.mode = mode;
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  Rect placed;
  if (gmouse_place_cursor_objects(x, y, map_elevation, &placed) == 0) {
    rect_union(&rect, &placed, &rect);
  }
  Rect outline;
  // The outline belongs to the hex of move mode, so it is switched only when entering or leaving
  // that mode.
  if (mode == kMouseModeMove) {
    if (obj_enable_outline(obj_mouse_flat, &outline) == 0) rect_union(&rect, &outline, &rect);
  } else if (previous == kMouseModeMove) {
    if (obj_disable_outline(obj_mouse_flat, &outline) == 0) rect_union(&rect, &outline, &rect);
  }
  s.rest_done = false;
  s.moved_at = get_time();
  gmouse_refresh(&rect);
  if (mode == kMouseModeCrosshair) {
    combat_outlines_show();
  } else if (previous == kMouseModeCrosshair) {
    combat_outlines_hide();
  }
}

int gmouse_get_mode() { return s.mode; }

void gmouse_cycle_mode() {
  // Goes round the first three modes, and a higher mode drops back among them: 5 gives 6 % 3 = 0.
  // The crosshair gives way to move mode outside combat and with an active item other than a
  // weapon; an empty hand keeps it.
  int next = (s.mode + 1) % 3;
  if (next == kMouseModeCrosshair) {
    if (!in_combat()) {
      next = kMouseModeMove;
    } else {
      Object* item = nullptr;
      if (intface_get_active_item(&item) == 0 && item != nullptr &&
          item_get_type(item) != kItemTypeWeapon) {
        next = kMouseModeMove;
      }
    }
  }
  gmouse_set_mode(next);
}

void gmouse_allow_mode_changes() { s.mode_changes = true; }
void gmouse_forbid_mode_changes() { s.mode_changes = false; }
int gmouse_mode_changes_allowed() { return s.mode_changes ? 1 : 0; }

void gmouse_refresh_hover() {
  // Over the map view the impossible position makes the handler treat this call as a movement,
  // which takes down the old rest display and starts the wait anew.
  s.last_x = -1;
  s.last_y = -1;
  s.rest_done = false;
  s.moved_at = 0;
  gmouse_handle_hover();
}

// The cursor objects -------------------------------------------------------------------------

void gmouse_show_hex_cursor() {
  if (!s.objects_made) return;
  Rect rect;
  bool have = false;
  Rect r;
  if (obj_show(obj_mouse_flat, &r) == 0) join(&rect, &have, r);
  if (obj_show(obj_mouse, &r) == 0) join(&rect, &have, r);
  if (s.mode != kMouseModeMove && obj_disable_outline(obj_mouse_flat, &r) == 0) {
    join(&rect, &have, r);
  }
  if (gmouse_restore_mode_art(&r) == 0) join(&rect, &have, r);
  if (have) gmouse_refresh(&rect);
  s.rest_done = false;
  // Set back by the full wait, so a pointer that stays put gets its rest action without waiting
  // again.
  s.moved_at = get_time() - kMouseRestMs;
}

void gmouse_hide_hex_cursor() {
  if (!s.objects_made) return;
  Rect rect;
  bool have = false;
  Rect r;
  if (obj_hide(obj_mouse_flat, &r) == 0) join(&rect, &have, r);
  if (obj_hide(obj_mouse, &r) == 0) join(&rect, &have, r);
  if (have) gmouse_refresh(&rect);
}

int gmouse_hex_cursor_visible() { return gmouse_objects_shown() ? 1 : 0; }

int gmouse_set_hex_cursor_fid(int fid) {
  if (!s.initialised) return -1;
  // Also -1 when the marker already has this picture, so 0 tells the caller that something changed
  // and has to be repainted.
  if (obj_mouse == nullptr || art_exists(fid) == 0 || obj_mouse->fid == fid) return -1;
  return obj_change_fid(obj_mouse, fid, nullptr);
}

void gmouse_reset_hex_cursor() { gmouse_set_hex_cursor_fid(gmouse_interface_fid(kArtMarkerBlank)); }

int gmouse_get_hex_cursor_fid() { return obj_mouse != nullptr ? obj_mouse->fid : -1; }

int gmouse_restore_mode_art(Rect* rect) {
  if (obj_mouse_flat == nullptr) return -1;
  const int fid = gmouse_interface_fid(gmouse_mode_art(s.mode));
  if (obj_mouse_flat->fid == fid) return -1;
  return obj_change_fid(obj_mouse_flat, fid, rect) == 0 ? 0 : -1;
}

void gmouse_forget_object(Object* object) {
  if (object == nullptr) return;
  // The object must still exist here, as its outline is removed and the area to repaint comes from
  // that.
  if (object == s.highlighted) {
    Rect rect;
    obj_remove_outline(object, &rect);
    s.highlighted = nullptr;
    gmouse_refresh(&rect);
  }
  if (object == s.looked_at) s.looked_at = nullptr;
  if (object == s.menu_target) s.menu_target = nullptr;
}

int gmouse_place_cursor_objects(int x, int y, int elevation, Rect* rect) {
  if (obj_mouse == nullptr || obj_mouse_flat == nullptr) return -1;
  // The result is -1 also when nothing moved, and callers then skip the repaint. In move mode the
  // pointer snaps to its hex, and the marker stands beside it: a corner at (100, 50) puts it at
  // (116, 65).
  if (s.mode == kMouseModeMove) {
    const int tile = tile_from_screen(x, y, elevation);
    if (tile == -1) return -1;
    int hx = 0;
    int hy = 0;
    if (tile_to_screen(tile, &hx, &hy, elevation) == -1) return -1;
    const int msx = obj_mouse->sx;
    const int msy = obj_mouse->sy;
    const int melev = obj_mouse->elevation;
    const bool marker_off_grid = obj_mouse->tile == -1;
    Rect marker{0, 0, -1, -1};
    obj_move_to_screen(obj_mouse, hx + kMarkerDx, hy + kMarkerDy, elevation, &marker);
    // The marker counts as unmoved only if it already stood off the grid at this very place and
    // elevation.
    const bool marker_moved =
        !marker_off_grid || msx != obj_mouse->sx || msy != obj_mouse->sy || melev != elevation;
    const bool hex_moved = obj_mouse_flat->tile != tile || obj_mouse_flat->elevation != elevation;
    if (!marker_moved && !hex_moved) return -1;
    Rect hex{0, 0, -1, -1};
    if (hex_moved) obj_move_to_tile(obj_mouse_flat, tile, elevation, &hex);
    if (rect != nullptr) {
      *rect = marker;
      if (hex_moved) rect_union(rect, &hex, rect);
    }
    return 0;
  }
  CacheEntry* handle = nullptr;
  Art* art = art_lock(obj_mouse_flat->fid, &handle);
  int sx = 0;
  int sy = 0;
  // Shift and frame offset are added to the pointer's position: (5, -3) and (2, 1) with the
  // pointer at (100, 100) give (107, 98). Without art the object is placed right at the pointer.
  if (art != nullptr) {
    int fx = 0;
    int fy = 0;
    art_direction_shift(art, 0, &sx, &sy);
    art_frame_offset(art, 0, 0, &fx, &fy);
    sx += fx;
    sy += fy;
    art_unlock(handle);
  }
  const int old_sx = obj_mouse_flat->sx;
  const int old_sy = obj_mouse_flat->sy;
  const bool was_off_grid = obj_mouse_flat->tile == -1;
  const int old_elevation = obj_mouse_flat->elevation;
  Rect moved;
  if (obj_move_to_screen(obj_mouse_flat, x + sx, y + sy, elevation, &moved) == -1) return -1;
  if (was_off_grid && old_sx == obj_mouse_flat->sx && old_sy == obj_mouse_flat->sy &&
      old_elevation == elevation) {
    return -1;
  }
  if (rect != nullptr) *rect = moved;
  return 0;
}

// Picking -------------------------------------------------------------------------------

Object* gmouse_pick_object(int type, int include_player, int elevation) {
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  // A roof hides everything below it from a search for any type, unless the point hits
  // obj_see_through. A search for one type skips this test.
  if (type == -1 && tile_roof_hit(x, y, elevation) != 0 &&
      obj_hit_test(obj_see_through, x, y) == 0) {
    return nullptr;
  }
  ObjectUnderPoint* list = nullptr;
  const int count = obj_list_under_point(x, y, elevation, type, &list);
  Object* picked = nullptr;
  // Goes from the end of the list and remembers each candidate until one stops the search. A solid
  // pixel hit does; a transparent pixel, a see-through hit or a fallen critter gives way to the
  // next object but remains the answer if none follows. An item listed before a body is thus
  // picked instead of it.
  for (int i = count - 1; i >= 0; --i) {
    Object* o = list[i].object;
    if (o == obj_mouse || o == obj_mouse_flat) continue;
    if (o == obj_dude && include_player == 0) continue;
    picked = o;
    const int hit = list[i].flags;
    const bool down =
        proto_type(o->pid) == kObjTypeCritter &&
        (o->data.critter.combat.results & (kCombatResultKnockedOut | kCombatResultDead)) != 0;
    if ((hit & kHitPixel) != 0 && (hit & kHitSeeThrough) == 0 && !down) break;
  }
  obj_free_under_point_list(&list);
  return picked;
}

int gmouse_is_door(Object* object) {
  if (object == nullptr || proto_type(object->pid) != kObjTypeScenery) return 0;
  Proto* proto = nullptr;
  if (proto_ptr(object->pid, &proto) == -1) return 0;
  return proto->scenery.type == kSceneryTypeDoor ? 1 : 0;
}

void gmouse_load_item_highlight() {
  int value = 0;
  if (config_get_value(&game_config, "preferences", "item_highlight", &value) == 1) {
    s.item_highlight = value;
  }
}

// Edge scrolling ------------------------------------------------------------------------

int gmouse_edge_scroll(int x, int y) {
  // -1 means no edge or scrolling switched off. On an edge the answer is 0 even if the map cannot
  // move, so callers know where the pointer is.
  if (!s.scrolling) return -1;
  const bool left = x <= scr_size.ulx;
  const bool right = x >= scr_size.lrx;
  const bool top = y <= scr_size.uly;
  const bool bottom = y >= scr_size.lry;
  if (!left && !right && !top && !bottom) return -1;
  const int dx = left ? -1 : right ? 1 : 0;
  const int dy = top ? -1 : bottom ? 1 : 0;
  // The scroll cursor of each step, north-west clockwise to west.
  struct Edge {
    int dx;
    int dy;
    int cursor;
  };
  static constexpr Edge kEdges[] = {{-1, -1, 4}, {0, -1, 5}, {1, -1, 6},  {1, 0, 7},
                                    {1, 1, 8},   {0, 1, 9},  {-1, 1, 10}, {-1, 0, 11}};
  int cursor = kMouseCursorScrollFirst;
  for (const Edge& e : kEdges) {
    if (e.dx == dx && e.dy == dy) cursor = e.cursor;
  }
  if (s.click_to_scroll && gmouse_edge_press == 0) return 0;
  const int result = map_scroll(dx, dy);
  // Results other than 0 and -1 leave the cursor as it is.
  if (result == 0) {
    gmouse_set_cursor(cursor);
  } else if (result == -1) {
    gmouse_set_cursor(cursor + kMouseCursorBlockedShift);
  }
  return 0;
}

// The hover handler ----------------------------------------------------------------------

namespace {

// The cursors the pointer gives up for the map cursor over the map view.
bool turns_into_map_cursor(int cursor) {
  switch (cursor) {
    case kMouseCursorArrow:
    case kMouseCursorSmallUp:
    case kMouseCursorSmallDown:
    case kMouseCursorCrosshair:
    case kMouseCursorUseOn:
      return true;
    default:
      return false;
  }
}

}  // namespace

void gmouse_handle_hover() {
  if (!s.initialised) return;
  int x = 0;
  int y = 0;
  // An animated cursor takes over: map handling is left out, and setting the same cursor again
  // brings its next frame when due.
  if (is_animated(s.cursor)) {
    mouse_poll();
    mouse_get_position(&x, &y);
    if (s.scrolling && edge_step(x, y) != EdgeStep::kOff) return;
    gmouse_set_cursor(s.cursor);
    return;
  }
  mouse_get_position(&x, &y);
  if (!s.enabled) {
    if (s.scrolling) edge_step(x, y);
    return;
  }
  if (edge_step(x, y) == EdgeStep::kOnEdge) return;
  if (win_at_point(x, y) != map_view_window()) {
    if (s.cursor == kMouseCursorNone) {
      gmouse_hide_hex_cursor();
      gmouse_set_cursor(kMouseCursorArrow);
      // Leaving the map view ends the crosshair and the modes above it, except in combat.
      if (s.mode >= kMouseModeCrosshair && !in_combat()) gmouse_set_mode(kMouseModeMove);
    } else if (turns_into_map_cursor(s.cursor) && gmouse_objects_shown()) {
      // A pointer that jumps straight onto the bar's monitor finds its
      // arrows set before it comes here: the hex cursor goes all the same,
      // and comes back with the map cursor over the view.
      gmouse_hide_hex_cursor();
    }
    return;
  }
  if (turns_into_map_cursor(s.cursor)) gmouse_set_cursor(kMouseCursorNone);
  if (s.cursor == kMouseCursorNone && !gmouse_objects_shown()) gmouse_show_hex_cursor();
  Rect rect;
  if (gmouse_place_cursor_objects(x, y, map_elevation, &rect) == 0) gmouse_refresh(&rect);
  if (!gmouse_objects_shown() || s.editor) return;
  const uint32_t now = get_bk_time();
  if (x != s.last_x || y != s.last_y) {
    s.last_x = x;
    s.last_y = y;
    s.moved_at = now;
    s.rest_done = false;
    Rect undo{0, 0, -1, -1};
    bool have = false;
    Rect r;
    // The bounds are taken before the change, because gmouse_set_hex_cursor_fid reports no
    // rectangle and the old picture's area must be repainted.
    const bool marker_changed = obj_mouse->fid != gmouse_interface_fid(kArtMarkerBlank);
    if (marker_changed) obj_bound(obj_mouse, &r);
    if (gmouse_set_hex_cursor_fid(gmouse_interface_fid(kArtMarkerBlank)) == 0 && marker_changed) {
      join(&undo, &have, r);
    }
    if (gmouse_restore_mode_art(&r) == 0) join(&undo, &have, r);
    drop_highlight(&undo, &have);
    if (have) gmouse_refresh(&undo);
    return;
  }
  // Runs once per rest: rest_done stays set until the pointer moves or a mode change or reset
  // clears it.
  if (s.rest_done || elapsed_between(now, s.moved_at) < kMouseRestMs) return;
  switch (s.mode) {
    case kMouseModeMove:
      rest_move();
      break;
    case kMouseModeCommand:
      rest_command(x, y);
      break;
    case kMouseModeCrosshair:
      rest_attack(x, y);
      break;
    default:
      break;
  }
  s.moved_at = now;
  s.rest_done = true;
}
