// The library opcodes of script dialogue: levels, replies and options, the
// look of the reply and option windows, running the conversation, the timed
// message and the resume position.
#include <string>

#include "int/dialog.h"
#include "int/intlib.h"

namespace {

// The position sayEnd starts from, and the timed message's seconds.
int start_position = 0;
int message_timeout = 0;

// A string argument's text, or none for anything else.
struct OptionalText {
  // Keeps an empty string apart from no string at all: the first reaches the dialogue as "", the
  // second as null.
  bool given;
  std::string text;
  // The pointer is into this object, so it is good only while the object lives.
  const char* get() const { return given ? text.c_str() : nullptr; }
};

OptionalText pop_optional_text(Program* p) {
  // The text is copied out at once, so the result does not depend on the program's string storage
  // during later pops.
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) != VT_STRING) return {false, ""};
  const char* text = programGetString(p, v.tag, v.value);
  return {true, text != nullptr ? text : ""};
}

// Runs a blocking step with the program's blocked flag set.
template <typename Step>
int blocking(Program* p, Step step) {
  // The callers raise their errors only after this function has returned, so the flag is already
  // down when interpFail runs.
  p->flags |= kProgBlocked;
  const int result = step();
  p->flags &= ~kProgBlocked;
  return result;
}

void op_quit(Program*) {
  if (dialogQuit() != 0) interpFail("%s", "Error quitting option.");
}

void op_say_end(Program* p) {
  // Uses the position that the last start opcode stored. The result is dropped, so a failure here
  // raises no script error.
  blocking(p, [] { return dialogEnd(start_position); });
}

void start(Program* p, int position) {
  // Stored before the conversation starts and kept even if the start fails, because op_say_end
  // reads it later.
  start_position = position;
  if (blocking(p, [p] { return dialogStart(p); }) != 0) interpFail("%s", "Error starting dialog.");
}

void op_start(Program* p) { start(p, 0); }

void op_start_at(Program* p) { start(p, int32_t(programPopArg(p).value)); }

void op_set_title(Program* p) {
  const OptionalText title = pop_optional_text(p);
  if (dialogSetTitle(title.get()) != 0) interpFail("%s", "Error setting title.");
}

void op_goto_reply(Program* p) {
  const OptionalText name = pop_optional_text(p);
  if (dialogGotoReply(name.get()) != 0)
    interpFail("Error during goto, couldn't find reply target %s\n",
               name.given ? name.text.c_str() : "(null)");
}

void op_add_reply(Program* p) {
  // The script gives the name first and the text second, so the text is on top of the stack.
  const OptionalText text = pop_optional_text(p);
  const OptionalText name = pop_optional_text(p);
  if (blocking(p, [&] { return dialogAddReply(name.get(), text.get()); }) != 0)
    interpFail("%s", "Error setting option.");
}

void op_say_option(Program* p) {
  const ScriptValue target = programPopArg(p);
  const OptionalText text = pop_optional_text(p);
  // Starts as a failure, so a procedure index that is refused below ends in the same error as a
  // failed call.
  int result = 1;
  // The target's kind decides what choosing the option does: a string names the reply to go to, an
  // integer is a procedure index. With a procCount of 5, index 4 is accepted while 5 and -1 are
  // refused.
  if (valueKind(target.tag) == VT_STRING) {
    const char* name = programGetString(p, target.tag, target.value);
    const std::string reply = name != nullptr ? name : "";
    result = blocking(p, [&] { return dialogAddGotoOption(text.get(), reply.c_str()); });
  } else if (valueKind(target.tag) == VT_INT) {
    const int32_t procedure = int32_t(target.value);
    // An index the program does not have is refused here, not when chosen.
    if (procedure >= 0 && uint32_t(procedure) < p->procCount)
      result = blocking(p, [&] { return dialogAddProcOption(text.get(), procedure); });
  } else {
    interpFail("%s", "Invalid arg 2 to sayOption");
  }
  if (result != 0) interpFail("%s", "Error setting option.");
}

void op_show_message(Program* p) {
  // The text is popped before the title. The time shown comes from the last op_message_timeout,
  // not from an argument of this opcode.
  const OptionalText text = pop_optional_text(p);
  const OptionalText title = pop_optional_text(p);
  if (blocking(p, [&] { return dialogShowMessage(title.get(), text.get(), message_timeout); }) != 0)
    interpFail("%s", "Error setting option.");
}

using WindowSetter = int (*)(int x, int y, int width, int height, const char* image);

// x, y, width, height and an image file (a string, or the integer 0 for none).
void set_window(Program* p, WindowSetter setter, const char* bad_image, const char* failed) {
  // All five arguments are popped before the image is judged, last argument first.
  const ScriptValue image = programPopArg(p);
  const int height = int32_t(programPopArg(p).value);
  const int width = int32_t(programPopArg(p).value);
  const int y = int32_t(programPopArg(p).value);
  const int x = int32_t(programPopArg(p).value);
  std::string file;
  // Tracks whether an image was given, since the mapped name can be empty: a string is then passed
  // on as "", while the integer 0 is passed as null.
  bool has_file = false;
  if (valueKind(image.tag) == VT_STRING) {
    const char* name = programGetString(p, image.tag, image.value);
    file = intlibMapName(name != nullptr ? name : "");
    has_file = true;
  } else if (valueKind(image.tag) != VT_INT || image.value != 0) {
    interpFail("%s", bad_image);
  }
  // The setter gets a pointer into a local string, valid only for the length of the call.
  if (setter(x, y, width, height, has_file ? file.c_str() : nullptr) != 0) interpFail("%s", failed);
}

void op_reply_window(Program* p) {
  set_window(p, dialogSetReplyWindow, "Invalid arg 5 given to sayreplywindow",
             "Error setting reply window");
}

void op_option_window(Program* p) {
  set_window(p, dialogSetOptionWindow, "Invalid arg 5 given to sayoptionwindow",
             "Error setting option window");
}

void op_border(Program* p) {
  // Unlike the window coordinates, both values must be integers, and y is checked before x.
  const int y = intlibPopInt(p, "Invalid arg 2 given to sayborder");
  const int x = intlibPopInt(p, "Invalid arg 1 given to sayborder");
  if (dialogSetBorder(x, y) != 0) interpFail("%s", "Error setting dialog border");
}

using ScrollSetter = int (*)(int x, int y, const char* image1, const char* image2,
                             const char* image3, const char* image4, int flag);

constexpr int kScrollImages = 4;
constexpr int32_t kNoImageFlag = -1;  // the fourth image only: no image, the flag set

// x, y and four images, each a string or 0; the fourth may be -1.
void set_scroll(Program* p, ScrollSetter setter, const char* name, const char* failed) {
  std::string files[kScrollImages];
  bool given[kScrollImages] = {};
  int flag = 0;
  // Counts down because the fourth image is on top of the stack; the files array thus ends up in
  // the script's order. For a file, 0, 0 and -1, the first image is given, the other three are
  // null and the flag is 1.
  for (int i = kScrollImages - 1; i >= 0; --i) {
    const ScriptValue v = programPopArg(p);
    const bool last = i == kScrollImages - 1;
    const ValueType kind = valueKind(v.tag);
    if (kind == VT_STRING) {
      const char* text = programGetString(p, v.tag, v.value);
      files[i] = intlibMapName(text != nullptr ? text : "");
      given[i] = true;
    } else if (kind == VT_INT && v.value == 0) {
    } else if (kind == VT_INT && last && int32_t(v.value) == kNoImageFlag) {
      flag = 1;
    } else if (kind == VT_INT || last) {
      // An integer other than 0 is an error here, including -1 in any place but the fourth.
      interpFail("Invalid arg %d given to %s", i + 1, name);
    }
  }
  const int y = int32_t(programPopArg(p).value);
  const int x = int32_t(programPopArg(p).value);
  // The pointers lead into the local files array, which outlives the setter call.
  auto image = [&](int i) { return given[i] ? files[i].c_str() : nullptr; };
  if (setter(x, y, image(0), image(1), image(2), image(3), flag) != 0) interpFail("%s", failed);
}

void op_scroll_up(Program* p) {
  set_scroll(p, dialogSetScrollUp, "sayscrollup", "Error setting scroll up");
}

void op_scroll_down(Program* p) {
  set_scroll(p, dialogSetScrollDown, "sayscrolldown", "Error setting scroll down");
}

void op_spacing(Program* p) {
  const int pixels = intlibPopInt(p, "Invalid arg 1 given to saysetspacing");
  if (dialogSetOptionSpacing(pixels) != 0) interpFail("%s", "Error setting option spacing");
}

using ColourSetter = int (*)(float r, float g, float b);

void set_colour(Program* p, ColourSetter setter, const char* bad, const char* failed) {
  // Blue is popped first because it was pushed last. Integer 1 is not allowed here, so a script
  // must write full strength as 1.0, though a plain 0 passes.
  const float b = intlibPopColour(p, bad, false);
  const float g = intlibPopColour(p, bad, false);
  const float r = intlibPopColour(p, bad, false);
  if (setter(r, g, b) != 0) interpFail("%s", failed);
}

void op_option_colour(Program* p) {
  set_colour(p, dialogSetOptionColor, "Invalid type given to sayoptioncolor",
             "Error setting option color");
}

void op_reply_colour(Program* p) {
  set_colour(p, dialogSetReplyColor, "Invalid type given to sayreplycolor",
             "Error setting reply color");
}

void op_restart(Program*) {
  if (dialogRestart() != 0) interpFail("%s", "Error restarting option");
}

void op_last_pos(Program* p) { programPushInt(p, dialogGetLastPos()); }

// Both flag opcodes set the option alignment word.
void op_reply_flags(Program* p) {
  const int flags = intlibPopInt(p, "Invalid arg 1 given to sayreplyflags");
  // This setter reports failure as 0, the reverse of the other dialogue setters here, so the test
  // must not be changed to match them.
  if (dialogSetTextFlags(flags) == 0) interpFail("%s", "Error setting reply flags");
}

void op_option_flags(Program* p) {
  const int flags = intlibPopInt(p, "Invalid arg 1 given to sayoptionflags");
  if (dialogSetTextFlags(flags) == 0) interpFail("%s", "Error setting option flags");
}

// Stays in force for later messages until a script sets it again or the opcodes are registered
// anew.
void op_message_timeout(Program* p) { message_timeout = int32_t(programPopArg(p).value); }

}  // namespace

void intlibRegisterDialogOpcodes() {
  // The two settings live outside any program, so they are reset here; otherwise a new start of
  // the interpreter would inherit the position and timeout of the previous one.
  start_position = 0;
  message_timeout = 0;
  interpRegisterOpcode(0x804C, op_quit);
  interpRegisterOpcode(0x804D, op_say_end);
  interpRegisterOpcode(0x804E, op_start);
  interpRegisterOpcode(0x804F, op_start_at);
  interpRegisterOpcode(0x8050, op_set_title);
  interpRegisterOpcode(0x8051, op_goto_reply);
  interpRegisterOpcode(0x8052, op_add_reply);
  interpRegisterOpcode(0x8053, op_say_option);
  interpRegisterOpcode(0x8054, op_show_message);
  interpRegisterOpcode(0x8055, op_reply_window);
  interpRegisterOpcode(0x8056, op_option_window);
  interpRegisterOpcode(0x8057, op_border);
  interpRegisterOpcode(0x8058, op_scroll_up);
  interpRegisterOpcode(0x8059, op_scroll_down);
  interpRegisterOpcode(0x805A, op_spacing);
  interpRegisterOpcode(0x805B, op_option_colour);
  interpRegisterOpcode(0x805C, op_reply_colour);
  interpRegisterOpcode(0x805D, op_restart);
  interpRegisterOpcode(0x805E, op_last_pos);
  interpRegisterOpcode(0x805F, op_reply_flags);
  interpRegisterOpcode(0x8060, op_option_flags);
  interpRegisterOpcode(0x8061, op_message_timeout);
}
