// Fuzz target: a sound file stream over a fuzzed file, through the data
// files and through plain files, each declaring it compressed: open, reads,
// seeks back, forward and to the end, close. Positions stay between 0 and
// the size, and reads never deliver more than asked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/db.h"
#include "scratch.h"
#include "sound/audio.h"
#include "sound/audiof.h"

namespace {

// Bytes read or skipped per stream at most.
constexpr long kMostBytes = 1 << 15;

int compressed(char*, size_t) { return 1; }

struct Layer {
  int (*open)(const char*, int);
  int (*close)(int);
  int (*read)(int, void*, unsigned int);
  long (*seek)(int, long, int);
  long (*tell)(int);
  long (*size)(int);
};

void exercise(const Layer& l, const char* name) {
  const int h = l.open(name, kAudioOpenBinary);
  if (h < 0) return;
  const long size = l.size(h);
  if (size < 0 || size % 2 != 0) std::abort();
  const long limit = size < kMostBytes ? size : kMostBytes;
  std::vector<uint8_t> buffer(4096);
  const long targets[] = {limit / 2, 0, limit, limit / 3, limit / 3, -1};
  for (long target : targets) {
    const long at = l.seek(h, target, SEEK_SET);
    if (target < 0 ? at != -1 : (at < 0 || at > target)) std::abort();
    if (l.tell(h) < 0 || l.tell(h) > size) std::abort();
    const int got = l.read(h, buffer.data(), unsigned(buffer.size()));
    if (got < 0 || got > int(buffer.size())) std::abort();
  }
  if (l.close(h) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("input.acm", data, size)) return 0;
  static const bool ready = [] {
    AudioInit(compressed);
    AudiofInit(compressed);
    return true;
  }();
  (void)ready;
  exercise({AudioOpen, AudioClose, AudioRead, AudioSeek, AudioTell, AudioFileSize}, "input.acm");
  exercise({AudiofOpen, AudiofClose, AudiofRead, AudiofSeek, AudiofTell, AudiofFileSize},
           fuzzscratch::file("input.acm").c_str());
  return 0;
}
