#include "ui/monitor.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/rect.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "ui/intface.h"
#include "world/art.h"

namespace {

constexpr int kFont = 101;
constexpr int kBarArt = 16;
constexpr int kTextColor = color_rgb555(0, 31, 0);
constexpr char kSound[] = "monitor";
constexpr uint32_t kSoundGapMs = 500;
constexpr int kHalfHeight = kMonitorHeight / 2;
// Cursors of the two halves: small up arrow, small down arrow, and the arrow
// when the pointer leaves them.
constexpr int kCursorUp = 2;
constexpr int kCursorDown = 3;
constexpr int kCursorLeave = 1;
// Text measured for a line is copied here first; a longer head cannot fit.
constexpr size_t kMeasureMax = 1024;

struct Monitor {
  char lines[kMonitorLines][kMonitorLineBytes] = {};
  int visible = 0;
  int write = 0;
  int view = 0;
  uint32_t last_sound = 0;
  bool sounded = false;
  int sounds = 0;
  bool initialised = false;
  bool enabled = false;
  std::vector<uint8_t> background;
  int up_button = -1;
  int down_button = -1;
};
Monitor m;

// The line height of the current font; a font without height counts as one
// pixel high, so the row count stays defined.
int line_height() { return std::max(1, text_height()); }

// The width of the first n characters of s; too wide to fit anything when
// the head is longer than the measuring buffer.
int head_width(const char* s, size_t n) {
  if (n >= kMeasureMax) return INT_MAX;
  char head[kMeasureMax];
  std::memcpy(head, s, n);
  head[n] = '\0';
  return text_width(head);
}

// Writes a ring line from n characters of s: after the bullet at most 78,
// else at most 79; the write index moves on, over the oldest line.
void write_line(const char* s, size_t n, bool bullet) {
  char* line = m.lines[m.write];
  size_t at = 0;
  if (bullet) line[at++] = kMonitorBullet;
  const size_t room = size_t(kMonitorLineBytes - 1) - at;
  n = std::min(n, room);
  std::memcpy(line + at, s, n);
  line[at + n] = '\0';
  m.write = (m.write + 1) % kMonitorLines;
}

void empty_lines() {
  for (auto& line : m.lines) line[0] = '\0';
}

void sound_unless_busy() {
  if ((combat_state & kCombatRunning) != 0) return;
  const uint32_t now = get_bk_time();
  if (m.sounded && elapsed_between(now, m.last_sound) < kSoundGapMs) return;
  m.sounded = true;
  m.last_sound = now;
  ++m.sounds;
  gsound_play_sfx_file(kSound);
}

void enter_upper(int, int) { gmouse_set_cursor(kCursorUp); }
void enter_lower(int, int) { gmouse_set_cursor(kCursorDown); }
void leave_half(int, int) { gmouse_set_cursor(kCursorLeave); }
void press_upper(int, int) { monitor_scroll_back(); }
void press_lower(int, int) { monitor_scroll_forward(); }

int make_half(int window, int y, ButtonFunc enter, ButtonFunc press) {
  int id = win_register_button(window, kMonitorX, y, kMonitorWidth, kHalfHeight, -1, -1, -1, -1,
                               nullptr, nullptr, nullptr, 0);
  if (id != -1) win_register_button_func(id, enter, leave_half, press, nullptr);
  return id;
}

}  // namespace

int monitor_init() {
  if (m.initialised) return 0;
  const int window = intface_window();
  const int old_font = text_get_font();
  text_set_font(kFont);
  m.visible = kMonitorHeight / line_height();
  text_set_font(old_font);
  m.write = 0;
  m.view = 0;
  m.sounded = false;

  m.background.assign(size_t(kMonitorWidth) * kMonitorHeight, 0);
  CacheEntry* handle = nullptr;
  int width = 0;
  int height = 0;
  const uint8_t* art =
      art_lock_frame_data_size(art_id(kArtInterface, kBarArt, 0, 0, 0), &handle, &width, &height);
  if (art == nullptr) {
    if (handle != nullptr) art_unlock(handle);
    m.background.clear();
    return -1;
  }
  // The art may be of any size: what it lacks of the rectangle stays black.
  const int w = std::min(kMonitorWidth, width - kMonitorX);
  const int h = std::min(kMonitorHeight, height - kMonitorY);
  if (w > 0 && h > 0) {
    buf_to_buf(art + size_t(kMonitorY) * size_t(width) + kMonitorX, w, h, width,
               m.background.data(), kMonitorWidth);
  }
  art_unlock(handle);

  m.up_button = make_half(window, kMonitorY, enter_upper, press_upper);
  m.down_button = make_half(window, kMonitorY + kHalfHeight, enter_lower, press_lower);
  m.enabled = true;
  m.initialised = true;
  empty_lines();
  monitor_redraw();
  return 0;
}

void monitor_reset() {
  empty_lines();
  m.write = 0;
  m.view = 0;
  monitor_redraw();
}

void monitor_clear() { monitor_reset(); }

void monitor_exit() {
  if (!m.initialised) return;
  m.background.clear();
  m.background.shrink_to_fit();
  m.up_button = -1;
  m.down_button = -1;
  m.initialised = false;
}

void monitor_print(const char* text) {
  if (text == nullptr) return;
  // What the player is told also goes to the debug log.
  debug_printf("%s\n", text);
  if (!m.initialised) return;
  const int old_font = text_get_font();
  text_set_font(kFont);
  sound_unless_busy();

  const int bullet_width = text_char_width(static_cast<unsigned char>(kMonitorBullet));
  const char* rest = text;
  bool first = true;
  for (;;) {
    const int room = kMonitorWidth - m.visible - (first ? bullet_width : 0);
    const size_t length = std::strlen(rest);
    if (head_width(rest, length) <= room) {
      write_line(rest, length, first);
      break;
    }
    // Move the cut left word by word, to the space before it, until the
    // head fits; a head of one word wider than the monitor is written whole
    // (cut to the line) and the rest follows after its space.
    size_t cut = length;
    for (;;) {
      size_t space = cut;
      while (space > 0 && rest[space - 1] != ' ') --space;
      if (space == 0) break;
      cut = space - 1;
      if (head_width(rest, cut) <= room) break;
    }
    if (cut == length) {
      write_line(rest, length, first);
      break;
    }
    write_line(rest, cut, first);
    first = false;
    rest += cut + 1;
  }

  m.view = m.write;
  text_set_font(old_font);
  monitor_redraw();
}

void monitor_redraw() {
  if (!m.initialised) return;
  const int window = intface_window();
  uint8_t* buf = win_get_buf(window);
  if (buf == nullptr) return;
  const int pitch = win_width(window);
  const int height = win_height(window);
  if (pitch < kMonitorX + kMonitorWidth || height < kMonitorY + kMonitorHeight) return;
  buf_to_buf(m.background.data(), kMonitorWidth, kMonitorHeight, kMonitorWidth,
             buf + size_t(kMonitorY) * size_t(pitch) + kMonitorX, pitch);
  const int old_font = text_get_font();
  text_set_font(kFont);
  const int lh = line_height();
  const int color = color_table[kTextColor];
  for (int i = 0; i < m.visible; ++i) {
    const int index = (m.view + i + kMonitorLines - m.visible) % kMonitorLines;
    const int x = kMonitorX + i;
    const int y = kMonitorY + i * lh;
    if (y + text_height() > height || x + kMonitorWidth > pitch) break;
    text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), m.lines[index], kMonitorWidth, pitch,
                color);
  }
  text_set_font(old_font);
  const Rect area = {kMonitorX, kMonitorY, kMonitorX + kMonitorWidth - 1,
                     kMonitorY + kMonitorHeight - 1};
  win_draw_rect(window, &area);
}

void monitor_scroll_back() {
  if (!m.initialised) return;
  const int candidate = (m.view - 1 + kMonitorLines) % kMonitorLines;
  if (candidate == m.write) return;
  m.view = candidate;
  monitor_redraw();
}

void monitor_scroll_forward() {
  if (!m.initialised || m.view == m.write) return;
  m.view = (m.view + 1) % kMonitorLines;
  monitor_redraw();
}

void monitor_disable() {
  if (!m.initialised || !m.enabled) return;
  win_disable_button(m.up_button);
  win_disable_button(m.down_button);
  m.enabled = false;
}

void monitor_enable() {
  if (!m.initialised || m.enabled) return;
  win_enable_button(m.up_button);
  win_enable_button(m.down_button);
  m.enabled = true;
}

const char* monitor_line(int index) {
  if (index < 0 || index >= kMonitorLines) return "";
  return m.lines[index];
}
int monitor_write_index() { return m.write; }
int monitor_view_index() { return m.view; }
int monitor_visible_lines() { return m.visible; }
int monitor_sound_count() { return m.sounds; }
