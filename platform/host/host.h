// The host layer: the few services of the operating system and its display,
// input and sound devices that the platform library stands on. It is the only
// code that talks to SDL; everything above it calls the operations here.
//
// It offers what the platform library expects of a display and input
// devices: a main window, a primary surface of 8-bit pixels with a 256-entry
// palette, a buffered keyboard device reporting PC scan codes, a mouse
// device reporting relative motion and two buttons, a millisecond clock,
// single-instance guards, message boxes and a periodic timer thread.
//
// Headless runs (tests) use SDL's dummy or offscreen video driver and the
// dummy audio driver; everything here works the same there, and tests can
// read the primary surface and the palette back.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Start-up and shut-down.

// Starts SDL's video and event subsystems (the display and input "libraries").
bool host_video_init();
// Starts SDL's audio subsystem (the sound "library").
bool host_audio_init();
// Stops whatever of SDL was started. Safe to call more than once.
// A display that goes away under the program (its X connection breaks) ends
// the program with exit code 1 through its exit handlers; host_shutdown then
// leaves the window, the renderer and SDL to the lost display.
void host_shutdown();
// The last SDL error text, for messages.
const char* host_last_error();

// ---------------------------------------------------------------------------
// The main window and the screen surface.

// Makes the main window once (later calls do nothing and succeed). It is
// full-screen on the desktop unless the environment variable VL_WINDOWED is
// set to a value other than "0", or host_set_windowed(true) was called first.
bool host_window_create(const char* title);
bool host_window_exists();
void host_window_set_title(const char* title);
void host_set_windowed(bool windowed);
// True when the main window was made full-screen.
bool host_window_fullscreen();
// Gives a window (not a full-screen one) a new size; the screen is shown
// scaled into it. False when that size was not taken.
bool host_window_resize(int width, int height);
// Shows or hides the system's mouse cursor over the window (the program
// draws its own). Kept until the window exists when called before.
void host_show_system_cursor(bool shown);

// Sets a screen mode: a primary surface of width x height pixels at 8 or 16
// bits per pixel, shown scaled into the window with its aspect kept and
// nearest-neighbour filtering. Returns false on failure.
bool host_screen_set_mode(int width, int height, int bits_per_pixel);
// Releases the surface (the display mode is "restored").
void host_screen_close();
bool host_screen_ready();
// The pixel format of a 16-bit surface (5-6-5): its red, green and blue bit
// masks. False when the surface is not 16-bit.
bool host_screen_masks(uint32_t* red, uint32_t* green, uint32_t* blue);

struct HostSurface {
  uint8_t* pixels;  // first pixel of the first row
  int pitch;        // bytes per row
  int width;
  int height;
  int bits_per_pixel;
};

// Locks the primary surface for writing. Returns false when there is none.
bool host_screen_lock(HostSurface* out);
// Unlocks the surface; the change is shown at the next display refresh.
void host_screen_unlock();

// Sets `count` palette entries from `first` with 8-bit components
// (r, g, b triples, as a hardware palette takes them). The change is shown at
// once and takes about one display refresh, as a hardware palette change did.
void host_palette_set(int first, int count, const uint8_t* rgb);
// Reads `count` entries back as 8-bit triples.
void host_palette_get(int first, int count, uint8_t* rgb);

// Shows any pending change now (normally done by the event pump and unlock).
// Unlocks present at most once per refresh (about 16 ms); a change left
// pending is shown by the next unlock or the event pump.
void host_present();
// Presents the surface now, whether it changed or not (benchmarks).
void host_present_force();
// Presents made so far (for tests and benchmarks).
uint64_t host_present_count();
// The display colour (0xRRGGBB) that palette index `index` shows as.
uint32_t host_display_color(int index);
// The window's pixels as they were last presented: w x h RGB triples.
// False when there is no renderer or out is too small (w and h are still
// set when they can be read).
bool host_window_read_rgb(uint8_t* out, size_t size, int* w, int* h);
// Shows any pending change, then writes the window's pixels as a binary PPM.
bool host_window_write_ppm(const char* path);
// The main window's id (0 when there is none): a new window gets a new id.
uint32_t host_window_id();

// Where the screen lands in a window of window_w x window_h: the largest
// rectangle of the screen's aspect that fits, centred.
struct HostViewport {
  int x;
  int y;
  int w;
  int h;
};
HostViewport host_letterbox(int window_w, int window_h, int screen_w, int screen_h);
// Maps a window position to a screen position through a viewport, clamped to
// the screen.
void host_window_to_screen(const HostViewport& view, int screen_w, int screen_h, int wx, int wy,
                           int* sx, int* sy);

// Copies the primary surface (8-bit only) into out, width x height bytes
// with pitch width. Returns false without a surface.
bool host_screen_read(uint8_t* out, size_t size);
// Writes the primary surface as a binary PPM file through the current palette.
bool host_screen_write_ppm(const char* path);

// ---------------------------------------------------------------------------
// Events and activation.

// Handles every waiting SDL event: keys and mouse go to the devices below,
// focus changes to the activation handler, a close request to the quit
// handler. Also shows a pending screen change when a refresh is due.
void host_pump_events();
// True when an event is waiting.
bool host_events_waiting();

// Called with 1 when the program becomes the active application, 0 when it
// stops being it.
using HostActivateFunc = void (*)(int active);
void host_set_activate_handler(HostActivateFunc func);
// Called when the window is closed. The default ends the program with
// exit(0), so that the exit handlers run.
using HostQuitFunc = void (*)();
void host_set_quit_handler(HostQuitFunc func);
// Refuses (or allows) the screen saver and display power-off.
void host_set_screensaver(bool allowed);

// ---------------------------------------------------------------------------
// Keyboard device: a buffer of up to 32 key events in PC scan codes, with
// extended keys as 0x80 | code (the DirectInput numbering: Up 200, Left 203,
// Right 205, Down 208, right Ctrl 157, keypad Enter 156 ...).

struct HostKeyEvent {
  uint8_t code;     // scan code as above
  uint8_t pressed;  // 1 press, 0 release
  uint32_t time;    // host_ticks() when it happened
};

constexpr int kHostKeyBufferSize = 32;

bool host_keyboard_acquire();
void host_keyboard_unacquire();
// Takes up to max buffered events, oldest first; returns how many.
int host_keyboard_read(HostKeyEvent* out, int max);
void host_keyboard_flush();
// The scan code for an SDL scancode (0 for none). Exposed for tests.
uint8_t host_scan_code_from_sdl(int sdl_scancode);

// The system's lock key states: 0x01 Num Lock, 0x02 Caps Lock, 0x04 Scroll Lock.
int host_lock_states();

// ---------------------------------------------------------------------------
// Mouse device: relative motion since the last read, and two buttons.

struct HostMouseState {
  int dx;
  int dy;
  bool left;
  bool right;
};

bool host_mouse_acquire();
void host_mouse_unacquire();
// Takes the motion gathered since the last read and the buttons now.
bool host_mouse_read(HostMouseState* out);

// ---------------------------------------------------------------------------
// Input injection: real SDL events pushed onto SDL's queue, so that they
// travel the same road as a person's input (tests and recorded runs).

// A key by SDL scancode number, pressed or released.
void host_inject_key(int sdl_scancode, bool pressed);
// The mouse moved to a position on the 640x480 screen (window mode) or by a
// relative amount in screen pixels.
void host_inject_mouse_move(int screen_x, int screen_y);
void host_inject_mouse_motion(int dx, int dy);
// The pointer moved to a position in the window, as the system reports it
// (it is mapped to the screen like a person's mouse).
void host_inject_window_mouse_move(int window_x, int window_y);
// Button 1 left, 2 right.
void host_inject_mouse_button(int button, bool pressed);
void host_inject_focus(bool gained);
void host_inject_quit();

// The event script. When the environment variable VL_HOST_EVENTS names a
// file, the event pump replays it: one command a line, run at or after <ms>
// milliseconds of the program's clock since the window was made, in the
// order of the file (so lines are written in time order). Lines starting
// with '#' and empty lines are comments. The commands:
//   <ms> key <scancode> down|up   a key (an SDL scancode number, or its SDL
//                                 name: "Escape", "Up", "A", "Return")
//   <ms> move <x> <y>             the mouse to a screen position
//   <ms> motion <dx> <dy>         the mouse by a relative amount
//   <ms> button <1|2> down|up     the left (1) or right (2) button
//   <ms> focus in|out             the window gains or loses the focus
//   <ms> dump <file>              the 8-bit screen and palette to a file (see
//                                 host_screen_write_dump)
//   <ms> shot <file>              the window's pixels as shown (see
//                                 host_window_write_ppm)
//   <ms> quit                     a close request
// A dump runs in a pump of its own, after the events of earlier lines have
// been handed out, so it shows the screen after the program had a chance to
// act on them. The file is read by host_video_init; a load replaces the
// script. Returns false (and loads nothing) for a missing file or a bad
// line, which is named on standard error with what is wrong with it.
//
// A recorded run repeats exactly with VL_HOST_CLOCK=virtual (see
// host_clock_virtual) and VL_RANDOM_SEED=<number> (see
// host_fixed_random_seed): the same script then gives the same screens on
// any machine, however busy.
bool host_event_script_load(const char* path);
// True while script lines remain to be run.
bool host_event_script_pending();

// Writes the 8-bit screen and palette to a file: "VLSCREEN" width height
// as two 32-bit little-endian numbers, 768 palette bytes (8-bit components),
// then width x height pixel bytes.
bool host_screen_write_dump(const char* path);

// ---------------------------------------------------------------------------
// Time.

// Milliseconds since start, wrapping like a 32-bit count.
uint32_t host_ticks();
// Replaces the clock (tests); null restores the real one.
using HostTickFunc = uint32_t (*)();
void host_set_tick_func(HostTickFunc func);
// Waits ms milliseconds of the program's clock.
void host_delay(uint32_t ms);

// The virtual clock of recorded runs, chosen with the environment variable
// VL_HOST_CLOCK=virtual (anything else, or nothing, is the wall clock). It
// never reads the wall clock: it stands still while the program works and
// moves on only where the program waits: by 1 ms at each pass through the
// event pump, by the length of each host_delay, by one display refresh at
// each palette change, and by a microsecond at each read of host_ticks (so
// that a loop that only watches the clock ends). The event script's times
// are on this clock, and so are the sound mixer and the periodic timers
// (see host_timer_start).
bool host_clock_virtual();
// Chooses the clock in place of the environment (tests).
void host_set_clock_virtual(bool on);
// The fixed random seed of recorded runs: true, with the number, when the
// environment variable VL_RANDOM_SEED holds a number 0..4294967295; the
// game's random numbers then start from it in place of the clock, at
// start-up and at every new game.
bool host_fixed_random_seed(uint32_t* seed);

// A periodic timer: on the wall clock it runs on a thread of its own. On
// the virtual clock it has no thread: it fires on the program thread when a
// pass of the event pump, a delay or a display refresh moves the clock past
// its due time, once for every period passed (never inside a read of
// host_ticks, nor inside a timer's own callback). Returns an id > 0, or 0 on
// failure.
using HostTimerFunc = void (*)(void* data);
int host_timer_start(uint32_t period_ms, HostTimerFunc func, void* data);
void host_timer_stop(int id);

// ---------------------------------------------------------------------------
// Sound: one output device at one mix format, fed by the host's own mixer,
// and secondary buffers that the mixer reads. host_audio_init opens the
// device. On the wall clock a device thread mixes as the device asks; on the
// virtual clock no thread mixes: the mixer advances on the program thread by
// the frames each move of the clock covers, so the mix depends on the event
// script alone (the clock chosen when host_audio_init runs decides).
// VL_HOST_AUDIO_CAPTURE=<file> writes the mix from the device's opening to
// exit (host_shutdown) as a WAV file (PCM, the mix format), its sizes
// completed at the end. A machine without a sound device plays silently on
// SDL's dummy driver. host_shutdown closes the device and frees every
// buffer. Every call here may come from any thread.

// The mix format: 22050 frames a second, 2 channels, signed 16-bit samples.
// A 22050 Hz buffer at full volume mixes unchanged.
inline constexpr int kHostMixRate = 22050;
inline constexpr int kHostMixChannels = 2;
// The most of the mix a capture holds, far more than any recorded run
// plays: past it the capture stops, saying so once on standard error, so
// that a run that hangs cannot fill the disk.
inline constexpr int kHostAudioCaptureMaxSeconds = 600;

// True when an output device is open (without one the program is silent and
// buffers cannot be made).
bool host_audio_device_open();

// The sample format of a buffer: 8-bit unsigned or 16-bit signed PCM,
// 1 or 2 channels (interleaved), frames per second.
struct HostSoundFormat {
  int rate = kHostMixRate;
  int channels = 1;
  int bits = 16;
};

// host_sound_status bits.
inline constexpr uint32_t kHostSoundPlaying = 0x1;
inline constexpr uint32_t kHostSoundLooping = 0x4;

// Attenuation in hundredths of a decibel: 0 full, -10000 silent; a gain of
// 10^(attenuation / 2000). Pan -10000 (left only) .. 10000 (right only): the
// other side is attenuated by |pan|.
inline constexpr int32_t kHostSoundSilent = -10000;

// Makes a stopped buffer of `bytes` bytes (4 up to 256 MB) of silence, at a
// rate of 100 to 200000 frames a second. A partial last frame is never
// played. Returns a handle > 0 (a released handle is not given again), or 0
// (no device, a bad format or size, no memory).
int host_sound_create(const HostSoundFormat& format, uint32_t bytes);
// Stops and frees a buffer; 0 and unknown handles are ignored.
void host_sound_release(int buffer);
// Locks `bytes` bytes from `offset` for writing: the first region runs to the
// buffer's end at most, the second (null, 0 when not needed) wraps to its
// start. False for 0 bytes, an offset at or past the size, or more bytes
// than the size, and while the buffer is locked already (one lock at a
// time). The regions are copies of the buffer's bytes: unlock with the same
// pointers and the lengths written, which alone reach the buffer.
bool host_sound_lock(int buffer, uint32_t offset, uint32_t bytes, void** first,
                     uint32_t* first_bytes, void** second, uint32_t* second_bytes);
bool host_sound_unlock(int buffer, void* first, uint32_t first_bytes, void* second,
                       uint32_t second_bytes);
// Plays from the play cursor: once (the buffer stops by itself at its end,
// the cursor staying there; played once again there, it stays stopped) or
// looping (from the start when the cursor is at the end).
bool host_sound_play(int buffer, bool looping);
bool host_sound_stop(int buffer);
// kHostSoundPlaying, with kHostSoundLooping when looping; 0 when stopped or
// unknown.
uint32_t host_sound_status(int buffer);
// The play cursor, and the write cursor (where writing is safe: ahead of the
// play cursor by the mixer's read-ahead, one device request of 512 mix
// frames, while playing; at it when stopped), in bytes.
bool host_sound_get_position(int buffer, uint32_t* play, uint32_t* write);
// Moves the play cursor to the frame holding byte `play`, or to the end
// (where a buffer played once leaves it); false past the size.
bool host_sound_set_position(int buffer, uint32_t play);
// False outside -10000..0 (and for pan outside -10000..10000).
bool host_sound_set_attenuation(int buffer, int32_t attenuation);
bool host_sound_get_attenuation(int buffer, int32_t* attenuation);
bool host_sound_set_pan(int buffer, int32_t pan);
// Plays at another rate (100 to 200000; 0 restores the buffer's own). The
// mixer takes the frame under its position, without interpolation.
bool host_sound_set_frequency(int buffer, uint32_t frames_per_second);

// Tests: mixes `frames` frames of every playing buffer on the calling thread
// into out (interleaved stereo, kHostMixChannels x frames samples), moving
// their cursors as the device would. Returns the frames written (0 without
// an output). Nothing else mixes meanwhile on the virtual clock's output
// while the clock stands still; the capture does not get these frames.
size_t host_audio_step(int16_t* out, size_t frames);

// ---------------------------------------------------------------------------
// The rest of the system.

// A single-instance guard named `name`: a lock file "vorlane2-<name>.lock"
// in the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp; characters other
// than letters, digits, '-', '_' and '.' become '_'), held until released or
// the process ends. Returns a handle > 0, 0 when another process holds it,
// -1 when the file cannot be made. Tests that start the program give each
// copy an XDG_RUNTIME_DIR of its own, so that runs in parallel do not
// refuse each other.
int host_lock_acquire(const char* name);
void host_lock_release(int handle);

// Installs a handler for a signal, once: after it ran, the signal takes its
// normal course again.
void host_catch_signal_once(int signal_number, void (*handler)(int));

// A message box with an error icon, also written to standard error.
void host_message_box(const char* caption, const char* text);

// The full path of the program file, cut to size - 1 characters; returns the
// length of the whole path (0 on failure), so that a caller sees when its
// buffer was too small.
size_t host_program_path(char* out, size_t size);

// Free bytes on the file system holding path, or -1.
int64_t host_free_disk_space(const char* path);
