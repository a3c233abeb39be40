/*
 * Runs one movie at a time, from opening its file to putting the window back, with its state in
 * the single object L. A start call opens the file, chooses a show callback for the screen or for
 * the window buffer, and prepares the player. movieUpdate then steps the player, which calls back
 * into the chosen show function to record and draw the frame. Stops and drawing errors are just
 * bits in L.flags, and a later movieUpdate acts on them. initMovie has to come first, and flags
 * and alpha file are set anew before a start because cleanup resets them.
 */
#include "sound/movie.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "int/windowpix.h"
#include "int/wintext.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/rect.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sound/movie/mve.h"
#include "sound/sound.h"

namespace {

constexpr const char* kAllocSource = "..\\int\\MOVIE";
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// The screen height the subtitle line is centred against.
constexpr int kSubtitleScreen = 480;
// Subtitle colour parts have five bits, 0..31, to fit the index into color_table built in
// draw_subtitles.
constexpr int kSubtitleColourMax = 31;
constexpr int kLineGap = 4;
constexpr int kPrintNoFill = 0x2000000;
constexpr int kAlignCentre = 2;
constexpr int kAlphaTag = 0x4D524130;  // "MRA0"
// The largest alpha frame record the layer keeps: a 640 x 480 frame of
// blended runs needs some 1.3 MB.
constexpr int kAlphaMostBytes = 4 << 20;

// The frame is compared with the player's count of shown frames, not with a clock.
struct Subtitle {
  std::string text;
  int32_t frame;
};

// Fields differ in lifetime: cleanup resets the playing state, the hooks and subtitle style carry
// over to later movies, and the snapshot outlives its movie until it is cleared or another one
// starts.
struct Layer {
  bool playing = false;
  // kMovieFlag* bits. The output choice is made before the start; the error and abort bits are
  // raised during play and read by movieUpdate.
  int flags = 0;
  bool scaled = false, in_rect = false, alpha = false;
  int window = -1;
  XFile* file = nullptr;
  // Inclusive corners, so the width is lrx - ulx + 1.
  Rect screen{0, 0, 0, 0};
  int x_off = 0, y_off = 0, dest_w = 0, dest_h = 0;
  Rect refresh{0, 0, 0, 0};

  MovieUpdateFunc update = nullptr;
  MovieFailedOpenFunc failed_open = nullptr;
  MovieStartFunc start = nullptr;
  MovieEndFunc end = nullptr;
  MovieFrameCopyFunc frame_copy = nullptr;
  MoviePreBlitFunc pre_blit = nullptr;
  MovieFrameFunc frame = nullptr;
  // Kept non-null, since movie_set_palette_entries calls it without a check.
  MoviePaletteFunc palette = color_set_system_palette_range;
  MovieSubtitlePathFunc subtitle_path = nullptr;
  MoviePerFrameFunc per_frame = nullptr;

  // In file order. Just the front entry is looked at, so a line with a lower frame number placed
  // after a higher one waits for it.
  std::deque<Subtitle> subtitles;
  int subtitle_font = -1;
  int red = kSubtitleColourMax, green = kSubtitleColourMax, blue = kSubtitleColourMax;
  int area_width = 0, line_height = 0;

  // The last frame shown.
  MovieSurface* last = nullptr;
  // last_row and last_height are the size of the whole frame buffer, last_sx and last_sy the
  // position the picture starts at inside it.
  int last_row = 0, last_height = 0, last_sx = 0, last_sy = 0;
  int last_x = 0, last_y = 0, last_w = 0, last_h = 0;
  bool has_snapshot = false;
  // A copy of the pixels, because the surface itself goes when the player is released.
  std::vector<uint8_t> snapshot;
  int snap_row = 0, snap_height = 0, snap_x = 0, snap_y = 0, snap_w = 0, snap_h = 0;

  // Opened by movieCheckAlphaFile before the start and owned by the layer until close_alpha.
  XFile* alpha_file = nullptr;
  std::vector<uint8_t> alpha_buf;
  // Bytes of the current record; the size of alpha_buf is the limit for a record, not its length.
  size_t alpha_len = 0;
  // The window pixels under the movie, dest_w bytes a row: blended with the frames and written
  // back by cleanup.
  std::vector<uint8_t> background;
  bool background_saved = false;

  bool sound = false;
  int volume = 32767;
};

Layer L;

void* movie_malloc(size_t size) { return intmemMalloc(size, kAllocSource, __LINE__); }
void movie_free(void* block) { intmemFree(block, kAllocSource, __LINE__); }

// A short read counts as a failure, so the player does not go on with a half-filled buffer.
int movie_read(void* file, void* buffer, uint32_t count) {
  return db_fread(buffer, 1, count, static_cast<XFile*>(file)) == count ? 1 : 0;
}

// The frame surfaces: plain memory, and a released one is no longer the
// last frame.
MovieSurface* surface_create(int w, int h, int bpp) {
  return movieMemorySurfaces()->create(w, h, bpp);
}
uint8_t* surface_lock(MovieSurface* s) { return movieMemorySurfaces()->lock(s); }
void surface_unlock(MovieSurface* s) { movieMemorySurfaces()->unlock(s); }
void surface_release(MovieSurface* s) {
  // A video set-up in mid-stream replaces the surfaces while the movie plays. Without this,
  // take_snapshot could lock one that is gone.
  if (s == L.last) L.last = nullptr;
  movieMemorySurfaces()->release(s);
}
// The player keeps the pointer to this table, not a copy, so it needs static storage.
constexpr MovieDirectDraw kSurfaces = {surface_create, surface_lock, surface_unlock,
                                       surface_release};

// Turns the player's first and count into the hook's inclusive range. The player passes the start
// of its whole palette, the hook gets the address of entry `first`. With first 250 and count 10
// the count is cut to 6 and the hook sees 250..255.
void movie_set_palette_entries(const uint8_t* palette, int first, int count) {
  if (count == 0 || first < 0 || first >= 256) return;
  count = std::min(count, 256 - first);
  L.palette(palette + first * 3, first, first + count - 1);
}

// StepMovie does not ask the control function. Setting this one replaces run_to_end_check where an
// earlier runToEnd left it.
int default_control() { return 0; }

// One axis of a scaled copy clipped to [0, total): the visible destination
// span and the source span it is taken from.
struct Span {
  int dst = 0, len = 0, src = 0, src_len = 0;
};
// Returns false when nothing is visible. With off -10, dlen 100, total 50 and slen 200 the
// destination is 0..49, and the source span starts at 10 * 200 / 100 = 20 and is 100 long.
bool clip_span(int off, int dlen, int total, int slen, Span* out) {
  if (dlen <= 0 || slen <= 0) return false;
  const int a = std::max(off, 0);
  // Added in 64 bits, so a large offset plus length cannot overflow before the limit is applied.
  const int b = int(std::min<int64_t>(int64_t(off) + dlen, total));
  if (a >= b) return false;
  const int64_t s0 = int64_t(a - off) * slen / dlen;
  const int64_t s1 = int64_t(b - off) * slen / dlen;
  out->dst = a;
  out->len = b - a;
  out->src = int(s0);
  // A strong enlargement can round the span to nothing; one source pixel is still needed to draw
  // from.
  out->src_len = int(std::max<int64_t>(s1 - s0, 1));
  return true;
}

// A scaled copy of sw x sh source pixels to dw x dh at (x, y) of a buffer of
// bw x bh, the part outside the buffer left out.
void scale_into(uint8_t* buf, int bw, int bh, int x, int y, int dw, int dh, const uint8_t* src,
                int sw, int sh, int src_pitch) {
  Span cx, cy;
  if (!clip_span(x, dw, bw, sw, &cx) || !clip_span(y, dh, bh, sh, &cy)) return;
  windowScaleBlit(buf + size_t(cy.dst) * size_t(bw) + size_t(cx.dst), cx.len, cy.len, bw,
                  src + size_t(cy.src) * size_t(src_pitch) + size_t(cx.src), cx.src_len, cy.src_len,
                  src_pitch);
}

// Nearest-pixel stretch of a source rectangle onto a destination rectangle,
// only the destination pixels inside `clip` written.
void stretch_nearest(uint8_t* dst, int dst_pitch, const Rect& clip, int dx, int dy, int dw, int dh,
                     const uint8_t* src, int src_pitch, int sw, int sh) {
  // Leaves before the divisions by dw and dh below.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The clip corners are inclusive, hence the + 1; x1 and y1 are one past the last pixel.
  const int x0 = std::max(dx, clip.ulx), x1 = std::min<int>(dx + dw, clip.lrx + 1);
  const int y0 = std::max(dy, clip.uly), y1 = std::min<int>(dy + dh, clip.lry + 1);
  if (x0 >= x1 || y0 >= y1) return;
  // The source column of a destination pixel is the same in each row, so it is worked out once. It
  // is measured from dx, not from the clipped edge, which keeps a partly hidden picture in place.
  // For sw 3 and dw 4 the columns are 0, 0, 1, 2.
  std::vector<int> column(size_t(x1 - x0));
  for (int j = x0; j < x1; ++j) column[size_t(j - x0)] = int(int64_t(j - dx) * sw / dw);
  for (int i = y0; i < y1; ++i) {
    const uint8_t* row = src + size_t(int64_t(i - dy) * sh / dh) * size_t(src_pitch);
    uint8_t* out = dst + size_t(i) * size_t(dst_pitch) + size_t(x0);
    for (int j = 0; j < x1 - x0; ++j) out[j] = row[column[size_t(j)]];
  }
}

// ---------------------------------------------------------------------------
// Subtitles.

void load_subtitles(const char* movie_path) {
  L.area_width = windowGetScreenWidth();
  L.line_height = text_height() + kLineGap;
  const char* path = L.subtitle_path != nullptr ? L.subtitle_path(movie_path) : movie_path;
  // A path or file that cannot be used clears the subtitle flag, and the movie plays on without
  // subtitles.
  if (path == nullptr || std::strlen(path) > size_t(kMoviePathMax)) {
    debug_printf("Subtitle path too long\n");
    L.flags &= ~kMovieFlagSubtitles;
    return;
  }
  debug_printf("Opening subtitle file %s\n", path);
  XFile* f = db_fopen(path, "r");
  if (f == nullptr) {
    debug_printf("Couldn't open subtitle file %s\n", path);
    L.flags &= ~kMovieFlagSubtitles;
    return;
  }
  // One byte more than a piece for the closing 0. A longer line arrives in several pieces, and a
  // later piece without a colon is skipped as unparsable.
  char line[kMovieSubtitlePiece + 1];
  int count = 0;
  while (db_fgets(line, sizeof line, f) != nullptr) {
    ++count;
    line[std::strcspn(line, "\n")] = '\0';
    line[std::strcspn(line, "\r")] = '\0';
    char* colon = std::strchr(line, ':');
    if (colon == nullptr) {
      debug_printf("subtitle: couldn't parse %s\n", line);
      continue;
    }
    *colon = '\0';
    // A line with no number before its colon gives 0 and is due at the first drawing. The clamp
    // matters where long is wider than 32 bits.
    const long n = std::strtol(line, nullptr, 10);
    const int32_t frame = int32_t(std::clamp<long>(n, INT32_MIN, INT32_MAX));
    // Splits at the first colon, so later ones stay in the text: "120:Note: run" is "Note: run" at
    // frame 120.
    L.subtitles.push_back({colon + 1, frame});
  }
  db_fclose(f);
  debug_printf("Read %d subtitles\n", count);
}

// Draws the lines that have come due and removes them. A line stays up until a later one paints
// over its strip; an entry with empty text blanks the strip.
void draw_subtitles() {
  if (L.subtitles.empty() || !(L.flags & kMovieFlagSubtitles)) return;
  const int y = L.last_y + L.last_h + (kSubtitleScreen - L.last_y - L.last_h - text_height()) / 2;
  const int screen_h = windowGetScreenHeight();
  // Cuts the strip off at the bottom of the screen. If nothing is left of it, lines that come due
  // are dropped undrawn.
  if (y + L.line_height > screen_h) L.line_height = screen_h - y;
  int shown = 0;
  GetMovieFrameCounts(&shown, nullptr);
  while (!L.subtitles.empty() && L.subtitles.front().frame <= shown) {
    if (L.line_height > 0 && y >= 0) {
      win_fill(L.window, 0, y, L.area_width, L.line_height, 0);
      const int old_font = text_get_font();
      if (L.subtitle_font != -1) text_set_font(L.subtitle_font);
      // Five bits a part, red highest: full white is 31 * 1024 + 31 * 32 + 31 = 32767, the last
      // index of a 15-bit table.
      const int colour = color_table[L.red * 1024 + L.green * 32 + L.blue];
      windowPrintWrapped(L.window, L.subtitles.front().text.c_str(), L.area_width, L.line_height, 0,
                         y, colour | kPrintNoFill, kAlignCentre);
      const Rect strip{0, y, L.area_width, y + L.line_height};
      win_draw_rect(L.window, &strip);
      // The current font is shared with other text drawing, so it is put back after the line.
      if (L.subtitle_font != -1) text_set_font(old_font);
    }
    // Removed whether it was drawn or not, otherwise this loop would not end.
    L.subtitles.pop_front();
  }
}

// ---------------------------------------------------------------------------
// Showing frames.

void record_last(MovieSurface* surface, int bw, int bh, int sx, int sy, int x, int y, int w,
                 int h) {
  L.last = surface;
  L.last_row = bw;
  L.last_height = bh;
  L.last_sx = sx;
  L.last_sy = sy;
  L.last_x = x;
  L.last_y = y;
  L.last_w = w;
  L.last_h = h;
}

// The part of a frame buffer from the source position that lies inside it.
int avail(int size, int from) { return from >= 0 && from < size ? size - from : 0; }

// Show callback of direct output. The position the player passes is ignored and worked out again
// from the window's screen rectangle and the offsets.
void show_direct(MovieSurface* surface, int bw, int bh, int sx, int sy, int sw, int sh, int /*dx*/,
                 int /*dy*/) {
  const int W = L.screen.lrx - L.screen.ulx + 1;
  const int H = L.screen.lry - L.screen.uly + 1;
  // Scaled output widens the whole row by a third. For a 480-byte row the player passes a rounded
  // width of 636, while this gives the full 640.
  const int shown_w = L.scaled ? bw * 4 / 3 : sw;
  const int shown_h = sh;
  int x = L.screen.ulx + L.x_off, y = L.screen.uly + L.y_off;
  if (L.flags & kMovieFlagCentre) {
    x = (W - shown_w) / 2;
    y = (H - shown_h) / 2;
  }
  // Recorded ahead of the lock, as draw_subtitles places its strip by these values.
  record_last(surface, bw, bh, sx, sy, x, y, shown_w, shown_h);
  uint8_t* pixels = surface_lock(surface);
  if (pixels == nullptr) return;
  const int src_w = avail(bw, sx), src_h = avail(bh, sy);
  uint8_t* src = pixels + size_t(std::max(sy, 0)) * size_t(bw) + size_t(std::max(sx, 0));
  // The hook gets the surface's own pixels, so what it writes shows on the screen and also in a
  // later snapshot.
  if (L.pre_blit != nullptr && src_w > 0 && src_h > 0) {
    L.pre_blit(src, src_w, src_h, bw, x, y, shown_w, shown_h);
  }
  HostSurface screen;
  if (src_w > 0 && src_h > 0 && host_screen_lock(&screen)) {
    // Drawn on 8-bit screens alone; at another depth the frame is left out, but the screen is
    // still unlocked below.
    if (screen.bits_per_pixel == 8) {
      Rect clip{0, 0, screen.width - 1, screen.height - 1};
      Rect in_window;
      // A result of 0 means the two overlap. Drawing stays inside both the screen and the window.
      if (rect_intersect(&clip, &L.screen, &in_window) == 0) {
        stretch_nearest(screen.pixels, screen.pitch, in_window, x, y, shown_w, shown_h, src, bw,
                        src_w, src_h);
      }
    }
    host_screen_unlock();
  }
  surface_unlock(surface);
}

// Every three source pixels a, b, c become a, b, c, c.
void stretch_row(uint8_t* out, int out_limit, const uint8_t* in, int groups, int rest) {
  // out_limit is the room left in the output row. With a limit of 6, two groups write four pixels
  // and then two. `rest` pixels follow unstretched.
  int o = 0;
  for (int g = 0; g < groups; ++g, in += 3) {
    const uint8_t four[4] = {in[0], in[1], in[2], in[2]};
    if (o + 4 <= out_limit) {
      std::memcpy(out + o, four, 4);
    } else {
      for (int k = 0; k < 4 && o + k < out_limit; ++k) out[o + k] = four[k];
    }
    o += 4;
  }
  for (int k = 0; k < rest && o < out_limit; ++k) out[o++] = in[k];
}

// The blitters of buffered output: true when the frame was drawn.
bool blit_scaled_copy(uint8_t* win, int ww, int wh, const uint8_t* px, int w, int h, int pitch) {
  scale_into(win, ww, wh, L.x_off, L.y_off, L.dest_w, L.dest_h, px, w, h, pitch);
  return true;
}

bool blit_stretch_window(uint8_t* win, int ww, int wh, const uint8_t* px, int bw, int w, int h,
                         int pitch) {
  // The row must be exactly three quarters of the window, such as 480 for 640. Otherwise the error
  // bit is set and the next movieUpdate ends the movie.
  if (bw != ww * 3 / 4) {
    L.flags |= kMovieFlagError;
    return false;
  }
  const int rows = std::min(h, wh);
  const int groups = std::min(bw, w) / 3;
  for (int r = 0; r < rows; ++r) {
    stretch_row(win + size_t(r) * size_t(ww), ww, px + size_t(r) * size_t(pitch), groups, 0);
  }
  return true;
}

// Like blit_stretch_window, but at the rectangle's offset and with narrower frames allowed: a
// dest_w of 320 takes rows of up to 240 pixels.
bool blit_stretch_rect(uint8_t* win, int ww, int wh, const uint8_t* px, int bw, int w, int h,
                       int pitch) {
  if (bw * 4 / 3 > L.dest_w) {
    L.flags |= kMovieFlagError;
    return false;
  }
  // A rectangle starting outside the window counts as drawn with nothing written, so the movie
  // plays on.
  if (L.x_off < 0 || L.y_off < 0 || L.x_off >= ww) return true;
  const int cols = std::min(bw, w);
  const int rows = std::min(h, wh - L.y_off);
  for (int r = 0; r < rows; ++r) {
    uint8_t* out = win + size_t(L.y_off + r) * size_t(ww) + size_t(L.x_off);
    // The one or two pixels past the last group of three are copied as they are: 100 columns give
    // 33 * 4 + 1 = 133 pixels.
    stretch_row(out, ww - L.x_off, px + size_t(r) * size_t(pitch), cols / 3, cols % 3);
  }
  return true;
}

// Blends over the saved background and not over the window, which still holds the frame before;
// blending onto that would pile frames up.
bool blit_alpha(uint8_t* win, int ww, int wh, const uint8_t* px, int bw, int w, int h, int pitch) {
  // The saved background has the destination's width: only a whole frame
  // of that width inside the window can be blended over it.
  if (w != bw || L.dest_w != bw || h > L.dest_h || L.x_off < 0 || L.y_off < 0 ||
      L.x_off + bw > ww || L.y_off + h > wh || !L.background_saved) {
    L.flags |= kMovieFlagError;
    return false;
  }
  windowBlendRle(px, bw, h, pitch, L.background.data(), L.alpha_buf.data(), L.alpha_len,
                 win + size_t(L.y_off) * size_t(ww) + size_t(L.x_off), ww);
  return true;
}

// Show callback of buffered output. The position recorded for the snapshot is the source position,
// as the place in the window comes from L.x_off and L.y_off.
void show_buffered(MovieSurface* surface, int bw, int bh, int sx, int sy, int sw, int sh,
                   int /*dx*/, int /*dy*/) {
  if (L.window == -1) return;
  record_last(surface, bw, bh, sx, sy, sx, sy, sw, sh);
  uint8_t* locked = surface_lock(surface);
  if (locked == nullptr) return;
  const int w = avail(bw, sx), h = avail(bh, sy);
  uint8_t* px = locked + size_t(std::max(sy, 0)) * size_t(bw) + size_t(std::max(sx, 0));
  const int pitch = bw;
  if (w > 0 && h > 0) {
    if (L.pre_blit != nullptr) L.pre_blit(px, w, h, pitch, L.refresh.ulx, L.refresh.uly, sw, sh);
    // A copy hook takes the drawing over completely: no blitter, update hook or window redraw
    // follows.
    if (L.frame_copy != nullptr) {
      L.frame_copy(px, w, h, pitch);
    } else {
      uint8_t* win = win_get_buf(L.window);
      const int ww = win_width(L.window), wh = win_height(L.window);
      // Stays false when there is no buffer or a blitter refuses, and then the window is not
      // redrawn.
      bool ok = false;
      if (win != nullptr && ww > 0 && wh > 0) {
        if (L.alpha) {
          if (L.scaled) {
            L.flags |= kMovieFlagError;
          } else {
            ok = blit_alpha(win, ww, wh, px, bw, w, h, pitch);
          }
        } else if (!L.scaled) {
          // Without the scaled flag the frame is fitted to the destination in both directions. The
          // flag stands for the fixed 3 to 4 widening of the two branches below.
          ok = blit_scaled_copy(win, ww, wh, px, w, h, pitch);
        } else if (!L.in_rect) {
          ok = blit_stretch_window(win, ww, wh, px, bw, w, h, pitch);
        } else {
          ok = blit_stretch_rect(win, ww, wh, px, bw, w, h, pitch);
        }
      }
      if (ok) {
        // Runs with the frame already in the window buffer but before the redraw, so the hook can
        // paint over the picture.
        if (L.update != nullptr) L.update(L.window, &L.refresh);
        win_draw_rect(L.window, &L.refresh);
      }
    }
  }
  surface_unlock(surface);
}

// ---------------------------------------------------------------------------
// Starting and ending.

XFile* open_movie(const char* path) {
  // A non-zero answer from the failed-open hook means try again, for as long as the hook keeps
  // saying so; 0 gives up.
  for (;;) {
    XFile* f = db_fopen(path, "rb");
    if (f != nullptr) return f;
    if (L.failed_open == nullptr) {
      debug_printf("Couldn't find movie file %s\n", path);
      return nullptr;
    }
    if (L.failed_open(path) == 0) return nullptr;
  }
}

// Also used before another alpha file is opened, so that an unused earlier one is closed. With
// none open it just empties the buffers.
void close_alpha() {
  if (L.alpha_file != nullptr) db_fclose(L.alpha_file);
  L.alpha_file = nullptr;
  L.alpha_buf.clear();
  L.alpha_buf.shrink_to_fit();
  L.alpha_len = 0;
  L.background.clear();
  L.background.shrink_to_fit();
  L.background_saved = false;
}

// Needs the surface still alive, so it has to run before ReleaseMovie. A failed lock leaves no
// snapshot.
void take_snapshot() {
  L.has_snapshot = false;
  L.snapshot.clear();
  if (L.last == nullptr) return;
  uint8_t* pixels = surface_lock(L.last);
  if (pixels == nullptr) {
    debug_printf("Couldn't lock movie surface\n");
    L.last = nullptr;
    return;
  }
  const int row = L.last_row, height = L.last_height;
  // The copy has the size of the whole frame buffer, with the picture moved to its top left and
  // the remainder 0. In a 480-line buffer with last_sy 40, 440 lines are copied and 40 stay 0.
  L.snapshot.assign(size_t(std::max(row, 0)) * size_t(std::max(height, 0)), 0);
  const int w = avail(row, L.last_sx), h = avail(height, L.last_sy);
  for (int r = 0; r < h; ++r) {
    std::memcpy(L.snapshot.data() + size_t(r) * size_t(row),
                pixels + size_t(L.last_sy + r) * size_t(row) + size_t(L.last_sx), size_t(w));
  }
  surface_unlock(L.last);
  L.has_snapshot = true;
  L.snap_row = row;
  L.snap_height = height;
  L.snap_x = L.last_x;
  L.snap_y = L.last_y;
  L.snap_w = L.last_w;
  L.snap_h = L.last_h;
  L.last = nullptr;
}

// Takes the playing movie down; without one it does nothing. `end` is false after RunMovie, which
// has called EndMovie itself.
void cleanup(bool end) {
  if (!L.playing) return;
  // Called first, while the window and the rectangle still hold their values.
  if (L.end != nullptr) L.end(L.window, L.x_off, L.y_off, L.dest_w, L.dest_h);
  int shown = 0, dropped = 0;
  GetMovieFrameCounts(&shown, &dropped);
  debug_printf("Frames %d, dropped %d\n", shown, dropped);
  take_snapshot();
  if (end) EndMovie();
  ReleaseMovie();
  // Closed after the player is released, since the player reads from this handle.
  if (L.file != nullptr) db_fclose(L.file);
  L.file = nullptr;
  // Puts back the pixels that the blended frames covered. The rows are clipped again to the
  // window's size at this moment.
  if (L.background_saved) {
    uint8_t* win = win_get_buf(L.window);
    const int ww = win_width(L.window), wh = win_height(L.window);
    if (win != nullptr) {
      for (int r = 0; r < L.dest_h && L.y_off + r < wh; ++r) {
        const int w = std::min(L.dest_w, ww - L.x_off);
        if (L.y_off + r < 0 || w <= 0) continue;
        std::memcpy(win + size_t(L.y_off + r) * size_t(ww) + size_t(L.x_off),
                    L.background.data() + size_t(r) * size_t(L.dest_w), size_t(w));
      }
      win_draw_rect(L.window, &L.refresh);
    }
  }
  // Comes after the restore above, because it empties the background.
  close_alpha();
  L.subtitles.clear();
  L.playing = false;
  L.in_rect = L.scaled = L.alpha = false;
  L.flags = 0;
  L.window = -1;
}

void save_background() {
  uint8_t* win = win_get_buf(L.window);
  const int ww = win_width(L.window), wh = win_height(L.window);
  // A rectangle that is not wholly inside the window is not saved. background_saved then stays
  // false, and blit_alpha raises the error bit at the first frame.
  if (win == nullptr || L.dest_w <= 0 || L.dest_h <= 0 || L.x_off < 0 || L.y_off < 0 ||
      L.x_off + L.dest_w > ww || L.y_off + L.dest_h > wh) {
    return;
  }
  L.background.resize(size_t(L.dest_w) * size_t(L.dest_h));
  for (int r = 0; r < L.dest_h; ++r) {
    std::memcpy(L.background.data() + size_t(r) * size_t(L.dest_w),
                win + size_t(L.y_off + r) * size_t(ww) + size_t(L.x_off), size_t(L.dest_w));
  }
  L.background_saved = true;
}

int start(int window, const char* path, MovieControlFn control) {
  if (L.playing) return 1;
  movieClearLastFrame();
  if (path == nullptr) return 1;
  XFile* file = open_movie(path);
  if (file == nullptr) return 1;
  // Taken before the error bit is cleared and before load_subtitles may drop the subtitle bit, so
  // a refused file leaves the chosen flags for another try.
  const int flags = L.flags;
  L.file = file;
  L.window = window;
  L.playing = true;
  L.flags &= ~kMovieFlagError;
  if (L.flags & kMovieFlagSubtitles) load_subtitles(path);
  SetMovieControl(control);
  int r;
  if (L.flags & kMovieFlagDirect) {
    debug_printf("Direct ");
    // A non-zero result means there is no rectangle for the window; the 640 x 480 screen is used
    // instead.
    if (win_get_rect(window, &L.screen) != 0)
      L.screen = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
    debug_printf("Playing at (%d, %d)  ", L.screen.ulx + L.x_off, L.screen.uly + L.y_off);
    SetMovieShowFrame(show_direct);
    // The player adds this position to the frame size when it checks that a movie fits its screen.
    // Buffered output passes 0, 0, so just the size counts there.
    r = PrepMovie(file, L.screen.ulx + L.x_off, L.screen.uly + L.y_off, 0);
  } else {
    debug_printf("Buffered ");
    SetMovieShowFrame(show_buffered);
    r = PrepMovie(file, 0, 0, 0);
  }
  if (r != kMovieOk) {
    // A file the player refuses starts nothing.
    debug_printf("%s\n", MovieErrorText(r));
    ReleaseMovie();
    db_fclose(file);
    L.file = nullptr;
    L.subtitles.clear();
    L.playing = false;
    L.window = -1;
    L.flags = flags;
    return 1;
  }
  debug_printf(L.scaled ? "scaled\n" : "not scaled\n");
  if (L.start != nullptr) L.start(window);
  if (L.alpha_file != nullptr) {
    int size = 0;
    uint16_t unused = 0;
    // Follows the two ints movieCheckAlphaFile has read. The int sizes the record buffer; the two
    // shorts are read to get past them.
    if (db_fread_int(L.alpha_file, &size) == 0 && db_fread_short(L.alpha_file, &unused) == 0 &&
        db_fread_short(L.alpha_file, &unused) == 0) {
      // Limits the allocation whatever the file says. A record that does not fit is refused by
      // read_alpha_record.
      L.alpha_buf.assign(size_t(std::clamp(size, 0, kAlphaMostBytes)), 0);
      // After the start hook, so that what the hook drew in the window belongs to the background.
      save_background();
    } else {
      // The start still succeeds; the first movieUpdate sees the bit and ends the movie.
      L.flags |= kMovieFlagError;
    }
  }
  L.refresh = {L.x_off, L.y_off, L.x_off + L.dest_w, L.y_off + L.dest_h};
  return 0;
}

// The next alpha frame record into the alpha buffer: false when it is
// missing or longer than the buffer.
bool read_alpha_record() {
  int n = 0;
  // The length is checked before the read, so a record cannot run past alpha_buf. A length of 0 is
  // accepted.
  if (db_fread_int(L.alpha_file, &n) != 0 || n < 0 || size_t(n) > L.alpha_buf.size()) return false;
  if (db_fread(L.alpha_buf.data(), 1, size_t(n), L.alpha_file) != size_t(n)) return false;
  L.alpha_len = size_t(n);
  return true;
}

// Control function of runToEnd, asked after a shown frame. A non-zero result ends the run, and the
// input event that caused it is used up here.
int run_to_end_check() {
  draw_subtitles();
  if (L.per_frame != nullptr) L.per_frame();
  return get_input() != -1 ? 1 : 0;
}

}  // namespace

int initMovie(int /*unused*/) {
  SetMovieMemory(movie_malloc, movie_free);
  L.sound = soundIsInitialized() != 0;
  // With no sound device given the player runs silent.
  SetMovieDirectSound(L.sound ? movieHostSound() : nullptr);
  SetMovieDirectDraw(&kSurfaces);
  SetMoviePaletteSetter(movie_set_palette_entries);
  // The last argument is 0, no high colour, so the player refuses true-colour movies at their
  // video set-up.
  SetMovieScreenParams(kScreenWidth, kScreenHeight, kScreenHeight, 0, nullptr, 0, 0, nullptr, 0);
  SetMovieReader(movie_read);
  return 0;
}

void movieExit() {
  // Leaves a snapshot behind, which is why the clearing comes second.
  cleanup(true);
  movieClearLastFrame();
}

int movieSetFlags(int flags) {
  // The error and abort bits are carried over, so a pending stop is not lost; the other bits are
  // replaced.
  int word = L.flags & (kMovieFlagError | kMovieFlagAbort);
  if (flags & kMovieSetCentred) {
    word |= kMovieFlagDirect | kMovieFlagCentre;
  } else if (flags & kMovieSetDirect) {
    word |= kMovieFlagDirect;
  }
  const bool direct = (word & kMovieFlagDirect) != 0;
  L.scaled = (flags & kMovieSetScaled) != 0;
  // 3 makes the player stretch 3 to 4, 4 leaves the width. For buffered output the player's scale
  // is not touched, since the blitters here do the widening.
  if (direct) SetMovieScale(L.scaled ? 3 : 4);
  if (flags & kMovieSetSubtitles) word |= kMovieFlagSubtitles;
  L.flags = word;
  return 0;
}

int moviePlay(int window, const char* path) {
  // Tested before the fields below are set, as the running movie is still drawn by them.
  if (L.playing) return 1;
  L.x_off = L.y_off = 0;
  L.dest_w = std::max(win_width(window), 0);
  L.dest_h = std::max(win_height(window), 0);
  L.in_rect = false;
  return start(window, path, default_control);
}

int moviePlayRect(int window, const char* path, int x, int y, int width, int height) {
  if (L.playing) return 1;
  L.x_off = x;
  L.y_off = y;
  L.dest_w = width;
  L.dest_h = height;
  // Chooses blit_stretch_rect over blit_stretch_window when the movie is scaled.
  L.in_rect = true;
  return start(window, path, default_control);
}

void movieUpdate() {
  if (!L.playing) return;
  if (L.flags & kMovieFlagAbort) {
    debug_printf("Movie aborted\n");
    cleanup(true);
    return;
  }
  if (L.flags & kMovieFlagError) {
    debug_printf("Movie error\n");
    cleanup(true);
    return;
  }
  // Read before the step, because the show callback inside StepMovie blends with this record. It
  // takes one record a step, and a missing one ends the movie at the next call.
  if (L.alpha_file != nullptr && !read_alpha_record()) {
    L.flags |= kMovieFlagError;
    return;
  }
  const int r = StepMovie();
  if (r < 0) {
    // The end of the stream, or a movie the player broke off: ended alike.
    if (r != kMovieEnd) debug_printf("%s\n", MovieErrorText(r));
    // After a player error the movie is already ended; the second EndMovie inside then does
    // nothing.
    cleanup(true);
    return;
  }
  // After the step, so the shown count includes the new frame and the text goes on top of it.
  draw_subtitles();
  if (L.frame != nullptr) {
    int shown = 0;
    GetMovieFrameCounts(&shown, nullptr);
    L.frame(shown);
  }
}

void movieStop() {
  // Just a bit, so it may be set from a hook in the middle of a step; the surfaces stay until the
  // next movieUpdate.
  if (L.playing) L.flags |= kMovieFlagAbort;
}

int moviePlaying() { return L.playing ? 1 : 0; }

int runToEnd(int window, const char* path, MoviePerFrameFunc per_frame) {
  if (L.playing) return 1;
  movieClearLastFrame();
  debug_printf("runToEnd\n");
  if (path == nullptr) return 1;
  XFile* file = open_movie(path);
  if (file == nullptr) return 1;
  L.file = file;
  L.window = window;
  L.playing = true;
  L.flags &= ~kMovieFlagError;
  if (L.flags & kMovieFlagSubtitles) load_subtitles(path);
  SetMovieControl(run_to_end_check);
  L.per_frame = per_frame;
  // Direct output whatever movieSetFlags chose, though the scaled and centred settings still act
  // in show_direct.
  SetMovieShowFrame(show_direct);
  L.x_off = L.y_off = 0;
  L.dest_w = std::max(win_width(window), 0);
  L.dest_h = std::max(win_height(window), 0);
  L.refresh = {0, 0, L.dest_w, L.dest_h};
  L.in_rect = false;
  disable_bk();
  if (win_get_rect(window, &L.screen) != 0) L.screen = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  RunMovie(file, L.screen.ulx, L.screen.uly, 0);
  // Takes the snapshot and resets the flags, so they have to be set again for another movie.
  cleanup(false);
  L.per_frame = nullptr;
  enable_bk();
  return 0;
}

void movieSetVolume(int volume) {
  // Kept while movies are silent too, for movieGetVolume.
  L.volume = volume;
  if (L.sound) SetMovieSoundVolume(soundVolumeToAttenuation(volume));
}

int movieGetVolume() { return L.volume; }

void movieUseSound(int on) {
  L.sound = on != 0;
  SetMovieDirectSound(L.sound ? movieHostSound() : nullptr);
}

// The pointer leads into the layer's own buffer: the caller must not free it, and it ends with
// movieClearLastFrame or the next start. Without a snapshot the outputs keep their old values.
void movieGetLastFrame(uint8_t** snapshot, int* row_length, int* height, int* x, int* y,
                       int* shown_width, int* shown_height) {
  if (!L.has_snapshot || snapshot == nullptr) return;
  *snapshot = L.snapshot.data();
  if (row_length != nullptr) *row_length = L.snap_row;
  if (height != nullptr) *height = L.snap_height;
  if (x != nullptr) *x = L.snap_x;
  if (y != nullptr) *y = L.snap_y;
  if (shown_width != nullptr) *shown_width = L.snap_w;
  if (shown_height != nullptr) *shown_height = L.snap_h;
}

void movieClearLastFrame() {
  L.has_snapshot = false;
  L.snapshot.clear();
  L.snapshot.shrink_to_fit();
  L.last = nullptr;
}

// Leaves the file open just past the tag and a second int, where start reads on. An earlier alpha
// file is closed even if the new one is refused.
int movieCheckAlphaFile(const char* path) {
  if (L.playing || path == nullptr) return 1;
  close_alpha();
  XFile* f = db_fopen(path, "rb");
  if (f == nullptr) return 1;
  int tag = 0, second = 0;
  if (db_fread_int(f, &tag) != 0 || tag != kAlphaTag || db_fread_int(f, &second) != 0) {
    db_fclose(f);
    return 1;
  }
  L.alpha_file = f;
  // Sends buffered frames to blit_alpha until cleanup resets it.
  L.alpha = true;
  return 0;
}

void movieSetUpdateCallback(MovieUpdateFunc func) { L.update = func; }
void movieSetFailedOpenFunc(MovieFailedOpenFunc func) { L.failed_open = func; }
void movieSetFunc(MovieStartFunc start, MovieEndFunc end) {
  L.start = start;
  L.end = end;
}
void movieSetFrameCopyFunc(MovieFrameCopyFunc func) { L.frame_copy = func; }
void movieSetPreBlitFunc(MoviePreBlitFunc func) { L.pre_blit = func; }
void movieSetFrameCallback(MovieFrameFunc func) { L.frame = func; }
void movieSetPaletteFunc(MoviePaletteFunc func) {
  L.palette = func != nullptr ? func : color_set_system_palette_range;
}
void movieSetSubtitleFunc(MovieSubtitlePathFunc func) { L.subtitle_path = func; }
void movieSetSubtitleFont(int font) { L.subtitle_font = font; }
void movieSetSubtitleColor(float red, float green, float blue) {
  auto five = [](float v) {
    // The fraction is cut, not rounded: 0.5 gives 15, and 1.5 is held at 31.
    return std::clamp(int(v * kSubtitleColourMax), 0, kSubtitleColourMax);
  };
  L.red = five(red);
  L.green = five(green);
  L.blue = five(blue);
}
