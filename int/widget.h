// Small interface elements that live in platform windows, named by the
// platform window id: text regions (a line of text at a fixed place),
// text-input fields built on them (a modal editor started by clicking the
// field, and a non-modal one that may run as a background process), update
// regions that print a watched value every frame, and one status bar drawn
// from two images.
#pragma once

#include <cstdint>

// Update region types: the input kind in the low byte, the output kind in the next.
constexpr int kUpdateInputInt = 0x01;
constexpr int kUpdateInputFloat = 0x02;
constexpr int kUpdateInputFixed = 0x04;  // 16.16
constexpr int kUpdateInputString = 0x08;
constexpr int kUpdateInputCustom = 0x10;
constexpr int kUpdateOutputInt = 0x100;
constexpr int kUpdateOutputFloat = 0x200;
constexpr int kUpdateOutputPercent = 0x400;
constexpr int kUpdateOutputCustom = 0x800;
constexpr int kUpdateRegionMax = 32;
// The release key of an input field's button carries this bit.
constexpr int kInputFieldKey = 0x400;
// The text cursor blinks with this period, in ms.
constexpr uint32_t kCursorBlinkMs = 500;

struct UpdateRegion;
using UpdateDrawFunc = void (*)(void* value, UpdateRegion* region);
using UpdateCustomFunc = void (*)(void* value);

struct UpdateRegion {
  int window;  // platform id; -1 marks a free slot
  int x;
  int y;
  int type;
  int colour;
  void* value;
  UpdateDrawFunc draw;
  UpdateCustomFunc custom;
};
using InputDeleteFunc = void (*)(char* buffer, int data);
using InputChangeFunc = void (*)(int field);

// Text regions (1-based indexes; 0 for an index out of range or a free region).
int win_add_text_region(int window, int x, int y, int width, int font, int alignment, int colour,
                        int background);
int win_print_text_region(int index, const char* text);
int win_print_text_region_n(int index, const char* text, int count);
int win_draw_text_region(int index);
int win_delete_text_region(int index);
int win_set_text_region_attributes(int index, int font, int alignment, int colour, int background);

// Input fields (1-based; the buffer is the caller's, at least maximum + 1 bytes).
int win_add_input_field(int textRegion, char* buffer, int maximum, InputChangeFunc change);
void win_activate_input_field(int index);
int win_delete_input_field(int index);
void win_delete_input_fields(int window);
int win_set_input_field_callback(int index, InputDeleteFunc func, int data);
// The non-modal editor (one at a time).
void win_start_text_input(int textRegion, char* buffer, int maximum, InputChangeFunc change,
                          int background);
void win_stop_text_input();
// One key step of the non-modal editor (its background process).
void win_text_input_step();

// Update regions.
int win_register_update(int window, int x, int y, UpdateDrawFunc draw, UpdateCustomFunc custom,
                        void* value, int type, int colour);
int win_delete_update(int slot);
void win_delete_window_updates(int window);
int win_draw_update_regions();
int win_update_custom();
// The text an update region prints for its value ("" for custom output);
// false for an invalid type.
bool win_format_update(int type, const void* value, char* out, int size);

// The status bar.
int win_start_status_bar(int window, int ignored, const char* filledFile, const char* emptyFile,
                         int x, int ignored2, int y, int ignored3);
void win_set_status_bar(int ignored, int low, int high);
void win_set_status_bar_fractions(float low, float high);
void win_set_status_bar_progress(float fraction);
int win_get_status_bar(int ignored, int* current, int* low, int* high);
void win_set_status_bar_values(int ignored, int current, int low, int high);
void win_stop_status_bar();

// Everything of a window: its input fields, text regions and update regions.
void win_delete_widgets(int window);
void win_widgets_init();
void win_widgets_close();
void win_print_centred(int window, const char* text, int y, int colour);
// The editors' buffer steps: remove the character at a position, and insert
// one there moving the rest up.
void win_buffer_delete(char* buffer, int position, int length);
void win_buffer_insert(char* buffer, int character, int position, int length);
