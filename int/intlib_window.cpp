// The library opcodes for windows, text, images, fades, movies and files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/datafile.h"
#include "int/dialog.h"
#include "int/intlib.h"
#include "int/memdbg.h"
#include "int/window.h"
#include "int/windowpix.h"
#include "int/wintext.h"
#include "int/winupdate.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "sound/movie.h"
#include "sound/sfxlist.h"

namespace {

// Implements the script opcodes that manage windows and draw in them, print text, fade the
// palette, play movies, pick a file and split strings. Arguments come off the program's stack last
// one first, and results, where there are any, are pushed back. Select stores the window's index
// in the program and points the output at windowPrint, and print later sends its text through that
// output. Fades and the file list run to their end inside the handler with kProgBlocked set, while
// a movie only installs a wait function and returns. The handlers become reachable through
// intlibRegisterWindowOpcodes.
const char kModule[] = "intlib_window.cpp";

// A movie name with its added extension holds at most this many characters.
constexpr size_t kMovieNameMax = 99;
// An index into color_table, not a palette entry itself; it gives the colour of the file list.
constexpr int kWhite15 = 0x7FFF;
// The middle of the file list's title, not its left edge: op_selectfilelist subtracts half the
// title's width.
constexpr int kListX = 310;
constexpr int kListY = 200;

// A script's fade lasts at most this long: a longer one would hold the
// game up for good.
constexpr int kMaxFadeMs = 10000;

// The dark end of both fades: fadein starts from it and fadeout finishes on it. Nothing here
// writes to it.
uint8_t black_palette[kPaletteSize] = {};
int faded_in = 0;

// Pops the four scaled coordinates x, y, width, height (taken as they come).
struct Box {
  int x;
  int y;
  int width;
  int height;
};
// The script pushes x, y, width, height, so height comes off first. Each pop has its own
// statement, which fixes the order; keep it so if this is shortened.
Box pop_scaled_box(Program* p) {
  const int h = int32_t(programPopArg(p).value);
  const int w = int32_t(programPopArg(p).value);
  const int y = int32_t(programPopArg(p).value);
  const int x = int32_t(programPopArg(p).value);
  return {intlibScaleX(x), intlibScaleY(y), intlibScaleX(w), intlibScaleY(h)};
}

// The same four values without scaling, for display_at and playmovierect, whose coordinates go on
// unchanged.
Box pop_box(Program* p) {
  const int h = int32_t(programPopArg(p).value);
  const int w = int32_t(programPopArg(p).value);
  const int y = int32_t(programPopArg(p).value);
  const int x = int32_t(programPopArg(p).value);
  return {x, y, w, h};
}

std::string pop_text(Program* p) { return intlibValueText(p, programPopArg(p)); }

// The name lies below the box on the stack, so the box must be popped first. The program's own
// window index is not set here; that is done by select.
void op_create_window(Program* p) {
  const Box b = pop_scaled_box(p);
  const std::string name = pop_text(p);
  if (windowCreate(name.c_str(), b.x, b.y, b.width, b.height, color_table[0], 0) == -1)
    interpFail("%s", "Couldn't create window.");
}

void op_delete_window(Program* p) {
  const std::string name = pop_text(p);
  if (!windowDelete(name.c_str())) interpFail("Error deleting window %s\n", name.c_str());
  // The program's index may still mean the window just deleted, so it takes over the one that
  // windowSelectPrevious returns.
  p->window = windowSelectPrevious();
}

void op_select(Program* p) {
  const std::string name = intlibPopString(p, "Invalid type given to select");
  const int index = windowSelect(name.c_str());
  if (index == -1) interpFail("Error selecing window %s\n", name.c_str());
  // Stored only after the check for -1, so a failed select leaves the program with the window it
  // had.
  p->window = index;
  // From here on interpOutput, and with it the print opcode, writes to the window.
  interpSetOutputFunc(windowPrint);
}

void op_resize(Program* p) {
  const Box b = pop_scaled_box(p);
  const std::string name = pop_text(p);
  if (windowResize(name.c_str(), b.x, b.y, b.width, b.height) == -1)
    interpFail("%s", "Couldn't resize window.");
}

void op_scale(Program* p) {
  const Box b = pop_scaled_box(p);
  const std::string name = pop_text(p);
  if (windowScale(name.c_str(), b.x, b.y, b.width, b.height) == -1)
    interpFail("%s", "Couldn't scale window.");
}

void op_showwin(Program* p) {
  intlibSelectProgramWindow(p);
  windowDraw();
}

// Colours are given as red, green, blue and so popped as blue, green, red.
void op_fillwin(Program* p) {
  const float b = intlibPopColour(p, "Invalid blue value given to fillwin", true);
  const float g = intlibPopColour(p, "Invalid green value given to fillwin", true);
  const float r = intlibPopColour(p, "Invalid red value given to fillwin", true);
  intlibSelectProgramWindow(p);
  windowFill(r, g, b);
}

// The script gives x, y, width, height, then the three colours. Unlike the button opcodes, it
// passes the rectangle on without scaling.
void op_fillrect(Program* p) {
  const float b = intlibPopColour(p, "Invalid blue value given to fillrect", true);
  const float g = intlibPopColour(p, "Invalid green value given to fillrect", true);
  const float r = intlibPopColour(p, "Invalid red value given to fillrect", true);
  const int height = intlibPopInt(p, "Invalid arg 4 given to fillrect");
  const int width = intlibPopInt(p, "Invalid arg 3 given to fillrect");
  const int y = intlibPopInt(p, "Invalid arg 2 given to fillrect");
  const int x = intlibPopInt(p, "Invalid arg 1 given to fillrect");
  intlibSelectProgramWindow(p);
  windowFillRect(x, y, width, height, r, g, b);
}

void op_fillwin3x3(Program* p) {
  const std::string name = intlibMapName(intlibPopString(p, "Invalid type given to fillwin3x3"));
  int w = 0, h = 0;
  uint8_t* image = datafileLoadImage(name.c_str(), &w, &h);
  // Loading comes before the window is selected, so a missing file fails without touching the
  // selection.
  if (image == nullptr) interpFail("cannot load 3x3 file '%s'", name.c_str());
  intlibSelectProgramWindow(p);
  // A window may have no buffer; the drawing is then skipped, but the image is still freed below.
  if (uint8_t* buf = windowGetBuffer(); buf != nullptr)
    windowFill3x3(image, w, h, buf, windowGetWidth(), windowGetHeight());
  // The image belongs to this function once loaded, so it has to be freed on the way out.
  intmemFree(image, kModule, __LINE__);
}

void op_display(Program* p) {
  const std::string name = intlibMapName(intlibPopString(p, "Invalid type given to display"));
  intlibSelectProgramWindow(p);
  windowDisplay(name.c_str());
}

void op_display_at(Program* p) {
  const Box b = pop_box(p);
  const std::string name = intlibMapName(pop_text(p));
  windowDisplayFileAt(name.c_str(), b.x, b.y, b.width, b.height);
}

void op_displayraw(Program* p) {
  const std::string name = intlibMapName(intlibPopString(p, "Invalid type given to displayraw"));
  intlibSelectProgramWindow(p);
  windowDisplayRaw(name.c_str());
}

void op_loadpalettetable(Program* p) {
  const std::string name = intlibPopString(p, "Invalid type given to loadpalettetable");
  // The error text is data, never a format.
  if (!color_load_table(name.c_str())) interpFail("%s", color_error());
}

// A fade time from a script, within what a fade may take.
int fade_time(const char* opcode, int ms) {
  // Only the upper end is limited: 15000 becomes 10000 with a line in the debug log. Negative
  // times pass through, and fade treats them as 0.
  if (ms <= kMaxFadeMs) return ms;
  debug_printf("\n%s: a fade of %d ms is too long; it takes %d ms\n", opcode, ms, kMaxFadeMs);
  return kMaxFadeMs;
}

// From palette `from` to `to` over `ms`, pumping input once a pass.
void fade(const uint8_t* from, const uint8_t* to, float ms) {
  // A time of 0 or less gives a duration of 0. The loop then ends on its first pass, before the
  // division by duration, and the target palette is set at once.
  const uint32_t duration = uint32_t(ms > 0 ? ms : 0);
  const uint32_t start = get_time();
  // One less than the start, so the first pass differs from it and sets a palette even if the
  // clock has not moved.
  uint32_t previous = start - 1;
  uint8_t step[kPaletteSize];
  for (;;) {
    const uint32_t now = get_time();
    const uint32_t t = elapsed_between(now, start);
    if (t >= duration) break;
    // The palette is worked out again only when the clock has advanced; passes within the same
    // millisecond just wait.
    if (now != previous) {
      for (int i = 0; i < kPaletteSize; ++i)
        step[i] = uint8_t(int(from[i]) - int(t) * (int(from[i]) - int(to[i])) / int(duration));
      color_set_system_palette(step);
      previous = now;
    }
    wait_pass();
  }
  // The loop leaves before a step at full time is made, so the exact target is set here.
  color_set_system_palette(to);
}

void op_fadein(Program* p) {
  const int ms = fade_time("fadein", intlibPopInt(p, "Invalid type given to fadein\n"));
  // Set for the length of the fade, because fade keeps calling wait_pass; it must be cleared again
  // at the end.
  p->flags |= kProgBlocked;
  color_set_system_palette(black_palette);
  uint8_t target[kPaletteSize];
  // Works on a copy, so a change to color_palette during the waits cannot shift the target
  // halfway.
  memcpy(target, color_palette, kPaletteSize);
  fade(black_palette, target, float(ms));
  faded_in = 1;
  p->flags &= ~kProgBlocked;
}

void op_fadeout(Program* p) {
  const int ms = fade_time("fadeout", intlibPopInt(p, "Invalid type given to fadeout\n"));
  p->flags |= kProgBlocked;
  // Read before hiding, so that a pointer which was already hidden stays hidden after the fade.
  const int hidden = mouse_hidden();
  mouse_hide();
  uint8_t from[kPaletteSize];
  // Starts from the palette now on screen, not from color_palette. The copy is needed because fade
  // sets the system palette at every step, while its starting point has to stay fixed.
  memcpy(from, color_get_system_palette(), kPaletteSize);
  fade(from, black_palette, float(ms));
  if (!hidden) mouse_show();
  faded_in = 0;
  p->flags &= ~kProgBlocked;
}

void op_gotoxy(Program* p) {
  const int y = intlibPopInt(p, "Invalid operand given to gotoxy");
  const int x = intlibPopInt(p, "Invalid operand given to gotoxy");
  intlibSelectProgramWindow(p);
  windowGotoXY(x, y);
}

// Strings, floats and integers are printed as text; any other kind is popped and ignored.
void op_print(Program* p) {
  const ScriptValue v = programPopArg(p);
  intlibSelectProgramWindow(p);
  switch (valueKind(v.tag)) {
    case VT_STRING:
    case VT_FLOAT:
    case VT_INT:
      // The text is an argument of "%s", so a percent sign in a script's string is printed as it
      // stands.
      interpOutput("%s", intlibValueText(p, v).c_str());
      break;
    default:
      break;
  }
}

// The script gives text, x, y, width, height, alignment. The message numbers follow that order, so
// the first pop reports arg 6.
void op_format(Program* p) {
  const int alignment = intlibPopInt(p, "Invalid arg 6 given to format\n");
  const int height = intlibPopInt(p, "Invalid arg 5 given to format\n");
  const int width = intlibPopInt(p, "Invalid arg 4 given to format\n");
  const int y = intlibPopInt(p, "Invalid arg 3 given to format\n");
  const int x = intlibPopInt(p, "Invalid arg 2 given to format\n");
  const std::string text = intlibPopString(p, "Invalid arg 1 given to format\n");
  if (!windowFormatText(text.c_str(), x, y, width, height, alignment))
    interpFail("%s", "Error formatting message\n");
}

void op_printrect(Program* p) {
  const ScriptValue a = programPopArg(p);
  // A value above 2 is refused with the same message as a wrong kind, before the other arguments
  // are popped.
  if (valueKind(a.tag) != VT_INT || a.value > 2)
    interpFail("%s", "Invalid arg 3 given to printrect, expecting int");
  const int width = intlibPopInt(p, "Invalid arg 2 given to printrect, expecting int");
  const std::string text = pop_text(p);
  intlibSelectProgramWindow(p);
  if (!windowPrintRect(text.c_str(), width, int(a.value))) interpFail("%s", "Error in printrect");
}

void op_setfont(Program* p) {
  if (!windowSetFont(intlibPopInt(p, "Invalid arg 1 given to setfont")))
    interpFail("%s", "Error setting font");
}

void op_setflags(Program* p) {
  if (!windowSetTextFlags(intlibPopInt(p, "Invalid arg 1 given to setflags")))
    interpFail("%s", "Error setting text flags");
}

void op_settextcolor(Program* p) {
  const float b = intlibPopColour(p, "Invalid type given to settextcolor", false);
  const float g = intlibPopColour(p, "Invalid type given to settextcolor", false);
  const float r = intlibPopColour(p, "Invalid type given to settextcolor", false);
  if (!windowSetTextColor(r, g, b)) interpFail("%s", "Error setting text color");
}

void op_sethighlightcolor(Program* p) {
  const float b = intlibPopColour(p, "Invalid type given to sethighlightcolor", false);
  const float g = intlibPopColour(p, "Invalid type given to sethighlightcolor", false);
  const float r = intlibPopColour(p, "Invalid type given to sethighlightcolor", false);
  if (!windowSetHighlightColor(r, g, b)) interpFail("%s", "Error setting text highlight color");
}

void op_stopmovie(Program* p) {
  windowStopMovie();
  p->flags |= kProgStopRun;
}

// The program waits while a dialogue level above the first is open, else
// while the movie plays.
int movie_wait(Program* /*p*/) {
  // An open dialogue is enough to keep the program waiting, even after the movie has ended.
  if (dialogGetLevel() > 0) return 1;
  return moviePlaying();
}

// The name with ".mve" added when it has no '.', cut to its buffer.
std::string movie_name(const std::string& name) {
  // The cut comes before the search for '.', so a dot beyond the first 99 characters does not
  // count.
  std::string out = name.substr(0, kMovieNameMax);
  // "intro" becomes "intro.mve". A name of 99 characters without a dot is cut to 95, so that the
  // four added characters bring it back to 99.
  if (out.find('.') == std::string::npos) out = out.substr(0, kMovieNameMax - 4) + ".mve";
  return out;
}

// Shared by both movie opcodes. The function is stored before the flag is set, so the flag never
// announces a wait that has no function.
void start_movie_wait(Program* p) {
  p->waitFunc = movie_wait;
  p->flags |= kProgWaiting;
}

void op_playmovie(Program* p) {
  const std::string name = movie_name(intlibPopString(p, "Invalid arg given to playmovie"));
  intlibSelectProgramWindow(p);
  start_movie_wait(p);
  // The extension is added first and the complete file name is mapped afterwards.
  if (!windowPlayMovie(intlibMapName(name).c_str())) interpFail("%s", "Error playing movie");
}

void op_movieflags(Program* p) {
  if (!windowSetMovieFlags(int32_t(programPopArg(p).value)))
    interpFail("%s", "Error setting movie flags\n");
}

// The rectangle lies above the name on the stack and is used without scaling.
void op_playmovierect(Program* p) {
  const Box b = pop_box(p);
  const std::string name = movie_name(intlibPopString(p, "Invalid arg given to playmovie"));
  intlibSelectProgramWindow(p);
  start_movie_wait(p);
  if (!windowPlayMovieRect(intlibMapName(name).c_str(), b.x, b.y, b.width, b.height))
    interpFail("%s", "Error playing movie");
}

// Pushes the chosen file name, or the integer 0 when there is no list or nothing was chosen, so a
// script can tell the two by kind. Both ways out must clear kProgBlocked.
void op_selectfilelist(Program* p) {
  const std::string pattern = intlibPopString(p, "Error, invalid arg 2 given to selectfilelist");
  const std::string title = intlibPopString(p, "Error, invalid arg 1 given to selectfilelist");
  p->flags |= kProgBlocked;
  int count = 0;
  char** names = get_sorted_file_list(intlibMapName(pattern).c_str(), &count);
  if (names == nullptr) {
    programPushInt(p, 0);
    p->flags &= ~kProgBlocked;
    return;
  }
  // Centres on the title: one 120 pixels wide puts the list at 310 - 60 = 250.
  const int x = kListX - text_width(title.c_str()) / 2;
  const int chosen = win_list_select(title.c_str(), names, count, nullptr, x, kListY,
                                     color_table[kWhite15] | 0x10000);
  if (chosen == -1) {
    programPushInt(p, 0);
  } else {
    // The name is part of the list, so it has to be pushed before the list is freed.
    programPushString(p, names[chosen]);
  }
  free_sorted_file_list(names, count);
  p->flags &= ~kProgBlocked;
}

// Returns one token per call; the script passes the previous token back to get the next, or 0 to
// start. With "a,b,c" and 44, the code of ',', 0 gives "a", "a" gives "b", "b" gives "c", and "c"
// gives the integer 0 for the end.
void op_tokenize(Program* p) {
  const int separator = intlibPopInt(p, "Error, invalid arg 3 to tokenize.");
  const ScriptValue prev = programPopArg(p);
  std::string previous;
  bool first = false;
  if (valueKind(prev.tag) == VT_INT) {
    if (prev.value != 0)
      interpFail("%s", "Error, invalid arg 2 to tokenize. (only accept 0 for int value)");
    first = true;
  } else if (valueKind(prev.tag) == VT_STRING) {
    const char* t = programGetString(p, prev.tag, prev.value);
    previous = t != nullptr ? t : "";
  } else {
    interpFail("%s", "Error, invalid arg 2 to tokenize. (string)");
  }
  const std::string text = intlibPopString(p, "Error, invalid arg 1 to tokenize.");
  const char s = char(separator);
  size_t start = 0;
  if (!first) {
    const size_t found = text.find(previous);
    if (found == std::string::npos) {
      programPushInt(p, 0);
      return;
    }
    // Searches from behind the previous token. For "a" in "a,b,c" that is position 1, where the
    // separator stands, so the next token starts at 2. No separator there means that the previous
    // token was the last.
    const size_t next = text.find(s, found + previous.size());
    if (next == std::string::npos) {
      programPushInt(p, 0);
      return;
    }
    start = next + 1;
  }
  // The last token has no separator after it and runs to the end of the text. If the text ends in
  // a separator, start equals its length, which substr allows, and the token is an empty string
  // rather than 0.
  const size_t end = text.find(s, start);
  programPushString(
      p, text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
}

}  // namespace

// Covers 0x8062 to 0x807C in one run, then 0x809F and 0x80A0 for the file list and tokenize. The
// numbers are what scripts carry, so they must stay with their handlers.
void intlibRegisterWindowOpcodes() {
  interpRegisterOpcode(0x8062, op_create_window);
  interpRegisterOpcode(0x8063, op_delete_window);
  interpRegisterOpcode(0x8064, op_select);
  interpRegisterOpcode(0x8065, op_resize);
  interpRegisterOpcode(0x8066, op_scale);
  interpRegisterOpcode(0x8067, op_showwin);
  interpRegisterOpcode(0x8068, op_fillwin);
  interpRegisterOpcode(0x8069, op_fillrect);
  interpRegisterOpcode(0x806A, op_fillwin3x3);
  interpRegisterOpcode(0x806B, op_display);
  interpRegisterOpcode(0x806C, op_display_at);
  interpRegisterOpcode(0x806D, op_displayraw);
  interpRegisterOpcode(0x806E, op_loadpalettetable);
  interpRegisterOpcode(0x806F, op_fadein);
  interpRegisterOpcode(0x8070, op_fadeout);
  interpRegisterOpcode(0x8071, op_gotoxy);
  interpRegisterOpcode(0x8072, op_print);
  interpRegisterOpcode(0x8073, op_format);
  interpRegisterOpcode(0x8074, op_printrect);
  interpRegisterOpcode(0x8075, op_setfont);
  interpRegisterOpcode(0x8076, op_setflags);
  interpRegisterOpcode(0x8077, op_settextcolor);
  interpRegisterOpcode(0x8078, op_sethighlightcolor);
  interpRegisterOpcode(0x8079, op_stopmovie);
  interpRegisterOpcode(0x807A, op_playmovie);
  interpRegisterOpcode(0x807B, op_movieflags);
  interpRegisterOpcode(0x807C, op_playmovierect);
  interpRegisterOpcode(0x809F, op_selectfilelist);
  interpRegisterOpcode(0x80A0, op_tokenize);
}
