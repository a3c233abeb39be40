/*
 * Builds the assembler text of a ferry-pier conversation, assembles it and writes the result as a
 * script file. The text is made of raw blocks joined with two generated pieces: one that records a
 * step in global 0 and one that returns from a procedure. Since the steps are decimal digits, a
 * test can read the order in which the procedures ran from a single number. The text is public
 * apart from the writer, so it can also be assembled without any file.
 */
#include "tools/sample/dialog_scripts.h"

#include <cstdio>
#include <vector>

#include "tools/asm/asm.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

// Undoes the push_base that opens each procedure using it, then returns. The start procedure has
// no such frame and ends with exit instead.
constexpr const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";

// Appends digit d to global 0.
std::string log_digit(int d) {
  // Computes global 0 * 10 + d. Asking the clerk, then saying goodbye from the harbour reply gives
  // 1, 12, 123, 1234 and at last 12345.
  return "  push 0\n  fetch_global\n  push 10\n  mul\n  push " + std::to_string(d) +
         "\n  add\n  push 0\n  store_global\n";
}

}  // namespace

std::string talk_script_source() {
  // The .proc lines set the procedure indexes, so their order must match kTalkAskClerk,
  // kTalkClerkDone and kTalkLeave in the header. An option followed by a string goes to the reply
  // of that name; one followed by & and a label runs that procedure. Each raw block ends with a
  // line break so that the joined piece starts on its own line.
  return std::string(R"(.proc start
.proc ask_clerk
.proc clerk_done
.proc leave
start:
  set_global
  push 0                ; global 0: the order the procedures ran in
  push 0                ; global 1: the resume position
  push "art\\cursors\\pointer.pcx"
  push 3
  push 4
  op 0x808F             ; mouseshape: the sample pointer
  push 0.1
  push 0.15
  push 0.3
  op 0x805C             ; sayreplycolor
  push 0.05
  push 0.1
  push 0.2
  op 0x805B             ; sayoptioncolor
  push 127
  push 335
  push 393
  push 117
  push 0
  op 0x8056             ; sayoptionwindow, no image
  op 0x804E             ; open a level
  push "The ferry"
  op 0x8050             ; title
  push "greeting"
  push "Good day. The ferry leaves at noon from the east pier, weather allowing."
  op 0x8052             ; reply
  push "Where does it go?"
  push "route"
  op 0x8053             ; option: go to a reply
  push "Is there anyone else to ask?"
  push &ask_clerk
  op 0x8053             ; option: run a procedure
  push "Goodbye."
  push &leave
  op 0x8053
  push 0
  op 0x8050             ; no title from here on
  push "route"
  push "Across the lake to the mill town, and back by dusk."
  op 0x8052
  push "Thank you."
  push "greeting"
  op 0x8053
  push "harbour"
  push "The harbour master nods and points at the timetable."
  op 0x8052
  push "Back to the start."
  push "greeting"
  op 0x8053
  push "Goodbye."
  push &leave
  op 0x8053
  op 0x804D             ; sayEnd
)") + log_digit(5) +
         R"(  op 0x805E             ; the resume position
  push 1
  store_global
  exit
ask_clerk:
  push_base
)" + log_digit(1) +
         R"(  op 0x804E             ; a nested level
  push 0
  push "The clerk is busy with a ledger and waves you away."
  op 0x8052             ; an unnamed reply, current at once
  push "All right."
  push &clerk_done
  op 0x8053
  op 0x804D
)" + log_digit(3) +
         R"(  push "harbour"
  op 0x8051             ; go to a reply
)" + kReturn +
         "clerk_done:\n  push_base\n" + log_digit(2) + kReturn + "leave:\n  push_base\n" +
         log_digit(4) + kReturn;
}

}  // namespace sample

SAMPLE_WRITER(dialog_scripts, sample::kRankLoose) {
  std::vector<uint8_t> bytes;
  std::string error;
  // A mistake in the script text shows up only here, when the samples are generated: the
  // assembler's message goes to stderr and no file is written.
  if (!vlasm::assemble(sample::talk_script_source(), bytes, error)) {
    std::fprintf(stderr, "sample script talk.int: %s\n", error.c_str());
    return false;
  }
  return sample::write_file(root / "scripts" / "talk.int", bytes);
}
