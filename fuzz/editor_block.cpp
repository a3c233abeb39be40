// Fuzz target: the character editor's block of a saved game. Whatever it
// holds, the level that comes out lies in 1..99 and the free perk is 0 or
// 1, and once loaded the block saves as 5 bytes that load and save again
// byte for byte the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "scratch.h"
#include "screens/charedit.h"
#include "screens/charedit_internal.h"

namespace {

int load(const char* name) { return fuzzscratch::load_row(name, CharEditLoad); }

std::string save(const char* name) { return fuzzscratch::save_row(name, CharEditSave); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::put("block.sav", data, size)) return 0;
  const int result = load("block.sav");
  if (result != 0) return 0;
  const charedit_detail::EditorState& state = charedit_detail::ce_state();
  if (state.last_level < 1 || state.last_level > 99) __builtin_trap();
  if (state.free_perk != 0 && state.free_perk != 1) __builtin_trap();
  const std::string first = save("first.sav");
  if (first.size() != 5) __builtin_trap();
  if (load("first.sav") != 0) __builtin_trap();
  if (save("second.sav") != first) __builtin_trap();
  return 0;
}
