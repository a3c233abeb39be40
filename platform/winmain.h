// The program entry: guards against a second copy, starts the host's
// display, input and sound, splits the command line and runs the program's
// main routine (the game's main_entry).
// Also the main window's behaviour: activation, close, the screen saver.
#pragma once

// 1 while the program is the active application. The input pump waits while
// it is 0, and the screen blits draw nothing.
extern int program_active;

// The argument vector handed to the main routine.
struct ArgList {
  int argc;
  char** argv;
};

// The program's main routine, which lives above this level.
using MainEntryFunc = int (*)(int argc, char** argv);

// Runs the program's main routine `entry` on a command line (the arguments
// joined by blanks). Returns 1 after it has returned, 0 when start-up was
// refused (no routine, another copy runs, the host's libraries cannot
// start, the arguments cannot be split).
int WinMain(const char* command_line, MainEntryFunc entry);
// True when the last WinMain refused because another copy runs.
bool winmain_refused_second_copy();
// The result of the main routine in the last WinMain (0 when it did not run).
int winmain_main_result();

// The main window's class: the host has none to register (the screen's
// mode function makes the window itself), so this only stands for the step
// of the start-up; 1, 0 on failure.
int winmain_register_class();
int winmain_check_version();
int winmain_load_directx();
void winmain_unload_directx();
int winmain_split_args(ArgList& list, const char* command_line);
void winmain_free_args(ArgList& list);
void winmain_signal_handler(int signal_number);
// Installs winmain_signal_handler for SIGABRT, SIGILL and SIGSEGV, once each:
// the signal's default action follows the shut-down.
void winmain_install_signal_handlers();

// Closes the single-instance guard "YRN57DISDK" (win_init does, once the
// guard named after the title has taken over).
void winmain_close_instance_mutex();

// The main window's reactions, installed on the host by WinMain.
void winmain_on_activate(int active);
void winmain_on_close();
