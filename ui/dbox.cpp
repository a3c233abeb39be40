#include "ui/dbox.h"

#include <algorithm>
#include <vector>

#include "game/main.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"

// interim: the library's window, frame and text buttons stand in for the
// game's framed art until the game's own box is built; the box already shows
// the title and every body line and takes the keys as the game's box does.

namespace {

constexpr int kKeyDone = 500;    // the done or yes button
constexpr int kKeySecond = 501;  // the second button: cancel or no
constexpr int kMinTextWidth = 144;

// The box's answer to a key: 1, 0, or -1 while it stays open.
int answer(int key, bool yes_no) {
  if (key == kKeyDone || key == kKeyEnter) return 1;
  if (key == kKeySecond || key == kKeyEsc) return 0;
  if (yes_no && (key == 'Y' || key == 'y')) return 1;
  if (yes_no && (key == 'N' || key == 'n')) return 0;
  return -1;
}

}  // namespace

int dialog_out(const char* title, const char** body, int count, int x, int y, int title_color,
               const char* second_button, int body_color, int flags) {
  if (!win_active()) return -1;
  const bool yes_no = (flags & kDialogYesNo) != 0;
  const char* first_label = yes_no ? "Yes" : "Done";
  const char* second_label = yes_no ? "No" : second_button;
  std::vector<const char*> lines;
  for (int i = 0; body != nullptr && i < count; ++i) {
    if (body[i] != nullptr) lines.push_back(body[i]);
  }
  const int h = text_height();
  int widest = title != nullptr ? text_width(title) : 0;
  for (const char* line : lines) widest = std::max(widest, text_width(line));
  const int rows = int(lines.size()) + (title != nullptr ? 1 : 0);
  int width = std::max(widest, kMinTextWidth) + 32;
  width = std::min(width, scr_size.lrx - scr_size.ulx + 1 - x);
  const int height = (rows + 3) * h + 16;
  int win = win_add(x, y, width, height, kColorBackground, kWinOnTop | kWinModal);
  if (win == -1) return -1;
  win_border(win);
  int row_y = 8;
  auto centred = [&](const char* text, int color) {
    win_print(win, text, 0, std::max((width - text_width(text)) / 2, 8), row_y, color);
    row_y += h;
  };
  if (title != nullptr) centred(title, title_color);
  for (const char* line : lines) centred(line, body_color);
  const int button_y = height - h - 14;
  if (second_label != nullptr) {
    win_register_text_button(win, width / 2 - 64, button_y, -1, -1, -1, kKeyDone, first_label, 0);
    win_register_text_button(win, width / 2 + 16, button_y, -1, -1, -1, kKeySecond, second_label,
                             0);
  } else {
    win_register_text_button(win, width / 2 - 32, button_y, -1, -1, -1, kKeyDone, first_label, 0);
  }
  win_draw(win);
  int result = -1;
  while (result == -1) {
    int key = get_input();
    result = game_quit_state != 0 ? 1 : answer(key, yes_no);
  }
  win_delete(win);
  return result;
}
