// The library opcodes run from assembled scripts: every wrong argument kind
// ends that script alone with its own error text, and right arguments give
// their effect: windows, text, pictures, buttons and regions on the screen,
// tokens, named events and key bindings between two scripts, sounds.
#include <cstring>
#include <string>
#include <vector>

#include "int/dialog.h"
#include "int/intlib.h"
#include "int/scriptwin/scriptwin_fixture.h"
#include "int/winbutton.h"
#include "int/winregion.h"
#include "platform/color.h"
#include "tools/sample/script_windows.h"
#include "tools/sample/window_scripts.h"

namespace {

using scriptwin::ScriptWindowTest;

class Opcodes : public ScriptWindowTest {
 protected:
  // Runs a start procedure made of `body` (then exit) and returns the program.
  Program* run(const std::string& body, const std::string& procs = "",
               const char* name = "op.int") {
    return load(".proc start\n" + procs + "start:\n  set_global\n  push 0\n  push 0\n" + body +
                    "\n  exit\n",
                name);
  }
  static bool failed(Program* p) { return (p->flags & kProgError) != 0; }
};

struct ErrorCase {
  const char* pushes;  // the arguments, then "op N"
  const char* error;
};

TEST_F(Opcodes, WrongArgumentKindsEndTheScriptWithTheirText) {
  const ErrorCase cases[] = {
      {"push 1\n op 0x8064", "Invalid type given to select"},
      {"push \"none\"\n op 0x8063", "Error deleting window none\n"},
      {"push \"none\"\n op 0x8064", "Error selecing window none\n"},
      {"push \"w\"\n push 0\n push 0\n push 0\n push 0\n op 0x8062", "Couldn't create window."},
      {"push \"w\"\n push 0\n push 0\n push 5\n push 5\n op 0x8065", "Couldn't resize window."},
      {"push \"w\"\n push 0\n push 0\n push 5\n push 5\n op 0x8066", "Couldn't scale window."},
      {"push 2\n push 0\n push 0\n op 0x8068", "Invalid red value given to fillwin"},
      {"push 0\n push 0.5\n push \"x\"\n op 0x8068", "Invalid blue value given to fillwin"},
      {"push 0\n push 0\n push 0\n push 1.0\n push 0\n push 0\n push 0\n op 0x8069",
       "Invalid arg 4 given to fillrect"},
      {"push 0\n push 0\n push 1\n push 1\n push 1\n push 3\n push 0\n op 0x8069",
       "Invalid green value given to fillrect"},
      {"push 1\n op 0x806A", "Invalid type given to fillwin3x3"},
      {"push \"none.pcx\"\n op 0x806A", "cannot load 3x3 file 'none.pcx'"},
      {"push 1\n op 0x806B", "Invalid type given to display"},
      {"push 1\n op 0x806D", "Invalid type given to displayraw"},
      {"push 1\n op 0x806E", "Invalid type given to loadpalettetable"},
      {"push \"%s%n.pal\"\n op 0x806E", "color: color table not found\n"},
      {"push 1.0\n op 0x806F", "Invalid type given to fadein\n"},
      {"push 1\n push \"y\"\n op 0x8071", "Invalid operand given to gotoxy"},
      {"push 1\n push 0\n push 0\n push 10\n push 10\n push 0\n op 0x8073",
       "Invalid arg 1 given to format\n"},
      {"push \"t\"\n push 0\n push 0\n push 10\n push 10\n push 1.0\n op 0x8073",
       "Invalid arg 6 given to format\n"},
      {"push \"t\"\n push 10\n push 3\n op 0x8074",
       "Invalid arg 3 given to printrect, expecting int"},
      {"push \"t\"\n push \"w\"\n push 0\n op 0x8074",
       "Invalid arg 2 given to printrect, expecting int"},
      {"push \"t\"\n op 0x8075", "Invalid arg 1 given to setfont"},
      {"push 0.5\n op 0x8076", "Invalid arg 1 given to setflags"},
      {"push 1\n push 0\n push 0\n op 0x8077", "Invalid type given to settextcolor"},
      {"push 0\n push 0\n push \"b\"\n op 0x8078", "Invalid type given to sethighlightcolor"},
      {"push 1\n op 0x807A", "Invalid arg given to playmovie"},
      {"push 1\n push 0\n push 0\n push 1\n push 1\n op 0x807C", "Invalid arg given to playmovie"},
      {"push 1\n push \"*.txt\"\n op 0x809F", "Error, invalid arg 1 given to selectfilelist"},
      {"push \"t\"\n push 2\n op 0x809F", "Error, invalid arg 2 given to selectfilelist"},
      {"push 1\n push 0\n push 44\n op 0x80A0", "Error, invalid arg 1 to tokenize."},
      {"push \"a,b\"\n push 3\n push 44\n op 0x80A0",
       "Error, invalid arg 2 to tokenize. (only accept 0 for int value)"},
      {"push \"a,b\"\n push 1.0\n push 44\n op 0x80A0",
       "Error, invalid arg 2 to tokenize. (string)"},
      {"push \"a,b\"\n push 0\n push \",\"\n op 0x80A0", "Error, invalid arg 3 to tokenize."},
      // Regions, buttons, mouse, named events, keys.
      {"push \"r\"\n push 0\n push 0\n push 1\n op 0x807F",
       "addregion call without enough points!"},
      {"push 1.0\n op 0x807F", "Invalid number of elements given to region"},
      {"push 0\n push 0\n push 10\n push 0\n push 10\n push 10\n push 6\n op 0x807F",
       "Unnamed regions not allowed\n"},
      {"push 5\n push 0\n push 0\n push 3\n op 0x807F", "Invalid name given to region"},
      {"push \"r\"\n push 0\n push \"y\"\n push 3\n op 0x807F", "Invalid y value given to region"},
      {"push 1\n push 1\n op 0x8080", "Invalid arg 1 given to addregionflag"},
      {"push \"r\"\n push 1\n op 0x8080", "Error setting flag on region r"},
      {"push \"r\"\n push 0\n push 0\n push 0\n push 0.5\n op 0x8081",
       "Invalid procedure 4 name given to addregionproc"},
      {"push 1\n push 0\n push 0\n push 0\n push 0\n op 0x8081",
       "Invalid name given to addregionproc"},
      {"push \"r\"\n push 0\n push 0\n push 0\n push 0\n op 0x8081",
       "Error setting procedures to region r\n"},
      {"push \"r\"\n push \"p\"\n push 0\n op 0x8082",
       "Invalid procedure 1 name given to addregionrightproc"},
      {"push \"r\"\n push 0\n push 0\n op 0x8082",
       "Error setting right button procedures to region r\n"},
      {"push 3\n op 0x8083", "Invalid type given to deleteregion"},
      {"push 3\n op 0x8085", "Invalid arg 1 given to checkregion();\n"},
      {"push 1\n push 0\n push 0\n push 5\n push 5\n op 0x8086", "Invalid name given to addbutton"},
      {"push \"b\"\n push 0\n push 0.5\n push 5\n push 5\n op 0x8086",
       "Invalid y given to addbutton"},
      {"push \"b\"\n push 0\n push 0\n push 5\n push \"h\"\n op 0x8086",
       "Invalid height given to addbutton"},
      {"push \"b\"\n push 1\n op 0x8087", "Invalid text string given to addbuttontext"},
      {"push \"b\"\n push \"t\"\n op 0x8087", "Error setting text to button b\n"},
      {"push \"b\"\n push 1.0\n op 0x8088", "Invalid arg 2 given to addbuttonflag"},
      {"push \"b\"\n push 1\n op 0x8088", "Error setting flag on button b"},
      {"push \"b\"\n push 0\n push 2\n push 0\n op 0x8089",
       "Invalid filename given to addbuttongfx"},
      {"push \"b\"\n push 0\n push 0\n push 0\n op 0x8089", "Error setting graphics to button b\n"},
      {"push \"b\"\n push 0\n push 0\n push \"x\"\n push 0\n op 0x808A",
       "Invalid procedure 3 name given to addbuttonproc"},
      {"push \"b\"\n push 0\n push 0\n push 0\n push 0\n op 0x808A",
       "Error setting procedures to button b\n"},
      {"push 4\n push 0\n push 0\n op 0x808B", "Invalid name given to addbuttonrightproc"},
      {"push \"b\"\n push 0\n push 0\n op 0x808B",
       "Error setting right button procedures to button b\n"},
      {"push 7\n op 0x808C", "Invalid type given to delete button"},
      {"push 1\n push 0\n push 0\n op 0x808F", "Invalid filename given to mouseshape"},
      {"push \"m\"\n push 0\n push 1.0\n op 0x808F", "Invalid arg 3 given to mouseshape"},
      {"push \"none.pcx\"\n push 0\n push 0\n op 0x808F", "Error loading mouse shape."},
      {"push \"x\"\n op 0x8090", "Invalid arg 1 given to refreshmouse"},
      {"op 0x8091", "setglobalmousefunc not defined"},
      {"push 1\n push 0\n op 0x8092", "Invalid type given to addnamedevent"},
      {"push 1\n push 0\n op 0x8093", "Invalid type given to addnamedhandler"},
      {"push 1\n op 0x8094", "Invalid type given to clearnamed"},
      {"push 1\n op 0x8095", "Invalid type given to signalnamed"},
      {"push \"k\"\n push 0\n op 0x8096", "Invalid arg 1 given to addkey"},
      {"push 65\n push \"p\"\n op 0x8096", "Invalid arg 2 given to addkey"},
      {"push 300\n push 0\n op 0x8096", "Key out of range"},
      {"push 256\n op 0x8097", "Key out of range"},
      {"push 1.0\n op 0x8097", "Invalid arg 1 given to deletekey"},
      // Sounds and the dialogue's one-option pause.
      {"push 1\n push 0\n op 0x8098", "Invalid arg 1 given to soundplay"},
      {"push \"s\"\n push \"f\"\n op 0x8098", "Invalid arg 2 given to soundplay"},
      {"push \"h\"\n op 0x8099", "Invalid arg 1 given to soundpause"},
      {"push \"h\"\n op 0x809A", "Invalid arg 1 given to soundresume"},
      {"push \"h\"\n op 0x809B", "Invalid arg 1 given to soundstop"},
      {"push \"h\"\n op 0x809C", "Invalid arg 1 given to soundrewind"},
      {"push \"h\"\n op 0x809D", "Invalid arg 1 given to sounddelete"},
      {"push 1.0\n op 0x809E", "SetOneOptPause: invalid arg passed (non-integer)."},
  };
  // A second script runs beside every failing one and is not touched.
  Program* bystander = run("  stop", "", "bystander.int");
  windowCreate("w", 0, 0, 40, 40, 0, 0);
  for (const ErrorCase& c : cases) {
    debug_.clear();
    Program* p = run(std::string("  ") + c.pushes);
    ASSERT_NE(p, nullptr) << c.pushes;
    EXPECT_TRUE(failed(p)) << c.pushes;
    EXPECT_NE(debug_.text().find(std::string("Error during execution: ") + c.error),
              std::string::npos)
        << c.pushes << "\n"
        << debug_.text();
    EXPECT_FALSE(failed(bystander));
  }
}

// The value a script leaves in global 1 (text or number).
std::string result_text(Program* p) {
  const uint32_t value = interpReadLong(p->dataStack, size_t(p->globalsBase + 6));
  const ValueType tag = interpReadShort(p->dataStack, size_t(p->globalsBase + 6 + 4));
  return intlibValueText(p, {value, tag});
}

TEST_F(Opcodes, TokenizeWalksTheTextAndPrintrectWritesNumbers) {
  struct Case {
    const char* previous;
    const char* want;
  } cases[] = {{"push 0", "a"},
               {"push \"a\"", "b"},
               {"push \"b\"", "c"},
               {"push \"c\"", "0"},
               {"push \"x\"", "0"}};
  for (const Case& c : cases) {
    Program* p = run(std::string("  push \"a,b,c\"\n  ") + c.previous +
                     "\n  push 44\n  op 0x80A0\n  push 1\n  store_global");
    ASSERT_FALSE(failed(p)) << debug_.text();
    EXPECT_EQ(result_text(p), c.want) << c.previous;
  }
  // printrect of the integer 42 writes 42 at the text cursor.
  ASSERT_EQ(windowCreate("t", 0, 0, 100, 20, 0, 0), 0);
  Program* p = run(
      "  push \"t\"\n  op 0x8064\n  push 0\n  op 0x8076\n  push 1.0\n  push 1.0\n  push 1.0\n  op "
      "0x8077\n  push 42\n  push 100\n  push 0\n  op 0x8074");
  ASSERT_FALSE(failed(p)) << debug_.text();
  const uint8_t* buf = win_get_buf(windowGetHandle(0));
  const uint8_t white = color_table[0x7FFF];
  // Two glyphs: columns 0-3 and 5-8 of the top row.
  EXPECT_EQ(buf[0], white);
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(buf[5], white);
  EXPECT_EQ(buf[10], 0);
}

TEST_F(Opcodes, FillsScaledCoordinatesAndDeletes) {
  Program* p = run(
      "  push \"w\"\n  push 8\n  push 4\n  push 40\n  push 30\n  op 0x8062\n  push \"w\"\n  op "
      "0x8064\n  push 1\n  push 0\n  push 0\n  op 0x8068\n  push 2\n  push 3\n  push 5\n  push "
      "4\n  push 0\n  push 0\n  push 1.0\n  op 0x8069\n  push \"b\"\n  push 0\n  push 20\n  push "
      "5\n  push 5\n  op 0x8086\n  push \"b2\"\n  push 10\n  push 20\n  push 5\n  push 5\n  op "
      "0x8086\n  push \"r\"\n  push 0\n  push 0\n  push 10\n  push 0\n  push 10\n  push 10\n  "
      "push 7\n  op 0x807F\n  push \"r\"\n  op 0x8085\n  push 1\n  store_global\n  push -1\n  op "
      "0x808C");
  ASSERT_FALSE(failed(p)) << debug_.text();
  // On 640 x 480 design coordinates are screen coordinates.
  Rect r{};
  ASSERT_EQ(win_get_rect(windowGetHandle(0), &r), 0);
  EXPECT_EQ(r.ulx, 8);
  EXPECT_EQ(r.uly, 4);
  EXPECT_EQ(r.lrx, 8 + 40 - 1);
  const uint8_t* buf = win_get_buf(windowGetHandle(0));
  EXPECT_EQ(buf[0], color_table[31 << 10]);                     // fillwin with the integer 1
  EXPECT_EQ(buf[3 * 40 + 2], color_table[31]);                  // fillrect at (2, 3)
  EXPECT_EQ(buf[(3 + 4) * 40 + 2 + 5], color_table[31 << 10]);  // past its 5 x 4
  EXPECT_EQ(result_text(p), "1");                               // checkregion
  // delete button with -1 deleted both buttons; the region is a named triangle.
  EXPECT_EQ(windowSlot(0)->buttonCount, 0);
  const Region* region = windowSlot(0)->regions[0];
  EXPECT_STREQ(region->name, "r");
  EXPECT_EQ(region->count, 4);  // three points and the first again
  EXPECT_EQ(intlibScaleX(1), 1);
}

TEST_F(Opcodes, SoundsWithoutADeviceAndTheOneOptionPause) {
  Program* p =
      run("  push \"a.acm\"\n  push 0\n  op 0x8098\n  push 1\n  store_global\n  push 5\n  op "
          "0x8099\n  push -1\n  op 0x809D\n  push 1\n  op 0x809E\n  push 1\n  op 0x809E");
  ASSERT_FALSE(failed(p)) << debug_.text();
  // No sound device: no handle.
  EXPECT_EQ(result_text(p), "-1");
  EXPECT_EQ(intlibSoundPause(5), 0);
  EXPECT_EQ(intlibSoundPause(int(kSoundHandleBits | 40)), 0);
  EXPECT_EQ(intlibSoundDelete(-1), 1);
  EXPECT_NE(dialogGetModeFlags() & 0x08, 0);
  Program* q = run("  push 0\n  op 0x809E");
  ASSERT_FALSE(failed(q));
  EXPECT_EQ(dialogGetModeFlags() & 0x08, 0);
}

// Two sample scripts: the listener binds a named handler and a key, the
// caller signals.
TEST_F(Opcodes, NamedEventsAndKeysBetweenTwoScripts) {
  Program* listener = load(sample::listener_script_source(), "listener.int");
  ASSERT_FALSE(failed(listener)) << debug_.text();
  Program* caller =
      run("  push \"PING\"\n  op 0x8095\n  push \"ping\"\n  op 0x8095", "", "caller.int");
  ASSERT_FALSE(failed(caller)) << debug_.text();
  frames(4);
  EXPECT_EQ(global(listener, 0), 2);
  // The key 'k' is bound: the script loop's key read hands it to the script.
  constexpr int kSdlK = 14;
  host_inject_key(kSdlK, true);
  host_inject_key(kSdlK, false);
  std::vector<int> keys;
  for (int i = 0; i < 6; ++i) {
    const int k = windowGetKey();
    if (k != -1) keys.push_back(k);
    interpUpdate();
  }
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(global(listener, 0), 102);
  // Deleting the listener leaves no binding behind: the key goes through.
  RunListNode* node = interpRunList();
  while (node != nullptr && node->program != listener) node = node->next;
  ASSERT_NE(node, nullptr);
  interpRemoveProgram(node);
  EXPECT_EQ(intlibKeyHandler('k'), 0);
}

// The panel of the window tests, now made by the sample script, and the
// same recorded mouse input.
TEST_F(Opcodes, ScriptPanelRunsItsProceduresInEventOrder) {
  // The clock stands still, so a slow machine never turns a click into a hold.
  struct FrozenClock {
    FrozenClock() {
      host_set_tick_func([]() -> uint32_t { return 100000; });
    }
    ~FrozenClock() { host_set_tick_func(nullptr); }
  } frozen;
  Program* p = load(sample::panel_script_source(), "panel.int");
  ASSERT_FALSE(failed(p)) << debug_.text();
  EXPECT_EQ(windowGetCurrentIndex(), 0);
  move_to(600, 20);
  scriptwin::expect_screen("script_panel", std::filesystem::current_path().parent_path());
  const int bx = 100 + 60, by = 80 + 205;
  move_to(bx, by);
  button(1, true);
  button(1, false);
  move_to(bx, by - 40);
  move_to(bx, by);
  button(2, true);
  button(2, false);
  move_to(bx, by - 40);
  // The button's right procedures are bound but, without the platform's
  // right-button callbacks, never run.
  EXPECT_EQ(global(p, 0), 123414);
  const int rx = 100 + 275, ry = 80 + 80, notch_y = 80 + 120;
  move_to(rx, ry);
  button(1, true);
  button(1, false);
  move_to(rx, notch_y);
  move_to(rx, ry);
  button(2, true);
  button(2, false);
  move_to(rx, notch_y);
  EXPECT_EQ(global(p, 1), 12341564);
  EXPECT_FALSE(failed(p)) << debug_.text();
}

// A program deleted while it owns a window's buttons and regions and a key
// binding leaves nothing that names it.
TEST_F(Opcodes, DeletedProgramLeavesNothingBehind) {
  Program* p = load(sample::panel_script_source(), "panel.int");
  ASSERT_FALSE(failed(p));
  Program* keys = load(sample::listener_script_source(), "listener.int");
  interpFreeAllPrograms();
  const ManagedWindow* w = windowSlot(0);
  ASSERT_EQ(w->buttonCount, 1);
  EXPECT_EQ(w->buttons[0].program, nullptr);
  EXPECT_EQ(w->regions[0]->program, nullptr);
  EXPECT_EQ(intlibKeyHandler('k'), 0);
  (void)keys;
  // The mouse over them runs nothing.
  move_to(100 + 60, 80 + 205);
  button(1, true);
  button(1, false);
  move_to(100 + 275, 80 + 80);
  EXPECT_EQ(windowDelete("panel"), 1);
}

}  // namespace

namespace {

// Every opcode not shown above, with right arguments, in one script; and
// names from scripts that try to leave the data folder.
TEST_F(Opcodes, RightArgumentsOfTheRestGiveTheirEffect) {
  // The list of selectfilelist takes the first entry on Enter.
  constexpr int kSdlReturn = 40;
  ASSERT_TRUE(sample::write_one(dir_.path(), "cursors"));
  host_inject_key(kSdlReturn, true);
  host_inject_key(kSdlReturn, false);
  Program* p = run(R"(
  push "a"
  push 0
  push 0
  push 60
  push 60
  op 0x8062
  push "a"
  op 0x8064
  push "art\\pictures\\button_up.pcx"
  op 0x806A             ; fillwin3x3 over 60 x 60
  push "art\\pictures\\button_up.pcx"
  push 40
  push 40
  push 40
  push 15
  op 0x806C             ; displayed at (40, 40), cut to the window
  push 0
  op 0x8075             ; setfont
  push 1.0
  push 0
  push 0
  op 0x8078             ; sethighlightcolor
  push 7
  op 0x8072             ; print
  push 0
  op 0x806F             ; fadein, at once
  push 0
  op 0x8070             ; fadeout, at once
  push 0
  op 0x806F
  push "r"
  push 0
  push 0
  push 10
  push 0
  push 10
  push 10
  push 7
  op 0x807F
  push "r"
  push 4
  op 0x8080             ; addregionflag
  push "r"
  push 2
  op 0x8084             ; activate: enter, no procedure bound
  push "r"
  op 0x8083             ; deleteregion
  push "r"
  op 0x8085
  push 1
  store_global
  push "b"
  push 0
  push 50
  push 5
  push 5
  op 0x8086
  push "b"
  push 2
  op 0x8088             ; addbuttonflag: disabled
  op 0x808D             ; hide the mouse
  op 0x808E             ; show it
  push "art\\cursors\\pointer.pcx"
  push 3
  push 4
  op 0x808F             ; mouseshape
  push 0
  op 0x8090             ; refreshmouse with no procedure
  push "once"
  push 0
  op 0x8092             ; addnamedevent
  push "once"
  op 0x8094             ; clearnamed
  push 65
  push 0
  op 0x8096
  push 65
  op 0x8097             ; deletekey
  push 0
  op 0x807B             ; movieflags
  op 0x8079             ; stopmovie: ends this run
  push 9
  push 1
  store_global
)");
  ASSERT_FALSE(failed(p)) << debug_.text();
  // stopmovie ended the run before the last store.
  EXPECT_EQ(result_text(p), "0");
  const ManagedWindow* w = windowSlot(0);
  EXPECT_EQ(w->regions[0], nullptr);
  EXPECT_EQ(w->buttons[0].state & kManagedButtonDisabled, kManagedButtonDisabled);
  EXPECT_EQ(windowGetHighlightColor(), color_table[31 << 10]);
  EXPECT_EQ(intlibKeyHandler('A'), 0);
  EXPECT_EQ(mouse_hidden(), 0);
  // The 3 x 3 fill: corners from the picture's frame, the middle its face.
  const uint8_t* buf = win_get_buf(w->window);
  EXPECT_EQ(buf[0], buf[59]);
  EXPECT_NE(buf[0], buf[30 * 60 + 20]);
  // The palette faded back in.
  EXPECT_EQ(memcmp(color_get_system_palette(), color_palette, kPaletteSize), 0);

  // A file list of the sample pictures: Enter takes the one chosen.
  debug_.clear();
  Program* list =
      run("  push \"Pictures\"\n  push \"art\\\\pictures\\\\*.pcx\"\n  op 0x809F\n  push 1\n  "
          "store_global");
  ASSERT_FALSE(failed(list)) << debug_.text();
  const std::string chosen = result_text(list);
  EXPECT_TRUE(chosen == "button_down.pcx" || chosen == "button_hover.pcx" ||
              chosen == "button_up.pcx" || chosen == "panel_back.pcx")
      << chosen;
  // Esc chooses nothing: the integer 0.
  constexpr int kSdlEscape = 41;
  host_inject_key(kSdlEscape, true);
  host_inject_key(kSdlEscape, false);
  Program* none =
      run("  push \"Pictures\"\n  push \"art\\\\pictures\\\\*.pcx\"\n  op 0x809F\n  push 1\n  "
          "store_global");
  EXPECT_EQ(result_text(none), "0");

  // Resize, scale and delete by script.
  Program* q = run(R"(
  push "a"
  push 0
  push 0
  push 120
  push 90
  op 0x8065
  push "a"
  push 0
  push 0
  push 60
  push 45
  op 0x8066
  push "a"
  op 0x8063
)");
  ASSERT_FALSE(failed(q)) << debug_.text();
  EXPECT_EQ(windowExists("a"), 0);
}

TEST_F(Opcodes, NamesFromScriptsStayInTheDataFolderAndTheirBuffers) {
  // A picture beside the data folder, named by climbing out of it.
  ASSERT_TRUE(
      sample::write_file(dir_.path().parent_path() / "outside.pcx",
                         sample::pcx_file_bytes(sample::script_window_pictures()[1].picture)));
  ASSERT_EQ(windowCreate("w", 0, 0, 40, 15, 0, 0), 0);
  windowSelect("w");
  windowFill(0, 0, 0);
  Program* p = run("  push \"w\"\n  op 0x8064\n  push \"..\\\\outside.pcx\"\n  op 0x806D");
  ASSERT_FALSE(failed(p)) << debug_.text();
  const uint8_t* buf = windowGetBuffer();
  for (int i = 0; i < 40 * 15; ++i) ASSERT_EQ(buf[i], buf[0]) << "picture from outside shown";
  std::filesystem::remove(dir_.path().parent_path() / "outside.pcx");
  // Forged sizes: a button larger than its window is not made, and a region
  // count far beyond the stack runs into the stack's end, without a huge
  // allocation either way.
  Program* big =
      run("  push \"w\"\n  op 0x8064\n  push \"huge\"\n  push 0\n  push 0\n  push 100000\n  push "
          "100000\n  op 0x8086\n  push \"r\"\n  push 1\n  push 1\n  push 2147483647\n  op 0x807F");
  EXPECT_TRUE(failed(big));
  EXPECT_EQ(windowSlot(0)->buttonCount, 0);
  // A movie name far longer than its buffer is cut, and the movie layer's
  // refusal is the script's error.
  const std::string name(300, 'm');
  Program* m = run("  push \"" + name + "\"\n  op 0x807A");
  EXPECT_TRUE(failed(m));
  EXPECT_NE(debug_.text().find("Error playing movie"), std::string::npos);
}

}  // namespace
