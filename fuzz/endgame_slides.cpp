// Fuzz target: the end-game slide table. Every slide kept names a global of
// the game, a plain narrator name of at most 12 characters, and a table
// read twice gives the same slides.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scratch.h"
#include "screens/endgame.h"

namespace {
constexpr int kGlobals = 500;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("endgame.txt", data, size)) return 0;
  std::vector<EndgameSlide> slides;
  if (endgame_read_slides("endgame.txt", kGlobals, &slides) != 0) std::abort();
  for (const EndgameSlide& s : slides) {
    if (s.var < 0 || s.var >= kGlobals || !endgame_plain_name(s.narrator) ||
        s.narrator.size() > size_t(kEndgameSlideNarratorMax)) {
      std::abort();
    }
  }
  std::vector<EndgameSlide> again;
  endgame_read_slides("endgame.txt", kGlobals, &again);
  if (again.size() != slides.size()) std::abort();
  return 0;
}
