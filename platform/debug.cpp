/*
 * Passes debug texts to the one function held in sink, and supplies three such functions: a log
 * file, standard output and a text page kept in memory. debug_printf, debug_puts and debug_report
 * end with a call to the sink and return its result, or -1 when none is set. debug_report also
 * writes to standard error, whatever the sink. Choosing a sink replaces the one before it for the
 * whole program and closes a log file that sink left open.
 */
#include "platform/debug.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Reports said on standard error are remembered up to this many; past them
// only the debug output gets reports.
constexpr size_t kReportsRemembered = 1000;

DebugFunc sink = nullptr;
DebugFunc window_sink = nullptr;  // what DEBUGACTIVE=vkx chooses
FILE* log_file = nullptr;

struct MonoCell {
  char ch;
  unsigned char attr;
};
MonoCell mono_page[kMonoRows][kMonoColumns];
int mono_row = 0;
int mono_col = 0;

void close_log() {
  if (log_file != nullptr) {
    std::fclose(log_file);
    log_file = nullptr;
  }
}

// Selecting a sink closes an open log file, unless that sink stays selected.
void select_sink(DebugFunc func) {
  if (sink == func) return;
  close_log();
  sink = func;
}

// Flushes after each text, so that what was logged before a crash is already in the file.
int log_sink(const char* text) {
  if (log_file == nullptr) return -1;
  if (std::fputs(text, log_file) < 0) return -1;
  if (std::fflush(log_file) != 0) return -1;
  return 0;
}

int screen_sink(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
  return 0;
}

void mono_clear_row(int row) {
  for (MonoCell& cell : mono_page[row]) cell = {' ', 7};
}

void mono_newline() {
  mono_col = 0;
  mono_row++;
  // Past the last row the page moves up by one and the new bottom row is blanked, which keeps
  // mono_row a valid index for the next write.
  if (mono_row >= kMonoRows) {
    std::memmove(mono_page[0], mono_page[1], sizeof(MonoCell) * kMonoColumns * (kMonoRows - 1));
    mono_clear_row(kMonoRows - 1);
    mono_row = kMonoRows - 1;
  }
}

void mono_putc(char c) {
  switch (c) {
    case 7:
      std::fputc(7, stdout);
      break;
    case 8:
      if (mono_col > 0) {
        mono_col--;
        mono_page[mono_row][mono_col] = {' ', 7};
      }
      break;
    // A tab writes at least one blank and stops at columns 1, 5, 9 and so on: from column 2 it
    // blanks 2, 3 and 4 and ends at 5. At the right edge it goes to the start of the next row and
    // stops there.
    case 9:
      do {
        mono_page[mono_row][mono_col] = {' ', 7};
        mono_col++;
        if (mono_col >= kMonoColumns) {
          mono_newline();
          break;
        }
      } while (mono_col % 4 != 1);
      break;
    case 10:
      mono_newline();
      break;
    case 13:
      mono_col = 0;
      break;
    default:
      mono_page[mono_row][mono_col] = {c, 7};
      mono_col++;
      // Wraps at once, so that mono_col is a valid column when the next character comes.
      if (mono_col >= kMonoColumns) mono_newline();
      break;
  }
}

int mono_sink(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) mono_putc(*p);
  return 0;
}

}  // namespace

int debug_printf(const char* format, ...) {
  if (sink == nullptr) return -1;
  char buffer[256];
  va_list args;
  va_start(args, format);
  // A text longer than 255 characters is cut to fit the buffer.
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return sink(buffer);
}

int debug_puts(const char* text) {
  if (sink == nullptr) return -1;
  return sink(text);
}

int debug_report(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // One line: no newlines at either end, blanks for those inside.
  std::string line = buffer;
  while (!line.empty() && line.front() == '\n') line.erase(line.begin());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  {
    static std::mutex lock;
    static auto* said = new std::set<std::string>();  // never destroyed: exit paths report too
    std::lock_guard<std::mutex> hold(lock);
    // The size is tested first, so a full set takes no more texts. insert gives false in second
    // for a text said before.
    if (said->size() < kReportsRemembered && said->insert(line).second) {
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
    }
  }
  return sink != nullptr ? sink(buffer) : -1;
}

void debug_register_func(DebugFunc func) { select_sink(func); }

void debug_register_log(const char* file_name, const char* mode) {
  if (mode == nullptr || (mode[0] != 'w' && mode[0] != 'a') || mode[1] != 't') return;
  // Closed before the open below, so that the old file's text is complete if the same name is
  // opened again.
  close_log();
  // Text mode is the platform's only mode here.
  const char std_mode[] = {mode[0], '\0'};
  log_file = std::fopen(file_name, std_mode);
  sink = log_sink;
}

void debug_register_screen() { select_sink(screen_sink); }

void debug_register_mono() {
  // Choosing the page again keeps its text; it is blanked only on a change from another sink.
  if (sink == mono_sink) return;
  select_sink(mono_sink);
  for (int row = 0; row < kMonoRows; ++row) mono_clear_row(row);
  mono_row = 0;
  mono_col = 0;
}

void debug_set_window_sink(DebugFunc func) { window_sink = func; }

void debug_register_env() {
  const char* value = std::getenv("DEBUGACTIVE");
  if (value == nullptr) return;
  char lower[32];
  size_t i = 0;
  // Takes at most 31 characters in lower case, so "MONO" and "mono" choose the same sink. An
  // unknown name leaves the sink as it is.
  for (; value[i] != '\0' && i + 1 < sizeof(lower); ++i) {
    lower[i] = char(std::tolower(static_cast<unsigned char>(value[i])));
  }
  lower[i] = '\0';
  if (value[i] != '\0') return;  // too long to be any of the names
  if (std::strcmp(lower, "mono") == 0) {
    debug_register_mono();
  } else if (std::strcmp(lower, "log") == 0) {
    debug_register_log("debug.log", "wt");
  } else if (std::strcmp(lower, "screen") == 0) {
    debug_register_screen();
  } else if (std::strcmp(lower, "vkx") == 0) {
    if (window_sink != nullptr) debug_register_func(window_sink);
  }
}

// The log is closed at normal program exit without the caller having to do it.
void debug_init() { std::atexit(debug_exit); }

void debug_exit() { close_log(); }

std::string debug_mono_row(int row) {
  std::string text;
  if (row < 0 || row >= kMonoRows) return text;
  for (const MonoCell& cell : mono_page[row]) text.push_back(cell.ch);
  return text;
}
