#include "ui/dbox.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "files/message.h"
#include "game/main.h"
#include "int/windowpix.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/charedit.h"
#include "sound/gsound.h"
#include "world/art.h"

namespace {

constexpr char kMessageFile[] = "game\\DBOX.MSG";
constexpr int kMsgDone = 100;
constexpr int kMsgYes = 101;
constexpr int kMsgNo = 102;
constexpr int kMsgCancel = 103;
constexpr char kClickSound[] = "ib1p1xx1";
constexpr int kCaptionFont = 103;
constexpr int kTextFont = 101;
constexpr int kWindowFlags = kWinOnTop | kWinModal;

// Codes the dialogs' buttons post.
constexpr int kCodeDone = 500;    // done or yes
constexpr int kCodeSecond = 501;  // the second button: cancel or no
constexpr int kCodeList = 502;
constexpr int kCodeDownRelease = 503;  // also the lower arrow's exit code
constexpr int kCodeDownPress = 504;
constexpr int kCodeUpRelease = 505;  // also the upper arrow's exit code
constexpr int kCodeUpPress = 506;

// Interface art.
constexpr int kArtButtonUp = 8;
constexpr int kArtButtonDown = 9;
constexpr int kArtPlate = 209;
constexpr int kArtBigFrame = 217;
constexpr int kArtSmallFrame = 218;
constexpr int kArtListBackground = 224;
constexpr int kArtSaveBackground = 225;
constexpr int kArtLowerArrowUp = 181;
constexpr int kArtLowerArrowDown = 182;
constexpr int kArtUpperArrowUp = 199;
constexpr int kArtUpperArrowDown = 200;

// Colours as 15-bit values, looked up in the colour table; the list's
// background is a palette index.
constexpr int kCaptionColor = color_rgb555(18, 17, 3);
constexpr int kNameColor = color_rgb555(0, 31, 0);
constexpr int kSelectedColor = color_rgb555(31, 31, 11);
constexpr int kListBackground = 100;
int color_of(int rgb) { return color_table[rgb]; }

// The two frames of the message box.
struct Frame {
  int art;
  int text_top;
  int margin;
  int button_row;
  int first_of_two;  // x of the first of two buttons
  int holds;         // text lines the frame holds, for the vertical centring
};
constexpr Frame kSmallFrame = {kArtSmallFrame, 23, 29, 81, 51, 5};
constexpr Frame kBigFrame = {kArtBigFrame, 27, 29, 98, 37, 6};
constexpr int kSmallFrameWidest = 168;  // a wider text takes the big frame
// Places on a button's plate, and the gap between two plates.
constexpr int kCaptionDx = 35;
constexpr int kCaptionDy = 3;
constexpr int kButtonDx = 13;
constexpr int kButtonDy = 4;
constexpr int kPlateGap = 24;
// A body line wider than the window less this is wrapped; a piece of it holds
// at most kPieceMax characters.
constexpr int kWrapSlack = 26;
constexpr int kPieceMax = 259;

// The file dialogs.
constexpr int kTitleX = 49;
constexpr int kTitleY = 16;
constexpr int kListX = 55;
constexpr int kListY = 49;
constexpr int kListWidth = 190;
constexpr int kListHeight = 124;
constexpr int kArrowX = 36;
constexpr int kArrowY = 44;
constexpr int kDoneButtonX = 58;
constexpr int kCancelButtonX = 163;
constexpr int kDoneCaptionX = 79;
constexpr int kCancelCaptionX = 182;
constexpr int kNameLineX = 57;
constexpr int kNameLineY = 190;
constexpr int kNameLineWidth = kListX + kListWidth - kNameLineX;
constexpr int kNameLineMax = 32;  // characters the name line holds
constexpr int kTypedMax = 8;      // typing stops at this length
constexpr int kCutMax = 12;       // a name taken in is cut at its first "." or here
constexpr int kCursorSlack = 4;   // the cursor is as wide as "_" less this
constexpr int kCursorShorter = 2;
constexpr uint32_t kPassMs = kInputPassMs;  // each pass of the loops lasts at least this
constexpr int kForgetClickPasses = 32;
constexpr int kBlinkPasses = 3;
// A held arrow: one step at once, steps again after kRepeatPause passes, then
// at a rate rising by one a step from kRepeatRate + 1 to kRepeatMaxRate a
// second.
constexpr double kRepeatPause = 14.4;
constexpr int kRepeatRate = 4;
constexpr int kRepeatMaxRate = 24;

struct FileLayout {
  int background;
  int caption_y;
  int button_y;
};
constexpr FileLayout kListLayout = {kArtListBackground, 187, 187};
constexpr FileLayout kSaveLayout = {kArtSaveBackground, 213, 214};

// Art, locked ------------------------------------------------------------------

struct Art {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

void release(Art& art) {
  if (art.handle != nullptr) art_unlock(art.handle);
  art = Art{};
}

bool lock(Art& art, int number) {
  art = Art{};
  art.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &art.handle,
                                        &art.width, &art.height);
  if (art.pixels == nullptr) {
    release(art);
    return false;
  }
  return true;
}

// Copies an art to (x, y) of a buffer of dw x dh pixels, clipped to both.
void blit(const Art& art, uint8_t* dst, int dw, int dh, int x, int y, bool transparent) {
  blit_clipped(art.pixels, art.width, art.height, art.width, dst, dw, dh, x, y,
               transparent ? trans_buf_to_buf : buf_to_buf);
}

// Fills a rectangle of a buffer of dw x dh pixels, clipped to it.
void fill(uint8_t* buf, int dw, int dh, int x, int y, int w, int h, int color) {
  int x0 = std::max(0, x);
  int y0 = std::max(0, y);
  int x1 = std::min(dw, x + w);
  int y1 = std::min(dh, y + h);
  if (x1 <= x0 || y1 <= y0) return;
  buf_fill(buf + size_t(y0) * size_t(dw) + size_t(x0), x1 - x0, y1 - y0, dw, color);
}

// Text in the current font at (x, y) of a buffer of pitch x height pixels, at
// most `width` wide; a line that does not fit below or starts outside draws
// nothing.
void draw_text(uint8_t* buf, int pitch, int height, int x, int y, const char* text, int width,
               int color) {
  if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= pitch) return;
  if (int64_t{y} + text_height() > height) return;
  width = std::min(width, pitch - x);
  if (width <= 0) return;
  text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), text, width, pitch, color);
}

// What one dialog holds; all of it goes when the dialog ends, on every path:
// the window (with its buttons), the padded button images, the art, the
// texts, and the caller's font comes back.
struct Dialog {
  int window = -1;
  int width = 0;
  int height = 0;
  uint8_t* buf = nullptr;
  int old_font = text_get_font();
  std::vector<Art> arts;
  std::vector<std::vector<uint8_t>> images;
  MessageList texts{};
  bool texts_loaded = false;

  Dialog() = default;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  ~Dialog() {
    if (window != -1) win_delete(window);
    images.clear();
    for (Art& art : arts) release(art);
    if (texts_loaded) message_exit(&texts);
    text_set_font(old_font);
  }

  // Locks interface arts in order; false (those taken are released at the
  // end) when one cannot be had.
  bool lock_all(std::initializer_list<int> numbers) {
    for (int number : numbers) {
      Art art;
      if (!lock(art, number)) return false;
      arts.push_back(art);
    }
    return true;
  }
  const Art& art(size_t index) const { return arts[index]; }

  bool open(int x, int y, const Art& background) {
    window = win_add(x, y, background.width, background.height, kColorBackground, kWindowFlags);
    if (window == -1) return false;
    width = background.width;
    height = background.height;
    buf = win_get_buf(window);
    blit(background, buf, width, height, 0, 0, false);
    return true;
  }

  bool load_texts() {
    if (message_init(&texts) != 1) return false;
    if (message_load(&texts, kMessageFile) != 1) {
      message_exit(&texts);
      return false;
    }
    texts_loaded = true;
    return true;
  }

  // A private copy of an image at w x h, what the art lacks left 0
  // (transparent): a button reads its images at its own size.
  uint8_t* padded(const Art& art, int w, int h) {
    images.emplace_back(size_t(w) * size_t(h), uint8_t{0});
    std::vector<uint8_t>& image = images.back();
    int cw = std::min(art.width, w);
    int ch = std::min(art.height, h);
    if (cw > 0 && ch > 0) buf_to_buf(art.pixels, cw, ch, art.width, image.data(), w);
    return image.data();
  }

  // A button of `size`'s size with the images up and down; -1 when it does
  // not fit the window (the keys still answer).
  int button(int x, int y, const Art& size, const Art& up, const Art& down, int exit_code,
             int press_code, int release_code, int flags, bool sounds) {
    if (size.width <= 0 || size.height <= 0) return -1;
    uint8_t* up_image = padded(up, size.width, size.height);
    uint8_t* down_image = padded(down, size.width, size.height);
    int id = win_register_button(window, x, y, size.width, size.height, -1, exit_code, press_code,
                                 release_code, up_image, down_image, nullptr, flags);
    if (id != -1 && sounds)
      win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
    return id;
  }

  void text(int x, int y, const char* s, int color) {
    if (s != nullptr) draw_text(buf, width, height, x, y, s, text_width(s), color);
  }
};

// The message box ----------------------------------------------------------------

// Indices of the box's arts after its background.
enum BoxArt { kBoxBackground, kBoxPlate, kBoxDown, kBoxUp };

// The box's answer to a key: 1, 0, or -1 while it stays open.
int box_answer(int key, bool yes_no) {
  switch (key) {
    case kCodeDone:
      return 1;
    case kKeyEnter:
      gsound_play_sfx_file(kClickSound);
      return 1;
    case kCodeSecond:
    case kKeyEsc:
      return 0;
    case 'Y':
    case 'y':
      return yes_no ? 1 : -1;
    case 'N':
    case 'n':
      return yes_no ? 0 : -1;
    default:
      return -1;
  }
}

// The buttons of the box on its plates, in the caption font.
bool box_buttons(Dialog& d, const Frame& frame, bool first, bool two, bool yes_no,
                 const char* second_button) {
  if (!d.lock_all({kArtPlate, kArtButtonDown, kArtButtonUp}) || !d.load_texts()) return false;
  text_set_font(kCaptionFont);
  const Art& plate = d.art(kBoxPlate);
  const Art& down = d.art(kBoxDown);
  const Art& up = d.art(kBoxUp);
  const int color = color_of(kCaptionColor);
  const int row = frame.button_row;
  const int x = two ? frame.first_of_two : (d.width - plate.width) / 2;
  if (first) {
    blit(plate, d.buf, d.width, d.height, x, row, false);
    MessageListItem item;
    item.num = yes_no ? kMsgYes : kMsgDone;
    if (message_search(&d.texts, &item) == 1)
      d.text(x + kCaptionDx, row + kCaptionDy, item.text, color);
    d.button(x + kButtonDx, row + kButtonDy, down, up, down, -1, -1, kCodeDone, kButtonTransparent,
             true);
  }
  if (two) {
    // Alone (the first one suppressed), the second button takes the first place.
    const int x2 = first ? x + plate.width + kPlateGap : x;
    blit(plate, d.buf, d.width, d.height, x2, row, true);
    MessageListItem item;
    const char* caption = yes_no ? getmsg(&d.texts, &item, kMsgNo) : second_button;
    d.text(x2 + kCaptionDx, row + kCaptionDy, caption, color);
    d.button(x2 + kButtonDx, row + kButtonDy, down, up, down, -1, -1, kCodeSecond,
             kButtonTransparent, true);
  }
  return true;
}

// A line of the box at y, centred or at the margin.
void box_line(Dialog& d, const Frame& frame, bool left, int y, const char* s, int color) {
  int x = left ? frame.margin : std::max(0, (d.width - text_width(s)) / 2);
  d.text(x, y, s, color);
}

// The file dialogs ---------------------------------------------------------------

// Indices of the file dialogs' arts, in the order they are locked.
enum FileArt {
  kFileBackground,
  kFileUp,
  kFileDown,
  kFileUpperUp,
  kFileUpperDown,
  kFileLowerUp,
  kFileLowerDown
};

struct FileList {
  const char* const* names = nullptr;
  int count = 0;
  int top = 0;  // the first name shown
  int row = 0;  // the selected row on the screen

  bool scrolls() const { return count > kDialogListRows; }
  int last_row() const { return scrolls() ? kDialogListRows - 1 : std::max(0, count - 1); }
  const char* selected() const {
    int i = top + row;
    return i >= 0 && i < count && names[i] != nullptr ? names[i] : "";
  }
  void up() {
    if (top > 0) {
      --top;
    } else {
      row = std::max(0, row - 1);
    }
  }
  void down() {
    if (scrolls() && top < count - kDialogListRows) {
      ++top;
    } else {
      row = std::min(last_row(), row + 1);
    }
  }
  void home() { top = row = 0; }
  void end() {
    if (scrolls()) top = count - kDialogListRows;
    row = last_row();
  }
};

// The length of a name cut at its first "." or after 12 characters.
size_t cut_length(const char* name) {
  size_t n = 0;
  while (n < size_t(kCutMax) && name[n] != '\0' && name[n] != '.') ++n;
  return n;
}

// Copies at most `max` characters of src, always terminated.
void copy_name(char* dst, const char* src, size_t max) {
  size_t n = strnlen(src, max);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

struct FileDialog {
  Dialog d;
  FileList list;
  bool save = false;
  char line[kNameLineMax + 1] = "";
  bool cursor_on = true;

  void draw_list() {
    dialog_draw_file_list(d.buf, list.names, list.top, list.count, list.row, d.width, d.height);
  }
  void draw_name_line() {
    const int h = text_height();
    fill(d.buf, d.width, d.height, kNameLineX, kNameLineY, kNameLineWidth, h, kListBackground);
    draw_text(d.buf, d.width, d.height, kNameLineX, kNameLineY, line, kNameLineWidth,
              color_of(kNameColor));
    const int x = kNameLineX + text_width(line);
    const int w = std::min(text_width("_") - kCursorSlack, kNameLineX + kNameLineWidth - x);
    fill(d.buf, d.width, d.height, x, kNameLineY, w, h - kCursorShorter,
         cursor_on ? color_of(kNameColor) : kListBackground);
    const Rect r = {kNameLineX, kNameLineY, kNameLineX + kNameLineWidth - 1, kNameLineY + h - 1};
    win_draw_rect(d.window, &r);
  }
  void take_name(const char* name) {
    size_t n = std::min(cut_length(name), size_t(kNameLineMax));
    std::memcpy(line, name, n);
    line[n] = '\0';
  }
  void step(bool up) {
    if (up) {
      list.up();
    } else {
      list.down();
    }
    draw_list();
    win_draw(d.window);
  }

  // The arrow held down until its release: 1 on a quit state, else -1.
  int repeat(bool up) {
    const int release_code = up ? kCodeUpRelease : kCodeDownRelease;
    int rate = kRepeatRate;
    for (int passes = 1;; ++passes) {
      uint32_t wait = kPassMs;
      if (passes == 1) {
        step(up);
      } else if (passes > kRepeatPause) {
        rate = std::min(rate + 1, kRepeatMaxRate);
        step(up);
        wait = 1000 / uint32_t(rate);
      }
      int key = get_input();
      if (game_quit_state != 0) return 1;
      if (key == release_code) return -1;
      host_delay(wait);
    }
  }

  // The dialog's answer to a key: 0 or 1 when it ends, else -1.
  int answer(int key, char* out, int* clicked) {
    switch (key) {
      case kKeyEnter:
        if (!save) return -1;
        gsound_play_sfx_file(kClickSound);
        [[fallthrough]];
      case kCodeDone:
        if (save) {
          if (line[0] == '\0') return 1;
          copy_name(out, line, kDialogNameMax);
          return 0;
        }
        if (list.count == 0) return 1;
        copy_name(out, list.selected(), kDialogNameMax);
        return 0;
      case kCodeSecond:
      case kKeyEsc:
        return 1;
      case kCodeList: {
        if (list.count == 0) return -1;
        int mx = 0;
        int my = 0;
        get_input_position(&mx, &my);
        Rect r{};
        win_get_rect(d.window, &r);
        const int h = std::max(1, text_height());
        const int row = std::clamp((my - r.uly - kListY) / h, 0, list.last_row());
        if (row == *clicked) {
          gsound_play_sfx_file(kClickSound);
          list.row = row;
          const char* name = list.selected();
          copy_name(out, name, save ? cut_length(name) : size_t(kDialogNameMax));
          return 0;
        }
        list.row = row;
        *clicked = row;
        if (save) {
          take_name(list.selected());
          draw_name_line();
        }
        draw_list();
        win_draw(d.window);
        return -1;
      }
      case kKeyUp:
      case kKeyDown:
      case kKeyHome:
      case kKeyEnd:
        if (key == kKeyUp) list.up();
        if (key == kKeyDown) list.down();
        if (key == kKeyHome) list.home();
        if (key == kKeyEnd) list.end();
        *clicked = -1;
        draw_list();
        win_draw(d.window);
        return -1;
      case kCodeUpPress:
      case kCodeDownPress:
        *clicked = -1;
        return repeat(key == kCodeUpPress);
      default:
        break;
    }
    if (!save) return -1;
    const size_t length = std::strlen(line);
    if (key == kKeyBackspace || key == kKeyDelete) {
      if (length > 0) line[length - 1] = '\0';
      draw_name_line();
    } else if (key >= ' ' && key <= 'z' && CharEditIsNameChar(key) != 0 &&
               length < size_t(kTypedMax)) {
      line[length] = char(key);
      line[length + 1] = '\0';
      draw_name_line();
    }
    return -1;
  }

  int run(const FileLayout& layout, const char* title, const char* const* names, char* out,
          int count, int x, int y) {
    if (out == nullptr) return -1;
    list.names = names;
    list.count = names != nullptr ? std::max(0, count) : 0;
    if (!d.lock_all({layout.background, kArtButtonUp, kArtButtonDown, kArtUpperArrowUp,
                     kArtUpperArrowDown, kArtLowerArrowUp, kArtLowerArrowDown}) ||
        !d.open(x, y, d.art(kFileBackground)) || !d.load_texts()) {
      return -1;
    }
    text_set_font(kCaptionFont);
    const int caption = color_of(kCaptionColor);
    MessageListItem item;
    d.text(kDoneCaptionX, layout.caption_y, getmsg(&d.texts, &item, kMsgDone), caption);
    d.text(kCancelCaptionX, layout.caption_y, getmsg(&d.texts, &item, kMsgCancel), caption);
    const Art& up = d.art(kFileUp);
    const Art& down = d.art(kFileDown);
    d.button(kDoneButtonX, layout.button_y, down, up, down, -1, -1, kCodeDone, kButtonTransparent,
             true);
    d.button(kCancelButtonX, layout.button_y, down, up, down, -1, -1, kCodeSecond,
             kButtonTransparent, true);
    const Art& upper_down = d.art(kFileUpperDown);
    d.button(kArrowX, kArrowY, upper_down, d.art(kFileUpperUp), upper_down, kCodeUpRelease,
             kCodeUpPress, kCodeUpRelease, kButtonTransparent, false);
    const Art& lower_down = d.art(kFileLowerDown);
    d.button(kArrowX, kArrowY + upper_down.height, lower_down, d.art(kFileLowerUp), lower_down,
             kCodeDownRelease, kCodeDownPress, kCodeDownRelease, kButtonTransparent, false);
    win_register_button(d.window, kListX, kListY, kListWidth, kListHeight, -1, -1, -1, kCodeList,
                        nullptr, nullptr, nullptr, 0);
    if (title != nullptr) d.text(kTitleX, kTitleY, title, caption);
    text_set_font(kTextFont);
    if (save) {
      // The caller's name is cut in place first.
      out[cut_length(out)] = '\0';
      take_name(out);
      draw_name_line();
    }
    draw_list();
    win_draw(d.window);

    int result = -1;
    int clicked = -1;
    for (int passes = 1; result == -1; ++passes) {
      const uint32_t start = get_time();
      result = answer(get_input(), out, &clicked);
      if (result == -1 && game_quit_state != 0) result = 1;
      if (result != -1) break;
      // Both clicks of a double click fall into one such period.
      if (passes % kForgetClickPasses == 0) clicked = -1;
      if (save && passes % kBlinkPasses == 0) {
        cursor_on = !cursor_on;
        draw_name_line();
      }
      input_finish_pass(start, kPassMs);
    }
    return result;
  }
};

}  // namespace

int dialog_out(const char* title, const char** body, int count, int x, int y, int title_color,
               const char* second_button, int body_color, int flags) {
  Dialog d;
  bool two = second_button != nullptr;
  if ((flags & kDialogYesNo) != 0) {
    flags = (flags | kDialogBigFrame) & ~kDialogNoButtons;
    two = true;
  }
  const bool yes_no = (flags & kDialogYesNo) != 0;
  count = body != nullptr ? std::max(0, count) : 0;
  auto line_at = [&](int i) { return body[i] != nullptr ? body[i] : ""; };

  // The frame, from the texts measured in the caller's font.
  int widest = title != nullptr ? text_width(title) : 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, text_width(line_at(i)));
  const int text_lines = count + (title != nullptr ? 1 : 0);
  bool big = true;
  if ((flags & kDialogBigFrame) == 0 && !two) {
    big = (flags & kDialogSmallFrame) == 0 &&
          (widest > kSmallFrameWidest || text_lines > kSmallFrame.holds);
  }
  const Frame& frame = big ? kBigFrame : kSmallFrame;
  if (!d.lock_all({frame.art}) || !d.open(x, y, d.art(kBoxBackground))) return -1;

  const bool first = (flags & kDialogNoButtons) == 0;
  if ((first || two) && !box_buttons(d, frame, first, two, yes_no, second_button)) return -1;

  text_set_font(kTextFont);
  const int h = text_height();
  const bool left = (flags & kDialogLeftAligned) != 0;
  int ty = frame.text_top;
  if ((flags & kDialogNoCentring) == 0) ty += h * frame.holds / 2 - h * text_lines / 2;
  if (title != nullptr) {
    box_line(d, frame, left, ty, title, title_color);
    ty += h;
  }
  const int wrap_width = d.width - kWrapSlack;
  for (int i = 0; i < count; ++i) {
    const char* line = line_at(i);
    if (text_width(line) <= wrap_width) {
      box_line(d, frame, left, ty, line, body_color);
      ty += h;
      continue;
    }
    uint16_t starts[kWordWrapMaxStarts];
    uint16_t entries = 0;
    if (windowWordWrap(line, wrap_width, starts, &entries) != 0)
      debug_printf("\nError: dialog_out");
    // A failed wrap leaves the pieces found so far.
    for (int k = 0; k + 1 < entries; ++k) {
      char piece[kPieceMax + 1];
      const int n = std::clamp(int(starts[k + 1]) - int(starts[k]), 0, kPieceMax);
      std::memcpy(piece, line + starts[k], size_t(n));
      piece[n] = '\0';
      box_line(d, frame, left, ty, piece, body_color);
      ty += h;
    }
  }
  win_draw(d.window);

  int result = -1;
  for (;;) {
    const uint32_t start = get_time();
    result = box_answer(get_input(), yes_no);
    if (result == -1 && game_quit_state != 0) result = 1;
    if (result != -1) break;
    input_finish_pass(start, kPassMs);
  }
  return result;
}

int dialog_file_list(const char* title, const char* const* names, char* chosen, int count, int x,
                     int y) {
  FileDialog dialog;
  return dialog.run(kListLayout, title, names, chosen, count, x, y);
}

int dialog_file_save(const char* title, const char* const* names, char* name, int count, int x,
                     int y) {
  FileDialog dialog;
  dialog.save = true;
  return dialog.run(kSaveLayout, title, names, name, count, x, y);
}

void dialog_draw_file_list(uint8_t* buf, const char* const* names, int top, int count, int row,
                           int pitch, int height) {
  if (buf == nullptr) return;
  fill(buf, pitch, height, kListX, kListY, kListWidth, kListHeight, kListBackground);
  if (names == nullptr || count <= 0) return;
  const int h = std::max(1, text_height());
  const int normal = color_of(kNameColor);
  const int selected = color_of(kSelectedColor);
  for (int r = 0; r < kDialogListRows && top + r < count; ++r) {
    if (top + r < 0) continue;
    const char* name = names[top + r];
    draw_text(buf, pitch, height, kListX, kListY + r * h, name, kListWidth,
              r == row ? selected : normal);
  }
}
