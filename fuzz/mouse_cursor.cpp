// Fuzz target: the cursor definition files of the script library's mouse
// manager. The input is a definition file and an image (read as a PCX file)
// cut at the part separator; the definition may name the image, itself or
// anything else. The cursor is set, turned toward a frame, stepped on a
// clock of our own, remapped and freed.
#include <cstdint>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/mousemgr.h"
#include "scratch.h"

namespace {

uint32_t clock_now = 0;
uint32_t fuzz_time() { return clock_now; }
int fuzz_units() { return 1000; }

bool set_up() {
  mouseSetTimeFunctions(fuzz_units, fuzz_time);
  return db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  const std::vector<std::string> files = fuzzscratch::parts(data, size, 2);
  if (!fuzzscratch::put("fuzz.cur", files[0]) || !fuzzscratch::put("a.pcx", files[1])) return 0;
  mouseManagerInit();
  mouseSetCursorFile("fuzz.cur");
  mouseSetFrame("fuzz.cur", 3);
  for (int step = 0; step < 8; ++step) {
    clock_now += 250;
    mouseManagerAnimate();
  }
  mouseRemapAll();
  mouseSetFrame("fuzz.cur", 0);  // cached now
  mouseSetStaticShape("a.pcx", 2, 2);
  mouseSetCursorFile("fuzz.cur");
  mouseManagerExit();
  return 0;
}
