// Sample compiled scripts in "scripts\\", assembled from the text below,
// and the seeds of the program fuzzer.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/asm/asm.h"
#include "tools/sample/sample.h"

namespace {

// The name serves as the file name in both output folders and as the label in assembler errors;
// the source is the whole program text.
struct SampleScript {
  const char* name;
  const char* source;
};

// The procedure tails: drop the locals and return, or return the top value.
#define RETURN "  pop_to_base\n  pop_base\n  pop_return\n"
// The result is set aside by d_to_a before pop_to_base drops the locals, and a_to_d brings it back
// just before pop_return. Both tails are string literals, so they join the source text when placed
// beside its last line.
#define RETURN_VALUE "  d_to_a\n  pop_to_base\n  swapa\n  pop_base\n  a_to_d\n  pop_return\n"

// Adjacent literals are joined with nothing between them, so each source line must carry its own
// \n. In the counter, global 0 holds the sum and global 1 the number to add; the loop runs while
// that number is at most 10, ending with 55 and 11. The greeter and the visitor belong together:
// the procedure name and its one argument must match in both, and the call yields "Well met,
// traveller".
const SampleScript kScripts[] = {
    // Counts to ten with a local call, then stops.
    {"counter.int",
     ".proc start\n"
     ".proc add2 args=2\n"
     "start:\n"
     "  set_global\n"
     "  push 0\n"
     "  push 1\n"
     "loop:\n"
     "  push @done\n"
     "  push 1\n"
     "  fetch_global\n"
     "  push 10\n"
     "  less_equal\n"
     "  if\n"
     "  push @back\n"
     "  d_to_a\n"
     "  push 0\n"
     "  fetch_global\n"
     "  push 1\n"
     "  fetch_global\n"
     "  push 2\n"
     "  push &add2\n"
     "  call\n"
     "back:\n"
     "  push 0\n"
     "  store_global\n"
     "  push 1\n"
     "  fetch_global\n"
     "  push 1\n"
     "  add\n"
     "  push 1\n"
     "  store_global\n"
     "  push @loop\n"
     "  jmp\n"
     "done:\n"
     "  stop\n"
     "add2:\n"
     "  push_base\n"
     "  push 0\n"
     "  fetch\n"
     "  push 1\n"
     "  fetch\n"
     "  add\n" RETURN_VALUE},
    // Exports a greeting and a shared variable.
    {"greeter.int",
     ".proc start\n"
     ".proc greet args=1\n"
     "start:\n"
     "  push $greeting\n"
     "  export_var\n"
     "  push \"Well met\"\n"
     "  push $greeting\n"
     "  store_external\n"
     "  push 1\n"
     "  push &greet\n"
     "  export_proc\n"
     "  stop\n"
     "greet:\n"
     "  push_base\n"
     "  push $greeting\n"
     "  fetch_external\n"
     "  push \", \"\n"
     "  add\n"
     "  push 0\n"
     "  fetch\n"
     "  add\n" RETURN_VALUE},
    // Calls the greeter's export with a name.
    {"visitor.int",
     ".proc start\n"
     ".proc greet imported args=1\n"
     "start:\n"
     "  set_global\n"
     "  push 0\n"
     "  push @back\n"
     "  d_to_a\n"
     "  push \"traveller\"\n"
     "  push 1\n"
     "  push &greet\n"
     "  call\n"
     "back:\n"
     "  push 0\n"
     "  store_global\n"
     "  stop\n"},
    // A timed procedure that reschedules itself every two seconds, a wait
    // and a critical section.
    {"clock.int",
     ".proc start\n"
     ".proc tick\n"
     "start:\n"
     "  set_global\n"
     "  push 0\n"
     "  push 2\n"
     "  push &tick\n"
     "  call_at\n"
     "  push 250\n"
     "  wait\n"
     "  stop\n"
     "tick:\n"
     "  push_base\n"
     "  critical_start\n"
     "  push 0\n"
     "  fetch_global\n"
     "  push 1\n"
     "  add\n"
     "  push 0\n"
     "  store_global\n"
     "  critical_done\n"
     "  push 2\n"
     "  push &tick\n"
     "  call_at\n" RETURN},
    // Floats, strings and comparisons.
    {"mixer.int",
     ".proc start\n"
     ".proc ratio args=2\n"
     "start:\n"
     "  set_global\n"
     "  push 1.5\n"
     "  push \"gold: \"\n"
     "  push 0\n"
     "  fetch_global\n"
     "  add\n"
     "  push \"10\"\n"
     "  push 9\n"
     "  greater\n"
     "  push -2.7\n"
     "  floor\n"
     "  stop\n"
     "ratio:\n"
     "  push_base\n"
     "  push 0\n"
     "  fetch\n"
     "  push 1\n"
     "  fetch\n"
     "  div\n" RETURN_VALUE},
};

#undef RETURN
#undef RETURN_VALUE

}  // namespace

// Declared in sample.h so that other writers can assemble scripts too. The caller should use bytes
// only after a true result; on false the reason has already been printed, and the caller need only
// pass the failure on.
bool sample::assemble_script(const char* name, const std::string& source,
                             std::vector<uint8_t>& bytes) {
  std::string error;
  if (vlasm::assemble(source, bytes, error)) return true;
  std::fprintf(stderr, "sample script %s: %s\n", name, error.c_str());
  return false;
}

// Each script is assembled once and the same bytes are saved twice, for the game and as a fuzz
// seed, so the two copies cannot differ. The first script that fails to assemble or save ends the
// writer, and files from earlier rows remain.
SAMPLE_WRITER(int_scripts, sample::kRankLoose) {
  sample::fs::path seeds = sample::seed_dir(root, "int_program");
  for (const SampleScript& s : kScripts) {
    // A new vector for each script, so no code from the previous one can be carried into the next
    // file.
    std::vector<uint8_t> bytes;
    if (!sample::assemble_script(s.name, s.source, bytes)) return false;
    if (!sample::write_file(root / "scripts" / s.name, bytes)) return false;
    if (!sample::write_file(seeds / s.name, bytes)) return false;
  }
  return true;
}
