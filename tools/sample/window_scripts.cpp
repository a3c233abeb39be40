/*
 * Produces three scripts as assembler text, assembles them and writes them to the scripts folder.
 * One builds a window with a button and a region, one registers a named handler and a key handler,
 * and one signals that name. The handlers leave their trace in global variables, so what ran can
 * be read from the numbers afterwards.
 */
#include "tools/sample/window_scripts.h"

#include <vector>

#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";

// A procedure body that sets global g to g * mul + add.
std::string log_body(int g, int mul, int add) {
  const std::string gs = std::to_string(g);
  // The global's number is pushed twice: first to fetch the old value, then on top of the result
  // to say where it is stored.
  return "  push_base\n  push " + gs + "\n  fetch_global\n  push " + std::to_string(mul) +
         "\n  mul\n  push " + std::to_string(add) + "\n  add\n  push " + gs + "\n  store_global\n" +
         kReturn;
}

// The one source of these names for the .proc table and the labels; the &log references in the
// script text spell them by hand and must match.
std::string log_name(int g, int d) { return "log" + std::to_string(g) + "_" + std::to_string(d); }

}  // namespace

std::string panel_script_source() {
  std::string src = ".proc start\n";
  for (int g = 0; g < 2; ++g)
    for (int d = 1; d <= 6; ++d) src += ".proc " + log_name(g, d) + " critical\n";
  // Operands are pushed before the op that takes them. The handler digits are 1 for enter, 2 for
  // press, 3 for release and 4 for leave, with 5 and 6 for the right button, though enter and
  // leave are pushed first. The 13 before addregion counts the name and twelve coordinates.
  src += R"(start:
  set_global
  push 0
  push 0
  push "panel"
  push 100
  push 80
  push 320
  push 240
  op 0x8062             ; create the window
  push "panel"
  op 0x8064             ; select it
  push "art\\pictures\\panel_back.pcx"
  op 0x806B             ; the background, scaled to the window
  push 1.0
  push 1.0
  push 0.6
  op 0x8077             ; text colour
  push 12
  push 10
  op 0x8071             ; gotoxy
  push "Script window"
  push 200
  push 0
  op 0x8074             ; printrect
  push 0.8
  push 1.0
  push 0.8
  op 0x8077
  push "Text wrapped into a box and set to its right edge."
  push 140
  push 170
  push 160
  push 60
  push 1
  op 0x8073             ; format, right-aligned
  push 20
  push 40
  push 120
  push 8
  push 1.0
  push 0.3
  push 0.2
  op 0x8069             ; fillrect
  push "ok"
  push 20
  push 190
  push 80
  push 30
  op 0x8086             ; addbutton
  push "ok"
  push "art\\pictures\\button_down.pcx"
  push "art\\pictures\\button_up.pcx"
  push "art\\pictures\\button_hover.pcx"
  op 0x8089             ; addbuttongfx
  push 0
  push 0
  push 0.2
  op 0x8077
  push 0x2000000
  op 0x8076             ; setflags: no background
  push "ok"
  push "OK"
  op 0x8087             ; addbuttontext
  push "ok"
  push &log0_1
  push &log0_4
  push &log0_2
  push &log0_3
  op 0x808A             ; addbuttonproc: enter, leave, press, release
  push "ok"
  push &log0_5
  push &log0_6
  op 0x808B             ; addbuttonrightproc
  push "zone"
  push 200
  push 60
  push 300
  push 60
  push 300
  push 100
  push 250
  push 100
  push 250
  push 140
  push 200
  push 140
  push 13
  op 0x807F             ; addregion: a name and six points
  push "zone"
  push &log1_1
  push &log1_4
  push &log1_2
  push &log1_3
  op 0x8081             ; addregionproc
  push "zone"
  push &log1_5
  push &log1_6
  op 0x8082             ; addregionrightproc
  op 0x8067             ; show the window
  stop
)";
  // Each handler multiplies by 10 and adds its digit, so a global keeps the order of events: from
  // 0, enter, press, release and leave give 1, 12, 123 and 1234. Global 0 is the button's and
  // global 1 the region's.
  for (int g = 0; g < 2; ++g)
    for (int d = 1; d <= 6; ++d) src += log_name(g, d) + ":\n" + log_body(g, 10, d);
  return src;
}

// Both handlers add to global 0, ping 1 and key 100, so the two counts can be told apart: from 0,
// three pings and two keys make 203, as long as there are fewer than 100 pings.
std::string listener_script_source() {
  return std::string(R"(.proc start
.proc ping
.proc key
start:
  set_global
  push 0
  push "ping"
  push &ping
  op 0x8093             ; addnamedhandler
  push 107
  push &key
  op 0x8096             ; addkey 'k'
  stop
ping:
)") + log_body(0, 1, 1) +
         "key:\n" + log_body(0, 1, 100);
}

// Signals the name in capitals and then as the listener registered it. If matching ignores case
// the listener's global rises by 2, otherwise by 1; the listener must have run first for its
// handler to be there.
std::string caller_script_source() {
  return R"(.proc start
start:
  push "PING"
  op 0x8095             ; signalnamed
  push "ping"
  op 0x8095
  exit
)";
}

}  // namespace sample

SAMPLE_WRITER(window_scripts, sample::kRankLoose) {
  const struct {
    const char* name;
    std::string source;
  } scripts[] = {{"panel.int", sample::panel_script_source()},
                 {"listener.int", sample::listener_script_source()},
                 {"caller.int", sample::caller_script_source()}};
  // The first script that fails to assemble or be written ends the run with false; those before it
  // are already on disk.
  for (const auto& s : scripts) {
    std::vector<uint8_t> bytes;
    if (!sample::assemble_script(s.name, s.source, bytes)) return false;
    if (!sample::write_file(root / "scripts" / s.name, bytes)) return false;
  }
  return true;
}
