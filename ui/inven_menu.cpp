// The description box of the own inventory screen and the item menu of a
// held button: which actions an item offers in which window, the menu's
// image over the window with its highlight following the pointer, and what
// each action does (look, use, drop, unload).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/message.h"
#include "files/textfmt.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/drug.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"

namespace {

using namespace inven;

// The description box of the own screen.
constexpr int kBoxX = 297;
constexpr int kBoxY = 44;
constexpr int kBoxW = 152;
constexpr int kBoxH = 188;
constexpr int kBoxLines = 17;
constexpr int kRuleEndX = 440;
constexpr int kRuleY = 49;  // the rule under the name: 1.5 lines below this
constexpr int kFont = 101;
constexpr int kGreen = color_rgb555(0, 31, 0);
constexpr int kMsgWeight = 540;
constexpr int kMsgWeightOne = 541;

// The pointer moves this far up or down to move the menu's highlight a row.
constexpr int kMenuRowStep = 10;
// The map mouse's canvas the menu's image is composed in.
constexpr int kArtMenuCanvas = 283;

int box_lines = 0;

// Action lists of the item menu.
constexpr int kListA[] = {kMouseActionLook, kMouseActionUse, kMouseActionDrop, kMouseActionCancel};
constexpr int kListB[] = {kMouseActionLook, kMouseActionDrop, kMouseActionCancel};
constexpr int kListC[] = {kMouseActionLook, kMouseActionUse, kMouseActionCancel};
constexpr int kListD[] = {kMouseActionLook, kMouseActionCancel};
constexpr int kListE[] = {kMouseActionLook, kMouseActionUnload, kMouseActionDrop,
                          kMouseActionCancel};
constexpr int kListF[] = {kMouseActionLook, kMouseActionUnload, kMouseActionCancel};

struct ActionList {
  const int* actions;
  int count;
};
template <size_t N>
constexpr ActionList list_of(const int (&actions)[N]) {
  return ActionList{actions, int(N)};
}

// One line of the box at the counter's line, cut at the box's edge.
void box_line(const char* text, size_t length) {
  int width = 0;
  int height = 0;
  uint8_t* buf = window_buffer(&width, &height);
  const int y = kBoxY + box_lines * text_height();
  if (buf == nullptr || int64_t{y} + text_height() > std::min(height, kBoxY + kBoxH)) return;
  char line[256];
  length = std::min(length, sizeof line - 1);
  std::memcpy(line, text, length);
  line[length] = 0;
  const int w = std::min({text_width(line), kBoxW, width - kBoxX});
  if (w > 0)
    text_to_buf(buf + size_t(y) * size_t(width) + kBoxX, line, w, width, color_table[kGreen]);
}

// The width of the first n characters.
int width_of(const char* text, size_t n) {
  char line[256];
  n = std::min(n, sizeof line - 1);
  std::memcpy(line, text, n);
  line[n] = 0;
  return text_width(line);
}

}  // namespace

void inven_display_msg(const char* text) {
  if (text == nullptr) return;
  const int old_font = text_get_font();
  text_set_font(kFont);
  const char* s = text;
  while (*s != 0) {
    if (++box_lines > kBoxLines) {
      debug_printf("\nError: inven_display_msg: out of bound!");
      break;
    }
    const size_t length = std::strlen(s);
    if (text_width(s) <= kBoxW) {
      box_line(s, length);
      break;
    }
    if (std::strchr(s, ' ') == nullptr) {
      box_line(s, length);
      break;
    }
    // Broken at the last space that keeps the line narrower than the box.
    size_t cut = 0;
    for (size_t i = 0; i < length; ++i) {
      if (s[i] == ' ' && width_of(s, i) < kBoxW) cut = i;
    }
    if (cut == 0) cut = size_t(std::strchr(s, ' ') - s);
    if (width_of(s, cut) > kBoxW) {
      debug_printf("\nError: inven_display_msg: word too long!");
      break;
    }
    box_line(s, cut);
    s += cut + 1;
  }
  text_set_font(old_font);
  int width = 0;
  int height = 0;
  if (window_buffer(&width, &height) != nullptr) show_area(kBoxX, kBoxY, kBoxW, kBoxH);
}

void inven_describe_item(Object* owner, Object* item) {
  int width = 0;
  int height = 0;
  uint8_t* buf = window_buffer(&width, &height);
  if (buf == nullptr || item == nullptr) return;
  restore_area(kBoxX, kBoxY, kBoxW, kBoxH);
  box_lines = 0;
  inven_display_msg(obj_get_name(item));
  ++box_lines;
  const int old_font = text_get_font();
  text_set_font(kFont);
  const int rule_y = 3 * text_height() / 2 + kRuleY;
  text_set_font(old_font);
  if (rule_y >= 0 && rule_y < height && kRuleEndX < width)
    buf_fill(buf + size_t(rule_y) * size_t(width) + kBoxX, kRuleEndX - kBoxX, 1, width,
             color_table[kGreen]);
  obj_examine_to(owner, item, inven_display_msg);
  const int weight = item_weight(item);
  if (weight != 0) {
    MessageListItem entry;
    entry.num = weight == 1 ? kMsgWeightOne : kMsgWeight;
    if (message_search(proto_message_list(), &entry) == 1) {
      inven_display_msg(text_format(entry.text, {text_arg(weight)}).c_str());
    } else {
      debug_printf("\nError: Couldn't find message!");
    }
  }
  show_area(kBoxX, kBoxY, kBoxW, kBoxH);
}

namespace inven {

TextOutput describe_output() { return lists.type == kWindowBarter ? barter_reply : monitor_print; }

int menu_actions(Object* item, int type, bool in_slot, const int** actions) {
  const bool own = type == kWindowOwn;
  const bool players = obj_get_top_owner(item) == obj_dude;
  ActionList list;
  if (item_weapon_can_unload(item) == 1) {
    list = own || players ? list_of(kListE) : list_of(kListF);
  } else if (item_get_type(item) == kItemTypeContainer) {
    list = own ? (in_slot ? list_of(kListB) : list_of(kListA))
               : (players ? list_of(kListA) : list_of(kListC));
  } else if (obj_action_can_use(item) == 1 || proto_action_can_use_on(item->pid) == 1) {
    list = own ? list_of(kListA) : (players ? list_of(kListB) : list_of(kListD));
  } else {
    list = own || players ? list_of(kListB) : list_of(kListD);
  }
  *actions = list.actions;
  return list.count;
}

}  // namespace inven

namespace {

// The level-0 owner: the critter whose inventory the screen shows.
Object* level0_owner() { return lists.stack[0]; }

// The entry of an item in a holder's list, or -1.
int entry_index(Object* holder, Object* item) {
  for (int i = 0; holder != nullptr && i < holder->inventory_count; ++i) {
    if (holder->inventory[i].item == item) return i;
  }
  return -1;
}

// Placed on the player's tile and gone.
void dispose(Object* item) {
  if (obj_dude != nullptr) obj_connect(item, obj_dude->tile, obj_dude->elevation, nullptr);
  obj_dispose(item);
}

// Money: one object holding the whole amount lies on the map.
void drop_money(Object* holder, Object* item, int code, int quantity) {
  int amount = 1;
  if (quantity > 1) {
    amount = inven_quantity_dialog(kWindowMoveItems, item, quantity);
    if (amount == -1) return;
  }
  Object* dropped = item;
  if (amount > 1) {
    if (item_remove(holder, item, amount - 1) != 0) return;
    Object* found;
    Object** slot;
    Object* owner;
    if (from_button(code, &found, &slot, &owner) == 0) {
      item_add(holder, item, amount - 1);
      return;
    }
    // The taken coins are held by the one object that goes.
    if (found != item) obj_destroy(item, nullptr);
    dropped = found;
  }
  item_money_set_amount(dropped, amount);
  obj_drop(holder, dropped);
}

void drop(Object* item, Object** slot, Object* holder, int code, int quantity) {
  if (slot != nullptr) {
    // Back into the owner's list first, its armour bonuses gone.
    if (!slot_back_to_list(item, slot)) return;
    holder = level0_owner();
    quantity = 1;
  }
  if (item->pid == kItemPidMoney) {
    drop_money(holder, item, code, quantity);
    return;
  }
  if (item->pid == kPidArmedExplosive || item->pid == kPidArmedExplosiveBig) {
    inven_note_explosive_dropped(item);
    obj_drop(holder, item);
    return;
  }
  int count = 1;
  if (quantity > 1) {
    count = inven_quantity_dialog(kWindowMoveItems, item, quantity);
    if (count == -1) return;
  }
  // One object at a time: the stack's entry holds the next one after each.
  const int entry = entry_index(holder, item);
  Object* next = item;
  for (int i = 0; i < count && next != nullptr; ++i) {
    Object* current = next;
    const bool more = entry != -1 && holder->inventory[entry].quantity > 1;
    obj_drop(holder, current);
    next = more && entry < holder->inventory_count && holder->inventory[entry].item != current
               ? holder->inventory[entry].item
               : nullptr;
  }
}

void look(Object* item) {
  if (lists.type == kWindowOwn) {
    inven_describe_item(level0_owner(), item);
  } else {
    obj_examine_to(obj_dude, item, describe_output());
  }
}

void use(Object* item, Object** slot, Object* holder, int code) {
  if (item_get_type(item) == kItemTypeContainer) {
    inven_open_container(code, lists.type);
    return;
  }
  Object* user = level0_owner();
  if (item_get_type(item) == kItemTypeDrug) {
    if (item_use_drug(user, item) == 1) {
      if (slot != nullptr) {
        forget_slot_item(item);
      } else {
        item_remove(holder, item, 1);
      }
      dispose(item);
    }
    intface_update_hit_points(0);
    return;
  }
  if (slot == nullptr && item_remove(holder, item, 1) != 0) return;
  const int result =
      obj_action_can_use(item) == 1 ? obj_use_item(user, item) : obj_use_item_on(user, user, item);
  if (result == kUseUsedUp) {
    if (slot != nullptr) forget_slot_item(item);
    dispose(item);
    return;
  }
  if (slot == nullptr && item_add(holder, item, 1) != 0) put_at_feet(item);
}

void unload(Object* weapon, Object** slot, Object* holder) {
  if (slot != nullptr) holder = level0_owner();
  if (slot == nullptr && item_remove(holder, weapon, 1) != 0) return;
  for (Object* box = item_weapon_unload(weapon); box != nullptr; box = item_weapon_unload(weapon)) {
    obj_disconnect(box, nullptr);
    if (item_add(holder, box, 1) != 0) put_at_feet(box);
  }
  if (slot == nullptr && item_add(holder, weapon, 1) != 0) put_at_feet(weapon);
}

// Waits while the left button is down: true when it was let go first, false once it is held
// (pressed and held reported together) or a quit state ends the wait (*quit set).
bool wait_for_click(bool* quit) {
  *quit = false;
  for (;;) {
    const uint32_t start = get_time();
    get_input();
    if (game_quit_state != 0) {
      *quit = true;
      input_finish_pass(start, kInputPassMs);
      return false;
    }
    if (lists.type == kWindowOwn) turn_picture();
    const int buttons = mouse_get_buttons();
    if ((buttons & (kMouseLeftPress | kMouseLeftHeld)) == (kMouseLeftPress | kMouseLeftHeld)) {
      input_finish_pass(start, kInputPassMs);
      return false;
    }
    if ((buttons & (kMouseLeftPress | kMouseLeftHeld)) == 0) {
      input_finish_pass(start, kInputPassMs);
      return true;
    }
    input_finish_pass(start, kInputPassMs);
  }
}

// The part of the menu's canvas that holds its picture, cut to the window: a private copy at
// the button's own size.
struct MenuImage {
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
};

MenuImage menu_image(const uint8_t* canvas, int cw, int ch, int room_w, int room_h) {
  MenuImage image;
  int used = 0;
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      if (canvas[size_t(y) * size_t(cw) + size_t(x)] != 0) used = y + 1;
    }
  }
  image.width = std::min(cw, room_w);
  image.height = std::min(used, room_h);
  if (image.width <= 0 || image.height <= 0) return MenuImage{};
  image.pixels.resize(size_t(image.width) * size_t(image.height));
  buf_to_buf(canvas, image.width, image.height, cw, image.pixels.data(), image.width);
  return image;
}

// The menu over the window at the pointer until the button comes up: the highlighted action,
// or cancel (a quit state, a menu that cannot be shown).
int choose(const int* actions, int count) {
  int width = 0;
  int height = 0;
  Rect where;
  if (window_buffer(&width, &height) == nullptr || win_get_rect(window_id(), &where) != 0)
    return kMouseActionCancel;
  int mx = 0;
  int my = 0;
  mouse_get_position(&mx, &my);
  if (gmouse_open_action_menu(mx, my, actions, count, where.ulx + width, where.uly + height) != 0)
    return kMouseActionCancel;
  CacheEntry* handle = nullptr;
  int cw = 0;
  int ch = 0;
  uint8_t* canvas =
      art_lock_frame_data_size(art_id(kArtInterface, kArtMenuCanvas, 0, 0, 0), &handle, &cw, &ch);
  int ox = 0;
  int oy = 0;
  gmouse_get_action_menu_offset(&ox, &oy);
  const int bx = std::max(0, mx - where.ulx - ox);
  const int by = std::max(0, my - where.uly - oy);
  MenuImage image;
  if (canvas != nullptr) image = menu_image(canvas, cw, ch, width - bx, height - by);
  const int button = image.pixels.empty()
                         ? -1
                         : win_register_button(window_id(), bx, by, image.width, image.height, -1,
                                               -1, -1, -1, image.pixels.data(), image.pixels.data(),
                                               nullptr, kButtonTransparent);
  if (button != -1) show_area(bx, by, image.width, image.height);
  int row = 0;
  int reference = my;
  for (;;) {
    const uint32_t start = get_time();
    get_input();
    if (game_quit_state != 0) {
      row = -1;
      input_finish_pass(start, kInputPassMs);
      break;
    }
    if ((mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld)) == 0) {
      input_finish_pass(start, kInputPassMs);
      break;
    }
    int x = 0;
    int y = 0;
    mouse_get_position(&x, &y);
    const int moved = y > reference + kMenuRowStep ? 1 : y < reference - kMenuRowStep ? -1 : 0;
    if (moved != 0) {
      reference = y;
      const int next = std::clamp(row + moved, 0, count - 1);
      if (next != row && gmouse_highlight_action(next) == 0) {
        row = next;
        if (button != -1) {
          // The list again beneath, then the menu with its new highlight over it.
          draw_own(first_row(), -1);
          if (redraw_other != nullptr) redraw_other();
          buf_to_buf(canvas, image.width, image.height, cw, image.pixels.data(), image.width);
          win_register_button_image(button, image.pixels.data(), image.pixels.data(), nullptr, 1);
        }
      }
    }
    input_finish_pass(start, kInputPassMs);
  }
  if (button != -1) win_delete_button(button);
  if (handle != nullptr) art_unlock(handle);
  restore_area(bx, by, image.width, image.height);
  show_area(bx, by, image.width, image.height);
  mouse_set_position(mx, my);
  return row >= 0 && row < count ? actions[row] : kMouseActionCancel;
}

}  // namespace

namespace inven {

void menu_action(int code, int action) {
  Object* item;
  Object** slot;
  Object* holder;
  const int quantity = from_button(code, &item, &slot, &holder);
  if (quantity == 0 || item == nullptr) return;
  switch (action) {
    case kMouseActionDrop:
      drop(item, slot, holder, code, quantity);
      break;
    case kMouseActionLook:
      look(item);
      break;
    case kMouseActionUse:
      use(item, slot, holder, code);
      break;
    case kMouseActionUnload:
      unload(item, slot, holder);
      break;
    default:
      break;
  }
  if (lists.stack[0] == obj_dude && obj_dude != nullptr) inven_update_light(*active_slot());
}

}  // namespace inven

void inven_item_menu(int code, int type) {
  Object* item;
  Object** slot;
  Object* holder;
  if (from_button(code, &item, &slot, &holder) == 0 || item == nullptr) return;
  bool quit = false;
  if (wait_for_click(&quit)) {
    if (type == kWindowOwn) {
      inven_describe_item(level0_owner(), item);
    } else {
      obj_look_at_to(obj_dude, item, describe_output());
    }
    draw_own(first_row(), -1);
    if (window_id() != -1) win_draw(window_id());
    return;
  }
  if (quit) return;
  set_cursor_kind(kCursorBusy);
  const int* actions = nullptr;
  const int count = menu_actions(item, type, slot != nullptr, &actions);
  const int action = choose(actions, count);
  draw_own(first_row(), -1);
  menu_action(code, action);
  set_cursor_kind(kCursorHand);
  if (type == kWindowOwn && action != kMouseActionLook) draw_stats_panel();
  if (redraw_other != nullptr) redraw_other();
  draw_own(first_row(), -1);
  inven_update_owner_fid();
}
