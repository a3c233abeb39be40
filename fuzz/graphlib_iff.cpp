// Fuzz target: the splash picture reader (graphlib_load_iff), which places
// the pixels of an IFF picture that fall inside a window into a buffer of
// exactly the window's size, for the whole screen and for a small window.
#include <cstdint>
#include <string_view>
#include <vector>

#include "files/db.h"
#include "scratch.h"
#include "world/graphlib.h"

namespace {

struct Window {
  int x0, y0, x1, y1;
};
constexpr Window kWindows[] = {{0, 0, 639, 479}, {10, 20, 100, 60}, {5, 5, 5, 5}};

bool set_up() { return db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("splash.rix", data, size)) {
    return 0;
  }
  for (const Window& w : kWindows) {
    std::vector<uint8_t> out(size_t(w.x1 - w.x0 + 1) * size_t(w.y1 - w.y0 + 1));
    graphlib_load_iff("splash.rix", out.data(), 0, w.x0, w.y0, w.x1, w.y1);
  }
  return 0;
}
