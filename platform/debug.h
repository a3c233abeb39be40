// Debug output: printf-style messages handed to one replaceable sink. The
// running game installs none, so the texts are dropped; the sinks here are
// for diagnosis.
#pragma once

#include <string>

using DebugFunc = int (*)(const char* text);

int debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int debug_puts(const char* text);
// A failure of the game's data that the player should hear of (a damaged
// map, art, prototype or script file, named in the text): written to the
// debug output as it stands, and to standard error as one line. A text said
// once is not said again on standard error, so that a file tried over and
// over does not flood it; the debug output gets every one.
int debug_report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debug_register_func(DebugFunc func);
// Opens a log file (mode "wt" or "at") and makes it the sink.
void debug_register_log(const char* file_name, const char* mode);
void debug_register_screen();
void debug_register_mono();
// Chooses the sink from the environment variable DEBUGACTIVE: "mono", "log",
// "screen" or "vkx" (the window system's debug window, the sink set below).
void debug_register_env();
// The sink "vkx" chooses: the window system lives above this level, so the
// program sets it (win_debug) before reading the environment. While none is
// set, "vkx" chooses no sink.
void debug_set_window_sink(DebugFunc func);
void debug_init();
void debug_exit();

// The monochrome text page: 80 x 25 cells of {character, attribute}.
constexpr int kMonoColumns = 80;
constexpr int kMonoRows = 25;
// The text of row `row` of the monochrome page, trailing blanks kept.
std::string debug_mono_row(int row);
