#include "platform/vcr.h"

#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "platform/debug.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/mouse.h"

namespace {

constexpr int kBufferFlushAt = kVcrBufferCapacity - 1;  // 4095
// Playback waits through the event pump until this close to a step's time
// (a pass of the pump on the virtual clock of recorded runs).
constexpr uint32_t kPumpPassMs = 1;

int g_state = VCR_STATE_IDLE;
VcrEvent* g_buffer = nullptr;
int g_index = 0;   // next event (recording: events stored)
int g_loaded = 0;  // playback: events loaded
XFile* g_file = nullptr;

uint32_t g_start_time = 0;
uint32_t g_elapsed = 0;  // recording: ms since the start at this step
uint32_t g_counter = 0;  // step number

int g_stop_flags_in_force = 0;
int g_stop_flags_asked = 0;
int g_stop_reason = VCR_STOP_END_OF_RECORDING;
VcrDoneFunc g_done = nullptr;
int g_restore_layout = kKbEnglish;
VcrEvent g_last{};

bool g_exit_registered = false;

void stop_at_exit() {
  // Only asks for the stop; the events still buffered are not written, since
  // the file layer may be gone by now.
  if (g_state == VCR_STATE_RECORDING || g_state == VCR_STATE_PLAYING) g_state |= kVcrStopPending;
}

bool mouse_button_down() {
  return (mouse_get_buttons() &
          (kMouseLeftPress | kMouseRightPress | kMouseLeftHeld | kMouseRightHeld)) != 0;
}

// A hidden or disabled cursor takes no mouse steps, so its buttons cannot
// change: waiting for their release would never end.
bool mouse_stepping() { return !mouse_hidden() && !mouse_is_disabled(); }

// Waits until neither mouse button is down, reading the real mouse.
void wait_for_mouse_release() {
  while (mouse_button_down() && mouse_stepping()) {
    host_pump_events();
    mouse_poll();
  }
}

void finish_stop() {
  int state = g_state & ~kVcrStopPending;
  if (state == VCR_STATE_RECORDING) {
    vcr_dump_buffer();
    db_fclose(g_file);
    g_file = nullptr;
    vcr_destroy_buffer();
    g_state = VCR_STATE_IDLE;
  } else if (state == VCR_STATE_PLAYING) {
    db_fclose(g_file);
    g_file = nullptr;
    vcr_destroy_buffer();
    kb_set_layout(g_restore_layout);
    g_state = VCR_STATE_IDLE;
    g_stop_flags_in_force = 0;
    if (g_done != nullptr) g_done(g_stop_reason);
  } else {
    g_state = VCR_STATE_IDLE;
  }
}

uint32_t since_start() { return get_time() - g_start_time; }

void replay(const VcrEvent& event, int* result) {
  switch (event.type) {
    case VCR_EVENT_INIT: {
      g_restore_layout = kb_get_layout();
      kb_set_layout(event.init.keyboard_layout);
      // A button held in the replayed input is let go first.
      while (mouse_button_down() && mouse_stepping()) mouse_simulate_input(0, 0, 0);
      mouse_hide();
      mouse_set_position(event.init.mouse_x, event.init.mouse_y);
      mouse_show();
      kb_clear();
      g_stop_flags_in_force = g_stop_flags_asked;
      g_start_time = get_time();
      g_counter = 0;
      break;
    }
    case VCR_EVENT_KEY:
      kb_event(event.key.code);
      break;
    case VCR_EVENT_MOUSE:
      mouse_simulate_input(event.mouse.dx, event.mouse.dy, event.mouse.buttons);
      *result = 3;
      break;
    default:
      break;
  }
}

int update_playback() {
  if (g_index >= g_loaded) {
    if (!vcr_load_buffer()) {
      vcr_stop();
      return 0;
    }
  }

  const VcrEvent& next = g_buffer[g_index];
  if (next.time < g_last.time || next.time - g_last.time > kVcrMaxEventGapMs) {
    debug_printf(
        "\nvcr: damaged recording: an event at %u ms follows one at %u ms; playback ends\n",
        next.time, g_last.time);
    vcr_stop();
    return 0;
  }
  if (g_last.counter < next.counter && g_last.time < next.time) {
    uint32_t target = vcr_step_time(&g_last, &next, g_counter);
    // The wait goes through the event pump, so that a real key ends the
    // playback, and a close request or a stop signal the program; its last
    // moment is waited on the clock alone, so that the step comes on time.
    while (since_start() + kPumpPassMs < target) {
      pump_events();
      if (g_state != VCR_STATE_PLAYING) return 0;  // a real key stopped it
    }
    while (since_start() < target) {
    }
  }

  ++g_counter;

  int result = 0;
  while (g_index < g_loaded && g_buffer[g_index].counter <= g_counter) {
    const VcrEvent& event = g_buffer[g_index];
    uint32_t now = since_start();
    uint32_t drift = now > event.time ? now - event.time : event.time - now;
    if (drift > 5) g_start_time = get_time() - event.time;
    VcrEvent copy = event;
    ++g_index;
    replay(copy, &result);
    g_last = copy;
  }
  return result;
}

}  // namespace

uint32_t vcr_step_time(const VcrEvent* last, const VcrEvent* next, uint32_t step) {
  // The product is taken in 64 bits: a gap of a few minutes over some
  // thousand steps would overflow 32.
  // A step outside the two events' counters (a damaged recording can start
  // with a counter ahead of the steps) is at one of their times, never
  // beyond them.
  if (next->counter <= last->counter || step >= next->counter) return next->time;
  if (step <= last->counter) return last->time;
  uint64_t gap = next->time - last->time;
  uint64_t steps = next->counter - last->counter;
  uint64_t done = step - last->counter;
  return last->time + static_cast<uint32_t>(gap * done / steps);
}

int vcr_create_buffer() {
  if (g_buffer == nullptr) {
    g_buffer = static_cast<VcrEvent*>(internal_malloc(sizeof(VcrEvent) * kVcrBufferCapacity));
    if (g_buffer == nullptr) return 0;
  }
  vcr_clear_buffer();
  return 1;
}

void vcr_destroy_buffer() {
  if (g_buffer != nullptr) {
    internal_free(g_buffer);
    g_buffer = nullptr;
  }
  g_index = 0;
  g_loaded = 0;
}

int vcr_clear_buffer() {
  if (g_buffer == nullptr) return 0;
  g_index = 0;
  g_loaded = 0;
  return 1;
}

int vcr_buffer_count() { return g_state == VCR_STATE_PLAYING ? g_loaded : g_index; }

int vcr_save_record(const VcrEvent* event, XFile* stream) {
  if (db_fwrite_int(stream, event->type) != 0) return 0;
  if (db_fwrite_int(stream, static_cast<int>(event->time)) != 0) return 0;
  if (db_fwrite_int(stream, static_cast<int>(event->counter)) != 0) return 0;
  switch (event->type) {
    case VCR_EVENT_INIT:
      return db_fwrite_int(stream, event->init.mouse_x) == 0 &&
             db_fwrite_int(stream, event->init.mouse_y) == 0 &&
             db_fwrite_int(stream, event->init.keyboard_layout) == 0;
    case VCR_EVENT_KEY:
      return db_fwrite_short(stream, static_cast<uint16_t>(event->key.code)) == 0;
    case VCR_EVENT_MOUSE:
      return db_fwrite_int(stream, event->mouse.dx) == 0 &&
             db_fwrite_int(stream, event->mouse.dy) == 0 &&
             db_fwrite_int(stream, event->mouse.buttons) == 0;
    default:
      return 0;
  }
}

int vcr_load_record(VcrEvent* event, XFile* stream) {
  int type, time, counter;
  if (db_fread_int(stream, &type) != 0 || db_fread_int(stream, &time) != 0 ||
      db_fread_int(stream, &counter) != 0) {
    return 0;
  }
  event->type = type;
  event->time = static_cast<uint32_t>(time);
  event->counter = static_cast<uint32_t>(counter);
  switch (type) {
    case VCR_EVENT_INIT:
      return db_fread_int(stream, &event->init.mouse_x) == 0 &&
             db_fread_int(stream, &event->init.mouse_y) == 0 &&
             db_fread_int(stream, &event->init.keyboard_layout) == 0;
    case VCR_EVENT_KEY: {
      uint16_t code;
      if (db_fread_short(stream, &code) != 0) return 0;
      event->key.code = static_cast<int16_t>(code);
      return 1;
    }
    case VCR_EVENT_MOUSE:
      return db_fread_int(stream, &event->mouse.dx) == 0 &&
             db_fread_int(stream, &event->mouse.dy) == 0 &&
             db_fread_int(stream, &event->mouse.buttons) == 0;
    default:
      return 0;
  }
}

int vcr_dump_buffer() {
  if (g_buffer == nullptr || g_file == nullptr) return 0;
  for (int i = 0; i < g_index; ++i) {
    if (!vcr_save_record(&g_buffer[i], g_file)) return 0;
  }
  g_index = 0;
  return 1;
}

int vcr_load_buffer() {
  if (g_buffer == nullptr || g_file == nullptr) return 0;
  g_index = 0;
  g_loaded = 0;
  while (g_loaded < kVcrBufferCapacity && vcr_load_record(&g_buffer[g_loaded], g_file)) {
    ++g_loaded;
  }
  return g_loaded > 0 ? 1 : 0;
}

namespace {

// The start common to a recording and a playback: only from idle, with a
// name; the buffer and the file, or neither.
bool open_run(const char* file_name, const char* mode) {
  if (g_state != VCR_STATE_IDLE || file_name == nullptr) return false;
  if (!vcr_create_buffer()) return false;
  g_file = db_fopen(file_name, mode);
  if (g_file == nullptr) {
    vcr_destroy_buffer();
    return false;
  }
  return true;
}

}  // namespace

int vcr_record(const char* file_name) {
  if (!open_run(file_name, "wb")) return 0;
  if (!g_exit_registered) {
    atexit(stop_at_exit);
    g_exit_registered = true;
  }

  VcrEvent& init = g_buffer[0];
  memset(&init, 0, sizeof(init));
  init.type = VCR_EVENT_INIT;
  init.time = 0;
  init.counter = 0;
  init.init.keyboard_layout = kb_get_layout();
  wait_for_mouse_release();
  mouse_get_position(&init.init.mouse_x, &init.init.mouse_y);
  g_index = 1;

  g_counter = 1;
  g_elapsed = 0;
  g_start_time = get_time();
  kb_clear();
  g_state = VCR_STATE_RECORDING;
  return 1;
}

int vcr_play(const char* file_name, int stop_flags, VcrDoneFunc done) {
  if (!open_run(file_name, "rb")) return 0;
  if (!vcr_load_buffer()) {
    db_fclose(g_file);
    g_file = nullptr;
    vcr_destroy_buffer();
    return 0;
  }
  wait_for_mouse_release();
  kb_clear();
  g_stop_flags_asked = stop_flags;
  g_done = done;
  g_stop_reason = VCR_STOP_END_OF_RECORDING;
  g_stop_flags_in_force = 0;
  g_restore_layout = kb_get_layout();
  g_counter = 0;
  g_elapsed = 0;
  g_start_time = get_time();
  g_state = VCR_STATE_PLAYING;
  memset(&g_last, 0, sizeof(g_last));
  return 1;
}

int vcr_stop() {
  if (g_state == VCR_STATE_RECORDING || g_state == VCR_STATE_PLAYING) g_state |= kVcrStopPending;
  kb_clear();
  return 1;
}

int vcr_status() { return g_state; }

int vcr_update() {
  if (g_state & kVcrStopPending) {
    finish_stop();
    return 0;
  }
  switch (g_state) {
    case VCR_STATE_RECORDING:
      ++g_counter;
      g_elapsed = since_start();
      if (g_index >= kBufferFlushAt) vcr_dump_buffer();
      return 0;
    case VCR_STATE_PLAYING:
      return update_playback();
    default:
      return 0;
  }
}

void vcr_record_key(int code) {
  if (g_state != VCR_STATE_RECORDING || g_buffer == nullptr || g_index >= kBufferFlushAt) return;
  VcrEvent& event = g_buffer[g_index++];
  memset(&event, 0, sizeof(event));
  event.type = VCR_EVENT_KEY;
  event.time = g_elapsed;
  event.counter = g_counter;
  event.key.code = static_cast<int16_t>(code);
}

void vcr_record_mouse(int dx, int dy, int buttons) {
  if (g_state != VCR_STATE_RECORDING || g_buffer == nullptr) return;
  if (g_index >= kBufferFlushAt) vcr_dump_buffer();
  if (g_index >= kBufferFlushAt) return;
  VcrEvent& event = g_buffer[g_index++];
  memset(&event, 0, sizeof(event));
  event.type = VCR_EVENT_MOUSE;
  event.time = g_elapsed;
  event.counter = g_counter;
  event.mouse.dx = dx;
  event.mouse.dy = dy;
  event.mouse.buttons = buttons;
}

int vcr_stop_flags() { return g_state == VCR_STATE_PLAYING ? g_stop_flags_in_force : 0; }

void vcr_stop_by_input() {
  if (g_state != VCR_STATE_PLAYING) return;
  g_stop_reason = VCR_STOP_BY_INPUT;
  vcr_stop();
}
