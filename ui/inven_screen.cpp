// The inventory screens: the common start and end, the windows with their
// slot buttons and the owner's slot items taken out and put back, the item
// columns, the hand and armour slots, the turning picture, the statistics,
// dragging and dropping in the own inventory, the player's inventory screen,
// the use-item-on picker and the check for a dropped armed explosive.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "files/message.h"
#include "game/anim.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/tile.h"

namespace {

constexpr char kMessageFile[] = "game\\inventry.msg";
constexpr int kMsgNoTime = 19;

// The arts of the cursor kinds.
constexpr int kCursorArts[inven::kCursorKinds] = {286, 250, 282, 283, 266};

struct WindowKind {
  int art;
  int width;
  int height;
  int done_x;
  int done_y;
};
// Indexed by window type, so the rows must stay in the order of the type constants from kWindowOwn
// to kWindowLoot. open_window refuses types outside that range before it reads a row; the barter
// window has no row and is built by window_open_barter.
constexpr WindowKind kWindows[] = {
    {48, 499, 377, 437, 329},
    {113, 292, 376, 233, 328},
    {114, 537, 376, 476, 331},
};
constexpr int kWindowFlags = kWinOnTop | kWinModal;
// The background the turning pictures are restored from.
constexpr int kPictureBackgroundArt = 114;
// The image an item held in both hands is drawn on, across both hand slots.
constexpr int kBothHandsArt = 32;

constexpr int kItemArtW = 56;
constexpr int kItemArtH = 40;
constexpr int kArrowX = 128;
constexpr int kArrowUpY = 39;
constexpr int kArrowDownY = 62;
constexpr int kArrowW = 22;
constexpr int kArrowH = 23;
constexpr int kDoneW = 15;
constexpr int kDoneH = 16;
// A window x, not a width: hline draws from 297 up to here, so the rules are 440 - 297 = 143
// pixels long and stop 9 pixels short of the 152-pixel box.
constexpr int kStatsX = 297;
constexpr int kStatsY = 44;
constexpr int kStatsW = 152;
constexpr int kStatsH = 188;
constexpr int kStatsLineEnd = 440;
constexpr int kStatsValueX = 42;   // the primary stats' values, from the box's left
constexpr int kStatsSecondX = 62;  // the second column's labels
constexpr int kStatsSecondValueX = 108;
constexpr int kStatHitPointsMax = 7;
// Offsets added to the damage threshold and resistance stats for the panel's rows from the third
// on. draw_stats reads entry i - 2 for primary stat i, so this needs an entry for every primary
// stat after the first two.
constexpr int kDamageTypesShown[] = {0, 1, 2, 3, 6};
constexpr int kMsgEmptyHand = 14;
constexpr int kMsgDamage = 15;
constexpr int kMsgRange = 16;
constexpr int kMsgAmmo = 17;
constexpr int kMsgArmorInHand = 18;
constexpr int kMsgWeight = 20;
constexpr int kMsgUnarmed = 24;

// Button arts: done up and down, the own list's arrows up, pressed and disabled.
constexpr int kButtonArts[] = {8, 9, 49, 50, 53, 51, 52, 54};
// Indexes into kButtonArts and screen.buttons, which open_window fills in the same order. A change
// to one list must be made in the other.
enum ButtonArt { kDoneUp, kDoneDown, kUpUp, kUpDown, kUpOff, kDownUp, kDownDown, kDownOff };

constexpr int kFont = 101;
constexpr int kGreen = color_rgb555(0, 31, 0);
constexpr int kRed = color_rgb555(31, 0, 0);
constexpr int kWhite = color_rgb555(31, 31, 31);
constexpr uint32_t kTurnMs = 165;  // a picture turns when more than this has passed
constexpr int kRotations = 6;

constexpr int kPerkPackHandling = 48;
// Action points for opening the own inventory in combat, less kOpenCostPerRank for each rank of
// the perk: no rank costs 4, one rank 2, two ranks nothing. A higher rank would make the sum
// negative, so inven_open_inventory holds it at zero.
constexpr int kOpenCost = 4;
constexpr int kOpenCostPerRank = 2;
constexpr int kUseOnCost = 2;

constexpr int kKeyCtrlQ = kKeyCtrlA + ('q' - 'a');
constexpr int kKeyCtrlX = kKeyCtrlA + ('x' - 'a');

using namespace inven;

// Locked art: frame 0 of one direction.
struct Image {
  // The lock that keeps the pixels valid. It stays null for pixels that do not come from the art
  // cache, such as the barter backdrop.
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int offset_x = 0;
  int offset_y = 0;
};

// Works on an image that was never locked or is already released, so the closing code can run
// after a partly failed start. With borrowed pixels and a null handle it just forgets the pointer
// and unlocks nothing.
void release(Image& image) {
  if (image.handle != nullptr) art_unlock(image.handle);
  image = Image{};
}

// Overwrites the image without unlocking it, so an image that still holds a lock must be released
// first. On failure the image comes back empty and needs no release; on success the caller owes
// one release.
bool lock(Image& image, int fid, int direction = 0, bool last_frame = false) {
  image = Image{};
  Art* art = art_lock(fid, &image.handle);
  if (art == nullptr) return false;
  // A direction out of range, or one the art has no frame for, falls back to direction 0, so art
  // drawn for a single direction still shows while the picture turns.
  if (direction < 0 || direction >= kRotations || art_frame_data(art, 0, direction) == nullptr)
    direction = 0;
  int frame = last_frame ? std::max(0, art_frame_count(art) - 1) : 0;
  // The last frame may be missing for this direction; the first one then stands in for it.
  if (art_frame_data(art, frame, direction) == nullptr) frame = 0;
  image.pixels = art_frame_data(art, frame, direction);
  art_frame_width_height(art, frame, direction, &image.width, &image.height);
  art_frame_offset(art, frame, direction, &image.offset_x, &image.offset_y);
  // Art that locked but has no usable frame is unlocked here, because a caller that gets false
  // does not release.
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
    release(image);
    return false;
  }
  return true;
}

bool lock_interface(Image& image, int number) {
  return lock(image, art_id(kArtInterface, number, 0, 0, 0));
}

// Copies the part of an image at (sx, sy) of w x h to (x, y) of a buffer of dw x dh pixels,
// clipped to the image and to the buffer.
void copy_part(const Image& image, int sx, int sy, int w, int h, uint8_t* dst, int dw, int dh,
               int x, int y, bool transparent) {
  if (image.pixels == nullptr || dst == nullptr) return;
  // A source start left of the image moves the target right by the same amount, so the remaining
  // pixels keep their place. With sx -4 and w 20, x grows by 4, w falls to 16 and sx becomes 0.
  // The zero must be assigned last, since the other two steps read the old value.
  if (sx < 0) w += sx, x -= sx, sx = 0;
  if (sy < 0) h += sy, y -= sy, sy = 0;
  // The same for the buffer's edge, after the source is clipped because that step may have moved
  // x. With x -5 and w 20, 15 pixels are copied from 5 further into the image to x 0.
  if (x < 0) w += x, sx -= x, x = 0;
  if (y < 0) h += y, sy -= y, y = 0;
  // The far edges: no more than the image has left after sx and sy, and no more than the buffer
  // has left after x and y. A part wholly outside gives zero or less and is dropped below.
  w = std::min({w, image.width - sx, dw - x});
  h = std::min({h, image.height - sy, dh - y});
  if (w <= 0 || h <= 0) return;
  const uint8_t* src = image.pixels + size_t(sy) * size_t(image.width) + size_t(sx);
  uint8_t* out = dst + size_t(y) * size_t(dw) + size_t(x);
  if (transparent) {
    trans_buf_to_buf(src, w, h, image.width, out, dw);
  } else {
    buf_to_buf(src, w, h, image.width, out, dw);
  }
}

// State of the one inventory screen that can be open, filled in two stages. open_screen sets up
// the texts, cursors and saved pointer, then open_window or window_open_barter the window part;
// closing goes the other way, close_window before close_screen. The struct is reused and not reset
// as a whole, so a new field needs a line in the opening or closing code.
struct Screen {
  // The common start.
  MessageList texts{};
  bool texts_loaded = false;
  Image cursors[kCursorKinds];
  bool ui_was_locked = false;
  bool cycling_was_on = false;
  int cursor_kind = kCursorArrow;
  int hovered = -1;
  // The item described last in hand mode. Moving off it and back on does not describe it again
  // until another item has been looked at or the screen is reopened.
  Object* last_looked = nullptr;

  // The window.
  int window = -1;
  uint8_t* buf = nullptr;
  int width = 0;
  int height = 0;
  Image background;
  Image buttons[std::size(kButtonArts)];
  std::vector<std::vector<uint8_t>> images;
  int up_button = -1;
  int down_button = -1;
  bool world_was_on = false;

  int rotation = 0;
  uint32_t last_turn = 0;
  // Makes the next draw_critter draw at once instead of waiting for the turn interval. redraw_all
  // sets it so that a change shows immediately.
  bool turn_now = true;

  // The pointer the screen found, given back on the way out.
  struct {
    // Null when no shape could be saved or when it has already been given back; close_screen then
    // sets a null shape instead.
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int hot_x = 0;
    int hot_y = 0;
    int trans = 0;
  } pointer;
};

Screen screen;

// Rests out the pass that began at `start` when it goes out of scope, on every way on.
struct PassEnd {
  uint32_t start;
  explicit PassEnd(uint32_t at) : start(at) {}
  PassEnd(const PassEnd&) = delete;
  PassEnd& operator=(const PassEnd&) = delete;
  ~PassEnd() { input_finish_pass(start, kInputPassMs); }
};

// Gives an empty string when the texts are not loaded or the number is missing, so callers can
// print or format the result without a check. It has to be called between open_screen and
// close_screen.
const char* text(int number) {
  MessageListItem item;
  item.num = number;
  return screen.texts_loaded && message_search(&screen.texts, &item) == 1 ? item.text : "";
}

// Text in the current font at (x, y) of the window, cut at its right edge; a line that does not
// fit below draws nothing.
void print(int x, int y, const char* s, int color) {
  if (screen.buf == nullptr || s == nullptr || x < 0 || y < 0 || x >= screen.width) return;
  if (int64_t{y} + text_height() > screen.height) return;
  // A long name is cut, not wrapped: at x 297 of the 499-pixel own window at most 202 pixels are
  // left. Without the cut the text would run on into the start of the next pixel row.
  const int width = std::min(text_width(s), screen.width - x);
  if (width <= 0) return;
  text_to_buf(screen.buf + size_t(y) * size_t(screen.width) + size_t(x), s, width, screen.width,
              color_table[color]);
}

void hline(int y, int color) {
  // The row is checked but not the x range, so this needs a window at least kStatsLineEnd wide.
  // draw_stats, its caller, works in the own window alone, which is 499 wide.
  if (screen.buf == nullptr || y < 0 || y >= screen.height) return;
  buf_fill(screen.buf + size_t(y) * size_t(screen.width) + kStatsX, kStatsLineEnd - kStatsX, 1,
           screen.width, color_table[color]);
}

// Restores a part of the window from its art.
void restore(int x, int y, int w, int h) {
  // The same coordinates serve for source and target because the background is laid out exactly
  // like the window.
  copy_part(screen.background, x, y, w, h, screen.buf, screen.width, screen.height, x, y, false);
}

void show(int x, int y, int w, int h) {
  if (screen.window == -1) return;
  // The corners of a Rect are inclusive: a box at x 10 that is 56 wide ends at 65, hence the - 1.
  Rect rect = {x, y, x + w - 1, y + h - 1};
  win_draw_rect(screen.window, &rect);
}

// An item's inventory picture fitted into a box of the window.
void draw_item(Object* item, int x, int y, int w, int h) {
  // A box that does not fit the window whole is skipped, not clipped, since art_draw_fitted gets
  // just a start pointer and a row pitch and is told nothing of the window's bounds.
  if (item == nullptr || screen.buf == nullptr || x < 0 || y < 0 || x + w > screen.width ||
      y + h > screen.height)
    return;
  art_draw_fitted(item_inventory_fid(item),
                  screen.buf + size_t(y) * size_t(screen.width) + size_t(x), w, h, screen.width);
}

// The quantity over an item's picture (see inven::shown_quantity).
void draw_quantity(Object* item, int quantity, int x, int y, bool dragged) {
  const int shown = shown_quantity(item, quantity, dragged);
  if (shown < 0) return;
  char line[16];
  std::snprintf(line, sizeof line, "x%d", shown);
  const int old_font = text_get_font();
  text_set_font(kFont);
  print(x, y, line, kWhite);
  text_set_font(old_font);
}

// A private copy of a button image at w x h, what the art lacks left transparent: a button
// reads its images at its own size.
uint8_t* padded(const Image& image, int w, int h) {
  // A further emplace_back may move the inner vectors, but moving a vector keeps its storage, so
  // the pointers already given to buttons stay valid. They are valid until close_window clears the
  // list.
  screen.images.emplace_back(size_t(w) * size_t(h), uint8_t{0});
  std::vector<uint8_t>& copy = screen.images.back();
  const int cw = std::min(image.width, w);
  const int ch = std::min(image.height, h);
  if (image.pixels != nullptr && cw > 0 && ch > 0)
    buf_to_buf(image.pixels, cw, ch, image.width, copy.data(), w);
  return copy.data();
}

void set_cursor(int kind) {
  // The kind is stored even when its image is missing, because the input loops choose between menu
  // and drag by cursor_kind. The kind is used as an index unchecked; set_cursor_kind does the
  // range check for outside callers.
  screen.cursor_kind = kind;
  const Image& image = screen.cursors[kind];
  if (image.pixels == nullptr) return;
  // The frame's offset serves as the hot spot and is held inside the image: for a 20-pixel-wide
  // cursor an offset of 25 becomes 19.
  const int hot_x = std::clamp(image.offset_x, 0, image.width - 1);
  const int hot_y = std::clamp(image.offset_y, 0, image.height - 1);
  mouse_set_shape(image.pixels, image.width, image.height, image.width, hot_x, hot_y, 0);
}

// Buttons -----------------------------------------------------------------------------

void hover_enter(int /*button*/, int key) {
  screen.hovered = key;
  if (screen.cursor_kind != kCursorHand) return;
  Object* item;
  Object** slot;
  Object* owner;
  // A quantity of 0 means the slot is empty, and the out values are not to be used then.
  if (from_button(key, &item, &slot, &owner) == 0 || item == screen.last_looked) return;
  screen.last_looked = item;
  obj_look_at_to(obj_dude, item, describe_output());
}

void hover_exit(int /*button*/, int /*key*/) { screen.hovered = -1; }

void slot_button(int x, int y, int w, int h, int code) {
  // An invisible button that sends its code on the press, not the release. drag_own_item depends
  // on this, since it must start while the left button is still down.
  const int id = win_register_button(screen.window, x, y, w, h, -1, -1, code, -1, nullptr, nullptr,
                                     nullptr, 0);
  if (id != -1) win_register_button_func(id, hover_enter, hover_exit, nullptr, nullptr);
}

int image_button(int x, int y, int w, int h, const Image& up, const Image& down, int key,
                 int flags) {
  // The key goes in the release position, unlike the slots, so an arrow or the done button acts
  // when the mouse button is let go.
  return win_register_button(screen.window, x, y, w, h, -1, -1, -1, key, padded(up, w, h),
                             padded(down, w, h), nullptr, flags);
}

void enable(int button, bool on) {
  // -1 stands for a button that was not made or could not be registered, so draw_own_list can call
  // this in windows without arrows.
  if (button == -1) return;
  if (on) {
    win_enable_button(button);
  } else {
    win_disable_button(button);
  }
}

// Drawing -----------------------------------------------------------------------------

void draw_slots() {
  if (lists.type != kWindowOwn) return;
  constexpr int kBothW = kRightHandX + kHandW - kLeftHandX;
  restore(kArmorX, kArmorY, kHandW, kHandH);
  draw_item(slots.armor, kArmorX, kArmorY, kHandW, kHandH);
  restore(kLeftHandX, kHandY, kBothW, kHandH);
  // The same object in both slots means one item held in both hands. It is drawn once across the
  // pair; two separate draws would show it as two items.
  if (slots.left != nullptr && slots.left == slots.right) {
    Image both;
    if (lock_interface(both, kBothHandsArt)) {
      copy_part(both, 0, 0, kBothW, kHandH, screen.buf, screen.width, screen.height, kLeftHandX,
                kHandY, false);
      release(both);
    }
    draw_item(slots.left, kLeftHandX, kHandY, kBothW, kHandH);
  } else {
    draw_item(slots.left, kLeftHandX, kHandY, kHandW, kHandH);
    draw_item(slots.right, kRightHandX, kHandY, kHandW, kHandH);
  }
  show(kArmorX, kArmorY, kBothW, kHandY + kHandH - kArmorY);
}

// The own column from the window art and the rows, newest first; `dragged` marks the row whose
// stack shows one less. The arrows follow what lies above and below.
void draw_own_list(int first, int dragged) {
  const int x0 = list_x(lists.type);
  const int y0 = list_y(lists.type);
  Object* list = holder();
  if (list == nullptr) return;
  restore(x0, y0, kSlotW, kSlotH * lists.rows);
  for (int r = 0; r < lists.rows; ++r) {
    // The inventory is stored oldest first and shown the other way round: with 10 entries and
    // first 2, row 0 shows entry 10 - 1 - 2 = 7 and row 1 entry 6. Once the position falls below 0
    // the remaining rows stay empty.
    const int64_t position = int64_t(list->inventory_count) - 1 - (first + r);
    if (position < 0 || position >= list->inventory_count) break;
    const InventoryItem& entry = list->inventory[position];
    const int x = x0 + (kSlotW - kItemArtW) / 2;
    const int y = y0 + kSlotH * r + (kSlotH - kItemArtH) / 2;
    draw_item(entry.item, x, y, kItemArtW, kItemArtH);
    draw_quantity(entry.item, entry.quantity, x, y, r == dragged);
  }
  show(x0, y0, kSlotW, kSlotH * lists.rows);
  enable(screen.up_button, first > 0);
  // Counts the entries below the last visible row: 10 entries, first 2 and 6 rows leave 2, so the
  // down arrow is on; at first 4 none are left and it goes off.
  enable(screen.down_button, int64_t{list->inventory_count} - first - lists.rows > 0);
  draw_slots();
}

// A picture of an art in a direction, centred and cut into the picture box at (x0, y0) over the
// box's background.
void draw_picture_box(int fid, int direction, bool last_frame, int x0, int y0) {
  Image back;
  if (lock_interface(back, kPictureBackgroundArt)) {
    copy_part(back, x0, y0, kPictureW, kPictureH, screen.buf, screen.width, screen.height, x0, y0,
              false);
    release(back);
  } else {
    restore(x0, y0, kPictureW, kPictureH);
  }
  Image body;
  if (fid != -1 && lock(body, fid, direction, last_frame)) {
    // A body larger than the box loses the same amount on both sides, and a smaller one is moved
    // in by half the difference. One 20 pixels too wide starts at its column 10; one 20 too narrow
    // is drawn 10 to the right.
    const int sx = std::max(0, (body.width - kPictureW) / 2);
    const int sy = std::max(0, (body.height - kPictureH) / 2);
    const int x = x0 + std::max(0, (kPictureW - body.width) / 2);
    const int y = y0 + std::max(0, (kPictureH - body.height) / 2);
    copy_part(body, sx, sy, std::min(kPictureW, body.width), std::min(kPictureH, body.height),
              screen.buf, screen.width, screen.height, x, y, true);
    release(body);
  }
  show(x0, y0, kPictureW, kPictureH);
}

// The owner's picture, turned a step when more than 165 ms have passed since the last.
void draw_critter() {
  if (!screen.turn_now && elapsed_time(screen.last_turn) <= kTurnMs) return;
  screen.turn_now = false;
  screen.last_turn = get_time();
  // Steps before drawing, so the stored rotation is the one on show. A forced redraw also advances
  // the picture by a step.
  screen.rotation = (screen.rotation + 1) % kRotations;
  draw_picture_box(inven_update_owner_fid(), screen.rotation, false, picture_x(lists.type),
                   picture_y(lists.type));
}

// A hand's lines of the statistics panel from y: the item's name and its damage, range and
// ammunition, or the unarmed attack.
void draw_hand(Object* owner, Object* item, int hand, int y, int line) {
  char s[160];
  const int melee = stat_get_value(owner, kStatMeleeDamage);
  if (item == nullptr) {
    print(kStatsX, y, text(kMsgEmptyHand), kGreen);
    // The unarmed range is 1 to melee damage + 2: with melee damage 3 the line ends in 1-5.
    std::snprintf(s, sizeof s, "%s 1-%d", text(kMsgUnarmed), melee + 2);
    print(kStatsX, y + line, s, kGreen);
    return;
  }
  print(kStatsX, y, item_name(item), kGreen);
  const int type = item_get_type(item);
  if (type == kItemTypeArmor) {
    print(kStatsX, y + line, text(kMsgArmorInHand), kGreen);
    return;
  }
  if (type != kItemTypeWeapon) return;
  const int mode = hand == kHandIndexLeft ? kHitModeLeftPrimary : kHitModeRightPrimary;
  int low = 0;
  int high = 0;
  item_weapon_damage_range(item, &low, &high);
  const int attack = item_attack_class(item, mode);
  // Melee damage raises the top of the range and leaves the bottom alone: a 3-10 weapon with melee
  // damage 2 shows 3-12. Other attack classes show the weapon's own numbers.
  if (attack == kAttackClassUnarmed || attack == kAttackClassMelee) high += melee;
  const int range = item_attack_range(owner, mode);
  // Guns show their range even when it is 1; other weapons show one from 2 up.
  if (attack == kAttackClassGun || range >= 2) {
    std::snprintf(s, sizeof s, "%s %d-%d   %s %d", text(kMsgDamage), low, high, text(kMsgRange),
                  range);
  } else {
    std::snprintf(s, sizeof s, "%s %d-%d", text(kMsgDamage), low, high);
  }
  print(kStatsX, y + line, s, kGreen);
  const int magazine = item_ammo_capacity(item);
  if (magazine <= 0) return;
  const int rounds = item_ammo_count(item);
  Object* ammo = nullptr;
  const int ammo_pid = item_weapon_ammo_pid(item);
  // item_name needs an object, so one of the loaded ammunition's kind is created just to read its
  // name. It is destroyed after the line is formatted, not before. With no rounds, no ammunition
  // kind or a failed creation the line goes without a name.
  if (rounds > 0 && ammo_pid != -1 && obj_pid_new(&ammo, ammo_pid) == 0) {
    std::snprintf(s, sizeof s, "%s %d/%d %s", text(kMsgAmmo), rounds, magazine, item_name(ammo));
    obj_destroy(ammo, nullptr);
  } else {
    std::snprintf(s, sizeof s, "%s %d/%d", text(kMsgAmmo), rounds, magazine);
  }
  print(kStatsX, y + 2 * line, s, kGreen);
}

// The statistics panel of the own inventory.
void draw_stats() {
  if (lists.type != kWindowOwn) return;
  restore(kStatsX, kStatsY, kStatsW, kStatsH);
  const int old_font = text_get_font();
  text_set_font(kFont);
  const int line = std::max(1, text_height());
  Object* owner = inven::owner.object;
  char s[64];
  int y = kStatsY;
  print(kStatsX, y, obj_get_name(owner), kGreen);
  y += line + 1;
  hline(y, kGreen);
  y += 3;
  // The owner can also be something that is not a critter, and that gets its name and total weight
  // alone.
  if (critter_is_critter(owner)) {
    for (int i = 0; i < kStatPrimaryCount; ++i) {
      const int row = y + i * line;
      print(kStatsX, row, text(i), kGreen);
      std::snprintf(s, sizeof s, "%d", stat_get_value(owner, i));
      print(kStatsX + kStatsValueX, row, s, kGreen);
      // Labels come from the message file by position: numbers 0 to kStatPrimaryCount - 1 name the
      // first column and the next kStatPrimaryCount the second. Row 0 pairs with hit points, row 1
      // with armour class and later rows with threshold and resistance.
      print(kStatsX + kStatsSecondX, row, text(kStatPrimaryCount + i), kGreen);
      if (i == 0) {
        std::snprintf(s, sizeof s, "%d/%d", stat_get_value(owner, kStatCurrentHitPoints),
                      stat_get_value(owner, kStatHitPointsMax));
      } else if (i == 1) {
        std::snprintf(s, sizeof s, "   %d", stat_get_value(owner, kStatArmorClass));
      } else {
        const int type = kDamageTypesShown[i - 2];
        std::snprintf(s, sizeof s, "%d/%d%%", stat_get_value(owner, kStatDamageThreshold + type),
                      stat_get_value(owner, kStatDamageResistance + type));
      }
      print(kStatsX + kStatsSecondValueX, row, s, kGreen);
    }
    y += kStatPrimaryCount * line + 1;
    hline(y, kGreen);
    hline(y + 2, kGreen);
    y += 5;
    draw_hand(owner, inven_item_in_left_hand(owner), kHandIndexLeft, y, line);
    // Three lines are set aside for a hand because draw_hand writes at most three. An empty hand
    // uses two, yet what follows stays in its place.
    y += 3 * line;
    draw_hand(owner, inven_item_in_right_hand(owner), kHandIndexRight, y, line);
    y += 3 * line;
    const int weight = item_total_weight(owner);
    const int carry = stat_get_value(owner, kStatCarryWeight);
    std::snprintf(s, sizeof s, "%s %d/%d", text(kMsgWeight), weight, carry);
    print(kStatsX, y, s, weight > carry ? kRed : kGreen);
  } else {
    std::snprintf(s, sizeof s, "%s %d", text(kMsgWeight), item_total_weight(owner));
    print(kStatsX, y, s, kGreen);
  }
  text_set_font(old_font);
  show(kStatsX, kStatsY, kStatsW, kStatsH);
}

void redraw_all() {
  screen.turn_now = true;
  draw_critter();
  draw_stats();
  draw_own_list(first_row(), -1);
}

// The common start and end --------------------------------------------------------------

void close_screen() {
  // Also the way back for an open_screen that failed halfway, so each step copes with something
  // never set up. The saved pointer goes back before the cursors are released, because the mouse
  // may still be using their pixels.
  auto& p = screen.pointer;
  if (p.pixels == nullptr ||
      mouse_set_shape(p.pixels, p.width, p.height, p.pitch, p.hot_x, p.hot_y, p.trans) != 0)
    mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0);
  p.pixels = nullptr;
  for (Image& image : screen.cursors) release(image);
  if (screen.ui_was_locked) game_ui_disable(0);
  if (screen.cycling_was_on) cycle_enable();
  screen.cycling_was_on = false;
  if (screen.texts_loaded) message_exit(&screen.texts);
  screen.texts_loaded = false;
  screen_active = false;
}

int open_screen() {
  // The texts come first because they are the cheapest step to undo: a failure here returns before
  // the interface, the cycling or the pointer is touched.
  if (message_init(&screen.texts) != 1) return -1;
  if (message_load(&screen.texts, kMessageFile) != 1) {
    message_exit(&screen.texts);
    debug_printf("\nError: inventory: %s cannot be read", kMessageFile);
    return -1;
  }
  screen.texts_loaded = true;
  // An interface that was locked is unlocked for as long as the screen is open, and close_screen
  // locks it again. One that was not locked is left as it is.
  screen.ui_was_locked = game_ui_is_disabled() != 0;
  if (screen.ui_was_locked) game_ui_enable();
  // The palette's cycling rests while a screen is open.
  screen.cycling_was_on = cycle_is_enabled() != 0;
  if (screen.cycling_was_on) cycle_disable();
  gmouse_hide_hex_cursor();
  gmouse_set_cursor(kMouseCursorArrow);
  // The screen's cursors point into its own art, released at the end: the map's pointer comes
  // back before that.
  auto& p = screen.pointer;
  if (mouse_get_shape(&p.pixels, &p.width, &p.height, &p.pitch, &p.hot_x, &p.hot_y, &p.trans) != 0)
    p.pixels = nullptr;
  for (int i = 0; i < kCursorKinds; ++i) {
    if (!lock_interface(screen.cursors[i], kCursorArts[i])) {
      debug_printf("\nError: inventory: cursor art %d is missing", kCursorArts[i]);
      close_screen();
      return -1;
    }
  }
  screen_active = true;
  screen.hovered = -1;
  screen.last_looked = nullptr;
  return 0;
}

// The window ----------------------------------------------------------------------------

void close_window() {
  // The bottom of the list stack is the object the window was opened for. It becomes the owner
  // again before the slot items are put back, whichever container was open last.
  inven::owner.object = lists.stack[0];
  put_back_slots();
  for (Image& image : screen.buttons) release(image);
  release(screen.background);
  if (screen.world_was_on) map_enable_world_processing();
  gmouse_enable();
  // The window and its buttons go before screen.images is cleared, because the buttons were given
  // pointers into those pictures.
  if (screen.window != -1) win_delete(screen.window);
  screen.images.clear();
  screen.window = -1;
  screen.buf = nullptr;
  screen.up_button = screen.down_button = -1;
  // Comes last, when the slots are back, the window is gone and the world may run again.
  check_dropped_explosive();
}

int open_window(int type) {
  Object* owner = inven::owner.object;
  // The barter window needs the conversation's panel, which is not there to draw from.
  if (owner == nullptr || type < kWindowOwn || type > kWindowLoot) return -1;
  const WindowKind& k = kWindows[type];
  if (!lock_interface(screen.background, k.art)) {
    debug_printf("\nError: inventory: window art %d is missing", k.art);
    return -1;
  }
  screen.window = win_add(kWindowX, 0, k.width, k.height, kColorScheme0, kWindowFlags);
  if (screen.window == -1) {
    release(screen.background);
    return -1;
  }
  screen.buf = win_get_buf(screen.window);
  screen.width = k.width;
  screen.height = k.height;
  copy_part(screen.background, 0, 0, k.width, k.height, screen.buf, k.width, k.height, 0, 0, false);
  // Placed after the last failure return, so a window that cannot be opened leaves the owner's
  // items where they were. From here on close_window must run to put them back. The loops below
  // need the row count in lists.
  take_out_slots(owner, type);
  for (int r = 0; r < lists.rows; ++r)
    slot_button(list_x(type), list_y(type) + kSlotH * r, kSlotW, kSlotH, kCodeRow + r);
  slot_button(picture_x(type), picture_y(type), kPictureW, kPictureH, kCodePicture);
  if (type == kWindowOwn) {
    slot_button(kRightHandX, kHandY, kHandW, kHandH, kCodeRightHand);
    slot_button(kLeftHandX, kHandY, kHandW, kHandH, kCodeLeftHand);
    slot_button(kArmorX, kArmorY, kHandW, kHandH, kCodeArmor);
  }
  for (size_t i = 0; i < std::size(kButtonArts); ++i)
    lock_interface(screen.buttons[i], kButtonArts[i]);
  const int done = image_button(k.done_x, k.done_y, kDoneW, kDoneH, screen.buttons[kDoneUp],
                                screen.buttons[kDoneDown], kKeyEsc, kButtonTransparent);
  if (done != -1) win_register_button_sound_func(done, gsound_ib1_press, gsound_ib1_release);
  screen.up_button = image_button(kArrowX, kArrowUpY, kArrowW, kArrowH, screen.buttons[kUpUp],
                                  screen.buttons[kUpDown], kKeyUp, 0);
  screen.down_button = image_button(kArrowX, kArrowDownY, kArrowW, kArrowH, screen.buttons[kDownUp],
                                    screen.buttons[kDownDown], kKeyDown, 0);
  if (screen.up_button != -1)
    win_register_button_disable(screen.up_button, padded(screen.buttons[kUpOff], kArrowW, kArrowH),
                                nullptr, nullptr);
  if (screen.down_button != -1)
    win_register_button_disable(
        screen.down_button, padded(screen.buttons[kDownOff], kArrowW, kArrowH), nullptr, nullptr);
  // Both arrows start disabled, and the first draw_own_list switches them by the number of
  // entries. The callers therefore follow open_window with redraw_all.
  enable(screen.up_button, false);
  enable(screen.down_button, false);
  inven_update_owner_fid();
  screen.world_was_on = map_disable_world_processing() != 0;
  gmouse_disable(0);
  // draw_critter steps before it draws, so starting at 5 makes the first picture direction 0.
  screen.rotation = kRotations - 1;
  screen.turn_now = true;
  win_draw(screen.window);
  return 0;
}

// Dragging --------------------------------------------------------------------------------

// A drag from a slot of the own inventory to where the left button is let go.
void drag_own_item(int code) {
  Object* item;
  Object** slot;
  Object* owner;
  const int quantity = from_button(code, &item, &slot, &owner);
  if (quantity == 0) return;
  // The row for an item from the list, -1 for one from a hand or the armour slot. drop_item gets
  // it together with the slot.
  const int row = slot == nullptr ? code - kCodeRow : -1;
  // A stack stays on show with one less, a single item's row is blanked, and a hand or armour slot
  // is blanked in the last branch. This changes the picture alone; the inventory is not touched
  // until drop_item.
  if (slot == nullptr && quantity > 1) {
    draw_own_list(first_row(), row);
  } else if (slot == nullptr) {
    const int x = list_x(lists.type);
    const int y = list_y(lists.type) + kSlotH * row;
    restore(x, y, kSlotW, kSlotH);
    show(x, y, kSlotW, kSlotH);
  } else {
    // An item held in both hands is drawn across both boxes, so both are cleared, starting from
    // the left one even when the drag began in the right.
    const bool both = slots.left == item && slots.right == item;
    const int x = slot == &slots.armor            ? kArmorX
                  : slot == &slots.right && !both ? kRightHandX
                                                  : kLeftHandX;
    const int y = slot == &slots.armor ? kArmorY : kHandY;
    const int w = both ? kRightHandX + kHandW - kLeftHandX : kHandW;
    restore(x, y, w, kHandH);
    show(x, y, w, kHandH);
  }
  const bool player = lists.stack[0] == obj_dude;
  // An item lifted out of the active hand stops giving light during the drag. After the drop the
  // light is set again from whatever the active slot then holds.
  if (player && slot != nullptr && slot == active_slot()) inven_update_light(nullptr);

  Image picture;
  if (lock(picture, item_inventory_fid(item))) {
    mouse_set_shape(picture.pixels, picture.width, picture.height, picture.width, picture.width / 2,
                    picture.height / 2, 0);
  }
  gsound_play_sfx_file("ipickup1");
  // Until the button is let go; a quit state ends the wait, and the item stays where it was.
  bool quit = false;
  while ((mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld)) != 0) {
    PassEnd rest(get_time());
    // Called to keep input and the screen going; the key is thrown away, so nothing typed during a
    // drag acts afterwards.
    get_input();
    draw_critter();
    if (game_quit_state != 0) {
      quit = true;
      break;
    }
  }
  gsound_play_sfx_file("iputdown");
  if (!quit) {
    int x;
    int y;
    mouse_get_position(&x, &y);
    drop_item(item, slot, row, quantity, x, y);
  }
  // Must come before the release below: until now the pointer has been using the dragged picture's
  // pixels.
  set_cursor(kCursorArrow);
  release(picture);
  if (player) inven_update_light(*active_slot());
  redraw_all();
}

// The list keys, and the picture that leaves an opened container.
bool list_key(int key) {
  if (holder() == nullptr) return false;
  const int count = holder()->inventory_count;
  // The largest scroll position that still fills the column: 10 entries in 6 rows give 4. With
  // fewer entries than rows it is 0.
  const int last_page = std::max(0, count - lists.rows);
  // A reference to the stored scroll position, so the cases below change it directly and the next
  // redraw uses the new value.
  int& first = first_row();
  const int before = first;
  switch (key) {
    case kKeyHome:
      first = 0;
      break;
    case kKeyUp:
      if (first > 0) --first;
      break;
    case kKeyPageUp:
      first = std::max(0, first - lists.rows);
      break;
    case kKeyEnd:
      first = last_page;
      break;
    case kKeyDown:
      if (first + lists.rows < count) ++first;
      break;
    case kKeyPageDown:
      first = std::min(last_page, first + lists.rows);
      break;
    case kCodePicture:
      if (leave_container()) redraw_all();
      // The click counts as handled even when there was no container to leave, so the callers'
      // loops do not look at it again.
      return true;
    default:
      return false;
  }
  if (first != before) draw_own_list(first, -1);
  return true;
}

// The keys both screens share: quitting, the lists, the cursor kind. True when handled.
bool common_key(int key) {
  if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) {
    game_quit_with_confirm();
    return true;
  }
  if (list_key(key)) return true;
  if (key == -2 && (mouse_get_buttons() & kMouseRightPress) != 0) {
    // A right press swaps between the arrow, which drags or uses items, and the hand, which looks
    // at them and opens their menu. Going back to the arrow redraws the statistics, which does
    // nothing outside the own window.
    if (screen.cursor_kind == kCursorArrow) {
      set_cursor(kCursorHand);
    } else {
      set_cursor(kCursorArrow);
      draw_stats();
    }
    return true;
  }
  return false;
}

bool left_press() { return (mouse_get_buttons() & kMouseLeftPress) != 0; }

}  // namespace

namespace inven {

int shown_quantity(Object* item, int quantity, bool dragged) {
  int64_t shown = 0;
  if (item_get_type(item) == kItemTypeAmmo) {
    // The top box's rounds and every full box below it, in 64 bits: a stack of many boxes
    // overflows an int.
    shown = (int64_t(quantity) - 1) * item_ammo_capacity(item);
    if (!dragged) shown += item_ammo_count(item);
  } else {
    shown = dragged ? int64_t(quantity) - 1 : quantity;
    // A single item carries no number, and -1 tells draw_quantity to draw nothing. Two items with
    // one being dragged also fall under this. Ammunition does not, since it shows rounds even for
    // one box.
    if (shown < 2) return -1;
  }
  return int(std::clamp<int64_t>(shown, 0, kQuantityCap));
}

int screen_open() { return open_screen(); }
void screen_close() { close_screen(); }
const char* screen_text(int number) { return text(number); }
void set_cursor_kind(int kind) {
  if (kind >= 0 && kind < kCursorKinds) set_cursor(kind);
}
int cursor_kind() { return screen.cursor_kind; }

uint8_t* window_buffer(int* width, int* height) {
  *width = screen.width;
  *height = screen.height;
  // Null while no window is open. The sizes then still hold the last window's values, so callers
  // must test the pointer before using them.
  return screen.window != -1 ? screen.buf : nullptr;
}
void turn_picture() { draw_critter(); }
void draw_stats_panel() { draw_stats(); }
void redraw_screen() {
  if (screen.window != -1) redraw_all();
}
void (*redraw_other)() = nullptr;

}  // namespace inven

int inven_open_inventory() {
  Object* owner = inven::owner.object;
  if (owner == nullptr || screen_active) return -1;
  // During combat the inventory opens just for the critter whose turn it is.
  if (isInCombat() != 0 && combat_current_combatant() != owner) return -1;
  if (open_screen() == -1) return -1;
  if (isInCombat() != 0 && owner == obj_dude) {
    const int cost = kOpenCost - kOpenCostPerRank * perk_level(obj_dude, kPerkPackHandling);
    int& ap = obj_dude->data.critter.combat.ap;
    if (cost > 0 && ap < cost) {
      // Printed before close_screen, which frees the message list that text() reads from.
      monitor_print(text(kMsgNoTime));
      close_screen();
      return -1;
    }
    ap = std::max(0, ap - std::max(0, cost));
    intface_update_action_points(ap, combat_free_move);
  }
  // Compared by pointer at the end, so swapping one suit for another of the same kind still counts
  // as a change and refreshes the armour class.
  Object* armor_before = inven_worn_armor(owner);
  if (open_window(kWindowOwn) == -1) {
    close_screen();
    return -1;
  }
  anim_clear_object(owner);
  redraw_all();
  set_cursor(kCursorArrow);
  for (;;) {
    PassEnd rest(get_time());
    const int key = get_input();
    if (key == kKeyEsc || game_quit_state != 0) break;
    draw_critter();
    // An item's use can ask for a conversation; the inventory has to close before that can begin.
    if (game_get_mode() == kGameModeDialogRequested) break;
    if (common_key(key)) continue;
    // list_key has already taken the picture's code, so this range leaves the rows, the hands and
    // the armour. The left button must be the one pressed, as drag_own_item waits for its release.
    if (key >= kCodeRow && key <= kCodeArmor && left_press()) {
      if (screen.cursor_kind == kCursorHand) {
        inven_item_menu(key, lists.type);
      } else {
        drag_own_item(key);
      }
    }
    if (game_quit_state != 0) break;
  }
  Object* critter = lists.stack[0];
  inven::owner.object = critter;
  const int fid = inven_update_owner_fid();
  const bool armor_changed = inven_worn_armor(critter) != armor_before;
  if (critter == obj_dude && fid != -1) {
    Rect rect;
    // The map figure gets the new look, and the area it covers is redrawn only when the change
    // succeeded.
    if (obj_change_fid(obj_dude, fid, &rect) == 0) tile_refresh_rect(&rect, obj_dude->elevation);
    if (armor_changed) intface_update_armor_class(1);
  }
  close_window();
  close_screen();
  // Waits until close_window has put the hand items back, because the interface bar reads them
  // from the inventory.
  if (critter == obj_dude) intface_update_items(0, -1, -1);
  return 0;
}

void inven_use_item_on(Object* target) {
  if (target == nullptr || inven::owner.object == nullptr || screen_active) return;
  if (open_screen() == -1) return;
  if (open_window(kWindowUseOn) == -1) {
    close_screen();
    return;
  }
  redraw_all();
  set_cursor(kCursorArrow);
  for (;;) {
    PassEnd rest(get_time());
    const int key = get_input();
    if (key == kKeyEsc || game_quit_state != 0) break;
    draw_critter();
    if (common_key(key)) continue;
    if (key < kCodeRow || key >= kCodeRow + lists.rows || !left_press()) continue;
    if (screen.cursor_kind == kCursorHand) {
      inven_item_menu(key, lists.type);
      continue;
    }
    Object* item;
    Object** slot;
    Object* owner;
    // A click on an empty row keeps the picker open; a click on an item leads to the break below
    // whether or not the use succeeds.
    if (from_button(key, &item, &slot, &owner) == 0) continue;
    if (isInCombat() != 0) {
      int& ap = obj_dude->data.critter.combat.ap;
      // The points are tested before the action starts and taken after it was accepted. With 1
      // point nothing is started, and a refused action costs nothing; the picker closes in either
      // case.
      if (ap >= kUseOnCost && action_use_item_on_object(obj_dude, target, item) != -1) {
        ap = std::max(0, ap - kUseOnCost);
        intface_update_action_points(ap, combat_free_move);
      }
    } else {
      action_use_item_on_object(obj_dude, target, item);
    }
    break;
  }
  close_window();
  close_screen();
}

// What the loot and barter screens share ---------------------------------------------------

namespace inven {

int window_open(int type) { return open_window(type); }
void window_close() { close_window(); }
int window_id() { return screen.window; }
void draw_own(int first, int dragged) { draw_own_list(first, dragged); }
void restore_area(int x, int y, int w, int h) { restore(x, y, w, h); }
void show_area(int x, int y, int w, int h) { show(x, y, w, h); }
void draw_item_box(Object* item, int x, int y, int w, int h) { draw_item(item, x, y, w, h); }
void draw_item_quantity(Object* item, int quantity, int x, int y, bool dragged) {
  draw_quantity(item, quantity, x, y, dragged);
}
void draw_text(int x, int y, const char* s, int color) {
  // print uses whatever font is current, so the screens' font is set around it and the caller's
  // font is put back.
  const int old_font = text_get_font();
  text_set_font(kFont);
  print(x, y, s, color);
  text_set_font(old_font);
}

void draw_picture(int fid, int direction, bool last_frame, int x, int y) {
  draw_picture_box(fid, direction, last_frame, x, y);
}

void draw_picture_in(int window, const uint8_t* backdrop, int fid, int direction, bool last_frame,
                     int x0, int y0) {
  uint8_t* buf = window != -1 ? win_get_buf(window) : nullptr;
  if (buf == nullptr) return;
  const int width = win_width(window);
  const int height = win_height(window);
  // The backdrop must be a full picture of the window, with the window's width as its row length.
  // With a null one the old pixels stay, and the body is drawn over what is already there.
  if (backdrop != nullptr) {
    Image back;
    // Borrowed pixels with no lock behind them, so this image is not released. copy_part reads
    // from it without writing, which makes the const_cast harmless.
    back.pixels = const_cast<uint8_t*>(backdrop);
    back.width = width;
    back.height = height;
    copy_part(back, x0, y0, kPictureW, kPictureH, buf, width, height, x0, y0, false);
  }
  Image body;
  if (fid != -1 && lock(body, fid, direction, last_frame)) {
    const int sx = std::max(0, (body.width - kPictureW) / 2);
    const int sy = std::max(0, (body.height - kPictureH) / 2);
    const int x = x0 + std::max(0, (kPictureW - body.width) / 2);
    const int y = y0 + std::max(0, (kPictureH - body.height) / 2);
    copy_part(body, sx, sy, std::min(kPictureW, body.width), std::min(kPictureH, body.height), buf,
              width, height, x, y, true);
    release(body);
  }
  Rect rect = {x0, y0, x0 + kPictureW - 1, y0 + kPictureH - 1};
  win_draw_rect(window, &rect);
}

int art_button(int x, int y, int w, int h, int up_art, int down_art, int disabled_art, int key,
               int flags) {
  Image up;
  Image down;
  lock_interface(up, up_art);
  lock_interface(down, down_art);
  const int id = image_button(x, y, w, h, up, down, key, flags);
  // The art can be unlocked at once because image_button gave the button padded copies, which stay
  // in screen.images until the window is closed.
  release(up);
  release(down);
  if (id != -1 && disabled_art != -1) {
    Image off;
    lock_interface(off, disabled_art);
    win_register_button_disable(id, padded(off, w, h), nullptr, nullptr);
    release(off);
  }
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  return id;
}

void slot_button_at(int x, int y, int w, int h, int code) { slot_button(x, y, w, h, code); }

namespace {
// The panel's pixels the barter window is restored from, kept while it is open.
std::vector<uint8_t> barter_backdrop;
}  // namespace

int window_open_barter(int panel_window) {
  Object* owner = inven::owner.object;
  uint8_t* panel = panel_window != -1 ? win_get_buf(panel_window) : nullptr;
  const int panel_w = panel != nullptr ? win_width(panel_window) : 0;
  const int panel_h = panel != nullptr ? win_height(panel_window) : 0;
  // The panel must reach beyond kWindowX, otherwise the width copied below would be zero or
  // negative.
  if (owner == nullptr || panel == nullptr || panel_w <= kWindowX || panel_h <= 0) return -1;
  screen.window =
      win_add(kWindowX, kBarterWindowY, kBarterWindowW, kBarterWindowH, kColorScheme0, 0);
  if (screen.window == -1) return -1;
  screen.buf = win_get_buf(screen.window);
  screen.width = kBarterWindowW;
  screen.height = kBarterWindowH;
  // The panel from x 80, as much of it as there is.
  barter_backdrop.assign(size_t(kBarterWindowW) * size_t(kBarterWindowH), 0);
  // The panel may be smaller than the window: a 640-pixel-wide one has 640 - 80 = 560 columns to
  // give. What it cannot cover stays at the 0 filled in above.
  const int w = std::min(kBarterWindowW, panel_w - kWindowX);
  const int h = std::min(kBarterWindowH, panel_h);
  buf_to_buf(panel + kWindowX, w, h, panel_w, barter_backdrop.data(), kBarterWindowW);
  // Wrapping the copy as the background lets restore work as in the other windows. The handle
  // stays null, so close_window unlocks nothing. The vector must not be resized while the window
  // is open, since background.pixels points into it.
  screen.background = Image{};
  screen.background.pixels = barter_backdrop.data();
  screen.background.width = kBarterWindowW;
  screen.background.height = kBarterWindowH;
  buf_to_buf(barter_backdrop.data(), kBarterWindowW, kBarterWindowH, kBarterWindowW, screen.buf,
             kBarterWindowW);
  take_out_slots(owner, kWindowBarter);
  // Replaces the row count after take_out_slots and before the loop below makes one button per
  // row; draw_own_list and list_key use the same number. No arrows are made here, so up_button and
  // down_button stay -1.
  lists.rows = kBarterRows;
  for (int r = 0; r < lists.rows; ++r)
    slot_button(list_x(kWindowBarter), list_y(kWindowBarter) + kSlotH * r, kSlotW, kSlotH,
                kCodeRow + r);
  inven_update_owner_fid();
  // Saved as in open_window, so the same close_window serves this window too.
  screen.world_was_on = map_disable_world_processing() != 0;
  gmouse_disable(0);
  win_draw(screen.window);
  return 0;
}
void enable_button(int button, bool on) { enable(button, on); }

}  // namespace inven
