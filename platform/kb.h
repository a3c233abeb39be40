// Keyboard: key states, lock keys, the queue of key events and their
// translation into key codes through one of five national layouts, and the
// keyboard and mouse devices of the host under their DirectInput-shaped
// names.
#pragma once

#include <cstdint>

// Layouts.
constexpr int kKbEnglish = 0;
constexpr int kKbFrench = 1;
constexpr int kKbGerman = 2;
constexpr int kKbItalian = 3;
constexpr int kKbSpanish = 4;

// Lock flags.
constexpr int kLockNum = 0x01;
constexpr int kLockCaps = 0x02;
constexpr int kLockScroll = 0x04;

// The modifier word stored with each key event.
enum KeyModifiers : uint16_t {
  kModCaps = 0x01,
  kModNum = 0x02,
  kModScroll = 0x04,
  kModLeftShift = 0x08,
  kModRightShift = 0x10,
  kModLeftAlt = 0x20,
  kModRightAlt = 0x40,
  kModLeftCtrl = 0x80,
  kModRightCtrl = 0x100,
};

// A queued key press: the scan index (scan code, plus 128 for keys with the
// extended prefix) and the modifiers at that moment.
struct KeyEvent {
  uint16_t scan;
  uint16_t modifiers;
};

constexpr int kKbRingSize = 64;

int kb_init();
void kb_exit();
// One scan-code byte: 224 is the extended prefix, bit 7 a release.
void kb_event(int code);
int kb_getch();
void kb_clear();
void kb_set_layout(int layout);
int kb_get_layout();
void kb_disable();
void kb_enable();
int kb_is_disabled();
void kb_wait();
void kb_disable_keypad();
void kb_enable_keypad();
int kb_is_keypad_disabled();
void kb_disable_numlock();
void kb_enable_numlock();
int kb_is_numlock_disabled();
void kb_toggle_caps();
void kb_toggle_num();
void kb_toggle_scroll();
int kb_find_scan_code(int key_code);
uint32_t kb_elapsed_time();
void kb_reset_elapsed_time();
int kb_put_event(const KeyEvent* event);
int kb_get_event(KeyEvent* event);
// The n-th queued event (0 the oldest): 0, or -1 when fewer are queued.
int kb_peek_event(int n, KeyEvent* event);

// Key state by scan index: 0 up, 1 pressed, 2 held (repeated).
int kb_key_state(int scan_index);
// The number of keys down.
int kb_keys_down();
// The lock flags (kLockNum, kLockCaps, kLockScroll).
int kb_lock_flags();
// The code the active layout gives a scan index in one column:
// 0 plain, 1 Shift, 2 left Alt, 3 right Alt, 4 Ctrl; -1 for none.
int kb_layout_code(int scan_index, int column);

// Fills the scan-code map of the input pump for the active layout.
void build_scan_code_map();

// The DirectInput-shaped devices over the host's keyboard and mouse.
struct DxKeyEvent {
  int code;     // DirectInput key code (PC scan code, 0x80 | code when extended)
  int pressed;  // 1 press, 0 release
};

struct DxMouseState {
  int dx;
  int dy;
  int left;
  int right;
};

int dxinput_init();
void dxinput_exit();
int dxinput_read_key(DxKeyEvent* event);
void dxinput_flush_keyboard();
int dxinput_acquire_keyboard();
int dxinput_unacquire_keyboard();
int dxinput_acquire_mouse();
int dxinput_unacquire_mouse();
int dxinput_get_mouse_state(DxMouseState* state);
