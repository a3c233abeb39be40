// Input recording and playback. A recording is the keyboard's scan-code
// bytes and the mouse steps, each stamped with the milliseconds since the
// recording started and the number of the input step it came in; playback
// feeds them back into the keyboard and mouse entries at the same steps and
// times, from the per-step update inside process_input.
#pragma once

#include <cstdint>

struct XFile;

enum VcrEventType {
  VCR_EVENT_INIT = 1,
  VCR_EVENT_KEY = 2,
  VCR_EVENT_MOUSE = 3,
};

struct VcrEvent {
  int type;
  uint32_t time;     // ms since the recording started
  uint32_t counter;  // input step number
  union {
    struct {
      int mouse_x;
      int mouse_y;
      int keyboard_layout;
    } init;
    struct {
      int16_t code;  // scan code byte as given to kb_event (bit 7 release, 224 prefix)
    } key;
    struct {
      int dx;
      int dy;
      int buttons;  // raw buttons: 1 left, 2 right
    } mouse;
  };
};

// The recorder's states; a stop that has been asked for but not yet
// completed adds kVcrStopPending, so that the state is none of the three.
enum VcrState {
  VCR_STATE_RECORDING = 0,
  VCR_STATE_PLAYING = 1,
  VCR_STATE_IDLE = 2,
};
constexpr int kVcrStopPending = 0x80;

// Stop flags of a playback: which real input ends it.
enum VcrStopFlags {
  VCR_STOP_ON_KEY = 1,
  VCR_STOP_ON_MOUSE_MOTION = 2,
  VCR_STOP_ON_MOUSE_BUTTON = 4,
};

// Stop reasons handed to the done callback.
enum VcrStopReason {
  VCR_STOP_END_OF_RECORDING = 1,
  VCR_STOP_BY_INPUT = 2,
};

constexpr int kVcrBufferCapacity = 4096;
// A recording whose next event comes earlier than the last one, or more
// than this long after it, is damaged: playback ends there (a debug line
// tells which event), as at the end of the recording.
constexpr uint32_t kVcrMaxEventGapMs = 10 * 60 * 1000;
// Init and mouse events take 24 bytes in a file, key events 14.
constexpr int kVcrInitRecordSize = 24;
constexpr int kVcrKeyRecordSize = 14;
constexpr int kVcrMouseRecordSize = 24;

using VcrDoneFunc = void (*)(int reason);

int vcr_record(const char* file_name);
int vcr_play(const char* file_name, int stop_flags, VcrDoneFunc done);
int vcr_stop();
int vcr_status();
// Once per input step; 3 when a mouse event was replayed in this step (the
// real mouse is then not polled), else 0. Playback waits for a step's time
// through the event pump, so that a real key (with VCR_STOP_ON_KEY) ends it
// and a close request or a stop signal ends the program meanwhile.
int vcr_update();

// Entries for the keyboard and mouse layers.
// kb_event: while recording, store the code as a key event (when the buffer
// holds fewer than 4095 events).
void vcr_record_key(int code);
// mouse_simulate_input: while recording, store a mouse step (writing the
// buffer out first when it holds 4095 events).
void vcr_record_mouse(int dx, int dy, int buttons);
// The stop flags in force during playback (0 until the init event has been
// replayed, and outside playback).
int vcr_stop_flags();
// Real input arrived that the stop flags say ends the playback: stop with
// reason 2.
void vcr_stop_by_input();

// Buffer and file steps.
int vcr_create_buffer();
void vcr_destroy_buffer();
int vcr_clear_buffer();
int vcr_dump_buffer();
int vcr_load_buffer();
int vcr_save_record(const VcrEvent* event, XFile* stream);
int vcr_load_record(VcrEvent* event, XFile* stream);
// The time step `step` stands for between the last replayed event and the
// next one: their gap spread evenly over the steps between them.
uint32_t vcr_step_time(const VcrEvent* last, const VcrEvent* next, uint32_t step);
// Events now held in the buffer (recording: written so far in this block).
int vcr_buffer_count();
