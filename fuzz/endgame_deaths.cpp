// Fuzz target: the death-ending table and the weighted pick over it. Every
// entry kept names a global of the game or none, a plain narrator name of
// at most 16 characters; the pick lands inside the table for any draw.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scratch.h"
#include "screens/endgame.h"

namespace {
constexpr int kGlobals = 500;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("enddeath.txt", data, size)) return 0;
  std::vector<DeathEnding> table;
  if (endgame_read_death_endings("enddeath.txt", kGlobals, &table) != 0) std::abort();
  int64_t total = 0;
  for (size_t i = 0; i < table.size(); i++) {
    DeathEnding& e = table[i];
    if (e.var < -1 || e.var >= kGlobals || !endgame_plain_name(e.narrator) ||
        e.narrator.size() > size_t(kEndgameDeathNarratorMax)) {
      std::abort();
    }
    e.enabled = i % 2 == 0;
    if (e.enabled) total += e.weight;
  }
  for (int r : {0, 1, int(total / 2), int(total), -1}) {
    const int chosen = endgame_death_pick(table, r);
    if (chosen < 0 || (!table.empty() && size_t(chosen) >= table.size())) std::abort();
  }
  return 0;
}
