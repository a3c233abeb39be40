/*
 * Composes the interface bar in the buffer of one window: two counters, the action point lights,
 * the ammunition bar, the item slot and the combat panel, with a second window for the indicator
 * boxes. The state is kept in the single bar object, which intface_init fills and intface_exit
 * releases and resets; without a window the update functions return early. They read the player,
 * draw into bar.buf and show the changed rectangle through show_rect. What the hands hold is
 * cached in two slots by intface_update_items, and the functions for actions, attacks, ammunition
 * and use work on the slot of the active hand. The combat panel's turn functions work only while
 * it is open.
 */
#include "ui/intface.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/anim.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/rect.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"

namespace {

// Interface art of the bar.
constexpr int kArtBar = 16;
constexpr int kArtSlotUnusable = 73;
constexpr int kArtSlotDown = 31;
constexpr int kArtSlotUp = 32;
constexpr int kArtDigits = 82;
constexpr int kArtLightPoint = 83;
constexpr int kArtLightBonus = 84;
constexpr int kArtLightOther = 85;
constexpr int kArtPanel = 104;
constexpr int kArtEndTurnUp = 105;
constexpr int kArtEndTurnDown = 106;
constexpr int kArtEndCombatUp = 107;
constexpr int kArtEndCombatDown = 108;
constexpr int kArtPanelPlayer = 109;
constexpr int kArtPanelWaiting = 110;
constexpr int kArtBoxBackground = 126;
constexpr int kArtAimed = 288;
constexpr int kArtApTag = 289;
constexpr int kArtApDigits = 290;
constexpr int kArtReload = 291;
constexpr int kArtUse = 292;
constexpr int kArtUseOn = 294;
constexpr int kArtThrow = 117;
constexpr int kArtThrust = 45;
constexpr int kArtSwing = 44;
constexpr int kArtSingle = 43;
constexpr int kArtBurst = 40;
constexpr int kArtPunch = 42;
constexpr int kArtKick = 41;

constexpr int kBarArtRows = 99;

// The item slot.
constexpr int kSlotX = 267;
constexpr int kSlotY = 26;
constexpr int kSlotW = 188;
constexpr int kSlotH = 67;
constexpr int kSlotRight = 181;  // labels and the aimed marker end here
constexpr int kLabelY = 7;
constexpr int kCostX = 7;
constexpr int kCostBase = 60;  // the cost and the marker stand on this row
constexpr int kCostDigitWidth = 10;
// Light levels out of kLightFull for the pressed image of the slot: 59641 / 65536 is about 91
// percent for labels and costs, 63571 about 97 percent for the item's picture.
constexpr int kLightLabels = 59641;
constexpr int kLightPicture = 63571;

// Counters.
constexpr int kHitPointsX = 473;
constexpr int kHitPointsY = 40;
constexpr int kArmorClassX = 473;
constexpr int kArmorClassY = 75;
constexpr int kDigitW = 9;
constexpr int kSignW = 6;
constexpr int kDigitH = 17;
// One colour takes 120 columns of the digit art: ten digits of 9 at 0 to 89, two wheel images at
// 90 and 99, the minus at 108 and the plus at 114, each sign 6 wide. The colour constants are the
// starts of these blocks.
constexpr int kWheelA = 90;
constexpr int kWheelB = 99;
constexpr int kMinusColumn = 108;
constexpr int kPlusColumn = 114;
// The largest value that three digits can show.
constexpr int kCounterMax = 999;
constexpr int kColourNormal = 0;
constexpr int kColourHurt = 120;
constexpr int kColourBad = 240;
constexpr int kRollMs = 250;

// Action point lights.
constexpr int kLightsX = 316;
constexpr int kLightsY = 14;
constexpr int kLightsW = 90;
constexpr int kLightsH = 5;
constexpr int kLightSize = 5;
constexpr int kLightStep = 9;
constexpr int kLightCount = 10;

// Ammunition bar.
constexpr int kAmmoX = 463;
constexpr int kAmmoY = 26;
constexpr int kAmmoHeight = 70;
constexpr int kAmmoDark = 14;
constexpr int kAmmoLit = 196;

// Combat panel.
constexpr int kPanelX = 580;
constexpr int kPanelY = 38;
constexpr int kPanelW = 57;
constexpr int kPanelH = 58;
constexpr int kPanelButtonX = 590;
constexpr int kEndTurnY = 43;
constexpr int kEndCombatY = 65;
constexpr int kPanelButtonW = 38;
constexpr int kPanelButtonH = 22;
constexpr char kPanelOpenSound[] = "iciboxx1";
constexpr char kPanelCloseSound[] = "icibcxx1";
constexpr char kTurnStartSound[] = "icombat2";
constexpr char kTurnEndSound[] = "icombat1";

// Indicator boxes.
constexpr char kIndicatorMessages[] = "game\\intrface.msg";
constexpr int kBoxes = 5;
constexpr int kBoxW = 130;
constexpr int kBoxH = 21;
constexpr int kBoxOverlap = 3;
// Neighbouring boxes share 3 columns, so each box adds 127 to the width of the window.
constexpr int kBoxStep = kBoxW - kBoxOverlap;
constexpr int kBoxWindowX = 0;
constexpr int kBoxWindowY = 358;
constexpr int kBoxTextRows = 24;
constexpr int kBoxFont = 101;
constexpr int kRadiationAlert = 65;

// Cursors and mouse modes the bar sets.
constexpr int kCursorArrow = 0;
constexpr int kCursorCrosshair = 20;
constexpr int kCursorUseOn = 23;
constexpr int kCursorWait = 26;
constexpr int kMouseModeUseOn = 3;

// Attack animations that choose the slot's label.
constexpr int kAnimPunch = 16;
constexpr int kAnimKick = 17;
constexpr int kAnimThrow = 18;
constexpr int kAnimThrust = 41;
constexpr int kAnimSwing = 42;
constexpr int kAnimSingle = 45;
constexpr int kAnimBurst = 46;
constexpr int kAnimFlame = 47;
constexpr int kAnimPutAway = 39;
constexpr int kLightDistance = 4;

constexpr int kLightFull = 65536;

int color_of(int rgb) { return color_table[rgb]; }

// Locked ----------------------------------------------------------------------------

struct Locked {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Resets the record as well, so it can be called again or on art that was never locked.
void release(Locked& art) {
  if (art.handle != nullptr) art_unlock(art.handle);
  art = Locked{};
}

bool lock_fid(Locked& art, int fid) {
  // Whatever the record held is forgotten without unlocking, so it must not hold a lock on entry.
  art = Locked{};
  art.pixels = art_lock_frame_data_size(fid, &art.handle, &art.width, &art.height);
  if (art.pixels == nullptr || art.width <= 0 || art.height <= 0) {
    // An art with pixels but without a usable size counts as a failure, and its lock is returned
    // here.
    release(art);
    return false;
  }
  return true;
}

bool lock(Locked& art, int number) { return lock_fid(art, art_id(kArtInterface, number, 0, 0, 0)); }

// A part of an image: its pixels from (sx, sy), w x h, with the image's pitch.
struct Piece {
  // Only borrowed: a piece is valid as long as the locked art or the image behind it.
  const uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

Piece whole(const Locked& art) { return {art.pixels, art.width, art.width, art.height}; }

// The columns [x, x + w) of an art, as far as it has them.
Piece columns(const Locked& art, int x, int w, int h) {
  if (art.pixels == nullptr || x < 0 || x >= art.width) return {};
  // Cut to what the art has: 9 columns from 354 in an art 360 wide become 6. A start outside the
  // art gives an empty piece, which put() ignores.
  return {art.pixels + x, art.width, std::min(w, art.width - x), std::min(h, art.height)};
}

enum class Copy { kOpaque, kTransparent };

// Copies a piece to (x, y) of a buffer of dw x dh pixels, clipped to both;
// with a light level other than full through the light table.
void put(const Piece& p, uint8_t* dst, int dw, int dh, int x, int y, Copy how,
         int light = kLightFull) {
  ClipRect r;
  if (p.pixels == nullptr || dst == nullptr || !clip_to_buffer(p.width, p.height, dw, dh, x, y, &r))
    return;
  const uint8_t* src = p.pixels + size_t(r.sy) * size_t(p.pitch) + size_t(r.sx);
  uint8_t* out = dst + size_t(r.dy) * size_t(dw) + size_t(r.dx);
  if (light != kLightFull) {
    // The lit copy takes the whole buffer with a position, while the other two take a pointer to
    // the first pixel. It is also transparent whatever the copy mode says.
    lit_trans_buf_to_buf(src, r.w, r.h, p.pitch, dst, r.dx, r.dy, dw, light);
  } else if (how == Copy::kTransparent) {
    trans_buf_to_buf(src, r.w, r.h, p.pitch, out, dw);
  } else {
    buf_to_buf(src, r.w, r.h, p.pitch, out, dw);
  }
}

// A private image of w x h from an art, what it lacks left 0: a button
// reads its images at its own size.
std::vector<uint8_t> padded(const Locked& art, int w, int h) {
  std::vector<uint8_t> image(size_t(w) * size_t(h), 0);
  // Art larger than the button is cut by put(), so the image has exactly w x h bytes in either
  // case.
  put(whole(art), image.data(), w, h, 0, 0, Copy::kOpaque);
  return image;
}

// Buttons ---------------------------------------------------------------------------

struct ButtonDef {
  // The up and down fields are art numbers and key is the code the button sends. The size rules
  // over the art's own, as the images are padded or cut to it.
  int x, y, w, h;
  int key;
  int up, down;
  int mask;  // art whose up image is the hit mask, -1 none
  bool transparent;
};

enum BarButton { kInventory, kOptions, kSkilldex, kAutomap, kCharacter, kPip, kSwap, kButtonCount };

// Indexed by BarButton, so a new entry needs the same place in both. set_buttons relies on it to
// leave out the swap button.
constexpr ButtonDef kButtons[kButtonCount] = {
    {211, 41, 32, 21, 'i', 47, 46, -1, false}, {210, 62, 34, 34, 'o', 18, 17, -1, false},
    {523, 6, 22, 21, 's', 6, 7, 6, true},      {526, 40, 41, 19, kKeyTab, 13, 10, 13, true},
    {526, 59, 41, 19, 'c', 57, 56, 13, false}, {526, 78, 41, 19, 'p', 59, 58, 13, false},
    {218, 6, 22, 21, 'b', 6, 7, 6, true},
};

// The window button is given raw pointers into these vectors, so they must not be resized or
// dropped while the button exists.
struct OwnedButton {
  int id = -1;
  std::vector<uint8_t> up, down, mask;
};

// Hands ------------------------------------------------------------------------------

struct ItemSlot {
  // While it is set, the other fields are stale. The getters then report an empty hand, and the
  // next update reads the slot as new even if the item is the same.
  bool unread = true;  // read at the next update
  // Not owned; forget_destroyed clears it when the object is destroyed.
  Object* item = nullptr;
  bool unusable = false;
  // Also true for an empty hand, which fights with an unarmed hit mode and a null item.
  bool is_weapon = true;
  int primary = kHitModePunch;
  int secondary = kHitModePunch;
  int action = kItemActionPrimary;
  int fid = -1;
};

struct Indicators {
  int window = -1;
  bool on = true;
  // Box numbers, with -1 for a free place.
  std::array<int, kBoxes> list = {-1, -1, -1, -1, -1};
  std::array<std::vector<uint8_t>, kBoxes> images;
};

struct Bar {
  int window = -1;
  uint8_t* buf = nullptr;
  bool enabled = false;
  // Also governs the indicator boxes, which are shown only while the bar is.
  bool hidden = true;
  // Set while intface_init builds the bar, so half-finished parts are drawn into the buffer but
  // not shown.
  bool suspended = false;
  // animate_weapon_change waits for this to be cleared by the last callback of its sequence.
  bool changing_weapon = false;
  int hand = 0;
  ItemSlot slots[2];
  bool panel_open = false;
  // The values shown last. An animated update rolls from them to the present ones.
  int hit_points = 0;
  int hit_point_colour = kColourBad;
  int armor_class = 0;
  // The bar's art beneath the lights, saved before the first light is drawn and copied back to put
  // lights out.
  std::array<uint8_t, size_t(kLightsW) * kLightsH> lights_background{};
  OwnedButton buttons[kButtonCount];
  int slot_button = -1;
  std::vector<uint8_t> slot_up, slot_down;
  // Copies of the two panel buttons' ids, -1 while the panel is closed.
  int end_turn = -1;
  int end_combat = -1;
  OwnedButton panel_buttons[2];
  Locked digits, light_point, light_bonus, light_other, unusable;
  Indicators indicators;
};
Bar bar;

bool exists() { return bar.window != -1; }

Object* player() { return obj_dude; }

void show_rect(int x, int y, int w, int h) {
  if (bar.suspended || !exists()) return;
  // The corners are inclusive: a counter at x = 473 and 33 wide ends at 505.
  const Rect r = {x, y, x + w - 1, y + h - 1};
  win_draw_rect(bar.window, &r);
}

// A piece into the bar window.
void put_bar(const Piece& p, int x, int y, Copy how) {
  put(p, bar.buf, kBarWidth, kBarHeight, x, y, how);
}

// On failure the button may be partly filled. intface_init then calls intface_exit, which clears
// it through delete_button.
bool make_button(OwnedButton& b, const ButtonDef& def) {
  Locked up;
  Locked down;
  if (!lock(up, def.up) || !lock(down, def.down)) {
    release(up);
    release(down);
    return false;
  }
  // The images are private copies, so the locks can be returned at once instead of being held as
  // long as the button.
  b.up = padded(up, def.w, def.h);
  b.down = padded(down, def.w, def.h);
  release(up);
  release(down);
  if (def.mask != -1) {
    Locked mask;
    if (!lock(mask, def.mask)) return false;
    b.mask = padded(mask, def.w, def.h);
    release(mask);
  }
  b.id =
      win_register_button(bar.window, def.x, def.y, def.w, def.h, -1, -1, -1, def.key, b.up.data(),
                          b.down.data(), nullptr, def.transparent ? kButtonTransparent : 0);
  if (b.id == -1) return false;
  if (!b.mask.empty()) win_register_button_mask(b.id, b.mask.data());
  win_register_button_sound_func(b.id, gsound_ib2_press, gsound_ib2_release);
  return true;
}

void delete_button(OwnedButton& b) {
  // The button goes before the images it was registered with.
  if (b.id != -1) win_delete_button(b.id);
  b = OwnedButton{};
}

// Unarmed hit modes -------------------------------------------------------------------

struct UnarmedRule {
  int mode;
  int unarmed, agility, strength, level;
};

// First matching line wins; the last line of each list always matches.
constexpr UnarmedRule kLeftPrimary[] = {
    {10, 100, 7, 5, 9}, {9, 75, 6, 5, 6}, {8, 55, 6, 0, 0}, {kHitModePunch, 0, 0, 0, 0}};
constexpr UnarmedRule kLeftSecondary[] = {
    {13, 130, 7, 5, 16}, {12, 115, 7, 5, 12}, {11, 75, 7, 5, 5}, {kHitModePunch, 0, 0, 0, 0}};
constexpr UnarmedRule kRightPrimary[] = {
    {16, 80, 6, 6, 9}, {15, 60, 6, 0, 6}, {14, 40, 6, 0, 0}, {kHitModeKick, 0, 0, 0, 0}};
constexpr UnarmedRule kRightSecondary[] = {
    {19, 125, 8, 6, 15}, {18, 100, 7, 6, 12}, {17, 60, 7, 6, 6}, {kHitModeKick, 0, 0, 0, 0}};

// Labels of the special unarmed attacks by hit mode, 8..19.
constexpr int kSpecialLabels[] = {432, 425, 428, 421, 423, 424, 430, 431, 429, 426, 427, 422};

int label_art(int hit_mode) {
  const int anim = item_attack_anim_for_mode(player(), hit_mode);
  // A special label is used only where the hit mode and the animation agree on punch or kick. Hit
  // mode 14 with the kick animation takes entry 14 - 8 = 6, art 430; an ordinary kick takes the
  // common one.
  const bool special = hit_mode >= kHitModeFirstSpecial && hit_mode < kHitModeCount;
  switch (anim) {
    case kAnimPunch:
      return special && hit_mode < kHitModeFirstSpecialKick
                 ? kSpecialLabels[hit_mode - kHitModeFirstSpecial]
                 : kArtPunch;
    case kAnimKick:
      return special && hit_mode >= kHitModeFirstSpecialKick
                 ? kSpecialLabels[hit_mode - kHitModeFirstSpecial]
                 : kArtKick;
    case kAnimThrow:
      return kArtThrow;
    case kAnimThrust:
      return kArtThrust;
    case kAnimSwing:
      return kArtSwing;
    case kAnimSingle:
      return kArtSingle;
    case kAnimBurst:
    case kAnimFlame:
      return kArtBurst;
    default:
      // No label for another animation; the caller then draws the cost alone.
      return -1;
  }
}

// The item slot ----------------------------------------------------------------------

ItemSlot& active() { return bar.slots[bar.hand]; }

int reload_mode() { return bar.hand == 0 ? kHitModeLeftReload : kHitModeRightReload; }

// Draws a piece into the up image, and its darker copy one pixel right and
// two up into the down image (from the top row, less its last two rows,
// where that would start above it).
void slot_draw(const Piece& p, int x, int y, int light) {
  put(p, bar.slot_up.data(), kSlotW, kSlotH, x, y, Copy::kTransparent);
  Piece shifted = p;
  // A label at row 7 lands on row 5 of the down image. At row 1 the target would be -1, so the
  // piece starts at row 0 with two rows fewer.
  int dy = y - 2;
  if (dy < 0) {
    dy = 0;
    shifted.height = std::max(0, shifted.height - 2);
  }
  put(shifted, bar.slot_down.data(), kSlotW, kSlotH, x + 1, dy, Copy::kTransparent, light);
}

void slot_draw_art(int number, int* width_out, int* height_out, int x_right, int y_base,
                   int y_top) {
  Locked art;
  if (!lock(art, number)) return;
  if (width_out != nullptr) *width_out = art.width;
  if (height_out != nullptr) *height_out = art.height;
  // Positions are given by the right edge, since labels differ in width.
  const int x = x_right - art.width;
  // A top of 0 or more is used as it is; with -1 the art stands on the base row. An aimed marker
  // 12 high on base 60 starts at row 48.
  const int y = y_top >= 0 ? y_top : y_base - art.height;
  slot_draw(whole(art), x, y, kLightLabels);
  release(art);
}

void slot_draw_label(int number) {
  slot_draw_art(number, nullptr, nullptr, kSlotRight, 0, kLabelY);
}

void slot_draw_cost(int cost) {
  // There is room for one digit, so a cost outside 0 to 9 is not drawn at all.
  if (cost < 0 || cost > 9) return;
  Locked tag;
  Locked digits;
  int x = kCostX;
  if (lock(tag, kArtApTag)) {
    slot_draw(whole(tag), x, kCostBase - tag.height, kLightLabels);
    x += tag.width;
    release(tag);
  }
  if (lock(digits, kArtApDigits)) {
    // Each digit is a strip 10 wide, so cost 4 is taken from columns 40 to 49. It follows the tag,
    // or takes its place if the tag could not be locked.
    slot_draw(columns(digits, cost * kCostDigitWidth, kCostDigitWidth, digits.height), x,
              kCostBase - digits.height, kLightLabels);
    release(digits);
  }
}

void slot_draw_picture(int fid) {
  if (fid == -1) return;
  Locked art;
  if (!lock_fid(art, fid)) return;
  // Centred in the slot: a picture 90 wide starts at column 49. One larger than the slot gets a
  // negative start and is clipped by put().
  slot_draw(whole(art), (kSlotW - art.width) / 2, (kSlotH - art.height) / 2, kLightPicture);
  release(art);
}

void slot_fill(std::vector<uint8_t>& image, int number) {
  // Cleared first, so that nothing of the previous item shows through where the art is missing or
  // smaller than the slot.
  std::fill(image.begin(), image.end(), uint8_t{0});
  Locked art;
  if (!lock(art, number)) return;
  put(whole(art), image.data(), kSlotW, kSlotH, 0, 0, Copy::kOpaque);
  release(art);
}

// Builds both button images anew: background, label and cost, then the item's picture on top. Only
// afterwards are they handed to the button, whose enabled state is then settled by whether the
// item can be used.
void redraw_item_slot() {
  if (!exists()) return;
  win_enable_button(bar.slot_button);
  ItemSlot& s = active();
  if (s.unusable) {
    slot_fill(bar.slot_up, kArtSlotUnusable);
    slot_fill(bar.slot_down, kArtSlotUnusable);
  } else {
    slot_fill(bar.slot_up, kArtSlotUp);
    slot_fill(bar.slot_down, kArtSlotDown);
    if (s.is_weapon) {
      const bool secondary =
          s.action == kItemActionSecondary || s.action == kItemActionSecondaryAimed;
      const bool aimed =
          s.action == kItemActionPrimaryAimed || s.action == kItemActionSecondaryAimed;
      // Reloading has its own label and takes its cost from the reload mode of the hand, not from
      // the weapon's attack modes.
      if (s.action == kItemActionReload) {
        slot_draw_label(kArtReload);
        slot_draw_cost(item_hit_mode_ap_cost(player(), reload_mode(), 0));
      } else if (s.action >= kItemActionPrimary && s.action <= kItemActionSecondaryAimed) {
        const int mode = secondary ? s.secondary : s.primary;
        if (aimed) slot_draw_art(kArtAimed, nullptr, nullptr, kSlotRight, kCostBase, -1);
        const int label = label_art(mode);
        if (label != -1) slot_draw_label(label);
        slot_draw_cost(item_attack_ap_cost(player(), mode, aimed ? 1 : 0));
      }
    } else if (s.item != nullptr) {
      int label = -1;
      // An item that can be used on something is labelled so even if it can also be used by
      // itself. intface_use_item tests in the same order, and the two must agree.
      if (proto_action_can_use_on(s.item->pid) != 0) {
        label = kArtUseOn;
      } else if (obj_action_can_use(s.item) != 0) {
        label = kArtUse;
      }
      if (label != -1) {
        slot_draw_label(label);
        slot_draw_cost(item_hit_mode_ap_cost(player(), s.primary, 0));
      }
    }
  }
  slot_draw_picture(s.fid);
  win_register_button_image(bar.slot_button, bar.slot_up.data(), bar.slot_down.data(), nullptr,
                            bar.suspended ? 0 : 1);
  if (!bar.suspended) {
    intface_update_ammo_bar();
    show_rect(kSlotX, kSlotY, kSlotW, kSlotH);
    if (s.unusable) {
      win_disable_button(bar.slot_button);
    } else {
      win_enable_button(bar.slot_button);
    }
  }
}

void read_slot(ItemSlot& s, Object* item, int hand, int action) {
  // The same item keeps the action the player chose, and the action argument is ignored. Only what
  // may change with the item still in hand, its picture and whether the arms block it, is read
  // again.
  if (!s.unread && item != nullptr && s.item == item) {
    s.unusable = item_weapon_blocked_by_arms(item) != 0;
    s.fid = item_inventory_fid(item);
    return;
  }
  s.unread = false;
  s.item = item;
  if (item != nullptr) {
    s.unusable = item_weapon_blocked_by_arms(item) != 0;
    s.is_weapon = item_get_type(item) == kItemTypeWeapon;
    s.primary = hand == 0 ? kHitModeLeftPrimary : kHitModeRightPrimary;
    s.secondary = hand == 0 ? kHitModeLeftSecondary : kHitModeRightSecondary;
    // An action of -1 asks for the default: the primary attack for a weapon, none for anything
    // else.
    s.action = action != -1 ? action : (s.is_weapon ? kItemActionPrimary : kItemActionNone);
    s.fid = item_inventory_fid(item);
    return;
  }
  Object* p = player();
  // An empty hand does not take the early return above, so the unarmed modes are worked out at
  // each update and follow changes of skill, stats and level. The action returns to the primary
  // attack each time.
  const int unarmed = skill_level(p, kSkillUnarmed);
  const int agility = stat_get_value(p, kStatAgility);
  const int strength = stat_get_value(p, kStatStrength);
  const int level = stat_pc_get(kPcStatLevel);
  s.unusable = false;
  s.is_weapon = true;
  s.action = kItemActionPrimary;
  s.fid = -1;
  s.primary = intface_unarmed_hit_mode(hand, false, unarmed, agility, strength, level);
  s.secondary = intface_unarmed_hit_mode(hand, true, unarmed, agility, strength, level);
}

// A destroyed item leaves its slot, which reads its hand again next time.
void forget_destroyed(Object* object) {
  for (ItemSlot& s : bar.slots) {
    // Compares pointers only. An unread slot is passed over, as its item means nothing.
    if (!s.unread && s.item == object) {
      s.item = nullptr;
      s.unread = true;
    }
  }
}

int weapon_code_of(Object* item) {
  if (item == nullptr || item_get_type(item) != kItemTypeWeapon) return 0;
  return item_weapon_art_code(item);
}

// Taken from the art the player stands in, so it tells what is seen in the hand, even when the
// slot already holds the next item.
int held_weapon_code() { return player() != nullptr ? art_fid_weapon(player()->fid) : 0; }

int slot_redrawn(void*, void*) {
  redraw_item_slot();
  return 0;
}

int change_done(void*, void*) {
  bar.changing_weapon = false;
  return 0;
}

// Queues one animation sequence for putting away the old weapon, redrawing the slot and taking out
// the new one, then blocks until it has run. A code of 0 means no weapon on that side. With -1
// nothing was played, and the caller has to redraw the slot itself.
int animate_weapon_change(int held, int next) {
  Object* p = player();
  if (p == nullptr) return -1;
  // Set before the sequence is started, since its last callback may clear it from then on.
  bar.changing_weapon = true;
  anim_clear_object(p);
  if (anim_begin(2) == -1) {
    bar.changing_weapon = false;
    return -1;
  }
  anim_add_set_light_distance(p, kLightDistance, -1);
  if (held != 0) {
    const char* sound = gsound_build_char_sfx_name(p, kAnimPutAway, 0);
    if (sound != nullptr) anim_add_sound(p, sound, -1);
    anim_add_animate(p, kAnimPutAway, -1);
  }
  // Queued between the two halves, so the bar changes its picture when the old weapon is gone and
  // before the new one appears.
  anim_add_callback(nullptr, nullptr, slot_redrawn, -1);
  Object* item = active().item;
  // Light reaching further than 4 comes from the new item and is set only once the old one has
  // been put away.
  if (item != nullptr && item->light_radius > kLightDistance) {
    anim_add_set_light_distance(p, item->light_radius, -1);
  }
  if (next != 0) {
    anim_add_take_out_weapon(p, next, -1);
  } else {
    // Without a weapon the player stands again in his own art and facing.
    anim_add_change_fid(p, art_id(kArtCritters, art_fid_index(p->fid), 0, 0, p->rotation), -1);
  }
  // Has to be the last entry, because it ends the wait below.
  anim_add_callback(nullptr, nullptr, change_done, -1);
  if (anim_end() == -1) {
    bar.changing_weapon = false;
    return -1;
  }
  // Remembered so that a bar already disabled by a caller is not enabled by the weapon change.
  const bool was_enabled = bar.enabled;
  intface_disable();
  gmouse_disable(0);
  gmouse_set_cursor(kCursorWait);
  while (bar.changing_weapon && game_quit_state == 0) get_input();
  // After a request to quit, the callback may not have run, so the flag is cleared here too.
  bar.changing_weapon = false;
  gmouse_set_cursor(kCursorArrow);
  gmouse_enable();
  if (was_enabled) intface_enable();
  return 0;
}

// Counters ---------------------------------------------------------------------------

int clamp_counter(int v) { return std::clamp(v, -kCounterMax, kCounterMax); }

void draw_glyph(int x, int y, int column, int width) {
  put_bar(columns(bar.digits, column, width, kDigitH), x, y, Copy::kOpaque);
}

void draw_sign(int x, int y, int value, int colour) {
  // Zero counts as positive and gets the plus.
  draw_glyph(x, y, colour + (value < 0 ? kMinusColumn : kPlusColumn), kSignW);
}

void draw_value(int x, int y, int value, int colour) {
  // The magnitude must not exceed 999, or the hundreds would reach the wheel images. For 47 in the
  // colour at 120, the sign comes from column 234 and the digits 0, 4 and 7 from 120, 156 and 183.
  const int magnitude = std::abs(value);
  draw_sign(x, y, value, colour);
  draw_glyph(x + kSignW, y, colour + magnitude / 100 * kDigitW, kDigitW);
  draw_glyph(x + kSignW + kDigitW, y, colour + magnitude / 10 % 10 * kDigitW, kDigitW);
  draw_glyph(x + kSignW + 2 * kDigitW, y, colour + magnitude % 10 * kDigitW, kDigitW);
}

void show_counter(int x, int y) { show_rect(x, y, kSignW + 3 * kDigitW, kDigitH); }

// One image of a rolling counter stays for the delay; the pointer and the
// map mouse go on meanwhile.
void counter_wait(int x, int y, int delay) {
  // Blocks for the whole delay, so a rolling counter holds up its caller; only the mouse is served
  // once per image.
  show_counter(x, y);
  mouse_poll();
  gmouse_handle_hover();
  busy_wait_ms(uint32_t(delay));
}

// One wheel image after the other on a digit place, then its new value.
void roll_digit(int x, int y, int colour, int digit, int delay) {
  draw_glyph(x, y, colour + kWheelA, kDigitW);
  counter_wait(x, y, delay);
  draw_glyph(x, y, colour + kWheelB, kDigitW);
  counter_wait(x, y, delay);
  // Drawn but not yet shown: the next wait of the caller brings it to the screen.
  draw_glyph(x, y, colour + digit * kDigitW, kDigitW);
}

}  // namespace

void intface_draw_counter(int x, int y, int from, int to, int colour, int delay) {
  if (!exists()) return;
  // Both ends are clamped first, so the loop below counts between values that three digits can
  // show.
  from = clamp_counter(from);
  to = clamp_counter(to);
  // A delay of 0, which intface_counter_delay gives for long distances, also ends here and skips
  // the rolling.
  if (delay <= 0 || from == to) {
    draw_value(x, y, to, colour);
    show_counter(x, y);
    return;
  }
  draw_value(x, y, from, colour);
  int value = from;
  while (value != to) {
    // Moves by one point at a time. The units roll at every step, and the higher places only when
    // their digit changes.
    const int next = value + (to > value ? 1 : -1);
    const int a = std::abs(value);
    const int b = std::abs(next);
    const int units_x = x + kSignW + 2 * kDigitW;
    const int tens_x = x + kSignW + kDigitW;
    const int hundreds_x = x + kSignW;
    draw_glyph(units_x, y, colour + kWheelA, kDigitW);
    counter_wait(x, y, delay);
    draw_glyph(units_x, y, colour + kWheelB, kDigitW);
    counter_wait(x, y, delay);
    // From 20 to 19 the tens roll from 2 to 1. From 100 to 99 the hundreds roll first, then the
    // tens. The test for the hundreds can sit inside that for the tens, because a step of one
    // changes the hundreds only together with the tens.
    if (a / 10 % 10 != b / 10 % 10) {
      if (a / 100 != b / 100) roll_digit(hundreds_x, y, colour, b / 100, delay);
      roll_digit(tens_x, y, colour, b / 10 % 10, delay);
    }
    draw_glyph(units_x, y, colour + b % 10 * kDigitW, kDigitW);
    draw_sign(x, y, next, colour);
    counter_wait(x, y, delay);
    value = next;
  }
  draw_value(x, y, to, colour);
  show_counter(x, y);
}

namespace {

int hit_point_colour(int hp, int max) {
  // The limits are cut to whole points: with a maximum of 30 they are 7 and 15, so 6 is bad, 7 to
  // 14 hurt and 15 normal. intface_hit_point_stretches computes the same limits and has to stay in
  // step.
  const int quarter = int(max * 0.25);
  const int half = int(max * 0.5);
  if (hp < quarter) return kColourBad;
  if (hp < half) return kColourHurt;
  return kColourNormal;
}

// Indicators -------------------------------------------------------------------------

struct BoxDef {
  // The message gives the box its text; alert makes that text red instead of green.
  int message;
  bool alert;
};
// The index is the box number that intface_refresh_indicators adds, and also the order of the
// boxes from left to right.
constexpr BoxDef kBoxDefs[kBoxes] = {
    {102, true}, {100, false}, {101, false}, {103, true}, {104, true}};

void close_indicator_window() {
  if (bar.indicators.window != -1) win_delete(bar.indicators.window);
  bar.indicators.window = -1;
}

int indicators_add(int box) {
  // Takes the first free place. 0 means the list was full and the box was dropped.
  for (int& place : bar.indicators.list) {
    if (place == -1) {
      place = box;
      return 1;
    }
  }
  debug_printf("\nINTRFACE: no free bar box slots!\n");
  return 0;
}

void indicators_draw(int count) {
  uint8_t* buf = win_get_buf(bar.indicators.window);
  const int width = kBoxStep * count;
  for (int k = 0; k < count; ++k) {
    const int box = bar.indicators.list[size_t(k)];
    if (box < 0 || box >= kBoxes || bar.indicators.images[size_t(box)].empty()) continue;
    const uint8_t* image = bar.indicators.images[size_t(box)].data();
    if (k == 0) {
      // The first box loses its 3 leftmost columns and fills 0 to 126. The second starts at 127 -
      // 3 = 124 and so covers the last 3 of the first. Two boxes end exactly at the window's width
      // of 254.
      put({image + kBoxOverlap, kBoxW, kBoxStep, kBoxH}, buf, width, kBoxH, 0, 0,
          Copy::kTransparent);
    } else {
      put({image, kBoxW, kBoxW, kBoxH}, buf, width, kBoxH, kBoxStep * k - kBoxOverlap, 0,
          Copy::kTransparent);
    }
  }
}

}  // namespace

// Rules --------------------------------------------------------------------------------

int intface_unarmed_hit_mode(int hand, bool secondary, int unarmed, int agility, int strength,
                             int level) {
  // The lists run from the most to the least demanding mode. For hand 0, primary, with unarmed 80,
  // agility 6, strength 5 and level 7, the first line fails at 100 and the second, asking 75, 6, 5
  // and 6, gives mode 9.
  const UnarmedRule* rules = hand == 0 ? (secondary ? kLeftSecondary : kLeftPrimary)
                                       : (secondary ? kRightSecondary : kRightPrimary);
  // Has no bound of its own: the closing line of zeros ends it, which needs values of 0 or more.
  for (int i = 0;; ++i) {
    const UnarmedRule& r = rules[i];
    if (unarmed >= r.unarmed && agility >= r.agility && strength >= r.strength &&
        level >= r.level) {
      return r.mode;
    }
  }
}

int intface_ammo_level(int amount, int maximum) {
  if (maximum <= 0) return 0;
  // Computed in 64 bits, as the product may not fit an int. 12 of 24 rounds give 35 of 70 rows; an
  // amount above the maximum is held at 70.
  const int64_t level = int64_t{amount} * kAmmoHeight / maximum;
  return int(std::clamp<int64_t>(level, 0, kAmmoHeight));
}

int intface_counter_delay(int from, int to) {
  const int64_t distance = std::llabs(int64_t{from} - int64_t{to});
  // The added 1 avoids a division by zero for equal values and shortens the delay with the
  // distance: 10 points give 250 / 11 = 22 ms. From a distance of 250 on, the result is 0 and the
  // counter jumps.
  return int(kRollMs / (distance + 1));
}

// Splits a change at the colour limits so that each part rolls in its own colour. With a maximum
// of 40 the limits are 10 and 20, and a fall from 25 to 5 gives 25 to 20 normal, 20 to 10 hurt and
// 10 to 5 bad. The colour passed in is the one shown so far and is used for the first part.
std::vector<CounterStretch> intface_hit_point_stretches(int last, int colour, int hp, int max) {
  std::vector<CounterStretch> out;
  const int quarter = int(max * 0.25);
  const int half = int(max * 0.5);
  auto stretch = [&](int to, int next_colour) {
    // Advances last and colour, so the next part starts where this one ends. For this reason the
    // limits are tested in the order in which they are crossed.
    out.push_back({last, to, colour, intface_counter_delay(last, to)});
    last = to;
    colour = next_colour;
  };
  if (hp < last) {
    if (last >= half && hp < half) stretch(half, kColourHurt);
    if (last >= quarter && hp < quarter) stretch(quarter, kColourBad);
  } else if (hp > last) {
    if (last < quarter && hp >= quarter) stretch(quarter, kColourHurt);
    if (last < half && hp >= half) stretch(half, kColourNormal);
  }
  // The closing part is always added, so the list is not empty even when nothing changed.
  out.push_back({last, hp, colour, intface_counter_delay(last, hp)});
  return out;
}

// Lifecycle ------------------------------------------------------------------------------

int intface_window() { return bar.window; }

// Builds the hidden bar, or nothing: each failure after the window is requested goes through
// intface_exit, which copes with a half-built bar. A second call without an exit in between
// returns -1.
int intface_init() {
  if (exists()) return -1;
  // Outlives intface_exit, so a bar built again does not register the listener a second time.
  static bool listening = false;
  if (!listening && obj_add_destroy_listener(forget_destroyed) == 0) listening = true;
  bar.suspended = true;
  bar.window = win_add(kBarX, kBarY, kBarWidth, kBarHeight, color_table[0], kWinHidden);
  if (bar.window == -1) {
    intface_exit();
    return -1;
  }
  bar.buf = win_get_buf(bar.window);
  Locked art;
  if (bar.buf == nullptr || !lock(art, kArtBar)) {
    intface_exit();
    return -1;
  }
  put({art.pixels, art.width, art.width, std::min(art.height, kBarArtRows)}, bar.buf, kBarWidth,
      kBarHeight, 0, 0, Copy::kOpaque);
  release(art);

  for (int i = 0; i < kButtonCount; ++i) {
    if (!make_button(bar.buttons[i], kButtons[i])) {
      intface_exit();
      return -1;
    }
  }
  // Given their final size before the slot button receives their addresses. Later redraws
  // overwrite the pixels in place and must not resize the vectors.
  bar.slot_up.assign(size_t(kSlotW) * kSlotH, 0);
  bar.slot_down.assign(size_t(kSlotW) * kSlotH, 0);
  slot_fill(bar.slot_up, kArtSlotUp);
  slot_fill(bar.slot_down, kArtSlotDown);
  if (!lock(bar.unusable, kArtSlotUnusable)) {
    intface_exit();
    return -1;
  }
  bar.slot_button =
      win_register_button(bar.window, kSlotX, kSlotY, kSlotW, kSlotH, -1, -1, -1, kBarKeyUseItem,
                          bar.slot_up.data(), bar.slot_down.data(), nullptr, kButtonTransparent);
  if (bar.slot_button == -1) {
    intface_exit();
    return -1;
  }
  win_register_right_button(bar.slot_button, -1, 'n', nullptr, nullptr);
  win_register_button_sound_func(bar.slot_button, gsound_ib3_press, gsound_ib3_release);

  if (!lock(bar.digits, kArtDigits) || !lock(bar.light_point, kArtLightPoint) ||
      !lock(bar.light_bonus, kArtLightBonus) || !lock(bar.light_other, kArtLightOther)) {
    intface_exit();
    return -1;
  }
  // Has to be copied after the bar's art is in the buffer and before the first light is drawn over
  // it.
  buf_to_buf(bar.buf + size_t(kLightsY) * kBarWidth + kLightsX, kLightsW, kLightsH, kBarWidth,
             bar.lights_background.data(), kLightsW);

  if (intface_indicators_init() == -1) {
    intface_exit();
    return -1;
  }
  for (ItemSlot& s : bar.slots) s = ItemSlot{};
  bar.hand = 0;
  if (monitor_init() != 0) {
    intface_exit();
    return -1;
  }
  bar.enabled = true;
  bar.suspended = false;
  bar.hidden = true;
  return 0;
}

void intface_reset() {
  // The bar window and its art stay; only the state returns to that of a new game.
  intface_enable();
  intface_hide();
  intface_refresh_indicators();
  monitor_reset();
  close_indicator_window();
  bar.hand = 0;
  bar.indicators.on = true;
  // The slots still hold the items of the last game, so they are marked to be read again.
  intface_invalidate_items();
}

void intface_exit() {
  // Also used to undo a failed intface_init, so each step passes over what was not created.
  monitor_exit();
  // The panel's buttons go without its closing sound and frames.
  for (OwnedButton& b : bar.panel_buttons) delete_button(b);
  for (OwnedButton& b : bar.buttons) delete_button(b);
  if (bar.slot_button != -1) win_delete_button(bar.slot_button);
  bar.slot_button = -1;
  for (Locked* a :
       {&bar.digits, &bar.light_point, &bar.light_bonus, &bar.light_other, &bar.unusable})
    release(*a);
  intface_indicators_free();
  // Deleted after the buttons that belong to it.
  if (bar.window != -1) win_delete(bar.window);
  // Only now, with everything released: earlier, the ids and handles would be lost.
  bar = Bar{};
}

int intface_save(XFile* stream) {
  if (!exists()) return -1;
  // The order is enabled, hidden, hand and panel open. intface_load reads the words by these
  // positions, so they cannot be moved without breaking saved games.
  const int words[4] = {bar.enabled ? 1 : 0, bar.hidden ? 1 : 0, bar.hand, bar.panel_open ? 1 : 0};
  for (int w : words) {
    if (db_fwrite_int(stream, w) == -1) return -1;
  }
  return 0;
}

int intface_load(XFile* stream) {
  // The block is read and checked first: a bad one leaves the bar as it is.
  int words[4];
  for (int& w : words) {
    if (db_fread_int(stream, &w) == -1) return -1;
  }
  const int hand = words[2];
  if (hand != 0 && hand != 1) return -1;
  if (!exists() && intface_init() == -1) return -1;
  const bool enabled = words[0] != 0;
  const bool hidden = words[1] != 0;
  const bool panel = words[3] != 0;
  // Enabled for the time of loading whatever was saved; the saved state is applied near the end.
  if (!bar.enabled) intface_enable();
  if (hidden) {
    intface_hide();
  } else {
    intface_show();
  }
  intface_update_hit_points(0);
  intface_update_armor_class(0);
  // Set before the items are updated, since that redraws the slot of the active hand.
  bar.hand = hand;
  intface_update_items(0, -1, -1);
  if (panel != bar.panel_open) {
    if (panel) {
      intface_show_combat_panel(0);
    } else {
      intface_hide_combat_panel(0);
    }
  }
  // Comes after the panel is restored, so that its newly made buttons are disabled along with the
  // others.
  if (!enabled) intface_disable();
  intface_refresh_indicators();
  win_draw(bar.window);
  return 0;
}

// Showing and enabling -------------------------------------------------------------------

void intface_show() {
  if (exists() && bar.hidden) {
    // Brought up to date before the window is shown, so no old values flash up.
    intface_update_items(0, -1, -1);
    intface_update_hit_points(0);
    intface_update_armor_class(0);
    win_show(bar.window);
    bar.hidden = false;
  }
  intface_refresh_indicators();
}

void intface_hide() {
  if (exists() && !bar.hidden) {
    win_hide(bar.window);
    bar.hidden = true;
  }
  // Closes the indicator window, because the bar now counts as hidden.
  intface_refresh_indicators();
}

int intface_is_hidden() { return bar.hidden ? 1 : 0; }

int intface_is_enabled() { return bar.enabled ? 1 : 0; }

namespace {

void set_buttons(bool on) {
  auto set = [on](int id) {
    if (id == -1) return;
    if (on) {
      win_enable_button(id);
    } else {
      win_disable_button(id);
    }
  };
  for (int i = 0; i < kButtonCount; ++i) {
    // The swap button is left out, so its state does not follow that of the bar.
    if (i != kSwap) set(bar.buttons[i].id);
  }
  // The button of an unusable item was disabled by redraw_item_slot and must not be enabled along
  // with the bar.
  if (!active().unusable) set(bar.slot_button);
  set(bar.end_turn);
  set(bar.end_combat);
}

}  // namespace

void intface_enable() {
  // Calls are not counted: one enable undoes several disables, so nested users have to remember
  // the earlier state, as animate_weapon_change does.
  if (!exists() || bar.enabled) return;
  set_buttons(true);
  monitor_enable();
  bar.enabled = true;
}

void intface_disable() {
  if (!exists() || !bar.enabled) return;
  monitor_disable();
  set_buttons(false);
  bar.enabled = false;
}

void intface_redraw() {
  if (!exists()) return;
  intface_update_items(0, -1, -1);
  intface_update_hit_points(0);
  intface_update_armor_class(0);
  intface_refresh_indicators();
  win_draw(bar.window);
}

// Counters and lights ----------------------------------------------------------------------

void intface_update_hit_points(int animate) {
  if (!exists() || player() == nullptr) return;
  const int hp = critter_get_hit_points(player());
  const int max = stat_get_value(player(), kStatMaxHitPoints);
  const int colour = hit_point_colour(hp, max);
  if (animate == 0) {
    intface_draw_counter(kHitPointsX, kHitPointsY, hp, hp, colour, 0);
  } else {
    // Rolls from the value shown last, not from what the player had when the damage was done, so
    // several changes between updates appear as one.
    for (const CounterStretch& s :
         intface_hit_point_stretches(bar.hit_points, bar.hit_point_colour, hp, max)) {
      intface_draw_counter(kHitPointsX, kHitPointsY, s.from, s.to, s.colour, s.delay);
    }
    // A changed maximum moves the colour limits without the points crossing one, and then only
    // this drawing brings the new colour.
    if (colour != bar.hit_point_colour)
      intface_draw_counter(kHitPointsX, kHitPointsY, hp, hp, colour, 0);
  }
  bar.hit_points = hp;
  bar.hit_point_colour = colour;
}

void intface_update_armor_class(int animate) {
  if (!exists() || player() == nullptr) return;
  const int ac = stat_get_value(player(), kStatArmorClass);
  // Rolls only when animated. Otherwise both ends are the new value and the counter is redrawn at
  // once.
  const int delay = animate != 0 ? intface_counter_delay(bar.armor_class, ac) : 0;
  intface_draw_counter(kArmorClassX, kArmorClassY, animate != 0 ? bar.armor_class : ac, ac,
                       kColourNormal, delay);
  bar.armor_class = ac;
}

// Lights one lamp per point, followed by the bonus ones. With points of -1 all ten show the third
// kind of light instead, and the bonus is ignored.
void intface_update_action_points(int points, int bonus) {
  if (!exists()) return;
  // Puts out the lights of the last call, which are not tracked one by one.
  buf_to_buf(bar.lights_background.data(), kLightsW, kLightsH, kLightsW,
             bar.buf + size_t(kLightsY) * kBarWidth + kLightsX, kBarWidth);
  auto light = [](const Locked& art, int k) {
    put_bar(columns(art, 0, kLightSize, kLightSize), kLightsX + kLightStep * k, kLightsY,
            Copy::kOpaque);
  };
  if (points == -1) {
    for (int k = 0; k < kLightCount; ++k) light(bar.light_other, k);
  } else {
    points = std::clamp(points, 0, kLightCount);
    // The points come first and the bonus gets what is left of the ten: 8 points with a bonus of 4
    // show 8 and 2.
    bonus = std::clamp(bonus, 0, kLightCount - points);
    for (int k = 0; k < points; ++k) light(bar.light_point, k);
    for (int k = points; k < points + bonus; ++k) light(bar.light_bonus, k);
  }
  show_rect(kLightsX, kLightsY, kLightsW, kLightsH + 1);
}

void intface_update_ammo_bar() {
  if (!exists()) return;
  const ItemSlot& s = active();
  // Stays 0 for an empty hand, or for an item without capacity or charges, which draws the bar
  // dark.
  int level = 0;
  if (s.item != nullptr) {
    if (s.is_weapon) {
      const int capacity = item_ammo_capacity(s.item);
      if (capacity > 0) level = intface_ammo_level(item_ammo_count(s.item), capacity);
    } else if (item_get_type(s.item) == kItemTypeMisc) {
      const int max = item_charges_max(s.item);
      if (max > 0) level = intface_ammo_level(item_charges_left(s.item), max);
    }
  }
  // Rounded down to an even number, as the bar is drawn in pairs of a lit and a dark row. A level
  // of 35 becomes 34, so rows 36, 38 and so on to 68 are lit: 17 lines. A level of 1 shows
  // nothing.
  const int lit = level & ~1;
  for (int row = 0; row < kAmmoHeight; ++row) {
    uint8_t colour = kAmmoDark;
    const int from_bottom = kAmmoHeight - 1 - row;
    if (from_bottom < lit && (row - (kAmmoHeight - lit)) % 2 == 0) colour = kAmmoLit;
    bar.buf[size_t(kAmmoY + row) * kBarWidth + kAmmoX] = colour;
  }
  show_rect(kAmmoX, kAmmoY, 2, kAmmoHeight + 1);
}

// Hands ---------------------------------------------------------------------------------------

int intface_update_items(int animate, int left_action, int right_action) {
  if (!exists() || player() == nullptr) return -1;
  // Remembered before the slots are read, because reading overwrites it. Only a change in the
  // active hand is animated, although both hands are read.
  Object* before = active().unread ? nullptr : active().item;
  const bool was_unread = active().unread;
  read_slot(bar.slots[0], inven_item_in_left_hand(player()), 0, left_action);
  read_slot(bar.slots[1], inven_item_in_right_hand(player()), 1, right_action);
  const bool changed = was_unread || before != active().item;
  // A change that cannot be animated is shown at once.
  if (map_world_processing_disabled() == 0 && animate != 0 && changed &&
      animate_weapon_change(held_weapon_code(), weapon_code_of(active().item)) == 0) {
    // No redraw is needed here, since the sequence has already called redraw_item_slot.
    return 0;
  }
  redraw_item_slot();
  return 0;
}

void intface_get_item_actions(int* left_action, int* right_action) {
  // The order matches the arguments of intface_update_items, which uses such actions only for a
  // slot it reads afresh.
  if (left_action != nullptr) *left_action = bar.slots[0].action;
  if (right_action != nullptr) *right_action = bar.slots[1].action;
}

int intface_toggle_hand(int animate) {
  if (!exists()) return -1;
  // Flipped first, because the animation and the redraw below both work on the active slot.
  bar.hand = 1 - bar.hand;
  if (animate == 0 ||
      animate_weapon_change(held_weapon_code(), weapon_code_of(active().item)) == -1) {
    redraw_item_slot();
  }
  const int mode = gmouse_get_mode();
  // These two modes belong to the item of the hand just left, so the pointer goes back to moving.
  if (mode == kMouseModeCrosshair || mode == kMouseModeUseOn) gmouse_set_mode(kMouseModeMove);
  return 0;
}

namespace {

bool action_usable(const ItemSlot& s, int action) {
  switch (action) {
    case kItemActionPrimary:
      // Always usable, which guarantees that intface_cycle_item_action finds something.
      return true;
    case kItemActionPrimaryAimed:
      return item_aimed_shot_allowed(player(), s.primary) != 0;
    case kItemActionSecondary:
    case kItemActionSecondaryAimed:
      // A plain punch or kick as secondary means that no better unarmed mode was reached, so it
      // would only repeat the primary attack.
      if (s.secondary == kHitModePunch || s.secondary == kHitModeKick) return false;
      if (s.item == nullptr || item_attack_class(s.item, s.secondary) == 0) return false;
      return action == kItemActionSecondary || item_aimed_shot_allowed(player(), s.secondary) != 0;
    case kItemActionReload:
      // A weapon whose count already equals its capacity is not offered a reload.
      return s.item != nullptr && item_ammo_capacity(s.item) != item_ammo_count(s.item);
    default:
      return false;
  }
}

}  // namespace

int intface_cycle_item_action() {
  if (!exists()) return -1;
  ItemSlot& s = active();
  if (!s.is_weapon) return 0;
  const int old = s.action;
  int action = old;
  // Starts after the current action and wraps from reload to the primary attack, skipping what
  // cannot be used. If nothing else fits, it comes back to the current action and no redraw
  // follows.
  for (int tries = 0; tries <= kItemActionReload; ++tries) {
    action = action >= kItemActionReload ? kItemActionPrimary : action + 1;
    if (action_usable(s, action)) break;
  }
  s.action = action;
  if (action != old) redraw_item_slot();
  return 0;
}

int intface_active_hand() { return bar.hand; }

int intface_get_active_item(Object** item) {
  if (!exists()) return -1;
  // An empty or unread hand still returns 0, with a null item. -1 tells only that there is no bar,
  // so callers have to look at the item too.
  if (item != nullptr) *item = active().unread ? nullptr : active().item;
  return 0;
}

int intface_get_attack(int* hit_mode, int* aimed) {
  if (!exists()) return -1;
  const ItemSlot& s = active();
  // Fails for an item that is no weapon, and below for the reload action. In both cases the
  // outputs are left untouched.
  if (!s.is_weapon) return -1;
  int mode = -1;
  int is_aimed = 0;
  switch (s.action) {
    case kItemActionPrimaryAimed:
      is_aimed = 1;
      [[fallthrough]];
    case kItemActionPrimary:
      mode = s.primary;
      break;
    case kItemActionSecondaryAimed:
      is_aimed = 1;
      [[fallthrough]];
    case kItemActionSecondary:
      mode = s.secondary;
      break;
    default:
      return -1;
  }
  if (hit_mode != nullptr) *hit_mode = mode;
  if (aimed != nullptr) *aimed = is_aimed;
  return 0;
}

void intface_invalidate_items() {
  // Besides forcing a new reading, this makes the next update treat the active slot as changed, so
  // it can be animated.
  for (ItemSlot& s : bar.slots) s.unread = true;
}

int intface_reload_weapon() {
  if (!exists() || player() == nullptr) return -1;
  Object* weapon = active().item;
  bool loaded = false;
  // Repeated because one call may load only part of what fits; it ends when the inventory has
  // nothing more to give or the weapon takes no more.
  while (weapon != nullptr && item_weapon_reload_from_inventory(player(), weapon) != -1) {
    loaded = true;
  }
  // When called from the reload action, this wraps round to the primary attack, so the next click
  // on the slot attacks again.
  intface_cycle_item_action();
  intface_update_items(0, -1, -1);
  // Tells intface_use_item that nothing was loaded, so no action points are taken.
  if (!loaded) return -1;
  const char* sound = gsound_build_weapon_sfx_name(0, weapon, kHitModeRightPrimary, nullptr);
  if (sound != nullptr) gsound_play_sfx_file(sound);
  return 0;
}

namespace {

bool in_combat() { return (combat_state & kCombatRunning) != 0; }

// Pays a cost of action points in combat and redraws the lights.
void pay(int cost) {
  CombatData* data = player() != nullptr ? &player()->data.critter.combat : nullptr;
  if (data == nullptr) return;
  // Held at 0 if the cost is greater than what is left.
  data->ap = std::max(0, data->ap - cost);
  intface_update_action_points(data->ap, combat_free_move);
}

int player_ap() { return player() != nullptr ? player()->data.critter.combat.ap : 0; }

}  // namespace

void intface_use_item() {
  if (!exists() || player() == nullptr) return;
  ItemSlot& s = active();
  if (s.is_weapon) {
    if (s.action >= kItemActionPrimary && s.action <= kItemActionSecondaryAimed) {
      gmouse_set_cursor(kCursorCrosshair);
      gmouse_set_mode(kMouseModeCrosshair);
      // Called after the cursor and the mode are set, and only if no combat is running yet.
      if (!in_combat()) combat_run(nullptr);
    } else if (s.action == kItemActionReload) {
      if (in_combat()) {
        const int cost = item_hit_mode_ap_cost(player(), reload_mode(), 0);
        // Checked before loading, because afterwards the ammunition would already have been moved.
        if (cost > player_ap()) return;
        if (intface_reload_weapon() == 0) pay(cost);
      } else {
        intface_reload_weapon();
      }
    }
    return;
  }
  if (s.item == nullptr) return;
  if (proto_action_can_use_on(s.item->pid) != 0) {
    // Nothing is used yet: the item needs a target, and the next click on the map supplies it.
    gmouse_set_cursor(kCursorUseOn);
    gmouse_set_mode(kMouseModeUseOn);
  } else if (obj_action_can_use(s.item) != 0) {
    if (in_combat()) {
      const int cost = item_hit_mode_ap_cost(player(), s.primary, 0);
      if (cost > player_ap()) return;
      obj_use_item_from_hand(player(), s.item);
      // Using the item may destroy it, so the slot is read again and s.item must not be relied on
      // from here. The cost was worked out beforehand for the same reason.
      intface_update_items(0, -1, -1);
      pay(cost);
    } else {
      obj_use_item_from_hand(player(), s.item);
      intface_update_items(0, -1, -1);
    }
  }
}

// Combat panel -----------------------------------------------------------------------------

namespace {

void show_panel_frames(bool opening, bool animate) {
  CacheEntry* handle = nullptr;
  const int fid = art_id(kArtInterface, kArtPanel, 0, 0, 0);
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  const int count = art_frame_count(art);
  // At least 1, so the division below cannot be by zero. At 10 frames a second each frame stays
  // for 100 ms.
  const int fps = std::max(1, art_frame_fps(art));
  auto show = [&](int frame) {
    int w = 0;
    int h = 0;
    if (art_frame_width_height(art, frame, 0, &w, &h) == -1) return;
    const uint8_t* pixels = art_frame_data(art, frame, 0);
    put({pixels, w, std::min(w, kPanelW), std::min(h, kPanelH)}, bar.buf, kBarWidth, kBarHeight,
        kPanelX, kPanelY, Copy::kOpaque);
    show_rect(kPanelX, kPanelY, kPanelW, kPanelH);
  };
  if (animate) {
    for (int i = 0; i < count; ++i) {
      // Closing plays the same frames backwards.
      show(opening ? i : count - 1 - i);
      const uint32_t start = get_time();
      while (elapsed_time(start) < uint32_t(1000 / fps)) {
        // The wait blocks the caller, so the pointer is served here meanwhile.
        mouse_poll();
        gmouse_handle_hover();
      }
    }
  } else {
    // Without animation only the end state is drawn: the last frame for open, the first for
    // closed.
    show(opening ? count - 1 : 0);
  }
  art_unlock(handle);
}

bool make_panel_button(OwnedButton& b, int y, int up_art, int down_art, int key) {
  Locked up;
  Locked down;
  if (!lock(up, up_art) || !lock(down, down_art)) {
    release(up);
    release(down);
    return false;
  }
  b.up = padded(up, kPanelButtonW, kPanelButtonH);
  b.down = padded(down, kPanelButtonW, kPanelButtonH);
  release(up);
  release(down);
  b.id = win_register_button(bar.window, kPanelButtonX, y, kPanelButtonW, kPanelButtonH, -1, -1, -1,
                             key, b.up.data(), b.down.data(), nullptr, 0);
  if (b.id == -1) return false;
  // A disabled panel button shows its up image in every state, so the waiting panel looks
  // complete.
  win_register_button_disable(b.id, b.up.data(), b.up.data(), b.up.data());
  win_register_button_sound_func(b.id, gsound_ib2_press, gsound_ib2_release);
  return true;
}

void panel_light(int number) {
  Locked art;
  if (!lock(art, number)) return;
  // Laid transparently over the panel's frame; the previous light is not erased first.
  put({art.pixels, art.width, std::min(art.width, kPanelW), std::min(art.height, kPanelH)}, bar.buf,
      kBarWidth, kBarHeight, kPanelX, kPanelY, Copy::kTransparent);
  release(art);
  show_rect(kPanelX, kPanelY, kPanelW, kPanelH);
}

}  // namespace

void intface_show_combat_panel(int animate) {
  if (!exists() || bar.panel_open) return;
  gsound_play_sfx_file(kPanelOpenSound);
  show_panel_frames(true, animate != 0);
  // Set before the call at the end of the function, which does nothing while the panel counts as
  // closed.
  bar.panel_open = true;
  make_panel_button(bar.panel_buttons[0], kEndTurnY, kArtEndTurnUp, kArtEndTurnDown, kKeySpace);
  make_panel_button(bar.panel_buttons[1], kEndCombatY, kArtEndCombatUp, kArtEndCombatDown,
                    kKeyEnter);
  bar.end_turn = bar.panel_buttons[0].id;
  bar.end_combat = bar.panel_buttons[1].id;
  // The panel opens in its waiting state, with both buttons disabled until
  // intface_combat_turn_start.
  intface_combat_turn_end();
}

void intface_hide_combat_panel(int animate) {
  if (!exists() || !bar.panel_open) return;
  // Removed before the closing frames, so the buttons are not drawn on a panel that is folding up.
  for (OwnedButton& b : bar.panel_buttons) delete_button(b);
  bar.end_turn = -1;
  bar.end_combat = -1;
  gsound_play_sfx_file(kPanelCloseSound);
  show_panel_frames(false, animate != 0);
  bar.panel_open = false;
}

void intface_combat_turn_start() {
  if (!exists() || !bar.panel_open) return;
  win_enable_button(bar.end_turn);
  win_enable_button(bar.end_combat);
  gsound_play_sfx_file(kTurnStartSound);
  panel_light(kArtPanelPlayer);
}

void intface_combat_turn_end() {
  if (!exists() || !bar.panel_open) return;
  win_disable_button(bar.end_turn);
  win_disable_button(bar.end_combat);
  gsound_play_sfx_file(kTurnEndSound);
  panel_light(kArtPanelWaiting);
}

int intface_combat_panel_open() { return bar.panel_open ? 1 : 0; }

// Indicators ---------------------------------------------------------------------------------

int intface_indicators_init() {
  if (bar.indicators.window != -1) return 0;
  MessageList messages{};
  if (message_init(&messages) != 1 || message_load(&messages, kIndicatorMessages) != 1) {
    message_exit(&messages);
    debug_printf("\nINTRFACE: Error indicator box messages! **\n");
    return -1;
  }
  Locked art;
  if (!lock(art, kArtBoxBackground)) {
    message_exit(&messages);
    debug_printf("\nINTRFACE: Error initializing indicator box graphics! **\n");
    return -1;
  }
  const int old_font = text_get_font();
  text_set_font(kBoxFont);
  for (int box = 0; box < kBoxes; ++box) {
    std::vector<uint8_t>& image = bar.indicators.images[size_t(box)];
    image = padded(art, kBoxW, kBoxH);
    MessageListItem item;
    item.num = kBoxDefs[box].message;
    // A missing text is no error: the box keeps its plain background.
    if (message_search(&messages, &item) != 1 || item.text == nullptr) continue;
    const int width = std::min(text_width(item.text), kBoxW);
    const int x = std::max(0, (kBoxW - width) / 2);
    // Centred on 24 rows though the box has 21, which puts the text a little lower: a height of 10
    // starts at row 7. The next line leaves out a text that would run past the bottom.
    const int y = std::max(0, (kBoxTextRows - text_height()) / 2);
    if (y + text_height() > kBoxH) continue;
    const int colour =
        color_of(kBoxDefs[box].alert ? color_rgb555(31, 0, 0) : color_rgb555(0, 31, 0));
    text_to_buf(image.data() + size_t(y) * kBoxW + size_t(x), item.text, kBoxW - x, kBoxW, colour);
  }
  bar.indicators.on = true;
  intface_refresh_indicators();
  // Freed only after the loop, as item.text is read from the loaded messages.
  message_exit(&messages);
  release(art);
  text_set_font(old_font);
  return 0;
}

void intface_indicators_free() {
  close_indicator_window();
  for (auto& image : bar.indicators.images) {
    image.clear();
    image.shrink_to_fit();
  }
}

void intface_indicators_reset() {
  close_indicator_window();
  bar.indicators.on = true;
}

// Rebuilds the boxes from the player's present condition and returns how many apply, or 0 when
// none may be shown. Whatever changes such a condition has to call it again, since nothing here
// watches for changes.
int intface_refresh_indicators() {
  if (!exists() || !bar.indicators.on || bar.hidden || player() == nullptr) {
    close_indicator_window();
    return 0;
  }
  bar.indicators.list.fill(-1);
  if (critter_player_flag_test(kPlayerFlagSneak) != 0) indicators_add(1);
  if (critter_player_flag_test(kPlayerFlagLevelUp) != 0) indicators_add(2);
  if (critter_player_flag_test(kPlayerFlagAddicted) != 0) indicators_add(0);
  if (critter_get_poison(player()) > 0) indicators_add(3);
  if (critter_get_radiation(player()) > kRadiationAlert) indicators_add(4);
  // Sorts by box number with the free places last, so the boxes keep a fixed order whatever the
  // order of the tests above. Sneaking and addicted are added as 1, 0 and shown as 0, 1.
  std::sort(bar.indicators.list.begin(), bar.indicators.list.end(), [](int a, int b) {
    if (a == -1) return false;
    if (b == -1) return true;
    return a < b;
  });
  int count = 0;
  while (count < kBoxes && bar.indicators.list[size_t(count)] != -1) ++count;
  // The window is made anew each time because its width depends on the count: 3 boxes need 381
  // pixels.
  close_indicator_window();
  if (count > 0) {
    bar.indicators.window =
        win_add(kBoxWindowX, kBoxWindowY, kBoxStep * count, kBoxH, color_table[0], 0);
    if (bar.indicators.window != -1) {
      indicators_draw(count);
      win_draw(bar.indicators.window);
    }
  }
  return count;
}

int intface_indicators_show() {
  // The earlier state is returned, so a caller that hides the boxes for a while can put them back
  // as they were.
  const int was = bar.indicators.on ? 1 : 0;
  bar.indicators.on = true;
  intface_refresh_indicators();
  return was;
}

int intface_indicators_hide() {
  const int was = bar.indicators.on ? 1 : 0;
  bar.indicators.on = false;
  intface_refresh_indicators();
  return was;
}
