/*
 * Draws text, colour fills and images into window pixel buffers, using a font id, text flags and
 * two colours that stay set from call to call. Most entry points look up the current window first
 * and give up when there is none. Wrapped text is split into allocated lines, each line is
 * rendered into a scratch buffer, and copy_clipped cuts that to the window. Images are freed by
 * the function that loaded them, after their pixels have been copied or scaled into the buffer. A
 * palette index is looked up at the moment of use, so the colour tables have to be the right ones
 * at that time.
 */
#include "int/wintext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "int/datafile.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "int/windowpix.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

const char kModule[] = "wintext.cpp";

constexpr int kDefaultFont = 100;
constexpr int kComponentMax = 31;

// The components may lie outside 0..31, because from_floats stores what it computes; lookup holds
// them to the range when an index is needed.
struct Colour5 {
  int r;
  int g;
  int b;
};

constexpr Colour5 kWhite{kComponentMax, kComponentMax, kComponentMax};
constexpr Colour5 kYellow{kComponentMax, kComponentMax, 0};

int font = kDefaultFont;
int text_flags = kWindowTextFlags;
// Kept as components and not as an index: windowGetTextColor goes through color_table at each
// call, so a changed table takes effect with the next text.
Colour5 text_colour = kWhite;
Colour5 highlight_colour = kYellow;

// The fraction is cut off: 1.0 gives 31, and 0.5 gives 15 (from 15.5).
int component(float value) { return int(float(kComponentMax) * value); }

Colour5 from_floats(float r, float g, float b) {
  return {component(r), component(g), component(b)};
}

// The palette index of a 5-bit triple; components outside 0..31 are held to it.
int lookup(const Colour5& c) {
  const int r = std::clamp(c.r, 0, kComponentMax);
  const int g = std::clamp(c.g, 0, kComponentMax);
  const int b = std::clamp(c.b, 0, kComponentMax);
  // Five bits per component form a 15-bit index, red highest: yellow (31, 31, 0) reads entry 31744
  // + 992 = 32736. The clamps above keep a script value such as 2.0 from reading past the table.
  return color_table[(r << 10) | (g << 5) | b];
}

// Cuts towards zero: 5 at scale 1.5 gives 7, and -5 gives -7.
int scaled(int value, float scale) { return int(float(value) * scale); }

// The end of the line that starts at `start` (one past its last character)
// for the width, the first character starting `x` pixels in. A line holds
// at least one character.
size_t line_end(const char* text, size_t start, int width, int x) {
  // With characters 6 wide, no spacing and width 20, "ab cd" reaches 24 at the 'c', steps back to
  // the space and ends the line before it: "ab". "abcde" has no space to break at and ends after
  // the third character: "abc".
  size_t i = start;
  for (; text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The width is added before the test and the spacing after it, so the gap behind the last
    // character does not count against the line.
    x += text_char_width(c);
    if (c != '\n' && x <= width) {
      x += text_spacing();
      continue;
    }
    // Back to the last character that fits.
    size_t pos = i;
    // Stopping at `start` lets a single character wider than the line through. Without that the
    // result could equal `start`, and the loops of the splitter and the counter would not advance.
    while (x > width && pos > start) {
      x -= text_char_width(static_cast<unsigned char>(text[pos]));
      --pos;
    }
    // The newline belongs to the line it ends, so the next line starts behind it.
    if (text[pos] == '\n') return pos + 1;
    // A space at `start` itself is not taken as a break, since that would give an empty line.
    for (size_t k = pos; k > start; --k)
      if (text[k] == ' ') return k;
    return pos + 1;
  }
  return i;
}

// Newlines are not skipped, so blank lines survive: "a\n\nb" splits into "a\n", "\n" and "b".
size_t skip_spaces(const char* text, size_t i) {
  while (text[i] == ' ') ++i;
  return i;
}

// Copies a rectangle of pixels into a window buffer at (x, y), cut to the
// window; index 0 skipped when `transparent`.
void copy_clipped(const uint8_t* src, int width, int height, int pitch, int window, int x, int y,
                  bool transparent) {
  uint8_t* buf = win_get_buf(window);
  if (buf == nullptr || src == nullptr) return;
  const int ww = win_width(window);
  const int wh = win_height(window);
  // The far edges are computed before the near ones are cut, so the visible part keeps its place:
  // x = -10 with width 50 moves src on by 10 and copies columns 0 to 39. The sums are made in 64
  // bits so that large coordinates cannot wrap.
  long long x0 = x, y0 = y, x1 = (long long)x + width, y1 = (long long)y + height;
  if (x0 < 0) {
    src -= x0;
    x0 = 0;
  }
  if (y0 < 0) {
    src -= y0 * pitch;
    y0 = 0;
  }
  x1 = std::min<long long>(x1, ww);
  y1 = std::min<long long>(y1, wh);
  // Also catches a zero or negative width or height, and a rectangle wholly outside the window.
  if (x1 <= x0 || y1 <= y0) return;
  // The window buffer has no padding: a row is exactly the window's width in bytes.
  uint8_t* dst = buf + y0 * ww + x0;
  if (transparent) {
    trans_buf_to_buf(src, int(x1 - x0), int(y1 - y0), pitch, dst, ww);
  } else {
    buf_to_buf(src, int(x1 - x0), int(y1 - y0), pitch, dst, ww);
  }
}

// Shows an image through a loader and frees it; false when it cannot be loaded.
bool display_file(const char* file, uint8_t* (*load)(const char*, int*, int*)) {
  // Tested before the load, so that no file is read when there is nowhere to show it.
  if (windowCurrent() == nullptr) return false;
  int w = 0, h = 0;
  uint8_t* pixels = load(file, &w, &h);
  if (pixels == nullptr) return false;
  windowDisplayBuffer(pixels, w, h, w);
  intmemFree(pixels, kModule, __LINE__);
  return true;
}

// A copy of the colour tables and the palette they describe.
struct ColourTables {
  std::vector<uint8_t> used, palette, table, intensity, add, mul;
};

ColourTables save_tables() {
  // The vectors remember the table sizes, and restore_tables copies back just as many bytes as
  // were taken here.
  return {{color_used, color_used + 256},
          {color_palette, color_palette + kPaletteSize},
          {color_table, color_table + kColorTableSize},
          {intensity_table, intensity_table + 65536},
          {mix_add_table, mix_add_table + 65536},
          {mix_mul_table, mix_mul_table + 65536}};
}

void restore_tables(const ColourTables& t) {
  memcpy(color_used, t.used.data(), t.used.size());
  memcpy(color_palette, t.palette.data(), t.palette.size());
  memcpy(color_table, t.table.data(), t.table.size());
  memcpy(intensity_table, t.intensity.data(), t.intensity.size());
  memcpy(mix_add_table, t.add.data(), t.add.size());
  memcpy(mix_mul_table, t.mul.data(), t.mul.size());
  // The tables were written directly, so the colour module is told, and only once all six are back
  // in place.
  color_tables_changed();
}

}  // namespace

void windowResetTextState() {
  font = kDefaultFont;
  text_flags = kWindowTextFlags;
  text_colour = kWhite;
  highlight_colour = kYellow;
}

int windowSetFont(int id) {
  font = id;
  // The text module has its own current font, which is the one used for measuring and drawing;
  // `font` is the record that windowGetFont returns.
  text_set_font(id);
  return 1;
}

int windowGetFont() { return font; }

int windowSetTextFlags(int flags) {
  text_flags = flags;
  return 1;
}

int windowGetTextFlags() { return text_flags; }

int windowSetTextColor(float r, float g, float b) {
  text_colour = from_floats(r, g, b);
  return 1;
}

int windowGetTextColor() { return lookup(text_colour); }

int windowSetHighlightColor(float r, float g, float b) {
  highlight_colour = from_floats(r, g, b);
  return 1;
}

int windowGetHighlightColor() { return lookup(highlight_colour); }

// The font and the highlight colour keep their values, unlike in windowResetTextState.
void windowResetTextAttributes() {
  text_colour = kWhite;
  text_flags = kWindowTextFlags;
}

int windowColorIndex(float r, float g, float b) { return lookup(from_floats(r, g, b)); }

int windowGotoXY(int x, int y) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // The cursor is stored already scaled, in window pixels, so windowPrint and windowPrintRect must
  // not scale it again. At xScale 2 an x of 10 is kept as 20.
  w->textX = scaled(x, w->xScale);
  w->textY = scaled(y, w->yScale);
  return 1;
}

int windowPrint(const char* text) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // The index fits in the low byte and the default flags start at bit 16, so adding them combines
  // the two without a carry.
  win_print(w->window, text, 0, w->textX, w->textY, windowGetTextColor() + text_flags);
  return 1;
}

// The position is scaled but the width is not, and `colour` has to bring its own flags: text_flags
// is not added here.
int windowPrintAt(const char* text, int width, int x, int y, int colour) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  win_print(w->window, text, width, scaled(x, w->xScale), scaled(y, w->yScale), colour);
  return 1;
}

int windowPrintAtFont(const char* text, int width, int x, int y, int colour, int id) {
  // Asks the text module and not `font`, so whatever font was really active comes back, also when
  // there was no window to print to.
  const int previous = text_get_font();
  text_set_font(id);
  const int result = windowPrintAt(text, width, x, y, colour);
  text_set_font(previous);
  return result;
}

int windowPrintLine(int window, const char* text, int length, int width, int bottom, int x, int y,
                    int colour, int alignment) {
  const int line_height = text_height();
  // A line may end exactly at `bottom`: with y 90, height 10 and bottom 100 it is still drawn.
  // This test comes before the null test, so a null text too returns the y below when there is no
  // room.
  if (y + line_height > bottom) return y + line_height;
  if (text == nullptr) return 0;
  char line[kPrintLineMax + 1];
  // A negative length counts as 0 and a longer text is cut at 255 characters, which leaves room
  // for the terminator set below.
  const size_t take = std::min<size_t>(size_t(std::max(length, 0)), kPrintLineMax);
  strncpy(line, text, take);
  line[take] = '\0';

  int w = text_width(line);
  int h = text_height();
  if (w <= 0 || h <= 0) return 0;
  // The shadow needs one more column and one more row than the measured text.
  if (colour & kTextShadow) {
    ++w;
    ++h;
  }
  // Starts as index 0, the value copy_clipped skips with kTextNoFill, so the window shows through
  // between the letters.
  std::vector<uint8_t> rendering(size_t(w) * size_t(h), 0);
  text_to_buf(rendering.data(), line, w, w, colour);

  // `skip` is the number of columns dropped on the left of a line too wide for its space. For
  // width 100, a line of 60 moves right by 40 when right-aligned and by 20 when centred; a line of
  // 140 skips 40 and shows its end, or skips 20 and shows its middle.
  int skip = 0;
  int shown = width;
  switch (alignment) {
    case kAlignLeft:
      shown = std::min(width, w);
      break;
    case kAlignRight:
      if (w > width) {
        skip = w - width;
      } else {
        x += width - w;
        shown = w;
      }
      break;
    case kAlignCentre:
      if (w > width) {
        skip = (w - width) / 2;
      } else {
        x += (width - w) / 2;
        shown = w;
      }
      break;
    default:
      break;
  }
  // Keeps the copy inside the rendering. An unknown alignment arrives here with the full width and
  // so comes out left-aligned.
  shown = std::min(shown, w - skip);
  if (shown <= 0) return 0;
  copy_clipped(rendering.data() + skip, shown, h, w, window, x, y, (colour & kTextNoFill) != 0);
  return 0;
}

int windowPrintWrappedSpaced(int window, const char* text, int width, int height, int x, int y,
                             int colour, int alignment, int spacing) {
  if (text == nullptr) return 0;
  int count = 0;
  char** lines = windowSplitLines(text, width, 0, &count);
  const int step = text_height() + spacing;
  const int bottom = y + height;
  for (int i = 0; i < count; ++i) {
    const int top = y + i * step;
    // Stops at the first line that does not fit whole. With height 35, text height 10 and spacing
    // 2, lines at offsets 0, 12 and 24 are drawn and the one at 36 is not; the result still counts
    // the undrawn lines.
    if (top + text_height() > bottom) break;
    windowPrintLine(window, lines[i], int(strlen(lines[i])), width, bottom, x, top, colour,
                    alignment);
  }
  windowFreeLines(lines, count);
  return count;
}

int windowPrintWrapped(int window, const char* text, int width, int height, int x, int y,
                       int colour, int alignment) {
  return windowPrintWrappedSpaced(window, text, width, height, x, y, colour, alignment, 0);
}

int windowPrintRect(const char* text, int width, int alignment) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // The height passed is that of the whole window, measured from the cursor, so the last lines can
  // reach below the window; copy_clipped cuts them.
  windowPrintWrapped(w->window, text, scaled(width, w->xScale), win_height(w->window), w->textX,
                     w->textY, windowGetTextColor() | kTextNoFill, alignment);
  return 1;
}

int windowFormatText(const char* text, int x, int y, int width, int height, int alignment) {
  return windowFormatTextColor(text, x, y, width, height, alignment,
                               windowGetTextColor() | kTextNoFill);
}

// Position and size are taken as window pixels: the window's scale is not applied, unlike in
// windowPrintRect.
int windowFormatTextColor(const char* text, int x, int y, int width, int height, int alignment,
                          int colour) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  windowPrintWrapped(w->window, text, width, height, x, y, colour, alignment);
  return 1;
}

char** windowSplitLines(const char* text, int width, int offset, int* count) {
  *count = 0;
  if (text == nullptr) return nullptr;
  char** lines = nullptr;
  size_t start = 0;
  int x = offset;
  while (text[start] != '\0') {
    const size_t end = line_end(text, start, width, x);
    // The array grows by one pointer per line. The array and the strings are separate blocks, and
    // the caller gives them all back through windowFreeLines.
    lines = static_cast<char**>(
        intmemRealloc(lines, sizeof(char*) * size_t(*count + 1), kModule, __LINE__));
    char* line = static_cast<char*>(intmemMalloc(end - start + 1, kModule, __LINE__));
    memcpy(line, text + start, end - start);
    line[end - start] = '\0';
    lines[(*count)++] = line;
    // Spaces at a break are dropped, while those at the very start of the text stay.
    start = skip_spaces(text, end);
    // The offset holds for the first line only; later lines start at the left edge.
    x = 0;
  }
  return lines;
}

void windowFreeLines(char** lines, int count) {
  if (lines == nullptr) return;
  for (int i = 0; i < count; ++i) intmemFree(lines[i], kModule, __LINE__);
  intmemFree(lines, kModule, __LINE__);
}

int windowCountLines(const char* text, int width, int offset) {
  if (text == nullptr) return 1;
  int count = 1;
  size_t start = 0;
  while (text[start] != '\0') {
    const size_t end = line_end(text, start, width, offset);
    // The count starts at 1 for the last line, so reaching the end of the text adds nothing: "ab
    // cd" broken once gives 2.
    if (text[end] == '\0') break;
    ++count;
    start = skip_spaces(text, end);
  }
  return count;
}

int windowFill(float r, float g, float b) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  win_fill(w->window, 0, 0, win_width(w->window), win_height(w->window), windowColorIndex(r, g, b));
  return 1;
}

int windowFillRect(int x, int y, int width, int height, float r, float g, float b) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // Cut to the window before the fill, in 64 bits so that scaled far-off
  // values cannot wrap.
  long long x0 = (long long)(double(x) * w->xScale);
  long long y0 = (long long)(double(y) * w->yScale);
  // The right and bottom edges come from the uncut left and top. At scale 2, x = -10 and width 30
  // span -20 to 40, and columns 0 to 39 are filled.
  long long x1 = x0 + (long long)(double(width) * w->xScale);
  long long y1 = y0 + (long long)(double(height) * w->yScale);
  x0 = std::max(x0, 0LL);
  y0 = std::max(y0, 0LL);
  x1 = std::min<long long>(x1, win_width(w->window));
  y1 = std::min<long long>(y1, win_height(w->window));
  // Nothing visible still counts as done; 0 is kept for having no window.
  if (x1 <= x0 || y1 <= y0) return 1;
  win_fill(w->window, int(x0), int(y0), int(x1 - x0), int(y1 - y0), windowColorIndex(r, g, b));
  return 1;
}

void windowDisplay(const char* file) { display_file(file, datafileLoadImage); }

void windowDisplayRaw(const char* file) { display_file(file, datafileLoadImageRaw); }

int windowDisplayRawImage(const char* file) {
  return display_file(file, datafileLoadImageRaw) ? 1 : 0;
}

void windowDisplayBuffer(const uint8_t* pixels, int width, int height, int pitch) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
  // The hook runs before the copy and gets a writable pointer, so a change it makes to the pixels
  // shows in the window.
  if (WindowDisplayHook hook = windowGetDisplayHook(); hook != nullptr)
    hook(windowGetCurrentIndex(), w, const_cast<uint8_t*>(pixels), width, height);
  uint8_t* buf = win_get_buf(w->window);
  const int ww = win_width(w->window);
  const int wh = win_height(w->window);
  // Rows with a pitch other than the width need the blit that takes a source pitch. Packed pixels
  // of the window's own size are copied in one piece, and other packed sizes are scaled to fill
  // the window.
  if (width != pitch) {
    windowScaleBlit(buf, ww, wh, ww, pixels, width, height, pitch);
  } else if (width == ww && height == wh) {
    memcpy(buf, pixels, size_t(width) * size_t(height));
  } else {
    windowScaleCopy(buf, ww, wh, pixels, width, height);
  }
}

int windowDisplayFileAt(const char* file, int x, int y, int width, int height) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  int iw = 0, ih = 0;
  uint8_t* pixels = datafileLoadImage(file, &iw, &ih);
  if (pixels == nullptr) return 0;
  // Only the part the image has.
  windowDisplayBuf(pixels, iw, x, y, std::min(width, iw), std::min(height, ih));
  intmemFree(pixels, kModule, __LINE__);
  return 1;
}

void windowDisplayBuf(const uint8_t* pixels, int pitch, int x, int y, int width, int height) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return;
  copy_clipped(pixels, width, height, pitch, w->window, x, y, false);
}

void windowDisplayTransBuf(const uint8_t* pixels, int pitch, int x, int y, int width, int height) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return;
  copy_clipped(pixels, width, height, pitch, w->window, x, y, true);
}

int windowDisplayFileScaled(const char* file, int x, int y, int width, int height) {
  if (windowCurrent() == nullptr) return 0;
  int iw = 0, ih = 0;
  uint8_t* pixels = datafileLoadImage(file, &iw, &ih);
  if (pixels == nullptr) return 0;
  windowDisplayScaledBuf(pixels, iw, ih, x, y, width, height);
  intmemFree(pixels, kModule, __LINE__);
  return 1;
}

void windowDisplayScaledBuf(const uint8_t* pixels, int imageWidth, int imageHeight, int x, int y,
                            int width, int height) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
  const int ww = win_width(w->window);
  const int wh = win_height(w->window);
  // The direct path writes without clipping, so the whole target must lie in the window: at x 600
  // and width 50 in a window 640 wide it ends at 650 and takes the other path.
  if (x >= 0 && y >= 0 && (long long)x + width <= ww && (long long)y + height <= wh) {
    windowScaleBlit(win_get_buf(w->window) + y * ww + x, width, height, ww, pixels, imageWidth,
                    imageHeight, imageWidth);
    return;
  }
  // Partly outside: scaled aside, then cut to the window.
  std::vector<uint8_t> scaledImage(size_t(width) * size_t(height));
  windowScaleCopy(scaledImage.data(), width, height, pixels, imageWidth, imageHeight);
  // Scaling to the full size first keeps the visible part at the same scale as an image that fits.
  copy_clipped(scaledImage.data(), width, height, width, w->window, x, y, false);
}

int windowDisplayWithPalette(const char* file, const uint8_t* mask) {
  ManagedWindow* w = windowCurrent();
  if (w == nullptr) return 0;
  // The palette on the display now, and the one shown meanwhile: its masked
  // entries, black elsewhere.
  uint8_t saved[kPaletteSize];
  // A copy is needed because the system palette is replaced below and has to be put back
  // afterwards.
  memcpy(saved, color_get_system_palette(), kPaletteSize);
  uint8_t shown[kPaletteSize] = {};
  if (mask != nullptr) {
    for (int i = 0; i < 256; ++i)
      if (mask[i] != 0) memcpy(shown + 3 * i, saved + 3 * i, 3);
  }
  int iw = 0, ih = 0;
  uint8_t* pixels = datafileLoadImageRaw(file, &iw, &ih);
  // Leaves before any table or palette has been touched, so a failed load needs no undoing.
  if (pixels == nullptr) return 0;
  // The tables are built for the picture's palette for the remap only:
  // every later lookup of the game keeps the tables it had.
  const ColourTables kept = save_tables();
  color_build_table(datafileGetPalette(), mask);
  datafileRemapImage(pixels, datafileGetPalette(), iw, ih);
  restore_tables(kept);
  // Set before the picture is drawn, and undone only after win_draw, so the window is drawn while
  // the masked palette is in force.
  color_set_system_palette(shown);
  windowDisplayBuffer(pixels, iw, ih, iw);
  win_draw(w->window);
  color_set_system_palette(saved);
  intmemFree(pixels, kModule, __LINE__);
  return 1;
}
