// Start-up and shut-down of SDL, the clock, the timer thread, the
// single-instance lock files, message boxes and a few facts of the system.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/host/host_internal.h"

namespace hostimpl {

uint64_t now_us() {
  static const auto start = std::chrono::steady_clock::now();
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count());
}

}  // namespace hostimpl

namespace {

bool exit_hook_installed = false;
void stop_all_timers();

void at_exit_host() {
  stop_all_timers();
  host_shutdown();
}

}  // namespace

namespace hostimpl {

void install_exit_hook() {
  if (exit_hook_installed) return;
  exit_hook_installed = true;
  std::atexit(at_exit_host);
}

}  // namespace hostimpl

using hostimpl::install_exit_hook;

namespace {

volatile std::sig_atomic_t stop_signal = 0;
// The thread that runs the program (static objects are made on it).
const std::thread::id main_thread = std::this_thread::get_id();

void on_stop_signal(int number) { stop_signal = number; }

// Ctrl-C and SIGTERM end the program at the next pass through the event
// pump or wait of the host's clock, through the exit handlers (the display is restored, the input
// released). A second one, should the program not reach the pump, ends it
// at once (the handler is one-shot).
void install_stop_signals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  host_catch_signal_once(SIGINT, on_stop_signal);
  host_catch_signal_once(SIGTERM, on_stop_signal);
}

}  // namespace

void host_catch_signal_once(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

namespace hostimpl {

void end_if_stopped() {
  // Only the program's own thread ends it, never a timer's.
  if (stop_signal == 0 || std::this_thread::get_id() != main_thread) return;
  int number = stop_signal;
  stop_signal = 0;
  std::fprintf(stderr, "host: ended by signal %d\n", number);
  std::exit(128 + number);
}

}  // namespace hostimpl

bool host_video_init() {
  install_exit_hook();
  install_stop_signals();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  hostimpl::watch_display();
  const char* events = std::getenv("VL_HOST_EVENTS");
  if (events != nullptr && *events != 0 && !host_event_script_pending()) {
    host_event_script_load(events);
  }
  return true;
}

void host_shutdown() {
  // The sound first: the capture then holds the mix up to this moment.
  if (host_clock_virtual()) hostimpl::audio_clock_moved(hostimpl::virtual_clock_now_us());
  hostimpl::audio_shutdown();
  hostimpl::Video& v = hostimpl::video();
  if (hostimpl::display_lost()) {
    // Every call into the window or SDL would wait on the dead connection.
    if (v.window != nullptr) std::fprintf(stderr, "host: the window is left to the lost display\n");
    v.texture = nullptr;
    v.renderer = nullptr;
    v.window = nullptr;
    host_screen_close();
    return;
  }
  hostimpl::input_shutdown();
  host_screen_close();
  if (v.renderer != nullptr) SDL_DestroyRenderer(v.renderer);
  v.renderer = nullptr;
  if (v.window != nullptr) SDL_DestroyWindow(v.window);
  v.window = nullptr;
  if (SDL_WasInit(0) != 0) SDL_Quit();
}

const char* host_last_error() { return SDL_GetError(); }

// --- Time ------------------------------------------------------------------

namespace {

HostTickFunc tick_func = nullptr;

// The clock of recorded runs: it stands still except where the program
// waits. Each pass through the event pump counts as kVirtualPassUs, a delay
// as its length, and a read of the clock as kVirtualReadUs (so that a loop
// that only watches the clock still comes to its end).
constexpr uint64_t kVirtualPassUs = 1000;
constexpr uint64_t kVirtualReadUs = 1;

enum class ClockKind { kUnset, kReal, kVirtual };
ClockKind clock_kind = ClockKind::kUnset;
uint64_t virtual_us = 0;

bool clock_is_virtual() {
  if (clock_kind == ClockKind::kUnset) {
    const char* setting = std::getenv("VL_HOST_CLOCK");
    clock_kind = setting != nullptr && std::strcmp(setting, "virtual") == 0 ? ClockKind::kVirtual
                                                                            : ClockKind::kReal;
  }
  return clock_kind == ClockKind::kVirtual;
}

// Runs the callback of the virtual clock's timer that is due first by
// `until`, moving the clock (and the mix) to its due time first. False when
// none is due.
bool fire_next_virtual_timer(uint64_t until);

// Moves the virtual clock on by `us`. The mixer follows every move; the
// timers that fall due fire on the way, in the order of their due times,
// each with the mix up to its moment, except on a read of the clock and
// inside a timer's own callback (a callback that waits does not run timers
// inside itself).
void virtual_advance(uint64_t us, bool fire_timers) {
  static bool firing = false;
  uint64_t target = virtual_us + us;
  if (fire_timers && !firing) {
    firing = true;
    while (fire_next_virtual_timer(target)) {
    }
    firing = false;
  }
  virtual_us = std::max(virtual_us, target);
  hostimpl::audio_clock_moved(virtual_us);
}

}  // namespace

namespace hostimpl {

uint64_t clock_us() {
  if (!clock_is_virtual()) return now_us();
  virtual_advance(kVirtualReadUs, false);
  return virtual_us;
}

uint64_t virtual_clock_now_us() { return virtual_us; }

void clock_pass() {
  if (clock_is_virtual()) virtual_advance(kVirtualPassUs, true);
}

void clock_wait_us(uint64_t us) {
  // A stop signal ends the program at every wait (a delay, a palette
  // change's refresh), as at every pass of the pump.
  end_if_stopped();
  if (clock_is_virtual()) {
    virtual_advance(us, true);
  } else {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
  }
}

}  // namespace hostimpl

namespace hostimpl {

namespace {
uint64_t last_pass_end_us = 0;
}  // namespace

void rest_if_idle() {
  if (clock_is_virtual()) return;
  uint64_t now = now_us();
  bool polling = last_pass_end_us != 0 && now - last_pass_end_us < kIdleGapUs;
  if (!polling) return;
  uint64_t rest = std::min(kIdleRestUs, script_next_due_us());
  if (rest > 0) std::this_thread::sleep_for(std::chrono::microseconds(rest));
}

void pass_done() { last_pass_end_us = now_us(); }

}  // namespace hostimpl

uint32_t host_ticks() {
  return tick_func != nullptr ? tick_func() : uint32_t(hostimpl::clock_us() / 1000);
}

void host_set_tick_func(HostTickFunc func) { tick_func = func; }

void host_delay(uint32_t ms) { hostimpl::clock_wait_us(uint64_t(ms) * 1000); }

bool host_clock_virtual() { return clock_is_virtual(); }

void host_set_clock_virtual(bool on) { clock_kind = on ? ClockKind::kVirtual : ClockKind::kReal; }

bool host_fixed_random_seed(uint32_t* seed) {
  const char* setting = std::getenv("VL_RANDOM_SEED");
  if (setting == nullptr || *setting == 0) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(setting, &end, 10);
  if (*end != 0 || errno != 0 || value > UINT32_MAX || setting[0] == '-') return false;
  if (seed != nullptr) *seed = uint32_t(value);
  return true;
}

// --- Timers ----------------------------------------------------------------

namespace {

struct Timer {
  // A timer of the wall clock runs on a thread of its own; one of the
  // virtual clock has none and fires on the program thread (see
  // virtual_advance).
  std::thread thread;
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  // Stopped from its own callback: the thread frees the record as it ends.
  bool freed_by_thread = false;
  bool on_virtual_clock = false;
  uint64_t due_us = 0;
  uint64_t period_us = 0;
  HostTimerFunc func = nullptr;
  void* data = nullptr;
};

std::mutex timers_lock;
// Never destroyed, so that no joinable thread is left to a static destructor.
auto* timers = new std::map<int, std::unique_ptr<Timer>>();
int next_timer_id = 1;

void timer_loop(Timer* t, uint32_t period_ms, HostTimerFunc func, void* data) {
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(period_ms);
  std::unique_lock<std::mutex> hold(t->lock);
  while (!t->stop) {
    if (t->wake.wait_until(hold, next, [t] { return t->stop; })) break;
    hold.unlock();
    func(data);
    hold.lock();
    next += std::chrono::milliseconds(period_ms);
    auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // a slow callback does not cause a burst
  }
  bool free_record = t->freed_by_thread;
  hold.unlock();
  if (free_record) delete t;
}

bool fire_next_virtual_timer(uint64_t until) {
  HostTimerFunc func = nullptr;
  void* data = nullptr;
  uint64_t due = 0;
  {
    std::lock_guard<std::mutex> hold(timers_lock);
    Timer* first = nullptr;
    for (auto& [id, t] : *timers) {
      if (t->on_virtual_clock && t->due_us <= until &&
          (first == nullptr || t->due_us < first->due_us)) {
        first = t.get();
      }
    }
    if (first == nullptr) return false;
    func = first->func;
    data = first->data;
    due = first->due_us;
    // Every period the clock passes is a call, as a timer thread makes them.
    first->due_us += first->period_us;
  }
  if (due > virtual_us) {
    virtual_us = due;
    hostimpl::audio_clock_moved(virtual_us);
  }
  func(data);  // it may stop its own timer, or start others
  return true;
}

void stop_timer(std::unique_ptr<Timer> t) {
  if (t->on_virtual_clock) return;
  bool own_thread = t->thread.get_id() == std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> hold(t->lock);
    t->stop = true;
    t->freed_by_thread = own_thread;
  }
  t->wake.notify_all();
  if (own_thread) {
    // Stopped from its own callback: the thread still uses the record, ends
    // at its next check and frees it then.
    t->thread.detach();
    t.release();
    return;
  }
  if (t->thread.joinable()) t->thread.join();
}

void stop_all_timers() {
  std::map<int, std::unique_ptr<Timer>> all;
  {
    std::lock_guard<std::mutex> hold(timers_lock);
    all.swap(*timers);
  }
  for (auto& [id, t] : all) stop_timer(std::move(t));
}

}  // namespace

int host_timer_start(uint32_t period_ms, HostTimerFunc func, void* data) {
  if (func == nullptr || period_ms == 0) return 0;
  install_exit_hook();
  auto t = std::make_unique<Timer>();
  Timer* raw = t.get();
  raw->func = func;
  raw->data = data;
  raw->period_us = uint64_t(period_ms) * 1000;
  if (clock_is_virtual()) {
    raw->on_virtual_clock = true;
    raw->due_us = virtual_us + raw->period_us;
  } else {
    try {
      raw->thread = std::thread(timer_loop, raw, period_ms, func, data);
    } catch (...) {
      return 0;
    }
  }
  std::lock_guard<std::mutex> hold(timers_lock);
  int id = next_timer_id++;
  (*timers)[id] = std::move(t);
  return id;
}

void host_timer_stop(int id) {
  std::unique_ptr<Timer> t;
  {
    std::lock_guard<std::mutex> hold(timers_lock);
    auto it = timers->find(id);
    if (it == timers->end()) return;
    t = std::move(it->second);
    timers->erase(it);
  }
  stop_timer(std::move(t));
}

// --- Single-instance guards ------------------------------------------------

namespace {

std::string lock_folder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (dir != nullptr && *dir != 0 && stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  return "/tmp";
}

}  // namespace

int host_lock_acquire(const char* name) {
  if (name == nullptr) return -1;
  // The name is a title and may hold anything: only safe characters reach
  // the file name.
  std::string file = lock_folder() + "/vorlane2-";
  for (const char* p = name; *p != 0 && file.size() < 200; ++p) {
    char c = *p;
    bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_' || c == '.';
    file += safe ? c : '_';
  }
  file += ".lock";
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    if (err != EWOULDBLOCK) return -1;
    return 0;
  }
  return fd + 1;
}

void host_lock_release(int handle) {
  if (handle <= 0) return;
  // Closing drops the lock; the file stays, so that no second copy races a
  // removal.
  close(handle - 1);
}

// --- Messages and system facts ---------------------------------------------

void host_message_box(const char* caption, const char* text) {
  if (caption == nullptr) caption = "";
  if (text == nullptr) text = "";
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  // Headless runs have nobody to click the box away; a lost display shows none.
  if (hostimpl::headless_driver() || hostimpl::display_lost()) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, hostimpl::video().window);
}

size_t host_program_path(char* out, size_t size) {
  std::string path(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return 0;
    if (size_t(n) < path.size()) {
      path.resize(size_t(n));
      break;
    }
    if (path.size() > (1u << 20)) return 0;
    path.resize(path.size() * 2);
  }
  if (out != nullptr && size > 0) {
    size_t copy = std::min(path.size(), size - 1);
    std::memcpy(out, path.data(), copy);
    out[copy] = 0;
  }
  return path.size();
}

int64_t host_free_disk_space(const char* path) {
  struct statvfs st;
  if (path == nullptr || statvfs(path, &st) != 0) return -1;
  return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}
