// Fuzz target: the playback of input recordings (.vcr) as a demo plays
// them: the recording is loaded and stepped once per input step on a clock
// of our own, which moves on at every read, until it ends, stops as
// damaged, or a number of steps has passed; the keys it replays are taken
// from the keyboard queue at every step.
#include <cstdint>
#include <string_view>

#include "files/db.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/vcr.h"
#include "scratch.h"

namespace {

constexpr int kStepsMax = 2000;
constexpr uint32_t kMsPerRead = 1000;

uint32_t clock_now = 0;
uint32_t fuzz_ticks() { return clock_now += kMsPerRead; }

bool set_up() {
  host_set_tick_func(fuzz_ticks);
  return db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("play.vcr", data, size)) {
    return 0;
  }
  if (vcr_play("play.vcr", VCR_STOP_ON_KEY | VCR_STOP_ON_MOUSE_BUTTON, nullptr) == 0) return 0;
  for (int step = 0; step < kStepsMax && vcr_status() != VCR_STATE_IDLE; ++step) {
    vcr_update();
    while (kb_getch() != -1) {
    }
  }
  vcr_stop();
  vcr_update();
  return 0;
}
