// Fuzz target: a narration's subtitle file. At most 50 lines are kept, their
// characters counted, and their end times never fall back.
#include <cstdint>
#include <cstdlib>

#include "scratch.h"
#include "screens/endgame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("cut.txt", data, size)) return 0;
  EndgameSubtitles subtitles;
  if (endgame_read_subtitles("cut.txt", &subtitles) != 0) std::abort();
  if (subtitles.lines.size() > size_t(kEndgameMaxSubtitles)) std::abort();
  int64_t characters = 0;
  for (const std::string& line : subtitles.lines) characters += int64_t(line.size());
  if (!subtitles.lines.empty() && characters != subtitles.characters) std::abort();
  if (subtitles.characters == 0 && !subtitles.lines.empty()) std::abort();
  for (double per_character : {0.08, 1e9}) {
    endgame_time_subtitles(&subtitles, per_character);
    if (subtitles.end_ms.size() != subtitles.lines.size()) std::abort();
    for (size_t i = 1; i < subtitles.end_ms.size(); i++) {
      if (subtitles.end_ms[i] < subtitles.end_ms[i - 1]) std::abort();
    }
  }
  return 0;
}
