// The program entry on the host.
#include "platform/winmain.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/svga.h"
#include "platform/win.h"

// Start-up runs in a fixed order: take the instance lock, start the host's video and sound, split
// the command line, install the signal and window handlers, then call the program's main routine.
// A refusal once the lock is held releases it again before WinMain returns 0. The host libraries
// outlive WinMain and are shut down by an exit hook, so they also go when the close handler ends
// the process. The activation handler keeps program_active in step with the window while the main
// routine runs.
int program_active = 0;

namespace {

constexpr const char* kInstanceMutexName = "YRN57DISDK";

int instance_mutex = -1;  // lock handle; -1 when not held
bool refused_second_copy = false;
int main_result = 0;
bool directx_loaded = false;
bool unload_registered = false;

void close_instance_mutex() {
  // Setting the handle to -1 afterwards makes a second call do nothing, so the lock is not
  // released twice.
  if (instance_mutex > 0) host_lock_release(instance_mutex);
  instance_mutex = -1;
}

void unload_at_exit() { winmain_unload_directx(); }

char* copy_string(const char* text, size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

bool is_separator(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool winmain_refused_second_copy() { return refused_second_copy; }

int winmain_main_result() { return main_result; }

void winmain_close_instance_mutex() { close_instance_mutex(); }

int winmain_register_class() { return 1; }

int winmain_check_version() {
  // Every system this runs on is new enough.
  return 1;
}

int winmain_load_directx() {
  // The display and input library, then the sound library.
  bool ok = host_video_init() && host_audio_init();
  if (ok) {
    directx_loaded = true;
    if (!unload_registered) {
      // Stays set for the life of the process, so loading again after an unload does not add a
      // second exit hook.
      unload_registered = true;
      std::atexit(unload_at_exit);
    }
    return 1;
  }
  // Copied before the unload, so that the shutdown cannot change the text printed below.
  std::string error = host_last_error();
  winmain_unload_directx();
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  host_message_box("Could not load DirectX",
                   "This program requires Windows 95 with DirectX 3.0a or later or Windows NT "
                   "version 4.0 with Service Pack 3 or greater.");
  return 0;
}

void winmain_unload_directx() {
  // Sound, input and display go together with the host.
  host_shutdown();
  directx_loaded = false;
}

int winmain_split_args(ArgList& list, const char* command_line) {
  // Emptied first, so a list from a failed split can still go to winmain_free_args.
  list.argc = 0;
  list.argv = nullptr;
  if (command_line == nullptr) command_line = "";
  int tokens = 0;
  for (const char* p = command_line; *p != 0;) {
    while (is_separator(*p)) ++p;
    if (*p == 0) break;
    ++tokens;
    while (*p != 0 && !is_separator(*p)) ++p;
  }
  // One slot more than the arguments, for the program path: " a  bc " has two tokens, giving argc
  // 3.
  int argc = tokens + 1;
  // Zeroed slots let the failure path free the whole vector, even when only some strings were
  // copied.
  char** argv = static_cast<char**>(std::calloc(size_t(argc), sizeof(char*)));
  if (argv == nullptr) return 0;
  bool ok = true;
  // The program's full file name, however long it is.
  std::string path(256, '\0');
  size_t length = host_program_path(path.data(), path.size());
  // A length that does not fit asks for one retry with room for it and the ending zero: 300 leads
  // to a buffer of 301. A second misfit counts as failure.
  if (length >= path.size()) {
    path.assign(length + 1, '\0');
    length = host_program_path(path.data(), path.size());
    if (length >= path.size()) length = 0;
  }
  if (length == 0) ok = false;
  if (ok) argv[0] = copy_string(path.data(), length);
  ok = ok && argv[0] != nullptr;
  int index = 1;
  // Splits by the same rule as the counting pass, so index stays below argc.
  for (const char* p = command_line; ok && *p != 0;) {
    while (is_separator(*p)) ++p;
    if (*p == 0) break;
    const char* start = p;
    while (*p != 0 && !is_separator(*p)) ++p;
    argv[index] = copy_string(start, size_t(p - start));
    ok = argv[index] != nullptr;
    ++index;
  }
  if (!ok) {
    for (int i = argc - 1; i >= 0; --i) std::free(argv[i]);
    std::free(argv);
    return 0;
  }
  list.argc = argc;
  list.argv = argv;
  return 1;
}

void winmain_free_args(ArgList& list) {
  if (list.argv != nullptr) {
    for (int i = list.argc - 1; i >= 0; --i) std::free(list.argv[i]);
    std::free(list.argv);
  }
  list.argv = nullptr;
  list.argc = 0;
}

void winmain_signal_handler(int signal_number) {
  (void)signal_number;
  win_exit();
}

void winmain_install_signal_handlers() {
  // One-shot handlers: after the library is down the signal takes its
  // normal course, so that a fault does not come back to the handler.
  for (int number : {SIGABRT, SIGILL, SIGSEGV})
    host_catch_signal_once(number, winmain_signal_handler);
}

void winmain_on_activate(int active) {
  // Set before the refresh, because the screen blits draw nothing while it is 0.
  program_active = active != 0 ? 1 : 0;
  if (program_active) {
    input_activate(1);
    win_refresh_all(&scr_size);
  } else {
    input_activate(0);
  }
}

// Exits from inside the handler, so WinMain does not return and main_result keeps its 0.
void winmain_on_close() { std::exit(0); }

int WinMain(const char* command_line, MainEntryFunc entry) {
  refused_second_copy = false;
  main_result = 0;
  if (entry == nullptr) return 0;
  // Above 0 the lock is held, 0 means another copy has it, and below 0 it could not be made, which
  // does not stop the start.
  instance_mutex = host_lock_acquire(kInstanceMutexName);
  if (instance_mutex == 0) {
    // Another copy runs: end silently.
    refused_second_copy = true;
    instance_mutex = -1;
    return 0;
  }
  if (instance_mutex < 0) {
    std::fprintf(stderr, "Cannot make the single-instance lock file; going on without it.\n");
  }
  host_show_system_cursor(false);
  if (winmain_register_class() == 0 || winmain_check_version() != 1 ||
      winmain_load_directx() != 1) {
    close_instance_mutex();
    return 0;
  }
  ArgList args;
  if (winmain_split_args(args, command_line) == 0) {
    close_instance_mutex();
    return 0;
  }
  winmain_install_signal_handlers();

  // The main window's behaviour.
  host_set_activate_handler(winmain_on_activate);
  host_set_quit_handler(winmain_on_close);
  host_set_screensaver(false);

  // Set here without waiting for an activation event, since the input pump waits while it is 0.
  program_active = 1;
  // Kept apart from the return value: a routine returning 3 leaves 3 here while WinMain returns 1.
  main_result = entry(args.argc, args.argv);
  winmain_free_args(args);
  return 1;
}
