// The input pump: one stream of key codes and mouse-button events made from
// the keyboard, the mouse, the windows' buttons and posted codes, and the
// list of background processes that every pass of the pump runs.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// KeyCode: the int that get_input returns. -1 nothing, -2 a mouse-button
// change (read with mouse_get_buttons), 1..255 a character, 256 + the PC
// BIOS extended code for other keys; buttons and menus may post any int.
constexpr int kKeyNone = -1;
constexpr int kKeyMouse = -2;

// MouseButtons: the bits of mouse_get_buttons.
enum MouseButtons : int {
  kMouseLeftPress = 0x01,
  kMouseRightPress = 0x02,
  kMouseLeftHeld = 0x04,
  kMouseRightHeld = 0x08,
  kMouseLeftRelease = 0x10,
  kMouseRightRelease = 0x20,
};
// Bits that make get_input report -2.
constexpr int kMouseEventBits = 0x33;

constexpr int kInputRingSize = 40;

using BkFunc = void (*)();
struct BkProcess {
  int flags;  // bit 0: removed
  BkFunc func;
  BkProcess* next;
};

using PauseWindowFunc = int (*)(int key_code);
using ScreenDumpFunc = int (*)(int width, int height, uint8_t* pixels, uint8_t* palette);
using StopKeyFunc = void (*)();
using FocusFunc = void (*)(int active);
using IdleFunc = void (*)();

int input_init(int flags);
void input_exit();
int get_input();
void process_input();
void enqueue_input(int key_code);
// 1 while an event waits in the input ring.
int input_pending();
void flush_input_buffer();
void get_input_position(int* x, int* y);

BkProcess* add_bk_process(BkFunc func);
void remove_bk_process(BkFunc func);
void enable_bk();
void disable_bk();
// Runs the background processes once (also used by the window drag loop).
void process_bk();
// Reads the keyboard device and the key repeats, then handles every waiting
// host event (the first step of get_input).
void pump_events();
// One pass of a wait on the clock inside a call (a fade, a pause): the host's
// events are taken, also where no device would read them (a hidden cursor),
// so that a close request or a stop signal ends the program meanwhile; then
// input is handled as by process_input, and kept for later.
void wait_pass();

void register_pause(int key_code, PauseWindowFunc func);
void register_screendump(int key_code, ScreenDumpFunc func);
// A key that stops what runs (a recording) wherever input is read, in every
// loop and every wait, as the pause and dump keys are: while one is
// registered its code goes to `func` and no further. -1 (or a null function)
// removes it.
void register_stop_key(int key_code, StopKeyFunc func);
void dump_screen();
int default_screendump(int width, int height, uint8_t* pixels, uint8_t* palette);
int default_pause_window(int key_code);

uint32_t get_time();
uint32_t elapsed_time(uint32_t earlier);
uint32_t elapsed_between(uint32_t later, uint32_t earlier);
uint32_t get_bk_time();
uint32_t pause_for_ms(uint32_t ms);
uint32_t busy_wait_ms(uint32_t ms);
// The pace of the modal loops that take one event a pass (boxes, file
// dialogs, panels): a pass lasts at least this long, about 24 a second.
constexpr uint32_t kInputPassMs = 41;
// Ends a pass that began at `start` (get_time): the rest of period_ms is
// waited through the host's clock, so that a loop at rest keeps no core
// busy. A pass already as long returns at once.
void input_finish_pass(uint32_t start, uint32_t period_ms);
// Holds on, taking no input, until ms have passed since `start` (a moment
// a picture stays, a frame of a slide): the host rests for them, and its
// events are handled meanwhile (a close request, a recorded run's lines;
// keys wait for later), until the clock shows them passed.
void input_hold_ms(uint32_t start, uint32_t ms);

void set_repeat_rate(uint32_t ms);
uint32_t get_repeat_rate();
void set_repeat_delay(uint32_t ms);
uint32_t get_repeat_delay();
void set_focus_func(FocusFunc func);
FocusFunc get_focus_func();
void set_idle_func(IdleFunc func);
IdleFunc get_idle_func();

void input_activate(int on);
void input_reset();
void unhook_keyboard();

// The scan-code map: DirectInput key code -> keyboard scan code.
extern uint8_t scan_code_map[256];
// Forgets every held key of the repeat generator (the keyboard calls it).
void input_clear_repeat();
// 1 while the pause window is open.
int input_paused();
