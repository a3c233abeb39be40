// State shared by the host layer's own files (video, input, system). Only
// the host layer includes this header; it is the one place besides the
// host's .cpp files that sees SDL.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/host/host.h"

namespace hostimpl {

struct Video {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool windowed_request = false;  // host_set_windowed(true) was called
  bool fullscreen = false;        // the window was made full-screen
  bool vsync = false;             // presents wait for the display refresh
  bool cursor_hidden = false;
  char title[256] = {0};

  // The primary surface.
  std::vector<uint8_t> pixels;
  int width = 0;
  int height = 0;
  int bits = 0;
  int pitch = 0;
  bool locked = false;
  bool dirty = false;  // the surface changed since the last present

  uint8_t palette[256 * 3] = {0};
  uint32_t display[256] = {0};  // palette as ARGB8888 display colours
  // The colour indices of the picture last shown (8-bit screens), so that a
  // palette change of colours nobody sees does not show the picture again.
  bool shown_indices[256] = {false};
  bool shown_indices_known = false;

  uint64_t last_present_us = 0;
  uint64_t present_count = 0;
  uint64_t window_made_us = 0;  // clock_us() when the window was made
};

Video& video();

// Microseconds of a steady clock (not replaceable, unlike host_ticks): the
// wall clock, for the display's own pacing.
uint64_t now_us();
// Microseconds of the program's clock: the wall clock, or the virtual clock
// of recorded runs (see host_clock_virtual).
uint64_t clock_us();
// A pass through the event pump: the virtual clock moves on by one step.
void clock_pass();
// Waits `us` microseconds of the program's clock (the virtual clock moves
// on at once).
void clock_wait_us(uint64_t us);
// The virtual clock now, without moving it.
uint64_t virtual_clock_now_us();
// Ends the host (host_shutdown) at the program's exit; installed once.
void install_exit_hook();

// The sound: the virtual clock moved to `clock_us`; the mixer mixes the
// frames up to there (nothing when a device thread mixes).
void audio_clock_moved(uint64_t clock_us);
// Closes the output and its capture, and frees every buffer.
void audio_shutdown();

// Presents when the surface changed and the last present is at least one
// refresh old. Called by the event pump.
void present_if_due();
// True when the picture last shown is known and uses none of the palette
// entries first .. first + count - 1.
bool shown_picture_lacks(int first, int count);
// The window was exposed or resized: show the last picture again.
void video_window_event(const SDL_WindowEvent& event);
// The screen area of the window (for mouse mapping).
HostViewport current_viewport();
// True when the renderer scales the screen into the window; SDL then hands
// out the window's mouse positions in screen pixels.
bool screen_scaled_by_renderer();

// Pacing of the event pump. A program waiting for input passes through the
// pump over and over with nothing to do in between: when the last pass
// ended less than kIdleGapUs ago and nothing came in, the pump rests up to
// kIdleRestUs (never past a due script line),
// so that an idle program keeps no core busy. A program that works between
// passes never rests. The virtual clock never rests.
constexpr uint64_t kIdleGapUs = 1000;
constexpr uint64_t kIdleRestUs = 4000;
void rest_if_idle();
// Ends the program (through its exit handlers, with 128 + the signal's
// number) when Ctrl-C or SIGTERM came; called by every pass of the pump and
// every wait of the host's clock.
void end_if_stopped();
// The pump's pass ended now.
void pass_done();
// Microseconds of the program's clock until the next script line is due
// (0 when one is due now, UINT64_MAX when none is left).
uint64_t script_next_due_us();

// Input side: each SDL event the pump takes goes here.
void input_handle_event(const SDL_Event& event);
// Event script: runs the lines that are due. Called by the pump first.
void script_run_due();
// Releases the relative mouse mode and anything else input keeps in SDL.
void input_shutdown();

// The marker in SDL_MouseMotionEvent.which of injected motion: the
// coordinates are screen positions (absolute) or screen deltas (relative).
constexpr Uint32 kInjectAbsolute = 0x564C4D41;  // "VLMA"
constexpr Uint32 kInjectRelative = 0x564C4D52;  // "VLMR"

// True when SDL runs on a driver without a display (dummy, offscreen).
bool headless_driver();

// The display went away under the program (its connection broke): the
// program ends with kDisplayLostExitCode through its exit handlers, and
// nothing may talk to the display any more (window, renderer and SDL are
// left as they are).
constexpr int kDisplayLostExitCode = 1;
bool display_lost();
// Watches the display's connection once SDL's video runs (X11 only).
void watch_display();

}  // namespace hostimpl
