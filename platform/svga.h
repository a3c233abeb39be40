// Video modes and the screen: the mode functions make the main window and
// an 8-bit (or 16-bit) primary surface with its palette, set scr_size and
// fill the screen function slots through which everything reaches the
// display. All drawing happens in 8-bit buffers; only the blits here touch
// the screen surface.
#pragma once

#include <cstdint>

#include "platform/rect.h"

// A screen blit: copies width x height pixels from (sx, sy) of an 8-bit
// buffer of src_height rows with pitch src_pitch to (dx, dy) on the screen
// (the screen's blits need no height; a blit into a buffer of its own, such
// as the screen dump's, reads no row past it). Returns 0, or the display's error code (callers
// ignore it).
using ScreenBlitFunc = int (*)(uint8_t* src, int src_pitch, int src_height, int sx, int sy,
                               int width, int height, int dx, int dy);
// As ScreenBlitFunc, leaving out the pixels of the key colour.
using ScreenTransBlitFunc = int (*)(uint8_t* src, int src_pitch, int src_height, int sx, int sy,
                                    int width, int height, int dx, int dy, int key);
using ScreenClearFunc = void (*)();
// A mode function: 0 on success, -1 on failure.
using VideoModeFunc = int (*)();
using PaletteCallback = void (*)();

// The whole screen: {0, 0, width - 1, height - 1}.
extern Rect scr_size;

// The screen function slots, filled by svga_init_mode.
extern ScreenBlitFunc scr_blit;
extern ScreenBlitFunc mouse_blit;
extern ScreenTransBlitFunc mouse_blit_trans;
extern ScreenClearFunc scr_clear;

// Whether the processor has MMX (tested once) and whether the copy loops use
// their wide form.
extern int mmx_present;
extern int mmx_enabled;

// The mode functions.
int init_mode_320_200();
int init_mode_320_240();
int init_mode_320_400();
int init_mode_640_400();
int init_mode_640_480();  // the game's mode
int init_mode_640_480_16();
int init_mode_800_600();
int init_mode_1024_768();
int init_mode_1280_1024();
int init_mode_unsupported();  // always -1
int init_mode_by_size(int ignored, int width, int height, int refuse);

int svga_init_mode(int width, int height, int bits_per_pixel);
int svga_init_mode_8(int width, int height);
// Restores the display and releases the surface and palette.
void svga_exit();
void svga_nop();
void svga_set_mmx(int on);
// 1 when the processor has MMX.
int mmx_available();
void svga_clear_screen();

// The palette, in 6-bit components (0..63).
void svga_set_palette_entry(int index, int r, int g, int b);
void svga_set_palette_range(const uint8_t* rgb, int first, int count);
void svga_set_palette(const uint8_t* rgb);
int svga_get_palette_entry(int index, int* r, int* g, int* b);
// 256 triples of 6-bit components, in a static array; null on failure.
uint8_t* svga_get_palette();
void svga_set_palette_callback(PaletteCallback func);
PaletteCallback svga_get_palette_callback();

// The highest set bit of a mask (0 for 0 and 1).
int svga_highest_bit(uint32_t mask);

// 16-bit modes: the display colour of each palette index, and the pixel
// format's masks and shifts (shift = highest bit of the mask - 7).
extern uint16_t rgb16_table[256];
extern uint32_t svga_red_mask, svga_green_mask, svga_blue_mask;
extern int svga_red_shift, svga_green_shift, svga_blue_shift;

void row_to_16(uint16_t* out, const uint8_t* pixels, int count);
void row_to_16_trans(uint16_t* out, const uint8_t* pixels, int count, int key);

// The screen blits and clears. They draw nothing while the program is
// inactive.
int scr_blit_8(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width, int height,
               int dx, int dy);
void scr_clear_8();
int scr_blit_16(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width, int height,
                int dx, int dy);
int scr_blit_16_forward(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width,
                        int height, int dx, int dy);
int scr_blit_trans_16(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width,
                      int height, int dx, int dy, int key);
