// The map mouse's images and clicks: the canvases locked for the program's
// life and composed in place (move cost, to-hit chance, the action icon and
// the action menu), the click handler of each mode and the action menu of a
// held left button.
#include <algorithm>
#include <cstring>

#include "files/config.h"
#include "game/anim_driver.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/gmouse_internal.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/skilldex.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

// Shorthand for the state shared with the rest of the map mouse code, so every write through s
// here is seen there as well.
MapMouseState& s = gmouse_state;

constexpr int kFont = 101;
constexpr char kMenuSound[] = "iaccuxx1";
// The pointer moves this many pixels up or down to move the highlight a row.
constexpr int kMenuRowStep = 10;
// Scan indices of the Shift keys, which invert the running preference.
constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;

// The icon art of each action; its highlighted form is the art before it.
constexpr int kActionIconArt[kMouseActionCount] = {253, 255, 257, 259, 261,
                                                   263, 265, 302, 304, 435};

// The skill of each skill mode (4..10).
constexpr int kModeSkill[] = {6, 7, 9, 10, 11, 12, 13};
// The skill of each skilldex choice 2..8 (choice 1 is sneaking, used at once).
constexpr int kSkilldexSkill[] = {9, 10, 11, 6, 7, 12, 13};
constexpr int kSkillSneak = 8;

// Indexed by CanvasSlot: entry i names the art that gmouse_load_menu_art locks into s.canvases[i],
// so the order here has to follow that enum.
const int kCanvasArt[kCanvasCount] = {kArtMenuCanvas, kArtActionCanvas, kArtToHitCanvas,
                                      kArtMarkerBlank, kArtMoveCostCanvas};

CursorCanvas& canvas(CanvasSlot slot) { return s.canvases[slot]; }

// A locked frame 0 of direction 0 of an interface art.
struct LockedFrame {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  // A true result leaves a cache lock that must be given back with release(). Callers may ignore a
  // false result, since put() draws nothing for null pixels.
  bool lock(int index) {
    pixels = art_lock_frame_data_size(gmouse_interface_fid(index), &handle, &width, &height);
    return pixels != nullptr;
  }
  // May be called on a frame that was never locked, or twice, because the handle is nulled. A
  // copied LockedFrame shares the one lock, so only one of the two copies may be released.
  void release() {
    if (handle != nullptr) art_unlock(handle);
    handle = nullptr;
    pixels = nullptr;
  }
};

// Copies a picture into the canvas at (x, y), clipped to both.
void put(const CursorCanvas& c, const uint8_t* src, int width, int height, int x, int y) {
  if (src == nullptr) return;
  // A negative position skips that many source pixels instead: a picture 10 wide at x = -3 starts
  // at source column 3, and 7 columns land at canvas column 0.
  int sx = 0;
  int sy = 0;
  if (x < 0) {
    sx = -x;
    x = 0;
  }
  if (y < 0) {
    sy = -y;
    y = 0;
  }
  const int w = std::min(width - sx, c.width - x);
  const int h = std::min(height - sy, c.height - y);
  // A picture wholly outside the canvas gives a zero or negative size here and must not reach the
  // copy.
  if (w <= 0 || h <= 0) return;
  // The source pitch is the full picture width, not the clipped w, or every row after the first
  // would be sheared.
  buf_to_buf(src + size_t(sy) * width + sx, w, h, width, c.pixels + size_t(y) * c.width + x,
             c.width);
}

void put(const CursorCanvas& c, const LockedFrame& f, int x, int y) {
  put(c, f.pixels, f.width, f.height, x, y);
}

// Writes into the locked art itself, so the shift holds for whoever draws that art while it stays
// locked. The fields are 16 bits wide.
void set_shift(const CursorCanvas& c, int x, int y) {
  frm_put<int16_t>(c.art, kFrmShiftX, int16_t(x));
  frm_put<int16_t>(c.art, kFrmShiftY, int16_t(y));
}

void clear(const CursorCanvas& c) {
  if (c.pixels != nullptr) std::memset(c.pixels, 0, size_t(c.size));
}

// Where the arrow and the column of icons go in a canvas: the arrow left of
// the icons, or mirrored right of them where the screen ends, and all of it
// raised where the bar begins. Sets the canvas's shift and the offsets.
struct Layout {
  int arrow_x = 0;
  int arrow_y = 0;
  int icons_x = 0;
  bool mirrored = false;
  int offset_x = 0;
  int offset_y = 0;
};
// With a limit of 640, x = 600, an arrow 15 wide and icons 40 wide, the right edge is 654. The
// layout is therefore mirrored: the icons start at 0, the arrow at 40, the horizontal shift
// changes sign and offset_x is 55.
Layout lay_out(const CursorCanvas& c, int x, int y, int aw, int iw, int column_h, int width_limit,
               int height_limit) {
  Layout l;
  int shift_x = c.width / 2;
  int shift_y = c.height - 1;
  if (x + aw + iw - 1 < width_limit) {
    l.icons_x = aw;
  } else {
    l.mirrored = true;
    l.arrow_x = iw;
    shift_x = -shift_x;
    l.offset_x = aw + iw;
  }
  if (y + column_h - 1 >= height_limit) {
    // For y = 350, a column 60 high and a limit of 379, t is 32 and the last row moves from 409 to
    // 377. The arrow goes down in the canvas by the same t that the canvas goes up, so it stays
    // level with the pointer.
    const int t = y + column_h + 1 - height_limit;
    l.arrow_y = t;
    shift_y -= t;
    l.offset_y = t;
  }
  set_shift(c, shift_x, shift_y);
  return l;
}

// Draws a text into a canvas region in font 101 and outlines it in black.
void put_text(const CursorCanvas& c, const char* text, int x, int y, int width, int color) {
  // The outline is added by the callers with buf_outline, because each of them outlines a
  // different part of its canvas.
  if (width <= 0 || y >= c.height || x >= c.width) return;
  const int old_font = text_get_font();
  text_set_font(kFont);
  const int h = text_height();
  // text_to_buf is given a width limit but no height, so a text that does not fit vertically is
  // left out rather than cut.
  if (y >= 0 && y + h <= c.height)
    text_to_buf(c.pixels + size_t(y) * c.width + x, text, width, c.width, color);
  text_set_font(old_font);
}

// Hand 1 is charged by hit mode 2 and hand 0 by hit mode 0, whatever action the bar has selected
// for the hand.
int active_hand_cost() {
  const int hit_mode = intface_active_hand() == 1 ? 2 : 0;
  return item_hit_mode_ap_cost(obj_dude, hit_mode, 0);
}

void rotate(Object* object) {
  Rect rect;
  // The rectangle is filled by the turn, so it is only read when the turn reports success.
  if (obj_inc_rotation(object, &rect) == 0) tile_refresh_rect(&rect, object->elevation);
}

void examine(Object* object) {
  // A refused examination (-1) falls back to the plain look, so the player still gets an answer.
  if (obj_examine(obj_dude, object) == -1) obj_look_at(obj_dude, object);
}

// Carries out the default action for what lies under the pointer, without a menu. The choice by
// object type resembles that of menu_actions and carry_out, so a change to one usually concerns
// the others.
void click_command() {
  Object* object = gmouse_pick_object(-1, 1, map_elevation);
  if (object == nullptr) return;
  switch (proto_type(object->pid)) {
    case kObjTypeItem:
      action_pick_up_object(obj_dude, object);
      break;
    case kObjTypeCritter:
      if (object == obj_dude) {
        // The player's own critter turns only while its art shows animation 0, so a click does not
        // turn it in the middle of another animation.
        if (art_fid_anim(obj_dude->fid) == 0) rotate(obj_dude);
      } else if (obj_action_can_talk_to(object) != 0) {
        // Talking is not started while combat runs; the click then examines the critter instead.
        if ((combat_state & kCombatRunning) == 0) {
          action_talk_to(obj_dude, object);
        } else {
          examine(object);
        }
      } else {
        action_loot_critter(obj_dude, object);
      }
      break;
    case kObjTypeScenery:
      if (obj_action_can_use(object) != 0) {
        action_use_object(obj_dude, object);
      } else {
        examine(object);
      }
      break;
    case kObjTypeWall:
      examine(object);
      break;
    default:
      break;
  }
}

void click_attack(int x, int y) {
  // A critter under the pointer wins. Only when there is none is the topmost pick of another kind
  // considered, and it counts only if it is a door.
  Object* target = gmouse_pick_object(kObjTypeCritter, 0, map_elevation);
  if (target == nullptr) {
    Object* other = gmouse_pick_object(-1, 0, map_elevation);
    if (gmouse_is_door(other) != 0) target = other;
  }
  if (target == nullptr) return;
  combat_player_attack_target(target);
  s.last_x = x;
  s.last_y = y;
  s.rest_done = true;
}

void click_use_item() {
  Object* object = gmouse_pick_object(-1, 1, map_elevation);
  Object* item = nullptr;
  if (object != nullptr && intface_get_active_item(&item) != -1) {
    if ((combat_state & kCombatRunning) != 0) {
      const int cost = active_hand_cost();
      // In combat the cost is compared first and paid only when the use did not return -1, so a
      // refused use costs nothing.
      if (cost <= obj_dude->data.critter.combat.ap &&
          action_use_item_on_object(obj_dude, object, item) != -1) {
        obj_dude->data.critter.combat.ap -= cost;
        // The points are read again after the action, which may have changed them since the check,
        // so the result is held at 0 or more.
        if (obj_dude->data.critter.combat.ap < 0) obj_dude->data.critter.combat.ap = 0;
        intface_update_action_points(obj_dude->data.critter.combat.ap, combat_free_move);
      }
    } else {
      action_use_item_on_object(obj_dude, object, item);
    }
  }
  // Reached on every path, even with nothing under the pointer or too few points: one click ends
  // the use-item mode.
  gmouse_set_cursor(kMouseCursorNone);
  gmouse_set_mode(kMouseModeMove);
}

void click_skill() {
  Object* object = gmouse_pick_object(-1, 1, map_elevation);
  if (object != nullptr &&
      skill_use(obj_dude, object, kModeSkill[s.mode - kMouseModeSkillFirst]) == -1) {
    // A refused skill keeps the mode and its cursor, so the player can click another target. A
    // click on nothing leaves the mode.
    return;
  }
  gmouse_set_cursor(kMouseCursorNone);
  gmouse_set_mode(kMouseModeMove);
}

void click_move() {
  // -1 stands for no limit outside combat. In combat the limit is the action points plus the free
  // moves: 5 points and 2 free moves give 7.
  int limit = -1;
  if ((combat_state & kCombatRunning) != 0 && obj_dude != nullptr) {
    limit = obj_dude->data.critter.combat.ap + combat_free_move;
  }
  // Stays 0, walking, if the preference cannot be read.
  int running = 0;
  config_get_value(&game_config, "preferences", "running", &running);
  if (kb_key_state(kScanLeftShift) != 0 || kb_key_state(kScanRightShift) != 0) {
    running = running != 0 ? 0 : 1;
  }
  if (running != 0) {
    anim_run_player_to_mouse(limit);
  } else {
    anim_move_player_to_mouse(limit);
  }
}

}  // namespace

// Canvases -------------------------------------------------------------------------------

int gmouse_load_menu_art() {
  for (int i = 0; i < kCanvasCount; ++i) {
    CursorCanvas& c = s.canvases[i];
    // The slot is overwritten without unlocking what it held, so gmouse_free_menu_art has to run
    // before the canvases are loaded a second time.
    c = CursorCanvas{};
    c.art = art_lock(gmouse_interface_fid(kCanvasArt[i]), &c.handle);
    int width = 0;
    int height = 0;
    if (c.art != nullptr) {
      // Points into the locked art, so it is valid only as long as the handle is held.
      c.pixels = art_frame_data(c.art, 0, 0);
      art_frame_width_height(c.art, 0, 0, &width, &height);
    }
    if (c.art == nullptr || c.pixels == nullptr || width <= 0 || height <= 0) {
      // The art can be locked and still have an unusable frame, so its own handle is returned
      // before the earlier slots are undone. A failure leaves no canvas loaded.
      if (c.handle != nullptr) art_unlock(c.handle);
      c = CursorCanvas{};
      for (int j = 0; j < i; ++j) {
        art_unlock(s.canvases[j].handle);
        s.canvases[j] = CursorCanvas{};
      }
      return -1;
    }
    c.width = width;
    c.height = height;
    c.size = width * height;
  }
  return 0;
}

void gmouse_free_menu_art() {
  for (CursorCanvas& c : s.canvases) {
    if (c.handle != nullptr) art_unlock(c.handle);
    // Nulls the pixels, which makes the functions that compose a canvas from scratch return -1
    // until the art is loaded again.
    c = CursorCanvas{};
  }
}

int gmouse_draw_move_cost(const char* text, int color) {
  const CursorCanvas& c = canvas(kCanvasMoveCost);
  if (c.pixels == nullptr) return -1;
  clear(c);
  if (text != nullptr && text[0] != '\0') {
    const int old_font = text_get_font();
    text_set_font(kFont);
    // Centres the text: 16 pixels in a canvas 40 wide start at column 12. A text wider than the
    // canvas starts at column 0 and is cut on the right.
    const int x = std::max(0, (c.width - text_width(text)) / 2);
    const int y = std::max(0, (c.height - text_height()) / 2);
    text_set_font(old_font);
    put_text(c, text, x, y, c.width - x, color);
    buf_outline(c.pixels, c.width, c.height, c.width, color_table[0]);
  }
  // Done for an empty or null text too, which shows the cleared canvas.
  gmouse_set_hex_cursor_fid(gmouse_interface_fid(kArtMoveCostCanvas));
  return 0;
}

int gmouse_draw_to_hit(const char* text, int color) {
  const CursorCanvas& c = canvas(kCanvasToHit);
  if (c.pixels == nullptr) return -1;
  LockedFrame crosshair;
  // Locked before the canvas is cleared, so a failure leaves the previous picture standing.
  if (!crosshair.lock(kArtModeCrosshair)) return -1;
  clear(c);
  put(c, crosshair, 0, 0);
  const int left = std::min(crosshair.width, c.width);
  crosshair.release();
  // The text starts one column after the crosshair and on row 1, which leaves room for its
  // outline. With a crosshair 25 wide the text begins at 26 and the outlined region at 25, so the
  // crosshair itself is not outlined.
  const int x = left + 1;
  if (x < c.width && text != nullptr) {
    put_text(c, text, x, 1, c.width - x, color);
    buf_outline(c.pixels + left, c.width - left, c.height, c.width, color_table[0]);
  }
  return 0;
}

// Action 0 gives art 253, or 252 when highlighted; an unknown action gives -1.
int gmouse_action_icon_fid(int action, int highlighted) {
  if (action < 0 || action >= kMouseActionCount) return -1;
  return gmouse_interface_fid(kActionIconArt[action] - (highlighted != 0 ? 1 : 0));
}

int gmouse_draw_action_icon(int x, int y, int action, int width_limit, int height_limit) {
  const CursorCanvas& c = canvas(kCanvasAction);
  if (c.pixels == nullptr || action < 0 || action >= kMouseActionCount) return -1;
  LockedFrame icon;
  if (!icon.lock(kActionIconArt[action])) return -1;
  LockedFrame arrow;
  clear(c);
  s.icon_x = 0;
  s.icon_y = 0;
  LockedFrame plain;
  // The plain arrow is locked before the layout is known because the layout needs its width. It is
  // exchanged for the mirrored one only if the icon does not fit on the right.
  plain.lock(kArtModeCommand);
  const Layout l =
      lay_out(c, x, y, plain.width, icon.width, icon.height, width_limit, height_limit);
  if (l.mirrored) {
    plain.release();
    arrow.lock(kArtMirroredArrow);
  } else {
    // Hands the lock over to arrow, which releases it below; plain must not be released as well.
    arrow = plain;
  }
  s.icon_x = l.offset_x;
  s.icon_y = l.offset_y;
  put(c, icon, l.icons_x, 0);
  put(c, arrow, l.arrow_x, l.arrow_y);
  arrow.release();
  icon.release();
  return 0;
}

void gmouse_get_action_icon_offset(int* x, int* y) {
  if (x != nullptr) *x = s.icon_x;
  if (y != nullptr) *y = s.icon_y;
}

int gmouse_open_action_menu(int x, int y, const int* actions, int count, int width_limit,
                            int height_limit) {
  const CursorCanvas& c = canvas(kCanvasMenu);
  if (actions == nullptr || count < 1 || count > kMouseMenuMax || c.pixels == nullptr) return -1;
  // The actions, the icons and the arrow are checked and locked before anything is drawn or
  // stored, so a failed call leaves the canvas and the previous menu state unchanged.
  for (int i = 0; i < count; ++i) {
    if (actions[i] < 0 || actions[i] >= kMouseActionCount) return -1;
  }
  LockedFrame icons[kMouseMenuMax];
  bool locked = true;
  for (int i = 0; i < count && locked; ++i) {
    // The first entry starts highlighted, in step with menu_row = 0 below.
    locked = icons[i].lock(kActionIconArt[actions[i]] - (i == 0 ? 1 : 0));
  }
  LockedFrame plain;
  if (!locked || !plain.lock(kArtModeCommand)) {
    // Runs over all the places, also those not reached: an unlocked frame has a null handle and is
    // passed over.
    for (LockedFrame& f : icons) f.release();
    plain.release();
    return -1;
  }
  // One row is as high as the first icon, the column as wide as the widest.
  const int row_h = icons[0].height;
  int column_w = 0;
  for (int i = 0; i < count; ++i) column_w = std::max(column_w, icons[i].width);
  clear(c);
  const Layout l =
      lay_out(c, x, y, plain.width, column_w, row_h * count, width_limit, height_limit);
  LockedFrame arrow;
  if (l.mirrored) {
    plain.release();
    arrow.lock(kArtMirroredArrow);
  } else {
    arrow = plain;
  }
  s.menu_x = l.offset_x;
  s.menu_y = l.offset_y;
  for (int i = 0; i < count; ++i) {
    put(c, icons[i], l.icons_x, i * row_h);
    icons[i].release();
  }
  put(c, arrow, l.arrow_x, l.arrow_y);
  arrow.release();
  // Copied because the caller's list may be a local array, while gmouse_highlight_action and the
  // end of the menu still need the actions.
  std::memcpy(s.menu_actions, actions, sizeof(int) * size_t(count));
  s.menu_count = count;
  s.menu_row = 0;
  s.menu_icons_x = l.icons_x;
  s.menu_row_h = row_h;
  Sound* sound = gsound_load_sound(kMenuSound, nullptr);
  if (sound != nullptr) gsound_play_sfx(sound);
  return 0;
}

int gmouse_highlight_action(int row) {
  // Rows outside the menu are refused, so the highlight stops at both ends instead of wrapping.
  if (row < 0 || row >= s.menu_count) return -1;
  const CursorCanvas& c = canvas(kCanvasMenu);
  LockedFrame old_icon;
  LockedFrame new_icon;
  // Both icons are locked before either is drawn, so a failure cannot leave two rows highlighted,
  // or none.
  if (!old_icon.lock(kActionIconArt[s.menu_actions[s.menu_row]]) ||
      !new_icon.lock(kActionIconArt[s.menu_actions[row]] - 1)) {
    old_icon.release();
    new_icon.release();
    return -1;
  }
  put(c, old_icon, s.menu_icons_x, s.menu_row * s.menu_row_h);
  // Drawn after the old icon, so that highlighting the current row again leaves it highlighted.
  put(c, new_icon, s.menu_icons_x, row * s.menu_row_h);
  old_icon.release();
  new_icon.release();
  s.menu_row = row;
  return 0;
}

void gmouse_get_action_menu_offset(int* x, int* y) {
  if (x != nullptr) *x = s.menu_x;
  if (y != nullptr) *y = s.menu_y;
}

// Clicks ----------------------------------------------------------------------------------

void gmouse_handle_click(int x, int y, int buttons) {
  if (!s.initialised || !s.enabled) return;
  if (s.cursor == kMouseCursorWait || s.cursor == kMouseCursorCombatWait) return;
  if (s.click_to_scroll && gmouse_edge_press != 0) return;
  if (x < 0 || y < 0 || x >= kMouseViewWidth || y >= kMouseViewHeight) return;
  // Only the first report of a right press counts. One that is also marked held would otherwise
  // cycle the modes again and again.
  if ((buttons & kMouseRightPress) != 0 && (buttons & kMouseRightHeld) == 0) {
    if (gmouse_objects_shown()) gmouse_cycle_mode();
    return;
  }
  // The modes act on the release of the left button, which leaves a held press free to open the
  // action menu.
  if ((buttons & kMouseLeftRelease) != 0) {
    if (obj_dude == nullptr) return;
    switch (s.mode) {
      case kMouseModeMove:
        click_move();
        break;
      case kMouseModeCommand:
        click_command();
        break;
      case kMouseModeCrosshair:
        click_attack(x, y);
        break;
      case kMouseModeUseItem:
        click_use_item();
        break;
      default:
        // This range check is what keeps click_skill inside its skill table.
        if (s.mode >= kMouseModeSkillFirst && s.mode <= kMouseModeSkillLast) click_skill();
        break;
    }
    return;
  }
  if ((buttons & kMouseLeftPress) != 0 && (buttons & kMouseLeftHeld) != 0 &&
      s.mode == kMouseModeCommand && obj_dude != nullptr) {
    gmouse_run_action_menu(x, y);
  }
}

// The action menu -------------------------------------------------------------------------

namespace {

// The entries of an object's menu, cancel last; 0 entries: no menu.
int menu_actions(Object* object, int* out) {
  // The first entry added is the one highlighted when the menu opens, and so the one chosen by
  // releasing without moving. The longest list is another critter's: talk or use, push, look, use
  // on, skill and cancel, so out needs room for 6.
  int n = 0;
  auto add = [&](int action) { out[n++] = action; };
  switch (proto_type(object->pid)) {
    case kObjTypeItem:
      add(kMouseActionUse);
      add(kMouseActionLook);
      if (item_get_type(object) == kItemTypeContainer) {
        add(kMouseActionUseOn);
        add(kMouseActionSkill);
      }
      break;
    case kObjTypeCritter:
      if (object == obj_dude) {
        add(kMouseActionRotate);
      } else {
        if (obj_action_can_talk_to(object) != 0) {
          // In combat a critter that can be talked to gets neither talk nor use, and its list
          // starts with push or look.
          if ((combat_state & kCombatRunning) == 0) add(kMouseActionTalk);
        } else if (critter_proto_flag_test(object->pid, kCritterFlagNoLoot) == 0) {
          add(kMouseActionUse);
        }
        if (action_can_be_pushed(obj_dude, object) != 0) add(kMouseActionPush);
      }
      add(kMouseActionLook);
      add(kMouseActionUseOn);
      add(kMouseActionSkill);
      break;
    case kObjTypeScenery:
      if (obj_action_can_use(object) != 0) add(kMouseActionUse);
      add(kMouseActionLook);
      add(kMouseActionUseOn);
      add(kMouseActionSkill);
      break;
    case kObjTypeWall:
      add(kMouseActionLook);
      if (obj_action_can_use(object) != 0) add(kMouseActionUseOn);
      break;
    default:
      // Leaves before cancel is added, so an object of another type has no menu instead of one
      // with cancel alone.
      return 0;
  }
  add(kMouseActionCancel);
  return n;
}

void carry_out(int action, Object* object) {
  switch (action) {
    case kMouseActionUseOn:
      inven_use_item_on(object);
      break;
    case kMouseActionLook:
      examine(object);
      break;
    case kMouseActionRotate:
      rotate(object);
      break;
    case kMouseActionTalk:
      action_talk_to(obj_dude, object);
      break;
    case kMouseActionUse:
      switch (proto_type(object->pid)) {
        case kObjTypeScenery:
          action_use_object(obj_dude, object);
          break;
        case kObjTypeCritter:
          action_loot_critter(obj_dude, object);
          break;
        default:
          action_pick_up_object(obj_dude, object);
          break;
      }
      break;
    case kMouseActionSkill: {
      // Choices 2 to 8 index the skill table from 0, so choice 2 gives skill 9. Another result,
      // such as a closed dialog, does nothing.
      const int choice = skilldex_select();
      if (choice == 1) {
        action_use_skill_on_self(kSkillSneak);
      } else if (choice >= 2 && choice <= 8) {
        skill_use(obj_dude, object, kSkilldexSkill[choice - 2]);
      }
      break;
    }
    case kMouseActionPush:
      action_push_critter(obj_dude, object);
      break;
    default:
      break;
  }
}

}  // namespace

int gmouse_menu_actions(Object* object, int* out) {
  if (object == nullptr || out == nullptr) return 0;
  return menu_actions(object, out);
}

void gmouse_run_action_menu(int x, int y) {
  // Runs its own loop from the held press to the release, and only then carries out the
  // highlighted action. The arguments are the pointer's position, where the menu opens and to
  // which the pointer returns.
  Object* object = gmouse_pick_object(-1, 1, map_elevation);
  if (object == nullptr) return;
  int actions[kMouseMenuMax];
  const int count = menu_actions(object, actions);
  if (count == 0) return;
  if (gmouse_open_action_menu(x, y, actions, count, kMouseViewWidth, kMouseViewHeight) == -1) {
    return;
  }
  Rect rect;
  bool have = false;
  if (obj_change_fid(obj_mouse_flat, gmouse_interface_fid(kArtMenuCanvas), &rect) == 0) {
    have = true;
  }
  Rect placed;
  if (gmouse_place_cursor_objects(x, y, map_elevation, &placed) == 0) {
    if (have) {
      // The refreshed area joins what the changes of art and place report with the cursor's
      // present bounds, so no remains of the old image stay on the map.
      rect_union(&rect, &placed, &rect);
    } else {
      rect = placed;
      have = true;
    }
  }
  Rect bound;
  obj_bound(obj_mouse_flat, &bound);
  if (have) rect_union(&rect, &bound, &rect);
  gmouse_refresh(have ? &rect : &bound);
  // Paired with map_enable_world_processing after the loop, which both ways out of the loop reach.
  map_disable_world_processing();
  // Forgotten by the destruction listener should the object go meanwhile.
  s.menu_target = object;
  int reference_y = y;
  bool cancelled = false;
  while ((mouse_get_buttons() & kMouseLeftRelease) == 0) {
    get_input();
    if (game_quit_state != 0) {
      // A close request ends the menu at once, choosing nothing.
      cancelled = true;
      break;
    }
    int px = 0;
    int py = 0;
    mouse_get_position(&px, &py);
    // From 200 the pointer must reach 211 to move the highlight down one row; 210 is not enough. A
    // larger jump still moves only one row.
    if (py - reference_y > kMenuRowStep || reference_y - py > kMenuRowStep) {
      const int row = s.menu_row + (py > reference_y ? 1 : -1);
      if (gmouse_highlight_action(row) == 0) {
        obj_bound(obj_mouse_flat, &bound);
        gmouse_refresh(&bound);
      }
      // Taken over even when the highlight was already at the end, so the way back is measured
      // from here and not from where the end was reached.
      reference_y = py;
    }
  }
  map_enable_world_processing();
  s.last_x = x;
  s.last_y = y;
  s.rest_done = false;
  s.moved_at = get_time();
  mouse_set_position(x, y);
  if (gmouse_restore_mode_art(&rect) == 0) gmouse_refresh(&rect);
  const int action = cancelled ? kMouseActionCancel : s.menu_actions[s.menu_row];
  // The pointer is only compared, not followed, since the object may no longer exist.
  const bool object_gone = s.menu_target != object;
  s.menu_target = nullptr;
  if (object_gone) return;
  // Comes last, when the world runs again and the normal cursor is back, because an action may
  // open a screen of its own.
  carry_out(action, object);
}
