// Hostile variants of the sample's map script and demo recording.
#include "tools/sample/hostile.h"

#include <string>
#include <vector>

#include "tools/sample/game_scripts.h"
#include "tools/sample/selfrun.h"

namespace sample {

namespace {

// The writers here build their paths from this folder, so a game folder is passed in as its root,
// not as its data folder.
fs::path patches(const fs::path& game) { return game / "data"; }

// A sample script `name` whose procedure `proc` is `body` (after the
// line `line`); its other procedures do nothing.
bool write_script(const fs::path& game, const char* name, const char* proc, const char* line,
                  const std::string& body) {
  // Control enters at init, while the chosen procedure runs hostile and the rest share noop. The
  // body is pasted in before the closing pops, so it must end with a newline, and one that loops
  // never reaches the return. The line goes between quotes unescaped, so it must hold no double
  // quote.
  const std::string source = std::string(
                                 ".entry\n  push @init\n  jmp\n.code\n"
                                 ".proc no_p_proc body=noop\n.proc start body=noop\n"
                                 ".proc ") +
                             proc +
                             " body=hostile\n"
                             "init:\n  set_global\n  stop\n"
                             "noop:\n  push_base\n  pop_to_base\n  pop_base\n  pop_return\n"
                             "hostile:\n  push_base\n  push \"" +
                             line + "\"\n  op 0x8154\n" + body +
                             "  pop_to_base\n  pop_base\n  pop_return\n";
  std::vector<uint8_t> bytes;
  // A source that fails to assemble writes no file, so the sample's own script stays in force.
  return assemble_script(name, source, bytes) &&
         write_file(patches(game) / "scripts" / (std::string(name) + ".int"), bytes);
}

// The player gets the starting kit first, as from the sample's own.
bool write_map_script(const fs::path& game, const std::string& enter) {
  // The kit code must come before the enter text: after a body that spins it would never run.
  return write_script(game, "vlmap", "map_enter_p_proc", kHostileEnterLine,
                      kStartingKitCode + enter);
}

// The label pushes its own address and jumps to it, so nothing after it in the procedure is
// reached.
constexpr const char* kSpin = "spin:\n  push @spin\n  jmp\n";

bool write_demo_recording(const fs::path& game, const std::vector<uint8_t>& bytes) {
  return write_file(patches(game) / "selfrun" / kSampleDemoVcr, bytes);
}

}  // namespace

bool write_looping_map_script(const fs::path& game) { return write_map_script(game, kSpin); }

bool write_looping_critter_script(const fs::path& game) {
  return write_script(game, "vlguard", "critter_p_proc", "vlguard: hostile critter_p_proc", kSpin);
}

bool write_huge_fade_map_script(const fs::path& game) {
  // The duration still fits a signed 32-bit integer, whose top is 2,147,483,647; it comes to about
  // 23 days.
  return write_map_script(game, "  push 2000000000\n  op 0x8070\n");  // fadeout
}

bool write_damaged_demo(const fs::path& game) {
  constexpr size_t kDamagedByte = 29;
  std::vector<uint8_t> bytes = vcr_file_bytes(sample_demo_events());
  // Guards the write below, which needs at least 30 bytes.
  if (bytes.size() <= kDamagedByte) return false;
  // This byte counts in steps of 65,536 ms: 127 * 65,536 = 8,323,072, and the 400 ms in the other
  // bytes make up the 8,323,472.
  bytes[kDamagedByte] = 0x7f;
  return write_demo_recording(game, bytes);
}

bool write_late_demo(const fs::path& game, uint32_t gap_ms) {
  const std::vector<VcrRecord> events = sample_demo_events();
  // Only the demo's first event is kept, so that list must not be empty. With a gap of 60,000 ms
  // spread over 2 steps, the first step waits 30,000.
  return write_demo_recording(
      game, vcr_file_bytes({events.front(), {VcrRecord::kMouse, gap_ms, 2, 1, 0, 0}}));
}

}  // namespace sample
