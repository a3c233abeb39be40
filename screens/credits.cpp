/*
 * Rolls a styled text file up a modal 640 by 480 window, one pixel row per step, until the last
 * row has gone or a key comes in. credits_run opens the file, takes one line at a time from
 * credits_next_line, draws it into a line buffer and feeds that buffer's rows into a scroll buffer
 * laid over the background. The open stream and the three styles sit in the shared reader, so a
 * single text can be read at a time, and credits_open has to succeed before credits_next_line
 * returns a line.
 */
#include "screens/credits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "world/art.h"
#include "world/palette.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFontSmall = 103;
constexpr int kFontLarge = 104;
// A step of the scroll, one pixel row, lasts this long.
constexpr uint32_t kStepMs = 38;
constexpr const char* kGamePalette = "color.pal";

// The style colours, five-bit components.
constexpr int kDimColor = color_rgb555(13, 11, 9);
constexpr int kWarmColor = color_rgb555(18, 15, 5);
constexpr int kGreyColor = color_rgb555(17, 17, 17);

struct Style {
  int font;
  int color;  // a 15-bit colour
};

struct Reader {
  XFile* stream = nullptr;
  Style title{};
  Style second{};
  Style normal{};
};

Reader reader;

// With no flag the title gets font 104 in the dim colour and normal lines font 103 in the warm
// one; kCreditsSwapFonts makes them trade both. The second style copies its font from normal, so
// normal must be set first.
void set_styles(int flags) {
  const bool swapped = (flags & kCreditsSwapFonts) != 0;
  reader.title = {swapped ? kFontSmall : kFontLarge, swapped ? kWarmColor : kDimColor};
  reader.normal = {swapped ? kFontLarge : kFontSmall, swapped ? kDimColor : kWarmColor};
  reader.second = {reader.normal.font, kGreyColor};
}

// Leaves the measured font selected, so a caller has to set its own font again before drawing.
int font_height(int font) {
  text_set_font(font);
  return text_height();
}

// Scrolls the buffer up a row and puts row `row` of the line (w pixels
// wide, or nothing when row is -1) centred into its bottom row.
void feed_row(std::vector<uint8_t>& scroll, const std::vector<uint8_t>& line, int w, int row) {
  std::memmove(scroll.data(), scroll.data() + kScreenWidth,
               size_t(kScreenWidth) * (kScreenHeight - 1));
  uint8_t* bottom = scroll.data() + size_t(kScreenWidth) * (kScreenHeight - 1);
  std::memset(bottom, 0, kScreenWidth);
  if (row < 0) return;
  std::memcpy(bottom + (kScreenWidth - w) / 2, line.data() + size_t(row) * kScreenWidth, size_t(w));
}

}  // namespace

int credits_open(const char* file_name, int flags) {
  credits_close();
  set_styles(flags);
  char path[512];
  if (message_make_path(path, sizeof(path), file_name) == 0) return -1;
  reader.stream = db_fopen(path, "rt");
  return reader.stream != nullptr ? 0 : -1;
}

void credits_close() {
  if (reader.stream != nullptr) db_fclose(reader.stream);
  reader.stream = nullptr;
}

int credits_next_line(char* text, int* font, int* color) {
  if (reader.stream == nullptr) return 0;
  char line[kCreditsLineMax + 1];
  while (db_fgets(line, sizeof(line), reader.stream) != nullptr) {
    // Cuts at the first CR or LF; a last line without either stays whole. A blank line becomes an
    // empty text and still returns 1, so it scrolls by as a gap.
    line[std::strcspn(line, "\r\n")] = '\0';
    const Style* style = &reader.normal;
    const char* from = line;
    if (line[0] == kCreditsCommentMark) continue;
    if (line[0] == kCreditsTitleMark) {
      style = &reader.title;
      from++;
    } else if (line[0] == kCreditsSecondMark) {
      style = &reader.second;
      from++;
    }
    std::strcpy(text, from);
    *font = style->font;
    *color = style->color;
    return 1;
  }
  return 0;
}

void credits_run(const char* file_name, int background_fid, int flags) {
  const int old_font = text_get_font();
  color_load_table(kGamePalette);
  if (credits_open(file_name, flags) != 0) {
    debug_printf("\ncredits: no text file %s", file_name);
    text_set_font(old_font);
    return;
  }
  const bool mouse_was_shown = mouse_hidden() == 0;
  mouse_hide();
  const int window = win_add(0, 0, kScreenWidth, kScreenHeight, 0, kWinOnTop | kWinModal);
  if (window != -1) {
    uint8_t* screen = win_get_buf(window);
    std::vector<uint8_t> background(size_t(kScreenWidth) * kScreenHeight, 0);
    if (background_fid != -1) {
      CacheEntry* handle = nullptr;
      int w = 0, h = 0;
      const uint8_t* art = art_lock_frame_data_size(background_fid, &handle, &w, &h);
      if (art != nullptr) {
        blit_clipped(art, w, h, w, background.data(), kScreenWidth, kScreenHeight,
                     (kScreenWidth - w) / 2, (kScreenHeight - h) / 2);
        art_unlock(handle);
      }
    }
    std::vector<uint8_t> scroll(size_t(kScreenWidth) * kScreenHeight, 0);
    // Both fonts use the taller height, so each shown line takes the same number of steps and the
    // line buffer has room for either font.
    const int line_height = std::max(font_height(kFontSmall), font_height(kFontLarge));
    std::vector<uint8_t> line(size_t(kScreenWidth) * size_t(std::max(line_height, 1)), 0);

    buf_to_buf(background.data(), kScreenWidth, kScreenHeight, kScreenWidth, screen, kScreenWidth);
    win_draw(window);
    palette_fade_to(color_get_palette());
    // Keys pressed before the credits came (the one that chose them) do
    // not end them.
    kb_clear();
    flush_input_buffer();

    bool keyed = false;
    const uint32_t start = get_time();
    uint32_t steps = 0;
    // One step of the scroll: the next row (or an empty one) in; step n is
    // shown 38 ms after step n - 1, counted from the start, so that the
    // pace holds however long a pass takes: a step that is already late is
    // taken at once, without showing it.
    auto step = [&](int w, int row) {
      feed_row(scroll, line, w, row);
      // Step 1 is due at 38 ms and step 2 at 76; if 80 ms have gone when step 2 is fed, its row
      // enters the scroll buffer but is not drawn yet.
      const uint32_t due = ++steps * kStepMs;
      if (elapsed_time(start) >= due) return;
      // The window still holds the text of the last shown step, so the background has to be laid
      // down again first.
      buf_to_buf(background.data(), kScreenWidth, kScreenHeight, kScreenWidth, screen,
                 kScreenWidth);
      trans_buf_to_buf(scroll.data(), kScreenWidth, kScreenHeight, kScreenWidth, screen,
                       kScreenWidth);
      win_draw(window);
      while (!keyed && elapsed_time(start) < due) {
        const uint32_t pass = get_time();
        if (get_input() != -1) keyed = true;
        const uint32_t now = elapsed_time(start);
        // The time can pass due during get_input; due - now is unsigned and would then wrap to a
        // huge value, adding a full pass of waiting.
        if (now < due) input_finish_pass(pass, std::min(due - now, kInputPassMs));
      }
    };

    char text[kCreditsLineMax + 1];
    int font = 0;
    int color = 0;
    while (!keyed && credits_next_line(text, &font, &color) == 1) {
      text_set_font(font);
      const int w = text_width(text);
      if (w >= kScreenWidth) continue;
      std::fill(line.begin(), line.end(), uint8_t(0));
      text_to_buf(line.data(), text, kScreenWidth, kScreenWidth, color_table[color]);
      for (int row = 0; row < line_height && !keyed; row++) step(w, row);
    }
    // It takes 480 empty rows to carry the last text row from the bottom of the screen off its
    // top.
    for (int i = 0; i < kScreenHeight && !keyed; i++) step(0, -1);

    palette_fade_to(black_palette);
    win_delete(window);
  }
  credits_close();
  if (mouse_was_shown) mouse_show();
  text_set_font(old_font);
}
