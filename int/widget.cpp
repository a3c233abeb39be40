/*
 * Keeps tables of text regions, input fields and update regions, and a single status bar, all
 * drawn into platform windows. Text regions and input fields live in growing arrays addressed by
 * 1-based index, and a deleted entry is only marked free for the next add to reuse. An input field
 * draws through its text region: a key goes to edit_key, which changes the caller's buffer, and
 * redraw_field then prints the part that keeps the cursor in view. The modal editor loops until
 * Return or Escape, while the non-modal one handles one key per step and stays active until it is
 * stopped. Update regions keep pointers to watched values and read them anew on each draw.
 */
#include "int/widget.h"

#include <cstdio>
#include <cstring>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/wintext.h"
#include "platform/button.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sound/sound.h"

namespace {

const char kModule[] = "widget.cpp";

// Keys of the editors.
constexpr int kKeyBackspace = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyHome = 327;
constexpr int kKeyLeft = 331;
constexpr int kKeyRight = 333;
constexpr int kKeyEnd = 335;
constexpr int kKeyDelete = 339;
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 127;

struct TextRegion {
  int window;
  int inUse;
  int x;
  int y;
  int width;
  int height;
  int alignment;
  int colour;
  int background;
  int font;
};

// The buffer belongs to the caller and is edited in place. displayStart points into it at the
// first visible character, while cursor is an offset from its start.
struct InputField {
  int textRegion;
  int inUse;
  int maximum;
  int cursor;
  int length;
  char* buffer;
  char* displayStart;
  int displayLength;
  int button;
  InputDeleteFunc deleteFunc;
  InputChangeFunc change;
  int deleteData;
};

// Both images have the same size and belong to this struct. current, low and high are pixel
// columns from the bar's left edge, not percentages.
struct StatusBar {
  uint8_t* full;
  uint8_t* empty;
  int window;
  int x;
  int y;
  int width;
  int height;
  int current;
  int low;
  int high;
  int active;
};

// Adding a region may move this array, so a pointer from text_region() holds only until the next
// add; keep the index instead. The same goes for input_fields.
TextRegion* text_regions = nullptr;
int text_region_count = 0;
InputField* input_fields = nullptr;
int input_field_count = 0;
UpdateRegion updates[kUpdateRegionMax];
bool updates_ready = false;
StatusBar status_bar = {};

// The non-modal editor.
InputField background_field = {};
bool background_active = false;
// The text that Escape brings back in the non-modal editor; null stands for an empty text.
char* background_restore = nullptr;
bool background_process = false;

// The modal editor runs one edit at a time.
bool modal_running = false;

// The text cursor's blink.
bool blink_on = false;
// The blink state is shared by both editors, and draw_cursor is what advances it.
uint32_t blink_time = 0;

TextRegion* text_region(int index) {
  if (index < 1 || index > text_region_count) return nullptr;
  TextRegion* r = &text_regions[index - 1];
  return r->inUse ? r : nullptr;
}

InputField* input_field(int index) {
  if (index < 1 || index > input_field_count) return nullptr;
  InputField* f = &input_fields[index - 1];
  return f->inUse ? f : nullptr;
}

// Slots are free only when window is -1, which zeroed static memory doesn't give, so the functions
// that use the table call this first.
void ensure_updates() {
  if (updates_ready) return;
  for (UpdateRegion& u : updates) u = UpdateRegion{-1, 0, 0, 0, 0, nullptr, nullptr, nullptr};
  updates_ready = true;
}

// Pixel width of `count` characters from `text`, each with the spacing.
int chars_width(const char* text, int count) {
  int w = 0;
  for (int i = 0; i < count && text[i] != '\0'; ++i)
    w += text_char_width(static_cast<unsigned char>(text[i])) + text_spacing();
  return w;
}

char* copy_of(const char* text, int size) {
  auto* copy = static_cast<char*>(intmemMalloc(size_t(size) + 1, kModule, __LINE__));
  strncpy(copy, text, size_t(size));
  copy[size] = '\0';
  return copy;
}

// Prints the field's text from its display start so that the cursor stays
// in view, scrolling and switching to right alignment when it must.
void redraw_field(InputField* f) {
  // Three cases follow: the cursor lies before the visible part, past its right edge, or within
  // it.
  TextRegion* r = text_region(f->textRegion);
  if (r == nullptr) return;
  const int previous = text_get_font();
  text_set_font(r->font);
  char* cursor = f->buffer + f->cursor;
  if (cursor < f->displayStart) {
    f->displayStart = cursor;
    r->alignment = kAlignLeft;
    win_print_text_region(f->textRegion, f->displayStart);
  } else if (chars_width(f->displayStart, int(cursor - f->displayStart)) > r->width) {
    r->alignment = kAlignRight;
    // Drops characters from the left until the text up to the cursor fits. With 8 pixels a
    // character, a width of 40 and the cursor at 7, the start moves from 0 to 2 and five
    // characters are printed.
    while (chars_width(f->displayStart, int(cursor - f->displayStart)) > r->width)
      ++f->displayStart;
    win_print_text_region_n(f->textRegion, f->displayStart, int(cursor - f->displayStart));
  } else {
    win_print_text_region(f->textRegion, f->displayStart);
  }
  win_draw_text_region(f->textRegion);
  text_set_font(previous);
}

void draw_cursor(InputField* f) {
  TextRegion* r = text_region(f->textRegion);
  if (r == nullptr) return;
  const uint32_t now = get_time();
  // The phase flips when at least 500 ms have passed since the last flip, so the speed doesn't
  // depend on how often the editor loop runs.
  if (elapsed_between(now, blink_time) >= kCursorBlinkMs) {
    blink_on = !blink_on;
    blink_time = now;
  }
  const int previous = text_get_font();
  text_set_font(r->font);
  const int spacing = text_spacing();
  int x;
  if (r->alignment == kAlignRight) {
    const char* cursor = f->buffer + f->cursor;
    x = r->x + r->width - 1 - chars_width(cursor, int(strlen(cursor)));
  } else {
    // chars_width counts the spacing after the last character too; taking it off puts the line in
    // that gap. Three characters of 7 pixels with spacing 1 measure 24, so the cursor stands at
    // 23.
    x = r->x + chars_width(f->displayStart, int(f->buffer + f->cursor - f->displayStart)) - spacing;
  }
  const int height = text_height();
  text_set_font(previous);
  // The off phase paints the same line in the background colour, which erases the cursor without
  // printing the text again.
  win_line(r->window, x, r->y, x, r->y + height - 1,
           (blink_on ? r->colour : r->background) & kTextColorMask);
  const Rect area{x, r->y, x, r->y + height - 1};
  win_draw_rect(r->window, &area);
}

// One key of either editor; true when it changed the field.
bool edit_key(InputField* f, int key) {
  // The result tells whether the key was handled, not whether the text changed: Backspace at the
  // start or a character typed into a full buffer still gives true, and the caller redraws.
  const int length = int(strlen(f->buffer));
  switch (key) {
    case kKeyBackspace:
      if (f->cursor > 0) {
        win_buffer_delete(f->buffer, f->cursor - 1, length);
        --f->cursor;
      }
      return true;
    case kKeyHome:
      f->cursor = 0;
      return true;
    case kKeyLeft:
      if (f->cursor > 0) --f->cursor;
      return true;
    case kKeyRight:
      if (f->cursor < length) ++f->cursor;
      return true;
    case kKeyEnd:
      f->cursor = length;
      return true;
    case kKeyDelete:
      if (f->cursor < length) win_buffer_delete(f->buffer, f->cursor, length);
      return true;
    default:
      break;
  }
  if (key >= kFirstPrintable && key <= kLastPrintable) {
    // maximum counts characters without the terminator, so a full field swallows the key and
    // leaves both text and cursor alone.
    if (length < f->maximum) {
      win_buffer_insert(f->buffer, key, f->cursor, length);
      ++f->cursor;
    }
    return true;
  }
  return false;
}

void restore(InputField* f, const char* copy, int cursor) {
  if (copy != nullptr) {
    // The buffer holds maximum + 1 bytes, and the last one is set by hand because strncpy adds no
    // terminator when the copy fills it.
    strncpy(f->buffer, copy, size_t(f->maximum));
    f->buffer[f->maximum] = '\0';
  } else {
    f->buffer[0] = '\0';
  }
  f->cursor = cursor;
}

// Ends a modal edit by showing the text from its start again, whatever part was scrolled into
// view. The cursor is clamped in case the text has become shorter than its position.
void finish_field(InputField* f) {
  const int length = int(strlen(f->buffer));
  if (f->cursor > length) f->cursor = length;
  f->length = length;
  f->displayLength = length;
  f->displayStart = f->buffer;
  win_print_text_region(f->textRegion, f->buffer);
  win_draw_text_region(f->textRegion);
}

void modal_edit(int index) {
  InputField* f = input_field(index);
  // The change callback can activate a field from inside the loop below; the flag makes such a
  // nested call return at once.
  if (modal_running || f == nullptr) return;
  TextRegion* r = text_region(f->textRegion);
  if (r == nullptr) return;
  modal_running = true;
  f->displayStart = f->buffer;
  const int alignment = r->alignment;
  r->alignment = kAlignLeft;
  // An empty text needs no copy, as restore() takes null to mean empty.
  char* copy = f->buffer[0] != '\0' ? copy_of(f->buffer, f->maximum) : nullptr;
  const int cursor = f->cursor;
  redraw_field(f);
  for (;;) {
    draw_cursor(f);
    // Called on each pass of the loop before the key is read, not just after a change.
    if (f->change != nullptr) f->change(index);
    const int key = get_input();
    if (key == kKeyReturn) break;
    if (key == kKeyEscape) {
      restore(f, copy, cursor);
      break;
    }
    if (edit_key(f, key)) redraw_field(f);
  }
  if (copy != nullptr) intmemFree(copy, kModule, __LINE__);
  // The region's own alignment must be back before finish_field prints, since editing forces left
  // and may switch to right.
  r->alignment = alignment;
  finish_field(f);
  modal_running = false;
}

// The release callback of an input field's button.
void field_released(int /*button*/, int key) {
  // The key is the flag bit joined with the field index: 0x403 gives field 3. This holds for
  // indexes below 0x400.
  if (!(key & kInputFieldKey)) return;
  modal_edit(key & ~kInputFieldKey);
}

void free_restore() {
  if (background_restore != nullptr) intmemFree(background_restore, kModule, __LINE__);
  background_restore = nullptr;
}

void draw_status_bar() {
  if (!status_bar.active) return;
  uint8_t* buf = win_get_buf(status_bar.window);
  if (buf == nullptr) return;
  const int ww = win_width(status_bar.window);
  const int wh = win_height(status_bar.window);
  // Cut to the window.
  int w = status_bar.width;
  int h = status_bar.height;
  // A bar whose top left corner is outside the window isn't drawn at all; one that starts inside
  // is cut at the right and bottom edges.
  if (status_bar.x < 0 || status_bar.y < 0 || status_bar.x >= ww || status_bar.y >= wh) return;
  if (status_bar.x + w > ww) w = ww - status_bar.x;
  if (status_bar.y + h > wh) h = wh - status_bar.y;
  uint8_t* dst = buf + status_bar.y * ww + status_bar.x;
  // The empty image goes down first and the left part of the full one over it. The source pitch
  // stays the image width even when w is cut: a 200-pixel bar at x 600 in a 640-pixel window
  // copies 40 columns of each row.
  buf_to_buf(status_bar.empty, w, h, status_bar.width, dst, ww);
  int filled = status_bar.current;
  if (filled > w) filled = w;
  if (filled > 0) buf_to_buf(status_bar.full, filled, h, status_bar.width, dst, ww);
  const Rect area{status_bar.x, status_bar.y, status_bar.x + w - 1, status_bar.y + h - 1};
  win_draw_rect(status_bar.window, &area);
}

void free_status_bar() {
  if (status_bar.full != nullptr) intmemFree(status_bar.full, kModule, __LINE__);
  if (status_bar.empty != nullptr) intmemFree(status_bar.empty, kModule, __LINE__);
  // Clearing the struct also drops the active flag and both pointers, so a second call finds
  // nothing to free.
  status_bar = StatusBar{};
}

}  // namespace

int win_add_text_region(int window, int x, int y, int width, int font, int alignment, int colour,
                        int background) {
  int index = 0;
  // The first free slot is taken before the array grows, so the index of a deleted region may
  // later name a new one.
  for (int i = 0; i < text_region_count && index == 0; ++i)
    if (!text_regions[i].inUse) index = i + 1;
  if (index == 0) {
    text_regions = static_cast<TextRegion*>(intmemRealloc(
        text_regions, sizeof(TextRegion) * size_t(text_region_count + 1), kModule, __LINE__));
    index = ++text_region_count;
  }
  const int previous = text_get_font();
  text_set_font(font);
  // The height is that of the region's font, measured by selecting it for a moment. A shadowed
  // text gets one more pixel each way.
  int height = text_height();
  text_set_font(previous);
  if (colour & kTextShadow) {
    ++width;
    ++height;
  }
  text_regions[index - 1] =
      TextRegion{window, 1, x, y, width, height, alignment, colour, background, font};
  return index;
}

int win_print_text_region(int index, const char* text) {
  return win_print_text_region_n(index, text, kPrintLineMax);
}

int win_print_text_region_n(int index, const char* text, int count) {
  TextRegion* r = text_region(index);
  if (r == nullptr) return 0;
  const int previous = text_get_font();
  text_set_font(r->font);
  // The whole region is cleared first, so a shorter text leaves nothing of a longer one; the print
  // itself then needs no fill.
  win_fill(r->window, r->x, r->y, r->width, r->height, r->background);
  windowPrintLine(r->window, text, count, r->width, win_height(r->window), r->x, r->y,
                  r->colour | kTextNoFill, r->alignment);
  text_set_font(previous);
  return 1;
}

int win_draw_text_region(int index) {
  TextRegion* r = text_region(index);
  if (r == nullptr) return 0;
  const Rect area{r->x, r->y, r->x + r->width, r->y + r->height};
  win_draw_rect(r->window, &area);
  return 1;
}

int win_delete_text_region(int index) {
  TextRegion* r = text_region(index);
  if (r == nullptr) return 0;
  // The entry stays in the array, so the indexes of the other regions don't shift.
  r->inUse = 0;
  return 1;
}

int win_set_text_region_attributes(int index, int font, int alignment, int colour, int background) {
  TextRegion* r = text_region(index);
  if (r == nullptr) return 0;
  if (!(r->colour & kTextShadow) && (colour & kTextShadow)) ++r->width;
  r->font = font;
  r->alignment = alignment;
  r->colour = colour;
  r->background = background;
  return 1;
}

// Keeps the buffer pointer, so the buffer must outlive the field. The text already in it becomes
// the starting value, cut at maximum, with the cursor at its end. Returns 0 when the region or
// buffer is unusable.
int win_add_input_field(int textRegion, char* buffer, int maximum, InputChangeFunc change) {
  TextRegion* r = text_region(textRegion);
  if (r == nullptr || buffer == nullptr || maximum < 0) return 0;
  int index = 0;
  for (int i = 0; i < input_field_count && index == 0; ++i)
    if (!input_fields[i].inUse) index = i + 1;
  if (index == 0) {
    input_fields = static_cast<InputField*>(intmemRealloc(
        input_fields, sizeof(InputField) * size_t(input_field_count + 1), kModule, __LINE__));
    index = ++input_field_count;
  }
  // The button covers the text region and carries the field index in its release key, so the index
  // must be settled before this.
  const int button = win_register_button(r->window, r->x, r->y, r->width, r->height, -1, -1, -1,
                                         kInputFieldKey | index, nullptr, nullptr, nullptr, 0);
  win_register_button_func(button, nullptr, nullptr, nullptr, field_released);
  buffer[maximum] = '\0';
  const int length = int(strlen(buffer));
  input_fields[index - 1] = InputField{textRegion, 1,      maximum, length,  length, buffer,
                                       buffer,     length, button,  nullptr, change, 0};
  win_print_text_region(textRegion, buffer);
  return index;
}

void win_activate_input_field(int index) { modal_edit(index); }

int win_delete_input_field(int index) {
  InputField* f = input_field(index);
  if (f == nullptr) return 0;
  // Runs while the field is still whole; nothing after it reads the buffer, so the callback may
  // release it.
  if (f->deleteFunc != nullptr) f->deleteFunc(f->buffer, f->deleteData);
  win_delete_button(f->button);
  win_delete_text_region(f->textRegion);
  f->inUse = 0;
  return 1;
}

void win_delete_input_fields(int window) {
  for (int i = 1; i <= input_field_count; ++i) {
    InputField* f = input_field(i);
    if (f == nullptr) continue;
    TextRegion* r = text_region(f->textRegion);
    // A field knows its window only through its text region, so one whose region is already
    // deleted is passed over here.
    if (r != nullptr && r->window == window) win_delete_input_field(i);
  }
}

int win_set_input_field_callback(int index, InputDeleteFunc func, int data) {
  InputField* f = input_field(index);
  if (f == nullptr) return 0;
  f->deleteFunc = func;
  f->deleteData = data;
  return 1;
}

void win_start_text_input(int textRegion, char* buffer, int maximum, InputChangeFunc change,
                          int background) {
  // A second start is ignored until win_stop_text_input ends the first.
  if (background_active) return;
  TextRegion* r = text_region(textRegion);
  if (r == nullptr || buffer == nullptr || maximum < 0) return;
  buffer[maximum] = '\0';
  const int length = int(strlen(buffer));
  background_field =
      InputField{textRegion, 1, maximum, 0, length, buffer, buffer, length, -1, nullptr, change, 0};
  background_active = true;
  background_restore = length > 0 ? copy_of(buffer, maximum) : nullptr;
  r->alignment = kAlignLeft;
  win_print_text_region(textRegion, buffer);
  win_draw_text_region(textRegion);
  background_process = background != 0;
  // With background zero nothing calls the step by itself; the caller has to run
  // win_text_input_step.
  if (background_process) add_bk_process(win_text_input_step);
}

void win_text_input_step() {
  if (!background_active) return;
  InputField* f = &background_field;
  const int key = kb_getch();
  draw_cursor(f);
  // The non-modal field isn't in the table, so the callback gets 0 in place of an index.
  if (f->change != nullptr) f->change(0);
  if (key == kKeyReturn) {
    free_restore();
    // Return doesn't end the edit. It makes the present text the one that a later Escape restores,
    // and moves the cursor to the start.
    if (f->buffer[0] != '\0') background_restore = copy_of(f->buffer, f->maximum);
    f->cursor = 0;
  } else if (key == kKeyEscape) {
    restore(f, background_restore, 0);
  } else if (!edit_key(f, key)) {
    return;
  }
  redraw_field(f);
}

void win_stop_text_input() {
  if (!background_active) return;
  // The text stays as typed, without falling back to the restore copy. It is printed before the
  // region is deleted, because printing to a deleted region does nothing. The caller can't use the
  // region index afterwards.
  win_print_text_region(background_field.textRegion, background_field.buffer);
  win_draw_text_region(background_field.textRegion);
  win_delete_text_region(background_field.textRegion);
  if (background_process) remove_bk_process(win_text_input_step);
  background_process = false;
  free_restore();
  background_active = false;
}

int win_register_update(int window, int x, int y, UpdateDrawFunc draw, UpdateCustomFunc custom,
                        void* value, int type, int colour) {
  ensure_updates();
  for (int i = 0; i < kUpdateRegionMax; ++i) {
    if (updates[i].window != -1) continue;
    // Only the pointer to the value is stored, so the value must live until the slot is deleted.
    updates[i] = UpdateRegion{window, x, y, type, colour, value, draw, custom};
    return i;
  }
  return -1;
}

int win_delete_update(int slot) {
  ensure_updates();
  if (slot < 0 || slot >= kUpdateRegionMax || updates[slot].window == -1) return 0;
  updates[slot].window = -1;
  return 1;
}

void win_delete_window_updates(int window) {
  ensure_updates();
  for (UpdateRegion& u : updates)
    if (u.window == window) u.window = -1;
}

bool win_format_update(int type, const void* value, char* out, int size) {
  // The input kind turns the value into a number and the output kind prints it. A fixed value of
  // 98304 is 1.5, which prints as 1 for integer output and 150.00% for percent. Strings are copied
  // at once, whatever the output kind, and custom input leaves the number at 0.
  double number = 0;
  switch (type & 0xFF) {
    case kUpdateInputInt:
      number = *static_cast<const int32_t*>(value);
      break;
    case kUpdateInputFloat:
      number = *static_cast<const float*>(value);
      break;
    case kUpdateInputFixed:
      number = double(*static_cast<const int32_t*>(value)) / 65536.0;
      break;
    case kUpdateInputString:
      snprintf(out, size_t(size), "%s", static_cast<const char*>(value));
      return true;
    case kUpdateInputCustom:
      break;
    default:
      debug_printf("Invalid input type given to win_register_update\n");
      return false;
  }
  switch (type & 0xFF00) {
    case kUpdateOutputInt:
      snprintf(out, size_t(size), " %d ", int(number));
      return true;
    case kUpdateOutputFloat:
      snprintf(out, size_t(size), " %f ", number);
      return true;
    case kUpdateOutputPercent:
      snprintf(out, size_t(size), " %6.2f%% ", number * 100.0);
      return true;
    case kUpdateOutputCustom:
      out[0] = '\0';
      return true;
    default:
      debug_printf("Invalid output type given to win_register_update\n");
      return false;
  }
}

int win_draw_update_regions() {
  ensure_updates();
  for (UpdateRegion& u : updates) {
    if (u.window == -1) continue;
    // Custom output hands the drawing to the region's own function, even with a null value. String
    // input never comes this way, as its output kind is ignored.
    if ((u.type & 0xFF) != kUpdateInputString && (u.type & 0xFF00) == kUpdateOutputCustom) {
      if (u.draw != nullptr) u.draw(u.value, &u);
      continue;
    }
    if (u.value == nullptr && (u.type & 0xFF) != kUpdateInputCustom) continue;
    // Longer texts are cut to 79 characters.
    char text[80];
    if (!win_format_update(u.type, u.value, text, sizeof(text))) continue;
    if ((u.type & 0xFF) == kUpdateInputString) {
      win_print(u.window, text, 0, u.x, u.y, u.colour);
    } else {
      win_print(u.window, text, 0, u.x, u.y, u.colour | kTextRefresh);
    }
  }
  return 1;
}

int win_update_custom() {
  ensure_updates();
  for (UpdateRegion& u : updates)
    if (u.window != -1 && (u.type & 0xFF00) == kUpdateOutputCustom && u.custom != nullptr)
      u.custom(u.value);
  return 1;
}

int win_start_status_bar(int window, int /*ignored*/, const char* filledFile, const char* emptyFile,
                         int x, int /*ignored*/, int y, int /*ignored*/) {
  // The old bar is dropped before loading, so a failed start leaves no bar.
  free_status_bar();
  int fw = 0, fh = 0, ew = 0, eh = 0;
  uint8_t* full = datafileLoadImageRaw(filledFile, &fw, &fh);
  uint8_t* empty = datafileLoadImageRaw(emptyFile, &ew, &eh);
  // Both images share one width, height and pitch when drawn, so they must match exactly. On
  // success the status bar takes them over; nothing is drawn until a value is set.
  if (full == nullptr || empty == nullptr || fw != ew || fh != eh) {
    if (full != nullptr) intmemFree(full, kModule, __LINE__);
    if (empty != nullptr) intmemFree(empty, kModule, __LINE__);
    if (full != nullptr && empty != nullptr) debug_printf("status bar dimensions not the same\n");
    return 0;
  }
  status_bar = StatusBar{full, empty, window, x, y, fw, fh, 0, 0, 0, 1};
  return 1;
}

void win_set_status_bar(int /*ignored*/, int low, int high) {
  status_bar.current = low;
  status_bar.low = low;
  status_bar.high = high;
  draw_status_bar();
}

void win_set_status_bar_fractions(float low, float high) {
  // Fractions of the width become a pixel range for the progress calls. With a width of 200, 0.25
  // and 0.75 give 50 to 150, and a progress of 0.5 then fills up to 100.
  status_bar.low = int(float(status_bar.width) * low);
  status_bar.current = status_bar.low;
  status_bar.high = int(float(status_bar.width) * high);
  draw_status_bar();
  soundContinueAll();
}

void win_set_status_bar_progress(float fraction) {
  status_bar.current = status_bar.low + int(float(status_bar.high - status_bar.low) * fraction);
  draw_status_bar();
  soundContinueAll();
}

int win_get_status_bar(int /*ignored*/, int* current, int* low, int* high) {
  if (!status_bar.active) {
    *current = *low = *high = -1;
    return -1;
  }
  *current = status_bar.current;
  *low = status_bar.low;
  *high = status_bar.high;
  return status_bar.current;
}

void win_set_status_bar_values(int /*ignored*/, int current, int low, int high) {
  // Stores without drawing; the new values appear with the next call that draws.
  status_bar.current = current;
  status_bar.low = low;
  status_bar.high = high;
}

void win_stop_status_bar() { free_status_bar(); }

void win_delete_widgets(int window) {
  // Input fields go first because they are found through their text regions; with the regions
  // freed earlier, their buttons and delete callbacks would be missed.
  win_delete_input_fields(window);
  for (int i = 0; i < text_region_count; ++i)
    if (text_regions[i].window == window) text_regions[i].inUse = 0;
  win_delete_window_updates(window);
}

void win_widgets_init() {
  // Closing first lets init run again on a used state; on a fresh one the pointers are null and
  // nothing is freed.
  win_widgets_close();
  ensure_updates();
}

void win_widgets_close() {
  // Must come before the arrays are freed, as stopping prints through the text region. Field
  // delete callbacks don't run here; they run only through win_delete_input_field.
  if (background_active) win_stop_text_input();
  if (text_regions != nullptr) intmemFree(text_regions, kModule, __LINE__);
  if (input_fields != nullptr) intmemFree(input_fields, kModule, __LINE__);
  text_regions = nullptr;
  input_fields = nullptr;
  text_region_count = 0;
  input_field_count = 0;
  // Clearing the flag makes ensure_updates mark all slots free again.
  updates_ready = false;
  ensure_updates();
  free_status_bar();
}

void win_print_centred(int window, const char* text, int y, int colour) {
  // Measured in the current font, so select the font before calling. A text 100 wide in a 640-wide
  // window starts at 270.
  const int width = text_width(text);
  win_print(window, text, 0, (win_width(window) - width) / 2, y, colour);
}

void win_buffer_delete(char* buffer, int position, int length) {
  if (position < 0 || position >= length) return;
  // The count takes in the terminator: deleting position 1 of "abcd" moves "cd" and its zero down,
  // giving "acd".
  memmove(buffer + position, buffer + position + 1, size_t(length - position));
}

void win_buffer_insert(char* buffer, int character, int position, int length) {
  if (position < 0 || position > length) return;
  // The terminator moves up too, so the buffer needs length + 2 bytes; the caller checks that. A
  // position equal to length appends.
  memmove(buffer + position + 1, buffer + position, size_t(length - position) + 1);
  buffer[position] = char(character);
}
