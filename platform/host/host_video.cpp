// The main window, the primary surface and its palette, and the road of the
// picture to the display: the surface's palette indices go through a table
// of display colours into a streaming texture, which the renderer scales
// into the window with its aspect kept and nearest-neighbour filtering.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "platform/host/host_internal.h"

namespace hostimpl {

// Keeps the program's picture in a memory surface of palette indices or 5-6-5 pixels and brings it
// to the window. The functions here share the one Video record, made on first use. A mode call
// makes the window if needed, then the surface and a texture of the same size; drawing goes
// through lock and unlock, and unlock marks the surface dirty. A dirty surface is converted and
// shown at once if the last present is long enough ago, otherwise by a later present call. Palette
// changes rebuild the colour table, may show the picture themselves and take about one refresh.
// The remaining functions map window points to the screen and read the picture back.
Video& video() {
  static Video* v = new Video();  // never destroyed: exit handlers may still draw
  return *v;
}

namespace {

// One display refresh at 60 Hz.
constexpr uint64_t kRefreshUs = 16667;
// Unlocks present at most this often.
constexpr uint64_t kPresentIntervalUs = 16000;

// Packs three 8-bit components into opaque ARGB8888, the texture's format: 255, 128, 0 gives
// 0xFFFF8000.
uint32_t display_color(const uint8_t* rgb) {
  return 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
}

// Refreshes the ready-made colours that present_now looks up, so it has to follow each change of
// the palette. The range is not checked here; callers keep it within 0 to 255.
void rebuild_display(int first, int count) {
  Video& v = video();
  for (int i = first; i < first + count; ++i) v.display[i] = display_color(&v.palette[i * 3]);
}

// A set variable asks for a window unless its value is exactly "0".
bool env_windowed() {
  const char* value = std::getenv("VL_WINDOWED");
  return value != nullptr && std::strcmp(value, "0") != 0;
}

void make_renderer() {
  Video& v = video();
  // Full-screen displays get vsync; a failing accelerated renderer falls back
  // to software; with neither the surface is kept without being shown.
  v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (v.renderer == nullptr) v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
  v.vsync = false;
  if (v.renderer != nullptr) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(v.renderer, &info) == 0) {
      // The flags tell what the renderer really got, which may differ from what was asked for.
      // host_palette_set adds no wait of its own when vsync is on, so headless drivers count as
      // having none and stay paced by the clock.
      v.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !headless_driver();
    }
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  }
}

void destroy_texture() {
  Video& v = video();
  // On a lost display the texture is abandoned rather than destroyed, but the pointer is cleared
  // all the same so that nothing draws with it.
  if (v.texture != nullptr && !display_lost()) SDL_DestroyTexture(v.texture);
  v.texture = nullptr;
}

bool make_texture() {
  Video& v = video();
  destroy_texture();
  // Having no renderer is not a failure: the surface still works and present_now returns early
  // without a texture.
  if (v.renderer == nullptr) return true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  v.texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                v.width, v.height);
  if (v.texture == nullptr) return false;
  SDL_SetTextureScaleMode(v.texture, SDL_ScaleModeNearest);
  // The logical size makes SDL scale and centre the copy with its aspect kept; it has to match the
  // texture, so it is set anew with each one.
  SDL_RenderSetLogicalSize(v.renderer, v.width, v.height);
  return true;
}

// Expands a 5-6-5 pixel to ARGB8888.
inline uint32_t expand_565(uint16_t p) {
  uint32_t r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
  // The top bits are repeated in the low ones so that full intensity stays full: red 31 gives 248
  // | 7 = 255, where a plain shift would stop at 248.
  r = (r << 3) | (r >> 2);
  g = (g << 2) | (g >> 4);
  b = (b << 3) | (b >> 2);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Converts the surface into the texture and shows it.
void present_now() {
  Video& v = video();
  // Cleared before the early return below, so a surface that cannot be shown does not stay dirty
  // and get tried again on each call.
  v.dirty = false;
  v.last_present_us = now_us();
  if (v.renderer == nullptr || v.texture == nullptr || v.pixels.empty() || display_lost()) return;
  struct StampAtEnd {
    ~StampAtEnd() { video().last_present_us = now_us(); }  // the refresh counts from here
  } stamp;
  void* out = nullptr;
  int out_pitch = 0;
  // Stays false if the lock below fails; shown_picture_lacks then cannot claim that a colour is
  // unused, and a palette change presents again.
  v.shown_indices_known = false;
  if (SDL_LockTexture(v.texture, nullptr, &out, &out_pitch) != 0) return;
  std::fill(std::begin(v.shown_indices), std::end(v.shown_indices), false);
  for (int y = 0; y < v.height; ++y) {
    // The texture's pitch comes from SDL and may be larger than width * 4, so each row is
    // addressed by bytes.
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + size_t(y) * out_pitch);
    const uint8_t* src = v.pixels.data() + size_t(y) * v.pitch;
    if (v.bits == 8) {
      const uint32_t* table = v.display;
      for (int x = 0; x < v.width; ++x) {
        dst[x] = table[src[x]];
        // Records which indices are on the display, for shown_picture_lacks. This describes the
        // picture last converted, not later drawing into the surface.
        v.shown_indices[src[x]] = true;
      }
    } else {
      for (int x = 0; x < v.width; ++x) {
        uint16_t p;
        // Copied by bytes because the surface is a byte buffer, which should not be read through a
        // 16-bit pointer.
        std::memcpy(&p, src + x * 2, 2);
        dst[x] = expand_565(p);
      }
    }
  }
  SDL_UnlockTexture(v.texture);
  v.shown_indices_known = v.bits == 8;
  // The bars beside a letterboxed screen are cleared; a screen that fills
  // the window covers everything.
  HostViewport view = current_viewport();
  if (view.x != 0 || view.y != 0) SDL_RenderClear(v.renderer);
  SDL_RenderCopy(v.renderer, v.texture, nullptr, nullptr);
  SDL_RenderPresent(v.renderer);
  ++v.present_count;
}

// Shows the last texture again (exposure, resize).
void represent() {
  // Needs no conversion, so it also works while the surface is locked. It neither clears the dirty
  // flag nor adds to the present count.
  Video& v = video();
  if (v.renderer == nullptr || v.texture == nullptr || display_lost()) return;
  SDL_RenderClear(v.renderer);
  SDL_RenderCopy(v.renderer, v.texture, nullptr, nullptr);
  SDL_RenderPresent(v.renderer);
}

}  // namespace

// True only when it is known that the shown picture uses none of these entries. After a 16-bit
// picture or a failed texture lock the answer is false, which makes the caller draw.
bool shown_picture_lacks(int first, int count) {
  const Video& v = video();
  if (!v.shown_indices_known) return false;
  for (int i = first; i < first + count; ++i) {
    if (v.shown_indices[i]) return false;
  }
  return true;
}

void present_if_due() {
  Video& v = video();
  // The interval is measured on the real clock, also in runs with the virtual one. A surface that
  // is not yet due stays dirty, so a later call can show it.
  if (v.dirty && !v.locked && now_us() - v.last_present_us >= kPresentIntervalUs) present_now();
}

void video_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      represent();
      break;
    default:
      break;
  }
}

HostViewport current_viewport() {
  Video& v = video();
  // Without a window the surface's own size stands in, giving a view at 0, 0 with no scaling.
  int ww = v.width, wh = v.height;
  if (v.window != nullptr) SDL_GetWindowSize(v.window, &ww, &wh);
  return host_letterbox(ww, wh, v.width, v.height);
}

bool screen_scaled_by_renderer() {
  Video& v = video();
  if (v.renderer == nullptr || v.texture == nullptr) return false;
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(v.renderer, &w, &h);
  return w > 0 && h > 0;
}

bool headless_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL names no driver before its video part is started, so the environment's choice is used
  // until then.
  if (driver == nullptr) driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr &&
         (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

}  // namespace hostimpl

using hostimpl::video;

bool host_window_create(const char* title) {
  hostimpl::Video& v = video();
  if (v.window != nullptr) return true;
  // Stored before the window exists, because SDL_CreateWindow below takes the title from the
  // record.
  if (title != nullptr) host_window_set_title(title);
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !host_video_init()) return false;
  bool windowed = v.windowed_request || hostimpl::env_windowed();
  Uint32 flags =
      SDL_WINDOW_SHOWN | (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = 640, h = 480;
  SDL_DisplayMode desktop;
  // A windowed run, or a desktop size that cannot be read, keeps the centred 640 by 480 set above.
  if (!windowed && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    // Full screen: the whole desktop from its corner, also where no window
    // manager takes the window to full screen.
    x = 0;
    y = 0;
    w = desktop.w;
    h = desktop.h;
  }
  v.window = SDL_CreateWindow(v.title, x, y, w, h, flags);
  if (v.window == nullptr) return false;
  v.fullscreen = !windowed;
  v.window_made_us = hostimpl::clock_us();
  hostimpl::make_renderer();
  SDL_RaiseWindow(v.window);
  SDL_StopTextInput();  // keys are read as scan codes; no input method
  // Applies a request to hide the cursor that came before SDL's video part was started and was
  // only remembered.
  if (v.cursor_hidden) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool host_window_exists() { return video().window != nullptr; }

bool host_window_fullscreen() { return video().window != nullptr && video().fullscreen; }

void host_window_set_title(const char* title) {
  hostimpl::Video& v = video();
  std::snprintf(v.title, sizeof v.title, "%s", title != nullptr ? title : "");
  if (v.window != nullptr) SDL_SetWindowTitle(v.window, v.title);
}

// Only stores the wish: it is read when the window is created and does not change an existing one.
void host_set_windowed(bool windowed) { video().windowed_request = windowed; }

bool host_window_resize(int width, int height) {
  hostimpl::Video& v = video();
  if (v.window == nullptr || v.fullscreen || width <= 0 || height <= 0) return false;
  SDL_SetWindowSize(v.window, width, height);
  // Events are pumped before the size is read back, because the window manager may grant another
  // size than asked for. The result is true only for an exact match.
  host_pump_events();  // the renderer follows the new size
  int w = 0, h = 0;
  SDL_GetWindowSize(v.window, &w, &h);
  return w == width && h == height;
}

// The wish is kept even before SDL is started; host_window_create applies it then.
void host_show_system_cursor(bool shown) {
  video().cursor_hidden = !shown;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// Starts a new mode with a zeroed surface, also when the size is unchanged, and keeps the palette.
// Pointers from an earlier lock are no longer valid. Bad arguments or a window that cannot be made
// return false before the old mode is touched.
bool host_screen_set_mode(int width, int height, int bits_per_pixel) {
  hostimpl::Video& v = video();
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
  if (bits_per_pixel != 8 && bits_per_pixel != 16) return false;
  if (v.window == nullptr && !host_window_create(nullptr)) return false;
  v.width = width;
  v.height = height;
  v.bits = bits_per_pixel;
  // Rows have no padding: 640 pixels take 640 bytes at 8 bits and 1280 at 16.
  v.pitch = width * (bits_per_pixel / 8);
  v.pixels.assign(size_t(v.pitch) * height, 0);
  v.locked = false;
  if (!hostimpl::make_texture()) {
    // No texture: keep the surface and show nothing, rather than fail.
    hostimpl::destroy_texture();
  }
  // Fills the whole table before the first present, which would otherwise look up colours never
  // built.
  hostimpl::rebuild_display(0, 256);
  hostimpl::present_now();
  return true;
}

// Drops the surface and texture but leaves window, renderer and palette. host_shutdown calls it
// before destroying the renderer, as the texture belongs to that renderer.
void host_screen_close() {
  hostimpl::Video& v = video();
  hostimpl::destroy_texture();
  v.pixels.clear();
  v.pixels.shrink_to_fit();
  v.width = v.height = v.bits = v.pitch = 0;
  v.locked = false;
  v.dirty = false;
}

bool host_screen_ready() { return !video().pixels.empty(); }

// The masks describe the same 5-6-5 layout that expand_565 takes apart; an 8-bit surface has none,
// and the outputs are then left untouched.
bool host_screen_masks(uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (video().pixels.empty() || video().bits != 16) return false;
  *red = 0xF800;
  *green = 0x07E0;
  *blue = 0x001F;
  return true;
}

// Hands out a direct pointer into the surface, valid until the next mode change or close. Only one
// lock can be held; a second attempt fails until host_screen_unlock.
bool host_screen_lock(HostSurface* out) {
  hostimpl::Video& v = video();
  if (v.pixels.empty() || v.locked) return false;
  v.locked = true;
  out->pixels = v.pixels.data();
  out->pitch = v.pitch;
  out->width = v.width;
  out->height = v.height;
  out->bits_per_pixel = v.bits;
  return true;
}

void host_screen_unlock() {
  hostimpl::Video& v = video();
  if (!v.locked) return;
  v.locked = false;
  // Unlocking counts as a change whether or not anything was drawn. If the last present is under
  // 16 ms old, the picture waits for a later present call.
  v.dirty = true;
  hostimpl::present_if_due();
}

void host_palette_set(int first, int count, const uint8_t* rgb) {
  hostimpl::Video& v = video();
  if (rgb == nullptr || first < 0 || count <= 0 || first >= 256) return;
  // A range that runs past the end is cut: first 250 with count 10 sets six entries.
  if (count > 256 - first) count = 256 - first;
  // Taken before the work, so that the time spent on presenting counts towards the refresh.
  uint64_t start = hostimpl::now_us();
  std::memcpy(&v.palette[first * 3], rgb, size_t(count) * 3);
  hostimpl::rebuild_display(first, count);
  if (v.pixels.empty() || v.bits != 8) return;
  // A hardware palette change took effect at the next vertical retrace:
  // show it now and let it take one refresh. A change of colours the shown
  // picture does not use (colour cycling of entries off the screen) leaves
  // the picture as it is, and is not shown again.
  if (v.dirty || !hostimpl::shown_picture_lacks(first, count)) hostimpl::present_now();
  // The refresh is a wait: a stop signal ends the program here, as in the pump.
  hostimpl::end_if_stopped();
  // The virtual clock moves on by a full refresh, however long the work took, so recorded runs do
  // not depend on the machine's speed. On the real clock without vsync only the remainder is
  // waited: after 5000 us of work, 11667 us.
  if (host_clock_virtual()) {
    hostimpl::clock_wait_us(hostimpl::kRefreshUs);
  } else if (!v.vsync) {
    uint64_t spent = hostimpl::now_us() - start;
    if (spent < hostimpl::kRefreshUs) hostimpl::clock_wait_us(hostimpl::kRefreshUs - spent);
  }
}

void host_palette_get(int first, int count, uint8_t* rgb) {
  if (rgb == nullptr || first < 0 || count <= 0 || first >= 256) return;
  if (count > 256 - first) count = 256 - first;
  std::memcpy(rgb, &video().palette[first * 3], size_t(count) * 3);
}

// Gives 0xRRGGBB without the alpha byte; an index outside the palette gives 0, the same as black.
uint32_t host_display_color(int index) {
  if (index < 0 || index > 255) return 0;
  return video().display[index] & 0xFFFFFF;
}

void host_present() {
  hostimpl::Video& v = video();
  if (v.dirty && !v.locked) hostimpl::present_now();
}

// Converts and shows the surface even when it is not dirty, but still not while it is locked.
void host_present_force() {
  if (!video().locked) hostimpl::present_now();
}

uint64_t host_present_count() { return video().present_count; }

// Sets the output size before checking the buffer, so a call with a null buffer serves to ask for
// the size, though it returns false. The buffer needs three bytes per pixel with no row padding.
bool host_window_read_rgb(uint8_t* out, size_t size, int* w, int* h) {
  hostimpl::Video& v = video();
  if (v.renderer == nullptr) return false;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(v.renderer, &ow, &oh) != 0) return false;
  *w = ow;
  *h = oh;
  if (out == nullptr || size < size_t(ow) * oh * 3) return false;
  // Reads the whole output, bars included: without a logical size the
  // viewport is the whole output. (Good after a present on the software
  // renderer, which keeps the window surface; tests use that.)
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(v.renderer, &lw, &lh);
  SDL_RenderSetLogicalSize(v.renderer, 0, 0);
  SDL_Rect all = {0, 0, ow, oh};
  int rc = SDL_RenderReadPixels(v.renderer, &all, SDL_PIXELFORMAT_RGB24, out, ow * 3);
  // Puts the logical size back; without it later presents would stretch the picture over the whole
  // window, bars included.
  if (lw > 0) SDL_RenderSetLogicalSize(v.renderer, lw, lh);
  return rc == 0;
}

bool host_window_write_ppm(const char* path) {
  host_present();
  int w = 0, h = 0;
  // The result is false by design here, as only the size is wanted; if that cannot be had, w and h
  // stay 0 and the next line gives up.
  host_window_read_rgb(nullptr, 0, &w, &h);
  if (w <= 0 || h <= 0 || path == nullptr) return false;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  if (!host_window_read_rgb(rgb.data(), rgb.size(), &w, &h)) return false;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  // The file is closed in either case, and a failing close counts as failure because buffered data
  // may be written only then.
  return std::fclose(f) == 0 && ok;
}

uint32_t host_window_id() {
  SDL_Window* w = video().window;
  return w != nullptr ? SDL_GetWindowID(w) : 0;
}

HostViewport host_letterbox(int window_w, int window_h, int screen_w, int screen_h) {
  if (window_w <= 0 || window_h <= 0 || screen_w <= 0 || screen_h <= 0) return {0, 0, 0, 0};
  int w, h;
  // Compares the two aspect ratios by cross-multiplying, in 64 bits against overflow. A 640 by 480
  // screen in a 1920 by 1080 window gives 921600 against 691200, so height decides: w is 1080 *
  // 640 / 480 = 1440 and the left bar (1920 - 1440) / 2 = 240.
  if (int64_t(window_w) * screen_h <= int64_t(window_h) * screen_w) {
    w = window_w;  // width decides: bars above and below
    h = int(int64_t(window_w) * screen_h / screen_w);
  } else {
    h = window_h;  // height decides: bars left and right
    w = int(int64_t(window_h) * screen_w / screen_h);
  }
  return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

void host_window_to_screen(const HostViewport& view, int screen_w, int screen_h, int wx, int wy,
                           int* sx, int* sy) {
  int x = 0, y = 0;
  if (view.w > 0 && view.h > 0 && screen_w > 0 && screen_h > 0) {
    // Points in the bars land on the nearest screen edge. With a view at x 240 and 1440 wide for
    // 640 pixels, window x 960 gives 720 * 640 / 1440 = 320, x 100 gives 0, and x 1900 gives 737,
    // cut to 639.
    int64_t dx = int64_t(wx) - view.x, dy = int64_t(wy) - view.y;
    x = dx < 0 ? 0 : int(dx * screen_w / view.w);
    y = dy < 0 ? 0 : int(dy * screen_h / view.h);
    if (x > screen_w - 1) x = screen_w - 1;
    if (y > screen_h - 1) y = screen_h - 1;
  }
  *sx = x;
  *sy = y;
}

// Copies raw palette indices, not colours, as rows of exactly width bytes. It reads the surface,
// so drawing not yet presented is included.
bool host_screen_read(uint8_t* out, size_t size) {
  hostimpl::Video& v = video();
  if (v.pixels.empty() || v.bits != 8 || out == nullptr || size < size_t(v.width) * v.height) {
    return false;
  }
  for (int y = 0; y < v.height; ++y) {
    std::memcpy(out + size_t(y) * v.width, v.pixels.data() + size_t(y) * v.pitch, v.width);
  }
  return true;
}

// Writes the surface at its own size through the current colours, without needing a renderer,
// unlike host_window_write_ppm, which reads the scaled output.
bool host_screen_write_ppm(const char* path) {
  hostimpl::Video& v = video();
  if (v.pixels.empty() || path == nullptr) return false;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", v.width, v.height);
  std::vector<uint8_t> row(size_t(v.width) * 3);
  for (int y = 0; y < v.height; ++y) {
    const uint8_t* src = v.pixels.data() + size_t(y) * v.pitch;
    for (int x = 0; x < v.width; ++x) {
      uint32_t c;
      if (v.bits == 8) {
        c = v.display[src[x]];
      } else {
        uint16_t p;
        std::memcpy(&p, src + x * 2, 2);
        c = hostimpl::expand_565(p);
      }
      row[x * 3] = uint8_t(c >> 16);
      row[x * 3 + 1] = uint8_t(c >> 8);
      row[x * 3 + 2] = uint8_t(c);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// Stores an 8-bit screen losslessly: a 16-byte header, the whole palette, then the index rows.
bool host_screen_write_dump(const char* path) {
  hostimpl::Video& v = video();
  if (v.pixels.empty() || v.bits != 8 || path == nullptr) return false;
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  uint8_t header[16] = {'V', 'L', 'S', 'C', 'R', 'E', 'E', 'N'};
  for (int i = 0; i < 4; ++i) {
    // Width and height are written lowest byte first whatever the machine's byte order: 640
    // becomes 0x80, 0x02, 0, 0.
    header[8 + i] = uint8_t(uint32_t(v.width) >> (8 * i));
    header[12 + i] = uint8_t(uint32_t(v.height) >> (8 * i));
  }
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
            std::fwrite(v.palette, 1, sizeof v.palette, f) == sizeof v.palette;
  for (int y = 0; ok && y < v.height; ++y) {
    ok = std::fwrite(v.pixels.data() + size_t(y) * v.pitch, 1, v.width, f) == size_t(v.width);
  }
  return std::fclose(f) == 0 && ok;
}
