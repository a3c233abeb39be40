// The event script: a file of timed key, mouse, focus, screen-dump and quit
// commands that the event pump replays (recorded runs and the end-to-end
// tests).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host_internal.h"

namespace {

// --- Event script ------------------------------------------------------------

enum class Cmd { kKey, kMove, kMotion, kButton, kDump, kShot, kQuit, kFocus };

// The meaning of the fields depends on `cmd`: `a` is a key's scancode or a button's number, `a`
// and `b` are a position or a delta, `flag` is down or focus gained, and `file` is set for dump
// and shot only.
struct ScriptLine {
  uint32_t ms;
  Cmd cmd;
  int a;
  int b;
  bool flag;
  std::string file;
};

std::vector<ScriptLine>* script = nullptr;  // never destroyed (used from exit paths)
// Index of the first line not yet run; equal to the size when the script is finished.
size_t script_next = 0;

// Accepts a token only when all of it is a decimal number: "12x" stops at the x and fails. Null
// fails too, so callers can pass a missing argument straight in. *out changes only on success.
bool parse_int(const char* s, int* out) {
  if (s == nullptr || *s == 0) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (*end != 0 || errno != 0 || v < -100000000 || v > 100000000) return false;
  *out = int(v);
  return true;
}

bool parse_updown(const char* s, bool* pressed) {
  if (s == nullptr) return false;
  if (std::strcmp(s, "down") == 0) {
    *pressed = true;
  } else if (std::strcmp(s, "up") == 0) {
    *pressed = false;
  } else {
    return false;
  }
  return true;
}

// Reads one line into *out; *skip for a comment or an empty line. Returns
// null, or what is wrong with the line (for the message).
const char* parse_line(char* text, ScriptLine* out, bool* skip) {
  // strtok_r cuts `text` apart in place, so the caller needs a copy of its own for messages.
  char* save = nullptr;
  char* ms = strtok_r(text, " \t\r\n", &save);
  *skip = ms == nullptr || ms[0] == '#';
  if (*skip) return nullptr;
  int when;
  if (!parse_int(ms, &when) || when < 0) {
    return "the time is not a number of milliseconds from 0 to 100000000";
  }
  out->ms = uint32_t(when);
  const char* cmd = strtok_r(nullptr, " \t\r\n", &save);
  if (cmd == nullptr) return "no command after the time";
  const char* a1 = strtok_r(nullptr, " \t\r\n", &save);
  const char* a2 = a1 != nullptr ? strtok_r(nullptr, " \t\r\n", &save) : nullptr;
  // Looked up only to refuse a line with a third argument.
  const char* extra = a2 != nullptr ? strtok_r(nullptr, " \t\r\n", &save) : nullptr;
  out->a = out->b = 0;
  out->flag = false;
  if (std::strcmp(cmd, "key") == 0) {
    out->cmd = Cmd::kKey;
    if (a1 == nullptr || a2 == nullptr || extra != nullptr) {
      return "key takes a scan code or key name, then down or up";
    }
    // A number is tried first: "1" means scancode 1, not the key labelled 1. Names SDL does not
    // know give 0, which the next check refuses. Names with a space, such as "Left Shift", are
    // split into two tokens, so those keys need their number.
    if (!parse_int(a1, &out->a)) out->a = SDL_GetScancodeFromName(a1);
    if (out->a <= 0 || out->a >= SDL_NUM_SCANCODES) return "no such key (a scan code or SDL name)";
    if (!parse_updown(a2, &out->flag)) return "key takes down or up after the key";
    return nullptr;
  }
  if (std::strcmp(cmd, "move") == 0 || std::strcmp(cmd, "motion") == 0) {
    // Both words share the "o"; the third letter tells "move" from "motion".
    out->cmd = cmd[1] == 'o' && cmd[2] == 'v' ? Cmd::kMove : Cmd::kMotion;
    if (!parse_int(a1, &out->a) || !parse_int(a2, &out->b) || extra != nullptr) {
      return out->cmd == Cmd::kMove ? "move takes two numbers, x and y"
                                    : "motion takes two numbers, dx and dy";
    }
    return nullptr;
  }
  if (std::strcmp(cmd, "button") == 0) {
    out->cmd = Cmd::kButton;
    if (!parse_int(a1, &out->a) || (out->a != 1 && out->a != 2) || !parse_updown(a2, &out->flag) ||
        extra != nullptr) {
      return "button takes 1 or 2, then down or up";
    }
    return nullptr;
  }
  if (std::strcmp(cmd, "dump") == 0 || std::strcmp(cmd, "shot") == 0) {
    out->cmd = cmd[0] == 'd' ? Cmd::kDump : Cmd::kShot;
    if (a1 == nullptr || a2 != nullptr) {
      return out->cmd == Cmd::kDump ? "dump takes one file name" : "shot takes one file name";
    }
    out->file = a1;
    return nullptr;
  }
  if (std::strcmp(cmd, "quit") == 0) {
    out->cmd = Cmd::kQuit;
    return a1 == nullptr ? nullptr : "quit takes nothing after it";
  }
  if (std::strcmp(cmd, "focus") == 0) {
    out->cmd = Cmd::kFocus;
    if (a1 == nullptr || a2 != nullptr) return "focus takes in or out";
    if (std::strcmp(a1, "in") == 0) {
      // For "out" the flag keeps the false set above.
      out->flag = true;
    } else if (std::strcmp(a1, "out") != 0) {
      return "focus takes in or out";
    }
    return nullptr;
  }
  return "no such command (key, move, motion, button, focus, dump, shot, quit)";
}

}  // namespace

namespace hostimpl {

// Runs lines in file order, timed from the making of the window; until there is a window nothing
// runs.
void script_run_due() {
  if (script == nullptr || script_next >= script->size()) return;
  Video& v = video();
  if (v.window == nullptr) return;
  uint64_t elapsed_ms = (clock_us() - v.window_made_us) / 1000;
  bool ran = false;
  while (script_next < script->size()) {
    const ScriptLine& line = (*script)[script_next];
    // Stops at the first line that is not due. A line with an earlier time placed after it waits
    // for it and then follows at once.
    if (line.ms > elapsed_ms) break;
    // Key and mouse lines only queue events, which the pump handles after this function returns.
    // With a key and a dump both at 100 ms, the key runs in this pass and the dump in a later one,
    // after the key was handed out.
    if (line.cmd == Cmd::kDump && ran) break;  // in a pump of its own
    // Moved on before the command runs, so a failed dump or shot is reported once and not tried
    // again.
    ++script_next;
    ran = true;
    switch (line.cmd) {
      case Cmd::kKey:
        host_inject_key(line.a, line.flag);
        break;
      case Cmd::kMove:
        host_inject_mouse_move(line.a, line.b);
        break;
      case Cmd::kMotion:
        host_inject_mouse_motion(line.a, line.b);
        break;
      case Cmd::kButton:
        host_inject_mouse_button(line.a, line.flag);
        break;
      case Cmd::kFocus:
        host_inject_focus(line.flag);
        break;
      case Cmd::kQuit:
        host_inject_quit();
        break;
      case Cmd::kDump:
        if (!host_screen_write_dump(line.file.c_str())) {
          std::fprintf(stderr, "host: cannot write screen dump %s\n", line.file.c_str());
        }
        break;
      case Cmd::kShot:
        if (!host_window_write_ppm(line.file.c_str())) {
          std::fprintf(stderr, "host: cannot write window picture %s\n", line.file.c_str());
        }
        break;
    }
  }
}

uint64_t script_next_due_us() {
  if (script == nullptr || script_next >= script->size()) return UINT64_MAX;
  Video& v = video();
  // Without a window no line can fall due, so the answer is the same as for a finished script.
  if (v.window == nullptr) return UINT64_MAX;
  uint64_t due = v.window_made_us + uint64_t((*script)[script_next].ms) * 1000;
  uint64_t now = clock_us();
  // Compared before subtracting, since the values are unsigned. A window made at 5000000 us and a
  // line at 250 ms give 5250000; at 5100000 the answer is 150000.
  return due > now ? due - now : 0;
}

}  // namespace hostimpl

// All or nothing: lines gather in a local list that replaces the script only when the whole file
// was good. After a failure the script loaded before stays in use.
bool host_event_script_load(const char* path) {
  FILE* f = path != nullptr ? std::fopen(path, "r") : nullptr;
  if (f == nullptr) {
    std::fprintf(stderr, "host: cannot read event script %s\n", path != nullptr ? path : "(null)");
    return false;
  }
  std::vector<ScriptLine> lines;
  char text[1024];
  int number = 0;
  bool ok = true;
  while (std::fgets(text, sizeof text, f) != nullptr) {
    ++number;
    size_t len = std::strlen(text);
    // A full buffer without a newline means the line goes on, and its tail would be read as a line
    // of its own. The longest line that fits has 1022 characters and its newline.
    if (len == sizeof text - 1 && text[len - 1] != '\n' && !std::feof(f)) {
      std::fprintf(stderr, "host: %s:%d: line too long; the event script is not used\n", path,
                   number);
      ok = false;
      break;
    }
    ScriptLine line{};
    bool skip = false;
    // Kept for the message, because parse_line cuts up `text`.
    std::string copy = text;
    if (const char* why = parse_line(text, &line, &skip)) {
      while (!copy.empty() && (copy.back() == '\n' || copy.back() == '\r')) copy.pop_back();
      std::fprintf(stderr, "host: %s:%d: bad event line \"%s\": %s; the event script is not used\n",
                   path, number, copy.c_str(), why);
      ok = false;
      break;
    }
    if (!skip) lines.push_back(line);
  }
  std::fclose(f);
  if (!ok) return false;
  if (script == nullptr) script = new std::vector<ScriptLine>();
  *script = std::move(lines);
  // Times still count from the making of the window, not from this load, so lines whose time has
  // passed run at the next pumps.
  script_next = 0;
  return true;
}

// Also true while there is no window yet, when script_next_due_us reports nothing due.
bool host_event_script_pending() { return script != nullptr && script_next < script->size(); }
