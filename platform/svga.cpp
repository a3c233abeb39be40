// Video modes and the screen over the host's primary surface.
#include "platform/svga.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "platform/grbuf.h"
#include "platform/host/host.h"
#include "platform/win.h"
#include "platform/winmain.h"

// The screen with inclusive corners: 640 x 480 gives 0, 0, 639, 479.
Rect scr_size = {0, 0, 0, 0};
// The drawing routines for the current colour depth, chosen by svga_init_mode and null before it.
// scr_clear and mouse_blit_trans stay null in one of the two depths, so callers must test them.
ScreenBlitFunc scr_blit = nullptr;
ScreenBlitFunc mouse_blit = nullptr;
ScreenTransBlitFunc mouse_blit_trans = nullptr;
ScreenClearFunc scr_clear = nullptr;
int mmx_present = 0;
int mmx_enabled = 0;

// Surface pixel for each palette index at 16 bits. The program draws in 8-bit indices, and the
// blits convert through this table.
uint16_t rgb16_table[256];
uint32_t svga_red_mask = 0, svga_green_mask = 0, svga_blue_mask = 0;
// Places to move an 8-bit component so that its top bit meets the top bit of the channel's mask;
// negative means to the right.
int svga_red_shift = 0, svga_green_shift = 0, svga_blue_shift = 0;

namespace {

bool mode_set = false;  // a surface exists (the display object is made)
int mode_bits = 0;
bool mmx_tested = false;
// Shared result of svga_get_palette, overwritten by each call.
uint8_t palette_read[768];
PaletteCallback palette_callback = nullptr;

// place(v, s): v shifted left by s when s > 0, else right by -s.
uint32_t place(uint32_t v, int s) { return s > 0 ? v << s : v >> -s; }
// Undoes place, moving a channel back down to an 8-bit component.
uint32_t unplace(uint32_t v, int s) { return s > 0 ? v >> s : v << -s; }

bool sixteen_bit() { return mode_set && mode_bits != 8; }

// Packs components of 0..63 into a surface pixel: scale to 8 bits, shift into place, mask off what
// does not fit. With a red mask of 0xF800 the shift is 8, so red 63 becomes 252, then 0xFC00, then
// 0xF800.
uint16_t color16(int r, int g, int b) {
  return uint16_t((svga_red_mask & place(uint32_t(r) << 2, svga_red_shift)) |
                  (svga_green_mask & place(uint32_t(g) << 2, svga_green_shift)) |
                  (svga_blue_mask & place(uint32_t(b) << 2, svga_blue_shift)));
}

int svga_create_window() {
  if (host_window_exists()) return 0;
  if (!host_window_create(win_get_title())) return -1;
  return 0;
}

// Sets the mode, closing an earlier one first. The nested call runs with mode_set cleared by
// svga_exit, so it takes the plain path and goes no deeper.
int svga_setup_ddraw(int width, int height, int bits) {
  if (mode_set) {
    // A mode change: carry the palette over.
    uint8_t* read = svga_get_palette();
    // The palette has to be read before svga_exit, as no palette can be read without a mode. The
    // copy keeps it apart from the shared buffer.
    uint8_t saved[768];
    if (read != nullptr) std::memcpy(saved, read, sizeof saved);
    svga_exit();
    int result = svga_setup_ddraw(width, height, bits);
    if (result == 0 && read != nullptr) svga_set_palette(saved);
    return result;
  }
  if (!host_screen_set_mode(width, height, bits)) return -1;
  mode_set = true;
  mode_bits = bits;
  if (bits == 8) {
    // An 8-bit mode starts with a grey ramp, entry i having all three components equal to i.
    uint8_t ramp[768];
    for (int i = 0; i < 256; ++i) ramp[i * 3] = ramp[i * 3 + 1] = ramp[i * 3 + 2] = uint8_t(i);
    host_palette_set(0, 256, ramp);
  } else {
    if (!host_screen_masks(&svga_red_mask, &svga_green_mask, &svga_blue_mask)) return -1;
    // An 8-bit component has its top bit at 7. A blue mask of 0x1F has its highest bit at 4,
    // giving -3, so the component moves three places right.
    svga_red_shift = svga_highest_bit(svga_red_mask) - 7;
    svga_green_shift = svga_highest_bit(svga_green_mask) - 7;
    svga_blue_shift = svga_highest_bit(svga_blue_mask) - 7;
  }
  return 0;
}

// Clips a copy of width x height from (sx, sy) to (dx, dy) to the surface.
// False when nothing is left.
bool clip_to_surface(const HostSurface& s, int* sx, int* sy, int* width, int* height, int* dx,
                     int* dy) {
  // Cutting off the left also moves the source start: dx = -3 takes 3 from width, adds 3 to sx and
  // sets dx to 0. Only the destination is checked; the source area is the caller's duty.
  if (*dx < 0) {
    *width += *dx;
    *sx -= *dx;
    *dx = 0;
  }
  if (*dy < 0) {
    *height += *dy;
    *sy -= *dy;
    *dy = 0;
  }
  if (*width > s.width - *dx) *width = s.width - *dx;
  if (*height > s.height - *dy) *height = s.height - *dy;
  return *width > 0 && *height > 0;
}

// Palette changes at 16 bits are baked into the surface: redraw it all.
void after_palette_change() {
  if (sixteen_bit()) win_refresh_all(&scr_size);
  // Called at either depth, after the redraw.
  if (palette_callback != nullptr) palette_callback();
}

}  // namespace

// Finds the number of the highest set bit by halving: each step asks whether the upper half of the
// remaining groups has a bit, and if so drops the lower half. 0x07E0 passes the steps for 8 and 2,
// giving 10. A mask of 0 gives 0, the same as a mask of 1.
int svga_highest_bit(uint32_t mask) {
  int bit = 0;
  if (mask & 0xFFFF0000u) {
    bit += 16;
    mask &= 0xFFFF0000u;
  }
  if (mask & 0xFF00FF00u) {
    bit += 8;
    mask &= 0xFF00FF00u;
  }
  if (mask & 0xF0F0F0F0u) {
    bit += 4;
    mask &= 0xF0F0F0F0u;
  }
  if (mask & 0xCCCCCCCCu) {
    bit += 2;
    mask &= 0xCCCCCCCCu;
  }
  if (mask & 0xAAAAAAAAu) bit += 1;
  return bit;
}

int svga_init_mode(int width, int height, int bits_per_pixel) {
  if (svga_create_window() != 0) return -1;
  if (svga_setup_ddraw(width, height, bits_per_pixel) != 0) return -1;
  // Set only once the mode is there, so a failed call keeps the old screen size and drawing
  // routines.
  scr_size = {0, 0, width - 1, height - 1};
  svga_set_mmx(1);
  if (bits_per_pixel == 8) {
    scr_blit = scr_blit_8;
    mouse_blit = scr_blit_8;
    // With no transparent blit at 8 bits, mouse_show composes the cursor in its own buffer each
    // time.
    mouse_blit_trans = nullptr;
    scr_clear = scr_clear_8;
  } else {
    scr_blit = scr_blit_16_forward;
    mouse_blit = scr_blit_16;
    mouse_blit_trans = scr_blit_trans_16;
    // Makes svga_clear_screen do nothing at 16 bits.
    scr_clear = nullptr;
  }
  return 0;
}

int svga_init_mode_8(int width, int height) { return svga_init_mode(width, height, 8); }

int init_mode_320_200() { return svga_init_mode_8(320, 200); }
int init_mode_320_240() { return svga_init_mode_8(320, 240); }
int init_mode_320_400() { return svga_init_mode_8(320, 400); }
int init_mode_640_400() { return svga_init_mode_8(640, 400); }
int init_mode_640_480() { return svga_init_mode_8(640, 480); }
int init_mode_640_480_16() { return svga_init_mode(640, 480, 16); }
int init_mode_800_600() { return svga_init_mode_8(800, 600); }
int init_mode_1024_768() { return svga_init_mode_8(1024, 768); }
int init_mode_1280_1024() { return svga_init_mode_8(1280, 1024); }
int init_mode_unsupported() { return -1; }
// Refuses when the last argument is not 0; otherwise the mode has 8 bits per pixel.
int init_mode_by_size(int ignored, int width, int height, int refuse) {
  (void)ignored;
  if (refuse != 0) return -1;
  return svga_init_mode_8(width, height);
}

void svga_exit() {
  if (!mode_set) return;
  host_screen_close();
  mode_set = false;
  mode_bits = 0;
}

void svga_nop() {}

int mmx_available() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid checks that the processor has CPUID (the ID flag test).
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  // Bit 23 of EDX from CPUID function 1 is the MMX flag.
  return (edx & (1u << 23)) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

// The processor is tested on the first call only. Without MMX the request is ignored and
// mmx_enabled stays 0.
void svga_set_mmx(int on) {
  if (!mmx_tested) {
    mmx_present = mmx_available();
    mmx_tested = true;
  }
  if (mmx_present) mmx_enabled = on;
}

void svga_clear_screen() {
  if (scr_clear != nullptr) scr_clear();
}

// Components run from 0 to 63; at 8 bits they are scaled by 4 for the host, so 63 becomes 252. An
// index outside the palette is ignored.
void svga_set_palette_entry(int index, int r, int g, int b) {
  if (index < 0 || index > 255) return;
  if (sixteen_bit()) {
    rgb16_table[index] = color16(r, g, b);
  } else {
    uint8_t rgb[3] = {uint8_t(r << 2), uint8_t(g << 2), uint8_t(b << 2)};
    host_palette_set(index, 1, rgb);
  }
  after_palette_change();
}

// rgb[0] belongs to entry first, not to entry 0. Setting many colours here costs one redraw at 16
// bits, where single entries would cost one each.
void svga_set_palette_range(const uint8_t* rgb, int first, int count) {
  if (rgb == nullptr || first < 0 || first > 255 || count <= 0) return;
  // Cuts the range at the end of the palette: first 250 with count 10 sets 6 entries. This also
  // keeps out within its 768 bytes.
  if (count > 256 - first) count = 256 - first;
  if (sixteen_bit()) {
    for (int i = 0; i < count; ++i) {
      rgb16_table[first + i] = color16(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    }
  } else {
    uint8_t out[768];
    for (int i = 0; i < count * 3; ++i) out[i] = uint8_t(rgb[i] << 2);
    host_palette_set(first, count, out);
  }
  after_palette_change();
}

void svga_set_palette(const uint8_t* rgb) { svga_set_palette_range(rgb, 0, 256); }

// Returns components of 0..63; the three pointers must be valid. At 16 bits the value is read back
// from the packed pixel, so low bits can be lost: in a five-bit channel 33 comes back as 32.
int svga_get_palette_entry(int index, int* r, int* g, int* b) {
  if (!mode_set || index < 0 || index > 255) return -1;
  if (sixteen_bit()) {
    uint32_t c = rgb16_table[index];
    *r = int(unplace(c & svga_red_mask, svga_red_shift) >> 2);
    *g = int(unplace(c & svga_green_mask, svga_green_shift) >> 2);
    *b = int(unplace(c & svga_blue_mask, svga_blue_shift) >> 2);
  } else {
    uint8_t rgb[3];
    host_palette_get(index, 1, rgb);
    *r = rgb[0] >> 2;
    *g = rgb[1] >> 2;
    *b = rgb[2] >> 2;
  }
  return 0;
}

// Null until a mode is set. The caller gets the shared buffer and must copy it to keep it past the
// next call.
uint8_t* svga_get_palette() {
  if (!mode_set) return nullptr;
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    svga_get_palette_entry(i, &r, &g, &b);
    palette_read[i * 3] = uint8_t(r);
    palette_read[i * 3 + 1] = uint8_t(g);
    palette_read[i * 3 + 2] = uint8_t(b);
  }
  return palette_read;
}

void svga_set_palette_callback(PaletteCallback func) { palette_callback = func; }

PaletteCallback svga_get_palette_callback() { return palette_callback; }

void row_to_16(uint16_t* out, const uint8_t* pixels, int count) {
  for (int i = 0; i < count; ++i) out[i] = rgb16_table[pixels[i]];
}

void row_to_16_trans(uint16_t* out, const uint8_t* pixels, int count, int key) {
  for (int i = 0; i < count; ++i) {
    // The key is compared as a palette index, before conversion; matching pixels leave out as it
    // was.
    if (pixels[i] != key) out[i] = rgb16_table[pixels[i]];
  }
}

// Copies indices unchanged, one byte per pixel. While the program is inactive nothing is drawn and
// the call still counts as a success; -1 means the surface could not be locked.
int scr_blit_8(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width, int height,
               int dx, int dy) {
  (void)src_height;
  if (!program_active) return 0;
  HostSurface s;
  if (!host_screen_lock(&s)) return -1;
  if (clip_to_surface(s, &sx, &sy, &width, &height, &dx, &dy)) {
    buf_to_buf(src + sy * src_pitch + sx, width, height, src_pitch, s.pixels + dy * s.pitch + dx,
               s.pitch);
  }
  // Reached even when clipping leaves nothing, since every successful lock needs its unlock.
  host_screen_unlock();
  return 0;
}

void scr_clear_8() {
  if (!program_active) return;
  HostSurface s;
  if (!host_screen_lock(&s)) return;
  // Clears row by row over the visible width, because pitch may be larger than width.
  for (int y = 0; y < s.height; ++y) std::memset(s.pixels + y * s.pitch, 0, s.width);
  host_screen_unlock();
}

namespace {

// Common body of the 16-bit blits: looks up each source index in rgb16_table while writing to the
// locked surface. With trans set, pixels equal to key keep what is on the screen.
int blit_16(uint8_t* src, int src_pitch, int sx, int sy, int width, int height, int dx, int dy,
            bool trans, int key) {
  if (!program_active) return 0;
  HostSurface s;
  if (!host_screen_lock(&s)) return -1;
  if (clip_to_surface(s, &sx, &sy, &width, &height, &dx, &dy)) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = src + (sy + y) * src_pitch + sx;
      // The pitch counts bytes, while dx counts pixels of two bytes each.
      uint8_t* out = s.pixels + (dy + y) * s.pitch + dx * 2;
      for (int x = 0; x < width; ++x) {
        if (trans && in[x] == key) continue;
        // A two-byte copy works at any address, so the surface rows need no particular alignment.
        std::memcpy(out + x * 2, &rgb16_table[in[x]], 2);
      }
    }
  }
  host_screen_unlock();
  return 0;
}

}  // namespace

int scr_blit_16(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width, int height,
                int dx, int dy) {
  (void)src_height;
  return blit_16(src, src_pitch, sx, sy, width, height, dx, dy, false, 0);
}

int scr_blit_16_forward(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width,
                        int height, int dx, int dy) {
  return scr_blit_16(src, src_pitch, src_height, sx, sy, width, height, dx, dy);
}

int scr_blit_trans_16(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width,
                      int height, int dx, int dy, int key) {
  (void)src_height;
  return blit_16(src, src_pitch, sx, sy, width, height, dx, dy, true, key);
}
