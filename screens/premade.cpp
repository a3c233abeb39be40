/*
 * Shows ready-made characters one at a time and lets the player take, edit or replace them.
 * Browsing loads a row's character straight into the player object, and the texts are then read
 * back from that object, so loading comes before drawing. The window, its locked button pictures,
 * a clean copy of the background and the current row live in one shared record, which the drawing
 * functions expect to be set up. The run loop builds the window, turns keys and button codes into
 * actions, and tears everything down before it returns.
 */
#include "screens/premade.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/critter.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit.h"
#include "screens/options.h"
#include "sound/gsound.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/palette.h"
#include "world/proto.h"

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kBackgroundArt = 174;

// The part of the background that every character is drawn over.
constexpr int kAreaX = 40;
constexpr int kAreaY = 30;
constexpr int kAreaW = 560;
constexpr int kAreaH = 300;

constexpr int kFaceX = 27;
constexpr int kFaceY = 23;

constexpr int kFont = 101;
constexpr int kTextColor = color_rgb555(0, 31, 0);
constexpr int kStatsX = 272;
constexpr int kStatsY = 40;
constexpr int kBioX = 438;
constexpr int kBioY = 40;
constexpr int kBioBottom = 260;
constexpr int kBioWidth = 202;

constexpr int kMsgHitPoints = 16;
constexpr int kMsgActionPoints = 15;

// Codes for the two arrow buttons, which the run loop treats like the left and right keys.
constexpr int kCodePrevious = 500;
constexpr int kCodeNext = 501;
constexpr int kKeyCtrlQ = kKeyCtrlA + ('q' - 'a');
constexpr int kKeyCtrlX = kKeyCtrlA + ('x' - 'a');

constexpr char kArrowSound[] = "ib2p1xx1";
constexpr char kRefusedSound[] = "iisxxxx1";

struct Premade {
  const char* file;  // without its extension
  int face;
  char unused[20];
};

constexpr Premade kPremades[] = {
    {"premade\\combat", 201, ""},
    {"premade\\stealth", 202, ""},
    {"premade\\diplomat", 203, ""},
};
constexpr int kPremadeCount = int(sizeof(kPremades) / sizeof(kPremades[0]));

// The code is what a click delivers to the input loop. Letters and Esc are the same values as the
// keys, so one branch there serves both.
struct ButtonSpec {
  int x;
  int y;
  int width;  // 0: the up picture's own size
  int height;
  int up_art;
  int down_art;
  int code;
  ButtonFunc press_sound;
  ButtonFunc release_sound;
};

constexpr ButtonSpec kButtonSpecs[] = {
    {292, 320, 20, 18, 122, 123, kCodePrevious, gsound_ib2_press, gsound_ib2_release},
    {318, 320, 20, 18, 124, 125, kCodeNext, gsound_ib2_press, gsound_ib2_release},
    {81, 323, 0, 0, 8, 9, 't', gsound_ib1_press, gsound_ib1_release},
    {435, 320, 15, 16, 8, 9, 'm', gsound_ib1_press, gsound_ib1_release},
    {80, 425, 0, 0, 8, 9, 'c', gsound_ib1_press, gsound_ib1_release},
    {461, 425, 0, 0, 8, 9, kKeyEsc, gsound_ib1_press, gsound_ib1_release},
};
constexpr int kButtonCount = int(sizeof(kButtonSpecs) / sizeof(kButtonSpecs[0]));

struct Screen {
  int window = -1;
  uint8_t* buf = nullptr;
  std::vector<uint8_t> area;  // the background under the character
  CacheEntry* handles[2 * kButtonCount] = {};
  // One -1 for each button. With a longer button table, the entries left out would start as 0,
  // which the exit function takes for a registered button.
  int buttons[kButtonCount] = {-1, -1, -1, -1, -1, -1};
  int current = 0;
  bool loaded = false;  // the current row's character is the player's
};

Screen screen;

const char* misc_text(int number) {
  MessageListItem item;
  return getmsg(&game_misc_messages, &item, number);
}

// The constant is a 15-bit colour, not a palette index; the table turns it into the index that is
// drawn.
int text_color() { return color_table[kTextColor]; }

// A line of text at (x, y), cut at `width` pixels and at the window's foot.
void draw_line(const char* text, int x, int y, int width) {
  if (text == nullptr || y < 0 || y + text_height() > kScreenH) return;
  text_to_buf(screen.buf + size_t(y) * kScreenW + size_t(x), text, width, kScreenW, text_color());
}

// A lock that succeeds has to be released with art_unlock on the same handle. Missing art gives
// false.
bool lock_art(int number, CacheEntry** handle, uint8_t** pixels, int* w, int* h) {
  *pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), handle, w, h);
  return *pixels != nullptr;
}

void draw_stats() {
  // Line spacing comes from the current font, so the caller has to select the font first.
  const int line = text_height() + 1;
  int y = kStatsY;
  char text[256];
  // The width, 438 - 272 = 166 pixels, keeps long names out of the biography column.
  draw_line(obj_get_name(obj_dude), kStatsX, y, kBioX - kStatsX);
  y += line * 2;
  for (int stat = 0; stat < kStatPrimaryCount; ++stat) {
    const int value = stat_get_value(obj_dude, stat);
    const char* name = stat_name(stat);
    const char* word = stat_value_word(value);
    std::snprintf(text, sizeof(text), "%s %02d  %s", name != nullptr ? name : "", value,
                  word != nullptr ? word : "");
    draw_line(text, kStatsX, y, kBioX - kStatsX);
    y += line;
  }
  y += line;
  const char* hp = misc_text(kMsgHitPoints);
  std::snprintf(text, sizeof(text), "%s %d/%d", hp != nullptr ? hp : "",
                critter_get_hit_points(obj_dude), stat_get_value(obj_dude, kStatMaxHitPoints));
  draw_line(text, kStatsX, y, kBioX - kStatsX);
  y += line;
  const char* ac = stat_name(kStatArmorClass);
  std::snprintf(text, sizeof(text), "%s %d", ac != nullptr ? ac : "",
                stat_get_value(obj_dude, kStatArmorClass));
  draw_line(text, kStatsX, y, kBioX - kStatsX);
  y += line;
  const char* ap = misc_text(kMsgActionPoints);
  std::snprintf(text, sizeof(text), "%s %d", ap != nullptr ? ap : "",
                stat_get_value(obj_dude, kStatMaxActionPoints));
  draw_line(text, kStatsX, y, kBioX - kStatsX);
  y += line;
  const char* melee = stat_name(kStatMeleeDamage);
  std::snprintf(text, sizeof(text), "%s %d", melee != nullptr ? melee : "",
                stat_get_value(obj_dude, kStatMeleeDamage));
  draw_line(text, kStatsX, y, kBioX - kStatsX);
  y += line * 2;

  int tags[kSkillTagSlots];
  skill_get_tags(tags, kSkillTagSlots);
  // The last slot is left out, and a negative entry is an empty one that takes up no line.
  for (int i = 0; i < kSkillTagSlots - 1; ++i) {
    if (tags[i] < 0) continue;
    const char* name = skill_name(tags[i]);
    std::snprintf(text, sizeof(text), "%s %d%%", name != nullptr ? name : "",
                  skill_level(obj_dude, tags[i]));
    draw_line(text, kStatsX, y, kBioX - kStatsX);
    y += line;
  }
  int traits[2];
  trait_get(&traits[0], &traits[1]);
  for (int trait : traits) {
    if (trait < 0) continue;
    draw_line(trait_name(trait), kStatsX, y, kBioX - kStatsX);
    y += line;
  }
}

}  // namespace

void premade_select_draw_face() {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int w = 0;
  int h = 0;
  // A missing face is not an error: the character is shown without it.
  if (!lock_art(kPremades[screen.current].face, &handle, &pixels, &w, &h)) return;
  blit_clipped(pixels, w, h, w, screen.buf, kScreenW, kScreenH, kFaceX, kFaceY, trans_buf_to_buf);
  art_unlock(handle);
}

void premade_select_draw_stats() {
  // The font is global state, so the caller's choice is put back after drawing.
  const int old_font = text_get_font();
  text_set_font(kFont);
  draw_stats();
  text_set_font(old_font);
}

void premade_select_draw_bio() {
  char path[kPremadePathMax];
  std::snprintf(path, sizeof(path), "%s.bio", kPremades[screen.current].file);
  XFile* stream = db_fopen(path, "rt");
  // A character without a biography file just gets an empty column.
  if (stream == nullptr) return;
  const int old_font = text_get_font();
  text_set_font(kFont);
  char line[256];
  int y = kBioY;
  // The height is tested before reading, so lines that would start at 260 or below are not
  // fetched. A line longer than 255 characters arrives in pieces, each drawn on its own row.
  while (y < kBioBottom && db_fgets(line, sizeof(line), stream) != nullptr) {
    // Without a line end, strcspn gives the full length and the terminator is simply written over
    // itself.
    line[std::strcspn(line, "\r\n")] = '\0';
    draw_line(line, kBioX, y, kBioWidth);
    y += text_height();
  }
  text_set_font(old_font);
  db_fclose(stream);
}

int premade_select_show() {
  char path[kPremadePathMax];
  std::snprintf(path, sizeof(path), "%s.gcd", kPremades[screen.current].file);
  if (proto_dude_init(path) == -1) {
    debug_printf("\n ** Error in dude init! **\n");
    // The window keeps the previous picture, while the cleared flag makes the run loop refuse 'T'
    // for this row.
    screen.loaded = false;
    return 0;
  }
  screen.loaded = true;
  // The clean background goes back first; otherwise the new texts would be drawn over those of the
  // previous character.
  buf_to_buf(screen.area.data(), kAreaW, kAreaH, kAreaW,
             screen.buf + size_t(kAreaY) * kScreenW + kAreaX, kScreenW);
  premade_select_draw_face();
  premade_select_draw_stats();
  premade_select_draw_bio();
  win_draw(screen.window);
  return 1;
}

int premade_select_window_init() {
  if (screen.window != -1) return 0;
  screen.window = win_add(0, 0, kScreenW, kScreenH, color_table[0], 0);
  if (screen.window == -1) return 0;
  screen.buf = win_get_buf(screen.window);

  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int w = 0;
  int h = 0;
  if (!lock_art(kBackgroundArt, &handle, &pixels, &w, &h)) {
    premade_select_window_exit();
    return 0;
  }
  blit_clipped(pixels, w, h, w, screen.buf, kScreenW, kScreenH, 0, 0);
  art_unlock(handle);
  screen.area.assign(size_t(kAreaW) * kAreaH, 0);
  // Has to be copied before any character is drawn, since every later redraw starts from it.
  buf_to_buf(screen.buf + size_t(kAreaY) * kScreenW + kAreaX, kAreaW, kAreaH, kScreenW,
             screen.area.data(), kAreaW);

  for (int i = 0; i < kButtonCount; ++i) {
    const ButtonSpec& spec = kButtonSpecs[i];
    uint8_t* up = nullptr;
    uint8_t* down = nullptr;
    int up_w = 0;
    int up_h = 0;
    int down_w = 0;
    int down_h = 0;
    // Button i keeps its pictures in handles 2i and 2i + 1, so button 3 uses 6 and 7. They stay
    // locked as long as the buttons exist, and a half-finished pair is released by the exit
    // function.
    if (!lock_art(spec.up_art, &screen.handles[2 * i], &up, &up_w, &up_h) ||
        !lock_art(spec.down_art, &screen.handles[2 * i + 1], &down, &down_w, &down_h)) {
      premade_select_window_exit();
      return 0;
    }
    const int bw = spec.width > 0 ? spec.width : up_w;
    const int bh = spec.height > 0 ? spec.height : up_h;
    const int id = win_register_button(screen.window, spec.x, spec.y, bw, bh, -1, -1, -1, spec.code,
                                       up, down, nullptr, kButtonTransparent);
    if (id == -1) {
      premade_select_window_exit();
      return 0;
    }
    screen.buttons[i] = id;
    win_register_button_sound_func(id, spec.press_sound, spec.release_sound);
  }

  screen.current = 0;
  win_show(screen.window);
  // A first character that does not load counts as a failure of the whole screen, unlike one met
  // later while browsing.
  if (premade_select_show() == 0) {
    premade_select_window_exit();
    return 0;
  }
  return 1;
}

// Works on a partly built window too: entries still at -1 or null are skipped, and each is reset
// after release, so a second call does nothing. The current row is kept.
void premade_select_window_exit() {
  for (int& id : screen.buttons) {
    if (id != -1) win_delete_button(id);
    id = -1;
  }
  for (CacheEntry*& handle : screen.handles) {
    if (handle != nullptr) art_unlock(handle);
    handle = nullptr;
  }
  screen.area.clear();
  screen.area.shrink_to_fit();
  if (screen.window != -1) win_delete(screen.window);
  screen.window = -1;
  screen.buf = nullptr;
}

int premade_select_current() { return screen.current; }

int premade_select_run() {
  if (premade_select_window_init() == 0) return kPremadeFailed;
  const bool was_hidden = mouse_hidden() != 0;
  if (was_hidden) mouse_show();
  color_load_table("color.pal");
  palette_fade_to(color_get_palette());

  // Stays in force when the loop ends because the game state changed, so quitting returns the same
  // result as a failed start.
  int result = kPremadeFailed;
  while (game_quit_state == kGameQuitPlaying) {
    const int key = get_input();
    if (key == kKeyCtrlQ || key == kKeyCtrlX || key == kKeyF10) {
      game_quit_with_confirm();
    } else if (key == kKeyEsc || key == 'B' || key == 'b') {
      result = kPremadeBack;
      break;
    } else if (key == '+' || key == '=') {
      brightness_increase();
    } else if (key == '-' || key == '_') {
      brightness_decrease();
    } else if (key == 'C' || key == 'c' || key == 'M' || key == 'm') {
      // 'C' starts the editor from a reset player, 'M' from the character already loaded.
      if (key == 'C' || key == 'c') proto_dude_reset();
      if (CharEditRun(kCharEditCreation) == 0) {
        result = kPremadeTaken;
        break;
      }
      // The editor was left without a result and the player may be altered, so the row is loaded
      // afresh.
      premade_select_show();
    } else if (key == 'T' || key == 't') {
      // A row whose character did not load leaves the player half made.
      if (!screen.loaded) {
        gsound_play_sfx_file(kRefusedSound);
        continue;
      }
      // Nothing is left to load: showing the row has already made it the player's character.
      result = kPremadeTaken;
      break;
    } else if (key == kKeyLeft || key == kCodePrevious || key == kKeyRight || key == kCodeNext) {
      // The arrow buttons have their own press and release sounds, so only the keys need one here.
      if (key == kKeyLeft || key == kKeyRight) gsound_play_sfx_file(kArrowSound);
      const bool back = key == kKeyLeft || key == kCodePrevious;
      // Stepping back adds count - 1 so that the remainder never goes negative: from row 0, (0 +
      // 2) % 3 gives row 2.
      screen.current = (screen.current + (back ? kPremadeCount - 1 : 1)) % kPremadeCount;
      premade_select_show();
    }
  }

  // Fading first hides the removal of the window; the caller gets a black palette back.
  palette_fade_to(black_palette);
  premade_select_window_exit();
  if (was_hidden) mouse_hide();
  return result;
}
