// Fuzz target: a lip-sync file of any bytes (SOUND\SPEECH\FZ\FUZZ.LIP) with
// the speech it may name (SPEECH, raw samples): loaded, played and stepped
// while the mixer runs. No file makes the phoneme or the marker index leave
// the file's counts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "scratch.h"
#include "sound/audio.h"
#include "sound/lips.h"
#include "sound/sound.h"

namespace {

constexpr int kStep = 256;
constexpr int kSteps = 40;

// Speech files are read as they are (raw samples).
int as_raw(char*, size_t) { return 0; }

bool start() {
  host_set_clock_virtual(true);
  if (!host_audio_init()) std::abort();
  if (soundInit(0, 4, 0, 1024, kHostMixRate) != SOUND_OK) std::abort();
  if (!fuzzscratch::files_ready()) std::abort();
  AudioInit(as_raw);
  std::string speech;
  for (int i = 0; i < 6000; i++) speech.push_back(char((i * 13) & 0xFF));
  if (!fuzzscratch::put("SOUND/SPEECH/FZ/SPEECH.ACM", speech)) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = start();
  (void)ready;
  if (!fuzzscratch::put("SOUND/SPEECH/FZ/FUZZ.LIP", data, size)) return 0;
  xfile_forget_names();
  if (lips_load_file("FUZZ", "FZ") == 0) {
    const LipsState& s = lips_state();
    if (s.phoneme_count < 0 || s.marker_count < 0 || lips_speech() == nullptr) std::abort();
    lips_play_speech();
    std::vector<int16_t> out(size_t(kStep) * 2);
    for (int i = 0; i < kSteps; i++) {
      host_audio_step(out.data(), kStep);
      lips_update();
      if (s.marker_index < 0 || (s.marker_count > 0 && s.marker_index >= s.marker_count)) {
        std::abort();
      }
      lips_clear_changed();
    }
  }
  lips_free_speech();
  return 0;
}
