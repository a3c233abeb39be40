// Buttons: rectangles inside windows with up to six images and a set of key
// codes and callbacks. The mouse step of the input pump walks the windows
// from the top down (win_check_all_buttons) and hands each one to
// button_check_mouse, which works out enter, exit, press and release, redraws
// the buttons, calls their callbacks and produces the key code that
// get_input returns. Buttons can be toggles, can belong to radio or check
// groups and can carry a per-pixel hit mask.
#pragma once

#include <cstdint>

#include "platform/win.h"

// ButtonFlags.
constexpr int kButtonToggle = 0x01;
constexpr int kButtonToggleOnPress = 0x02;
constexpr int kButtonStayChecked = 0x04;
constexpr int kButtonDisabled = 0x08;
constexpr int kButtonDragsWindow = 0x10;
constexpr int kButtonTransparent = 0x20;
constexpr int kButtonKeepKey = 0x40;  // the key still goes out after a callback
constexpr int kButtonCallerImages = 0x10000;
constexpr int kButtonChecked = 0x20000;
constexpr int kButtonRadio = 0x40000;
constexpr int kButtonRight = 0x80000;

// win_set_button_state flags.
constexpr int kButtonStatePost = 1;
constexpr int kButtonStateNoRedraw = 2;

constexpr int kButtonGroupMax = 64;
constexpr int kButtonGroupMembers = 64;

using ButtonFunc = void (*)(int button_id, int key_code);
using ButtonRefuseFunc = void (*)(int button_id);

struct ButtonGroup;

struct Button {
  int32_t id;
  int32_t flags;
  Rect rect;  // window coordinates
  int32_t enter_key;
  int32_t exit_key;
  int32_t press_key;
  int32_t release_key;
  int32_t right_press_key;
  int32_t right_release_key;
  uint8_t* up;
  uint8_t* down;
  uint8_t* hover;
  uint8_t* disabled_up;
  uint8_t* disabled_down;
  uint8_t* disabled_hover;
  uint8_t* current;
  uint8_t* mask;
  ButtonFunc enter_func;
  ButtonFunc exit_func;
  ButtonFunc press_func;
  ButtonFunc release_func;
  ButtonFunc right_press_func;
  ButtonFunc right_release_func;
  ButtonFunc press_sound_func;
  ButtonFunc release_sound_func;
  ButtonGroup* group;
  Button* prev;
  Button* next;
};

struct ButtonGroup {
  int32_t max_checked;
  int32_t checked;
  ButtonRefuseFunc refuse;
  int32_t count;
  Button* members[kButtonGroupMembers];
};

int win_register_button(int win, int x, int y, int width, int height, int enter_key, int exit_key,
                        int press_key, int release_key, uint8_t* up, uint8_t* down, uint8_t* hover,
                        int flags);
int win_register_text_button(int win, int x, int y, int enter_key, int exit_key, int press_key,
                             int release_key, const char* text, int flags);
int win_register_button_disable(int id, uint8_t* up, uint8_t* down, uint8_t* hover);
int win_register_button_image(int id, uint8_t* up, uint8_t* down, uint8_t* hover, int redraw);
int win_register_button_func(int id, ButtonFunc enter, ButtonFunc exit, ButtonFunc press,
                             ButtonFunc release);
int win_register_right_button(int id, int press_key, int release_key, ButtonFunc press,
                              ButtonFunc release);
int win_register_button_sound_func(int id, ButtonFunc press_sound, ButtonFunc release_sound);
int win_register_button_mask(int id, uint8_t* mask);
int win_delete_button(int id);
int win_enable_button(int id);
int win_disable_button(int id);
int win_button_checked(int id);
int win_set_button_state(int id, int checked, int flags);
int win_group_check_buttons(int count, const int* ids, int max_checked, ButtonRefuseFunc refuse);
int win_group_radio_buttons(int count, const int* ids);
int win_button_press_and_release(int id);
int win_button_window(int id);
// The button by id, searching every window from the bottom of the z-order
// up; *window is set when asked. Null when unknown.
Button* button_find(int id, Window** window);
int button_new_id();
int win_delete_button_win(int id, int key);

// Used by the window manager.
// 0 when the window handled the mouse (the walk ends), -1 when not.
int button_check_mouse(Window* window, int* key);
// Copies the current image of every button of the window into its buffer,
// within the screen rectangle (or everywhere with null), oldest first.
void win_draw_buttons(Window* window, const Rect* clip);
// Frees a button: its images unless caller-owned, its group place, the record.
void button_free(Button* button);
