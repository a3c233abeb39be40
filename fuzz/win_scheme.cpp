// Fuzz target: the colour scheme file of the window system: the name of its
// background texture on the first line, then up to six colours as
// percentages. Every scheme colour is then looked up in the colour tables,
// which hold 15-bit colours only.
#include <cstdint>
#include <string_view>

#include "files/db.h"
#include "platform/win.h"
#include "scratch.h"

namespace {

constexpr int kSchemeColours = 6;

bool set_up() { return db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("fuzz.scm", data, size)) {
    return 0;
  }
  win_load_scheme("fuzz.scm");
  volatile int sum = 0;
  for (int entry = 0; entry < kSchemeColours; ++entry) {
    sum = sum + win_resolve_color(kColorScheme0 + entry);
  }
  win_default_scheme();
  return 0;
}
