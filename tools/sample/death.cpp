// The death screen's colour table "art\\intrface\\death.pal" (the sample
// palette in warm sepia tones, with its colour table) and the subtitles of
// the death narration "narrator\\ending" under the English "cuts" folder.
// The picture itself is interface art 309 (art.cpp).
#include <algorithm>
#include <string_view>

#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

// The narration's subtitles: one paragraph, line feeds become blanks.
constexpr std::string_view kEndingSubtitles =
    "The road ends here, under a quiet sky.\n"
    "Others will walk it after you, and the stone on the hill will keep your name.\n";

std::vector<uint8_t> death_palette() {
  std::vector<uint8_t> pal = sample::sample_palette();
  for (size_t i = 0; i + 2 < pal.size(); i += 3) {
    double light = 0.3 * pal[i] + 0.59 * pal[i + 1] + 0.11 * pal[i + 2];
    pal[i] = uint8_t(std::min(63.0, light * 1.05));
    pal[i + 1] = uint8_t(std::min(63.0, light * 0.85));
    pal[i + 2] = uint8_t(std::min(63.0, light * 0.62));
  }
  return pal;
}

}  // namespace

SAMPLE_WRITER(death_screen, sample::kRankLoose) {
  using namespace sample;
  return write_file(root / "art" / "intrface" / "death.pal",
                    color_file_bytes(death_palette(), false)) &&
         write_file(root / "text" / "english" / "cuts" / "ending.txt", kEndingSubtitles);
}
