// The library opcodes for regions, buttons, the mouse, named events and keys.
#include <algorithm>
#include <string>

#include "int/intlib.h"
#include "int/mousemgr.h"
#include "int/nevs.h"
#include "int/winbutton.h"
#include "int/window.h"
#include "int/winregion.h"
#include "platform/mouse.h"

namespace {

// Implements the script opcodes that put regions and buttons on a window, drive the mouse pointer,
// raise named events and bind keys. A handler takes its arguments off the program's stack, last
// one first, and hands them to the window, mouse, event or key code. Many handlers first call
// intlibSelectProgramWindow, so that the name they look up or add belongs to the running program's
// window. Bad arguments and refused calls end in interpFail with a message for the script's
// writer. The handlers are local to this file and reach the interpreter through
// intlibRegisterRegionOpcodes, which has to run before a script uses them.
constexpr int kAllKeys = -1;
// The name of "every region" / "every button".
constexpr int32_t kAll = -1;

// Takes a value of whatever kind and turns it into text, where intlibPopString is given a message
// for a wrong kind.
std::string pop_text(Program* p) { return intlibValueText(p, programPopArg(p)); }

// The count covers stack elements, not points: two for a point plus one for the name. A triangle
// is pushed as name, x1, y1, x2, y2, x3, y3, 7. Popping runs backwards, so the points reach the
// window last one first, and y comes off before x.
void op_addregion(Program* p) {
  int count = intlibPopInt(p, "Invalid number of elements given to region");
  if (count < 2) interpFail("%s", "addregion call without enough points!");
  intlibSelectProgramWindow(p);
  // Room for the points the stack can hold at most; a forged count runs
  // into the stack's end below instead of a huge allocation.
  windowStartRegion(std::min(count, p->dataPos / kCellSize) / 2);
  // With 7 elements the loop takes three pairs and leaves 1, which stands for the name still on
  // the stack. With 6 it ends at 0, so there is no name to pop and the opcode fails.
  while (count >= 2) {
    const int y = intlibPopInt(p, "Invalid y value given to region");
    const int x = intlibPopInt(p, "Invalid x value given to region");
    windowAddRegionPoint(intlibScaleX(x), intlibScaleY(y), 1);
    count -= 2;
  }
  if (count == 0) interpFail("%s", "Unnamed regions not allowed\n");
  // The name lies below the points, so it can be popped only after all of them. The integer 0 is
  // accepted as "no name" and skips windowNameRegion.
  const ScriptValue name = programPopArg(p);
  if (valueKind(name.tag) == VT_INT && name.value != 0)
    interpFail("%s", "Invalid name given to region");
  if (valueKind(name.tag) == VT_STRING) windowNameRegion(programGetString(p, name.tag, name.value));
  // Closes the region begun by windowStartRegion, so points and name must be in place before it.
  windowEndRegion();
}

void op_addregionflag(Program* p) {
  const int flags = intlibPopInt(p, "Invalid arg 2 given to addregionflag");
  const std::string name = intlibPopString(p, "Invalid arg 1 given to addregionflag");
  if (!windowSetRegionFlag(name.c_str(), flags))
    interpFail("Error setting flag on region %s", name.c_str());
}

// The script gives name, enter, leave, press, release, and the pops run the other way. The numbers
// in the messages follow the script's order, which is why the first pop speaks of procedure 4. The
// program goes along with the procedure numbers, because a number means something only within its
// own program.
void op_addregionproc(Program* p) {
  const int release = intlibPopInt(p, "Invalid procedure 4 name given to addregionproc");
  const int press = intlibPopInt(p, "Invalid procedure 3 name given to addregionproc");
  const int leave = intlibPopInt(p, "Invalid procedure 2 name given to addregionproc");
  const int enter = intlibPopInt(p, "Invalid procedure 1 name given to addregionproc");
  const std::string name = intlibPopString(p, "Invalid name given to addregionproc");
  intlibSelectProgramWindow(p);
  if (!windowSetRegionProcs(name.c_str(), p, enter, leave, press, release))
    interpFail("Error setting procedures to region %s\n", name.c_str());
}

// The right button has just press and release procedures; enter and leave belong to addregionproc.
void op_addregionrightproc(Program* p) {
  const int release = intlibPopInt(p, "Invalid procedure 2 name given to addregionrightproc");
  const int press = intlibPopInt(p, "Invalid procedure 1 name given to addregionrightproc");
  const std::string name = intlibPopString(p, "Invalid name given to addregionrightproc");
  intlibSelectProgramWindow(p);
  if (!windowSetRegionRightProcs(name.c_str(), p, press, release))
    interpFail("Error setting right button procedures to region %s\n", name.c_str());
}

// Takes a region's name, or the integer -1 for every region. Any other integer is refused before a
// window is selected or anything removed.
void op_deleteregion(Program* p) {
  const ScriptValue v = programPopArg(p);
  // The stored value is cast to a signed 32-bit number so that it can be compared with -1.
  if (valueKind(v.tag) == VT_INT && int32_t(v.value) != kAll)
    interpFail("%s", "Invalid type given to deleteregion");
  intlibSelectProgramWindow(p);
  if (valueKind(v.tag) == VT_STRING) {
    windowRemoveRegion(programGetString(p, v.tag, v.value));
  } else {
    // A null name is how windowRemoveRegion is told to remove them all.
    windowRemoveRegion(nullptr);
  }
}

// The event is popped without a check of its kind, and the name may be any value that can be
// turned into text.
void op_activateregion(Program* p) {
  const int event = int32_t(programPopArg(p).value);
  const std::string name = pop_text(p);
  windowActivateRegion(name.c_str(), event);
}

void op_checkregion(Program* p) {
  const std::string name = intlibPopString(p, "Invalid arg 1 given to checkregion();\n");
  // Leaves one value in place of the one popped, so a script can test the result directly.
  programPushInt(p, windowRegionExists(name.c_str()));
}

// Position and size are both scaled: x and width by the horizontal scale, y and height by the
// vertical one. Keep the pairs together, or a button loses its proportions when the two scales
// differ.
void op_addbutton(Program* p) {
  const int height = intlibPopInt(p, "Invalid height given to addbutton");
  const int width = intlibPopInt(p, "Invalid width given to addbutton");
  const int y = intlibPopInt(p, "Invalid y given to addbutton");
  const int x = intlibPopInt(p, "Invalid x given to addbutton");
  const std::string name = intlibPopString(p, "Invalid name given to addbutton");
  intlibSelectProgramWindow(p);
  windowAddButton(name.c_str(), intlibScaleX(x), intlibScaleY(y), intlibScaleX(width),
                  intlibScaleY(height), 0);
}

void op_addbuttontext(Program* p) {
  const std::string text = intlibPopString(p, "Invalid text string given to addbuttontext");
  const std::string name = intlibPopString(p, "Invalid name given to addbuttontext");
  intlibSelectProgramWindow(p);
  if (!windowSetButtonText(name.c_str(), text.c_str()))
    interpFail("Error setting text to button %s\n", name.c_str());
}

void op_addbuttonflag(Program* p) {
  const int flags = intlibPopInt(p, "Invalid arg 2 given to addbuttonflag");
  const std::string name = intlibPopString(p, "Invalid arg 1 given to addbuttonflag");
  if (!windowSetButtonFlag(name.c_str(), flags))
    interpFail("Error setting flag on button %s", name.c_str());
}

// An image file of addbuttongfx: a mapped name, or none for the integer 0.
bool pop_image_file(Program* p, std::string* out) {
  // The value is popped before its kind is known, so it is used up whether or not there is an
  // image.
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) == VT_STRING) {
    const char* t = programGetString(p, v.tag, v.value);
    *out = intlibMapName(t != nullptr ? t : "");
    return true;
  }
  // False tells the caller to pass a null pointer, which is different from a string that happens
  // to be empty. The function ends in interpFail without a return, so it relies on that call not
  // coming back.
  if (valueKind(v.tag) == VT_INT && v.value == 0) return false;
  interpFail("%s", "Invalid filename given to addbuttongfx");
}

// The script gives name, down, up, hover. The three strings are locals of this function, so the
// pointers handed on stay valid for the whole call.
void op_addbuttongfx(Program* p) {
  std::string hover, up, down;
  const bool has_hover = pop_image_file(p, &hover);
  const bool has_up = pop_image_file(p, &up);
  const bool has_down = pop_image_file(p, &down);
  const std::string name = intlibPopString(p, "Invalid name given to addbuttongfx");
  intlibSelectProgramWindow(p);
  if (!windowSetButtonGraphics(name.c_str(), has_down ? down.c_str() : nullptr,
                               has_up ? up.c_str() : nullptr, has_hover ? hover.c_str() : nullptr))
    interpFail("Error setting graphics to button %s\n", name.c_str());
}

// Same stack layout as addregionproc: name, enter, leave, press, release, popped from the end.
void op_addbuttonproc(Program* p) {
  const int release = intlibPopInt(p, "Invalid procedure 4 name given to addbuttonproc");
  const int press = intlibPopInt(p, "Invalid procedure 3 name given to addbuttonproc");
  const int leave = intlibPopInt(p, "Invalid procedure 2 name given to addbuttonproc");
  const int enter = intlibPopInt(p, "Invalid procedure 1 name given to addbuttonproc");
  const std::string name = intlibPopString(p, "Invalid name given to addbuttonproc");
  intlibSelectProgramWindow(p);
  if (!windowSetButtonProcs(name.c_str(), p, enter, leave, press, release))
    interpFail("Error setting procedures to button %s\n", name.c_str());
}

void op_addbuttonrightproc(Program* p) {
  const int release = intlibPopInt(p, "Invalid procedure 2 name given to addbuttonrightproc");
  const int press = intlibPopInt(p, "Invalid procedure 1 name given to addbuttonrightproc");
  const std::string name = intlibPopString(p, "Invalid name given to addbuttonrightproc");
  intlibSelectProgramWindow(p);
  if (!windowSetButtonRightProcs(name.c_str(), p, press, release))
    interpFail("Error setting right button procedures to button %s\n", name.c_str());
}

// Takes a name or -1 like deleteregion, but here the window code reports a result, and a refusal
// fails the script.
void op_deletebutton(Program* p) {
  const ScriptValue v = programPopArg(p);
  if (valueKind(v.tag) == VT_INT && int32_t(v.value) != kAll)
    interpFail("%s", "Invalid type given to delete button");
  intlibSelectProgramWindow(p);
  const char* name = valueKind(v.tag) == VT_STRING ? programGetString(p, v.tag, v.value) : nullptr;
  if (!windowDeleteButton(name)) interpFail("%s", "Error deleting button");
}

void op_hidemouse(Program* /*p*/) { mouse_hide(); }

void op_showmouse(Program* /*p*/) { mouse_show(); }

// The script gives file, x, y of the hot spot; y is popped first.
void op_mouseshape(Program* p) {
  const int hot_y = intlibPopInt(p, "Invalid arg 3 given to mouseshape");
  const int hot_x = intlibPopInt(p, "Invalid arg 2 given to mouseshape");
  const std::string file = intlibPopString(p, "Invalid filename given to mouseshape");
  if (!mouseSetStaticShape(file.c_str(), hot_x, hot_y))
    interpFail("%s", "Error loading mouse shape.");
}

// The procedure is a fallback: it runs only when windowRefreshMouse returns false, and 0 means
// that there is none.
void op_refreshmouse(Program* p) {
  const int procedure = intlibPopInt(p, "Invalid arg 1 given to refreshmouse");
  if (!windowRefreshMouse() && procedure != 0) programRunEvent(p, procedure);
}

// The opcode is registered so that a script using it stops with a clear message.
void op_setglobalmousefunc(Program* /*p*/) { interpFail("%s", "setglobalmousefunc not defined"); }

// Differs from addnamedhandler only in the last argument of nevs_addevent, 0 here and 1 there. The
// procedure number is taken without a check of its kind.
void op_addnamedevent(Program* p) {
  const int procedure = int32_t(programPopArg(p).value);
  const std::string name = intlibPopString(p, "Invalid type given to addnamedevent");
  nevs_addevent(name.c_str(), p, procedure, 0);
}

void op_addnamedhandler(Program* p) {
  const int procedure = int32_t(programPopArg(p).value);
  const std::string name = intlibPopString(p, "Invalid type given to addnamedhandler");
  nevs_addevent(name.c_str(), p, procedure, 1);
}

void op_clearnamed(Program* p) {
  nevs_clearevent(intlibPopString(p, "Invalid type given to clearnamed").c_str());
}

void op_signalnamed(Program* p) {
  nevs_signal(intlibPopString(p, "Invalid type given to signalnamed").c_str());
}

// A key is either -1, for all keys, or an index from 0 to kKeyBindings - 1. The range is checked
// before binding, so intlibBindKey gets no other value from here.
void op_addkey(Program* p) {
  const int procedure = intlibPopInt(p, "Invalid arg 2 given to addkey");
  const int key = intlibPopInt(p, "Invalid arg 1 given to addkey");
  if (key != kAllKeys && (key < 0 || key >= kKeyBindings)) interpFail("%s", "Key out of range");
  intlibBindKey(key, p, procedure);
}

void op_deletekey(Program* p) {
  const int key = intlibPopInt(p, "Invalid arg 1 given to deletekey");
  if (key != kAllKeys && (key < 0 || key >= kKeyBindings)) interpFail("%s", "Key out of range");
  // Unbinding is a binding to no program with procedure 0, so -1 clears all keys at once.
  intlibBindKey(key, nullptr, 0);
}

}  // namespace

// Ties the opcodes 0x807F to 0x8097, without a gap, to their handlers. The number selects the
// handler, so changing one changes what existing scripts do.
void intlibRegisterRegionOpcodes() {
  interpRegisterOpcode(0x807F, op_addregion);
  interpRegisterOpcode(0x8080, op_addregionflag);
  interpRegisterOpcode(0x8081, op_addregionproc);
  interpRegisterOpcode(0x8082, op_addregionrightproc);
  interpRegisterOpcode(0x8083, op_deleteregion);
  interpRegisterOpcode(0x8084, op_activateregion);
  interpRegisterOpcode(0x8085, op_checkregion);
  interpRegisterOpcode(0x8086, op_addbutton);
  interpRegisterOpcode(0x8087, op_addbuttontext);
  interpRegisterOpcode(0x8088, op_addbuttonflag);
  interpRegisterOpcode(0x8089, op_addbuttongfx);
  interpRegisterOpcode(0x808A, op_addbuttonproc);
  interpRegisterOpcode(0x808B, op_addbuttonrightproc);
  interpRegisterOpcode(0x808C, op_deletebutton);
  interpRegisterOpcode(0x808D, op_hidemouse);
  interpRegisterOpcode(0x808E, op_showmouse);
  interpRegisterOpcode(0x808F, op_mouseshape);
  interpRegisterOpcode(0x8090, op_refreshmouse);
  interpRegisterOpcode(0x8091, op_setglobalmousefunc);
  interpRegisterOpcode(0x8092, op_addnamedevent);
  interpRegisterOpcode(0x8093, op_addnamedhandler);
  interpRegisterOpcode(0x8094, op_clearnamed);
  interpRegisterOpcode(0x8095, op_signalnamed);
  interpRegisterOpcode(0x8096, op_addkey);
  interpRegisterOpcode(0x8097, op_deletekey);
}
