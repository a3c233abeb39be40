/*
 * Opens a modal panel of skill buttons, waits for one to be pressed and gives back its number.
 * skilldex_select drives the whole run: it opens the panel, turns posted key codes into a result
 * and closes the panel again. The state lives in one static object, so one panel can be open at a
 * time, and a failed opening and a normal close share the same release path. Opening pauses the
 * world and the colour cycle; closing restarts them, the world only if it had been running.
 */
#include "ui/skilldex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "files/message.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/skill.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"
#include "world/object.h"

namespace {

constexpr char kMessageFile[] = "game\\skilldex.msg";
constexpr int kMsgTitle = 100;
constexpr int kMsgClose = 101;
constexpr int kMsgFirstLabel = 102;
constexpr char kErrorText[] = "\n ** Error loading skilldex dialog data! **\n";
constexpr char kEnterSound[] = "ib1p1xx1";

// Interface art, in the order it is locked.
constexpr int kArtNumbers[] = {121, 120, 119, 8, 9, 170};
// Indexes both kArtNumbers and Panel::arts, so a new art must take the same place in each list:
// kDigits is 5 and picks art 170.
enum PanelArt { kBackground, kSkillUp, kSkillDown, kCloseUp, kCloseDown, kDigits, kArtCount };

// The panel sits just above the interface bar's right end.
constexpr int kScreenWidth = 640;
constexpr int kRightGap = 4;
// The window's lower edge is fixed whatever the background's height: 379 - 6 = 373.
constexpr int kBarTop = 379;
constexpr int kBarGap = 6;
constexpr int kWindowFlags = kWinDontRaise | kWinModal;

constexpr int kFont = 103;
constexpr int kTitleX = 55;
constexpr int kTitleY = 14;
// Button i starts at 45 + 36 * i, so the last, i = 7, is at 297 and its digits at 300.
constexpr int kRowStep = 36;
constexpr int kButtonX = 15;
constexpr int kButtonY = 45;
constexpr int kDigitsX = 110;
constexpr int kDigitsY = 48;
constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 24;
constexpr int kLevelShownMax = 999;  // three digits
constexpr int kCloseCaptionX = 72;
constexpr int kCloseCaptionY = 337;
constexpr int kCloseX = 48;
constexpr int kCloseY = 338;
// Each button image is a private copy with this much room to spare.
constexpr size_t kImageSlack = 512;

// Codes the panel's buttons post.
constexpr int kCodeClose = 500;
// Must stay one above kCodeClose: skilldex_select subtracts that to get the choice, 501 to 508
// giving 1 to 8.
constexpr int kCodeFirstSkill = 501;

// How long a chosen button stays on the screen before the panel goes.
constexpr uint32_t kHoldMs = 111;

constexpr int kUpColor = color_rgb555(18, 17, 3);
constexpr int kDownColor = color_rgb555(14, 12, 3);

// The skill of each button, in panel order.
constexpr int kSkills[kSkilldexButtons] = {kSkillSneaking,   kSkillHandiwork,    kSkillStealing,
                                           kSkillExplosives, kSkillLightHealing, kSkillFullHealing,
                                           kSkillDevices,    kSkillRobotRepair};

// pixels points into the cached art and holds only as long as handle stays locked.
struct LockedArt {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// What the panel holds while it is open.
struct Panel {
  bool open = false;
  int window = -1;
  int width = 0;
  int height = 0;
  uint8_t* buf = nullptr;
  LockedArt arts[kArtCount];
  // An up and a down image per skill button, then the close button's two.
  std::vector<std::vector<uint8_t>> images;
  MessageList texts{};
  bool texts_loaded = false;
  int old_font = 0;
  // Kept so that closing does not start a world that something else had already stopped.
  bool world_was_on = false;
};

Panel panel;

// Text in the current font at (x, y) of a buffer of pitch x height pixels;
// a line that does not fit below, or starts outside, draws nothing.
void draw_text(uint8_t* buf, int pitch, int height, int x, int y, const char* text, int color) {
  if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= pitch) return;
  // Summed in 64 bits so that a large y cannot overflow past the check.
  if (int64_t{y} + text_height() > height) return;
  text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), text, pitch - x, pitch, color);
}

const char* message(int number) {
  MessageListItem item;
  return getmsg(&panel.texts, &item, number);
}

// A private copy of an art at w x h, what the art lacks left 0.
uint8_t* image_of(const LockedArt& art, int w, int h) {
  // Buttons keep the raw pointer returned here. Growing the outer vector moves the inner ones
  // without moving their pixels, and skilldex_open reserves all the places beforehand.
  panel.images.emplace_back(size_t(w) * size_t(h) + kImageSlack, uint8_t{0});
  uint8_t* image = panel.images.back().data();
  blit_clipped(art.pixels, art.width, art.height, art.width, image, w, h, 0, 0);
  return image;
}

// Everything the panel took, released in the reverse order; the world is
// left as it stands.
void release_all() {
  // The window goes first because its buttons still point into images. What may not have been
  // taken yet is tested before it is released, so this also works after an opening that broke off
  // halfway.
  if (panel.window != -1) win_delete(panel.window);
  panel.window = -1;
  panel.buf = nullptr;
  panel.images.clear();
  for (LockedArt& art : panel.arts) {
    // The handle is tested, not the pixels: art_lock_frame_data_size can return null with the art
    // already locked.
    if (art.handle != nullptr) art_unlock(art.handle);
    art = LockedArt{};
  }
  if (panel.texts_loaded) message_exit(&panel.texts);
  panel.texts_loaded = false;
  text_set_font(panel.old_font);
}

// The player's level in a skill as its three digits from the strip.
void draw_level(int row, int skill) {
  const int level = std::clamp(skill_level(obj_dude, skill), 0, kLevelShownMax);
  // 87 becomes 0, 8, 7; a level below 0 shows as 000.
  const int digits[3] = {level / 100, level / 10 % 10, level % 10};
  const LockedArt& strip = panel.arts[kDigits];
  for (int k = 0; k < 3; ++k) {
    // Digit 7 starts at 14 * 7 = 98 in the strip; a strip that ends before a digit's start leaves
    // that place undrawn.
    const int from = kDigitWidth * digits[k];
    const int w = std::min(kDigitWidth, strip.width - from);
    const int h = std::min(kDigitHeight, strip.height);
    if (w <= 0) continue;
    blit_clipped(strip.pixels + from, w, h, strip.width, panel.buf, panel.width, panel.height,
                 kDigitsX + kDigitWidth * k, kDigitsY + kRowStep * row);
  }
}

// A label centred on a button image of w x h.
void label_image(uint8_t* image, int w, int h, const char* text, int color) {
  // Width 80 with text 50 gives (80 - 50) / 2 + 1 = 16. Text wider than the image starts at 0,
  // since draw_text refuses a negative start.
  const int x = std::max(0, (w - text_width(text)) / 2 + 1);
  const int y = std::max(0, (h - text_height()) / 2 + 1);
  draw_text(image, w, h, x, y, text, color);
}

bool load() {
  if (message_init(&panel.texts) != 1) return false;
  if (message_load(&panel.texts, kMessageFile) != 1) {
    // Released here because texts_loaded is still false and release_all would pass it over.
    message_exit(&panel.texts);
    return false;
  }
  panel.texts_loaded = true;
  for (int i = 0; i < kArtCount; ++i) {
    LockedArt& art = panel.arts[i];
    art.pixels = art_lock_frame_data_size(art_id(kArtInterface, kArtNumbers[i], 0, 0, 0),
                                          &art.handle, &art.width, &art.height);
    // On failure the arts already locked stay in panel.arts for the caller's release_all.
    if (art.pixels == nullptr || art.width <= 0 || art.height <= 0) return false;
  }
  return true;
}

}  // namespace

int skilldex_skill_of(int choice) {
  return choice >= 1 && choice <= kSkilldexButtons ? kSkills[choice - 1] : -1;
}

int skilldex_open() {
  if (panel.open) return -1;
  // Saved before load can fail, as release_all sets this font back on every path.
  panel.old_font = text_get_font();
  gmouse_hide_hex_cursor();
  gmouse_set_cursor(kMouseCursorArrow);
  if (!load()) {
    release_all();
    return -1;
  }
  const LockedArt& background = panel.arts[kBackground];
  const LockedArt& skill_up = panel.arts[kSkillUp];
  const LockedArt& close_up = panel.arts[kCloseUp];
  // Up and down images both take the up art's size, so the pair matches the one button rectangle.
  const int bw = skill_up.width;
  const int bh = skill_up.height;
  panel.images.reserve(2 * kSkilldexButtons + 2);
  uint8_t* images[2 * kSkilldexButtons];
  for (int i = 0; i < 2 * kSkilldexButtons; ++i) {
    // Even places are up images, odd ones down: button i uses 2 * i and 2 * i + 1.
    images[i] = image_of(panel.arts[i % 2 == 0 ? kSkillUp : kSkillDown], bw, bh);
  }
  panel.window =
      win_add(kScreenWidth - background.width - kRightGap, kBarTop - background.height - kBarGap,
              background.width, background.height, kColorBackground, kWindowFlags);
  if (panel.window == -1) {
    release_all();
    return -1;
  }
  panel.width = background.width;
  panel.height = background.height;
  panel.buf = win_get_buf(panel.window);
  blit_clipped(background.pixels, background.width, background.height, background.width, panel.buf,
               panel.width, panel.height, 0, 0);

  // Stopped only after the last step that can return -1, so a failed opening does not leave the
  // world halted.
  panel.world_was_on = map_disable_world_processing() != 0;
  cycle_disable();
  gmouse_set_cursor(kMouseCursorArrow);

  text_set_font(kFont);
  const int up_color = color_table[kUpColor];
  const int down_color = color_table[kDownColor];
  draw_text(panel.buf, panel.width, panel.height, kTitleX, kTitleY, message(kMsgTitle), up_color);
  for (int i = 0; i < kSkilldexButtons; ++i) {
    draw_level(i, kSkills[i]);
    const char* label = message(kMsgFirstLabel + i);
    // Labels are painted into the private copies, so the locked art in the cache is not altered.
    label_image(images[2 * i], bw, bh, label, up_color);
    label_image(images[2 * i + 1], bw, bh, label, down_color);
    const int id = win_register_button(panel.window, kButtonX, kButtonY + kRowStep * i, bw, bh, -1,
                                       -1, -1, kCodeFirstSkill + i, images[2 * i],
                                       images[2 * i + 1], nullptr, kButtonTransparent);
    if (id != -1) win_register_button_sound_func(id, gsound_ib3_press, gsound_ib3_release);
  }

  draw_text(panel.buf, panel.width, panel.height, kCloseCaptionX, kCloseCaptionY,
            message(kMsgClose), up_color);
  uint8_t* close_up_image = image_of(close_up, close_up.width, close_up.height);
  uint8_t* close_down_image = image_of(panel.arts[kCloseDown], close_up.width, close_up.height);
  const int id = win_register_button(panel.window, kCloseX, kCloseY, close_up.width,
                                     close_up.height, -1, -1, -1, kCodeClose, close_up_image,
                                     close_down_image, nullptr, kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);

  win_draw(panel.window);
  panel.open = true;
  return 0;
}

void skilldex_close() {
  if (!panel.open) return;
  release_all();
  panel.open = false;
  if (panel.world_was_on) map_enable_world_processing();
  cycle_enable();
  gmouse_set_cursor(kMouseCursorArrow);
}

int skilldex_select() {
  if (skilldex_open() == -1) {
    debug_printf(kErrorText);
    return -1;
  }
  int result = -1;
  // Every real result is 0 or more, so -1 can stand for no decision yet.
  while (result == -1) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (game_quit_state != 0 || key == kKeyEsc || key == kCodeClose) {
      result = kSkilldexNone;
    } else if (key == kKeyEnter) {
      gsound_play_sfx_file(kEnterSound);
      result = kSkilldexNone;
    } else if (key >= kCodeFirstSkill && key < kCodeFirstSkill + kSkilldexButtons) {
      result = key - kCodeClose;
    } else {
      input_finish_pass(start, kInputPassMs);
    }
  }
  // The pressed button stays on the screen a moment.
  if (result != kSkilldexNone) input_hold_ms(get_time(), kHoldMs);
  skilldex_close();
  return result;
}
