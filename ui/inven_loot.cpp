// The loot screen, which is also the theft screen: the looter's column and
// the target's side by side, the target's hidden items kept in a holder while
// it is open, the bodies lying on one hex shown in turn, taking everything at
// once, dragging a stack across (with the stealing check when stealing), and
// the experience a clean theft earns.
#include <algorithm>
#include <string>

#include "files/message.h"
#include "files/textfmt.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/dbox.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace inven {

OtherSide other;

Object* other_holder() { return other.stack[other.level]; }

std::string message_text(int number) {
  if (inven_screen_active() != 0) return screen_text(number);
  MessageList list{};
  if (message_init(&list) != 1) return "";
  std::string found;
  if (message_load(&list, "game\\inventry.msg") == 1) {
    MessageListItem item;
    item.num = number;
    if (message_search(&list, &item) == 1) found = item.text;
  }
  message_exit(&list);
  return found;
}

DragPointer::DragPointer(Object* item) {
  const int fid = item_inventory_fid(item);
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  uint8_t* pixels = art_frame_data(art, 0, 0);
  int w = 0;
  int h = 0;
  art_frame_width_height(art, 0, 0, &w, &h);
  if (pixels != nullptr && w > 0 && h > 0) mouse_set_shape(pixels, w, h, w, w / 2, h / 2, 0);
}

// The screen's arrow is back before the art goes.
DragPointer::~DragPointer() {
  set_cursor_kind(kCursorArrow);
  if (handle != nullptr) art_unlock(handle);
}

bool wait_for_release() {
  while ((mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld)) != 0) {
    const uint32_t start = get_time();
    get_input();
    input_finish_pass(start, kInputPassMs);
    if (game_quit_state != 0) return false;
  }
  return true;
}

void draw_column(Object* list, int first, int x0, int y0, int dragged) {
  constexpr int kArtW = 56;
  constexpr int kArtH = 40;
  restore_area(x0, y0, kSlotW, kSlotH * lists.rows);
  for (int r = 0; list != nullptr && r < lists.rows; ++r) {
    const int64_t position = int64_t(list->inventory_count) - 1 - (int64_t(first) + r);
    if (position < 0 || position >= list->inventory_count) break;
    const InventoryItem& entry = list->inventory[position];
    const int x = x0 + (kSlotW - kArtW) / 2;
    const int y = y0 + kSlotH * r + (kSlotH - kArtH) / 2;
    draw_item_box(entry.item, x, y, kArtW, kArtH);
    draw_item_quantity(entry.item, entry.quantity, x, y, r == dragged);
  }
  show_area(x0, y0, kSlotW, kSlotH * lists.rows);
}

}  // namespace inven

namespace {

using namespace inven;

constexpr int kMsgCannotTake = 25;
constexpr int kMsgCannotGive = 26;
constexpr int kMsgStealExperience = 29;
constexpr int kMsgTooHeavy = 31;
constexpr int kMsgNotLootable = 50;

// A critter prototype with this flag cannot be looted.
constexpr int kCritterNoLoot = 0x20;
// The prototype of the holder the target's hidden items wait in.
constexpr int32_t kPidHiddenHolder = 467;
constexpr int32_t kDeadOrOut = kCombatResultDead | kCombatResultKnockedOut;

constexpr int kFirstStep = 10;
constexpr int kStepGrowth = 10;
constexpr int kStealExperienceLimit = 300;

// Layout of the loot window (window coordinates).
constexpr int kOtherListX = 297;
constexpr int kListY = 37;
constexpr int kOtherArrowX = 379;
constexpr int kArrowUpY = 39;
constexpr int kArrowDownY = 62;
constexpr int kArrowW = 22;
constexpr int kArrowH = 23;
constexpr int kOwnPictureX = 48;
constexpr int kOtherPictureX = 426;
constexpr int kPictureDrawY = 39;
constexpr int kOtherPictureButtonX = 422;
constexpr int kPictureButtonY = 35;
constexpr int kBodyPrevX = 436;
constexpr int kBodyNextX = 456;
constexpr int kBodyY = 162;
constexpr int kBodyW = 20;
constexpr int kBodyH = 18;
constexpr int kTakeAllX = 432;
constexpr int kTakeAllY = 204;
constexpr int kTakeAllW = 39;
constexpr int kTakeAllH = 41;
constexpr int kFacingLooter = 3;
// Where a dragged stack is let go (screen coordinates): the target's column and the looter's.
constexpr int kDropTargetX = 377;
constexpr int kDropLooterX = 256;
// Arts: the body buttons up and down, take-all up and down, the list arrows.
constexpr int kArtPrevUp = 122;
constexpr int kArtPrevDown = 123;
constexpr int kArtNextUp = 124;
constexpr int kArtNextDown = 125;
constexpr int kArtTakeAllUp = 436;
constexpr int kArtTakeAllDown = 437;
constexpr int kArtUpUp = 49;
constexpr int kArtUpDown = 50;
constexpr int kArtUpOff = 53;
constexpr int kArtDownUp = 51;
constexpr int kArtDownDown = 52;
constexpr int kArtDownOff = 54;
constexpr int kDialogX = 169;
constexpr int kDialogY = 117;
constexpr int kDialogColour = color_rgb555(31, 18, 8);
constexpr int kKeyTakeAll = 'A';

struct Loot {
  bool steal = false;
  int attempts = 0;
  bool caught = false;
  int experience = 0;
  int step = kFirstStep;
  Object* looter = nullptr;
  Object* target = nullptr;  // the body or container shown
  // The target's slot items set aside while stealing, with their flags.
  Object* set_aside[3] = {};
  int32_t set_aside_flags[3] = {};
  Object* set_aside_from = nullptr;
  // The hidden items' holder and the body they came from.
  Object* hidden = nullptr;
  Object* hidden_from = nullptr;
  Object** bodies = nullptr;
  int body_count = 0;
  int body_index = 0;
  int other_up = -1;
  int other_down = -1;
};

Loot loot;

// An object going away leaves the screen's hold on it; the loop then ends when it was the target.
void forget(Object* object) {
  for (int i = 0; i < loot.body_count; ++i) {
    if (loot.bodies[i] == object) loot.bodies[i] = nullptr;
  }
  for (Object*& item : loot.set_aside) {
    if (item == object) item = nullptr;
  }
  if (loot.set_aside_from == object) loot.set_aside_from = nullptr;
  if (loot.hidden == object) loot.hidden = nullptr;
  if (loot.hidden_from == object) loot.hidden_from = nullptr;
  if (loot.target == object) loot.target = nullptr;
  if (loot.looter == object) loot.looter = nullptr;
  for (int level = 0; level <= other.level; ++level) {
    if (other.stack[level] != object) continue;
    other.level = std::max(0, level - 1);
    if (level == 0) other = OtherSide{};
    break;
  }
}

void listen() {
  static const bool listening = obj_add_destroy_listener(forget) == 0;
  (void)listening;
}

// Runs the target's pickup procedure with the looter as source: true when it overrode the loot.
bool pickup_procedure(Object* target, Object* looter) {
  if (target == nullptr || target->sid == -1) return false;
  Script* script = nullptr;
  if (scr_ptr(target->sid, &script) == -1) return false;
  scr_set_objs(target->sid, looter, nullptr);
  exec_script_proc(target->sid, kScriptProcPickup);
  if (scr_ptr(target->sid, &script) == -1) return false;
  return script->override != 0;
}

bool closed_container(Object* target) {
  if (art_fid_type(target->fid) != kArtItems || item_get_type(target) != kItemTypeContainer)
    return false;
  if (target->frame != 0) return false;
  CacheEntry* handle = nullptr;
  Art* art = art_lock(target->fid, &handle);
  if (art == nullptr) return false;
  const bool closed = art_frame_count(art) > 1;
  art_unlock(handle);
  return closed;
}

// The hidden items of a body into the holder, and back.
void hide_items_of(Object* body) {
  if (loot.hidden == nullptr || body == nullptr) return;
  item_move_all_hidden(body, loot.hidden);
  loot.hidden_from = body;
}

void return_hidden_items() {
  if (loot.hidden == nullptr) return;
  if (loot.hidden_from != nullptr && item_move_all(loot.hidden, loot.hidden_from) != 0)
    debug_printf("\nError: loot: a hidden item could not go back");
  loot.hidden_from = nullptr;
}

// While stealing, the target's hands and armour are out of its list.
void set_aside_slots(Object* target) {
  loot.set_aside_from = target;
  int n = 0;
  for (int i = 0; i < target->inventory_count && n < 3; ++i) {
    Object* item = target->inventory[i].item;
    const int32_t flags = item->flags & (kObjectInLeftHand | kObjectInRightHand | kObjectWorn);
    if (flags == 0) continue;
    loot.set_aside[n] = item;
    loot.set_aside_flags[n] = flags;
    ++n;
  }
  for (int i = 0; i < n; ++i) item_remove(target, loot.set_aside[i], 1);
}

void put_back_set_aside() {
  Object* target = loot.set_aside_from;
  for (int i = 0; i < 3; ++i) {
    Object* item = loot.set_aside[i];
    loot.set_aside[i] = nullptr;
    if (item == nullptr) continue;
    // The items of a target gone in the meantime go with it.
    if (target == nullptr) {
      obj_destroy(item, nullptr);
      continue;
    }
    item->flags |= loot.set_aside_flags[i];
    if (item_add(target, item, 1) == 0) continue;
    item->flags &= ~loot.set_aside_flags[i];
    debug_printf("\nError: loot: a held item could not go back; it is put down");
    if (target->tile != -1) obj_connect(item, target->tile, target->elevation, nullptr);
  }
  loot.set_aside_from = nullptr;
}

// The bodies on the target's hex: the dead and the knocked out among the critters there.
void list_bodies(Object* target) {
  Object** list = nullptr;
  const int count = obj_create_list(target->tile, target->elevation, kArtCritters, &list);
  if (count <= 0 || list == nullptr) return;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    Object* critter = list[i];
    if (critter != nullptr && (critter->data.critter.combat.results & kDeadOrOut) != 0)
      list[kept++] = critter;
  }
  loot.bodies = list;
  loot.body_count = kept;
  // A target outside the list starts from the first body.
  loot.body_index = 0;
  for (int i = 0; i < kept; ++i) {
    if (list[i] == target) loot.body_index = i;
  }
}

void free_bodies() {
  if (loot.bodies != nullptr) obj_delete_list(loot.bodies);
  loot.bodies = nullptr;
  loot.body_count = 0;
  loot.body_index = 0;
}

// Drawing ---------------------------------------------------------------------------------

void draw_other_list(int dragged) {
  Object* list = other_holder();
  const int first = other.first_row[other.level];
  draw_column(list, first, kOtherListX, kListY, dragged);
  if (list == nullptr) return;
  enable_button(loot.other_up, first > 0);
  enable_button(loot.other_down, int64_t{list->inventory_count} - first - lists.rows > 0);
}

void draw_pictures() {
  Object* shown = other_holder();
  draw_picture(inven_update_owner_fid(), kFacingLooter, false, kOwnPictureX, kPictureDrawY);
  draw_picture(shown != nullptr ? shown->fid : -1, shown != nullptr ? shown->rotation : 0, true,
               kOtherPictureX, kPictureDrawY);
}

void redraw() {
  draw_own(first_row(), -1);
  draw_other_list(-1);
  draw_pictures();
}

// How many of a stack move: one, or what the number dialog answers for two or more (-1 none).
int ask_quantity(Object* item, int quantity) {
  return quantity > 1 ? inven_quantity_dialog(kWindowMoveItems, item, quantity) : 1;
}

bool inside(int x, int y, int ulx, int uly, int w, int h) {
  return x >= ulx && x < ulx + w && y >= uly && y < uly + h;
}

// Switching bodies --------------------------------------------------------------------------

void show_body(int index) {
  Object* body = loot.bodies[index];
  if (body == nullptr) return;
  loot.body_index = index;
  return_hidden_items();
  loot.target = body;
  other = OtherSide{};
  other.stack[0] = body;
  hide_items_of(body);
  draw_other_list(-1);
  draw_pictures();
}

void step_body(int delta) {
  if (loot.body_count < 2) return;
  for (int tries = 0; tries < loot.body_count; ++tries) {
    const int index = (loot.body_index + delta + loot.body_count) % loot.body_count;
    loot.body_index = index;
    if (loot.bodies[index] != nullptr) {
      show_body(index);
      return;
    }
  }
}

void take_all() {
  Object* target = other.stack[0];
  Object* looter = lists.stack[0];
  if (target == nullptr || looter == nullptr) return;
  const int64_t room =
      int64_t(stat_get_value(looter, kStatCarryWeight)) - item_total_weight(looter);
  if (item_total_weight(target) > room) {
    const char* body[] = {screen_text(kMsgTooHeavy)};
    dialog_out(nullptr, body, 1, kDialogX, kDialogY, color_table[kDialogColour], nullptr,
               color_table[kDialogColour], 0);
    return;
  }
  item_move_all(target, looter);
}

// The list keys of both columns; true when handled.
bool scroll_key(int key) {
  int* first = nullptr;
  Object* list = nullptr;
  bool own = false;
  if (key == kKeyUp || key == kKeyDown) {
    first = &first_row();
    list = holder();
    own = true;
  } else if (key == kKeyCtrlUp || key == kKeyCtrlDown) {
    first = &other.first_row[other.level];
    list = other_holder();
  } else {
    return false;
  }
  if (list == nullptr) return true;
  const bool up = key == kKeyUp || key == kKeyCtrlUp;
  if (up && *first > 0) {
    --*first;
  } else if (!up && *first + lists.rows < list->inventory_count) {
    ++*first;
  } else {
    return true;
  }
  if (own) {
    draw_own(*first, -1);
  } else {
    draw_other_list(-1);
  }
  return true;
}

void add_other_buttons() {
  for (int r = 0; r < lists.rows; ++r)
    slot_button_at(kOtherListX, kListY + kSlotH * r, kSlotW, kSlotH, kCodeOtherRow + r);
  slot_button_at(kOtherPictureButtonX, kPictureButtonY, kPictureW, kPictureH, kCodeOtherPicture);
  loot.other_up = art_button(kOtherArrowX, kArrowUpY, kArrowW, kArrowH, kArtUpUp, kArtUpDown,
                             kArtUpOff, kKeyCtrlUp, 0);
  loot.other_down = art_button(kOtherArrowX, kArrowDownY, kArrowW, kArrowH, kArtDownUp,
                               kArtDownDown, kArtDownOff, kKeyCtrlDown, 0);
  if (!loot.steal && loot.body_count > 1) {
    art_button(kBodyPrevX, kBodyY, kBodyW, kBodyH, kArtPrevUp, kArtPrevDown, -1, kKeyPageUp, 0);
    art_button(kBodyNextX, kBodyY, kBodyW, kBodyH, kArtNextUp, kArtNextDown, -1, kKeyPageDown, 0);
  }
  if (!loot.steal) {
    art_button(kTakeAllX, kTakeAllY, kTakeAllW, kTakeAllH, kArtTakeAllUp, kArtTakeAllDown, -1,
               kKeyTakeAll, 0);
  }
}

// The item of a row of either column with its quantity; 0 for an empty row.
int row_item(int code, Object** item) {
  *item = nullptr;
  const bool theirs = code >= kCodeOtherRow;
  Object* list = theirs ? other_holder() : holder();
  const int first = theirs ? other.first_row[other.level] : first_row();
  const int row = code - (theirs ? kCodeOtherRow : kCodeRow);
  if (list == nullptr || row < 0 || row >= lists.rows) return 0;
  const int64_t position = int64_t(list->inventory_count) - 1 - (first + row);
  if (position < 0 || position >= list->inventory_count) return 0;
  *item = list->inventory[position].item;
  return list->inventory[position].quantity;
}

void run_loop() {
  for (;;) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (key == kKeyEsc || game_quit_state != 0 || loot.target == nullptr) break;
    if (scroll_key(key)) {
      input_finish_pass(start, kInputPassMs);
      continue;
    }
    if (key == kKeyTakeAll && !loot.steal) {
      take_all();
      redraw();
    } else if ((key == kKeyPageUp || key == kKeyPageDown) && !loot.steal) {
      step_body(key == kKeyPageUp ? -1 : 1);
    } else if (key == kCodePicture) {
      if (leave_container()) redraw();
    } else if (key == kCodeOtherPicture) {
      if (other.level > 0) {
        --other.level;
        draw_other_list(-1);
        draw_pictures();
      }
    } else if (key == -2 && (mouse_get_buttons() & kMouseRightPress) != 0 && !loot.steal) {
      set_cursor_kind(cursor_kind() == kCursorArrow ? kCursorHand : kCursorArrow);
    } else if (((key >= kCodeRow && key < kCodeRow + lists.rows) ||
                (key >= kCodeOtherRow && key < kCodeOtherRow + lists.rows)) &&
               (mouse_get_buttons() & kMouseLeftPress) != 0) {
      if (cursor_kind() == kCursorHand) {
        inven_item_menu(key, lists.type);
        redraw();
      } else {
        Object* item = nullptr;
        if (row_item(key, &item) != 0) {
          ++loot.attempts;
          const bool theirs = key >= kCodeOtherRow;
          const int row = key - (theirs ? kCodeOtherRow : kCodeRow);
          const int moved = inven_move_loot_item(item, row, other_holder(), theirs ? 0 : 1);
          if (moved == 1) {
            loot.caught = true;
          } else if (moved == 2) {
            loot.experience += loot.step;
            loot.step += kStepGrowth;
          }
          redraw();
        }
      }
    }
    input_finish_pass(start, kInputPassMs);
    if (loot.caught || game_quit_state != 0) break;
  }
}

void grant_experience() {
  if (!loot.steal || loot.caught || loot.experience <= 0) return;
  if (loot.target == nullptr || partyMemberIsInParty(loot.target) != 0) return;
  const int skill = loot.looter != nullptr ? skill_level(loot.looter, kSkillStealing) : 0;
  const int cap = kStealExperienceLimit - skill;
  const int gained = std::min(loot.experience, cap);
  monitor_print(text_format(screen_text(kMsgStealExperience), {text_arg(gained)}).c_str());
  debug_printf("\n[[[%d]]]", cap);
  stat_pc_add_experience(gained);
}

}  // namespace

int inven_loot_taken_count() { return loot.attempts; }

int inven_loot_or_steal(Object* looter, Object* target) {
  if (looter == nullptr || target == nullptr || looter == target) return -1;
  loot.steal = critter_is_critter(looter) && critter_is_active(target) != 0;
  loot.attempts = 0;
  loot.experience = 0;
  loot.step = kFirstStep;
  loot.caught = false;
  inven_open_loot(looter, target);
  loot.steal = false;
  loot.attempts = 0;
  loot.caught = false;
  loot.experience = 0;
  loot.step = kFirstStep;
  return 0;
}

int inven_open_loot(Object* looter, Object* target) {
  if (looter == nullptr || target == nullptr || looter == target) return 0;
  if (looter != inven_owner() || inven_screen_active() != 0) return 0;
  if (art_fid_type(target->fid) == kArtCritters &&
      critter_proto_flag_test(target->pid, kCritterNoLoot) != 0) {
    monitor_print(message_text(kMsgNotLootable).c_str());
    return 0;
  }
  if (closed_container(target)) return 0;
  // The procedure may take either away: the listener tells.
  listen();
  loot.looter = looter;
  loot.target = target;
  if (!loot.steal && pickup_procedure(target, looter)) loot.target = nullptr;
  if (loot.target == nullptr || loot.looter == nullptr || screen_open() == -1) {
    loot.target = loot.looter = nullptr;
    return 0;
  }
  other = OtherSide{};
  other.stack[0] = target;
  loot.hidden = nullptr;
  if (obj_pid_new(&loot.hidden, kPidHiddenHolder) != 0) {
    loot.hidden = nullptr;
    debug_printf("\nError: loot: the holder of hidden items (pid %d) cannot be made",
                 kPidHiddenHolder);
  }
  hide_items_of(target);
  if (loot.steal) set_aside_slots(target);
  if (!loot.steal && art_fid_type(target->fid) == kArtCritters && target->tile != -1)
    list_bodies(target);
  if (window_open(kWindowLoot) == -1) {
    free_bodies();
    return_hidden_items();
    if (loot.hidden != nullptr) obj_destroy(loot.hidden, nullptr);
    loot.hidden = nullptr;
    if (loot.steal) put_back_set_aside();
    other = OtherSide{};
    screen_close();
    return 0;
  }
  add_other_buttons();
  win_draw(window_id());
  redraw();
  set_cursor_kind(kCursorArrow);
  // The item menu's actions redraw the target's column too.
  redraw_other = [] { draw_other_list(-1); };
  run_loop();
  redraw_other = nullptr;

  free_bodies();
  if (loot.steal) put_back_set_aside();
  return_hidden_items();
  if (loot.hidden != nullptr) obj_destroy(loot.hidden, nullptr);
  loot.hidden = nullptr;
  grant_experience();
  Object* target_now = loot.target;
  window_close();
  screen_close();
  other = OtherSide{};
  loot.other_up = loot.other_down = -1;
  loot.target = nullptr;
  loot.looter = nullptr;
  if (loot.caught && loot.attempts > 0 && target_now != nullptr && target_now == target)
    pickup_procedure(target, looter);
  return 0;
}

int inven_move_loot_item(Object* item, int row, Object* target, int direction) {
  if (item == nullptr || target == nullptr) return 0;
  const bool toward_target = direction == 1;
  Object* from = toward_target ? holder() : target;
  Object* to = toward_target ? target : holder();
  if (from == nullptr || to == nullptr) return 0;
  int quantity = 0;
  for (int i = 0; i < from->inventory_count; ++i) {
    if (from->inventory[i].item == item) quantity = from->inventory[i].quantity;
  }
  if (quantity == 0) return 0;
  // The source row emptied, or shown one less for a stack.
  const int x0 = toward_target ? list_x(kWindowLoot) : kOtherListX;
  if (quantity > 1) {
    if (toward_target) {
      draw_own(first_row(), row);
    } else {
      draw_other_list(row);
    }
  } else if (row >= 0 && row < lists.rows) {
    restore_area(x0, kListY + kSlotH * row, kSlotW, kSlotH);
    show_area(x0, kListY + kSlotH * row, kSlotW, kSlotH);
  }
  int result = 0;
  {
    DragPointer pointer(item);
    gsound_play_sfx_file("ipickup1");
    const bool released = wait_for_release();
    gsound_play_sfx_file("iputdown");
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    const int drop_x = toward_target ? kDropTargetX : kDropLooterX;
    const int count = released && inside(x, y, drop_x, kListY, kSlotW, kSlotH * lists.rows)
                          ? ask_quantity(item, quantity)
                          : -1;
    if (count > 0) {
      bool noticed = false;
      if (loot.steal) {
        noticed =
            skill_check_stealing(lists.stack[0], other.stack[0], item, toward_target ? 1 : 0) != 1;
      }
      if (noticed) {
        result = 1;
      } else {
        const bool right_hand = (item->flags & kObjectInRightHand) != 0;
        if (item_move(from, to, item, count) == 0) {
          Object* body = other.stack[0];
          if (!toward_target && right_hand && body != nullptr &&
              art_fid_type(body->fid) == kArtCritters) {
            const int fid = art_id(kArtCritters, art_fid_index(body->fid), art_fid_anim(body->fid),
                                   0, body->rotation);
            Rect rect;
            if (obj_change_fid(body, fid, &rect) == 0) tile_refresh_rect(&rect, body->elevation);
          }
          item->flags &= ~(kObjectInLeftHand | kObjectInRightHand | kObjectWorn);
          result = 2;
        } else {
          monitor_print(screen_text(toward_target ? kMsgCannotGive : kMsgCannotTake));
        }
      }
    }
  }
  set_cursor_kind(kCursorArrow);
  return result;
}
