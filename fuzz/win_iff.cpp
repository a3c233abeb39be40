// Loads arbitrary bytes as an IFF background texture: short, truncated and
// damaged pictures must give null or a texture of exactly width x height.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/db.h"
#include "platform/iff.h"
#include "platform/mem.h"
#include "platform/win.h"
#include "scratch.h"

namespace {

std::string folder;

bool setup() {
  folder = fuzzscratch::folder();
  // The picture is found through the search list, as data files are.
  if (db_init(folder.c_str(), nullptr, nullptr, 0) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  FILE* f = std::fopen((folder + "/tex.iff").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  WinTexture* tex = load_iff_texture("tex.iff");
  if (tex == nullptr) return 0;
  volatile int sum = 0;
  const size_t count = static_cast<size_t>(tex->width) * tex->height;
  for (size_t i = 0; i < count; i += 97) sum = sum + tex->pixels[i];
  if (count > 0) sum = sum + tex->pixels[count - 1];
  internal_free(tex);
  return 0;
}
