// The mouse: a software cursor moved by the mouse device's relative motion
// and kept on the screen, and the two buttons as press, held, release and
// repeat bits (MouseButtons in platform/input.h).
#pragma once

#include <cstdint>

#include "platform/rect.h"

int mouse_init();
void mouse_exit();
// Null pixels select the built-in arrow.
int mouse_set_shape(uint8_t* pixels, int width, int height, int pitch, int hot_x, int hot_y,
                    int trans);
int mouse_get_shape(uint8_t** pixels, int* width, int* height, int* pitch, int* hot_x, int* hot_y,
                    int* trans);
int mouse_set_anim(uint8_t* frames, int count, int first, int width, int height, int hot_x,
                   int hot_y, int trans, uint32_t delay);
int mouse_get_anim(uint8_t** frames, int* count, int* current, int* width, int* height, int* hot_x,
                   int* hot_y, int* trans, uint32_t* delay);
void mouse_show();
void mouse_hide();
int mouse_hidden();
void mouse_poll();
void mouse_simulate_input(int dx, int dy, int buttons);
// The hot spot on the screen.
void mouse_get_position(int* x, int* y);
void mouse_set_position(int x, int y);
int mouse_get_buttons();
int mouse_click_in(int ulx, int uly, int lrx, int lry);
int mouse_in(int ulx, int uly, int lrx, int lry);
void mouse_get_rect(Rect* rect);
void mouse_get_raw_state(int* x, int* y, int* buttons);
void mouse_set_sensitivity(double value);
double mouse_get_sensitivity();
void mouse_get_hotspot(int* x, int* y);
void mouse_set_hotspot(int x, int y);
int mouse_query_exist();
void mouse_disable();
void mouse_enable();
int mouse_is_disabled();
uint32_t mouse_elapsed_time();
void mouse_reset_elapsed_time();

// The built-in arrow before colouring: 8 x 8, 0 transparent, 1 dark grey,
// 15 white.
extern const uint8_t kMouseArrow[64];
