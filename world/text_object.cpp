/*
 * Shows short texts over the map view for a limited time. Creating a text wraps and draws it once
 * into a buffer of its own, picks a place inside the view and stores that place as an offset from
 * a hex, so the text follows the hex when the view scrolls. Drawing copies the visible part of
 * each buffer into the view, and a background tick frees the texts whose time is up and redraws
 * the area they covered. All of them share one array of live texts; nothing is created or drawn
 * before text_object_init has run.
 */
#include "world/text_object.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/config.h"
#include "game/game.h"
#include "int/windowpix.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/text.h"
#include "world/map.h"
#include "world/object.h"
#include "world/tile.h"

namespace {

// Set by text_object_remove_for; the text stays in the array and on screen until the next tick
// frees it.
constexpr uint32_t kTextExpired = 0x1;
// Marks a text over the view's centre, which is placed and removed by other rules than one with an
// owner.
constexpr uint32_t kTextNoOwner = 0x2;

constexpr const char* kBaseDelayKey = "text_base_delay";
constexpr const char* kLineDelayKey = "text_line_delay";
constexpr double kDefaultBaseDelay = 3.5;
constexpr double kDefaultLineDelay = 1.399993896484375;
constexpr double kMinBaseDelay = 1.0;

// Placement: above the speaker's hex, or beside and below it.
constexpr int kCellHalf = 16;
constexpr int kAboveOwner = 60;
constexpr int kBesideRight = 48;

// Owns its pixel buffer. The offsets are relative to the hex's screen position, while sx and sy
// hold the last place worked out from them. The owner is only compared by address once the text
// exists, never followed.
struct TextObject {
  uint32_t flags;
  Object* owner;
  uint32_t created;
  int lines;
  int x_offset;
  int y_offset;
  int tile;
  int sx;
  int sy;
  int width;
  int height;
  uint8_t* pixels;
};

struct TextState {
  bool started = false;
  bool enabled = false;
  uint8_t* view = nullptr;
  int view_width = 0;
  int view_height = 0;
  // The first count entries are live and in order of creation.
  TextObject* texts[kTextObjectMax] = {};
  int count = 0;
  int base_delay_ms = 3500;
  int line_delay_ms = 1399;
};

TextState state;

// Cuts towards zero, so the default line delay of 1.39999... seconds becomes 1399 ms, not 1400.
int ms_of(double seconds) { return static_cast<int>(seconds * 1000.0); }

void free_text(TextObject* t) {
  internal_free(t->pixels);
  internal_free(t);
}

void free_all() {
  for (int i = 0; i < state.count; i++) free_text(state.texts[i]);
  state.count = 0;
}

// The text's rectangle on screen at its hex's place now.
Rect screen_rect(TextObject* t) {
  int x = 0, y = 0;
  tile_to_screen(t->tile, &x, &y, map_elevation);
  // Worked out anew on each call because the view may have scrolled; text_object_draw reads sx and
  // sy right after this.
  t->sx = x + t->x_offset;
  t->sy = y + t->y_offset;
  // The corners are inclusive: a text 50 wide at 100 ends at 149.
  return {t->sx, t->sy, t->sx + t->width - 1, t->sy + t->height - 1};
}

bool fits(int sx, int sy, int w, int h) {
  return sx >= 0 && sy >= 0 && sx + w - 1 < state.view_width && sy + h - 1 < state.view_height;
}

// The first place that keeps the text inside the view: above the hex, then
// shifted left or right, then beside it, then below it.
void position(TextObject* t) {
  int x = 0, y = 0;
  tile_to_screen(t->tile, &x, &y, map_elevation);
  const int w = t->width, h = t->height;
  // Centres the text on the middle of the hex cell: with x 300 and width 80 it starts at 276 and
  // spans 276 to 355.
  const int first_x = x - w / 2 + kCellHalf;
  const int above = (t->flags & kTextNoOwner) ? y : y - h - kAboveOwner;
  const int beside_y = y - h - kCellHalf;
  // Half a width to the left; adding w to it gives the place half a width to the right. For width
  // 80 and first_x 276 these are 236 and 316.
  const int left_x = first_x - w / 2;
  const int candidates[][2] = {
      {first_x, above},
      {left_x, above},
      {left_x + w, above},
      {x - w - kCellHalf, beside_y},
      {x + kBesideRight, beside_y},
      {first_x, y},
      {left_x, y},
      {left_x + w, y},
  };
  // Used when no candidate fits, as for a text larger than the view; drawing then clips it.
  int sx = first_x, sy = y - h - kAboveOwner;
  for (const auto& c : candidates) {
    if (fits(c[0], c[1], w, h)) {
      sx = c[0];
      sy = c[1];
      break;
    }
  }
  t->sx = sx;
  t->sy = sy;
  // Kept relative to the hex, so the choice made here holds for the text's whole life.
  t->x_offset = sx - x;
  t->y_offset = sy - y;
}

// Draws the wrapped lines centred into the text's buffer.
bool render(TextObject* t, const char* text, int colour, int outline) {
  uint16_t starts[kWordWrapMaxStarts];
  uint16_t entries = 0;
  if (windowWordWrap(text, kTextObjectWrapWidth, starts, &entries) != 0) return false;
  // The last start marks the end of the text, so there is one line fewer than there are starts.
  t->lines = entries - 1;
  if (t->lines < 1) debug_printf("**Error in text_object_create()\n");

  const int length = static_cast<int>(strlen(text));
  std::string lines[kWordWrapMaxStarts];
  int widest = 0;
  for (int i = 0; i < t->lines; i++) {
    const int from = std::min<int>(starts[i], length);
    int to = std::min<int>(starts[i + 1], length);
    // A space at the break is dropped so that it doesn't count in the width and push the line off
    // centre: with "hello world" broken at 6, the first line ends at 5.
    if (to > from && starts[i + 1] <= length && text[starts[i + 1] - 1] == ' ') to--;
    lines[i].assign(text + from, size_t(std::max(0, to - from)));
    widest = std::max(widest, text_width(lines[i].c_str()));
  }
  const int line_height = text_height() + 1;
  // One pixel on each side for the outline, which is why the first row then starts at 1.
  const int border = outline != -1 ? 2 : 0;
  t->width = widest + border;
  t->height = line_height * std::max(0, t->lines) + border;
  const size_t size = size_t(std::max(0, t->width)) * size_t(std::max(0, t->height));
  // Asks for one byte at least, so null here means that the allocation failed and not that the
  // text was empty.
  t->pixels = static_cast<uint8_t*>(internal_malloc(size > 0 ? size : 1));
  if (t->pixels == nullptr) return false;
  memset(t->pixels, 0, size);

  int row = outline != -1 ? 1 : 0;
  for (int i = 0; i < t->lines; i++) {
    const int w = text_width(lines[i].c_str());
    text_to_buf(t->pixels + size_t(row) * size_t(t->width) + (t->width - w) / 2, lines[i].c_str(),
                w, t->width, colour);
    row += line_height;
  }
  // The test against -1 comes before the cut to a byte, so colour 255 still counts as an outline.
  if (outline != -1) buf_outline(t->pixels, t->width, t->height, t->width, outline & 0xFF);
  return true;
}

}  // namespace

void text_object_set_view(uint8_t* buffer) { state.view = buffer; }

int text_object_init(uint8_t* buffer, int width, int height) {
  if (state.started) return -1;
  state.view = buffer;
  state.view_width = width;
  state.view_height = height;
  state.count = 0;
  add_bk_process(text_object_tick);

  double base = kDefaultBaseDelay, line = kDefaultLineDelay;
  if (config_get_double(&game_config, kGameConfigPreferences, kBaseDelayKey, &base) != 1) {
    // Puts the default back whatever the failed read left in the variable.
    base = kDefaultBaseDelay;
  }
  if (config_get_double(&game_config, kGameConfigPreferences, kLineDelayKey, &line) != 1) {
    line = kDefaultLineDelay;
  }
  state.base_delay_ms = ms_of(base);
  state.line_delay_ms = ms_of(line);
  state.enabled = true;
  state.started = true;
  return 0;
}

int text_object_reset() {
  if (!state.started) return -1;
  free_all();
  add_bk_process(text_object_tick);
  return 0;
}

void text_object_exit() {
  if (!state.started) return;
  text_object_reset();
  // Must come after the reset, which adds the process again.
  remove_bk_process(text_object_tick);
  state.started = false;
}

void text_object_disable() { state.enabled = false; }

void text_object_enable() { state.enabled = true; }

int text_object_is_enabled() { return state.enabled ? 1 : 0; }

void text_object_set_base_delay(double seconds) {
  state.base_delay_ms = ms_of(std::max(seconds, kMinBaseDelay));
}

void text_object_set_line_delay(double seconds) {
  state.line_delay_ms = ms_of(std::max(seconds, 0.0));
}

// Whole seconds: the default 3500 ms reads as 3, so passing this value back to the setter loses
// the half second.
int text_object_get_base_delay() { return state.base_delay_ms / 1000; }

int text_object_get_line_delay() { return state.line_delay_ms / 1000; }

int text_object_create(Object* owner, const char* text, int font, int colour, int outline,
                       Rect* rect) {
  // Texts marked as expired still count towards the limit until a tick frees them.
  if (!state.started || state.count >= kTextObjectMax || text == nullptr || text[0] == '\0') {
    return -1;
  }
  auto* t = static_cast<TextObject*>(internal_malloc(sizeof(TextObject)));
  if (t == nullptr) return -1;
  memset(t, 0, sizeof(*t));

  const int old_font = text_get_font();
  text_set_font(font);
  const bool drawn = render(t, text, colour, outline);
  // Rendering measures with the current font, so the caller's font is put back whether it worked
  // or not.
  text_set_font(old_font);
  if (!drawn) {
    internal_free(t->pixels);
    internal_free(t);
    return -1;
  }

  if (owner != nullptr) {
    t->tile = owner->tile;
  } else {
    t->tile = tile_center();
    t->flags |= kTextNoOwner;
  }
  position(t);
  if (rect != nullptr) *rect = {t->sx, t->sy, t->sx + t->width - 1, t->sy + t->height - 1};

  // Must run before the new text enters the array, or it would mark that one as expired too.
  text_object_remove_for(owner);
  t->owner = owner;
  t->created = get_bk_time();
  state.texts[state.count++] = t;
  return 0;
}

void text_object_draw(Rect* rect) {
  if (!state.started || rect == nullptr) return;
  // Only what lies inside the view buffer is drawn.
  const Rect view = {0, 0, state.view_width - 1, state.view_height - 1};
  Rect area;
  if (rect_intersect(rect, &view, &area) != 0) return;
  for (int i = 0; i < state.count; i++) {
    TextObject* t = state.texts[i];
    const Rect r = screen_rect(t);
    Rect part;
    if (rect_intersect(&r, &area, &part) != 0) continue;
    // Starts inside the buffer when the text is cut off: at sx -10 with the area starting at 0,
    // copying begins at its column 10.
    trans_buf_to_buf(t->pixels + (part.uly - t->sy) * t->width + (part.ulx - t->sx),
                     part.lrx - part.ulx + 1, part.lry - part.uly + 1, t->width,
                     state.view + part.uly * state.view_width + part.ulx, state.view_width);
  }
}

int text_object_count() { return state.count; }

void text_object_remove_for(Object* owner) {
  for (int i = 0; i < state.count; i++) {
    TextObject* t = state.texts[i];
    const bool mine = owner != nullptr ? t->owner == owner : (t->flags & kTextNoOwner) != 0;
    if (mine) t->flags |= kTextExpired;
  }
}

void text_object_tick() {
  // While disabled, texts already marked as expired stay as well.
  if (!state.enabled || state.count == 0) return;
  const uint32_t now = get_bk_time();
  bool removed = false;
  Rect area = {};
  int kept = 0;
  for (int i = 0; i < state.count; i++) {
    TextObject* t = state.texts[i];
    // Two lines at the default delays live 2 * 1399 + 3500 = 6298 ms.
    const int64_t life = int64_t(state.line_delay_ms) * t->lines + state.base_delay_ms;
    const bool expired = (t->flags & kTextExpired) != 0 || elapsed_between(now, t->created) >= life;
    if (!expired) {
      // Closes the gaps in place; kept never passes i, so no unread entry is overwritten.
      state.texts[kept++] = t;
      continue;
    }
    const Rect r = screen_rect(t);
    if (removed) {
      rect_union(&area, &r, &area);
    } else {
      area = r;
      removed = true;
    }
    free_text(t);
  }
  // The count is set before the redraw, because drawing walks this array and its tail may still
  // hold freed texts.
  state.count = kept;
  if (removed) tile_refresh_rect(&area, map_elevation);
}
