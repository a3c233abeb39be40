// Reads arbitrary bytes as an FRM file into a buffer of the file's size,
// then walks every frame of every direction through the art accessors and
// writes the image back: nothing may read or write outside the buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/db.h"
#include "scratch.h"
#include "world/art.h"
#include "world/frm.h"

namespace {

std::string dir_path;

bool setup() {
  const std::string& dir = fuzzscratch::folder();
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) std::abort();
  dir_path = dir;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  FILE* f = std::fopen((dir_path + "/in.frm").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // A vector of exactly the file's size, so that the sanitizer sees any
  // byte past it.
  std::vector<uint8_t> buffer(size);
  Art* art = reinterpret_cast<Art*>(buffer.data());
  if (frm_read("in.frm", art, int(size)) != kFrmOk) return 0;
  unsigned sum = 0;
  for (int d = 0; d < kFrmDirections; d++) {
    for (int n = 0; n < art_frame_count(art); n++) {
      int w = 0, h = 0;
      art_frame_width_height(art, n, d, &w, &h);
      const uint8_t* pixels = art_frame_data(art, n, d);
      for (int i = 0; i < w * h; i++) sum += pixels[i];
    }
  }
  frm_write("out.frm", art);
  return int(sum & 0);
}
