// The called-shot window: the target's picture with the eight body parts beside it, each with the
// player's chance to hit it; the player picks one or cancels.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/object.h"

namespace {

constexpr int kWindowX = 68;
constexpr int kWindowY = 20;
constexpr int kWindowWidth = 504;
constexpr int kWindowHeight = 309;
constexpr int kArtBackground = 118;
// The target's picture: its critter art's called-shot code, frame 0.
constexpr int kAnimCalledShotPicture = 64;
constexpr int kPictureX = 168;
constexpr int kPictureY = 31;
constexpr int kPictureWidth = 170;
constexpr int kPictureHeight = 225;
// The cancel button.
constexpr int kArtCancelUp = 8;
constexpr int kArtCancelDown = 9;
constexpr int kCancelX = 210;
constexpr int kCancelY = 268;
constexpr int kCancelWidth = 15;
constexpr int kCancelHeight = 16;
constexpr int kKeyEscape = 27;
// The chances: a strip of 9 x 17 glyphs, the digits 0..9 and then the no-chance sign.
constexpr int kArtDigits = 82;
constexpr int kDigitWidth = 9;
constexpr int kDigitHeight = 17;
constexpr int kDigitNoChance = 10;
constexpr int kChanceLeftX = 33;
constexpr int kChanceRightX = 453;
// The rows: left column then right column, four each; a row's button returns its index.
constexpr int kRows = 8;
constexpr int kRowsPerColumn = 4;
constexpr int kRowLocations[kRows] = {
    kHitLocationHead,  kHitLocationEyes,  kHitLocationRightArm, kHitLocationRightLeg,
    kHitLocationTorso, kHitLocationGroin, kHitLocationLeftArm,  kHitLocationLeftLeg};
constexpr int kRowY[kRowsPerColumn] = {122, 188, 251, 316};
constexpr int kChanceRise = 86;
constexpr int kButtonRise = 90;
constexpr int kButtonLeftX = 33;
constexpr int kButtonRightX = 341;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 20;
constexpr int kLabelLeftX = 74;
constexpr int kLabelRightEnd = 431;
constexpr int kFont = 101;
constexpr int kMouseCursorArrowShape = 1;
constexpr char kChosenSound[] = "icsxxxx1";

struct ShotWindow {
  int id = -1;
  Object* target = nullptr;
  std::vector<uint8_t> clean;  // the window as first drawn, under the labels
};
ShotWindow shown;

bool right_column(int row) { return row >= kRowsPerColumn; }
int row_y(int row) { return kRowY[row % kRowsPerColumn]; }

// Copies the top left of a frame of an art into the window buffer, clipped to both.
void copy_frame(uint8_t* buf, int fid, int frame, int x, int y, int width, int height,
                int src_x = 0) {
  CacheEntry* handle = nullptr;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  const int w = art_frame_width(art, frame, 0);
  const int h = art_frame_height(art, frame, 0);
  const uint8_t* data = art_frame_data(art, frame, 0);
  const int cw = std::min({width, w - src_x, kWindowWidth - x});
  const int ch = std::min({height, h, kWindowHeight - y});
  if (data != nullptr && cw > 0 && ch > 0 && x >= 0 && y >= 0) {
    buf_to_buf(data + src_x, cw, ch, w, buf + y * kWindowWidth + x, kWindowWidth);
  }
  art_unlock(handle);
}

// A button picture of exactly the button's size from an art (blank where the art is smaller).
std::vector<uint8_t> button_picture(int index) {
  std::vector<uint8_t> pixels(kCancelWidth * kCancelHeight, 0);
  CacheEntry* handle = nullptr;
  Art* art = art_lock(art_id(kArtInterface, index, 0, 0, 0), &handle);
  if (art == nullptr) return pixels;
  const int w = art_frame_width(art, 0, 0);
  const int h = art_frame_height(art, 0, 0);
  const uint8_t* data = art_frame_data(art, 0, 0);
  const int cw = std::min(kCancelWidth, w);
  const int ch = std::min(kCancelHeight, h);
  if (data != nullptr && cw > 0 && ch > 0) buf_to_buf(data, cw, ch, w, pixels.data(), kCancelWidth);
  art_unlock(handle);
  return pixels;
}

void draw_chance(uint8_t* buf, int row, int chance) {
  const int x = right_column(row) ? kChanceRightX : kChanceLeftX;
  const int y = row_y(row) - kChanceRise;
  const int fid = art_id(kArtInterface, kArtDigits, 0, 0, 0);
  if (chance < 0) {
    copy_frame(buf, fid, 0, x, y, kDigitWidth, kDigitHeight, kDigitWidth * kDigitNoChance);
    return;
  }
  const int shown_chance = std::min(chance, 99);
  copy_frame(buf, fid, 0, x, y, kDigitWidth, kDigitHeight, kDigitWidth * (shown_chance / 10));
  copy_frame(buf, fid, 0, x + kDigitWidth, y, kDigitWidth, kDigitHeight,
             kDigitWidth * (shown_chance % 10));
}

void draw_label(int row, bool highlighted) {
  if (shown.id == -1) return;
  const char* name = combat_body_part_name(shown.target, kRowLocations[row]);
  if (name == nullptr) return;
  const int width = text_width(name);
  const int x = right_column(row) ? kLabelRightEnd - width : kLabelLeftX;
  const int y = row_y(row) - kChanceRise;
  // The background under the label comes back before it is drawn again.
  uint8_t* buf = win_get_buf(shown.id);
  const int height = text_height();
  const int x0 = std::clamp(x, 0, kWindowWidth);
  const int x1 = std::clamp(x + width, 0, kWindowWidth);
  for (int r = std::max(y, 0); r < std::min(y + height, kWindowHeight); ++r) {
    std::memcpy(buf + r * kWindowWidth + x0, shown.clean.data() + r * kWindowWidth + x0, x1 - x0);
  }
  const int color = highlighted ? color_table[31 << 10 | 31 << 5 | 11] : color_table[31 << 5];
  win_print(shown.id, name, 0, x, y, color | kTextRefresh | kTextNoFill);
  Rect rect{x0, std::max(y, 0), x1, std::min(y + height, kWindowHeight - 1)};
  win_draw_rect(shown.id, &rect);
}

void row_entered(int /*button*/, int key) {
  if (key >= 0 && key < kRows) draw_label(key, true);
}
void row_left(int /*button*/, int key) {
  if (key >= 0 && key < kRows) draw_label(key, false);
}

}  // namespace

int called_shot_select(Object* target, int* location, int hit_mode) {
  if (location != nullptr) *location = kHitLocationTorso;
  if (target == nullptr || art_fid_type(target->fid) != kArtCritters) return 0;
  const int window = win_add(kWindowX, kWindowY, kWindowWidth, kWindowHeight, kColorBackground,
                             kWinModal | kWinOnTop);
  if (window == -1) return -1;
  uint8_t* buf = win_get_buf(window);
  copy_frame(buf, art_id(kArtInterface, kArtBackground, 0, 0, 0), 0, 0, 0, kWindowWidth,
             kWindowHeight);
  copy_frame(buf, art_id(kArtCritters, art_fid_index(target->fid), kAnimCalledShotPicture, 0, 0), 0,
             kPictureX, kPictureY, kPictureWidth, kPictureHeight);

  std::vector<uint8_t> up = button_picture(kArtCancelUp);
  std::vector<uint8_t> down = button_picture(kArtCancelDown);
  const int cancel =
      win_register_button(window, kCancelX, kCancelY, kCancelWidth, kCancelHeight, -1, -1, -1,
                          kKeyEscape, up.data(), down.data(), nullptr, kButtonTransparent);
  if (cancel != -1) win_register_button_sound_func(cancel, gsound_ib1_press, gsound_ib1_release);

  const int old_font = text_get_font();
  text_set_font(kFont);
  for (int row = 0; row < kRows; ++row) {
    draw_chance(buf, row, combat_to_hit(obj_dude, target, kRowLocations[row], hit_mode));
  }
  shown.id = window;
  shown.target = target;
  shown.clean.assign(buf, buf + kWindowWidth * kWindowHeight);
  for (int row = 0; row < kRows; ++row) {
    const int x = right_column(row) ? kButtonRightX : kButtonLeftX;
    const int button =
        win_register_button(window, x, row_y(row) - kButtonRise, kButtonWidth, kButtonHeight, row,
                            row, -1, row, nullptr, nullptr, nullptr, 0);
    if (button != -1) win_register_button_func(button, row_entered, row_left, nullptr, nullptr);
    draw_label(row, false);
  }
  win_draw(window);

  const bool was_locked = game_ui_is_disabled() != 0;
  if (was_locked) game_ui_enable();
  gmouse_disable(0);
  gmouse_set_cursor(kMouseCursorArrowShape);

  int key = -1;
  while (game_quit_state == 0) {
    const uint32_t start = get_time();
    key = get_input();
    if (key == kKeyEscape || (key >= 0 && key < kRows)) break;
    input_finish_pass(start, kInputPassMs);
  }

  gmouse_enable();
  if (was_locked) game_ui_disable(1);
  text_set_font(old_font);
  shown = ShotWindow{};
  win_delete(window);
  // Closed by the game's quit state, the window attacks nothing.
  if (game_quit_state != 0 || key == kKeyEscape || key < 0 || key >= kRows) return -1;
  if (location != nullptr) *location = kRowLocations[key];
  gsound_play_sfx_file(kChosenSound);
  return 0;
}
